#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "cli/ExportDemo.h"
#include "support/Programs.h"
#include "support/TestSupport.h"

using clitest::Describe;
using clitest::ExportDemo;
using testsupport::CliRun;
using testsupport::RunCli;

namespace fs = std::filesystem;

TEST(ExportCli, FinishedExportExitsZero) {
  ExportDemo demo;
  demo.Import();
  const CliRun r = RunCli({"export", "--root", demo.root});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.out.find("export finished"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(1 with PCV tables)"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(demo.Custom() + "/antenna.ini"));
  EXPECT_TRUE(fs::exists(demo.Custom() + "/ABC-100.pcv"));
  EXPECT_EQ(r.err, "") << "no progress bar when standard error is no terminal";
}

TEST(ExportCli, EveryOtherEndExitsOne) {
  struct Case {
    const char* name;
    bool bImport;
    const char* launcher;  // nullptr: none
    long fileSizeLimit;
    const char* said;
  } cases[] = {
      {"nothing to export", false, nullptr, 0, "nothing to export"},
      {"elevation refused", true, "exit 126", 0, "export interrupted"},
      // antenna.ini outgrows the limit; a PCV table file does not.
      {"antenna.ini cannot be written", true, nullptr, 4000, "export failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportDemo demo;
    if (c.bImport) demo.Import();
    if (c.launcher) demo.Launcher(c.launcher);
    testsupport::CliOptions opt;
    opt.fileSizeLimit = c.fileSizeLimit;
    const CliRun r = RunCli({"export", "--root", demo.root}, opt);
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << Describe(r);
    EXPECT_FALSE(fs::exists(demo.Custom() + "/antenna.ini"));
  }
}

// A second export with nothing changed leaves the PCV table file as it is (before, every file
// was replaced by a new one of the same bytes); the export still finishes.
TEST(ExportCli, RepeatedExportLeavesUnchangedFilesAlone) {
  ExportDemo demo;
  demo.Import();
  const std::string pcv = demo.Custom() + "/ABC-100.pcv";
  ASSERT_EQ(RunCli({"export", "--root", demo.root}).exitCode, 0);
  struct stat before {};
  ASSERT_EQ(stat(pcv.c_str(), &before), 0);
  const std::string bytes = testsupport::ReadFile(pcv);

  const CliRun r = RunCli({"export", "--root", demo.root});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.out.find("export finished"), std::string::npos) << r.out;
  struct stat after {};
  ASSERT_EQ(stat(pcv.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(testsupport::ReadFile(pcv), bytes);
}

// Before, an antenna linked to an entry that a later phase-characteristic file no longer held
// was exported without a word, its antenna.ini entry naming a PCV table file never written.
// Now the export says so for that antenna; what it writes stays as it was.
TEST(ExportCli, AntennaWithoutItsPhaseEntryIsWarnedOf) {
  ExportDemo demo;
  demo.Import();
  // The file holds DEF-200 only: ABC-100 keeps its link and its PCV table name.
  demo.Import(testsupport::FixturePath("exportpcv", "other_entry_only.001"));
  const CliRun r = RunCli({"export", "--root", demo.root});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.out.find("export finished"), std::string::npos) << r.out;
  EXPECT_EQ(r.err,
            "antcorrcfg: warning: the antenna ABC-100 (type 10001) names the PCV table "
            "ABC-100.pcv, but no phase-characteristic entry is linked to it: no PCV table file "
            "is written for it, and its antenna.ini entry points at no file\n");
  EXPECT_FALSE(fs::exists(demo.Custom() + "/ABC-100.pcv"));
  EXPECT_TRUE(fs::exists(demo.Custom() + "/DEF-200.pcv"));
  const std::string ini = testsupport::ReadFile(demo.Custom() + "/antenna.ini");
  EXPECT_NE(ini.find("ABC-100.pcv"), std::string::npos) << "the entry is written as before";
}

// Before, the warnings of several antennas came on one line joined with "; ", which neither
// reads nor greps well. Each antenna now has a warning line of its own, with the same words.
TEST(ExportCli, EachAntennaWithoutItsPhaseEntryIsWarnedOfOnALineOfItsOwn) {
  ExportDemo demo;
  demo.Import();                                                       // ABC-100
  demo.Import(testsupport::FixturePath("cli", "diff_installed.001"));  // DIFFA, DIFFB, DIFFC
  // The file holds DEF-200 only: the four antennas before keep their links and PCV table names.
  demo.Import(testsupport::FixturePath("exportpcv", "other_entry_only.001"));
  const CliRun r = RunCli({"export", "--root", demo.root});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.out.find("export finished"), std::string::npos) << r.out;
  const auto line = [](const std::string& name, int type, const std::string& table) {
    return "antcorrcfg: warning: the antenna " + name + " (type " + std::to_string(type) +
           ") names the PCV table " + table +
           ", but no phase-characteristic entry is linked to it: no PCV table file is written "
           "for it, and its antenna.ini entry points at no file\n";
  };
  // In the export's order of type numbers; the imports numbered them in link order.
  EXPECT_EQ(r.err, line("ABC-100", 10001, "ABC-100.pcv") + line("DIFFA", 10002, "DIFFA.pcv") +
                       line("DIFFB           NONE", 10003, "DIFFB___________NONE.pcv") +
                       line("DIFFC", 10004, "DIFFC.pcv"));
  EXPECT_EQ(r.err.find("; "), std::string::npos) << r.err;
}
