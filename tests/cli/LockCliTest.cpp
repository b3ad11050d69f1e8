/*
 * Runs the real program against a workspace whose lock is held by the test process, replaced by a
 * planted link or FIFO, or contended by several commands at once. The helpers tie both sides to
 * one root: the test locks it through the host library while child processes get it as --root. How
 * long a child waits for the lock is set by an environment variable, so a test can choose between
 * a quick refusal and a patient wait. The last test checks outcomes instead of timing, by
 * comparing the final tables with those of sequential runs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <thread>

#include "host/WorkspaceLock.h"
#include "support/FixturePaths.h"
#include "support/Programs.h"
#include "support/TestSupport.h"
#include "support/TreeSnapshot.h"
#include "support/Workspace.h"

using testsupport::CliOptions;
using testsupport::CliRun;
using testsupport::ReadFile;
using testsupport::RunCli;
using testsupport::TempDir;

namespace fs = std::filesystem;

namespace {

std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

std::string Sample(const char* name) { return testsupport::SamplePath(name); }

// Counts newline characters, so a last line without one is not counted: a result of 1 means
// exactly one line break.
size_t Lines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

constexpr const char* kInUse = "is in use by another program";

// The lock taken in the test and the program started by Run must name the same directory, or they
// would never meet; hence ws.root is copied from the root that Run passes.
struct LockWorkspace : testsupport::ProgramWorkspace {
  host::Workspace ws;
  LockWorkspace() { ws.root = root; }
  std::string Working() const { return root + "/CommonData/GpsAntenna.mdb"; }
  std::string Imd() const { return root + "/CommonData/GpsAntenna.imd"; }
  CliRun Run(std::vector<std::string> args, const CliOptions& opt = {}) const {
    args.insert(args.end(), {"--root", root});
    return RunCli(args, opt);
  }
};

// Keeps each expected refusal quick: the holder does not let go while these commands run, so a
// longer wait would only slow the test.
CliOptions ShortWait() {
  CliOptions opt;
  opt.env = {"ANTCORRCFG_LOCK_WAIT_MS=100"};
  return opt;
}

}  // namespace

// Before, nothing kept two programs from changing one workspace at the same time.
TEST(LockCli, ChangingCommandsRefuseAWorkspaceInUse) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool changes;  // false: a read-only command, which runs regardless
  } cases[] = {
      {"import-jsim", {"import-jsim", Sample("JSIM_ANT.001")}, true},
      {"import-update", {"import-update", Sample("Update.ini")}, true},
      {"import-jsim --dry-run", {"import-jsim", "--dry-run", Sample("JSIM_ANT.001")}, false},
      {"import-update --dry-run", {"import-update", "--dry-run", Sample("Update.ini")}, false},
      {"restore", {"restore"}, true},
      {"export", {"export"}, true},
      {"init-workspace --force", {"init-workspace", "--force"}, true},
      {"list", {"list"}, false},
      {"versions", {"versions"}, false},
      {"dump", {"dump"}, false},
  };
  LockWorkspace w;
  host::WorkspaceLock held;
  const auto locked = held.Acquire(w.ws, 0);
  ASSERT_TRUE(locked.ok()) << locked.message();
  for (const Case& c : cases) {
    // Taken anew for each case, so that a change is blamed on the command that made it. Times are
    // compared too, so that a file rewritten with the same bytes can show.
    const testsupport::TreeSnapshot before =
        testsupport::SnapshotTree(w.root, testsupport::SnapshotTimes::kCompared);
    const CliRun r = w.Run(c.args, ShortWait());
    if (!c.changes) {
      EXPECT_EQ(r.exitCode, 0) << c.name << "\n" << Describe(r);
      continue;
    }
    EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << Describe(r);
    EXPECT_NE(r.err.find(kInUse), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_NE(r.err.find(w.root), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_EQ(Lines(r.err), 1u) << c.name << ": one clear line\n" << r.err;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(testsupport::ChangesSince(before, w.root), "") << c.name;
  }
  // Once the holder is done, the same command goes through.
  held.Release();
  const CliRun r = w.Run({"import-jsim", Sample("JSIM_ANT.001")}, ShortWait());
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
}

TEST(LockCli, ChangingCommandWaitsForTheHolderToFinish) {
  LockWorkspace w;
  // Held by pointer so that the lock can be ended by destroying it, where the test above calls
  // Release.
  auto held = std::make_unique<host::WorkspaceLock>();
  ASSERT_TRUE(held->Acquire(w.ws, 0).ok());
  TempDir io;
  CliOptions opt;
  // Far longer than the 300 ms the lock is kept below, so that a slow machine does not turn the
  // wait into a refusal.
  opt.env = {"ANTCORRCFG_LOCK_WAIT_MS=60000"};
  const pid_t pid = testsupport::StartCli({"import-update", Sample("Update.ini"), "--root", w.root},
                                          io.File("out"), io.File("err"), opt);
  // Let it meet the held lock (it would pass also when started later).
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // Must come before waitpid: this thread would otherwise block on a child that is itself waiting
  // for the lock held here.
  held.reset();
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(io.File("err"));
  EXPECT_NE(ReadFile(io.File("out")).find("5 antenna sections read"), std::string::npos);
}

TEST(LockCli, PlantedLockFileIsNotFollowed) {
  struct Case {
    const char* name;
    bool linkToFile;  // else a FIFO
  } cases[] = {{"link to a file outside the workspace", true}, {"FIFO", false}};
  for (const Case& c : cases) {
    LockWorkspace w;
    TempDir elsewhere;
    const std::string outside = elsewhere.File("precious");
    testsupport::WriteFile(outside, "outside the workspace");
    // Set explicitly so that the check of the bits at the end does not depend on the umask.
    fs::permissions(outside, fs::perms(0644));
    const std::string lock = host::WorkspaceLock::LockPath(w.ws);
    // Making a link or a FIFO fails when the name exists, so any lock file already there goes
    // first.
    fs::remove(lock);
    if (c.linkToFile) {
      fs::create_symlink(outside, lock);
    } else {
      // A plain one-way open of a FIFO blocks until the other end is opened, so this case also
      // needs the program to come back by itself.
      ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0);
    }
    const std::string store = ReadFile(w.Working());
    const CliRun r = w.Run({"import-jsim", Sample("JSIM_ANT.001")}, ShortWait());
    EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << Describe(r);
    EXPECT_NE(r.err.find(lock), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_EQ(ReadFile(w.Working()), store) << c.name;
    EXPECT_EQ(ReadFile(outside), "outside the workspace") << c.name;
    EXPECT_EQ(fs::status(outside).permissions(), fs::perms(0644)) << c.name;
  }
}

// Before, an import, an update import and a restore run together lost one's changes while all
// said they had finished, or left links of one beside antennas of another.
TEST(LockCli, ConcurrentChangesEndInSomeOrderOfTheCommands) {
  LockWorkspace w;
  const std::string initialStore = ReadFile(w.Working());
  const std::string initialImd = ReadFile(w.Imd());
  const std::vector<std::vector<std::string>> commands = {
      {"import-jsim", Sample("JSIM_ANT.001")},
      {"import-update", Sample("Update.ini")},
      {"restore"},
  };
  const auto reset = [&] {
    testsupport::WriteFile(w.Working(), initialStore);
    testsupport::WriteFile(w.Imd(), initialImd);
  };
  // The tables that running the commands one after another in this order gives.
  std::map<std::vector<int>, std::string> byOrder;
  // Replays the commands one by one from the initial files and remembers the dump: {0, 2} is
  // import-jsim, then restore. Three commands give at most 1 + 3 + 6 + 6 = 16 orders, so the 40
  // rounds share few replays. A replay overwrites the workspace, so a round's own result must be
  // read before this is called. The returned reference stays valid because a map does not move its
  // elements when others are added.
  const auto tablesAfter = [&](const std::vector<int>& order) -> const std::string& {
    auto it = byOrder.find(order);
    if (it != byOrder.end()) return it->second;
    reset();
    for (int i : order) {
      const CliRun r = w.Run(commands[static_cast<size_t>(i)]);
      EXPECT_EQ(r.exitCode, 0) << Describe(r);
    }
    return byOrder[order] = w.Run({"dump"}).out;
  };

  TempDir io;
  int refusals = 0;
  for (int round = 0; round < 40; ++round) {
    // The previous round may have ended with a replay, which leaves its own tables in the
    // workspace.
    reset();
    CliOptions opt;
    // Every other round the commands do not wait, so that some meet a workspace in use.
    if (round % 2 == 1) opt.env = {"ANTCORRCFG_LOCK_WAIT_MS=0"};
    std::vector<pid_t> pids;
    for (size_t i = 0; i < commands.size(); ++i) {
      std::vector<std::string> args = commands[i];
      args.insert(args.end(), {"--root", w.root});
      pids.push_back(testsupport::StartCli(args, io.File("out" + std::to_string(i)),
                                           io.File("err" + std::to_string(i)), opt));
    }
    std::vector<int> done;
    for (size_t i = 0; i < pids.size(); ++i) {
      int status = 0;
      waitpid(pids[i], &status, 0);
      const std::string err = ReadFile(io.File("err" + std::to_string(i)));
      ASSERT_TRUE(WIFEXITED(status)) << "round " << round << " command " << i;
      if (WEXITSTATUS(status) == 0) {
        // Indices are added in ascending order, which the search through permutations below relies
        // on to reach every order.
        done.push_back(static_cast<int>(i));
      } else {
        // Being refused for the lock is the one failure allowed, in waiting rounds too; such a
        // command is left out of the orders tried, so it must have changed no table.
        ASSERT_EQ(WEXITSTATUS(status), 1) << "round " << round << " command " << i << "\n" << err;
        ASSERT_NE(err.find(kInUse), std::string::npos)
            << "round " << round << " command " << i << " failed otherwise:\n"
            << err;
        ++refusals;
      }
    }
    const CliRun dump = w.Run({"dump"});
    ASSERT_EQ(dump.exitCode, 0) << "round " << round << "\n" << Describe(dump);
    const std::string result = dump.out;

    std::vector<int> order = done;
    bool matched = false;
    // With done = {0, 2} this tries {0, 2}, then {2, 0}, and stops at the first match. The body
    // runs before the test for a next order, so if every command was refused, the empty order is
    // still compared, against the initial tables.
    do {
      matched = tablesAfter(order) == result;
    } while (!matched && std::next_permutation(order.begin(), order.end()));
    ASSERT_TRUE(matched) << "round " << round << ": the tables match no order of the "
                         << done.size() << " commands that finished";
  }
  // The rounds that did not wait are meant to meet the lock at least once.
  RecordProperty("refusals", refusals);
}
