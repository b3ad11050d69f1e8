#include "exportpcv/FolderDelivery.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "exportpcv/NoFollowTree.h"

namespace exportpcv {

namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// How long a delivery waits for another one into the same folder to end.
constexpr auto kLockWait = std::chrono::seconds(10);
constexpr auto kLockPoll = std::chrono::milliseconds(20);

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Creates folder and its missing parents with mode 0755 (exactly, whatever the umask).
// Returns 0 or the errno value of the step that failed.
int MakeFolders(const std::string& folder) {
  struct stat st {};
  if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  const size_t slash = folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    const int err = MakeFolders(folder.substr(0, slash));
    if (err != 0) return err;
  }
  if (mkdir(folder.c_str(), 0755) != 0) {
    if (errno != EEXIST) return errno;
  } else if (chmod(folder.c_str(), 0755) != 0) {
    return errno;
  }
  if (stat(folder.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Opens the folder path one component after the other, never following a symbolic link (a
// link anywhere in the path gives ELOOP, a missing component ENOENT). Returns the descriptor
// or -1 with errno set.
int OpenFolderNoFollow(const std::string& path) {
  int fd = open(path[0] == '/' ? "/" : ".", kDirFlags);
  size_t start = 0;
  while (fd >= 0 && start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    const int next = openat(fd, part.c_str(), kDirFlags);
    int err = errno;
    // O_DIRECTORY wins over O_NOFOLLOW: a link gives ENOTDIR, which would hide the cause.
    struct stat st {};
    if (next < 0 && err == ENOTDIR && fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISLNK(st.st_mode)) {
      err = ELOOP;
    }
    close(fd);
    fd = next;
    errno = err;
  }
  return fd;
}

// Waits for the delivery lock on the parent folder. A file system without such locks
// (false with errno other than EWOULDBLOCK) is used without one.
bool LockFolder(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kLockPoll);
  }
}

// A name prefix + six random characters that does not exist in dirFd, or empty.
std::string UnusedName(int dirFd, const std::string& prefix) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) break;
    std::string candidate = prefix;
    for (unsigned char r : random) candidate.push_back(kLetters[r % (sizeof kLetters - 1)]);
    struct stat st {};
    if (fstatat(dirFd, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
      return candidate;
    }
  }
  return {};
}

platform::Error<platform::Failure> Fail(const std::string& what, int err) {
  return platform::Fail(what + ": " + ErrnoText(err));
}

}  // namespace

FolderDelivery::~FolderDelivery() { Abort(); }

void FolderDelivery::Close() {
  if (nextFd_ >= 0) close(nextFd_);
  if (oldFd_ >= 0) close(oldFd_);
  // Closing the parent's descriptor releases the delivery lock.
  if (parentFd_ >= 0) close(parentFd_);
  nextFd_ = oldFd_ = parentFd_ = -1;
}

void FolderDelivery::Abort() {
  // An adopted next folder is the caller's: it stays.
  if (parentFd_ >= 0 && !nextName_.empty() && !adopted_) {
    static_cast<void>(RemoveTreeAt(parentFd_, nextName_));
  }
  nextName_.clear();
  adopted_ = false;
  nextDirFd_ = -1;
  Close();
}

platform::Result<> FolderDelivery::Begin(const std::string& folder) {
  platform::Result<> step = Prepare(folder);
  if (step.ok()) step = MakeNext();
  if (step.ok()) step = LinkRest();
  if (!step.ok()) Abort();
  return step;
}

platform::Result<> FolderDelivery::Prepare(const std::string& folder) {
  Abort();
  folder_ = folder;
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
  const size_t slash = folder_.rfind('/');
  parent_ = slash == std::string::npos ? "." : (slash == 0 ? "/" : folder_.substr(0, slash));
  base_ = slash == std::string::npos ? folder_ : folder_.substr(slash + 1);
  if (base_.empty() || base_ == "." || base_ == "..") {
    return Fail("cannot deliver into " + folder, EINVAL);
  }
  if (strictPath_) {
    parentFd_ = OpenFolderNoFollow(parent_);
    if (parentFd_ < 0) {
      const int err = errno;
      const char* why = err == ELOOP    ? ": its path holds a symbolic link, which is not followed"
                        : err == ENOENT ? ": a folder of its path is missing, which is not created"
                                        : "";
      return Fail("cannot deliver into " + folder_ + why, err);
    }
  } else {
    if (const int err = MakeFolders(parent_); err != 0) {
      return Fail(
          "cannot deliver into " + folder_ + ": its folder " + parent_ + " cannot be created", err);
    }
    parentFd_ = open(parent_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd_ < 0) return Fail("cannot open the folder " + parent_, errno);
  }
  if (!LockFolder(parentFd_)) {
    Close();
    return platform::Fail("another export is still delivering into " + folder_ +
                          "; try again later");
  }

  // What interrupted deliveries left. A switch by two renames cut between them left no
  // folder but the old one under its hidden name: it goes back first.
  const std::vector<std::string> names = ListFolderAsFarAsReadable(parentFd_);
  const std::string nextPrefix = NextPrefix(base_);
  const std::string previousPrefix = PreviousPrefix(base_);
  struct stat st {};
  if (fstatat(parentFd_, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
    for (const std::string& name : names) {
      if (StartsWith(name, previousPrefix) &&
          renameat(parentFd_, name.c_str(), parentFd_, base_.c_str()) == 0) {
        break;
      }
    }
  }
  for (const std::string& name : names) {
    if (StartsWith(name, nextPrefix) || StartsWith(name, previousPrefix)) {
      static_cast<void>(RemoveTreeAt(parentFd_, name));
    }
  }

  existed = false;
  if (fstatat(parentFd_, base_.c_str(), &old_, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(old_.st_mode)) {
      Close();
      return platform::Fail(folder_ +
                            " is a symbolic link, not a folder; nothing is delivered "
                            "through a link");
    }
    if (!S_ISDIR(old_.st_mode)) {
      Close();
      return Fail("cannot deliver into " + folder_, ENOTDIR);
    }
    existed = true;
  } else if (errno != ENOENT) {
    const int err = errno;
    Close();
    return Fail("cannot look at " + folder_, err);
  }

  if (!existed) return {};
  oldFd_ = openat(parentFd_, base_.c_str(), kDirFlags);
  if (oldFd_ < 0) {
    const int err = errno;
    Abort();
    return Fail("cannot open " + folder_, err);
  }
  return {};
}

platform::Result<> FolderDelivery::MakeNext() {
  if (parentFd_ < 0) return Fail("cannot deliver into " + folder_, EBADF);
  if (nextFd_ >= 0) return {};
  platform::Result<std::string, std::errc> fresh =
      MakeFreshFolderAt(parentFd_, NextPrefix(base_), 0700);
  if (!fresh) {
    const int err = static_cast<int>(fresh.code());
    Abort();
    return Fail("cannot prepare the new content of " + folder_ + " in " + parent_ +
                    ": the export builds the folder's next content beside it, in " + parent_ +
                    ", and so needs to write there",
                err);
  }
  nextName_ = std::move(*fresh);
  nextPath_ = (parent_ == "/" ? std::string() : parent_) + "/" + nextName_;
  nextFd_ = openat(parentFd_, nextName_.c_str(), kDirFlags);
  if (nextFd_ < 0) {
    const int err = errno;
    Abort();
    return Fail("cannot open " + nextPath_, err);
  }
  if (!existed) return {};
  // The folder keeps its owner; a delivery that could not keep it changes nothing.
  if (fchown(nextFd_, old_.st_uid, old_.st_gid) != 0) {
    const int err = errno;
    struct stat made {};
    if (fstat(nextFd_, &made) != 0 || made.st_uid != old_.st_uid || made.st_gid != old_.st_gid) {
      Abort();
      return Fail("cannot keep the owner of " + folder_, err);
    }
  }
  return {};
}

bool FolderDelivery::AdoptNext(int dirFd, const std::string& name) {
  if (parentFd_ < 0 || nextFd_ >= 0) return false;
  const int fd = openat(dirFd, name.c_str(), kDirFlags);
  if (fd < 0) return false;
  struct stat parent {};
  struct stat adopted {};
  // The folder's owner, or ours for a folder that is made: as MakeNext gives them.
  const uid_t uid = existed ? old_.st_uid : geteuid();
  const gid_t gid = existed ? old_.st_gid : getegid();
  // The switch writes the parent: one that cannot be written is MakeNext's to report.
  if (faccessat(parentFd_, ".", W_OK, AT_EACCESS) != 0 || fstat(parentFd_, &parent) != 0 ||
      fstat(fd, &adopted) != 0 || adopted.st_dev != parent.st_dev || adopted.st_uid != uid ||
      adopted.st_gid != gid) {
    close(fd);
    return false;
  }
  nextFd_ = fd;
  nextDirFd_ = dirFd;
  nextName_ = name;
  nextPath_ = name;
  adopted_ = true;
  return true;
}

platform::Result<> FolderDelivery::LinkRest() {
  if (nextFd_ < 0) return Fail("cannot deliver into " + folder_, EBADF);
  linked_.clear();
  if (!existed) return {};
  // The listing's inode numbers tell Commit which entries changed since.
  if (platform::Result<std::vector<FolderEntry>, std::errc> entries = ListEntriesAt(oldFd_)) {
    linked_.reserve(entries->size());
    for (const FolderEntry& e : *entries) linked_.emplace(e.name, e.ino);
  }
  if (const platform::Result<void, TreeFailure> linked = LinkTreeAt(oldFd_, nextFd_, true);
      !linked) {
    const int err = static_cast<int>(linked.code().err);
    const char* why = err == EACCES ? " (it can be neither linked nor read)" : "";
    return Fail(
        "cannot carry " + folder_ + "/" + linked.code().what + " into its new content" + why, err);
  }
  return {};
}

platform::Result<> FolderDelivery::Unshare(const std::string& name) {
  struct stat st {};
  if (nextFd_ < 0 || fstatat(nextFd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode) || st.st_nlink < 2) {
    return {};
  }
  const platform::Result<void, std::errc> copied =
      CopyFileAt(nextFd_, name, nextFd_, name, st.st_mode, st.st_uid, st.st_gid, false);
  if (!copied) {
    return Fail("cannot prepare " + nextPath_ + "/" + name, static_cast<int>(copied.code()));
  }
  return {};
}

platform::Result<> FolderDelivery::Commit() {
  if (nextFd_ < 0) return Fail("cannot deliver into " + folder_, EBADF);
  const mode_t mode = existed ? (old_.st_mode & 07777) : 0755;
  if (fchmod(nextFd_, mode) != 0) return Fail("cannot deliver into " + folder_, errno);
  // The next folder lies beside the folder, or in the folder the caller's adopted one lies in.
  const int nextDirFd = adopted_ ? nextDirFd_ : parentFd_;
  const char* next = nextName_.c_str();
  const char* base = base_.c_str();
  std::string oldName;
  int oldDirFd = parentFd_;
  if (!existed) {
    if (renameat2(nextDirFd, next, parentFd_, base, RENAME_NOREPLACE) != 0) {
      int err = errno;
      if (err == EINVAL || err == ENOSYS) {
        err = renameat(nextDirFd, next, parentFd_, base) == 0 ? 0 : errno;
      }
      if (err != 0) return Fail("cannot create " + folder_, err);
    }
  } else {
    int err = EINVAL;
    if (exchange_) {
      err = renameat2(nextDirFd, next, parentFd_, base, RENAME_EXCHANGE) == 0 ? 0 : errno;
    }
    if (err == 0) {
      // The exchange left the old content under the next name.
      oldName = nextName_;
      oldDirFd = nextDirFd;
    } else if (err == EINVAL || err == ENOSYS) {
      // No exchanging rename here: the old folder steps aside under a name that the next
      // delivery recognises and puts back should we be cut off before the second rename.
      oldName = UnusedName(parentFd_, PreviousPrefix(base_));
      if (oldName.empty()) err = EEXIST;
      if (!oldName.empty()) {
        err = renameat(parentFd_, base, parentFd_, oldName.c_str()) == 0 ? 0 : errno;
      }
      if (err == 0 && renameat(nextDirFd, next, parentFd_, base) != 0) {
        err = errno;
        renameat(parentFd_, oldName.c_str(), parentFd_, base);
      }
    }
    if (err != 0) return Fail("cannot switch " + folder_ + " to its new content", err);
  }
  nextName_.clear();  // delivered: nothing of it may be removed any more

  if (existed) {
    // Files put into the folder since LinkRest belong in the new content as well. The
    // listing's inode numbers pass over the entries unchanged since, without a look at each.
    platform::Result<std::vector<FolderEntry>, std::errc> entries = ListEntriesAt(oldFd_);
    for (const FolderEntry& e : entries ? *entries : std::vector<FolderEntry>{}) {
      const std::string& name = e.name;
      const auto it = linked_.find(name);
      if (it != linked_.end() && it->second == e.ino) continue;  // unchanged since LinkRest
      struct stat so {};
      struct stat sn {};
      if (fstatat(oldFd_, name.c_str(), &so, AT_SYMLINK_NOFOLLOW) != 0) continue;
      const bool bInNew = fstatat(nextFd_, name.c_str(), &sn, AT_SYMLINK_NOFOLLOW) == 0;
      if (bInNew && sn.st_ino == so.st_ino && sn.st_dev == so.st_dev) continue;
      // A delivered file took the name: the delivery wins.
      if (bInNew && (it == linked_.end() || sn.st_ino != it->second)) continue;
      renameat(oldFd_, name.c_str(), nextFd_, name.c_str());
    }
    static_cast<void>(RemoveTreeAt(oldDirFd, oldName));
  }
  adopted_ = false;
  nextDirFd_ = -1;
  Close();
  return {};
}

}  // namespace exportpcv
