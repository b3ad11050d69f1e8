// A workspace for the export tests: the vendor's folders, host settings that point at the real
// helper, and a working store with the usual tables.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/MessageBox.h"
#include "host/Progress.h"
#include "model/AntCorrState.h"
#include "model/AntennaStore.h"
#include "model/ConfigFolders.h"
#include "model/FixedText.h"
#include "support/FixturePaths.h"
#include "support/RecordingProgress.h"
#include "support/Records.h"
#include "support/TestSupport.h"
#include "support/Workspace.h"

namespace exportpcvtest {

namespace fs = std::filesystem;

inline std::string Data(const std::string& name) {
  return testsupport::FixturePath("exportpcv", name);
}

// The record builders every test folder shares.
using testsupport::kBottom;
using testsupport::kNotch;
using testsupport::LinkOf;
using testsupport::MakeAntenna;
using testsupport::MakePcvAntenna;
using testsupport::Position;
using testsupport::WorkedEntry;
using testsupport::WorkedJsimSlot;

// A workspace with the vendor's installation, Zelto.ini pointing at the build's programs
// folder (the real helper), and a working store filled by Open.
class ExportWorkspace : public testsupport::Workspace {
 public:
  // sub (optional) puts the workspace root into a folder of that name inside the temporary one.
  explicit ExportWorkspace(bool bLegacy = false, const std::string& launcher = "",
                           const std::string& sub = "")
      : Workspace(sub) {
    AddVendor();
    HostSettings(bLegacy, launcher);
  }

  static std::string RegText(const std::string& text) { return testsupport::RegText(text); }

  // The usual tables: an imported antenna with the worked example's entry (type 10003), a
  // vendor antenna (type 7) and one more (type 20001), in the order 10003, 7, 20001.
  void OpenUsual() {
    const model::AntennaRecord imported = MakePcvAntenna(10003, "ABC-100", "ABC-100.pcv");
    model::AntennaRecord vendor = MakeAntenna(7, "KVNGA10", "old GA10", "Korvane");
    model::SetFieldText(vendor.charCode, "KA");
    const model::AntennaRecord other = MakeAntenna(20001, "XYZ-9", "XYZ-9");
    Open({imported, vendor, other}, {LinkOf(imported, "ABC-100")}, {WorkedEntry()});
  }

  // The staging folder's name before each export made a fresh one; what was left there must
  // not go along.
  std::string Stage() const { return root + "/BinderTemp/CustomConfig"; }

  // A staging folder as the export makes it (BinderTemp and the folder private to the user),
  // holding files (name, content); returns its path.
  std::string MakeStage(const std::vector<std::pair<std::string, std::string>>& files,
                        const std::string& name = "CustomConfig.t3stAB") const {
    const std::string stage = BinderTemp() + "/" + name;
    fs::create_directories(stage);
    chmod(BinderTemp().c_str(), 0700);
    chmod(stage.c_str(), 0700);
    for (const auto& [file, content] : files) testsupport::WriteFile(stage + "/" + file, content);
    return stage;
  }

  // The names in folder, sorted; empty when it does not exist.
  static std::vector<std::string> Names(const std::string& folder) {
    return testsupport::NamesIn(folder);
  }

  // A shell script in the workspace, made executable; returns its path.
  std::string Script(const std::string& name, const std::string& body) const {
    const std::string path = root + "/" + name;
    testsupport::WriteFile(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    return path;
  }

  testsupport::RecordingProgress progress;
};

}  // namespace exportpcvtest
