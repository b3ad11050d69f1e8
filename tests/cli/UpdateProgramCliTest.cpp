// The update commands run in antcorrcfg-update, which antcorrcfg starts in its place: the other
// commands load neither the transfer nor the XML library, the update commands work through
// antcorrcfg as before, and without the program beside it they say which program is missing.
// The dynamic loader itself (LD_DEBUG=files) names every library a run loads, the update
// program's among them, since it runs in the same process.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/FixturePaths.h"
#include "support/Programs.h"
#include "support/TestSupport.h"
#include "update/LocalServer.h"

namespace fs = std::filesystem;
using testsupport::CliRun;
using testsupport::RunCli;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

constexpr const char* kLoaderTrace = "LD_DEBUG=files";

std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

// The libraries the loader's trace on stderr says it loaded ("file=libsqlite3.so.0 [0]; ...").
std::set<std::string> LoadedLibraries(const std::string& err) {
  std::set<std::string> loaded;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find("file=");
    if (at == std::string::npos) continue;
    const size_t begin = at + 5;
    loaded.insert(line.substr(begin, line.find_first_of(" \t", begin) - begin));
  }
  return loaded;
}

// The loaded libraries of the transfers and the catalogue's XML, with what only they need.
std::vector<std::string> TransferLibraries(const std::set<std::string>& loaded) {
  std::vector<std::string> found;
  for (const std::string& lib : loaded) {
    for (const char* prefix : {"libcurl", "libxml2", "libssl", "libcrypto", "libgnutls", "libicu",
                               "libnghttp2", "libssh2", "libgssapi", "libldap"}) {
      if (lib.starts_with(prefix)) found.push_back(lib);
    }
  }
  return found;
}

bool Loaded(const std::set<std::string>& loaded, const std::string& prefix) {
  for (const std::string& lib : loaded) {
    if (lib.starts_with(prefix)) return true;
  }
  return false;
}

// The lines of a CLI11 help after its "Subcommands:" heading.
std::vector<std::string> CommandLines(const std::string& help) {
  std::vector<std::string> lines;
  std::istringstream in(help);
  bool listed = false;
  for (std::string line; std::getline(in, line);) {
    if (listed && !line.empty()) lines.push_back(line);
    if (line == "Subcommands:") listed = true;
  }
  return lines;
}

}  // namespace

// Every command loaded libcurl, libxml2 and 33 libraries they need, which only check-updates
// and update use.
TEST(UpdateProgramCli, CommandsThatTransferNothingLoadNoTransferLibrary) {
  TempDir dir;
  const std::string root = dir.File("zelto");
  const CliRun made = RunCli({"init-workspace", "--root", root});
  ASSERT_EQ(made.exitCode, 0) << Describe(made);
  struct Case {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"versions", {"versions", "--root", root}},
      {"list", {"list", "--root", root}},
      {"dump", {"dump", "--root", root}},
      {"help", {"--help"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = RunCli(c.args, {{kLoaderTrace}});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const std::set<std::string> loaded = LoadedLibraries(r.err);
    // The store's library shows that the trace was read at all.
    EXPECT_TRUE(Loaded(loaded, "libsqlite3")) << r.err;
    EXPECT_EQ(TransferLibraries(loaded), std::vector<std::string>{}) << r.err;
  }
}

TEST(UpdateProgramCli, CheckUpdatesRunsInTheUpdateProgramThroughAntcorrcfg) {
  TempDir dir;
  const std::string root = dir.File("zelto");
  const std::string served = dir.File("served");
  WriteFile(served + "/UpdateData/GNSSData/GnssInfo.xml",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AntennaPhaseCharacteristic>\n"
            " <Receiver><Version>3.11</Version></Receiver>\n"
            " <Antenna><Version>6.29</Version></Antenna>\n"
            " <JSIM_ANT><Version>2024.06</Version></JSIM_ANT>\n"
            " <UPDATE><Version>1.5</Version></UPDATE>\n"
            " <KorvaneCFGUpdate><Version>3.12</Version></KorvaneCFGUpdate>\n"
            "</AntennaPhaseCharacteristic>\n");
  updatetest::LocalServer server({served, "", "", "upduser:Secret-Pass-1"});
  const CliRun made = RunCli({"init-workspace", "--root", root});
  ASSERT_EQ(made.exitCode, 0) << Describe(made);
  const std::string settings = root + "/AntCorrCfg.ini";
  WriteFile(settings, "[UpdateServer]\r\nBaseUrl=" + server.Url("/auth") +
                          "\r\nUser=upduser\r\nPassword=Secret-Pass-1\r\n");
  chmod(settings.c_str(), 0600);

  // --root before the command: the update program is given the arguments as they were.
  const CliRun r =
      RunCli({"--root", root, "check-updates"},
             {{kLoaderTrace, "NO_PROXY=127.0.0.1,localhost", "no_proxy=127.0.0.1,localhost"}});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.out.rfind("catalogue " + server.Url("/auth/"), 0), 0u) << r.out;
  EXPECT_NE(r.out.find("older: update available"), std::string::npos) << r.out;
  const std::set<std::string> loaded = LoadedLibraries(r.err);
  EXPECT_TRUE(Loaded(loaded, "libcurl")) << r.err;
  EXPECT_TRUE(Loaded(loaded, "libxml2")) << r.err;
  EXPECT_NE(r.err.find(testsupport::ProgramsDir() + "/antcorrcfg-update"), std::string::npos)
      << r.err;
}

TEST(UpdateProgramCli, WithoutTheUpdateProgramTheUpdateCommandsNameIt) {
  TempDir dir;
  const std::string bin = dir.File("bin");
  fs::create_directories(bin);
  fs::copy_file(testsupport::CliPath(), bin + "/antcorrcfg");
  const std::string root = dir.File("zelto");
  const CliRun made = RunCli({"init-workspace", "--root", root});
  ASSERT_EQ(made.exitCode, 0) << Describe(made);
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* command;
  } cases[] = {
      {"check", {"check-updates", "--root", root}, "check-updates"},
      {"update after the root", {"--root", root, "update", "--force"}, "update"},
      {"help of update", {"update", "--help"}, "update"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = testsupport::RunInGroup(bin + "/antcorrcfg", c.args);
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "antcorrcfg: " + std::string(c.command) +
                         ": cannot start the program of the update commands: " + bin +
                         "/antcorrcfg-update: No such file or directory\n");
  }
  // The other commands do not need it.
  const CliRun versions =
      testsupport::RunInGroup(bin + "/antcorrcfg", {"versions", "--root", root});
  EXPECT_EQ(versions.exitCode, 0) << Describe(versions);
}

// antcorrcfg lists the update commands itself; their summaries must stay those of the program
// that runs them.
TEST(UpdateProgramCli, HelpListsTheUpdateCommandsAsTheirProgramDoes) {
  const CliRun ours = RunCli({"--help"});
  ASSERT_EQ(ours.exitCode, 0) << Describe(ours);
  const CliRun helper =
      testsupport::RunInGroup(testsupport::ProgramsDir() + "/antcorrcfg-update", {"--help"});
  ASSERT_EQ(helper.exitCode, 0) << Describe(helper);
  const std::vector<std::string> listed = CommandLines(ours.out);
  const std::vector<std::string> theirs = CommandLines(helper.out);
  ASSERT_EQ(theirs.size(), 2u) << helper.out;
  for (const std::string& line : theirs) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), line), listed.end()) << line << "\nnot in\n"
                                                                           << ours.out;
  }
}
