#include "export/ExportFileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Cp932.h"
#include "platform/FileIo.h"

namespace exportpcv {

namespace {

std::string ErrorText(int err) {
  char buf[256];
  return strerror_r(err, buf, sizeof buf);
}

platform::Error<platform::Failure> Fail(const std::string& what, int err) {
  return platform::Fail(what + ": " + ErrorText(err));
}

// How much of a file is compared at once.
constexpr size_t kCompareChunk = 16384;

// Opens held when it is a regular file of mode 0644 (never through a link), with its status in
// *st; else -1.
int OpenHeld(const std::string& held, struct stat* st) {
  const int fd = open(held.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || (st->st_mode & 07777) != 0644) {
    close(fd);
    return -1;
  }
  return fd;
}

// Whether the next bytes.size() bytes of fd, read from where it stands, are bytes.
bool ReadsAsPrefix(int fd, std::string_view bytes) {
  char buf[kCompareChunk];
  while (!bytes.empty()) {
    const size_t want = std::min(bytes.size(), sizeof buf);
    if (platform::ReadUpTo(fd, buf, want) != static_cast<ssize_t>(want)) return false;
    if (std::memcmp(buf, bytes.data(), want) != 0) return false;
    bytes.remove_prefix(want);
  }
  return true;
}

// Whether fd, read from where it stands, holds exactly bytes and nothing after them (the file
// did not grow since its size was taken).
bool ReadsAs(int fd, std::string_view bytes) {
  char extra = 0;
  return ReadsAsPrefix(fd, bytes) && platform::ReadUpTo(fd, &extra, 1) == 0;
}

// Whether the regular file of fromFd (status fromSt, read from its start) has the bytes of
// held; fromFd is put back to its start.
bool SameAsHeld(int fromFd, const struct stat& fromSt, const std::string& held) {
  struct stat st {};
  const int fd = OpenHeld(held, &st);
  if (fd < 0) return false;
  bool bSame = st.st_size == fromSt.st_size;
  char buf[kCompareChunk];
  while (bSame) {
    const ssize_t n = platform::ReadUpTo(fromFd, buf, sizeof buf);
    if (n < 0) {
      bSame = false;
      break;
    }
    if (n == 0) {
      char extra = 0;
      bSame = platform::ReadUpTo(fd, &extra, 1) == 0;
      break;
    }
    bSame = ReadsAsPrefix(fd, std::string_view(buf, static_cast<size_t>(n)));
  }
  close(fd);
  if (!bSame) lseek(fromFd, 0, SEEK_SET);
  return bSame;
}

}  // namespace

bool FileHoldsBytes(const std::string& held, std::string_view bytes) {
  struct stat st {};
  const int fd = OpenHeld(held, &st);
  if (fd < 0) return false;
  const bool bSame = static_cast<uint64_t>(st.st_size) == bytes.size() && ReadsAs(fd, bytes);
  close(fd);
  return bSame;
}

platform::Result<WriteOutcome> WriteFileUnlessHeld(const std::string& path, const std::string& held,
                                                   std::string_view bytes) {
  if (FileHoldsBytes(held, bytes)) return WriteOutcome::kKept;
  if (platform::Result<> written = WriteFileReplacing(path, bytes); !written.ok()) {
    return std::move(written).error();
  }
  return WriteOutcome::kWritten;
}

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  if (name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (platform::IsCp932LeadByte(static_cast<unsigned char>(name[i]))) {
      ++i;
      continue;
    }
    if (name[i] == '\\') return false;
  }
  return true;
}

platform::Result<> WriteFileReplacing(const std::string& path, std::string_view bytes) {
  platform::AtomicWriteOptions options;
  // Readable by all, as the office software and its users read it; never bits or owner of
  // whatever stood there before.
  options.m_nNewFileMode = 0644;
  options.m_rule = platform::ModeRule::kExactly;
  options.m_bKeepOwner = false;
  options.m_bSync = false;
  // The PCV tables go into the staging folder or the custom folder's next content, both made
  // fresh for this export: no earlier write left anything there to look for.
  options.m_bRemoveLeftovers = false;
  return platform::WriteFileAtomic(path, bytes, options);
}

platform::Result<CopyOutcome> CopyFileKeeping(const std::string& from, const std::string& to,
                                              const std::string* held) {
  const int in = open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return CopyOutcome::kPassedOver;
  struct stat st {};
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return CopyOutcome::kPassedOver;
  }
  if (held != nullptr && SameAsHeld(in, st, *held)) {
    close(in);
    return CopyOutcome::kKept;
  }
  // The new file is made and, after a failure, removed under one descriptor of its folder.
  const size_t slash = to.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : to.substr(0, slash));
  const std::string name = slash == std::string::npos ? to : to.substr(slash + 1);
  const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    const int err = errno;
    close(in);
    return Fail("cannot create " + to, err);
  }
  // O_EXCL never opens what is there, a link included: a link in the target's place counts as
  // a file already there and is passed over, its target untouched.
  const int out =
      openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    const int err = errno;
    close(in);
    close(dir);
    if (err == EEXIST) return CopyOutcome::kPassedOver;
    return Fail("cannot create " + to, err);
  }
  const auto copied = platform::CopyAll(in, out);
  const bool bReadFailed = !copied && copied.code().m_bReadFailed;
  int err = copied ? 0 : static_cast<int>(copied.code().m_err);
  close(in);
  // Readable by all whatever the umask, as the vendor's own table files are.
  if (err == 0 && fchmod(out, 0644) != 0) err = errno;
  if (close(out) != 0 && err == 0) err = errno;
  if (err != 0) {
    // The file is ours (O_EXCL): a half copy must not stand for the vendor's table.
    unlinkat(dir, name.c_str(), 0);
    close(dir);
    return Fail(bReadFailed ? "cannot read " + from : "cannot write " + to, err);
  }
  close(dir);
  return CopyOutcome::kCopied;
}

}  // namespace exportpcv
