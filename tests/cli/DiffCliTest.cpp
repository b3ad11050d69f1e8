/*
 * Runs the diff command on a workspace with known installed entries, and checks its text and JSON
 * output, its exit code and that it changes nothing. Each test builds a DiffWorkspace, whose
 * constructor imports the installed entries, and then calls Run, which adds the workspace root to
 * the arguments. Files is read before and after a diff to show that the stored data kept its
 * bytes. The update-file test also runs the real import, to compare its report with what the diff
 * foretold.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/FixturePaths.h"
#include "support/Programs.h"
#include "support/TestSupport.h"
#include "support/Workspace.h"

using testsupport::CliRun;
using testsupport::RunCli;

namespace {

std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

std::string Fixture(const char* name) { return testsupport::FixturePath("cli", name); }

// A demo workspace whose installed entries are those of diff_installed.001: DIFFA, DIFFB and
// DIFFC. diff_new.001 drops DIFFA, changes DIFFB (L1 north +0.3, up -1.2, 45 degrees 1.4 to
// 2.1; L2 east -0.5, 0 degrees 0.0 to -0.4; a new version), keeps DIFFC and adds DIFFD.
struct DiffWorkspace : testsupport::ProgramWorkspace {
  DiffWorkspace() {
    // Run can be used here already, because the base class, and with it root, is constructed
    // before this body starts.
    const CliRun r = Run({"import-jsim", Fixture("diff_installed.001")});
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
  }
  CliRun Run(std::vector<std::string> args) const {
    args.insert(args.end(), {"--root", root});
    return RunCli(args);
  }
  // What a diff must leave alone: the store and the version file, byte for byte.
  std::string Files() const {
    // Compares contents only, so a rewrite with the same bytes would go unnoticed. The separator
    // keeps bytes moved from one file to the other from giving the same text.
    return testsupport::ReadFile(Store()) + "|" +
           testsupport::ReadFile(root + "/CommonData/GpsAntenna.imd");
  }
};

}  // namespace

TEST(DiffCli, PhaseCharacteristicFileAgainstInstalledEntriesAsText) {
  DiffWorkspace w;
  const std::string before = w.Files();
  const std::string file = Fixture("diff_new.001");
  const CliRun r = w.Run({"diff", file});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.err, "");
  // Differences are new minus installed: at 45 degrees L1 goes from 1.4 to 2.1, which gives 0.70,
  // and L2 at 0 degrees goes from 0.0 to -0.4, which gives 0.40 as an absolute value. The three
  // installed entries are one removed, one changed and one unchanged; DIFFD comes on top as added.
  EXPECT_EQ(r.out, file +
                       ": phase-characteristic file against the installed phase-characteristic "
                       "entries\n"
                       "added: 1: DIFFD\n"
                       "removed: 1: DIFFA\n"
                       "changed: 1\n"
                       "  DIFFB           NONE: L1 max |dPCV| 0.70 mm, dN +0.30 dE +0.00 dU -1.20 "
                       "mm; L2 max |dPCV| 0.40 mm, dN +0.00 dE -0.50 dU +0.00 mm; fields version\n"
                       "unchanged: 1\n");
  EXPECT_EQ(w.Files(), before);
}

TEST(DiffCli, PhaseCharacteristicFileAgainstInstalledEntriesAsJson) {
  DiffWorkspace w;
  const std::string before = w.Files();
  const std::string file = Fixture("diff_new.001");
  const CliRun r = w.Run({"diff", file, "--json"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const nlohmann::json d = nlohmann::json::parse(r.out);
  EXPECT_EQ(d["file"], file);
  EXPECT_EQ(d["kind"], "jsim");
  EXPECT_EQ(d["added"], nlohmann::json::array({"DIFFD"}));
  EXPECT_EQ(d["removed"], nlohmann::json::array({"DIFFA"}));
  EXPECT_EQ(d["unchanged"], 1);
  ASSERT_EQ(d["changed"].size(), 1u) << r.out;
  const nlohmann::json& c = d["changed"][0];
  EXPECT_EQ(c["name"], "DIFFB           NONE");
  EXPECT_EQ(c["fields"], nlohmann::json::array({"version"}));
  struct Value {
    const char* frequency;
    const char* key;
    double mm;
  } values[] = {
      {"l1", "maxAbsPcv", 0.7}, {"l1", "north", 0.3}, {"l1", "east", 0.0},  {"l1", "up", -1.2},
      {"l2", "maxAbsPcv", 0.4}, {"l2", "north", 0.0}, {"l2", "east", -0.5}, {"l2", "up", 0.0},
  };
  for (const Value& v : values) {
    SCOPED_TRACE(std::string(v.frequency) + " " + v.key);
    // The comparison is exact, so the output has to hold the double nearest to each decimal value.
    // A bare 2.1 - 1.4 in doubles gives 0.7000000000000002 and would fail against 0.7.
    EXPECT_EQ(c[v.frequency][v.key].get<double>(), v.mm);
  }
  EXPECT_EQ(w.Files(), before);
}

TEST(DiffCli, SameFileChangesNothing) {
  DiffWorkspace w;
  const CliRun r = w.Run({"diff", Fixture("diff_installed.001"), "--json"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const nlohmann::json d = nlohmann::json::parse(r.out);
  EXPECT_EQ(d["added"].size(), 0u);
  EXPECT_EQ(d["removed"].size(), 0u);
  EXPECT_EQ(d["changed"].size(), 0u);
  // All of DIFFA, DIFFB and DIFFC, since the file is the one the constructor imported.
  EXPECT_EQ(d["unchanged"], 3);
}

TEST(DiffCli, UpdateFileAgainstTheAntennas) {
  DiffWorkspace w;
  const std::string before = w.Files();
  const CliRun r = w.Run({"diff", testsupport::SamplePath("Update.ini"), "--json"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const nlohmann::json d = nlohmann::json::parse(r.out);
  EXPECT_EQ(d["kind"], "update");
  // Antennas that the update file does not mention are not listed as removed, unlike DIFFA in the
  // comparison with a phase-characteristic file.
  EXPECT_EQ(d["removed"].size(), 0u);
  // What the import then reports: as many antennas added and updated as the diff named.
  const size_t added = d["added"].size();
  const size_t changed = d["changed"].size();
  // Each of the file's five antennas falls into exactly one of the three groups, so the sum holds
  // however they are split.
  EXPECT_EQ(added + changed + d["unchanged"].get<size_t>(), 5u) << r.out;
  for (const auto& c : d["changed"]) EXPECT_FALSE(c["fields"].empty()) << r.out;
  // Has to be checked before the import below, which does change the stored data.
  EXPECT_EQ(w.Files(), before);

  const CliRun imported = w.Run({"import-update", testsupport::SamplePath("Update.ini")});
  ASSERT_EQ(imported.exitCode, 0) << Describe(imported);
  EXPECT_NE(imported.out.find(std::to_string(added) + " antenna"), std::string::npos)
      << imported.out;
  // After the import, what was added or changed now matches the file, so all five antennas have to
  // come out as unchanged.
  const CliRun again = w.Run({"diff", testsupport::SamplePath("Update.ini"), "--json"});
  ASSERT_EQ(again.exitCode, 0) << Describe(again);
  const nlohmann::json d2 = nlohmann::json::parse(again.out);
  EXPECT_EQ(d2["added"].size(), 0u) << again.out;
  EXPECT_EQ(d2["changed"].size(), 0u) << again.out;
  EXPECT_EQ(d2["unchanged"], 5);
}

TEST(DiffCli, FilesThatCannotBeComparedExitOne) {
  DiffWorkspace w;
  const std::string before = w.Files();
  struct Case {
    const char* name;
    std::string file;
    const char* cause;
  } cases[] = {
      {"missing file", w.root + "/none.001", "No such file or directory"},
      {"neither kind", testsupport::FixturePath("importpcv", "antex_noazi.atx"),
       "neither a phase-characteristic file"},
      {"a folder", w.root, "a folder, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = w.Run({"diff", c.file});
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("antcorrcfg: nothing compared: "), std::string::npos) << r.err;
    // The message names the file as well as the cause, so the user can tell which argument was
    // refused.
    EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
  }
  // One check after the loop covers every case, since a change made by an earlier one would still
  // show here.
  EXPECT_EQ(w.Files(), before);
}
