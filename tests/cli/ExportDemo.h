// A demo workspace made by the real antcorrcfg for the export tests, and the export marks read
// back from the store.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "model/AntennaTables.h"
#include "model/FixedText.h"
#include "model/RecordStore.h"
#include "model/Records.h"
#include "support/Child.h"
#include "support/FixturePaths.h"
#include "support/Programs.h"
#include "support/TestSupport.h"
#include "support/Workspace.h"

namespace clitest {

using testsupport::CliOptions;
using testsupport::CliPath;
using testsupport::CliRun;
using testsupport::GroupOptions;
using testsupport::kNobodyUid;
using testsupport::kNogroupGid;
using testsupport::RunCli;
using testsupport::RunInGroup;
using testsupport::StartCli;
using testsupport::StartInGroup;

inline std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

// What the store says of the export: how many phase-characteristic entries it holds, how
// many carry the exported mark, and whether it holds an export mark (a version record of kind
// 9). Opened for writing as the program opens it, so that a save cut short by a kill is rolled
// back first; nothing is written.
struct ExportMarks {
  int nEntries = -1;  // -1: the store could not be read
  int nExported = 0;
  bool bExportMark = false;
  bool operator==(const ExportMarks&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ExportMarks& m) {
  return os << m.nExported << " of " << m.nEntries << " entries exported, "
            << (m.bExportMark ? "an" : "no") << " export mark";
}

inline ExportMarks ReadExportMarks(const std::string& store) {
  ExportMarks m;
  model::RecordStore s;
  if (!s.db_open(store, model::RecordStore::Mode::ReadWrite)) return m;
  m.nEntries = 0;
  for (int rc = s.db_keyfrst(model::kKeyJsim); rc == 0; rc = s.db_keynext(model::kKeyJsim)) {
    model::JsimPcvRecord e;
    if (!s.db_recread(&e, sizeof e)) return ExportMarks{};
    ++m.nEntries;
    m.nExported += e.exported == 1 ? 1 : 0;
  }
  for (int rc = s.db_keyfrst(model::kKeyVersionRead); rc == 0;
       rc = s.db_keynext(model::kKeyVersionRead)) {
    model::VersionSlot v;
    if (s.db_recread(&v, sizeof v) && v.kind == model::kSlotPcvExport) m.bExportMark = true;
  }
  return m;
}

// A demo workspace made by the program; Import() brings the worked example's phase data in.
struct ExportDemo : testsupport::ProgramWorkspace {
  static std::string WorkedExample() {
    return testsupport::FixturePath("exportpcv", "worked_example.001");
  }
  // The sample phase-characteristic file of data/ (19 entries, version 1.05).
  static std::string Sample() { return testsupport::SamplePath("JSIM_ANT.001"); }
  // The sample with another version, written into the demo's folder: every PCV table file of
  // an export of it differs from one of the sample.
  std::string SampleOtherVersion() const {
    std::string text = testsupport::ReadFile(Sample());
    const size_t at = text.find("VERSION=1.05");
    if (at != std::string::npos) text.replace(at, 12, "VERSION=1.06");
    const std::string path = dir.File("JSIM_ANT_106.001");
    testsupport::WriteFile(path, text);
    return path;
  }
  void Import(const std::string& file = WorkedExample()) const {
    const CliRun r = RunCli({"import-jsim", "--root", root, file});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
  }
  // Zelto.ini with the legacy flag and a launcher script of body (empty: none).
  void HostSettings(bool bLegacy, const std::string& launcherBody = "") const {
    std::string launcher;
    if (!launcherBody.empty()) {
      launcher = root + "/launcher.sh";
      testsupport::WriteFile(launcher, "#!/bin/sh\n" + launcherBody + "\n");
      chmod(launcher.c_str(), 0755);
    }
    ProgramWorkspace::HostSettings(bLegacy, launcher);
  }
  void Launcher(const std::string& body) const { HostSettings(false, body); }
  ExportMarks Marks() const { return ReadExportMarks(Store()); }
};

using testsupport::NamesIn;

// The names in folder that start with a dot: temporaries and leftovers.
inline std::vector<std::string> HiddenIn(const std::string& folder) {
  std::vector<std::string> hidden;
  for (const std::string& n : NamesIn(folder)) {
    if (n[0] == '.') hidden.push_back(n);
  }
  return hidden;
}

}  // namespace clitest
