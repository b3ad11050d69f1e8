/*
 * Makes, locks and removes one export's staging folder. Make opens binderTemp once and reaches the
 * entries below it through that descriptor, so renaming binderTemp meanwhile cannot redirect the
 * work. The flock on stageFd_ links separate runs: Make takes it on its new folder, and
 * RemoveLeftover tries it on folders already there before deleting them.
 */
#include "exportpcv/StageFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "exportpcv/NoFollowTree.h"

namespace exportpcv {

namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

platform::Error<platform::Failure> Fail(const std::string& what, int err) {
  return platform::Fail(what + ": " + ErrnoText(err));
}

// Removes the staging folder name that an earlier run left in binderFd, unless the run that
// made it still holds it. Links and files of the name go as they are.
void RemoveLeftover(int binderFd, const std::string& name) {
  struct stat st {};
  if (fstatat(binderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    unlinkat(binderFd, name.c_str(), 0);
    return;
  }
  const int fd = openat(binderFd, name.c_str(), kDirFlags);
  if (fd < 0) return;
  // LOCK_NB fails at once while another run holds the folder, which then stays. The kernel drops a
  // flock with its last descriptor, so a killed run's folder can be locked here.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) static_cast<void>(RemoveTreeAt(binderFd, name));
  close(fd);
}

}  // namespace

StageFolder::~StageFolder() {
  Remove();
  if (binderFd_ >= 0) close(binderFd_);
}

platform::Result<> StageFolder::Make(const std::string& binderTemp, const std::string& name) {
  // Must precede the close: Remove deletes the previous staging folder through binderFd_.
  Remove();
  if (binderFd_ >= 0) close(binderFd_);
  binderFd_ = -1;

  struct stat st {};
  if (lstat(binderTemp.c_str(), &st) != 0) {
    if (errno != ENOENT) return Fail("cannot look at " + binderTemp, errno);
    // Private to the user: another user could otherwise swap a staging folder in it.
    if (mkdir(binderTemp.c_str(), 0700) != 0 && errno != EEXIST) {
      return Fail("cannot create the folder " + binderTemp, errno);
    }
    // The umask cuts mkdir's mode (0700 under umask 0277 gives 0500), so the mode is set again.
    if (chmod(binderTemp.c_str(), 0700) != 0) {
      return Fail("cannot create the folder " + binderTemp, errno);
    }
  } else if (S_ISLNK(st.st_mode)) {
    return platform::Fail(binderTemp +
                          " is a symbolic link, not a folder: the export does not stage its "
                          "files through a link");
  } else if (!S_ISDIR(st.st_mode)) {
    return Fail("cannot make the staging folder in " + binderTemp, ENOTDIR);
  }
  binderFd_ = open(binderTemp.c_str(), kDirFlags);
  if (binderFd_ < 0) {
    const int err = errno == ELOOP ? ENOTDIR : errno;
    return Fail("cannot open the folder " + binderTemp, err);
  }

  const std::vector<std::string> names = ListFolderAsFarAsReadable(binderFd_);
  for (const std::string& entry : names) {
    // With name CustomConfig this takes CustomConfig and CustomConfig.a1B2c3, but not
    // CustomConfigOld.
    if (entry == name || entry.compare(0, name.size() + 1, name + ".") == 0) {
      RemoveLeftover(binderFd_, entry);
    }
  }

  const platform::Result<std::string, std::errc> fresh =
      MakeFreshFolderAt(binderFd_, name + ".", 0700);
  if (!fresh) {
    return Fail("cannot make the staging folder in " + binderTemp, static_cast<int>(fresh.code()));
  }
  const std::string& made = *fresh;
  stageFd_ = openat(binderFd_, made.c_str(), kDirFlags);
  if (stageFd_ < 0) {
    // Saved first, since unlinkat may overwrite errno.
    const int err = errno;
    unlinkat(binderFd_, made.c_str(), AT_REMOVEDIR);
    return Fail("cannot open the staging folder in " + binderTemp, err);
  }
  flock(stageFd_, LOCK_EX | LOCK_NB);
  // Set only on success: after a failed Make the name is empty, so Exists gives false and Remove
  // deletes nothing.
  name_ = made;
  path_ = binderTemp + "/" + made;
  return {};
}

bool StageFolder::Exists() const {
  struct stat st {};
  return binderFd_ >= 0 && !name_.empty() &&
         fstatat(binderFd_, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

void StageFolder::Remove() {
  // What cannot be removed now is a leftover that the next Make removes.
  if (binderFd_ >= 0 && !name_.empty()) {
    static_cast<void>(RemoveTreeAt(binderFd_, name_));
  }
  // Closing gives up the lock, so it follows the removal; earlier, another run could start
  // deleting the same tree.
  if (stageFd_ >= 0) close(stageFd_);
  stageFd_ = -1;
  name_.clear();
}

}  // namespace exportpcv
