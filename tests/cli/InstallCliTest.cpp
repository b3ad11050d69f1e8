// The programs as installed: antcorrcfg finds the demo data under PREFIX/share/antcorrcfg/data
// and its file mover and its update program beside itself; the host zelto finds the module under
// PREFIX/lib/antcorrcfg and, through it, the file mover beside itself.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Process.h"
#include "support/FixturePaths.h"
#include "support/Programs.h"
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
  const std::string module = prefix + "/lib/antcorrcfg/AntCorrCfg.so";
  for (const std::string& p : {bin + "antcorrcfg", bin + "antcorrcfg-update", bin + "AntCorrCfgAux",
                               bin + "make_store", bin + "antcorrplot", bin + "zelto", module,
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
  const std::string exported = root + "/Vendor/Shared/CustomConfig/antenna.ini";
  EXPECT_TRUE(fs::is_regular_file(exported));

  // check-updates runs in the installed antcorrcfg-update, which says that no server is set.
  const testsupport::CliRun check =
      testsupport::RunInGroup(bin + "antcorrcfg", {"check-updates", "--root", root});
  EXPECT_EQ(check.exitCode, 1) << check.err;
  EXPECT_NE(check.err.find("check-updates: no update server is set"), std::string::npos)
      << check.err;

  // Before, neither zelto nor the module was installed. The window's export, answered yes,
  // delivers through the same installed file mover.
  fs::remove(exported);
  const testsupport::CliRun z = testsupport::RunInGroup(
      "/usr/bin/env", {"QT_QPA_PLATFORM=offscreen", bin + "zelto", "--root", root, "--menu-command",
                       "32773", "--auto-answer", "--quit"});
  ASSERT_EQ(z.exitCode, 0) << z.out << z.err;
  EXPECT_NE(z.out.find("module loaded: " + module + "\n"), std::string::npos) << z.out;
  EXPECT_NE(z.out.find("WINDOWEDIT: 1"), std::string::npos) << z.out;
  EXPECT_NE(z.out.find("message box: データ出力が終了しました！"), std::string::npos) << z.out;
  EXPECT_TRUE(fs::is_regular_file(exported));
}
