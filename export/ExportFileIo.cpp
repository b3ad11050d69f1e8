#include "export/ExportFileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

platform::Result<CopyOutcome> CopyFileKeeping(const std::string& from, const std::string& to) {
  const int in = open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return CopyOutcome::kPassedOver;
  struct stat st {};
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return CopyOutcome::kPassedOver;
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
