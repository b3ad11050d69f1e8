#include "export/ExportFileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/Cp932.h"

namespace exportpcv {

namespace {

std::string ErrorText(int err) {
  char buf[256];
  return strerror_r(err, buf, sizeof buf);
}

bool Fail(std::string* error, const std::string& what, int err) {
  if (error != nullptr) *error = what + ": " + ErrorText(err);
  return false;
}

// Writes all of bytes to fd. Returns 0 or the errno value.
int WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // No progress means a full device; retrying would never end.
    if (n == 0) return ENOSPC;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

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

bool WriteFileReplacing(const std::string& path, std::string_view bytes, std::string* error) {
  const std::string what = "cannot write " + path;
  const size_t slash = path.rfind('/');
  const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return Fail(error, what, EISDIR);
  std::string tmp = path.substr(0, slash == std::string::npos ? 0 : slash + 1) + "." +
                    base.substr(0, 200) + ".XXXXXX";
  const int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return Fail(error, what, errno);
  int err = WriteAll(fd, bytes.data(), bytes.size());
  // A new file readable by all, as a plain create would give it.
  if (err == 0 && fchmod(fd, 0644) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(tmp.c_str());
    return Fail(error, what, err);
  }
  return true;
}

int CopyFileKeeping(const std::string& from, const std::string& to, std::string* error) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return kCopyPassedOver;
  struct stat st {};
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return kCopyPassedOver;
  }
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    const int err = errno;
    close(in);
    if (err == EEXIST) return kCopyPassedOver;
    Fail(error, "cannot create " + to, err);
    return kCopyFailed;
  }
  int err = 0;
  bool bReadFailed = false;
  std::vector<char> buf(1 << 16);
  for (;;) {
    const ssize_t n = read(in, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      bReadFailed = true;
      break;
    }
    if (n == 0) break;
    err = WriteAll(out, buf.data(), static_cast<size_t>(n));
    if (err != 0) break;
  }
  close(in);
  if (close(out) != 0 && err == 0) err = errno;
  if (err != 0) {
    // The file is ours (O_EXCL): a half copy must not stand for the vendor's table.
    unlink(to.c_str());
    Fail(error, bReadFailed ? "cannot read " + from : "cannot write " + to, err);
    return kCopyFailed;
  }
  return kCopied;
}

}  // namespace exportpcv
