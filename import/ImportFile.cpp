#include "import/ImportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace importpcv {

namespace {

bool Fail(std::string* error, const std::string& path, const std::string& cause) {
  if (error != nullptr) *error = "cannot read " + path + ": " + cause;
  return false;
}

std::string ErrnoText(int err) { return std::generic_category().message(err); }

// What a file that is not a regular file is, for the message.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

std::string Limit(uint64_t bytes) {
  if (bytes % (uint64_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

ImportFile::~ImportFile() {
  if (m_fd >= 0) close(m_fd);
}

bool ImportFile::Open(const std::string& path, uint64_t maxBytes, std::string* error) {
  if (m_fd >= 0) {
    close(m_fd);
    m_fd = -1;
  }
  m_strPath = path;
  m_nMaxBytes = maxBytes;
  m_nBytesRead = 0;
  // Without O_NONBLOCK, opening a FIFO would wait for a writer that may never come; the
  // flag changes nothing for the regular file that is then required.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Fail(error, path, ErrnoText(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    const int err = errno;
    close(fd);
    return Fail(error, path, ErrnoText(err));
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return Fail(error, path, std::string(KindOf(st.st_mode)) + ", not a regular file");
  }
  if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    close(fd);
    return Fail(error, path,
                "the file holds " + std::to_string(st.st_size) + " bytes, more than the " +
                    Limit(maxBytes) + " an import file may hold");
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  m_fd = fd;
  return true;
}

long ImportFile::Read(char* buffer, size_t size, std::string* error) {
  if (m_fd < 0) {
    Fail(error, m_strPath, ErrnoText(EBADF));
    return -1;
  }
  for (;;) {
    const ssize_t n = read(m_fd, buffer, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Fail(error, m_strPath, ErrnoText(errno));
      return -1;
    }
    m_nBytesRead += static_cast<uint64_t>(n);
    // A file that grows while it is read is held to the same limit as one that was large
    // from the start.
    if (m_nBytesRead > m_nMaxBytes) {
      Fail(error, m_strPath,
           "the file grew past the " + Limit(m_nMaxBytes) + " an import file may hold");
      return -1;
    }
    return static_cast<long>(n);
  }
}

bool ReadImportFile(const std::string& path, uint64_t maxBytes, std::string* out,
                    std::string* error) {
  ImportFile file;
  if (!file.Open(path, maxBytes, error)) return false;
  std::string data;
  char chunk[65536];
  for (;;) {
    const long n = file.Read(chunk, sizeof chunk, error);
    if (n < 0) return false;
    if (n == 0) break;
    data.append(chunk, static_cast<size_t>(n));
  }
  if (out != nullptr) *out = std::move(data);
  return true;
}

}  // namespace importpcv
