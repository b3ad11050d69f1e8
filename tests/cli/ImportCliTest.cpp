#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/CliRunner.h"

using clitest::CliRun;
using clitest::RunCli;

namespace {

std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

std::string Sample(const char* name) { return std::string(ANTCORR_SOURCE_DIR) + "/data/" + name; }
std::string ImportFixture(const char* name) {
  return std::string(ANTCORR_SOURCE_DIR) + "/tests/import/data/" + name;
}

size_t Lines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A demo workspace made by the program itself.
struct ImportWorkspace {
  testsupport::TempDir dir;
  std::string root = dir.File("zelto");
  ImportWorkspace() {
    const CliRun r = RunCli({"init-workspace", "--root", root});
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
  }
  CliRun Run(std::vector<std::string> args) const {
    args.insert(args.end(), {"--root", root});
    return RunCli(args);
  }
  std::string Store() const { return testsupport::ReadFile(root + "/CommonData/GpsAntenna.mdb"); }
};

}  // namespace

TEST(ImportCli, SampleFilesImportAndSecondImportAddsNothing) {
  ImportWorkspace w;
  CliRun r = w.Run({"import-jsim", Sample("JSIM_ANT.001")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.out,
            Sample("JSIM_ANT.001") +
                ": 19 entries read, 11 antennas added, 8 antennas updated, 19 links added\n");
  EXPECT_EQ(r.err, "");

  r = w.Run({"import-jsim", Sample("JSIM_ANT.001")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.out.find("0 antennas added, 19 antennas updated, 0 links added"), std::string::npos)
      << r.out;

  r = w.Run({"import-update", Sample("Update.ini")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.out, Sample("Update.ini") +
                       ": 5 antenna sections read, 0 antennas added, 5 antennas updated\n");

  r = w.Run({"dump"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const nlohmann::json dump = nlohmann::json::parse(r.out);
  EXPECT_EQ(dump["antennas"].size(), 44u);
  EXPECT_EQ(dump["jsimRecords"].size(), 19u);
  EXPECT_EQ(dump["versions"][2]["version"], "1.05");
  EXPECT_EQ(dump["versions"][2]["issueDate"], "20240401");
  EXPECT_EQ(dump["versions"][3]["version"], "3.02");
  EXPECT_EQ(dump["versions"][7]["name"], "PCVimport");
  // The K-V antenna numbered 20001 by the first import took the type that Update.ini gives it.
  bool found = false;
  for (const auto& a : dump["antennas"]) {
    if (a["rinexName"] == "KVNGX50         NONE") {
      found = true;
      EXPECT_EQ(a["type"], 20050);
      EXPECT_EQ(a["pcvTable"], "KVNGX50_________NONE.pcv");
      EXPECT_EQ(a["positions"][0]["name"], "ｱﾝﾃﾅ底面");
      EXPECT_EQ(a["positionCount"], 2);
    }
  }
  EXPECT_TRUE(found);
}

TEST(ImportCli, UnreadableFilesExitOneWithoutTouchingTheStore) {
  ImportWorkspace w;
  const std::string before = w.Store();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* cause;
  } cases[] = {
      {"missing JSIM file", {"import-jsim", w.root + "/none.001"}, "No such file or directory"},
      {"not a JSIM_ANT file",
       {"import-jsim", ImportFixture("header_missing_version.001")},
       "not a JSIM_ANT file: line 1 lacks VERSION="},
      {"first line too long",
       {"import-jsim", ImportFixture("header_too_long.001")},
       "line 1 is longer than 127 characters"},
      {"empty JSIM file", {"import-jsim", ImportFixture("empty.001")}, "the file is empty"},
      {"missing update file", {"import-update", w.root + "/none.ini"}, "No such file or directory"},
      {"update file is a folder", {"import-update", w.root}, "cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = w.Run(c.args);
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Lines(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find(c.args[1]), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
    EXPECT_EQ(w.Store(), before);
  }
}

TEST(ImportCli, ReadingStoppedIsReportedWithItsLine) {
  ImportWorkspace w;
  const CliRun r = w.Run({"import-jsim", ImportFixture("line_too_long_in_entries.001")});
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.out.find("2 entries read"), std::string::npos) << r.out;
  EXPECT_EQ(Lines(r.err), 1u) << r.err;
  EXPECT_NE(r.err.find("warning"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("reading stopped at line 21"), std::string::npos) << r.err;
}
