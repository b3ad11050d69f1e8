// What a workspace tree looks like on disk, to show that a command wrote nothing in it: every
// entry's relative name, kind, size, modification time (nanoseconds) and mode.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>

namespace clitest {

struct EntryState {
  mode_t mode = 0;
  off_t size = 0;
  int64_t mtimeNs = 0;
  bool operator==(const EntryState&) const = default;
};

using TreeSnapshot = std::map<std::string, EntryState>;

inline TreeSnapshot SnapshotTree(const std::string& root) {
  TreeSnapshot out;
  namespace fs = std::filesystem;
  auto add = [&out, &root](const fs::path& p) {
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0) return;
    const std::string rel = p.string() == root ? "." : p.lexically_relative(root).string();
    out[rel] = {st.st_mode, S_ISDIR(st.st_mode) ? 0 : st.st_size,
                static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  };
  add(root);
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    add(it->path());
  }
  return out;
}

// The entries that differ, one per line ("+" new, "-" gone, "~" changed); empty when equal.
inline std::string TreeDifference(const TreeSnapshot& before, const TreeSnapshot& after) {
  std::string diff;
  for (const auto& [name, state] : before) {
    const auto it = after.find(name);
    if (it == after.end()) {
      diff += "- " + name + "\n";
    } else if (!(it->second == state)) {
      diff += "~ " + name + " (size " + std::to_string(state.size) + " -> " +
              std::to_string(it->second.size) + ", mode " + std::to_string(state.mode) + " -> " +
              std::to_string(it->second.mode) + ", mtime " + std::to_string(state.mtimeNs) +
              " -> " + std::to_string(it->second.mtimeNs) + ")\n";
    }
  }
  for (const auto& [name, state] : after) {
    if (before.find(name) == before.end()) diff += "+ " + name + "\n";
  }
  return diff;
}

}  // namespace clitest
