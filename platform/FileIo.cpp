// Whole-file reads and atomic whole-file writes over POSIX calls, so that every failure can be
// reported with the file's name and the system's own cause.
#include "platform/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// strerror_r comes in a GNU form (returns the text) and an XSI form (fills the buffer); these
// two overloads take whichever the C library declares.
[[maybe_unused]] const char* ErrorTextOf(int rc, const char* buf) {
  return rc == 0 ? buf : "unknown error";
}
[[maybe_unused]] const char* ErrorTextOf(const char* text, const char*) { return text; }

std::string ErrorText(int err) {
  char buf[256] = {};
  return ErrorTextOf(strerror_r(err, buf, sizeof buf), buf);
}

bool Fail(std::string* error, const std::string& what, int err) {
  if (error != nullptr) *error = what + ": " + ErrorText(err);
  return false;
}

// Makes a finished rename survive a crash. A folder that cannot be opened or synced changes
// nothing for the caller: the new file is already in place.
void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (fsync(fd) != 0) {
    // Some file systems refuse fsync on folders; the rename itself has been done.
  }
  close(fd);
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string* out, std::string* error) {
  const std::string what = "cannot read " + path;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(error, what, errno);
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    return Fail(error, what, err);
  }
  std::string data;
  if (S_ISREG(st.st_mode) && st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      close(fd);
      return Fail(error, what, err);
    }
    if (n == 0) break;
    data.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  if (out != nullptr) *out = std::move(data);
  return true;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error,
                     unsigned newFileMode) {
  const std::string what = "cannot write " + path;
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return Fail(error, what, path.empty() ? ENOENT : EISDIR);

  mode_t mode = static_cast<mode_t>(newFileMode & 07777);
  struct stat old {};
  const bool hadOld = stat(path.c_str(), &old) == 0;
  if (hadOld) {
    // The rename would fail anyway; failing here leaves no temporary file to clean up.
    if (S_ISDIR(old.st_mode)) return Fail(error, what, EISDIR);
    mode = old.st_mode & 07777;
  }

  // The temporary file lives in the target's folder so that the rename stays on one file
  // system and is atomic. The base name is cut so that the temporary name stays within the
  // file system's name limit.
  std::string tmp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
                    "." + base.substr(0, 200) + ".XXXXXX";
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return Fail(error, what, errno);

  int err = 0;
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t want = std::min<size_t>(bytes.size() - done, size_t{1} << 30);
    ssize_t n = write(fd, bytes.data() + done, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    // A write that makes no progress means the device is full; retrying would never end.
    if (n == 0) {
      err = ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (err == 0 && hadOld) {
    // Keeps the old owner when we run with the right to do so (root); otherwise the new file
    // belongs to us, as any rewrite by us would.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    }
  }
  // fchmod after fchown: a change of owner clears set-id bits that the old file may carry.
  if (err == 0 && fchmod(fd, mode) != 0) err = errno;
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(tmp.c_str());
    return Fail(error, what, err);
  }
  SyncFolder(folder);
  return true;
}

}  // namespace platform
