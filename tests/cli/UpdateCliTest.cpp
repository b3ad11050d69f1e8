// antcorrcfg update: against the demo update server in a fresh workspace, and against a
// server (or a workspace) that fails at each step in turn.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/FixturePaths.h"
#include "support/Programs.h"
#include "support/TestSupport.h"
#include "support/Workspace.h"
#include "update/LocalServer.h"

// Runs the antcorrcfg program as a child process and judges an update by its exit code, its two
// output streams and the files it leaves. The first tests start the demo server script, which
// writes the workspace's server settings itself; the later ones use ServedUpdate, which fills a
// folder with a catalogue and two data files and points a workspace at a LocalServer over it.
// Either way the server must be up before the settings are complete, because they hold its port,
// and Update runs last. A failing case breaks one thing between that set-up and the run, then
// checks which step is named and what became of the store.
extern char** environ;

using testsupport::CliRun;
using testsupport::RunCli;
using testsupport::WriteFile;

namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "Secret-Pass-1";

std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

// Both spellings are given because HTTP clients differ in which one they read; requests to the
// loopback server must not go through a proxy of the machine running the tests.
const std::vector<std::string> kNoProxy = {"NO_PROXY=127.0.0.1,localhost",
                                           "no_proxy=127.0.0.1,localhost"};

CliRun Update(const std::string& root) { return RunCli({"update", "--root", root}, {kNoProxy}); }

// scripts/demo_server.py as a child: it ends when its standard input closes.
class DemoServer {
 public:
  explicit DemoServer(const std::vector<std::string>& extra) {
    updatetest::KeepOffProxies();
    std::vector<std::string> args = {
        "python3", testsupport::SourceDir() + "/scripts/demo_server.py", "--until-stdin-closes"};
    args.insert(args.end(), extra.begin(), extra.end());
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, "python3", &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    if (rc != 0) throw std::runtime_error("python3 could not be started");
    FILE* f = fdopen(out[0], "r");
    char line[64] = {};
    const bool got = f && std::fgets(line, sizeof line, f) != nullptr;
    if (f) std::fclose(f);
    if (!got || std::sscanf(line, "PORT %d", &port_) != 1) {
      throw std::runtime_error("the demo server did not start");
    }
  }
  ~DemoServer() { End(); }
  DemoServer(const DemoServer&) = delete;
  DemoServer& operator=(const DemoServer&) = delete;

  // Closes its input and waits for its end; the exit status.
  int End() {
    if (pid_ < 0) return status_;
    close(stdin_);
    waitpid(pid_, &status_, 0);
    pid_ = -1;
    return status_;
  }
  pid_t Pid() const { return pid_; }
  int Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
  int status_ = -1;
};

// lstat does not follow links, so a symbolic link whose target is gone still counts as existing.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

TEST(UpdateCli, DemoServerBringsAFreshWorkspaceUpToTheCatalogue) {
  testsupport::ProgramWorkspace pw;
  const std::string portFile = pw.dir.File("port");
  DemoServer server({"--root", pw.root, "--configure", "--port-file", portFile});
  EXPECT_EQ(testsupport::ReadFile(portFile), std::to_string(server.Port()) + "\n");
  const std::string settings = testsupport::ReadFile(pw.root + "/AntCorrCfg.ini");
  EXPECT_NE(settings.find("BaseUrl=http://127.0.0.1:" + std::to_string(server.Port())),
            std::string::npos)
      << settings;
  struct stat st {};
  ASSERT_EQ(stat((pw.root + "/AntCorrCfg.ini").c_str(), &st), 0);
  // The mask drops the file type bits. The file holds the password, so its owner alone may read or
  // write it.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  const size_t at = settings.find("Password=");
  ASSERT_NE(at, std::string::npos);
  // "Password=" is 9 characters long and the value runs up to the carriage return. For
  // "Password=abc" at offset 0 the return is at 12, so the length is 12 - 0 - 9 = 3.
  const std::string password = settings.substr(at + 9, settings.find('\r', at) - at - 9);
  ASSERT_EQ(password.size(), 13u) << settings;

  const CliRun r = Update(pw.root);
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  for (int step = 1; step <= 7; ++step) {
    EXPECT_NE(r.out.find("step " + std::to_string(step) + "/7: "), std::string::npos) << r.out;
  }
  EXPECT_NE(r.out.find("update finished"), std::string::npos) << r.out;
  // The password taken from the settings must appear on neither stream, even though the update
  // uses it.
  EXPECT_EQ(r.out.find(password), std::string::npos);
  EXPECT_EQ(r.err.find(password), std::string::npos);

  const CliRun versions = RunCli({"versions", "--root", pw.root});
  ASSERT_EQ(versions.exitCode, 0) << Describe(versions);
  EXPECT_NE(versions.out.find("1.06"), std::string::npos) << versions.out;
  EXPECT_NE(versions.out.find("3.03"), std::string::npos) << versions.out;
  EXPECT_TRUE(Exists(pw.Custom() + "/antenna.ini"));
  bool pcv = false;
  // One table file of any name is enough, so the check does not depend on which antennas the
  // served data hold.
  for (const std::string& name : testsupport::NamesIn(pw.Custom())) {
    pcv = pcv || name.ends_with(".pcv");
  }
  EXPECT_TRUE(pcv) << "no PCV table file in " << pw.Custom();
  // Both downloads were removed from the temporary folder.
  EXPECT_FALSE(Exists(pw.root + "/Temp/JSIM_ANT.001"));
  EXPECT_FALSE(Exists(pw.root + "/Temp/Update.ini"));

  // The port file goes away when the script ends, so its absence can be checked only after this
  // call has waited for the child.
  const int status = server.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(Exists(portFile));
}

TEST(UpdateCli, DemoServerStopsByItsPidFile) {
  testsupport::ProgramWorkspace pw;
  const std::string pidFile = pw.dir.File("pid");
  DemoServer server({"--root", pw.root, "--configure", "--pid-file", pidFile});
  // The script is spawned directly, with no shell between, so the number it writes must be the one
  // posix_spawnp gave.
  EXPECT_EQ(testsupport::ReadFile(pidFile), std::to_string(server.Pid()) + "\n");
  const testsupport::CliRun stop = testsupport::RunInGroup(
      "/usr/bin/env", {"python3", testsupport::SourceDir() + "/scripts/demo_server.py", "--stop",
                       "--pid-file", pidFile});
  EXPECT_EQ(stop.exitCode, 0) << stop.err;
  // Still needed after the stop command: the server is a child of this test, and only its parent
  // can collect its exit status.
  const int status = server.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(Exists(pidFile));
}

TEST(UpdateCli, DemoServerWantsTheWorkspaceCredentials) {
  testsupport::ProgramWorkspace pw;
  DemoServer server({"--root", pw.root, "--configure"});
  // Another password than the workspace's is refused by the server: the catalogue step fails.
  const std::string path = pw.root + "/AntCorrCfg.ini";
  std::string settings = testsupport::ReadFile(path);
  const size_t at = settings.find("Password=");
  // Replaces just the value, up to the carriage return, so the line end and the other settings
  // stay as the script wrote them.
  settings.replace(at + 9, settings.find('\r', at) - at - 9, "Wrong-Pass-99");
  WriteFile(path, settings);
  // Gives the rewritten file the owner-only mode that the script's own settings file has.
  chmod(path.c_str(), 0600);
  const CliRun r = Update(pw.root);
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_NE(r.err.find("step 1 (catalogue)"), std::string::npos) << r.err;
  // 401 is the HTTP status for missing or wrong credentials; showing it lets a user tell a bad
  // password from a missing catalogue.
  EXPECT_NE(r.err.find("401"), std::string::npos) << r.err;
}

// A fresh workspace and a server on 127.0.0.1 that serves a catalogue naming the two data
// files of data/server under the given file names.
struct ServedUpdate {
  // The order of the members matters: served is built from pw, and server from served. Destruction
  // runs the other way, so the server goes before the folder it serves.
  testsupport::ProgramWorkspace pw;
  std::string served = pw.dir.File("served");
  updatetest::LocalServer server{
      updatetest::LocalServer::Options{served, "", "", std::string("upduser:") + kPassword}};

  explicit ServedUpdate(const std::string& jsimName = "JSIM_ANT.001",
                        const std::string& updateName = "Update.ini",
                        const std::string& jsimVersion = "1.06",
                        const std::string& updateVersion = "3.03") {
    WriteFile(served + "/UpdateData/GNSSData/GnssInfo.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AntennaPhaseCharacteristic>\n"
              " <Receiver><Version>3.12</Version></Receiver>\n"
              " <Antenna><Version>6.29</Version></Antenna>\n"
              " <JSIM_ANT><Version>" +
                  jsimVersion + "</Version><Url>" + server.Url("/auth/files/JSIM_ANT.001") +
                  "</Url><FileName>" + jsimName +
                  "</FileName></JSIM_ANT>\n"
                  " <UPDATE><Version>" +
                  updateVersion + "</Version><Url>" + server.Url("/auth/files/Update.ini") +
                  "</Url><FileName>" + updateName +
                  "</FileName></UPDATE>\n"
                  " <KorvaneCFGUpdate><Version>3.12</Version></KorvaneCFGUpdate>\n"
                  "</AntennaPhaseCharacteristic>\n");
    fs::create_directories(served + "/files");
    fs::copy_file(testsupport::SourceDir() + "/data/server/JSIM_ANT.001",
                  served + "/files/JSIM_ANT.001");
    fs::copy_file(testsupport::SourceDir() + "/data/server/Update.ini",
                  served + "/files/Update.ini");
    const std::string settings = pw.root + "/AntCorrCfg.ini";
    WriteFile(settings, "[UpdateServer]\r\nBaseUrl=" + server.Url("/auth") +
                            "\r\nUser=upduser\r\nPassword=" + kPassword + "\r\n");
    chmod(settings.c_str(), 0600);
  }
};

TEST(UpdateCli, CatalogueFileNamesCannotLeaveTheTemporaryFolder) {
  testsupport::TempDir outside;
  struct Case {
    const char* name;
    // Strings rather than character pointers, because the absolute names are built at run time
    // from the temporary folder's path.
    std::string jsim;
    std::string update;
    const char* step;  // named on stderr; null: the update finishes
  } cases[] = {
      {"parent references", "../../x", "../y", nullptr},
      {"absolute path", outside.File("x"), outside.File("y"), nullptr},
      {"drive and folders", "C:\\x\\y", "D:z", nullptr},
      {"JSIM name ..", "..", "Update.ini", "step 2 (download of the phase-characteristic data)"},
      {"JSIM name empty", "", "Update.ini", "step 2 (download of the phase-characteristic data)"},
      {"UPDATE name a folder", "JSIM_ANT.001", "sub/",
       "step 3 (download of the antenna update data)"},
      // Before, the antenna update file replaced the phase-characteristic file before its import.
      {"same name for both", "JSIM_ANT.001", "JSIM_ANT.001",
       "step 3 (download of the antenna update data)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own workspace and server, so files and request counts of one case cannot
    // affect the next.
    ServedUpdate u(c.jsim, c.update);
    const CliRun r = Update(u.pw.root);
    if (!c.step) {
      // Names with folders in front are accepted here; the checks after the branch show that the
      // folder part had no effect on where files were written.
      EXPECT_EQ(r.exitCode, 0) << Describe(r);
    } else {
      // The UPDATE cases name step 3, yet no data file at all may have been requested. Both names
      // must thus be judged before the first download, not each one just before its own.
      EXPECT_EQ(r.exitCode, 1) << Describe(r);
      EXPECT_NE(r.err.find(c.step), std::string::npos) << r.err;
      // A refused name is refused before any download is asked for.
      EXPECT_EQ(u.server.Hits("/auth/files/"), 0);
    }
    // Nothing was written beside the workspace or in the folder that absolute names give.
    EXPECT_EQ(testsupport::NamesIn(u.pw.dir.File("")),
              (std::vector<std::string>{"served", "zelto"}));
    EXPECT_TRUE(testsupport::NamesIn(outside.File("")).empty());
    // From the workspace's Temp folder "../../x" would land beside the workspace, which the
    // listing above catches; this looks for a file x one level lower, in the root itself.
    EXPECT_FALSE(Exists(u.pw.root + "/x"));
  }
}

TEST(UpdateCli, AFailingStepStopsTheUpdateAndTheStoreStillLoads) {
  struct Case {
    const char* name;
    const char* step;                                      // the step named on stderr
    std::function<void(const std::string& served)> serve;  // breaks what the server gives
    std::function<void(testsupport::ProgramWorkspace&)> arrange;
    bool holdStore;  // another program holds the store for writing during the run
  } cases[] = {
      {"catalogue missing",
       "step 1 (catalogue)",
       [](const std::string& served) { fs::remove(served + "/UpdateData/GNSSData/GnssInfo.xml"); },
       {},
       false},
      {"phase-characteristic file missing",
       "step 2 (download of the phase-characteristic data)",
       [](const std::string& served) { fs::remove(served + "/files/JSIM_ANT.001"); },
       {},
       false},
      {"antenna update file missing",
       "step 3 (download of the antenna update data)",
       [](const std::string& served) { fs::remove(served + "/files/Update.ini"); },
       {},
       false},
      {"store held by another program", "step 4 (restore)", {}, {}, true},
      // Before, a download that could not be read stopped only after the reset.
      {"phase-characteristic file unreadable",
       "step 2 (download of the phase-characteristic data)",
       [](const std::string& served) {
         WriteFile(served + "/files/JSIM_ANT.001", "this is not a phase-characteristic file\r\n");
       },
       {},
       false},
      {"staging folder unusable",
       "step 7 (export)",
       {},
       [](testsupport::ProgramWorkspace& pw) {
         fs::remove_all(pw.BinderTemp());
         WriteFile(pw.BinderTemp(), "a file where the staging folders belong\n");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServedUpdate u;
    testsupport::ProgramWorkspace& pw = u.pw;
    updatetest::LocalServer& server = u.server;
    const std::string& served = u.served;
    if (c.serve) c.serve(served);
    if (c.arrange) c.arrange(pw);
    const CliRun before = RunCli({"dump", "--root", pw.root});
    ASSERT_EQ(before.exitCode, 0) << Describe(before);

    sqlite3* db = nullptr;
    if (c.holdStore) {
      ASSERT_EQ(sqlite3_open(pw.Store().c_str(), &db), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    const CliRun r = Update(pw.root);
    if (db) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find(c.step), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("update finished"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find(kPassword), std::string::npos);
    if (c.serve && std::string(c.name).ends_with("missing") &&
        std::string(c.step).starts_with("step 2")) {
      // The antenna update file is not asked for after the first download failed.
      EXPECT_EQ(server.Hits("/auth/files/Update.ini"), 0);
    }
    const CliRun after = RunCli({"versions", "--root", pw.root});
    EXPECT_EQ(after.exitCode, 0) << Describe(after);
    if (std::string(c.step) < "step 4") {
      // Nothing was changed before the restore.
      EXPECT_EQ(RunCli({"dump", "--root", pw.root}).out, before.out);
    }
  }
}

// Before, the export's warnings of an update came on one line joined with "; ". A served file
// whose entry names collide gives one warning per PCV table file written under another name,
// each on its own line.
// The file-error message of a download that cannot be created comes on stderr, as it came
// when the transfer showed it itself, before the line that stops the update.
TEST(UpdateCli, ADownloadThatCannotBeCreatedSaysWhichFileAndWhy) {
  ServedUpdate u;
  const std::string temp = u.pw.root + "/Temp";
  fs::remove_all(temp);
  WriteFile(temp, "a file where the temporary folder belongs\n");
  const CliRun r = Update(u.pw.root);
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  const std::string said = "ファイル「" + temp +
                           "/JSIM_ANT.001」を作成できませんでした。\n"
                           "パスの途中にフォルダでないものがあります。\n"
                           "antcorrcfg: update stopped at step 2 (download of the "
                           "phase-characteristic data): " +
                           temp + "/JSIM_ANT.001: cannot be created: Not a directory\n";
  EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
  EXPECT_EQ(u.server.Hits("/auth/files/Update.ini"), 0);
}

TEST(UpdateCli, ExportWarningsOfTheUpdateComeOneALine) {
  ServedUpdate u;
  fs::copy_file(testsupport::FixturePath("exportpcv", "colliding_names.001"),
                u.served + "/files/JSIM_ANT.001", fs::copy_options::overwrite_existing);
  const CliRun r = Update(u.pw.root);
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.out.find("update finished"), std::string::npos) << r.out;
  std::vector<std::string> lines;
  for (size_t at = 0; at < r.err.size();) {
    const size_t end = std::min(r.err.find('\n', at), r.err.size());
    lines.push_back(r.err.substr(at, end - at));
    at = end + 1;
  }
  for (const char* said : {"AB/C1 is written as ABC1~2.pcv", "ABC.1 is written as ABC1~3.pcv",
                           "X Y is written as X_Y~2.pcv"}) {
    SCOPED_TRACE(said);
    size_t found = 0;
    for (const std::string& line : lines) {
      if (line.find(said) == std::string::npos) continue;
      ++found;
      EXPECT_EQ(line.rfind("antcorrcfg: warning: ", 0), 0u) << line;
      EXPECT_EQ(line.find("; the "), std::string::npos) << "one warning a line: " << line;
    }
    EXPECT_EQ(found, 1u) << r.err;
  }
}

TEST(UpdateCli, NewerInstalledDataAreReplacedOnlyWithForce) {
  ServedUpdate u;
  const CliRun first = Update(u.pw.root);
  ASSERT_EQ(first.exitCode, 0) << Describe(first);
  // The catalogue now offers an older phase-characteristic file than the one installed.
  const std::string catalogue = u.served + "/UpdateData/GNSSData/GnssInfo.xml";
  std::string text = testsupport::ReadFile(catalogue);
  const size_t at = text.find("<Version>1.06</Version>");
  ASSERT_NE(at, std::string::npos);
  // 23 is the length of the element searched for: 9 for the opening tag, 4 for the number and 10
  // for the closing tag. The new text is as long, so the rest of the catalogue is unchanged.
  text.replace(at, 23, "<Version>1.04</Version>");
  WriteFile(catalogue, text);
  // Taken after the first update, so the refused run is compared with the newer data installed and
  // not with a fresh workspace.
  const std::string before = RunCli({"dump", "--root", u.pw.root}).out;

  const CliRun refused = Update(u.pw.root);
  EXPECT_EQ(refused.exitCode, 1) << Describe(refused);
  EXPECT_NE(refused.err.find("step 1 (catalogue)"), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
  // The refusal comes at the catalogue step, before the restore, so the whole store must read as
  // it did.
  EXPECT_EQ(RunCli({"dump", "--root", u.pw.root}).out, before);

  const CliRun forced = RunCli({"update", "--force", "--root", u.pw.root}, {kNoProxy});
  EXPECT_EQ(forced.exitCode, 0) << Describe(forced);
}

// Before, a served file that an import would refuse was imported after the reset: the entries
// after a long line were gone, an error page for Update.ini cleared the update version, and
// the update reported success. Each stops the update before anything changes, naming the
// downloaded file, the line and the reason; a file whose reading stops after its last entry
// is imported, and its warning reaches the command line.
TEST(UpdateCli, ServedFilesThatAnImportWouldRefuseStopBeforeAnythingChanges) {
  struct Case {
    const char* name;
    const char* served;  // the fixture served in place of one of the files
    const char* file;    // which: "JSIM_ANT.001" or "Update.ini"
    const char* step;    // null: the update finishes
    const char* says;    // on stderr after "FILE: " (FILE the download)
  } cases[] = {
      {"phase-characteristic file cut at a long line before entries",
       "line_too_long_in_entries.001", "JSIM_ANT.001",
       "step 2 (download of the phase-characteristic data)",
       "line 21: reading stopped at this line, which is longer than 127 characters, before 1 "
       "entry that the rest of the file holds (at line 25)"},
      {"phase-characteristic file of only a header", "only_header.001", "JSIM_ANT.001",
       "step 2 (download of the phase-characteristic data)",
       "no entry follows the header at line 1"},
      {"antenna update file that is an HTML page", "update_html_page.ini", "Update.ini",
       "step 3 (download of the antenna update data)",
       "not an antenna update file: it holds neither a Version in [AntDatabaseInfo] nor an "
       "antenna section named through [AntennaGroup], and its line 1 is no ini line"},
      {"antenna update file without a version or an antenna",
       "update_without_version_or_antennas.ini", "Update.ini",
       "step 3 (download of the antenna update data)", "not an antenna update file"},
      {"phase-characteristic file whose last entry is cut short", "truncated_last_entry.001",
       "JSIM_ANT.001", nullptr,
       "line 18: the entry ABC-100 has 22 of the 22 numbers its L1 columns define and 17 of the "
       "22 of L2; the missing ones stay 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServedUpdate u;
    fs::copy_file(testsupport::FixturePath("importpcv", c.served), u.served + "/files/" + c.file,
                  fs::copy_options::overwrite_existing);
    const std::string download = u.pw.root + "/Temp/" + c.file;
    const CliRun before = RunCli({"dump", "--root", u.pw.root});
    ASSERT_EQ(before.exitCode, 0) << Describe(before);

    const CliRun r = Update(u.pw.root);
    const std::string said = download + ": " + c.says;
    EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;
    if (c.step == nullptr) {
      EXPECT_EQ(r.exitCode, 0) << Describe(r);
      EXPECT_NE(r.err.find("antcorrcfg: warning: " + said), std::string::npos) << r.err;
      EXPECT_NE(r.out.find("update finished"), std::string::npos) << r.out;
      continue;
    }
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find("update stopped at " + std::string(c.step) +
                         ": the downloaded file cannot be imported: " + download + ": "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("; nothing was changed"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("step 4/7"), std::string::npos) << "the reset began: " << r.out;
    EXPECT_EQ(RunCli({"dump", "--root", u.pw.root}).out, before.out);
    // The download stays where the user can look at it.
    EXPECT_TRUE(Exists(download));
  }
}

// Before, the update printed the catalogue's versions as the ones installed, also when the
// files served were older. It prints what the store holds after the imports, and warns of
// each file whose own version is not the catalogue's.
TEST(UpdateCli, TheVersionsPrintedAreThoseInstalled) {
  ServedUpdate u("JSIM_ANT.001", "Update.ini", "1.07", "3.04");
  const CliRun r = Update(u.pw.root);
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.out.find("update finished: phase-characteristic data 1.06, antenna update data "
                       "3.03 installed, exported to "),
            std::string::npos)
      << r.out;
  for (const std::string& said :
       {"antcorrcfg: warning: " + u.pw.root +
            "/Temp/JSIM_ANT.001: the file's own version is 1.06, the catalogue's 1.07; the "
            "file's is what gets installed\n",
        "antcorrcfg: warning: " + u.pw.root +
            "/Temp/Update.ini: the file's own version is 3.03, the catalogue's 3.04; the file's "
            "is what gets installed\n"}) {
    EXPECT_NE(r.err.find(said), std::string::npos) << said << r.err;
  }
  const CliRun versions = RunCli({"versions", "--root", u.pw.root});
  ASSERT_EQ(versions.exitCode, 0) << Describe(versions);
  EXPECT_NE(versions.out.find("\t1.06 issued "), std::string::npos) << versions.out;
  EXPECT_NE(versions.out.find("\t3.03\t"), std::string::npos) << versions.out;
}

// Before, "update stopped at step 7 (export)" did not say that the antenna data had already
// been reset and both files imported. The stop says what the workspace holds and that a rerun
// recovers, and a rerun once the staging folder is usable again does.
TEST(UpdateCli, AStopAfterTheResetSaysWhatTheWorkspaceHoldsAndARerunRecovers) {
  ServedUpdate u;
  // A file where the export's staging folders belong: the export fails after both imports.
  const std::string staging = u.pw.BinderTemp();
  fs::remove_all(staging);
  WriteFile(staging, "a file where the staging folders belong\n");

  const CliRun r = Update(u.pw.root);
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  for (const char* said :
       {"update stopped at step 7 (export): ",
        "the antenna data had already been reset to the data as installed and saved, which "
        "discarded earlier changes; the antenna update data (3.03) and the phase-characteristic "
        "data (1.06) were imported and saved, but nothing was exported, so the custom folder "
        "keeps its earlier files; once the cause is mended, a rerun of update recovers\n"}) {
    EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;
  }
  const CliRun versions = RunCli({"versions", "--root", u.pw.root});
  EXPECT_NE(versions.out.find("\t3.03\t"), std::string::npos) << versions.out;
  EXPECT_FALSE(Exists(u.pw.Custom() + "/antenna.ini"));

  fs::remove(staging);
  fs::create_directory(staging);
  const CliRun again = Update(u.pw.root);
  EXPECT_EQ(again.exitCode, 0) << Describe(again);
  EXPECT_TRUE(Exists(u.pw.Custom() + "/antenna.ini"));
}
