// Whole-file reads, atomic whole-file writes and folder creation over POSIX calls, so that every
// failure can be reported with the file's name and the system's own cause.
#include "platform/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Translate.h"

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

bool FailWith(std::string* error, const std::string& what, int err) {
  if (error != nullptr) *error = Tr("%1: %2", what, ErrorText(err));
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

// Removes from the folder dir the temporaries "<prefix><pid>.XXXXXX" that earlier writes of the
// same file left when they were killed: only those whose writer no longer runs (kill gives
// ESRCH), so that a write going on in another process is never disturbed. A reused id merely
// leaves a leftover for a later write.
void RemoveDeadTemporaries(int dir, const std::string& prefix) {
  const int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  DIR* listing = fdopendir(fd);
  if (listing == nullptr) {
    close(fd);
    return;
  }
  std::vector<std::string> dead;
  while (const dirent* e = readdir(listing)) {
    const std::string_view name = e->d_name;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string_view rest = name.substr(prefix.size());
    const size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot > 9 || rest.size() - dot - 1 != 6) {
      continue;
    }
    long pid = 0;
    bool bDigits = true;
    for (char c : rest.substr(0, dot)) {
      if (c < '0' || c > '9') bDigits = false;
      pid = pid * 10 + (c - '0');
    }
    if (!bDigits || pid <= 0 || pid == getpid()) continue;
    if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      dead.emplace_back(name);
    }
  }
  closedir(listing);
  for (const std::string& name : dead) unlinkat(dir, name.c_str(), 0);
}

// What a file that is not a regular file is, for the message.
const char* NotRegular(mode_t mode) {
  if (S_ISFIFO(mode)) return N_("a FIFO, not a regular file");
  if (S_ISCHR(mode)) return N_("a character device, not a regular file");
  if (S_ISBLK(mode)) return N_("a block device, not a regular file");
  if (S_ISSOCK(mode)) return N_("a socket, not a regular file");
  return N_("a special file, not a regular file");
}

// Opens path for a whole-file read: O_NONBLOCK, so that a FIFO is refused instead of waiting
// for a writer, then only a regular file of at most kMaxWholeFileBytes is taken (a device such
// as /dev/zero would never end). Returns the descriptor with *size set, or -1 with *error; with
// bMissingOk a missing file gives -1 and *missing true without an error.
int OpenWholeFile(const std::string& path, int flags, bool bMissingOk, size_t* size, bool* missing,
                  std::string* error) {
  const std::string what = Tr("cannot read %1", path);
  if (missing != nullptr) *missing = false;
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags);
  if (fd < 0) {
    const int err = errno;
    if (bMissingOk && err == ENOENT) {
      if (missing != nullptr) *missing = true;
      return -1;
    }
    FailWith(error, what, err);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    FailWith(error, what, err);
    return -1;
  }
  if (S_ISDIR(st.st_mode)) {
    close(fd);
    FailWith(error, what, EISDIR);
    return -1;
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    if (error != nullptr) *error = Tr("%1: %2", what, Tr(NotRegular(st.st_mode)));
    return -1;
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxWholeFileBytes) {
    close(fd);
    if (error != nullptr) {
      *error = Tr("%1: the file holds %2 bytes, more than the %3 MiB such a file may hold", what,
                  std::to_string(st.st_size), std::to_string(kMaxWholeFileBytes >> 20));
    }
    return -1;
  }
  *size = static_cast<size_t>(st.st_size);
  return fd;
}

// Reads fd to its end into *out, at most kMaxWholeFileBytes (a file that grows meanwhile is
// refused as too large); closes fd. False with *error naming path.
bool ReadOpenFile(int fd, size_t size, const std::string& path, std::string* out,
                  std::string* error) {
  const std::string what = Tr("cannot read %1", path);
  std::string data;
  data.reserve(size);
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      return FailWith(error, what, err);
    }
    if (n == 0) break;
    if (data.size() + static_cast<size_t>(n) > kMaxWholeFileBytes) {
      close(fd);
      if (error != nullptr) {
        *error = Tr("%1: the file grew past the %2 MiB such a file may hold", what,
                    std::to_string(kMaxWholeFileBytes >> 20));
      }
      return false;
    }
    data.append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  if (out != nullptr) *out = std::move(data);
  return true;
}

}  // namespace

Result<std::string> ReadWholeFile(const std::string& path) {
  size_t size = 0;
  std::string error;
  std::string bytes;
  const int fd = OpenWholeFile(path, 0, false, &size, nullptr, &error);
  if (fd < 0 || !ReadOpenFile(fd, size, path, &bytes, &error)) return Fail(std::move(error));
  return bytes;
}

Result<> CheckWholeFile(const std::string& path) {
  size_t size = 0;
  bool missing = false;
  std::string error;
  const int fd = OpenWholeFile(path, 0, true, &size, &missing, &error);
  if (fd < 0) {
    if (missing) return {};
    return Fail(std::move(error));
  }
  close(fd);
  return {};
}

Result<FileToReplace> ReadFileToReplace(const std::string& path) {
  FileToReplace file;
  size_t size = 0;
  bool missing = false;
  std::string error;
  const int fd = OpenWholeFile(path, O_NOFOLLOW, true, &size, &missing, &error);
  if (fd < 0) {
    if (missing) return file;
    // A link in the file's place: the write replaces it and its target is never read.
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return file;
    return Fail(std::move(error));
  }
  file.existed = true;
  if (!ReadOpenFile(fd, size, path, &file.bytes, &error)) return Fail(std::move(error));
  return file;
}

void RemoveDeadTemporariesOf(int dirFd, const std::string& name) {
  std::string prefix(".");  // appends, as the write names its temporaries
  prefix.append(name, 0, 200).append(".");
  RemoveDeadTemporaries(dirFd, prefix);
}

Result<void, std::errc> WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const size_t want = std::min<size_t>(bytes.size() - done, size_t{1} << 30);
    const ssize_t n = write(fd, bytes.data() + done, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      return Fail(static_cast<std::errc>(err), ErrorText(err));
    }
    // A write that makes no progress means the device is full; retrying would never end.
    if (n == 0) return Fail(std::errc::no_space_on_device, ErrorText(ENOSPC));
    done += static_cast<size_t>(n);
  }
  return {};
}

ssize_t ReadUpTo(int fd, char* buf, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, buf + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

Result<void, CopyFailure> CopyAll(int in, int out) {
  std::vector<char> buf(1 << 16);
  for (;;) {
    const ssize_t n = read(in, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      return Fail(CopyFailure{true, static_cast<std::errc>(err)}, ErrorText(err));
    }
    if (n == 0) return {};
    Result<void, std::errc> written =
        WriteAll(out, std::string_view(buf.data(), static_cast<size_t>(n)));
    if (!written) {
      return Fail(CopyFailure{false, written.code()}, std::move(written).error().message);
    }
  }
}

Result<> WriteFileAtomic(const std::string& path, std::string_view bytes, unsigned newFileMode) {
  AtomicWriteOptions options;
  options.newFileMode = newFileMode;
  return WriteFileAtomic(path, bytes, options);
}

namespace {

bool WriteReplacing(const std::string& path, std::string_view bytes, std::string* error,
                    const AtomicWriteOptions& options) {
  const std::string what = Tr("cannot write %1", path);
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return FailWith(error, what, path.empty() ? ENOENT : EISDIR);
  if (base == "." || base == "..") return FailWith(error, what, EISDIR);

  // Every step works under one descriptor of the folder, so that the temporary file and the
  // rename land in the same folder even when a name on the way is swapped meanwhile.
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return FailWith(error, what, errno);

  mode_t mode = static_cast<mode_t>(options.newFileMode & 07777);
  struct stat old {};
  // A link (or anything else that is no regular file) in the file's place counts as no file:
  // the rename replaces it, and its target lends neither bits nor owner.
  const bool bHadOld = fstatat(dir, base.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (bHadOld && S_ISDIR(old.st_mode)) {
    // The rename would fail anyway; failing here leaves no temporary file to clean up.
    close(dir);
    return FailWith(error, what, EISDIR);
  }
  const bool bOldRegular = bHadOld && S_ISREG(old.st_mode);
  if (bOldRegular && options.rule != ModeRule::kExactly) {
    mode = old.st_mode & 0777;
    if (options.rule == ModeRule::kKeepOldWritable) mode |= S_IWUSR;
  }

  // The base name is cut so that the temporary name stays within the file system's limit; the
  // writer's process id in the name tells a later write whether a leftover's writer is gone.
  std::string tmp;
  std::string prefix(".");  // appends: GCC 12 at -O3 warns falsely on "." + std::string
  prefix.append(base, 0, 200).append(".");
  if (options.removeLeftovers) RemoveDeadTemporaries(dir, prefix);
  const int fd = CreateTemporary(dir, prefix + std::to_string(getpid()) + ".", &tmp);
  if (fd < 0) {
    const int err = errno;
    close(dir);
    return FailWith(error, what, err);
  }

  const Result<void, std::errc> written = WriteAll(fd, bytes);
  int err = written ? 0 : static_cast<int>(written.code());
  if (err == 0 && bOldRegular && options.keepOwner && old.st_nlink == 1) {
    // Keeps the old owner when we run with the right to do so (root); otherwise the new file
    // belongs to us, as any rewrite by us would.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
    }
  }
  // fchmod after fchown: a change of owner clears set-id bits; on the descriptor, so that the
  // bits go to our new file and nowhere else.
  if (err == 0 && fchmod(fd, mode) != 0) err = errno;
  if (err == 0 && options.sync && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && renameat(dir, tmp.c_str(), dir, base.c_str()) != 0) err = errno;
  if (err != 0) {
    unlinkat(dir, tmp.c_str(), 0);
    close(dir);
    return FailWith(error, what, err);
  }
  if (options.sync && fsync(dir) != 0) {
    // Some file systems refuse fsync on folders; the rename itself has been done.
  }
  close(dir);
  return true;
}

bool MakeEachFolder(const std::string& path, unsigned mode, std::string* error) {
  if (path.empty()) {
    if (error != nullptr) *error = Tr("cannot create a folder without a name");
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
            Tr("cannot create the folder %1: something that is not a folder stands there", prefix);
      return false;
    }
    if (mkdir(prefix.c_str(), wanted) != 0) {
      const int err = errno;
      // Made by someone else meanwhile: a folder is as good as ours, but not ours to chmod.
      if (err == EEXIST && stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
      return FailWith(error, Tr("cannot create the folder %1", prefix), err);
    }
    // The umask may have taken bits from the mode; set exactly the mode on the folder we made,
    // through a descriptor that refuses a link swapped in after the mkdir.
    const int fd = open(prefix.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return FailWith(error, Tr("cannot create the folder %1", prefix), errno);
    const int rc = fchmod(fd, wanted);
    const int err = errno;
    close(fd);
    if (rc != 0)
      return FailWith(error, Tr("cannot set the permissions of the folder %1", prefix), err);
  }
  return true;
}

}  // namespace

Result<> WriteFileAtomic(const std::string& path, std::string_view bytes,
                         const AtomicWriteOptions& options) {
  std::string error;
  if (!WriteReplacing(path, bytes, &error, options)) return Fail(std::move(error));
  return {};
}

Result<> MakeFolders(const std::string& path, unsigned mode) {
  std::string error;
  if (!MakeEachFolder(path, mode, &error)) return Fail(std::move(error));
  return {};
}

}  // namespace platform
