/*
 * Reads and writes the settings that the host and the module keep in two separate INI files. Host
 * settings and window placements are read leniently, with a default or no value for what is
 * missing or malformed. The module settings hold a password, so their reader checks the file's
 * type and permission bits before it parses anything, and reports bad values as failures. Their
 * writer sets the private mode that this reader demands.
 */
#include "host/HostSettings.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/PrivateProfile.h"
#include "platform/Translate.h"

namespace host {

HostSettings ReadHostSettings(const Workspace& ws) {
  const platform::IniFile ini(ws.HostSettingsPath());
  HostSettings s;
  s.legacyOs = ini.GetInt("Host", "LegacyOs", 0) != 0;
  s.elevationLauncher = ini.GetString("Host", "ElevationLauncher", "");
  s.programsDir = ini.GetString("Host", "ProgramsDir", "");
  return s;
}

namespace {

std::string PlacementKey(int templateId) { return "Dialog" + std::to_string(templateId); }

}  // namespace

std::optional<WindowPlacement> ReadWindowPlacement(const Workspace& ws, int templateId) {
  const platform::IniFile ini(ws.HostSettingsPath());
  const std::string text = ini.GetString("Placement", PlacementKey(templateId), "");
  int v[4] = {};
  char tail = 0;
  // The %c catches anything after the fourth number: "10,20,300,200" converts 4 items and is
  // accepted, "10,20,300,200x" converts 5 and is refused. An empty text, as for a missing key,
  // converts none.
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4)
    return std::nullopt;
  // Only the size is checked; left and top may be zero or negative.
  if (v[2] < 1 || v[3] < 1) return std::nullopt;
  return WindowPlacement{v[0], v[1], v[2], v[3]};
}

platform::Result<> WriteWindowPlacement(const Workspace& ws, int templateId,
                                        const WindowPlacement& placement) {
  // The text must keep the form left,top,width,height without spaces or additions at the end,
  // because ReadWindowPlacement refuses trailing characters.
  platform::IniBatchWriter writer(ws.HostSettingsPath());
  writer.WriteString("Placement", PlacementKey(templateId),
                     std::to_string(placement.left) + "," + std::to_string(placement.top) + "," +
                         std::to_string(placement.width) + "," + std::to_string(placement.height));
  return writer.Commit();
}

namespace {

// A deadline value of AntCorrCfg.ini: empty gives def; false for anything but plain digits
// within 1 to kMaxTransferDeadline.
bool ParseDeadline(const std::string& text, int def, int* out) {
  if (text.empty()) {
    *out = def;
    return true;
  }
  // At most six digits keep n at 999999 or below, so the sum cannot overflow an int before the
  // range check. Leading zeros count too: "0000030" is refused.
  if (text.size() > 6) return false;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // For "30" n goes from 0 to 3 and then to 30. A sign or a space has already been refused
    // above.
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kMaxTransferDeadline) return false;
  *out = n;
  return true;
}

}  // namespace

platform::Result<ModuleSettings> ReadModuleSettings(const Workspace& ws) {
  ModuleSettings settings;
  const std::string path = ws.ModuleSettingsPath();
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    // Only a file that does not exist means default settings. Other errors, such as a folder that
    // may not be searched, are reported, so that a configured server is not silently ignored.
    if (errno == ENOENT) return settings;
    return platform::Fail(platform::Tr("%1: cannot be read: %2", path, std::strerror(errno)));
  }
  if (!S_ISREG(st.st_mode)) {
    return platform::Fail(platform::Tr("%1: is not a regular file", path));
  }
  // Any group or other bit is enough to refuse: 0640 fails through its group read bit, 0600
  // passes. As stat follows links, the bits tested are those of the file a link points at.
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return platform::Fail(
        platform::Tr("%1: refused because other users can access it (it holds the "
                     "update-server password); make it private with: chmod 600 %1",
                     path));
  }
  const platform::IniFile ini(path);
  // stat needs no read permission on the file itself, so a file that passed the checks above may
  // still be unreadable.
  if (!ini.Exists()) {
    return platform::Fail(platform::Tr("%1: cannot be read", path));
  }
  settings.baseUrl = ini.GetString("UpdateServer", "BaseUrl", "");
  settings.user = ini.GetString("UpdateServer", "User", "");
  settings.password = ini.GetString("UpdateServer", "Password", "");
  settings.caBundle = ini.GetString("UpdateServer", "CaBundle", "");
  // Each row ties a key to its default and to the field of settings that it fills, so a further
  // deadline needs only a new row.
  const struct {
    const char* key;
    int def;
    int* value;
  } deadlines[] = {
      {"CatalogueDeadline", kDefaultCatalogueDeadline, &settings.catalogueDeadline},
      {"DownloadDeadline", kDefaultDownloadDeadline, &settings.downloadDeadline},
  };
  for (const auto& d : deadlines) {
    const std::string text = ini.GetString("UpdateServer", d.key, "");
    // An empty or missing value takes the default, while a malformed one fails the whole read and
    // none of the settings are returned.
    if (!ParseDeadline(text, d.def, d.value)) {
      return platform::Fail(
          platform::Tr("%1: [UpdateServer] %2=%3 is not a whole number of seconds from 1 to %4",
                       path, d.key, text, std::to_string(kMaxTransferDeadline)));
    }
  }
  return settings;
}

platform::Result<> WriteModuleSettings(const Workspace& ws, const ModuleSettings& settings) {
  platform::IniBatchWriter writer(ws.ModuleSettingsPath());
  writer.WriteString("UpdateServer", "BaseUrl", settings.baseUrl);
  writer.WriteString("UpdateServer", "User", settings.user);
  writer.WriteString("UpdateServer", "Password", settings.password);
  writer.WriteString("UpdateServer", "CaBundle", settings.caBundle);
  // The file holds the password: private from the moment it is written, whatever bits an old
  // file had and whatever a link in its place points at.
  platform::AtomicWriteOptions options;
  options.newFileMode = 0600;
  options.rule = platform::ModeRule::kExactly;
  return writer.Commit(options);
}

}  // namespace host
