#include "model/ConfigFolders.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <utility>

#include "host/HostSettings.h"
#include "model/FixedText.h"
#include "platform/BoundedPath.h"
#include "platform/FileIo.h"

namespace model {

namespace {

constexpr const char* kShareKey = "Software\\Korvane\\Share";
constexpr const char* kCustomKey = "Software\\Korvane\\CustomConfigFiles";
constexpr const char* kShareValue = "SharedFilesLocation";
constexpr const char* kCustomValue = "CustomConfigFilesLocation";
constexpr const char* kAntennaIniName = "antenna.ini";

// The longest custom folder whose antenna.ini path still fits a path field.
constexpr size_t kMaxCustomFolder =
    sizeof(ConfigPaths::customAntennaIni) - 1 - 1 - std::char_traits<char>::length(kAntennaIniName);

bool IsFolder(const char* path) {
  struct stat st {};
  return path[0] != 0 && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The value when the key can be opened (created when missing, unless changed is nullptr) and
// holds it as text.
std::optional<std::string> ReadTextValue(platform::RegistryFile& reg, const char* key,
                                         const char* name, bool* changed) {
  if (!reg.KeyExists(key)) {
    if (changed == nullptr || !reg.CreateKey(key)) return std::nullopt;
    *changed = true;
  }
  std::optional<platform::RegValue> v = reg.QueryValue(key, name);
  if (!v || !v->isText) return std::nullopt;
  return v->data;
}

// Why the folder a CustomConfigFilesLocation value names (its last separator removed) cannot
// be used; empty when it can.
std::string CustomFolderProblem(const std::string& dir) {
  if (dir.empty()) return "is empty";
  if (dir.find('\0') != std::string::npos) return "holds a zero byte";
  if (dir.size() > kMaxCustomFolder) {
    const std::string shown = dir.size() > 60 ? dir.substr(0, 60) + "..." : dir;
    return "names a folder of " + std::to_string(dir.size()) + " bytes (" + shown +
           "), longer than the " + std::to_string(kMaxCustomFolder) + " that leave room for its " +
           kAntennaIniName + " in a path of " +
           std::to_string(sizeof(ConfigPaths::customAntennaIni) - 1);
  }
  return {};
}

// Records the custom folder where the registry has no CustomConfigFilesLocation at all: a
// value that is there is the vendor's, whatever it holds, and stays. A folder whose
// antenna.ini path would not fit is not recorded either (it cannot be used).
void RecordCustomFolder(ConfigPaths& p, platform::RegistryFile& reg, bool* changed) {
  if (changed == nullptr || reg.QueryValue(kCustomKey, kCustomValue)) return;
  char probe[sizeof p.customAntennaIni];
  if (!platform::JoinPathBounded(probe, p.customDir, kAntennaIniName)) return;
  if (reg.SetTextValue(kCustomKey, kCustomValue, p.customDir)) *changed = true;
}

// FindConfigFolders on the paths p. changed nullptr: only look, change nothing (no key made,
// no value recorded, no folder created, no notice).
int FindFolders(ConfigPaths& p, platform::RegistryFile& reg, std::string* notice, std::string* why,
                bool* changed) {
  if (!reg.KeyExists(kVendorKey)) {
    *why = "the registry has no key HKEY_LOCAL_MACHINE\\" + std::string(kVendorKey);
    return 0;
  }
  int found = 0;
  if (std::optional<std::string> shared = ReadTextValue(reg, kShareKey, kShareValue, changed)) {
    std::string base = *shared;
    if (base.empty() || base.back() != platform::kPathSeparator) base += platform::kPathSeparator;
    if (platform::CopyBounded(p.configDir, base + "Config") &&
        platform::CopyBounded(p.customDir, base + "CustomConfig")) {
      ++found;
    } else {
      p.configDir[0] = p.customDir[0] = 0;
      *why = std::string(kShareValue) + " is longer than a folder path may be";
    }
  }
  if (std::optional<std::string> custom = ReadTextValue(reg, kCustomKey, kCustomValue, changed)) {
    std::string dir = *custom;
    if (!dir.empty() && dir.back() == platform::kPathSeparator) dir.pop_back();
    // The vendor's own value that cannot be used is reported and kept: putting the folder of
    // the shared value in its place would send the office software's custom files elsewhere.
    const std::string problem = CustomFolderProblem(dir);
    if (!problem.empty()) {
      *why = "the registry's " + std::string(kCustomValue) + " " + problem +
             ": the custom folder cannot be used, so nothing is exported (the value is kept)";
      p.customDir[0] = 0;
      return 0;
    }
    platform::CopyBounded(p.customDir, dir);
    ++found;
  }
  if (found == 0) {
    if (why->empty()) *why = "the registry names neither the shared nor the custom folder";
    return 0;
  }

  if (!IsFolder(p.configDir)) {
    *why = p.configDir[0]
               ? "the configuration folder " + std::string(p.configDir) + " does not exist"
               : "the registry does not name the shared folder";
    return 0;
  }
  if (found == 1) RecordCustomFolder(p, reg, changed);

  if (!IsFolder(p.customDir) && p.legacyOs && changed != nullptr) {
    (void)platform::MakeFolders(p.customDir, 0755);
    if (!IsFolder(p.customDir)) {
      *notice = "アンテナ情報のカスタムフォルダが作成できませんでした。\n\n[" +
                std::string(p.customDir) + "]";
      *why = "the custom folder " + std::string(p.customDir) + " cannot be created";
      return 0;
    }
  }
  if (found == 1) RecordCustomFolder(p, reg, changed);
  return 1;
}

// Forms the file paths of p from its two folders (and the staging folder of ws unless on a
// legacy platform). Returns false with *why naming the path that does not fit its field.
bool FormPaths(ConfigPaths& p, const host::Workspace& ws, std::string* why) {
  const auto join = [why](char(&field)[sizeof p.antennaIni], const std::string& base,
                          const char* name) {
    if (platform::JoinPathBounded(field, base, name)) return true;
    *why = "the path of " + std::string(name) + " in " + base + " is longer than the " +
           std::to_string(sizeof field - 1) + " bytes a path field holds";
    return false;
  };
  if (!join(p.antennaIni, p.configDir, kAntennaIniName) ||
      !join(p.receiverIni, p.configDir, "receiver.ini") ||
      !join(p.customAntennaIni, p.customDir, kAntennaIniName)) {
    return false;
  }
  if (p.legacyOs) return true;
  return join(p.stageDir, host::ZeltoIni(ws).GetBinderTempPath(), "CustomConfig") &&
         join(p.stageAntennaIni, p.stageDir, kAntennaIniName);
}

}  // namespace

FolderSearch FindConfigFolders(AntCorrState& s, platform::RegistryFile& reg) {
  FolderSearch search;
  std::string why;
  if (!FindFolders(s, reg, &search.notice, &why, &search.bRegistryChanged)) {
    search.found = platform::Fail(why);
  }
  return search;
}

FolderSearch InitConfigPaths(AntCorrState& s) {
  std::string reason;
  s.ClearArrays();
  s.dirty = 0;
  ConfigPaths& paths = s;
  paths = ConfigPaths{};
  s.foldersSearched = true;
  s.legacyOs = host::ReadHostSettings(s.ws).legacyOs ? 1 : 0;

  platform::RegistryFile reg;
  if (platform::Result<> loaded = reg.Load(s.ws.RegistryPath()); !loaded) {
    FolderSearch none;
    none.found = std::move(loaded);
    return none;
  }
  FolderSearch search = FindConfigFolders(s, reg);
  // Keys made while looking and the recorded custom folder are kept; a registry that cannot
  // be rewritten does not stop the module.
  if (search.bRegistryChanged) (void)reg.Save();
  if (!search.found) return search;
  if (!FormPaths(s, s.ws, &reason)) {
    search.found = platform::Fail(reason);
    return search;
  }
  s.vendorPresent = 1;
  return search;
}

std::string DescribeConfigFolders(const AntCorrState& s, bool* pFound) {
  if (pFound != nullptr) *pFound = false;
  ConfigPaths p;
  p.legacyOs = s.legacyOs;
  platform::RegistryFile reg;
  std::string why;
  if (const platform::Result<> loaded = reg.Load(s.ws.RegistryPath()); !loaded) {
    return loaded.message();
  }
  if (!FindFolders(p, reg, nullptr, &why, nullptr) || !FormPaths(p, s.ws, &why)) {
    if (pFound != nullptr) *pFound = reg.KeyExists(kVendorKey) && IsFolder(p.configDir);
    return why;
  }
  return "the office software's configuration folders were not found when the workspace was "
         "opened";
}

}  // namespace model
