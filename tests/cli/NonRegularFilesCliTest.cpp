// The real antcorrcfg against a FIFO, an endless device or a folder in the place of a file that
// opening the workspace reads: every command ends at once with a line naming the file and why,
// and nothing in the workspace changes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "cli/ExportDemo.h"
#include "support/Programs.h"
#include "support/TestSupport.h"
#include "support/TreeSnapshot.h"

using clitest::Describe;
using clitest::ExportDemo;
using testsupport::CliOptions;
using testsupport::CliRun;
using testsupport::RunCli;
using testsupport::SnapshotTimes;
using testsupport::SnapshotTree;
using testsupport::TreeSnapshot;

namespace {

namespace fs = std::filesystem;

enum class Planted { kFifo, kDevZeroLink, kFolder };

struct Kind {
  Planted planted;
  const char* name;
  std::string cause;  // what the line says after the file's name
};

// Puts p in the place of path (whatever was there goes).
void Plant(const std::string& path, Planted p) {
  std::error_code ec;
  fs::remove(path, ec);
  switch (p) {
    case Planted::kFifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
      break;
    case Planted::kDevZeroLink:
      ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0) << path;
      break;
    case Planted::kFolder:
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0) << path;
      break;
  }
}

}  // namespace

// Before, a FIFO there hung every command (export while holding the workspace lock), and the
// vendor's antenna.ini linked to /dev/zero was read until memory ran out.
TEST(NonRegularFilesCli, FileThatIsNoRegularFileEndsEveryCommandWithItsName) {
  const char* files[] = {
      "Zelto.ini",
      "registry.reg",
      "Config/AutoUpdate.ini",
      "Vendor/Shared/Config/antenna.ini",
      "Vendor/Shared/Config/receiver.ini",
      "Vendor/Shared/CustomConfig/antenna.ini",
  };
  const Kind kinds[] = {
      {Planted::kFifo, "a FIFO", "a FIFO, not a regular file"},
      {Planted::kDevZeroLink, "a link to /dev/zero", "a character device, not a regular file"},
      {Planted::kFolder, "a folder", std::strerror(EISDIR)},
  };
  ExportDemo demo;
  demo.Import();
  const std::string pristine = demo.dir.File("pristine");
  fs::copy(demo.root, pristine, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  for (const char* file : files) {
    for (const Kind& k : kinds) {
      SCOPED_TRACE(std::string(file) + " as " + k.name);
      // Each case starts from the same workspace, the imported one.
      fs::remove_all(demo.root);
      fs::copy(pristine, demo.root, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      const std::string path = demo.root + "/" + file;
      Plant(path, k.planted);
      const TreeSnapshot before = SnapshotTree(demo.root, SnapshotTimes::kCompared);
      for (const char* command : {"list", "export"}) {
        SCOPED_TRACE(command);
        CliOptions opt;
        opt.alarmSeconds = 60;
        const CliRun r = RunCli({command, "--root", demo.root}, opt);
        EXPECT_EQ(r.exitCode, 1) << Describe(r);
        EXPECT_NE(r.err.find("cannot read " + path + ": " + k.cause + "; nothing was done"),
                  std::string::npos)
            << Describe(r);
        EXPECT_EQ(SnapshotTree(demo.root, SnapshotTimes::kCompared), before)
            << "nothing in the workspace changes";
      }
    }
  }
}
