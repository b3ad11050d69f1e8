// The real antcorrcfg against links planted in a workspace and a careless umask: nothing outside
// the workspace changes (content, bits, owner), links in a written file's place are replaced by
// regular files, and nothing the program makes is writable by group or others.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/FixturePaths.h"
#include "support/Programs.h"
#include "support/TestSupport.h"
#include "support/TreeSnapshot.h"
#include "support/Workspace.h"

using testsupport::CliOptions;
using testsupport::CliRun;
using testsupport::EntryOf;
using testsupport::ReadFile;
using testsupport::RunCli;
using testsupport::TempDir;
using testsupport::TreeEntry;
using testsupport::WriteFile;

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

// A file outside the workspace that a link in the workspace points at: read-only and, when we
// are root, owned by nobody, so that bits or an owner taken from it would show.
struct Planted {
  std::string target;
  TreeEntry before;
};

Planted PlantLink(const TempDir& outside, const std::string& linkPath, const std::string& bytes) {
  Planted p;
  // Named after the whole link path, so that links of one name in two folders differ.
  std::string name = linkPath;
  for (char& ch : name) {
    if (ch == '/') ch = '_';
  }
  p.target = outside.File(name);
  WriteFile(p.target, bytes);
  chmod(p.target.c_str(), 0444);
  if (geteuid() == 0 && chown(p.target.c_str(), kNobody, kNobody) != 0) {
    ADD_FAILURE() << "cannot give " << p.target << " to nobody";
  }
  std::error_code ec;
  fs::remove(linkPath, ec);
  if (symlink(p.target.c_str(), linkPath.c_str()) != 0) ADD_FAILURE() << "cannot link " << linkPath;
  p.before = EntryOf(p.target);
  return p;
}

void ExpectUntouched(const Planted& p) {
  const TreeEntry now = EntryOf(p.target);
  EXPECT_TRUE(now.IsFile()) << p.target;
  // Compared whole, not printed: a store written through the link would flood the log.
  EXPECT_TRUE(now.data == p.before.data)
      << p.target << " changed: " << now.data.size() << " bytes, were " << p.before.data.size();
  EXPECT_EQ(now.mode, p.before.mode) << p.target;
  EXPECT_EQ(now.uid, p.before.uid) << p.target;
  EXPECT_EQ(now.gid, p.before.gid) << p.target;
}

// A demo workspace made by the program, with the worked example's phase data imported.
struct LinkDemo : testsupport::ProgramWorkspace {
  explicit LinkDemo(const CliOptions& opt = {}) : ProgramWorkspace(opt) {}
  CliRun Import(const CliOptions& opt = {}) const {
    return RunCli({"import-jsim", "--root", root,
                   testsupport::FixturePath("exportpcv", "worked_example.001")},
                  opt);
  }
  void Direct(bool bDirect) const { HostSettings(bDirect); }
};

// Before, a link named antenna.ini in the custom folder made the direct export chmod the file
// it points at (0444 to 0644) and give the new antenna.ini that file's owner.
TEST(LinksCli, DirectExportReplacesLinksAndLeavesTheirTargets) {
  struct Case {
    const char* name;
    const char* file;  // in the custom folder
    bool bReplaced;    // else passed over: a vendor table file already there is never replaced
  };
  const Case cases[] = {
      {"antenna.ini", "antenna.ini", true},
      {"PCV table file", "ABC-100.pcv", true},
      {"vendor table file", "DEF0024.tbl", false},
  };
  LinkDemo demo;
  const CliRun imported = demo.Import();
  ASSERT_EQ(imported.exitCode, 0) << Describe(imported);
  demo.Direct(true);
  TempDir outside;
  std::vector<Planted> planted;
  for (const Case& c : cases) {
    planted.push_back(PlantLink(outside, demo.Custom() + "/" + c.file, "outside\r\n"));
  }
  const CliRun r = RunCli({"export", "--root", demo.root});
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ExpectUntouched(planted[i]);
    const TreeEntry now = EntryOf(demo.Custom() + "/" + c.file);
    if (!c.bReplaced) {
      EXPECT_TRUE(now.IsLink());
      continue;
    }
    EXPECT_TRUE(now.IsFile()) << "the link is replaced by the exported file";
    EXPECT_EQ(now.mode, 0644u);
    EXPECT_EQ(now.uid, geteuid()) << "the owner is never taken from the link's target";
    EXPECT_NE(now.data, "outside\r\n");
  }
}

// Before, the version file and the registry were rewritten through a link with its target's
// bits and owner, and the version file carried the target's content into a file readable by all.
TEST(LinksCli, WorkspaceFilesBehindLinksAreReplacedNotFollowed) {
  LinkDemo demo;
  TempDir outside;
  // Without the recorded custom folder the registry is rewritten by the next command.
  std::string registry = ReadFile(demo.root + "/registry.reg");
  const size_t custom = registry.find("[HKEY_LOCAL_MACHINE\\Software\\Korvane\\CustomConfigFiles]");
  ASSERT_NE(custom, std::string::npos) << registry;
  registry.erase(custom);
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;
    const char* expected;  // what the rewritten file holds
  };
  const Case cases[] = {
      {"version file", "CommonData/GpsAntenna.imd", "[Secret]\r\nKey=outside\r\n", "[JSIM_ANT]"},
      {"registry", "registry.reg", registry, "CustomConfigFilesLocation"},
  };
  std::vector<Planted> planted;
  for (const Case& c : cases)
    planted.push_back(PlantLink(outside, demo.root + "/" + c.file, c.bytes));

  const CliRun r = demo.Import();
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ExpectUntouched(planted[i]);
    const TreeEntry now = EntryOf(demo.root + "/" + c.file);
    EXPECT_TRUE(now.IsFile()) << "the link is replaced by a regular file";
    EXPECT_EQ(now.uid, geteuid());
    EXPECT_EQ(now.mode, 0644u);
    EXPECT_NE(now.data.find(c.expected), std::string::npos) << now.data;
    EXPECT_EQ(now.data.find("Secret"), std::string::npos) << "nothing read through the link";
  }
}

// A working store that is a link would have every save change what it points at.
TEST(LinksCli, AStoreThatIsALinkIsRefused) {
  LinkDemo demo;
  TempDir outside;
  const std::string store = demo.root + "/CommonData/GpsAntenna.mdb";
  const std::string copy = outside.File("GpsAntenna.mdb");
  fs::copy_file(store, copy);
  const std::string bytes = ReadFile(copy);
  fs::remove(store);
  ASSERT_EQ(symlink(copy.c_str(), store.c_str()), 0);
  const CliRun r = demo.Import();
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_NE(r.err.find(store), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("symbolic link"), std::string::npos) << r.err;
  EXPECT_TRUE(ReadFile(copy) == bytes) << "the store the link points at changed";
}

// Before, init-workspace --force copied the seed through links it found (overwriting what they
// point at) and chmod'ed the settings' link target to 0600.
TEST(LinksCli, InitWorkspaceReplacesPlantedLinks) {
  struct Case {
    const char* name;
    const char* file;
    unsigned mode;
  };
  const Case cases[] = {
      {"module settings", "AntCorrCfg.ini", 0600},
      {"host settings", "Zelto.ini", 0644},
      {"registry", "registry.reg", 0644},
      {"auto-update settings", "Config/AutoUpdate.ini", 0644},
      {"working store", "CommonData/GpsAntenna.mdb", 0644},
      {"pristine store", "SystemData/SysJkn/GpsAntenna.mdb", 0444},
  };
  TempDir dir;
  TempDir outside;
  const std::string root = dir.File("zelto");
  std::vector<Planted> planted;
  for (const Case& c : cases) {
    const std::string path = root + "/" + c.file;
    fs::create_directories(fs::path(path).parent_path());
    planted.push_back(PlantLink(outside, path, std::string("outside ") + c.name + "\r\n"));
  }
  const CliRun r = RunCli({"init-workspace", "--force", "--root", root});
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ExpectUntouched(planted[i]);
    const TreeEntry now = EntryOf(root + "/" + c.file);
    EXPECT_TRUE(now.IsFile()) << "the link is replaced by the seeded file";
    EXPECT_EQ(now.mode, c.mode);
    EXPECT_EQ(now.uid, geteuid());
  }
}

// A port on 127.0.0.1 that nothing listens on: the check fails at once, after making its
// temporary file.
int ClosedLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  if (fd >= 0) close(fd);
  return port;
}

// Before, under umask 000 every folder the programs made was 0777, so that another user could
// swap a store or slip a file into the staging folder.
TEST(LinksCli, NothingMadeUnderUmaskZeroIsWritableByOthers) {
  CliOptions careless;
  careless.fileModeMask = 0;
  LinkDemo demo(careless);
  CliRun r = demo.Import(careless);
  ASSERT_EQ(r.exitCode, 0) << Describe(r);

  struct Step {
    const char* name;
    const char* removed;  // a folder of the workspace removed first, for the step to make
    std::vector<std::string> args;
    bool bDirect;
    int exitCode;
  };
  const int port = ClosedLoopbackPort();
  ASSERT_GT(port, 0);
  const Step steps[] = {
      {"staged export", nullptr, {"export"}, false, 0},
      {"direct export making the custom folder", "Vendor/Shared/CustomConfig", {"export"}, true, 0},
      // The update check reads the catalogue into memory: it makes no folder of its own.
      {"update check", nullptr, {"check-updates"}, false, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.removed != nullptr) fs::remove_all(demo.root + "/" + s.removed);
    demo.Direct(s.bDirect);
    const std::string settings = demo.root + "/AntCorrCfg.ini";
    WriteFile(settings, "[UpdateServer]\r\nBaseUrl=http://127.0.0.1:" + std::to_string(port) +
                            "/\r\nUser=\r\nPassword=\r\nCaBundle=\r\n");
    chmod(settings.c_str(), 0600);
    std::vector<std::string> args = s.args;
    args.insert(args.end(), {"--root", demo.root});
    r = RunCli(args, careless);
    EXPECT_EQ(r.exitCode, s.exitCode) << Describe(r);
  }
  demo.Direct(false);  // the test's own write of Zelto.ini is no part of what is checked

  const std::pair<const char*, unsigned> exact[] = {
      {"", 0755},
      {"Temp", 0700},
      {"BinderTemp", 0700},
      {"CommonData", 0755},
      {"Vendor/Shared/CustomConfig", 0755},
      {"AntCorrCfg.ini", 0600},
      {"CommonData/GpsAntenna.mdb", 0644},
      {"SystemData/SysJkn/GpsAntenna.mdb", 0444},
      {"Vendor/Shared/CustomConfig/antenna.ini", 0644},
      {"Vendor/Shared/CustomConfig/ABC-100.pcv", 0644},
  };
  for (const auto& [file, mode] : exact) {
    EXPECT_EQ(EntryOf(demo.root + "/" + file).mode, mode) << file;
  }
  size_t seen = 0;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(demo.root)) {
    ++seen;
    EXPECT_EQ(EntryOf(e.path().string()).mode & 022u, 0u)
        << e.path() << " is writable by group or others";
  }
  EXPECT_GT(seen, 20u);
}

// A direct export that outgrows a file-size limit names antenna.ini, keeps the old one and
// leaves no .antenna.ini.XXXXXX behind.
TEST(LinksCli, FailedDirectExportLeavesNoTemporaryAndTheOldFile) {
  LinkDemo demo;
  CliRun r = demo.Import();
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  demo.Direct(true);
  r = RunCli({"export", "--root", demo.root});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const std::string ini = demo.Custom() + "/antenna.ini";
  // Changed since, so that the export must write it anew (one it holds already it leaves).
  WriteFile(ini, ReadFile(ini) + "; changed since\r\n");
  const std::string before = ReadFile(ini);

  CliOptions limited;
  limited.fileSizeLimit = 4000;  // antenna.ini outgrows it, a PCV table file does not
  r = RunCli({"export", "--root", demo.root}, limited);
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  // The files are written into the folder's next content beside it, so the message names
  // that antenna.ini; the folder itself keeps its old one.
  EXPECT_NE(r.err.find("antenna.ini: File too large"), std::string::npos) << Describe(r);
  EXPECT_EQ(ReadFile(ini), before);
  for (const std::string& folder :
       {demo.Custom(), fs::path(demo.Custom()).parent_path().string()}) {
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
      EXPECT_NE(e.path().filename().string()[0], '.') << e.path() << " left behind";
    }
  }
}

}  // namespace
