#include "exportpcv/ExportFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#include "exportpcv/NoFollowTree.h"
#include "platform/Translate.h"

namespace exportpcv {

namespace {

constexpr mode_t kFileMode = 0644;
constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

platform::Error<platform::Failure> Fail(const std::string& what, int err) {
  return platform::Fail(what + ": " + ErrnoText(err));
}

// The entry name of the held folder as a comparison sees it.
struct HeldEntry {
  bool bExists = false;  // an entry of that name is there, of whatever kind
  bool bFolder = false;
  int fd = -1;  // open for reading when it is a regular file, else -1
  struct stat st {};
};

// Looks at name in heldFd (-1: no held folder) without following a link or waiting on a FIFO:
// one open, one status; nothing when the held folder's listing (held) lacks the name.
HeldEntry LookAt(int heldFd, const std::unordered_set<std::string>& held, const std::string& name) {
  HeldEntry e;
  if (heldFd < 0 || held.count(name) == 0) return e;
  const int fd = openat(heldFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    e.bExists = errno != ENOENT;  // a link (ELOOP) or a file we may not read is there
    return e;
  }
  e.bExists = true;
  if (fstat(fd, &e.st) != 0 || !S_ISREG(e.st.st_mode)) {
    e.bFolder = S_ISDIR(e.st.st_mode);
    close(fd);
    return e;
  }
  e.fd = fd;
  return e;
}

void Release(HeldEntry* e) {
  if (e->fd >= 0) close(e->fd);
  e->fd = -1;
}

// Whether the regular file fd of status st holds exactly bytes: the size first, then the
// content read once (a file that grows after its size was taken is a writer's race that no
// comparison can close).
bool HoldsBytes(int fd, const struct stat& st, std::string_view bytes) {
  if (static_cast<uint64_t>(st.st_size) != bytes.size()) return false;
  std::vector<char> buf(std::min<size_t>(bytes.size(), size_t{1} << 16));
  while (!bytes.empty()) {
    const size_t want = std::min(bytes.size(), buf.size());
    size_t got = 0;
    while (got < want) {
      const ssize_t n = read(fd, buf.data() + got, want - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      got += static_cast<size_t>(n);
    }
    if (std::memcmp(buf.data(), bytes.data(), want) != 0) return false;
    bytes.remove_prefix(want);
  }
  return true;
}

}  // namespace

ExportFolder::ExportFolder(OpenTarget open, int heldFd, std::string heldPath, Held held)
    : open_(std::move(open)), heldFd_(heldFd), heldPath_(std::move(heldPath)), held_(held) {}

ExportFolder::ExportFolder(Target target, int heldFd, std::string heldPath, Held held)
    : target_(std::move(target)), heldFd_(heldFd), heldPath_(std::move(heldPath)), held_(held) {}

const std::unordered_set<std::string>& ExportFolder::HeldNames() {
  if (heldNames_) return *heldNames_;
  // One listing instead of a failing open for each file the folder does not hold (a first
  // export holds none). A name that appears after it is written as if new: no harm.
  std::unordered_set<std::string>& names = heldNames_.emplace();
  if (heldFd_ < 0) return names;
  if (platform::Result<std::vector<FolderEntry>, std::errc> entries = ListEntriesAt(heldFd_)) {
    names.reserve(entries->size());
    for (FolderEntry& e : *entries) names.insert(std::move(e.name));
  } else {
    heldFd_ = -1;  // a folder that cannot be listed holds nothing to compare with
  }
  return names;
}

platform::Result<int> ExportFolder::Open() {
  if (target_.fd >= 0) return target_.fd;
  // One attempt: a folder that could not be made is not tried again for every file.
  if (!open_) return platform::Fail(openError_);
  platform::Result<Target> opened = open_();
  open_ = nullptr;
  if (!opened) {
    openError_ = opened.message();
    return std::move(opened).error();
  }
  target_ = std::move(*opened);
  return target_.fd;
}

int ExportFolder::SetMode(int fd, mode_t mode) {
  // The umask is the process's own: once a file of 0644 came out whole, later ones do too.
  if (mode == kFileMode && umaskKeeps0644_.value_or(false)) return 0;
  if (mode == kFileMode && !umaskKeeps0644_) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return errno;
    umaskKeeps0644_ = (st.st_mode & 07777) == kFileMode;
    if (*umaskKeeps0644_) return 0;
  }
  return fchmod(fd, mode) == 0 ? 0 : errno;
}

platform::Result<WriteOutcome> ExportFolder::Write(const std::string& name, std::string_view bytes,
                                                   platform::ModeRule rule) {
  // The cause is kept apart from the message, so that a caller can name the file its own way.
  const auto fail = [this](const std::string& path, int err) {
    failureCause_ = ErrnoText(err);
    return Fail(platform::Tr("cannot write %1", path), err);
  };
  failureCause_.clear();
  const std::unordered_set<std::string>& names = HeldNames();
  HeldEntry held = LookAt(heldFd_, names, name);
  if (held.bFolder) return fail(heldPath_ + "/" + name, EISDIR);
  // On kCarried the held file is the one this write replaces: its bits and owner may stay.
  const bool bOld = held_ == Held::kCarried && held.fd >= 0 && rule != platform::ModeRule::kExactly;
  mode_t mode = kFileMode;
  if (bOld) {
    mode = held.st.st_mode & 0777;
    if (rule == platform::ModeRule::kKeepOldWritable) mode |= S_IWUSR;
  }
  const bool bHeld =
      held.fd >= 0 && (held.st.st_mode & 07777) == mode && HoldsBytes(held.fd, held.st, bytes);
  Release(&held);
  if (bHeld) return WriteOutcome::kKept;
  changed_ = true;

  const platform::Result<int> folder = Open();
  if (!folder) {
    failureCause_ = folder.message();
    return folder.error();
  }
  const std::string path = target_.path + "/" + name;
  int fd = openat(*folder, name.c_str(), kNewFileFlags, mode);
  if (fd < 0 && errno == EEXIST) {
    // Written before in this export (or a name the folder held): the new bytes win.
    if (unlinkat(*folder, name.c_str(), 0) != 0) return fail(path, errno);
    fd = openat(*folder, name.c_str(), kNewFileFlags, mode);
  }
  if (fd < 0) return fail(path, errno);
  const platform::Result<void, std::errc> written = platform::WriteAll(fd, bytes);
  int err = written ? 0 : static_cast<int>(written.code());
  // Where the rights allow (root); otherwise the file is ours, as any rewrite by us would be.
  if (err == 0 && bOld && fchown(fd, held.st.st_uid, held.st.st_gid) != 0) {
  }
  // After the owner: a change of owner clears set-id bits.
  if (err == 0) err = bOld ? (fchmod(fd, mode) == 0 ? 0 : errno) : SetMode(fd, mode);
  if (close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    unlinkat(*folder, name.c_str(), 0);
    return fail(path, err);
  }
  return WriteOutcome::kWritten;
}

platform::Result<CopyOutcome> ExportFolder::Copy(const std::string& from, const std::string& name) {
  const int in = open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return CopyOutcome::kPassedOver;
  struct stat st {};
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return CopyOutcome::kPassedOver;
  }
  const std::unordered_set<std::string>& names = HeldNames();
  HeldEntry held = LookAt(heldFd_, names, name);
  // On kCarried what the held folder has under the name goes into the folder afterwards.
  if (held_ == Held::kCarried && held.bExists) {
    Release(&held);
    close(in);
    return CopyOutcome::kPassedOver;
  }
  const bool bHeld = held.fd >= 0 && (held.st.st_mode & 07777) == kFileMode &&
                     held.st.st_size == st.st_size && ReadAlike(in, held.fd);
  Release(&held);
  if (bHeld) {
    close(in);
    return CopyOutcome::kKept;
  }
  // The comparison may have read part of the source.
  if (lseek(in, 0, SEEK_SET) != 0) {
    const int err = errno;
    close(in);
    return Fail(platform::Tr("cannot read %1", from), err);
  }

  const platform::Result<int> folder = Open();
  if (!folder) {
    close(in);
    return folder.error();
  }
  const std::string to = target_.path + "/" + name;
  // O_EXCL never opens what is there, a link included: a name taken is passed over.
  const int out = openat(*folder, name.c_str(), kNewFileFlags, kFileMode);
  if (out < 0) {
    const int err = errno;
    close(in);
    if (err == EEXIST) return CopyOutcome::kPassedOver;
    return Fail(platform::Tr("cannot create %1", to), err);
  }
  changed_ = true;
  const auto copied = platform::CopyAll(in, out);
  const bool bReadFailed = !copied && copied.code().readFailed;
  int err = copied ? 0 : static_cast<int>(copied.code().err);
  close(in);
  if (err == 0) err = SetMode(out, kFileMode);
  if (close(out) != 0 && err == 0) err = errno;
  if (err != 0) {
    // The file is ours (O_EXCL): a half copy must not stand for the vendor's table.
    unlinkat(*folder, name.c_str(), 0);
    return Fail(
        bReadFailed ? platform::Tr("cannot read %1", from) : platform::Tr("cannot write %1", to),
        err);
  }
  return CopyOutcome::kCopied;
}

}  // namespace exportpcv
