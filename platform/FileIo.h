// Whole-file reads, atomic whole-file writes and folder creation, used by every file format of
// the module. Writes never follow a symbolic link that stands where the file is to be: the link
// is replaced by a regular file and what it points at is neither read, changed nor copied from.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/Result.h"

namespace platform {

// The largest file that the whole-file reads take; every file they serve is far smaller.
inline constexpr size_t kMaxWholeFileBytes = size_t{64} << 20;

// Reads the whole file and gives its bytes. Only a regular file of at most kMaxWholeFileBytes
// is read: a folder, a FIFO (never waited on) or a device is refused, and so is a larger file.
// The error names the file and the cause when it is refused or cannot be opened or read
// (ENOENT gives "No such file or directory").
Result<std::string> ReadWholeFile(const std::string& path);

// Whether ReadWholeFile would take the file, without reading it: success for a missing file
// and for a regular file within the limit that can be opened; otherwise the error that
// ReadWholeFile gives.
Result<> CheckWholeFile(const std::string& path);

// The file that a write is about to replace.
struct FileToReplace {
  bool existed = false;  // a regular file stood there
  std::string bytes;     // its bytes; empty when there was none
};

// Reads the file that a write is about to replace. A missing file and a symbolic link in the
// file's place both count as no file (existed false): the write replaces the link and its
// target is never read. An error naming the file and the cause when something else that is no
// regular file stands there (a folder, a FIFO), the file is larger than kMaxWholeFileBytes or
// cannot be read.
Result<FileToReplace> ReadFileToReplace(const std::string& path);

// How WriteFileAtomic gives the new file its permission bits and owner.
enum class ModeRule {
  kKeepOld,          // an existing regular file's bits (set-id bits dropped); else the new mode
  kKeepOldWritable,  // the same, with the owner's write bit added to the kept bits
  kExactly,          // always the new mode
};

struct AtomicWriteOptions {
  unsigned newFileMode = 0644;  // bits of a file that was not there (umask not applied)
  ModeRule rule = ModeRule::kKeepOld;
  // Keeps an existing regular file's owner when we have the right to (root); a file with more
  // than one hard link gives away no owner.
  bool keepOwner = true;
  bool sync = true;  // flush file and folder to disk before returning
  // Looks for temporaries of killed earlier writes of the file (a scan of the whole folder).
  // Off for a writer of many files into a folder made fresh for it, where no earlier write
  // can have left one and a scan per file would make the writing quadratic.
  bool removeLeftovers = true;
};

// Replaces the file with bytes: written to a temporary file ".NAME.PID.XXXXXX" in the same
// folder (PID the writer's process id), flushed and renamed over the old one under the folder's
// descriptor, so that a reader sees either the old or the new file. Temporaries of earlier
// writes of the same file whose writer no longer runs (killed before its rename) are removed
// first; those of a running writer stay. Bits and owner as options say; nothing is taken from what
// a link points at. On failure the error names the file and the cause; the old file is then
// untouched and the temporary file removed.
Result<> WriteFileAtomic(const std::string& path, std::string_view bytes,
                         const AtomicWriteOptions& options);

// The same with an existing file's bits kept and newFileMode for a new one.
Result<> WriteFileAtomic(const std::string& path, std::string_view bytes,
                         unsigned newFileMode = 0644);

// Removes from the folder dirFd the temporaries that WriteFileAtomic writes of the file name
// left there when they were killed (those whose writer no longer runs), as a write of it does.
void RemoveDeadTemporariesOf(int dirFd, const std::string& name);

// Writes all of bytes to the open descriptor fd, going on after short writes and EINTR. The
// error's code is the errno value of the failing write (ENOSPC for a write without progress),
// its message the system's text for it.
Result<void, std::errc> WriteAll(int fd, std::string_view bytes);

// Reads up to size bytes of fd into buf, going on after short reads and EINTR. Returns the
// count read (less at the end of the file), or -1.
ssize_t ReadUpTo(int fd, char* buf, size_t size);

// The code of a failed copy: which side failed, and the errno value of its failing call.
struct CopyFailure {
  bool readFailed = false;  // the read from in failed; else the write to out
  std::errc err{};
};

// Copies what is left to read of the open descriptor in into out, going on after EINTR. The
// error's message is the system's text for the errno value.
Result<void, CopyFailure> CopyAll(int in, int out);

// Creates the folder path with its missing parents. Each folder it creates gets exactly mode
// (its parents 0755), whatever the umask; folders that are already there keep theirs. The error
// names the folder and the cause when a part of the path is no folder or cannot be made.
Result<> MakeFolders(const std::string& path, unsigned mode);

}  // namespace platform
