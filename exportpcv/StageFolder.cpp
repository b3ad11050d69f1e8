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
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) static_cast<void>(RemoveTreeAt(binderFd, name));
  close(fd);
}

}  // namespace

CStageFolder::~CStageFolder() {
  Remove();
  if (m_nBinderFd >= 0) close(m_nBinderFd);
}

platform::Result<> CStageFolder::Make(const std::string& binderTemp, const std::string& name) {
  Remove();
  if (m_nBinderFd >= 0) close(m_nBinderFd);
  m_nBinderFd = -1;

  struct stat st {};
  if (lstat(binderTemp.c_str(), &st) != 0) {
    if (errno != ENOENT) return Fail("cannot look at " + binderTemp, errno);
    // Private to the user: another user could otherwise swap a staging folder in it.
    if (mkdir(binderTemp.c_str(), 0700) != 0 && errno != EEXIST) {
      return Fail("cannot create the folder " + binderTemp, errno);
    }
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
  m_nBinderFd = open(binderTemp.c_str(), kDirFlags);
  if (m_nBinderFd < 0) {
    const int err = errno == ELOOP ? ENOTDIR : errno;
    return Fail("cannot open the folder " + binderTemp, err);
  }

  const std::vector<std::string> names = ListFolderAsFarAsReadable(m_nBinderFd);
  for (const std::string& entry : names) {
    if (entry == name || entry.compare(0, name.size() + 1, name + ".") == 0) {
      RemoveLeftover(m_nBinderFd, entry);
    }
  }

  const platform::Result<std::string, std::errc> fresh =
      MakeFreshFolderAt(m_nBinderFd, name + ".", 0700);
  if (!fresh) {
    return Fail("cannot make the staging folder in " + binderTemp, static_cast<int>(fresh.code()));
  }
  const std::string& made = *fresh;
  m_nStageFd = openat(m_nBinderFd, made.c_str(), kDirFlags);
  if (m_nStageFd < 0) {
    const int err = errno;
    unlinkat(m_nBinderFd, made.c_str(), AT_REMOVEDIR);
    return Fail("cannot open the staging folder in " + binderTemp, err);
  }
  flock(m_nStageFd, LOCK_EX | LOCK_NB);
  m_strName = made;
  m_strPath = binderTemp + "/" + made;
  return {};
}

bool CStageFolder::Exists() const {
  struct stat st {};
  return m_nBinderFd >= 0 && !m_strName.empty() &&
         fstatat(m_nBinderFd, m_strName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

void CStageFolder::Remove() {
  // What cannot be removed now is a leftover that the next Make removes.
  if (m_nBinderFd >= 0 && !m_strName.empty()) {
    static_cast<void>(RemoveTreeAt(m_nBinderFd, m_strName));
  }
  if (m_nStageFd >= 0) close(m_nStageFd);
  m_nStageFd = -1;
  m_strName.clear();
}

}  // namespace exportpcv
