#include "host/Utilities.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/Cp932.h"

namespace host {

namespace {

unsigned char Fold(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Removes everything inside the open folder fd (which it closes) under its descriptor:
// entries are examined without following links, sub-folders opened with O_NOFOLLOW, so that
// nothing outside the folder is reached even when a name is swapped for a link meanwhile.
// Returns false when something could not be removed (what could be is removed all the same).
bool RemoveContents(int fd, int depth) {
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return false;
  }
  // Deep enough for any folder the suite makes; a deeper tree is not ours to remove.
  constexpr int kMaxDepth = 64;
  bool ok = true;
  std::vector<std::string> names;
  while (const dirent* e = readdir(dir)) {
    const std::string_view name = e->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int dfd = dirfd(dir);
  for (const std::string& name : names) {
    struct stat st {};
    if (fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) ok = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      const int sub = depth < kMaxDepth ? openat(dfd, name.c_str(),
                                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                        : -1;
      if (sub < 0 || !RemoveContents(sub, depth + 1)) {
        ok = false;
        continue;
      }
      if (unlinkat(dfd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) ok = false;
    } else if (unlinkat(dfd, name.c_str(), 0) != 0 && errno != ENOENT) {
      ok = false;
    }
  }
  closedir(dir);
  return ok;
}

}  // namespace

int Z_CompareString(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    const bool leadA = platform::IsCp932LeadByte(ca) && i + 1 < a.size();
    const bool leadB = platform::IsCp932LeadByte(cb) && j + 1 < b.size();
    if (leadA && leadB) {
      const int x = (ca << 8) | static_cast<unsigned char>(a[i + 1]);
      const int y = (cb << 8) | static_cast<unsigned char>(b[j + 1]);
      if (x != y) return x < y ? -1 : 1;
      i += 2;
      j += 2;
      continue;
    }
    const unsigned char fa = leadA ? ca : Fold(ca);
    const unsigned char fb = leadB ? cb : Fold(cb);
    if (fa != fb) return fa < fb ? -1 : 1;
    i += leadA ? 2 : 1;
    j += leadB ? 2 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  const int bytes = a.compare(b);
  return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

bool Z_RemoveFolder(std::string_view path, std::string_view, bool) {
  if (path.empty()) return false;
  const std::string folder(path);
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) return errno == ENOENT;
  // A link (or a file) in the folder's place is itself removed; what it points at stays.
  if (!S_ISDIR(st.st_mode)) return unlink(folder.c_str()) == 0 || errno == ENOENT;
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool bEmptied = RemoveContents(fd, 0);
  return bEmptied && (rmdir(folder.c_str()) == 0 || errno == ENOENT);
}

}  // namespace host
