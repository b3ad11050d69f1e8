// Folder trees handled under folder descriptors without ever following a symbolic link:
// removing a tree, mirroring a tree as hard links, copying one file, making a fresh folder.
// Kept free of the module's other code: the file-mover helper, which may run with raised
// rights, is built from these sources as well.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace exportpcv {

// The names in the folder dirFd, without "." and "..", read through a descriptor of its own
// (dirFd's position is untouched). Returns 0 or the errno value; *names is then incomplete.
int ListFolderAt(int dirFd, std::vector<std::string>* names);

// Removes the entry name of the folder dirFd: a real folder with everything in it, anything
// else (a symbolic link included: the link itself, never what it points at) by unlinkat.
// A missing entry is no failure. It goes on after a failure; returns 0 or the first errno.
int RemoveTreeAt(int dirFd, const std::string& name);

// Removes everything inside the folder dirFd; the folder itself stays. Returns 0 or errno.
int RemoveContentsAt(int dirFd);

// Copies the regular file name of fromFd to toName in toFd through a hidden temporary file
// beside the target, renamed over it when complete, so that toName is never partly written.
// The copy gets mode (the permission bits) and, where allowed, the owner uid/gid (-1: keep
// ours). bSync waits for the disk before the rename. Returns 0 or errno; the temporary is
// removed on every failure.
int CopyFileAt(int fromFd, const std::string& name, int toFd, const std::string& toName,
               mode_t mode, uid_t uid, gid_t gid, bool bSync);

// Fills the empty folder toFd with what the folder fromFd holds: every folder made anew with
// the mode and owner of its original, everything else hard-linked (the same file, so that it
// keeps its content, mode and owner; a symbolic link is linked as the link itself). A regular
// file that cannot be linked is copied, a link that cannot be linked is made anew. Where the
// link is refused (EPERM/EACCES: the kernel's protected hard links refuse a file of another
// owner) and the owner cannot be given to the copy, as to an unprivileged caller, the copy
// (or a folder made anew) keeps content and mode but is the caller's own (set-id bits
// dropped); a file that cannot be read fails. Returns 0 or the errno value with *what (out)
// naming the entry, relative to fromFd.
int LinkTreeAt(int fromFd, int toFd, std::string* what);

// Makes a folder prefix + six random letters and digits in dirFd with the permission bits
// mode, set exactly whatever the umask. Returns 0 with *name (out) set, or errno.
int MakeFreshFolderAt(int dirFd, const std::string& prefix, mode_t mode, std::string* name);

// The system's text for an errno value.
std::string ErrnoText(int err);

}  // namespace exportpcv
