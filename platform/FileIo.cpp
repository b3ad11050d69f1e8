// Whole-file reads, atomic whole-file writes and folder creation over POSIX calls, so that every
// failure can be reported with the file's name and the system's own cause.
#include "platform/FileIo.h"

#include <fcntl.h>
#include <sys/random.h>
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

// Creates a new file "<prefix>XXXXXX" under the folder dir, the X replaced by random letters
// and digits, as mkostemp does but relative to the folder's descriptor; never through a link
// (O_EXCL). Returns the descriptor with *name set, or -1 with errno.
int CreateTemporary(int dir, const std::string& prefix, std::string* name) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      // Without the kernel's random source the names still differ by process and attempt.
      const unsigned long mix = static_cast<unsigned long>(getpid()) * 2654435761UL +
                                static_cast<unsigned long>(attempt) * 40503UL;
      for (size_t i = 0; i < sizeof random; ++i) {
        random[i] = static_cast<unsigned char>(mix >> (i * 5));
      }
    }
    *name = prefix;
    for (unsigned char r : random) name->push_back(kLetters[r % (sizeof kLetters - 1)]);
    const int fd =
        openat(dir, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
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

bool ReadFileToReplace(const std::string& path, std::string* out, bool* existed,
                       std::string* error) {
  out->clear();
  *existed = false;
  const std::string what = "cannot read " + path;
  // O_NONBLOCK: a FIFO in the file's place is refused below instead of waiting for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    struct stat st {};
    if (err == ENOENT) return true;
    if (err == ELOOP && lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return true;
    return Fail(error, what, err);
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    return Fail(error, what, err);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    if (error != nullptr) *error = what + ": it is not a regular file";
    return false;
  }
  *existed = true;
  std::string data;
  data.reserve(static_cast<size_t>(st.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      return Fail(error, what, err);
    }
    if (n == 0) break;
    data.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  *out = std::move(data);
  return true;
}

int WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t want = std::min<size_t>(bytes.size() - done, size_t{1} << 30);
    const ssize_t n = write(fd, bytes.data() + done, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that makes no progress means the device is full; retrying would never end.
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error,
                     unsigned newFileMode) {
  AtomicWriteOptions options;
  options.m_nNewFileMode = newFileMode;
  return WriteFileAtomic(path, bytes, error, options);
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error,
                     const AtomicWriteOptions& options) {
  const std::string what = "cannot write " + path;
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return Fail(error, what, path.empty() ? ENOENT : EISDIR);
  if (base == "." || base == "..") return Fail(error, what, EISDIR);

  // Every step works under one descriptor of the folder, so that the temporary file and the
  // rename land in the same folder even when a name on the way is swapped meanwhile.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return Fail(error, what, errno);

  mode_t mode = static_cast<mode_t>(options.m_nNewFileMode & 07777);
  struct stat old {};
  // A link (or anything else that is no regular file) in the file's place counts as no file:
  // the rename replaces it, and its target lends neither bits nor owner.
  const bool bHadOld = fstatat(dir, base.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (bHadOld && S_ISDIR(old.st_mode)) {
    // The rename would fail anyway; failing here leaves no temporary file to clean up.
    close(dir);
    return Fail(error, what, EISDIR);
  }
  const bool bOldRegular = bHadOld && S_ISREG(old.st_mode);
  if (bOldRegular && options.m_rule != ModeRule::kExactly) {
    mode = old.st_mode & 0777;
    if (options.m_rule == ModeRule::kKeepOldWritable) mode |= S_IWUSR;
  }

  // The base name is cut so that the temporary name stays within the file system's limit.
  std::string tmp;
  std::string prefix(".");  // appends: GCC 12 at -O3 warns falsely on "." + std::string
  prefix.append(base, 0, 200).append(".");
  const int fd = CreateTemporary(dir, prefix, &tmp);
  if (fd < 0) {
    const int err = errno;
    close(dir);
    return Fail(error, what, err);
  }

  int err = WriteAll(fd, bytes);
  if (err == 0 && bOldRegular && options.m_bKeepOwner && old.st_nlink == 1) {
    // Keeps the old owner when we run with the right to do so (root); otherwise the new file
    // belongs to us, as any rewrite by us would.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    }
  }
  // fchmod after fchown: a change of owner clears set-id bits; on the descriptor, so that the
  // bits go to our new file and nowhere else.
  if (err == 0 && fchmod(fd, mode) != 0) err = errno;
  if (err == 0 && options.m_bSync && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && renameat(dir, tmp.c_str(), dir, base.c_str()) != 0) err = errno;
  if (err != 0) {
    unlinkat(dir, tmp.c_str(), 0);
    close(dir);
    return Fail(error, what, err);
  }
  if (options.m_bSync && fsync(dir) != 0) {
    // Some file systems refuse fsync on folders; the rename itself has been done.
  }
  close(dir);
  return true;
}

bool MakeFolders(const std::string& path, unsigned mode, std::string* error) {
  if (path.empty()) {
    if (error != nullptr) *error = "cannot create a folder without a name";
    return false;
  }
  // The last part that names a folder gets mode; every part before it 0755.
  size_t last = path.size();
  while (last > 1 && path[last - 1] == '/') --last;
  size_t pos = 0;
  while (pos < last) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos || end > last) end = last;
    const std::string prefix = path.substr(0, end == 0 ? 1 : end);
    pos = end + 1;
    if (end == 0) continue;  // the root folder
    const mode_t wanted = static_cast<mode_t>(end == last ? (mode & 07777) : 0755);
    struct stat st {};
    if (stat(prefix.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      if (error != nullptr)
        *error =
            "cannot create the folder " + prefix + ": something that is not a folder stands there";
      return false;
    }
    if (mkdir(prefix.c_str(), wanted) != 0) {
      const int err = errno;
      // Made by someone else meanwhile: a folder is as good as ours, but not ours to chmod.
      if (err == EEXIST && stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
      return Fail(error, "cannot create the folder " + prefix, err);
    }
    // The umask may have taken bits from the mode; set exactly the mode on the folder we made,
    // through a descriptor that refuses a link swapped in after the mkdir.
    const int fd = open(prefix.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Fail(error, "cannot create the folder " + prefix, errno);
    const int rc = fchmod(fd, wanted);
    const int err = errno;
    close(fd);
    if (rc != 0) return Fail(error, "cannot set the permissions of the folder " + prefix, err);
  }
  return true;
}

}  // namespace platform
