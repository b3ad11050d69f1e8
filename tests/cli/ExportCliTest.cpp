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
