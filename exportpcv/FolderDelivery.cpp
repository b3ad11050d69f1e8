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

CFolderDelivery::~CFolderDelivery() { Abort(); }

void CFolderDelivery::Close() {
  if (m_nNextFd >= 0) close(m_nNextFd);
  if (m_nOldFd >= 0) close(m_nOldFd);
  // Closing the parent's descriptor releases the delivery lock.
  if (m_nParentFd >= 0) close(m_nParentFd);
  m_nNextFd = m_nOldFd = m_nParentFd = -1;
}

void CFolderDelivery::Abort() {
  // An adopted next folder is the caller's: it stays.
  if (m_nParentFd >= 0 && !m_strNextName.empty() && !m_bAdopted) {
    static_cast<void>(RemoveTreeAt(m_nParentFd, m_strNextName));
  }
  m_strNextName.clear();
  m_bAdopted = false;
  m_nNextDirFd = -1;
  Close();
}

platform::Result<> CFolderDelivery::Begin(const std::string& folder) {
  platform::Result<> step = Prepare(folder);
  if (step.ok()) step = MakeNext();
  if (step.ok()) step = LinkRest();
  if (!step.ok()) Abort();
  return step;
}

platform::Result<> CFolderDelivery::Prepare(const std::string& folder) {
  Abort();
  m_strFolder = folder;
  while (m_strFolder.size() > 1 && m_strFolder.back() == '/') m_strFolder.pop_back();
  const size_t slash = m_strFolder.rfind('/');
  m_strParent =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : m_strFolder.substr(0, slash));
  m_strBase = slash == std::string::npos ? m_strFolder : m_strFolder.substr(slash + 1);
  if (m_strBase.empty() || m_strBase == "." || m_strBase == "..") {
    return Fail("cannot deliver into " + folder, EINVAL);
  }
  if (m_bStrictPath) {
    m_nParentFd = OpenFolderNoFollow(m_strParent);
    if (m_nParentFd < 0) {
      const int err = errno;
      const char* why = err == ELOOP    ? ": its path holds a symbolic link, which is not followed"
                        : err == ENOENT ? ": a folder of its path is missing, which is not created"
                                        : "";
      return Fail("cannot deliver into " + m_strFolder + why, err);
    }
  } else {
    if (const int err = MakeFolders(m_strParent); err != 0) {
      return Fail("cannot deliver into " + m_strFolder + ": its folder " + m_strParent +
                      " cannot be created",
                  err);
    }
    m_nParentFd = open(m_strParent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_nParentFd < 0) return Fail("cannot open the folder " + m_strParent, errno);
  }
  if (!LockFolder(m_nParentFd)) {
    Close();
    return platform::Fail("another export is still delivering into " + m_strFolder +
                          "; try again later");
  }

  // What interrupted deliveries left. A switch by two renames cut between them left no
  // folder but the old one under its hidden name: it goes back first.
  const std::vector<std::string> names = ListFolderAsFarAsReadable(m_nParentFd);
  const std::string nextPrefix = NextPrefix(m_strBase);
  const std::string previousPrefix = PreviousPrefix(m_strBase);
  struct stat st {};
  if (fstatat(m_nParentFd, m_strBase.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT) {
    for (const std::string& name : names) {
      if (StartsWith(name, previousPrefix) &&
          renameat(m_nParentFd, name.c_str(), m_nParentFd, m_strBase.c_str()) == 0) {
        break;
      }
    }
  }
  for (const std::string& name : names) {
    if (StartsWith(name, nextPrefix) || StartsWith(name, previousPrefix)) {
      static_cast<void>(RemoveTreeAt(m_nParentFd, name));
    }
  }

  m_bExisted = false;
  if (fstatat(m_nParentFd, m_strBase.c_str(), &m_old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(m_old.st_mode)) {
      Close();
      return platform::Fail(m_strFolder +
                            " is a symbolic link, not a folder; nothing is delivered "
                            "through a link");
    }
    if (!S_ISDIR(m_old.st_mode)) {
      Close();
      return Fail("cannot deliver into " + m_strFolder, ENOTDIR);
    }
    m_bExisted = true;
  } else if (errno != ENOENT) {
    const int err = errno;
    Close();
    return Fail("cannot look at " + m_strFolder, err);
  }

  if (!m_bExisted) return {};
  m_nOldFd = openat(m_nParentFd, m_strBase.c_str(), kDirFlags);
  if (m_nOldFd < 0) {
    const int err = errno;
    Abort();
    return Fail("cannot open " + m_strFolder, err);
  }
  return {};
}

platform::Result<> CFolderDelivery::MakeNext() {
  if (m_nParentFd < 0) return Fail("cannot deliver into " + m_strFolder, EBADF);
  if (m_nNextFd >= 0) return {};
  platform::Result<std::string, std::errc> fresh =
      MakeFreshFolderAt(m_nParentFd, NextPrefix(m_strBase), 0700);
  if (!fresh) {
    const int err = static_cast<int>(fresh.code());
    Abort();
    return Fail("cannot prepare the new content of " + m_strFolder + " in " + m_strParent +
                    ": the export builds the folder's next content beside it, in " + m_strParent +
                    ", and so needs to write there",
                err);
  }
  m_strNextName = std::move(*fresh);
  m_strNextPath = (m_strParent == "/" ? std::string() : m_strParent) + "/" + m_strNextName;
  m_nNextFd = openat(m_nParentFd, m_strNextName.c_str(), kDirFlags);
  if (m_nNextFd < 0) {
    const int err = errno;
    Abort();
    return Fail("cannot open " + m_strNextPath, err);
  }
  if (!m_bExisted) return {};
  // The folder keeps its owner; a delivery that could not keep it changes nothing.
  if (fchown(m_nNextFd, m_old.st_uid, m_old.st_gid) != 0) {
    const int err = errno;
    struct stat made {};
    if (fstat(m_nNextFd, &made) != 0 || made.st_uid != m_old.st_uid ||
        made.st_gid != m_old.st_gid) {
      Abort();
      return Fail("cannot keep the owner of " + m_strFolder, err);
    }
  }
  return {};
}

bool CFolderDelivery::AdoptNext(int dirFd, const std::string& name) {
  if (m_nParentFd < 0 || m_nNextFd >= 0) return false;
  const int fd = openat(dirFd, name.c_str(), kDirFlags);
  if (fd < 0) return false;
  struct stat parent {};
  struct stat adopted {};
  // The folder's owner, or ours for a folder that is made: as MakeNext gives them.
  const uid_t uid = m_bExisted ? m_old.st_uid : geteuid();
  const gid_t gid = m_bExisted ? m_old.st_gid : getegid();
  // The switch writes the parent: one that cannot be written is MakeNext's to report.
  if (faccessat(m_nParentFd, ".", W_OK, AT_EACCESS) != 0 || fstat(m_nParentFd, &parent) != 0 ||
      fstat(fd, &adopted) != 0 || adopted.st_dev != parent.st_dev || adopted.st_uid != uid ||
      adopted.st_gid != gid) {
    close(fd);
    return false;
  }
  m_nNextFd = fd;
  m_nNextDirFd = dirFd;
  m_strNextName = name;
  m_strNextPath = name;
  m_bAdopted = true;
  return true;
}

platform::Result<> CFolderDelivery::LinkRest() {
  if (m_nNextFd < 0) return Fail("cannot deliver into " + m_strFolder, EBADF);
  m_linked.clear();
  if (!m_bExisted) return {};
  // The listing's inode numbers tell Commit which entries changed since.
  if (platform::Result<std::vector<FolderEntry>, std::errc> entries = ListEntriesAt(m_nOldFd)) {
    m_linked.reserve(entries->size());
    for (const FolderEntry& e : *entries) m_linked.emplace(e.name, e.ino);
  }
  if (const platform::Result<void, TreeFailure> linked = LinkTreeAt(m_nOldFd, m_nNextFd, true);
      !linked) {
    const int err = static_cast<int>(linked.code().m_err);
    const char* why = err == EACCES ? " (it can be neither linked nor read)" : "";
    return Fail("cannot carry " + m_strFolder + "/" + linked.code().m_strWhat +
                    " into its new content" + why,
                err);
  }
  return {};
}

platform::Result<> CFolderDelivery::Unshare(const std::string& name) {
  struct stat st {};
  if (m_nNextFd < 0 || fstatat(m_nNextFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode) || st.st_nlink < 2) {
    return {};
  }
  const platform::Result<void, std::errc> copied =
      CopyFileAt(m_nNextFd, name, m_nNextFd, name, st.st_mode, st.st_uid, st.st_gid, false);
  if (!copied) {
    return Fail("cannot prepare " + m_strNextPath + "/" + name, static_cast<int>(copied.code()));
  }
  return {};
}

platform::Result<> CFolderDelivery::Commit() {
  if (m_nNextFd < 0) return Fail("cannot deliver into " + m_strFolder, EBADF);
  const mode_t mode = m_bExisted ? (m_old.st_mode & 07777) : 0755;
  if (fchmod(m_nNextFd, mode) != 0) return Fail("cannot deliver into " + m_strFolder, errno);
  // The next folder lies beside the folder, or in the folder the caller's adopted one lies in.
  const int nextDirFd = m_bAdopted ? m_nNextDirFd : m_nParentFd;
  const char* next = m_strNextName.c_str();
  const char* base = m_strBase.c_str();
  std::string oldName;
  int oldDirFd = m_nParentFd;
  if (!m_bExisted) {
    if (renameat2(nextDirFd, next, m_nParentFd, base, RENAME_NOREPLACE) != 0) {
      int err = errno;
      if (err == EINVAL || err == ENOSYS) {
        err = renameat(nextDirFd, next, m_nParentFd, base) == 0 ? 0 : errno;
      }
      if (err != 0) return Fail("cannot create " + m_strFolder, err);
    }
  } else {
    int err = EINVAL;
    if (m_bExchange) {
      err = renameat2(nextDirFd, next, m_nParentFd, base, RENAME_EXCHANGE) == 0 ? 0 : errno;
    }
    if (err == 0) {
      // The exchange left the old content under the next name.
      oldName = m_strNextName;
      oldDirFd = nextDirFd;
    } else if (err == EINVAL || err == ENOSYS) {
      // No exchanging rename here: the old folder steps aside under a name that the next
      // delivery recognises and puts back should we be cut off before the second rename.
      oldName = UnusedName(m_nParentFd, PreviousPrefix(m_strBase));
      if (oldName.empty()) err = EEXIST;
      if (!oldName.empty()) {
        err = renameat(m_nParentFd, base, m_nParentFd, oldName.c_str()) == 0 ? 0 : errno;
      }
      if (err == 0 && renameat(nextDirFd, next, m_nParentFd, base) != 0) {
        err = errno;
        renameat(m_nParentFd, oldName.c_str(), m_nParentFd, base);
      }
    }
    if (err != 0) return Fail("cannot switch " + m_strFolder + " to its new content", err);
  }
  m_strNextName.clear();  // delivered: nothing of it may be removed any more

  if (m_bExisted) {
    // Files put into the folder since LinkRest belong in the new content as well. The
    // listing's inode numbers pass over the entries unchanged since, without a look at each.
    platform::Result<std::vector<FolderEntry>, std::errc> entries = ListEntriesAt(m_nOldFd);
    for (const FolderEntry& e : entries ? *entries : std::vector<FolderEntry>{}) {
      const std::string& name = e.name;
      const auto it = m_linked.find(name);
      if (it != m_linked.end() && it->second == e.ino) continue;  // unchanged since LinkRest
      struct stat so {};
      struct stat sn {};
      if (fstatat(m_nOldFd, name.c_str(), &so, AT_SYMLINK_NOFOLLOW) != 0) continue;
      const bool bInNew = fstatat(m_nNextFd, name.c_str(), &sn, AT_SYMLINK_NOFOLLOW) == 0;
      if (bInNew && sn.st_ino == so.st_ino && sn.st_dev == so.st_dev) continue;
      // A delivered file took the name: the delivery wins.
      if (bInNew && (it == m_linked.end() || sn.st_ino != it->second)) continue;
      renameat(m_nOldFd, name.c_str(), m_nNextFd, name.c_str());
    }
    static_cast<void>(RemoveTreeAt(oldDirFd, oldName));
  }
  m_bAdopted = false;
  m_nNextDirFd = -1;
  Close();
  return {};
}

}  // namespace exportpcv
