// What a folder tree holds, taken without following links, so that a test can say that
// nothing in it changed (content, mode, owner, and with kCompared the modification times, so
// that a rewrite with the same bytes shows too) or which file did.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/TestSupport.h"

namespace testsupport {

struct TreeEntry {
  bool bExists = false;  // false: nothing at the path (and every other field as default)
  char kind = '?';       // 'd' folder, 'f' regular file, 'l' symbolic link, '?' anything else
  std::string data;      // a file's content, a link's target
  unsigned mode = 0;
  unsigned uid = 0;
  unsigned gid = 0;
  int64_t mtimeNs = 0;  // 0 unless the snapshot compares times

  bool IsFile() const { return kind == 'f'; }
  bool IsLink() const { return kind == 'l'; }
  bool operator==(const TreeEntry&) const = default;
};

using TreeSnapshot = std::map<std::string, TreeEntry>;  // relative path -> entry; "" the root

enum class SnapshotTimes { kIgnored, kCompared };

inline TreeEntry EntryOf(const std::string& path, SnapshotTimes times = SnapshotTimes::kIgnored) {
  TreeEntry e;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return e;
  e.bExists = true;
  e.mode = st.st_mode & 07777;
  if (times == SnapshotTimes::kCompared) {
    e.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  }
  e.uid = st.st_uid;
  e.gid = st.st_gid;
  if (S_ISDIR(st.st_mode)) {
    e.kind = 'd';
  } else if (S_ISREG(st.st_mode)) {
    e.kind = 'f';
    e.data = ReadFile(path);
  } else if (S_ISLNK(st.st_mode)) {
    e.kind = 'l';
    e.data = std::filesystem::read_symlink(path).string();
  }
  return e;
}

// The tree at root; empty when root does not exist.
inline TreeSnapshot SnapshotTree(const std::string& root,
                                 SnapshotTimes times = SnapshotTimes::kIgnored) {
  namespace fs = std::filesystem;
  TreeSnapshot snap;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(root, ec))) return snap;
  snap[""] = EntryOf(root, times);
  if (snap[""].kind != 'd') return snap;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end;
       !ec && it != end; it.increment(ec)) {
    snap[fs::relative(it->path(), root).string()] = EntryOf(it->path().string(), times);
  }
  return snap;
}

// The paths whose entries differ between a and b, for a failure message.
inline std::string TreeDifference(const TreeSnapshot& a, const TreeSnapshot& b) {
  std::string out;
  for (const auto& [path, entry] : a) {
    const auto it = b.find(path);
    if (it == b.end()) {
      out += " -" + path;
    } else if (!(it->second == entry)) {
      out += " ~" + path;
    }
  }
  for (const auto& [path, entry] : b) {
    if (a.find(path) == a.end()) out += " +" + path;
  }
  return out.empty() ? " (none)" : out;
}

// What changed in the tree at root since before was taken with times compared: the paths as
// TreeDifference gives them, empty when nothing did.
inline std::string ChangesSince(const TreeSnapshot& before, const std::string& root) {
  const TreeSnapshot now = SnapshotTree(root, SnapshotTimes::kCompared);
  return now == before ? std::string() : TreeDifference(before, now);
}

inline ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace testsupport
