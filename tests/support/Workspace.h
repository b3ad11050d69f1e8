// Demo workspaces for the tests and benchmarks. Workspace is built by hand in a temporary
// folder, piece by piece as the caller needs it: its folders, the vendor's installation
// (registry.reg naming the shared folder, the configuration folder with the vendor's
// antenna.ini and the table files it names), host settings pointing at the build's programs
// (the real helper), and a working store seeded with records and loaded. ProgramWorkspace is
// made by the real antcorrcfg (init-workspace) for the tests that run the program.
#pragma once

#include <string>
#include <vector>

#include "host/MessageBox.h"
#include "model/AntCorrState.h"
#include "model/Records.h"
#include "support/Programs.h"
#include "support/Records.h"
#include "support/ScriptedMessageBox.h"
#include "support/TestSupport.h"

namespace testsupport {

// text with the escapes of registry.reg values.
std::string RegText(const std::string& text);

// Writes Zelto.ini at path with the legacy flag, the elevation launcher and the programs folder
// (empty: the program's default), readable by all and writable by its owner only.
void WriteHostSettings(const std::string& path, bool bLegacy, const std::string& launcher = "",
                       const std::string& programsDir = "");

// Adds to the registry.reg at path the value naming folder as the custom folder (the value
// wins over the shared folder).
void RegisterCustomFolder(const std::string& registryPath, const std::string& folder);

// The names in folder, sorted; empty when it does not exist.
std::vector<std::string> NamesIn(const std::string& folder);

// Looks for the office software's folders for s, as opening a workspace does before the
// load; a workspace without a registry file has none, and a load then reads the store alone.
void SearchFolders(model::AntCorrState& s);

class Workspace {
 public:
  // The workspace root with CommonData and SystemData/SysJkn; sub (optional) puts the root
  // into a folder of that name inside the temporary one.
  explicit Workspace(const std::string& sub = "");
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  // The vendor's installation: registry.reg naming the shared folder and the configuration
  // folder holding the vendor's antenna.ini and the table files it names. The root and
  // registry.reg are writable by their owner only, as the helper checks, whatever the umask.
  void AddVendor();

  // Rewrites Zelto.ini; programsDir empty means the build's programs folder.
  void HostSettings(bool bLegacy, const std::string& launcher, std::string programsDir = "");

  // Writes the working store holding content.
  void Seed(const StoreContent& content) const;

  // Writes the working store with the tables, the version slots of an installation and the
  // worked example's import (bImported also the mark of the PCV import), then opens the
  // workspace as the main window does: configuration folders found, store loaded.
  void Open(const std::vector<model::AntennaRecord>& antennas,
            const std::vector<model::JsimLinkRecord>& links,
            const std::vector<model::JsimPcvRecord>& entries, bool bImported = true);

  // What the store holds now, read back by a fresh load.
  model::AntCorrState Reloaded() const;

  std::string Working() const;
  std::string Pristine() const;
  std::string Imd() const;
  std::string Shared() const { return root + "/Vendor/Shared"; }
  std::string ConfigDir() const { return Shared() + "/Config"; }
  std::string Custom() const { return Shared() + "/CustomConfig"; }
  std::string BinderTemp() const { return root + "/BinderTemp"; }

  TempDir dir;
  std::string root;
  model::AntCorrState state;
  testsupport::ScriptedMessageBox mb;
};

// A demo workspace made by the program in the folder zelto of a temporary one.
struct ProgramWorkspace {
  TempDir dir;
  std::string root = dir.File("zelto");

  explicit ProgramWorkspace(const CliOptions& opt = {});

  // Zelto.ini with the legacy flag and the launcher; the programs folder the program's default.
  void HostSettings(bool bLegacy, const std::string& launcher = "") const {
    WriteHostSettings(root + "/Zelto.ini", bLegacy, launcher);
  }
  void RegisterCustomFolder(const std::string& folder) const {
    testsupport::RegisterCustomFolder(root + "/registry.reg", folder);
  }
  std::string Shared() const { return root + "/Vendor/Shared"; }
  std::string Config() const { return Shared() + "/Config"; }
  std::string Custom() const { return Shared() + "/CustomConfig"; }
  std::string BinderTemp() const { return root + "/BinderTemp"; }
  std::string Store() const { return root + "/CommonData/GpsAntenna.mdb"; }
};

}  // namespace testsupport
