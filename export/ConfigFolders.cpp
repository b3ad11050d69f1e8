/*
 * Finds the configuration folders through the registry and forms the file paths in the shared
 * state. InitConfigPaths resets the state, loads the registry, lets FindConfigFolders fill the two
 * folder fields, saves the registry if it changed, and then joins the file names. m_bVendorPresent
 * is set last, so ExportPcv, which requires it to be 1, never starts with paths half formed.
 */
#include "export/ConfigFolders.h"

#include <sys/stat.h>

#include <filesystem>

#include "host/HostSettings.h"
#include "model/FixedText.h"
#include "platform/BoundedPath.h"
#include "platform/FileIo.h"

namespace exportpcv {

namespace {

constexpr const char* kShareKey = "Software\\Korvane\\Share";
constexpr const char* kCustomKey = "Software\\Korvane\\CustomConfigFiles";
constexpr const char* kShareValue = "SharedFilesLocation";
constexpr const char* kCustomValue = "CustomConfigFilesLocation";

bool IsFolder(const char* path) {
  struct stat st {};
  return path[0] != 0 && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The value when the key can be opened (created when missing) and holds it as text.
std::optional<std::string> ReadTextValue(platform::RegistryFile& reg, const char* key,
                                         const char* name, bool* changed) {
  if (!reg.KeyExists(key)) {
    if (!reg.CreateKey(key)) return std::nullopt;
    *changed = true;
  }
  // A key just created holds no value yet, so a first look normally ends here with nothing found.
  std::optional<platform::RegValue> v = reg.QueryValue(key, name);
  if (!v || !v->isText) return std::nullopt;
  return v->data;
}

void RecordCustomFolder(model::AntCorrState& s, platform::RegistryFile& reg, bool* changed) {
  const std::optional<platform::RegValue> old = reg.QueryValue(kCustomKey, kCustomValue);
  // An equal value is not written again, which spares the caller a needless save of the registry.
  if (old && old->isText && old->data == s.m_szCustomDir) return;
  if (reg.SetTextValue(kCustomKey, kCustomValue, s.m_szCustomDir)) *changed = true;
}

}  // namespace

// Both why and changed are dereferenced, so neither may be null. *why can also be set when the
// result is 1, for instance when the custom value is too long but the shared one suffices.
int FindConfigFolders(model::AntCorrState& s, platform::RegistryFile& reg, host::IMessageBox& mb,
                      std::string* why, bool* changed) {
  if (!reg.KeyExists(kVendorKey)) {
    *why = "the registry has no key HKEY_LOCAL_MACHINE\\" + std::string(kVendorKey);
    return 0;
  }
  // Counts the usable values, 0 to 2. The shared value yields both folders; the custom value, read
  // second, overrides the custom one.
  int found = 0;
  if (std::optional<std::string> shared = ReadTextValue(reg, kShareKey, kShareValue, changed)) {
    std::string base = *shared;
    if (base.empty() || base.back() != platform::kPathSeparator) base += platform::kPathSeparator;
    if (platform::CopyBounded(s.m_szConfigDir, base + "Config") &&
        platform::CopyBounded(s.m_szCustomDir, base + "CustomConfig")) {
      ++found;
    } else {
      // "CustomConfig" is longer than "Config", so the first copy may fit where the second does
      // not. Both are cleared to avoid keeping half a pair.
      s.m_szConfigDir[0] = s.m_szCustomDir[0] = 0;
      *why = std::string(kShareValue) + " is longer than a folder path may be";
    }
  }
  if (std::optional<std::string> custom = ReadTextValue(reg, kCustomKey, kCustomValue, changed)) {
    std::string dir = *custom;
    if (!dir.empty() && dir.back() == platform::kPathSeparator) dir.pop_back();
    // Tried in a scratch field first, so that a value that is too long leaves the custom folder
    // derived from the shared one in place.
    char field[sizeof s.m_szCustomDir];
    if (platform::CopyBounded(field, dir)) {
      platform::CopyBounded(s.m_szCustomDir, dir);
      ++found;
    } else {
      *why = std::string(kCustomValue) + " is longer than a folder path may be";
    }
  }
  if (found == 0) {
    if (why->empty()) *why = "the registry names neither the shared nor the custom folder";
    return 0;
  }

  // This also stops the case where only the custom value was found: the configuration folder is
  // then still empty, which IsFolder rejects.
  if (!IsFolder(s.m_szConfigDir)) {
    *why = s.m_szConfigDir[0] ? "the configuration folder " + std::string(s.m_szConfigDir) +
                                    " does not exist"
                              : "the registry does not name the shared folder";
    return 0;
  }
  // Here a count of 1 means the custom folder was derived from the shared value. Recording it also
  // replaces a custom value that was not text or was too long.
  if (found == 1) RecordCustomFolder(s, reg, changed);

  // Only the legacy mode creates the folder. Otherwise a missing custom folder is accepted and the
  // search still succeeds.
  if (!IsFolder(s.m_szCustomDir) && s.m_bLegacyOs) {
    platform::MakeFolders(s.m_szCustomDir, 0755, nullptr);
    // Success is judged by looking again, not by what MakeFolders returns.
    if (!IsFolder(s.m_szCustomDir)) {
      mb.Show("アンテナ情報のカスタムフォルダが作成できませんでした。\n\n[" +
                  std::string(s.m_szCustomDir) + "]",
              host::MB_OK | host::MB_ICONSTOP);
      *why = "the custom folder " + std::string(s.m_szCustomDir) + " cannot be created";
      return 0;
    }
  }
  if (found == 1) RecordCustomFolder(s, reg, changed);
  return 1;
}

void InitConfigPaths(model::AntCorrState& s, host::IMessageBox& mb, std::string* why) {
  std::string reason;
  s.ClearArrays();
  // Changes not yet saved are forgotten together with the tables.
  s.m_dwDirty = 0;
  // Assigning through the base reference resets just the path part of the state.
  model::ConfigPaths& paths = s;
  paths = model::ConfigPaths{};
  // Has to be set before FindConfigFolders, which decides by it whether to create the custom
  // folder.
  s.m_bLegacyOs = host::ReadHostSettings(s.m_ws).m_bLegacyOs ? 1 : 0;

  platform::RegistryFile reg;
  std::string error;
  if (!reg.Load(s.m_ws.RegistryPath(), &error)) {
    if (why) *why = error;
    return;
  }
  bool changed = false;
  const int ok = FindConfigFolders(s, reg, mb, &reason, &changed);
  // Keys made while looking and the recorded custom folder are kept; a registry that cannot
  // be rewritten does not stop the module.
  std::string saveError;
  // Done before ok is examined, so that keys created during a failed search are stored too.
  if (changed) reg.Save(&saveError);
  if (!ok) {
    if (why) *why = reason;
    return;
  }
  const host::ZeltoIni folders(s.m_ws);
  bool fits = platform::JoinPathBounded(s.m_szAntennaIni, s.m_szConfigDir, "antenna.ini") &&
              platform::JoinPathBounded(s.m_szReceiverIni, s.m_szConfigDir, "receiver.ini") &&
              platform::JoinPathBounded(s.m_szCustomAntennaIni, s.m_szCustomDir, "antenna.ini");
  // The staging paths are formed only outside the legacy mode, since a legacy export writes beside
  // the custom folder and needs no stage.
  if (fits && !s.m_bLegacyOs) {
    fits = platform::JoinPathBounded(s.m_szStageDir, folders.GetBinderTempPath(),
                                     "CustomConfig") &&
           platform::JoinPathBounded(s.m_szStageAntennaIni, s.m_szStageDir, "antenna.ini");
  }
  if (!fits) {
    if (why) *why = "a configuration file path is longer than a path field may be";
    return;
  }
  s.m_bVendorPresent = 1;
}

}  // namespace exportpcv
