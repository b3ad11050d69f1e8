/*
 * Works out where a workspace lies and derives the paths of its files and folders from that root.
 * ResolveWorkspaceRoot makes the root absolute once, and the path queries then append fixed names
 * to it without checking that anything exists. Only the programs folder may lie elsewhere, through
 * an override or the host settings.
 */
#include "host/Workspace.h"

#include <cstdlib>
#include <filesystem>

#include "host/HostSettings.h"
#include "platform/Process.h"

namespace host {

namespace {

std::string EnvOrEmpty(const char* name) {
  // getenv returns null for an unset variable; it becomes empty text here, so unset and empty
  // variables both fall through to the next choice.
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string Absolute(const std::string& path) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(path, ec);
  if (ec) return path;
  // Resolves "." and ".." in the text alone, without following links on disk.
  return abs.lexically_normal().string();
}

std::string Join(const std::string& a, const char* b) { return a + "/" + b; }

}  // namespace

std::string ResolveWorkspaceRoot(const std::string& rootOption) {
  std::string root = rootOption;
  if (root.empty()) root = EnvOrEmpty("ZELTO_ROOT");
  if (root.empty()) {
    const std::string xdg = EnvOrEmpty("XDG_DATA_HOME");
    if (!xdg.empty()) {
      root = xdg + "/zelto";
    } else {
      root = EnvOrEmpty("HOME") + "/.local/share/zelto";
    }
  }
  // Normalising keeps a trailing slash, so "/data/ws/" is cut to "/data/ws" before names are
  // joined to it; the size test keeps "/" itself from becoming empty.
  std::string abs = Absolute(root);
  while (abs.size() > 1 && abs.back() == '/') abs.pop_back();
  return abs;
}

std::string Workspace::HostSettingsPath() const { return Join(root, "Zelto.ini"); }
std::string Workspace::ModuleSettingsPath() const { return Join(root, "AntCorrCfg.ini"); }
std::string Workspace::RegistryPath() const { return Join(root, "registry.reg"); }

std::string ZeltoIni::GetCommonDataPath(int) const { return Join(ws_.root, "CommonData"); }
std::string ZeltoIni::GetZeltoSystemDataRootPath() const { return Join(ws_.root, "SystemData"); }
std::string ZeltoIni::GetZeltoTempRootPath() const { return Join(ws_.root, "Temp"); }
std::string ZeltoIni::GetBinderTempPath() const { return Join(ws_.root, "BinderTemp"); }

std::string ZeltoIni::GetZeltoPath(unsigned number) const {
  if (number == kConfigFolder) return Join(ws_.root, "Config");
  if (number != kProgramsFolder) return {};
  if (!ws_.programsDir.empty()) return ws_.programsDir;
  // Asked for on each query, and only when the workspace names no programs folder of its own.
  const HostSettings settings = ReadHostSettings(ws_);
  if (!settings.programsDir.empty()) return settings.programsDir;
  return platform::ExecutableDir();
}

}  // namespace host
