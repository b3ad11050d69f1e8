// Folder trees handled under folder descriptors without ever following a symbolic link:
// removing a tree, mirroring a tree as hard links, copying and comparing files, making a fresh
// folder.
// Kept free of the module's other code: the file-mover helper, which may run with raised
// rights, is built from these sources as well.
#pragma once

#include <sys/types.h>

#include <string>
#include <system_error>
#include <vector>

#include "platform/Result.h"

namespace exportpcv {

// The code of a listing that failed: the errno value, and the names read before it.
struct ListFailure {
  std::errc err{};
  std::vector<std::string> names;  // incomplete: what could be read before the failure
};

// The names in the folder dirFd, without "." and "..", read through a descriptor of its own
// (dirFd's position is untouched). The error's message is the system's text for the errno
// value.
platform::Result<std::vector<std::string>, ListFailure> ListFolderAt(int dirFd);

// The names ListFolderAt could read, complete or not: for clean-ups that do what they can.
std::vector<std::string> ListFolderAsFarAsReadable(int dirFd);

// One entry of a folder as its listing gives it, without a look at the entry itself.
struct FolderEntry {
  std::string name;
  unsigned char type = 0;  // the listing's kind (DT_REG, DT_DIR, ...); DT_UNKNOWN when not said
  ino_t ino = 0;           // the listing's inode number
};

// The entries of the folder dirFd, without "." and "..", read through a descriptor of its own.
// The error's code is the errno value, its message the system's text for it.
platform::Result<std::vector<FolderEntry>, std::errc> ListEntriesAt(int dirFd);

// Removes the entry name of the folder dirFd: a real folder with everything in it, anything
// else (a symbolic link included: the link itself, never what it points at) by unlinkat.
// A missing entry is no failure. It goes on after a failure; the error's code is the first
// errno value, its message the system's text for it.
platform::Result<void, std::errc> RemoveTreeAt(int dirFd, const std::string& name);

// Removes everything inside the folder dirFd; the folder itself stays. The error as for
// RemoveTreeAt.
platform::Result<void, std::errc> RemoveContentsAt(int dirFd);

// Copies the regular file name of fromFd to toName in toFd through a hidden temporary file
// beside the target, renamed over it when complete, so that toName is never partly written.
// The copy gets mode (the permission bits) and, where allowed, the owner uid/gid (-1: keep
// ours). bSync waits for the disk before the rename. The error's code is the errno value, its
// message the system's text for it; the temporary is removed on every failure.
platform::Result<void, std::errc> CopyFileAt(int fromFd, const std::string& name, int toFd,
                                             const std::string& toName, mode_t mode, uid_t uid,
                                             gid_t gid, bool bSync);

// The code of a tree that could not be linked: the errno value and the entry that failed.
struct TreeFailure {
  std::errc err{};
  std::string what;  // the entry, relative to the tree's top ("." for the top itself)
};

// Fills the folder toFd with what the folder fromFd holds: every folder made anew with
// the mode and owner of its original, everything else hard-linked (the same file, so that it
// keeps its content, mode and owner; a symbolic link is linked as the link itself). A regular
// file that cannot be linked is copied, a link that cannot be linked is made anew. Where the
// link is refused (EPERM/EACCES: the kernel's protected hard links refuse a file of another
// owner) and the owner cannot be given to the copy, as to an unprivileged caller, the copy
// (or a folder made anew) keeps content and mode but is the caller's own (set-id bits
// dropped); a file that cannot be read fails. The error's code names the errno value and the
// entry, relative to fromFd; its message is the system's text for the errno value.
// toFd is expected empty, unless bKeepWhatIsThere: an entry whose name toFd already holds is
// then left out (what toFd holds wins), as is an entry gone from fromFd since its listing.
platform::Result<void, TreeFailure> LinkTreeAt(int fromFd, int toFd, bool bKeepWhatIsThere = false);

// Whether the entries aName of aFd and bName of bFd are regular files (never through a link)
// with the same permission bits and the same bytes: the sizes are compared first, the contents
// read once. False when either is missing, no regular file or cannot be read.
bool SameFileAt(int aFd, const std::string& aName, int bFd, const std::string& bName);

// Whether the open files a and b read alike from where they stand to their ends (false when a
// read fails).
bool ReadAlike(int a, int b);

// Makes a folder prefix + six random letters and digits in dirFd with the permission bits
// mode, set exactly whatever the umask, and gives its name. The error's code is the errno
// value, its message the system's text for it.
platform::Result<std::string, std::errc> MakeFreshFolderAt(int dirFd, const std::string& prefix,
                                                           mode_t mode);

// The system's text for an errno value.
std::string ErrnoText(int err);

}  // namespace exportpcv
