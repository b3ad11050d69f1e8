/*
 * Runs the command-line program as a separate process on workspaces in temporary folders and
 * judges it by exit code, standard output, standard error and the files it leaves. Tests that need
 * a workspace make their own DemoWorkspace, so damage done in one does not reach the next. Where a
 * test needs a state that no command is used for, it edits the store through model::RecordStore in
 * an inner block, which ends before the program runs again. Dumps taken before and after a command
 * stand for the store's content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "model/RecordStore.h"
#include "model/Records.h"
#include "support/FixturePaths.h"
#include "support/KillTally.h"
#include "support/Programs.h"
#include "support/TestSupport.h"
#include "support/TreeSnapshot.h"
#include "support/Workspace.h"

using testsupport::CliRun;
using testsupport::RunCli;
using testsupport::TempDir;

namespace {

// Streamed into failed checks, so that the report shows what the program itself said along with
// its exit code.
std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

// A workspace made by the program itself, in a temporary folder.
struct DemoWorkspace : testsupport::ProgramWorkspace {
  // The store that commands read and change. Tests also open, overwrite or compare it directly,
  // and expect its path in error messages.
  std::string Working() const { return root + "/CommonData/GpsAntenna.mdb"; }
};

// Counts newline characters, so a last line without one is not counted: a count of 1 for an error
// text means one line that is properly ended.
size_t Lines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

// Help ends with 0 and a wrong command line with 2, which keeps usage errors apart from the 1 that
// other tests here expect when an understood command fails. No case names a workspace folder, so
// the outcome has to come from the arguments.
TEST(Cli, ExitCodesForUsage) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {"help", {"--help"}, 0},
      {"command help", {"dump", "--help"}, 0},
      {"no command", {}, 2},
      {"unknown command", {"frobnicate"}, 2},
      {"unknown option", {"list", "--colour"}, 2},
      {"show without a name", {"show"}, 2},
      {"root without a value", {"list", "--root"}, 2},
  };
  for (const Case& c : cases) {
    const CliRun r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << Describe(r);
  }
}

TEST(Cli, InitWorkspaceRefusesAFolderWithFiles) {
  TempDir d;
  // One unrelated file is enough to make the folder count as occupied; its text is compared again
  // after the forced run.
  testsupport::WriteFile(d.File("keep.txt"), "mine");
  CliRun r = RunCli({"init-workspace", "--root", d.Path().string()});
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_NE(r.err.find(d.Path().string()), std::string::npos) << r.err;
  EXPECT_EQ(Lines(r.err), 1u) << "one clear line: " << r.err;
  // The refusal has to come before the layout starts, otherwise a refused folder would be left
  // half filled.
  EXPECT_FALSE(std::filesystem::exists(d.File("CommonData")));

  // With --force the same folder is filled around the existing file, which must keep its content.
  r = RunCli({"init-workspace", "--force", "--root", d.Path().string()});
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(testsupport::ReadFile(d.File("keep.txt")), "mine");
  EXPECT_TRUE(std::filesystem::exists(d.File("CommonData/GpsAntenna.mdb")));
}

TEST(Cli, InitWorkspaceLaysOutTheWorkspace) {
  DemoWorkspace w;
  namespace fs = std::filesystem;
  for (const char* p :
       {"CommonData/GpsAntenna.mdb", "CommonData/GpsAntenna.imd",
        "SystemData/SysJkn/GpsAntenna.mdb", "Config/AutoUpdate.ini", "Temp", "BinderTemp",
        "registry.reg", "Zelto.ini", "AntCorrCfg.ini", "Vendor/Shared/Config/antenna.ini",
        "Vendor/Shared/Config/receiver.ini", "Vendor/Shared/CustomConfig"}) {
    EXPECT_TRUE(fs::exists(w.root + "/" + p)) << p;
  }
  // The comparison is for equality, so the settings file must be readable and writable by its
  // owner and closed to group and others; one extra permission bit fails the test.
  EXPECT_EQ(fs::status(w.root + "/AntCorrCfg.ini").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const std::string reg = testsupport::ReadFile(w.root + "/registry.reg");
  // The registry file holds the absolute path of this very workspace, with a slash at its end, so
  // the expected text is built from the root at run time.
  EXPECT_NE(reg.find("\"SharedFilesLocation\"=\"" + w.root + "/Vendor/Shared/\""),
            std::string::npos)
      << reg;
}

TEST(Cli, RootBeforeOrAfterTheCommandOrFromEnvironment) {
  DemoWorkspace w;
  const CliRun before = RunCli({"--root", w.root, "list"});
  const CliRun after = RunCli({"list", "--root", w.root});
  const CliRun env = RunCli({"list"}, {{"ZELTO_ROOT=" + w.root}});
  ASSERT_EQ(before.exitCode, 0) << Describe(before);
  // Shows that the reference output is a real list. Without this, the two comparisons below would
  // also hold if the three runs printed nothing.
  EXPECT_GE(Lines(before.out), 30u);
  EXPECT_EQ(after.out, before.out) << Describe(after);
  EXPECT_EQ(env.out, before.out) << Describe(env);
}

TEST(Cli, ListShowAndVersions) {
  DemoWorkspace w;
  // The blanks are part of the name and reach the program as one argument, since no shell splits
  // it.
  CliRun r = RunCli({"show", "--root", w.root, "KVNGA10         NONE"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  // The expected text is UTF-8 while store text is CP932, so finding it shows that the command
  // converts what it prints.
  EXPECT_NE(r.out.find("ｱﾝﾃﾅ底面"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Korvane"), std::string::npos) << r.out;

  r = RunCli({"show", "--root", w.root, "NO SUCH ANTENNA"});
  // A name that is not found is a failed command, exit 1, and not a usage error, exit 2.
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_NE(r.err.find("NO SUCH ANTENNA"), std::string::npos);

  r = RunCli({"versions", "--root", w.root});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.out.find("6.29"), std::string::npos) << "vendor antenna.ini 6.29J cut at J\n"
                                                   << r.out;
  // Needed beside the check above, because a search for 6.29 also succeeds inside 6.29J.
  EXPECT_EQ(r.out.find("6.29J"), std::string::npos) << r.out;
}

TEST(Cli, MissingWorkspaceOrStoreFailsNamingIt) {
  TempDir d;
  CliRun r = RunCli({"list", "--root", d.File("nowhere")});
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_NE(r.err.find("nowhere"), std::string::npos);

  DemoWorkspace w;
  // The file still exists but is no store, so the failure has to come from opening it and not from
  // a missing path.
  testsupport::WriteFile(w.Working(), "this is not a store");
  r = RunCli({"dump", "--root", w.root});
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_NE(r.err.find("GpsAntenna.mdb"), std::string::npos) << r.err;
  EXPECT_EQ(Lines(r.err), 1u) << r.err;
}

TEST(Cli, DumpHasEveryTableWithItsFields) {
  DemoWorkspace w;
  const CliRun r = RunCli({"dump", "--root", w.root});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  // Parsing throws on malformed output, which fails the test at once.
  const nlohmann::json j = nlohmann::json::parse(r.out);
  for (const char* key : {"antennas", "vendorAntennas", "links", "jsimRecords", "versions"}) {
    // Stops the test on a missing key: the order of the two conditions matters, since reading an
    // absent key of a const json object is undefined.
    ASSERT_TRUE(j.contains(key) && j[key].is_array()) << key;
  }
  // An assertion rather than an expectation, because the first element is read next.
  ASSERT_GE(j["antennas"].size(), 30u);
  const auto& a = j["antennas"][0];
  for (const char* key : {"type",
                          "pcvRegistered",
                          "rinexName",
                          "detailName",
                          "name",
                          "sectionName",
                          "dcName",
                          "manufacturer",
                          "className",
                          "partNumber",
                          "charCode",
                          "dcId",
                          "defaultTable",
                          "defaultTableVersion",
                          "ngsTable",
                          "ngsTableVersion",
                          "ifeTable",
                          "ifeTableVersion",
                          "pcvTable",
                          "pcvVersion",
                          "standardPosition",
                          "positionCount",
                          "positions",
                          "graphicsFile",
                          "freq",
                          "listRow",
                          "linked"}) {
    // Checks presence of the key alone, so a renamed or dropped field fails while an added one
    // passes.
    EXPECT_TRUE(a.contains(key)) << key;
  }
  EXPECT_TRUE(a["type"].is_number_integer());
  EXPECT_TRUE(a["rinexName"].is_string());
  // Has to stop the test when it fails, as index 4 is read below.
  ASSERT_EQ(a["positions"].size(), 5u) << "all five positions, used or not";
  for (const char* key : {"radius", "height", "slope", "name"}) {
    EXPECT_TRUE(a["positions"][4].contains(key)) << key;
  }
  // Guards the fixed indexes 0 and 2 used next; the demo data begin with kind 1 at version 6.28.
  ASSERT_EQ(j["versions"].size(), 10u);
  EXPECT_EQ(j["versions"][0]["kind"], 1);
  EXPECT_EQ(j["versions"][0]["version"], "6.28");
  EXPECT_TRUE(j["versions"][2].contains("issueDate"));
  for (const char* key : {"type", "rinexName", "charCode", "sectionName", "name",
                          "defaultTableVersion", "ngsTableVersion", "ifeTableVersion"}) {
    EXPECT_TRUE(j["vendorAntennas"][0].contains(key)) << key;
  }
}

// The dump is written record by record; its text must stay what the whole tree gives when
// written at once (indented by one blank a level, empty tables as []), before and after an
// import fills the entry and link tables. Before, a dump whose output could not be written
// ended with exit 0.
TEST(Cli, DumpIsTheWholeTreeAsOneTextAndFailsWhenItCannotBeWritten) {
  DemoWorkspace w;
  // Both rounds share one workspace, so the round without the import has to come first.
  for (const bool bImported : {false, true}) {
    SCOPED_TRACE(bImported ? "after an import" : "demo workspace");
    if (bImported) {
      ASSERT_EQ(RunCli({"import-jsim", testsupport::SamplePath("JSIM_ANT.001"), "--root", w.root})
                    .exitCode,
                0);
    }
    const CliRun r = RunCli({"dump", "--root", w.root});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    // The ordered variant keeps keys as they were written. The plain json type sorts them by name,
    // and the text comparison below would then test a different order.
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(r.out);
    EXPECT_EQ(r.out, j.dump(1) + "\n");
    // Confirms that the first round covers an empty table and the second a filled one.
    EXPECT_EQ(j["links"].empty(), !bImported);
  }
  TempDir io;
  // Opening /dev/full succeeds and writing to it fails with "No space left on device", so the
  // program has to notice the error while writing or flushing its output.
  const pid_t pid = testsupport::StartCli({"dump", "--root", w.root}, "/dev/full", io.File("err"));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // Death by a signal fails here too, since the process must have exited by itself with 1.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(testsupport::ReadFile(io.File("err")).find("No space left"), std::string::npos)
      << testsupport::ReadFile(io.File("err"));
}

TEST(Cli, RestoreBringsBackThePristineAntennas) {
  DemoWorkspace w;
  const std::string pristine = RunCli({"dump", "--root", w.root}).out;
  {
    // The inner block destroys the store object before the program opens the same file.
    model::RecordStore s;
    ASSERT_TRUE(s.db_open(w.Working(), model::RecordStore::Mode::ReadWrite));
    // Goes to the first record by key 0, which db_delete then removes. Success is 0 here but true
    // for the two calls around it.
    ASSERT_EQ(s.db_keyfrst(0), 0);
    ASSERT_TRUE(s.db_delete());
  }
  // Proves that the deletion took effect; otherwise a restore that did nothing would pass.
  ASSERT_NE(RunCli({"dump", "--root", w.root}).out, pristine);
  const CliRun r = RunCli({"restore", "--root", w.root});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  // The restore's refill sorts the table by name before its save, as the window's does (the
  // demo's names are distinct, so any sort by name gives that order).
  nlohmann::json expected = nlohmann::json::parse(pristine);
  // Reorders the antennas alone, so the other tables must match the first dump in their original
  // order.
  std::stable_sort(expected["antennas"].begin(), expected["antennas"].end(),
                   [](const nlohmann::json& a, const nlohmann::json& b) {
                     return a["rinexName"].get<std::string>() < b["rinexName"].get<std::string>();
                   });
  EXPECT_EQ(nlohmann::json::parse(RunCli({"dump", "--root", w.root}).out), expected);
}

TEST(Cli, RestoreIntoAStoreThatCannotBeWrittenFailsNamingIt) {
  DemoWorkspace w;
  const std::string before = testsupport::ReadFile(w.Working());
  testsupport::CliOptions full;
  // The limit is 16384 bytes for a file written by the program.
  full.fileSizeLimit = 16 * 1024;  // the store's journal cannot be written: a full disk
  const CliRun r = RunCli({"restore", "--root", w.root}, full);
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_NE(r.err.find("GpsAntenna.mdb"), std::string::npos) << r.err;
  // Compares raw bytes rather than dumps, so a change to the file that a dump would not show fails
  // as well.
  EXPECT_EQ(testsupport::ReadFile(w.Working()), before);
}

// A restore killed at any moment leaves either the old store or the restored one.
TEST(Cli, KilledRestoreLeavesOldOrRestoredStore) {
  DemoWorkspace w;
  // What a restore that runs to its end leaves (the pristine antennas sorted by name).
  ASSERT_EQ(RunCli({"restore", "--root", w.root}).exitCode, 0);
  const std::string restored = RunCli({"dump", "--root", w.root}).out;
  // The fixed seed repeats the same delays from run to run, though where a kill lands still
  // depends on scheduling.
  std::mt19937 gen(7);
  TempDir io;
  testsupport::KillTally tally;
  for (int round = 0; tally.Due(25, 100); ++round) {
    {
      model::RecordStore s;  // make the working store differ from the pristine one
      ASSERT_TRUE(s.db_open(w.Working(), model::RecordStore::Mode::ReadWrite));
      ASSERT_EQ(s.db_keyfrst(0), 0);
      ASSERT_TRUE(s.db_delete());
    }
    // Taken anew in each round, after the deletion, as the state that an early kill has to leave.
    const std::string old = RunCli({"dump", "--root", w.root}).out;
    const pid_t pid =
        testsupport::StartCli({"restore", "--root", w.root}, io.File("o"), io.File("e"));
    // The delay lies between 0 and 59999 microseconds, so kills are spread over just under 60
    // milliseconds from the start.
    std::this_thread::sleep_for(std::chrono::microseconds(gen() % 60000));
    // SIGKILL cannot be caught, so the program gets no chance to clean up. If it has already
    // ended, its pid stays reserved until the waitpid below and no other process is hit.
    kill(pid, SIGKILL);
    // The process must be gone before the dump, or both could be using the store at once.
    waitpid(pid, nullptr, 0);
    const CliRun after = RunCli({"dump", "--root", w.root});
    ASSERT_EQ(after.exitCode, 0) << "round " << round << "\n" << Describe(after);
    ASSERT_TRUE(after.out == old || after.out == restored) << "round " << round << ": a mix";
    tally.Add(after.out == old, after.out == restored);
    // Completes the restore for the next round; without it, each kill that left the old store
    // would add one more missing record.
    RunCli({"restore", "--root", w.root});
  }
  // A run whose kills all fell on one side would not have tested the switch from old to restored,
  // so both outcomes are required.
  EXPECT_TRUE(tally.BothOccurred());
}

TEST(Cli, DumpShowsInvalidTextAsReplacementAndNonFiniteAsNull) {
  DemoWorkspace w;
  {
    model::AntennaRecord a;
    // Zeroing the whole record ends the short texts below with a zero byte and leaves the unset
    // numbers at 0, which the slope check relies on.
    std::memset(&a, 0, sizeof a);
    a.type = 500;
    std::memcpy(a.rinexName, "BAD\xFF\x81", 5);  // 0xFF is no CP932 byte; 0x81 lacks its pair
    // The length is given because the text holds a zero byte: 5 letters, the zero and 6 more
    // letters make 12.
    std::memcpy(a.detailName, "after\0hidden", 12);
    a.positions[0].height = std::numeric_limits<double>::quiet_NaN();
    a.positions[0].radius = std::numeric_limits<double>::infinity();
    model::RecordStore s;
    ASSERT_TRUE(s.db_open(w.Working(), model::RecordStore::Mode::ReadWrite));
    // The last check reads the final antenna of the dump, so this key has to place the record
    // after the demo's own.
    ASSERT_TRUE(s.db_fillnew(10000, &a, sizeof a));
  }
  const CliRun r = RunCli({"dump", "--root", w.root});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const nlohmann::json j = nlohmann::json::parse(r.out);
  const auto& a = j["antennas"].back();
  EXPECT_EQ(a["type"], 500);
  // Two bad bytes give two replacement characters, EF BF BD for each in UTF-8, and the valid
  // letters before them survive.
  EXPECT_EQ(a["rinexName"], "BAD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(a["detailName"], "after") << "text ends at its first zero byte";
  // JSON has no notation for NaN or infinity, so null stands in for both.
  EXPECT_TRUE(a["positions"][0]["height"].is_null());
  EXPECT_TRUE(a["positions"][0]["radius"].is_null());
  EXPECT_EQ(a["positions"][0]["slope"], 0.0);
}

// Before, list, show, versions and dump rewrote CommonData/GpsAntenna.imd at every run.
TEST(Cli, ReadOnlyCommandsWriteNothingInTheWorkspace) {
  DemoWorkspace w;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {"list", {"list"}, 0},
      {"show", {"show", "KVNGA10         NONE"}, 0},
      {"show of an unknown antenna", {"show", "NO SUCH ANTENNA"}, 1},
      {"versions", {"versions"}, 0},
      {"dump", {"dump"}, 0},
  };
  for (const Case& c : cases) {
    // Taken anew for each case, so a change is blamed on the command that made it. Times are
    // compared as well, which reveals a file rewritten with the same bytes.
    const testsupport::TreeSnapshot before =
        testsupport::SnapshotTree(w.root, testsupport::SnapshotTimes::kCompared);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--root", w.root});
    const CliRun r = RunCli(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << Describe(r);
    EXPECT_EQ(testsupport::ChangesSince(before, w.root), "") << c.name;
  }
  // Without a version file, a read-only command does not make one either.
  std::filesystem::remove(w.root + "/CommonData/GpsAntenna.imd");
  // Taken after the removal, so that the missing file is part of the starting state and its return
  // would show as a change.
  const testsupport::TreeSnapshot before =
      testsupport::SnapshotTree(w.root, testsupport::SnapshotTimes::kCompared);
  EXPECT_EQ(RunCli({"versions", "--root", w.root}).exitCode, 0);
  EXPECT_EQ(testsupport::ChangesSince(before, w.root), "");
}

// Before, this read "the imported data were not saved: the antenna data were saved, ...".
TEST(Cli, VersionFileFailingAfterTheSaveSaysTheDataWereSaved) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* stdoutHas;
  } cases[] = {
      {"import-jsim",
       {"import-jsim", testsupport::SamplePath("JSIM_ANT.001")},
       "11 antennas added"},
      {"import-update",
       {"import-update", testsupport::SamplePath("Update.ini")},
       "5 antenna sections read"},
      {"restore", {"restore"}, "restored 33 antennas"},
  };
  for (const Case& c : cases) {
    DemoWorkspace w;
    // Gives the restore imported records to undo, so that its dump differs from the one taken
    // before it.
    if (std::string(c.name) == "restore") {
      RunCli({"import-jsim", testsupport::SamplePath("JSIM_ANT.001"), "--root", w.root});
    }
    const std::string before = RunCli({"dump", "--root", w.root}).out;
    const std::string imd = w.root + "/CommonData/GpsAntenna.imd";
    std::filesystem::remove(imd);
    // A folder at this path blocks the write even when the tests run as root, whom permission bits
    // would not stop.
    std::filesystem::create_directory(imd);  // the version file cannot be written
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--root", w.root});
    const CliRun r = RunCli(args);
    // The exit code reports the incomplete command although the data were saved; the message has
    // to make that difference clear.
    EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << Describe(r);
    EXPECT_NE(r.err.find("antcorrcfg: the antenna data were saved in " + w.Working() +
                         ", but the version file could not be written: "),
              std::string::npos)
        << c.name << "\n"
        << r.err;
    EXPECT_NE(r.err.find(imd), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_EQ(r.err.find("not saved"), std::string::npos) << c.name << "\n" << r.err;
    EXPECT_EQ(r.err.find("failed"), std::string::npos) << c.name << "\n" << r.err;
    // The normal result line is still printed, because the save itself succeeded.
    EXPECT_NE(r.out.find(c.stdoutHas), std::string::npos) << c.name << "\n" << r.out;
    const CliRun after = RunCli({"dump", "--root", w.root});
    ASSERT_EQ(after.exitCode, 0) << c.name << "\n" << Describe(after);
    EXPECT_NE(after.out, before) << c.name << ": the store holds the change";
  }
}
