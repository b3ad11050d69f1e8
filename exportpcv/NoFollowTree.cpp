#include "exportpcv/NoFollowTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/FileIo.h"

namespace exportpcv {

namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Gives fd the owner uid/gid. Succeeds without the right to change owners when the file
// already has them (a user delivering into its own folder). Returns 0 or errno.
int KeepOwner(int fd, uid_t uid, gid_t gid) {
  if (fchown(fd, uid, gid) == 0) return 0;
  const int err = errno;
  struct stat st {};
  if (fstat(fd, &st) == 0 && st.st_uid == uid && st.st_gid == gid) return 0;
  return err;
}

// Gives fd the owner uid/gid where the rights allow, else at least the group, else leaves
// ours. Returns whether the owner is uid.
bool KeepOwnerIfAllowed(int fd, uid_t uid, gid_t gid) {
  if (KeepOwner(fd, uid, gid) == 0) return true;
  if (fchown(fd, static_cast<uid_t>(-1), gid) != 0) {
    // Not a group of ours: the file stays ours entirely.
  }
  return false;
}

// How a copy treats the owner of its original.
enum class OwnerRule {
  kMust,          // the copy gets the owner, or the copy fails
  kWhereAllowed,  // the owner where the rights allow, else the copy is ours (set-id bits dropped)
};

int CopyFileWith(int fromFd, const std::string& name, int toFd, const std::string& toName,
                 mode_t mode, uid_t uid, gid_t gid, bool bSync, OwnerRule rule);

// An errno value as the code and the system's text as the message of an error.
platform::Error<std::errc> ErrnoError(int err);

// Makes the symbolic link name of fromFd anew in toFd, with its owner (rule). Returns 0 or
// errno.
int CopyLinkAt(int fromFd, const std::string& name, int toFd, const struct stat& st,
               OwnerRule rule) {
  std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
  const ssize_t n = readlinkat(fromFd, name.c_str(), target.data(), target.size());
  if (n < 0) return errno;
  if (static_cast<size_t>(n) >= target.size()) return ENAMETOOLONG;
  target[static_cast<size_t>(n)] = 0;
  if (symlinkat(target.data(), toFd, name.c_str()) != 0) return errno;
  if (fchownat(toFd, name.c_str(), st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW) != 0 &&
      rule == OwnerRule::kMust) {
    const int err = errno;
    struct stat made {};
    if (fstatat(toFd, name.c_str(), &made, AT_SYMLINK_NOFOLLOW) != 0 || made.st_uid != st.st_uid ||
        made.st_gid != st.st_gid) {
      unlinkat(toFd, name.c_str(), 0);
      return err;
    }
  }
  return 0;
}

}  // namespace

std::string ErrnoText(int err) {
  char buf[256];
  return strerror_r(err, buf, sizeof buf);
}

namespace {

platform::Error<std::errc> ErrnoError(int err) {
  return platform::Fail(static_cast<std::errc>(err), ErrnoText(err));
}

// The listing's work: returns 0 or the errno value, *entries then incomplete.
int ListEntries(int dirFd, std::vector<FolderEntry>* entries) {
  entries->clear();
  // A descriptor of its own: reading through a duplicate would move dirFd's position.
  const int fd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    const int err = errno;
    close(fd);
    return err;
  }
  errno = 0;
  while (const dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      entries->push_back(FolderEntry{e->d_name, e->d_type, e->d_ino});
    }
    errno = 0;
  }
  const int err = errno;
  closedir(dir);
  return err;
}

// ListFolderAt's work: returns 0 or the errno value, *names then incomplete.
int ListNames(int dirFd, std::vector<std::string>* names) {
  std::vector<FolderEntry> entries;
  const int err = ListEntries(dirFd, &entries);
  names->clear();
  names->reserve(entries.size());
  for (FolderEntry& e : entries) names->push_back(std::move(e.name));
  return err;
}

int RemoveEntry(int dirFd, const std::string& name, unsigned char type);

// RemoveContentsAt's work: returns 0 or the first errno value.
int RemoveContents(int dirFd) {
  std::vector<FolderEntry> entries;
  int first = ListEntries(dirFd, &entries);
  for (const FolderEntry& e : entries) {
    const int err = RemoveEntry(dirFd, e.name, e.type);
    if (err != 0 && first == 0) first = err;
  }
  return first;
}

// Removes the folder name of dirFd with everything in it; a folder swapped for anything else
// since it was seen goes by unlinkat. Returns 0 or the first errno value.
int RemoveFolder(int dirFd, const std::string& name) {
  // O_NOFOLLOW: a folder swapped for a link since it was seen is refused, not entered.
  const int fd = openat(dirFd, name.c_str(), kDirFlags);
  if (fd < 0) {
    if (errno == ENOENT) return 0;
    if (errno != ENOTDIR && errno != ELOOP) return errno;
    if (unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) return errno;
    return 0;
  }
  int first = RemoveContents(fd);
  close(fd);
  if (unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT && first == 0) {
    first = errno;
  }
  return first;
}

// Removes the entry name of dirFd whose kind a listing gave (DT_UNKNOWN: not known). Anything
// but a folder goes by one unlinkat, a symbolic link as the link itself; a folder unlinkat
// refuses (EISDIR) is removed with what it holds. Returns 0 or the first errno value.
int RemoveEntry(int dirFd, const std::string& name, unsigned char type) {
  if (type != DT_DIR) {
    if (unlinkat(dirFd, name.c_str(), 0) == 0 || errno == ENOENT) return 0;
    const int err = errno;
    struct stat st {};
    // EISDIR on Linux, EPERM where the system follows POSIX to the letter.
    if (err != EISDIR && err != EPERM) return err;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
      return err;
    }
  }
  return RemoveFolder(dirFd, name);
}

// RemoveTreeAt's work: returns 0 or the first errno value.
int RemoveTree(int dirFd, const std::string& name) { return RemoveEntry(dirFd, name, DT_UNKNOWN); }

}  // namespace

platform::Result<std::vector<std::string>, ListFailure> ListFolderAt(int dirFd) {
  std::vector<std::string> names;
  if (const int err = ListNames(dirFd, &names); err != 0) {
    return platform::Fail(ListFailure{static_cast<std::errc>(err), std::move(names)},
                          ErrnoText(err));
  }
  return names;
}

std::vector<std::string> ListFolderAsFarAsReadable(int dirFd) {
  std::vector<std::string> names;
  ListNames(dirFd, &names);
  return names;
}

platform::Result<std::vector<FolderEntry>, std::errc> ListEntriesAt(int dirFd) {
  std::vector<FolderEntry> entries;
  if (const int err = ListEntries(dirFd, &entries); err != 0) return ErrnoError(err);
  return entries;
}

platform::Result<void, std::errc> RemoveContentsAt(int dirFd) {
  if (const int err = RemoveContents(dirFd); err != 0) return ErrnoError(err);
  return {};
}

platform::Result<void, std::errc> RemoveTreeAt(int dirFd, const std::string& name) {
  if (const int err = RemoveTree(dirFd, name); err != 0) return ErrnoError(err);
  return {};
}

platform::Result<void, std::errc> CopyFileAt(int fromFd, const std::string& name, int toFd,
                                             const std::string& toName, mode_t mode, uid_t uid,
                                             gid_t gid, bool bSync) {
  if (const int err =
          CopyFileWith(fromFd, name, toFd, toName, mode, uid, gid, bSync, OwnerRule::kMust);
      err != 0) {
    return ErrnoError(err);
  }
  return {};
}

namespace {

int CopyFileWith(int fromFd, const std::string& name, int toFd, const std::string& toName,
                 mode_t mode, uid_t uid, gid_t gid, bool bSync, OwnerRule rule) {
  const int in = openat(fromFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat st {};
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int err = S_ISREG(st.st_mode) ? errno : EINVAL;
    close(in);
    return err;
  }
  char tmp[300];
  int out = -1;
  for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
    // A hidden name beside the target, cut so that it stays within the name limit.
    std::snprintf(tmp, sizeof tmp, ".%.200s.copy%d_%d", toName.c_str(), static_cast<int>(getpid()),
                  attempt);
    out = openat(toFd, tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0 && errno != EEXIST) break;
  }
  if (out < 0) {
    const int err = errno;
    close(in);
    return err;
  }
  const auto copied = platform::CopyAll(in, out);
  int err = copied ? 0 : static_cast<int>(copied.code().err);
  close(in);
  mode_t bits = mode & 07777;
  if (err == 0 && uid != static_cast<uid_t>(-1)) {
    if (rule == OwnerRule::kMust) {
      err = KeepOwner(out, uid, gid);
    } else if (!KeepOwnerIfAllowed(out, uid, gid)) {
      bits &= ~static_cast<mode_t>(S_ISUID | S_ISGID);  // no set-id file of ours from another's
    }
  }
  // The mode after the owner: a change of owner clears set-id bits.
  if (err == 0 && fchmod(out, bits) != 0) err = errno;
  if (err == 0 && bSync && fsync(out) != 0) err = errno;
  if (close(out) != 0 && err == 0) err = errno;
  if (err == 0 && renameat(toFd, tmp, toFd, toName.c_str()) != 0) err = errno;
  if (err != 0) unlinkat(toFd, tmp, 0);
  return err;
}

// Carries the entry of fromFd that could not be linked (linkErr) into toFd as a copy of its
// own: a regular file with its content, a symbolic link made anew. Returns 0 or errno.
int CarryUnlinked(int fromFd, int toFd, const std::string& name, const struct stat& st,
                  int linkErr) {
  // Refused (protected hard links: an entry of another owner): a copy that is ours where
  // the owner cannot be kept, rather than no delivery at all.
  const OwnerRule rule =
      linkErr == EPERM || linkErr == EACCES ? OwnerRule::kWhereAllowed : OwnerRule::kMust;
  if (S_ISREG(st.st_mode)) {
    return CopyFileWith(fromFd, name, toFd, name, st.st_mode, st.st_uid, st.st_gid, false, rule);
  }
  if (S_ISLNK(st.st_mode)) return CopyLinkAt(fromFd, name, toFd, st, rule);
  return linkErr;
}

int LinkTree(int fromFd, int toFd, bool bKeepWhatIsThere, std::string* what);

// Makes the folder name of fromFd (status st) anew in toFd and fills it. Returns 0 or errno
// with *what naming the entry.
int LinkFolder(int fromFd, int toFd, const std::string& name, const struct stat& st,
               std::string* what) {
  if (mkdirat(toFd, name.c_str(), 0700) != 0) return errno;
  const int from = openat(fromFd, name.c_str(), kDirFlags);
  if (from < 0) return errno;
  const int to = openat(toFd, name.c_str(), kDirFlags);
  if (to < 0) {
    const int err = errno;
    close(from);
    return err;
  }
  std::string inner;
  int err = LinkTree(from, to, false, &inner);
  if (err != 0) what->append("/").append(inner);
  // Owner, then mode: a folder that its owner may not write is filled first.
  // A folder of another owner becomes ours where we may not give it that owner: it
  // cannot be linked, so a copy is all the new content can hold.
  if (err == 0) KeepOwnerIfAllowed(to, st.st_uid, st.st_gid);
  if (err == 0 && fchmod(to, st.st_mode & 07777) != 0) err = errno;
  close(from);
  close(to);
  return err;
}

// LinkTreeAt's work: returns 0 or the errno value with *what naming the entry.
int LinkTree(int fromFd, int toFd, bool bKeepWhatIsThere, std::string* what) {
  std::vector<FolderEntry> entries;
  if (const int err = ListEntries(fromFd, &entries); err != 0) {
    what->assign(1, '.');
    return err;
  }
  for (const FolderEntry& e : entries) {
    const std::string& name = e.name;
    *what = name;
    // Whatever the listing calls no folder is linked at once (flags 0: a symbolic link as the
    // link, never what it points at); a look at the entry is needed only when that fails.
    int linkErr = 0;
    if (e.type != DT_DIR && e.type != DT_UNKNOWN) {
      if (linkat(fromFd, name.c_str(), toFd, name.c_str(), 0) == 0) continue;
      linkErr = errno;
      if (linkErr == EEXIST && bKeepWhatIsThere) continue;
    }
    struct stat st {};
    if (fstatat(fromFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;  // gone since the listing: nothing to carry
      return errno;
    }
    if (S_ISDIR(st.st_mode)) {
      if (bKeepWhatIsThere && fstatat(toFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
      if (const int err = LinkFolder(fromFd, toFd, name, st, what); err != 0) return err;
      continue;
    }
    if (linkErr == 0) {
      if (linkat(fromFd, name.c_str(), toFd, name.c_str(), 0) == 0) continue;
      linkErr = errno;
      if (linkErr == EEXIST && bKeepWhatIsThere) continue;
    }
    if (const int err = CarryUnlinked(fromFd, toFd, name, st, linkErr); err != 0) return err;
  }
  what->clear();
  return 0;
}

// MakeFreshFolderAt's work: returns 0 with *name set, or the errno value.
int MakeFreshFolder(int dirFd, const std::string& prefix, mode_t mode, std::string* name) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
      return errno != 0 ? errno : EIO;
    }
    std::string candidate = prefix;
    for (unsigned char r : random) candidate.push_back(kLetters[r % (sizeof kLetters - 1)]);
    // 0700 first: nobody else can enter before the exact bits are set below.
    if (mkdirat(dirFd, candidate.c_str(), 0700) != 0) {
      if (errno == EEXIST) continue;
      return errno;
    }
    const int fd = openat(dirFd, candidate.c_str(), kDirFlags);
    int err = fd < 0 ? errno : 0;
    if (err == 0 && fchmod(fd, mode & 07777) != 0) err = errno;
    if (fd >= 0) close(fd);
    if (err != 0) {
      unlinkat(dirFd, candidate.c_str(), AT_REMOVEDIR);
      return err;
    }
    *name = candidate;
    return 0;
  }
  return EEXIST;
}

}  // namespace

platform::Result<void, TreeFailure> LinkTreeAt(int fromFd, int toFd, bool bKeepWhatIsThere) {
  std::string what;
  if (const int err = LinkTree(fromFd, toFd, bKeepWhatIsThere, &what); err != 0) {
    return platform::Fail(TreeFailure{static_cast<std::errc>(err), std::move(what)},
                          ErrnoText(err));
  }
  return {};
}

platform::Result<std::string, std::errc> MakeFreshFolderAt(int dirFd, const std::string& prefix,
                                                           mode_t mode) {
  std::string name;
  if (const int err = MakeFreshFolder(dirFd, prefix, mode, &name); err != 0) {
    return ErrnoError(err);
  }
  return name;
}

namespace {

// Opens the regular file name of dirFd for reading, never through a link and never waiting
// (a FIFO), with its status in *st; else -1.
int OpenRegular(int dirFd, const std::string& name, struct stat* st) {
  const int fd = openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool ReadAlike(int a, int b) {
  constexpr size_t kChunk = 16384;
  std::vector<char> bufA(kChunk);
  std::vector<char> bufB(kChunk);
  for (;;) {
    const ssize_t na = platform::ReadUpTo(a, bufA.data(), kChunk);
    const ssize_t nb = platform::ReadUpTo(b, bufB.data(), kChunk);
    if (na < 0 || na != nb) return false;
    if (std::memcmp(bufA.data(), bufB.data(), static_cast<size_t>(na)) != 0) return false;
    if (static_cast<size_t>(na) < kChunk) return true;
  }
}

bool SameFileAt(int aFd, const std::string& aName, int bFd, const std::string& bName) {
  struct stat sa {};
  struct stat sb {};
  const int a = OpenRegular(aFd, aName, &sa);
  if (a < 0) return false;
  const int b = OpenRegular(bFd, bName, &sb);
  const bool bSame = b >= 0 && (sa.st_mode & 07777) == (sb.st_mode & 07777) &&
                     sa.st_size == sb.st_size && ReadAlike(a, b);
  close(a);
  if (b >= 0) close(b);
  return bSame;
}

}  // namespace exportpcv
