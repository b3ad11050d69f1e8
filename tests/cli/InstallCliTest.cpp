// The programs as installed: antcorrcfg finds the demo data under PREFIX/share/antcorrcfg/data
// and its file mover beside itself.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Process.h"
#include "support/FixturePaths.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

TEST(InstallCli, InstalledProgramUsesItsInstalledDataAndHelper) {
  testsupport::TempDir dir;
  const std::string prefix = dir.File("prefix");
  const std::string build = fs::path(testsupport::ProgramsDir()).parent_path().string();
  platform::Result<platform::ProgramEnd> r =
      platform::SpawnAndWait({"cmake", "--install", build, "--prefix", prefix});
  ASSERT_TRUE(r.ok()) << r.message();
  ASSERT_EQ(r->exitCode, 0);

  const std::string bin = prefix + "/bin/";
  const std::string data = prefix + "/share/antcorrcfg/data";
  for (const std::string& p : {bin + "antcorrcfg", bin + "AntCorrCfgAux", bin + "make_store",
                               data + "/seed/pristine.json", data + "/JSIM_ANT.001"}) {
    EXPECT_TRUE(fs::is_regular_file(p)) << p;
  }
  // A file only the installed copy holds shows which data folder the new workspace came from.
  testsupport::WriteFile(data + "/workspace/Config/installed.txt", "installed copy");

  const std::string root = dir.File("zelto");
  r = platform::SpawnAndWait({bin + "antcorrcfg", "init-workspace", "--root", root});
  ASSERT_TRUE(r.ok()) << r.message();
  ASSERT_EQ(r->exitCode, 0);
  EXPECT_EQ(testsupport::ReadFile(root + "/Config/installed.txt"), "installed copy");

  // The staged export starts the installed AntCorrCfgAux beside the installed antcorrcfg.
  r = platform::SpawnAndWait(
      {bin + "antcorrcfg", "import-jsim", data + "/JSIM_ANT.001", "--root", root});
  ASSERT_TRUE(r.ok()) << r.message();
  ASSERT_EQ(r->exitCode, 0);
  r = platform::SpawnAndWait({bin + "antcorrcfg", "export", "--root", root});
  ASSERT_TRUE(r.ok()) << r.message();
  ASSERT_EQ(r->exitCode, 0);
  EXPECT_TRUE(fs::is_regular_file(root + "/Vendor/Shared/CustomConfig/antenna.ini"));
}
