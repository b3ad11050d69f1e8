// The real antcorrcfg rewriting a workspace file beside temporaries that earlier writes of it
// left: those of a writer that is gone are removed, those of a running one stay.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/ExportDemo.h"
#include "support/Programs.h"
#include "support/TestSupport.h"

using clitest::Describe;
using clitest::ExportDemo;
using testsupport::CliRun;
using testsupport::RunCli;
using testsupport::WriteFile;

namespace fs = std::filesystem;

// Before, the temporary of a write killed before its rename (".GpsAntenna.imd.XXXXXX" and the
// like) stayed beside the file for ever.
TEST(LeftoversCli, RewriteRemovesTemporariesOfWritersThatAreGone) {
  // A process that has ended and been reaped: its id names no process now.
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  // This test's own process runs while the program writes.
  const std::string deadId = std::to_string(dead);
  const std::string liveId = std::to_string(getpid());
  struct Case {
    const char* name;
    const char* file;  // below the workspace root
    std::vector<std::string> command;
  } cases[] = {
      {"version file, by an import",
       "CommonData/GpsAntenna.imd",
       {"import-jsim", "--root", "", ExportDemo::WorkedExample()}},
      {"registry, by a forced init-workspace",
       "registry.reg",
       {"init-workspace", "--root", "", "--force"}},
      {"custom antenna.ini, by a direct export",
       "Vendor/Shared/CustomConfig/antenna.ini",
       {"export", "--root", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportDemo demo;
    demo.Import();
    demo.HostSettings(true);
    const fs::path file = fs::path(demo.root) / c.file;
    const std::string folder = file.parent_path().string();
    const std::string base = file.filename().string();
    const std::string deadTemporary = folder + "/." + base + "." + deadId + ".aB3xYz";
    const std::string liveTemporary = folder + "/." + base + "." + liveId + ".aB3xYz";
    WriteFile(deadTemporary, "left by a killed write");
    WriteFile(liveTemporary, "being written");
    std::vector<std::string> args = c.command;
    args[2] = demo.root;
    const CliRun r = RunCli(args);
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_TRUE(fs::is_regular_file(file)) << "the file was written";
    EXPECT_FALSE(fs::exists(deadTemporary)) << "the leftover of a writer that is gone goes";
    EXPECT_TRUE(fs::exists(liveTemporary)) << "the temporary of a running writer stays";
    // Nothing else is left beside the file but the running writer's temporary.
    for (const std::string& n : clitest::HiddenIn(folder)) {
      if (n.rfind("." + base + ".", 0) == 0) {
        EXPECT_EQ(folder + "/" + n, liveTemporary);
      }
    }
  }
}
