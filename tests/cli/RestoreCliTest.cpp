/*
 * Runs the real restore command on workspaces whose working store, CommonData/GpsAntenna.mdb, was
 * damaged, replaced or removed, and checks both what then stands at that path and what was set
 * aside beside it. Each test builds a RestoreWorkspace, spoils the store through its path, runs
 * the program as a separate process and lists the leftovers with Others(). Where the restored data
 * matters, it is compared through the JSON or text of the dump command with a reference taken
 * earlier in the same workspace. Further tests cover the errors other commands give on a damaged
 * store, repeated backups, a restore that cannot write, and one killed midway.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>

#include "model/RecordStore.h"
#include "model/Records.h"
#include "support/FixturePaths.h"
#include "support/KillTally.h"
#include "support/Programs.h"
#include "support/TestSupport.h"
#include "support/Workspace.h"

using testsupport::CliRun;
using testsupport::ReadFile;
using testsupport::RunCli;
using testsupport::TempDir;

namespace fs = std::filesystem;

namespace {

std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

std::string Fixture(const char* name) { return testsupport::FixturePath("cli", name); }

// Run appends --root after the caller's arguments, so a caller gives only the command and its
// operands. The paths derive from the root of the base workspace, which lets the damage be done
// directly on the files between two runs.
struct RestoreWorkspace : testsupport::ProgramWorkspace {
  std::string Folder() const { return root + "/CommonData"; }
  std::string Working() const { return Folder() + "/GpsAntenna.mdb"; }
  CliRun Run(std::vector<std::string> args) const {
    args.insert(args.end(), {"--root", root});
    return RunCli(args);
  }
  // Names in CommonData other than the store and the version file.
  std::vector<std::string> Others() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Folder())) {
      const std::string n = e.path().filename().string();
      if (n != "GpsAntenna.mdb" && n != "GpsAntenna.imd") names.push_back(n);
    }
    // Directory iteration has no fixed order; sorting makes the result the same for the same set
    // of names.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// The record's length is taken from bytes, not from the type, so a caller can store a record of
// the wrong size: 826 bytes under type 10000 or 237 under 10001. A failed ASSERT here ends only
// this helper; the calling test runs on with the failure recorded.
void AddRecord(const std::string& store, int type, const std::string& bytes) {
  model::RecordStore s;
  ASSERT_TRUE(s.db_open(store, model::RecordStore::Mode::ReadWrite)) << s.Error();
  ASSERT_TRUE(s.db_fillnew(type, bytes.data(), bytes.size())) << s.Error();
}

// The bytes of a vendor record that the installed data does not hold, so its presence after a
// restore shows that it came from the working store. The memset clears the whole record first; the
// 14 characters are copied without a terminator.
std::string CarriedVendor() {
  model::VendorAntennaRecord v;
  std::memset(&v, 0, sizeof v);
  v.type = 4242;
  std::memcpy(v.rinexName, "CARRIED VENDOR", 14);
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// The target is removed first because copy_file without options fails when the target exists.
void Copy(const std::string& from, const std::string& to) {
  fs::remove(to);
  fs::copy_file(from, to);
}

}  // namespace

// Before, restore loaded the working store first and gave up when it could not, so a damaged
// working store could not be repaired at all.
TEST(RestoreCli, RepairsAWorkingStoreThatDoesNotLoad) {
  // What must lie beside the store after the restore. Nothing means that no backup may appear; the
  // others name the kind of object that was set aside. The FIFO runs under File too, and the
  // S_ISREG tests keep its content from being read.
  enum class Kept { Nothing, File, Folder, Link };
  struct Case {
    const char* name;
    void (*damage)(const std::string& working);
    Kept kept;
    bool carriesCatalogue;  // the working store's own vendor record survives the restore
  } cases[] = {
      {"healthy store with an antenna deleted",
       [](const std::string& p) {
         // This store still loads, so no backup is expected; the deleted antenna must come back,
         // which the comparison of the dumps shows.
         model::RecordStore s;
         ASSERT_TRUE(s.db_open(p, model::RecordStore::Mode::ReadWrite));
         ASSERT_EQ(s.db_keyfrst(0), 0);
         ASSERT_TRUE(s.db_delete());
       },
       Kept::Nothing, true},
      {"missing", [](const std::string& p) { fs::remove(p); }, Kept::Nothing, false},
      {"text that is not a database",
       [](const std::string& p) { Copy(Fixture("text_not_a_store.mdb"), p); }, Kept::File, false},
      {"empty file", [](const std::string& p) { Copy(Fixture("empty.mdb"), p); }, Kept::File,
       false},
      {"database without the record table",
       [](const std::string& p) {
         // With the old file gone, sqlite3_open creates a new database, so the result is valid
         // SQLite that lacks only the expected table.
         fs::remove(p);
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE other(x); INSERT INTO other VALUES(1)", nullptr, nullptr,
                      nullptr);
         sqlite3_close(db);
       },
       Kept::File, false},
      {"truncated store", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); },
       Kept::File, false},
      {"antenna record of the wrong size",
       [](const std::string& p) { AddRecord(p, 10000, std::string(826, 'a')); }, Kept::File, true},
      {"vendor record of the wrong size",
       [](const std::string& p) { AddRecord(p, 10001, std::string(237, 'v')); }, Kept::File, false},
      {"a folder in its place",
       [](const std::string& p) {
         fs::remove(p);
         fs::create_directory(p);
         // The file inside shows later that the folder was set aside with its content.
         testsupport::WriteFile(p + "/inside.txt", "kept");
       },
       Kept::Folder, false},
      {"a dangling link in its place",
       [](const std::string& p) {
         fs::remove(p);
         // The link's target does not exist. A restore that wrote through the link would create
         // it, which the Link case checks for.
         fs::create_symlink(p + ".nowhere", p);
       },
       Kept::Link, false},
      {"a FIFO in its place",
       [](const std::string& p) {
         // Opening a FIFO for reading normally waits for a writer, and none comes here, so a
         // restore that simply opened it would hang.
         fs::remove(p);
         ASSERT_EQ(mkfifo(p.c_str(), 0644), 0);
       },
       Kept::File, false},
  };
  for (const Case& c : cases) {
    RestoreWorkspace w;
    // The reference is dumped before anything is changed, so it holds neither the carried vendor
    // nor the damage.
    const nlohmann::json pristine = nlohmann::json::parse(w.Run({"dump"}).out);
    // Added in every case before the damage, so the damage alone decides whether the record can be
    // carried over: a bad antenna record leaves the vendor records usable, a bad vendor record
    // does not.
    AddRecord(w.Working(), 10001, CarriedVendor());
    c.damage(w.Working());
    // lstat describes a link itself, where stat would follow it and fail on the dangling one. It
    // fails only when nothing stands at the path, as in the missing case. Bytes are read from
    // regular files alone, since reading the FIFO would block.
    struct stat planted {};
    const bool bPlanted = lstat(w.Working().c_str(), &planted) == 0;
    const std::string plantedBytes =
        bPlanted && S_ISREG(planted.st_mode) ? ReadFile(w.Working()) : "";

    const CliRun r = w.Run({"restore"});
    ASSERT_EQ(r.exitCode, 0) << c.name << "\n" << Describe(r);
    // rfind with position 0 can match only at the start, so a result of 0 means that the output
    // begins with this text.
    EXPECT_EQ(r.out.rfind(
                  "restored 33 antennas from " + w.root + "/SystemData/SysJkn/GpsAntenna.mdb\n", 0),
              0u)
        << c.name << "\n"
        << r.out;
    EXPECT_EQ(r.err, "") << c.name;

    const std::vector<std::string> others = w.Others();
    if (c.kept == Kept::Nothing) {
      EXPECT_TRUE(others.empty()) << c.name << ": " << (others.empty() ? "" : others[0]);
    } else {
      ASSERT_EQ(others.size(), 1u) << c.name;
      EXPECT_EQ(others[0].rfind("GpsAntenna.mdb.damaged-", 0), 0u) << c.name << ": " << others[0];
      const std::string backup = w.Folder() + "/" + others[0];
      EXPECT_NE(r.out.find("it was kept as " + backup), std::string::npos)
          << c.name << ": the output says where\n"
          << r.out;
      struct stat st {};
      ASSERT_EQ(lstat(backup.c_str(), &st), 0) << c.name;
      // st_mode holds the type as well as the permission bits, so a folder, link or FIFO must
      // still be one in the backup. For the FIFO this is the whole check.
      EXPECT_EQ(st.st_mode, planted.st_mode) << c.name;
      switch (c.kept) {
        case Kept::File:
          if (S_ISREG(st.st_mode)) {
            EXPECT_EQ(ReadFile(backup), plantedBytes) << c.name;
          }
          break;
        case Kept::Folder:
          EXPECT_EQ(ReadFile(backup + "/inside.txt"), "kept") << c.name;
          break;
        case Kept::Link:
          EXPECT_EQ(fs::read_symlink(backup), fs::path(w.Working() + ".nowhere")) << c.name;
          EXPECT_FALSE(fs::exists(w.Working() + ".nowhere")) << c.name << ": created via link";
          break;
        case Kept::Nothing:
          break;
      }
    }
    // The healthy store also keeps nothing; bPlanted tells it from the missing one, which the
    // output has to mention.
    if (c.kept == Kept::Nothing && !bPlanted) {
      EXPECT_NE(r.out.find("was missing"), std::string::npos) << c.name << "\n" << r.out;
    }

    // Afterwards the working store loads and holds the data as installed.
    const CliRun list = w.Run({"list"});
    EXPECT_EQ(list.exitCode, 0) << c.name << "\n" << Describe(list);
    const CliRun dump = w.Run({"dump"});
    ASSERT_EQ(dump.exitCode, 0) << c.name << "\n" << Describe(dump);
    nlohmann::json after = nlohmann::json::parse(dump.out);
    nlohmann::json expected = pristine;
    // The restore's refill sorts the table by name before its save, as the window's does (the
    // demo's names are distinct, so any sort by name gives that order).
    std::stable_sort(expected["antennas"].begin(), expected["antennas"].end(),
                     [](const nlohmann::json& a, const nlohmann::json& b) {
                       return a["rinexName"].get<std::string>() < b["rinexName"].get<std::string>();
                     });
    // The carried record must come last in the catalogue. Its name is checked here, then the
    // dumped entry is added to the expected list so that the installed records before it can be
    // compared. Without the flag the list stays as installed, and a carried record would fail the
    // comparison.
    if (c.carriesCatalogue) {
      ASSERT_FALSE(after["vendorAntennas"].empty()) << c.name;
      EXPECT_EQ(after["vendorAntennas"].back()["rinexName"], "CARRIED VENDOR") << c.name;
      expected["vendorAntennas"].push_back(after["vendorAntennas"].back());
    }
    EXPECT_EQ(after["vendorAntennas"], expected["vendorAntennas"]) << c.name;
    after.erase("vendorAntennas");
    expected.erase("vendorAntennas");
    EXPECT_EQ(after, expected) << c.name;
  }
}

// Before, a command on a damaged store said only "file is not a database", without a word of
// the damage or of the restore that repairs it.
TEST(RestoreCli, CommandsOnADamagedStoreSayItIsDamagedAndNameTheRestore) {
  struct Case {
    const char* name;
    void (*damage)(const std::string& working);
    bool bDamaged;  // restore is named as the repair
  } cases[] = {
      {"text that is not a database",
       [](const std::string& p) { Copy(Fixture("text_not_a_store.mdb"), p); }, true},
      {"truncated store", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) / 2); },
       true},
      {"antenna record of the wrong size",
       [](const std::string& p) { AddRecord(p, 10000, std::string(826, 'a')); }, true},
      {"missing", [](const std::string& p) { fs::remove(p); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestoreWorkspace w;
    c.damage(w.Working());
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"list"},
          std::vector<std::string>{
              "import-jsim", testsupport::FixturePath("importpcv", "worked_example_crlf.001")}}) {
      SCOPED_TRACE(command[0]);
      const CliRun r = w.Run(command);
      EXPECT_EQ(r.exitCode, 1) << Describe(r);
      EXPECT_EQ(r.out, "");
      ASSERT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_NE(r.err.find(w.Working()), std::string::npos) << r.err;
      const std::string head = "antcorrcfg: the antenna store is damaged: ";
      const std::string repair = "; 'antcorrcfg --root " + w.root +
                                 " restore' repairs it with the data as installed, keeping the "
                                 "damaged file beside it\n";
      // Both comparisons work in two directions: a damaged store must give the opening and the
      // repair hint, while a missing one must give neither, though it fails with exit code 1 as
      // well.
      EXPECT_EQ(r.err.rfind(head, 0) == 0, c.bDamaged) << r.err;
      EXPECT_EQ(r.err.find(repair) != std::string::npos, c.bDamaged) << r.err;
    }
  }
}

// The second damaged store of one second gets its own name; the first backup stays as it was.
TEST(RestoreCli, EarlierBackupIsNeverReplaced) {
  RestoreWorkspace w;
  std::vector<std::string> backups;
  for (const char* bytes : {"first damage", "second damage", "third damage"}) {
    testsupport::WriteFile(w.Working(), bytes);
    const CliRun r = w.Run({"restore"});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
  }
  std::vector<std::string> contents;
  for (const std::string& n : w.Others()) contents.push_back(ReadFile(w.Folder() + "/" + n));
  // The order of the backups' names need not be the order of the runs, so the contents are sorted;
  // the three expected texts are already in alphabetical order.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"first damage", "second damage", "third damage"}));
}

// A restore that cannot finish leaves the damaged store where and as it was.
TEST(RestoreCli, FailedRebuildLeavesTheDamagedStoreInPlace) {
  RestoreWorkspace w;
  testsupport::WriteFile(w.Working(), "damaged");
  testsupport::CliOptions full;
  full.fileSizeLimit = 8 * 1024;  // the new store cannot be written: a full disk
  const CliRun r = RunCli({"restore", "--root", w.root}, full);
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_NE(r.err.find("restore failed"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(w.Working()), "damaged");
  // The streamed text is evaluated only when the expectation fails, so element 0 is read only when
  // the list has one.
  EXPECT_TRUE(w.Others().empty()) << w.Others()[0];
}

// A restore killed while it replaces a damaged store leaves the damaged store in its place or
// the restored one, never loses the damaged bytes, and the next run clears what it left.
TEST(RestoreCli, KilledRepairLosesNothing) {
  RestoreWorkspace w;
  // What a restore that runs to its end leaves (the pristine antennas sorted by name).
  ASSERT_EQ(w.Run({"restore"}).exitCode, 0);
  const std::string restored = w.Run({"dump"}).out;
  // The fixed seed repeats the same series of delays; where each kill lands still depends on how
  // fast the process runs.
  std::mt19937 gen(11);
  TempDir io;
  testsupport::KillTally tally;
  for (int round = 0; tally.Due(30, 120); ++round) {
    // The round number makes the bytes unique. Backups of earlier rounds stay in the folder, and
    // one of them must not pass for this round's.
    const std::string damaged = "damaged store of round " + std::to_string(round);
    testsupport::WriteFile(w.Working(), damaged);
    const pid_t pid =
        testsupport::StartCli({"restore", "--root", w.root}, io.File("o"), io.File("e"));
    // A delay of 0 to 79999 microseconds, to spread the kills from before the replacement to after
    // it.
    std::this_thread::sleep_for(std::chrono::microseconds(gen() % 80000));
    kill(pid, SIGKILL);
    // Waits until the killed process is gone, so that it can no longer change the files read next.
    waitpid(pid, nullptr, 0);
    const std::string now = ReadFile(w.Working());
    if (now != damaged) {
      const CliRun dump = w.Run({"dump"});
      ASSERT_EQ(dump.exitCode, 0) << "round " << round << "\n" << Describe(dump);
      ASSERT_EQ(dump.out, restored) << "round " << round << ": neither damaged nor restored";
    }
    // The damaged bytes may be in the store's own place or in any file beside it; finding them
    // once is enough.
    bool kept = now == damaged;
    for (const std::string& n : w.Others()) {
      kept = kept || ReadFile(w.Folder() + "/" + n) == damaged;
    }
    ASSERT_TRUE(kept) << "round " << round << ": the damaged store is gone";
    tally.Add(now == damaged, now != damaged);
  }
  // Kills that all fell on one side of the replacement would prove little, so both outcomes must
  // have been seen.
  EXPECT_TRUE(tally.BothOccurred());
  testsupport::WriteFile(w.Working(), "damaged once more");
  const CliRun r = w.Run({"restore"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  // The new stores of the killed runs are gone (the version file's own temporaries are the
  // writer's business).
  for (const std::string& n : w.Others()) {
    // Names starting with a dot and the store's name are refused. Backups begin with
    // GpsAntenna.mdb.damaged- without the dot, so those of the earlier rounds may remain.
    EXPECT_NE(n.rfind(".GpsAntenna.mdb", 0), 0u) << "left behind: " << n;
  }
}
