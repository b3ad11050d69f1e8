// The workspace root that holds the host's folders, and the folder queries of ZeltoIni.
#pragma once

#include <string>

namespace host {

// Where the workspace lies: rootOption when given (--root), else $ZELTO_ROOT, else
// $XDG_DATA_HOME/zelto, else ~/.local/share/zelto. Returns an absolute path.
std::string ResolveWorkspaceRoot(const std::string& rootOption);

// One workspace: its root and the programs folder (where AntCorrCfgAux lies).
struct Workspace {
  std::string root;
  std::string programsDir;  // empty: the folder of the running executable

  // Host settings file at the root.
  std::string HostSettingsPath() const;    // Zelto.ini
  std::string ModuleSettingsPath() const;  // AntCorrCfg.ini
  std::string RegistryPath() const;        // registry.reg
};

// Folder queries, created on the stack for each query as the host's callers expect.
// Paths are returned without a trailing separator.
class ZeltoIni {
 public:
  explicit ZeltoIni(const Workspace& ws) : ws_(ws) {}

  static constexpr unsigned kProgramsFolder = 0x10001;
  static constexpr unsigned kConfigFolder = 0x10004;

  std::string GetCommonDataPath(int which) const;  // <root>/CommonData
  std::string GetZeltoSystemDataRootPath() const;  // <root>/SystemData
  // kProgramsFolder: the programs folder (Zelto.ini [Host] ProgramsDir, else the folder of the
  // running executable); kConfigFolder: <root>/Config. Other numbers: empty.
  std::string GetZeltoPath(unsigned number) const;
  std::string GetZeltoTempRootPath() const;  // <root>/Temp
  std::string GetBinderTempPath() const;     // <root>/BinderTemp

 private:
  const Workspace& ws_;
};

}  // namespace host
