#include "importpcv/ImportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/Translate.h"

namespace importpcv {

namespace {

platform::Error<platform::Failure> Fail(const std::string& path, const std::string& cause) {
  return platform::Fail(platform::Tr("cannot read %1: %2", path, cause));
}

std::string ErrnoText(int err) { return std::generic_category().message(err); }

// What a file that is not a regular file is, for the message.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return N_("a folder, not a regular file");
  if (S_ISFIFO(mode)) return N_("a FIFO, not a regular file");
  if (S_ISCHR(mode)) return N_("a character device, not a regular file");
  if (S_ISBLK(mode)) return N_("a block device, not a regular file");
  if (S_ISSOCK(mode)) return N_("a socket, not a regular file");
  return N_("a special file, not a regular file");
}

std::string Limit(uint64_t bytes) {
  if (bytes % (uint64_t{1} << 20) == 0) return platform::Tr("%1 MiB", std::to_string(bytes >> 20));
  return platform::Tr("%1 bytes", std::to_string(bytes));
}

}  // namespace

ImportFile::~ImportFile() {
  if (fd_ >= 0) close(fd_);
}

platform::Result<> ImportFile::Open(const std::string& path, uint64_t maxBytes) {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  path_ = path;
  maxBytes_ = maxBytes;
  bytesRead_ = 0;
  sizeAtOpen_ = 0;
  // Without O_NONBLOCK, opening a FIFO would wait for a writer that may never come; the
  // flag changes nothing for the regular file that is then required.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Fail(path, ErrnoText(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    return Fail(path, ErrnoText(err));
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return Fail(path, platform::Tr(KindOf(st.st_mode)));
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    close(fd);
    return Fail(path,
                platform::Tr("the file holds %1 bytes, more than the %2 an import file may hold",
                             std::to_string(st.st_size), Limit(maxBytes)));
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  sizeAtOpen_ = static_cast<uint64_t>(st.st_size);
  return {};
}

platform::Result<size_t> ImportFile::Read(char* buffer, size_t size) {
  if (fd_ < 0) return Fail(path_, ErrnoText(EBADF));
  for (;;) {
    const ssize_t n = read(fd_, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(path_, ErrnoText(errno));
    bytesRead_ += static_cast<uint64_t>(n);
    // A file that grows while it is read is held to the same limit as one that was large
    // from the start.
    if (bytesRead_ > maxBytes_) {
      return Fail(path_, platform::Tr("the file grew past the %1 an import file may hold",
                                      Limit(maxBytes_)));
    }
    return static_cast<size_t>(n);
  }
}

platform::Result<std::string> ReadImportFile(const std::string& path, uint64_t maxBytes) {
  ImportFile file;
  if (platform::Result<> opened = file.Open(path, maxBytes); !opened) {
    return std::move(opened).error();
  }
  // Read straight into the text, sized for the whole file and a byte more, so that the end
  // shows on the first read past it; a file that has grown since it was opened makes room as
  // it comes, held to maxBytes by Read.
  std::string data(static_cast<size_t>(file.SizeAtOpen()) + 1, '\0');
  size_t used = 0;
  for (;;) {
    // Read has refused more than maxBytes, so the text always has room to grow here.
    if (used == data.size()) {
      data.resize(static_cast<size_t>(
          std::min<uint64_t>(std::max<uint64_t>(data.size() * 2, 65536), maxBytes + 1)));
    }
    platform::Result<size_t> n = file.Read(data.data() + used, data.size() - used);
    if (!n) return std::move(n).error();
    if (*n == 0) break;
    used += *n;
  }
  data.resize(used);
  return data;
}

}  // namespace importpcv
