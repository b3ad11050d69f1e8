#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "cli/CliRunner.h"

using clitest::CliRun;
using clitest::RunCli;
using testsupport::TempDir;

namespace {

namespace fs = std::filesystem;

std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

// A demo workspace made by the program; Import() brings the worked example's phase data in.
struct ExportDemo {
  TempDir dir;
  std::string root = dir.File("zelto");

  ExportDemo() {
    const CliRun r = RunCli({"init-workspace", "--root", root});
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
  }
  void Import() {
    const CliRun r =
        RunCli({"import-jsim", "--root", root,
                std::string(ANTCORR_SOURCE_DIR) + "/tests/export/data/worked_example.001"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
  }
  void Launcher(const std::string& body) {
    const std::string path = root + "/launcher.sh";
    testsupport::WriteFile(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    testsupport::WriteFile(root + "/Zelto.ini", "[Host]\r\nLegacyOs=0\r\nElevationLauncher=" +
                                                    path + "\r\nProgramsDir=\r\n");
  }
  std::string Custom() const { return root + "/Vendor/Shared/CustomConfig"; }
};

}  // namespace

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
    clitest::CliOptions opt;
    opt.fileSizeLimit = c.fileSizeLimit;
    const CliRun r = RunCli({"export", "--root", demo.root}, opt);
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << Describe(r);
    EXPECT_FALSE(fs::exists(demo.Custom() + "/antenna.ini"));
  }
}
