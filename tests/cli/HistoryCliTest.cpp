// The history of the antenna data through the real antcorrcfg: an entry for each changing
// command with the file it read, undo of each kind and of an undo, the refusals, the bound on
// the entries kept, and kills during a recorded save and an undo.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/FixturePaths.h"
#include "support/KillTally.h"
#include "support/Programs.h"
#include "support/TestSupport.h"
#include "support/Workspace.h"

using testsupport::CliRun;
using testsupport::RunCli;

namespace {

std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

std::string Sample(const char* name) { return testsupport::SamplePath(name); }

// The digest as coreutils computes it, independent of the program's own.
std::string Sha256sum(const std::string& path) {
  const std::string command = "sha256sum '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  char text[65] = {};
  const size_t n = std::fread(text, 1, 64, pipe);
  pclose(pipe);
  return std::string(text, n);
}

// The store opened as another program would, for what the tests do behind the program's back.
class Sqlite {
 public:
  explicit Sqlite(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
  }
  ~Sqlite() { sqlite3_close(db_); }
  Sqlite(const Sqlite&) = delete;
  Sqlite& operator=(const Sqlite&) = delete;
  void Exec(const char* sql) {
    EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
  }
  int64_t Count(const char* sql) {
    sqlite3_stmt* s = nullptr;
    int64_t n = -1;
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      n = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return n;
  }

 private:
  sqlite3* db_ = nullptr;
};

struct HistoryWorkspace : testsupport::ProgramWorkspace {
  CliRun Run(std::vector<std::string> args) const {
    args.insert(args.end(), {"--root", root});
    return RunCli(args);
  }
  nlohmann::json History() const {
    const CliRun r = Run({"history", "--json"});
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
    return nlohmann::json::parse(r.out, nullptr, false);
  }
  nlohmann::json Entries() const { return History()["entries"]; }
  // The tables as the data go, without what an export or an undo marks: the entries' exported
  // marks and the import and export mark slots.
  nlohmann::json Data() const {
    const CliRun r = Run({"dump"});
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
    nlohmann::json d = nlohmann::json::parse(r.out, nullptr, false);
    for (nlohmann::json& e : d["jsimRecords"]) e.erase("exported");
    // The order of the records is not data: a load puts them in its own order.
    for (const char* table : {"antennas", "links", "jsimRecords"}) {
      std::sort(
          d[table].begin(), d[table].end(),
          [](const nlohmann::json& a, const nlohmann::json& b) { return a.dump() < b.dump(); });
    }
    nlohmann::json versions = nlohmann::json::array();
    for (size_t i = 0; i < 4 && i < d["versions"].size(); ++i) versions.push_back(d["versions"][i]);
    d["versions"] = versions;
    return d;
  }
  // Appends [History] Keep=n to AntCorrCfg.ini, which keeps its mode.
  void Keep(int n) const {
    std::ofstream(root + "/AntCorrCfg.ini", std::ios::app)
        << "\r\n[History]\r\nKeep=" << n << "\r\n";
  }
};

// One changing command and what its entry names.
struct ChangeCase {
  const char* name;
  std::vector<std::string> args;
  const char* command;
  std::string file;  // the file it read, empty: its entry names the pristine store
};

std::vector<ChangeCase> ChangeCases() {
  return {
      {"ImportJsim",
       {"import-jsim", Sample("JSIM_ANT.001")},
       "import-jsim",
       Sample("JSIM_ANT.001")},
      {"ImportUpdate",
       {"import-update", Sample("Update.ini")},
       "import-update",
       Sample("Update.ini")},
      {"ImportAntex",
       {"import-antex", Sample("calibrations.atx")},
       "import-antex",
       Sample("calibrations.atx")},
      {"Restore", {"restore"}, "restore", ""},
  };
}

TEST(HistoryCli, EachChangingCommandRecordsItsFileAndVersions) {
  for (const ChangeCase& c : ChangeCases()) {
    SCOPED_TRACE(c.name);
    HistoryWorkspace w;
    // A change before, so that restore has something to give back.
    ASSERT_EQ(w.Run({"import-jsim", Sample("JSIM_ANT.001")}).exitCode, 0);
    const nlohmann::json before = w.Data();
    const CliRun r = w.Run(c.args);
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const nlohmann::json entries = w.Entries();
    ASSERT_EQ(entries.size(), 2u) << entries.dump(1);
    const nlohmann::json& e = entries[1];
    EXPECT_EQ(e["number"], 2);
    EXPECT_EQ(e["command"], c.command);
    const std::string file = c.file.empty() ? w.root + "/SystemData/SysJkn/GpsAntenna.mdb" : c.file;
    EXPECT_EQ(e["file"]["name"], file);
    EXPECT_EQ(e["file"]["size"], std::filesystem::file_size(file));
    EXPECT_EQ(e["file"]["sha256"], Sha256sum(file));
    EXPECT_EQ(e["before"]["jsim"], "1.05");
    EXPECT_TRUE(e["undoable"]);
    EXPECT_EQ(std::string(e["when"]).size(), 20u) << e["when"];

    // Undo of that kind gives back the tables as before it, with an export due.
    const CliRun undo = w.Run({"undo"});
    ASSERT_EQ(undo.exitCode, 0) << Describe(undo);
    EXPECT_NE(undo.out.find("undid entry 2"), std::string::npos) << undo.out;
    EXPECT_EQ(w.Data(), before);
    const CliRun versions = w.Run({"versions"});
    EXPECT_NE(versions.out.find("PCV import mark                           \t2"), std::string::npos)
        << versions.out;
    EXPECT_NE(versions.out.find("PCV export mark                           \t-"), std::string::npos)
        << versions.out;
    const nlohmann::json last = w.Entries().back();
    EXPECT_EQ(last["command"], "undo 2");
    EXPECT_EQ(last["undoes"], 2);
    EXPECT_TRUE(last["file"].is_null());
  }
}

TEST(HistoryCli, DryRunsRecordNothing) {
  HistoryWorkspace w;
  ASSERT_EQ(w.Run({"import-jsim", "--dry-run", Sample("JSIM_ANT.001")}).exitCode, 0);
  ASSERT_EQ(w.Run({"import-update", "--dry-run", Sample("Update.ini")}).exitCode, 0);
  EXPECT_TRUE(w.Entries().empty());
  const CliRun text = w.Run({"history"});
  EXPECT_EQ(text.exitCode, 0) << Describe(text);
  EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '\n'), 1) << "the header alone";
}

TEST(HistoryCli, AnUndoCanBeUndoneAndThenTheEarlierEntryToo) {
  HistoryWorkspace w;
  const nlohmann::json installed = w.Data();
  ASSERT_EQ(w.Run({"import-jsim", Sample("JSIM_ANT.001")}).exitCode, 0);
  const nlohmann::json afterJsim = w.Data();
  ASSERT_EQ(w.Run({"import-update", Sample("Update.ini")}).exitCode, 0);
  const nlohmann::json afterUpdate = w.Data();

  ASSERT_EQ(w.Run({"undo"}).exitCode, 0);  // entry 3: undo 2
  EXPECT_EQ(w.Data(), afterJsim);
  ASSERT_EQ(w.Run({"undo"}).exitCode, 0);  // entry 4: undo 3, the update file's data again
  EXPECT_EQ(w.Data(), afterUpdate);
  ASSERT_EQ(w.Run({"undo", "4"}).exitCode, 0);  // entry 5
  // Entry 2 was undone again, so the tables are as entry 1 left them: it may be undone.
  const CliRun one = w.Run({"undo", "1"});
  ASSERT_EQ(one.exitCode, 0) << Describe(one);
  EXPECT_EQ(w.Data(), installed);
  const CliRun text = w.Run({"history"});
  EXPECT_NE(text.out.find("\tundo 1\t-\t-\t-\t6.28 / 1.05 / - -> 6.28 / - / -"), std::string::npos)
      << text.out;
}

TEST(HistoryCli, AnExportInBetweenDoesNotStandInTheWayOfAnUndo) {
  HistoryWorkspace w;
  const nlohmann::json installed = w.Data();
  ASSERT_EQ(w.Run({"import-jsim", Sample("JSIM_ANT.001")}).exitCode, 0);
  const CliRun exported = w.Run({"export"});
  ASSERT_EQ(exported.exitCode, 0) << Describe(exported);
  const CliRun undo = w.Run({"undo"});
  ASSERT_EQ(undo.exitCode, 0) << Describe(undo);
  EXPECT_NE(undo.out.find("an export is due"), std::string::npos) << undo.out;
  EXPECT_EQ(w.Data()["jsimRecords"], installed["jsimRecords"]);
  EXPECT_EQ(w.Data()["links"], installed["links"]);
}

// Each refusal names what and why, exits 1 and changes neither the tables nor the history.
struct RefusalCase {
  const char* name;
  std::vector<std::vector<std::string>> before;  // commands run first
  std::vector<std::string> undo;
  const char* says;
};

TEST(HistoryCli, UndoRefusesAndChangesNothing) {
  const std::vector<RefusalCase> cases = {
      {"NoEntryYet", {}, {"undo"}, "holds no entry"},
      {"BeyondTheLast", {{"import-jsim", Sample("JSIM_ANT.001")}}, {"undo", "7"}, "no entry 7"},
      {"ALaterEntryChangedTheData",
       {{"import-jsim", Sample("JSIM_ANT.001")}, {"import-update", Sample("Update.ini")}},
       {"undo", "1"},
       "entry 2 changed them after it"},
      {"TheUndoneEntryCannotBeUndoneTwice",
       {{"import-jsim", Sample("JSIM_ANT.001")}, {"undo"}},
       {"undo", "1"},
       "entry 2 changed them after it"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryWorkspace w;
    for (const std::vector<std::string>& args : c.before) ASSERT_EQ(w.Run(args).exitCode, 0);
    const nlohmann::json data = w.Data();
    const nlohmann::json history = w.Entries();
    const CliRun r = w.Run(c.undo);
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
    EXPECT_EQ(w.Data(), data);
    EXPECT_EQ(w.Entries(), history);
  }
}

TEST(HistoryCli, UndoRefusesWhenAnotherProgramChangedTheStore) {
  HistoryWorkspace w;
  ASSERT_EQ(w.Run({"import-jsim", Sample("JSIM_ANT.001")}).exitCode, 0);
  {
    // A save the history does not know: one entry of the tables removed behind its back.
    Sqlite db(w.Store());
    db.Exec("DELETE FROM records WHERE seq = (SELECT max(seq) FROM records WHERE type = 10003)");
  }
  const nlohmann::json data = w.Data();
  const CliRun r = w.Run({"undo"});
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_NE(r.err.find("a save that the history does not record"), std::string::npos) << r.err;
  EXPECT_EQ(w.Data(), data);
}

TEST(HistoryCli, KeepsTheSetNumberOfEntriesAndRefusesTheDroppedOnes) {
  HistoryWorkspace w;
  w.Keep(2);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(w.Run({"import-jsim", Sample("JSIM_ANT.001")}).exitCode, 0);
  }
  const nlohmann::json history = w.History();
  EXPECT_EQ(history["keep"], 2);
  ASSERT_EQ(history["entries"].size(), 2u);
  EXPECT_EQ(history["entries"][0]["number"], 2);
  EXPECT_EQ(history["entries"][1]["number"], 3);
  {
    // The copies of the dropped entries go with them.
    Sqlite db(w.Store());
    EXPECT_EQ(db.Count("SELECT count(*) FROM history_records WHERE number < 2"), 0);
    EXPECT_GT(db.Count("SELECT count(*) FROM history_records WHERE number = 3"), 0);
  }
  const CliRun r = w.Run({"undo", "1"});
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_NE(r.err.find("entry 1 is gone"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[History] Keep"), std::string::npos) << r.err;
}

TEST(HistoryCli, KeepsFiftyEntriesByDefault) {
  HistoryWorkspace w;
  for (int i = 0; i < 26; ++i) {
    ASSERT_EQ(w.Run({"import-jsim", Sample("JSIM_ANT.001")}).exitCode, 0);
    ASSERT_EQ(w.Run({"undo"}).exitCode, 0);
  }
  const nlohmann::json history = w.History();
  EXPECT_EQ(history["keep"], 50);
  ASSERT_EQ(history["entries"].size(), 50u);
  EXPECT_EQ(history["entries"][0]["number"], 3);
}

// A kill at any moment of a recorded save or of an undo leaves the old tables with the old
// history or the new tables with the entry that made them.
struct KillCase {
  const char* name;
  std::vector<std::string> setup;  // run first, to its end
  std::vector<std::string> killed;
};

TEST(HistoryCli, AKillLeavesTablesAndHistoryThatAgree) {
  const std::vector<KillCase> cases = {
      {"RecordedImport", {}, {"import-jsim", Sample("JSIM_ANT.001")}},
      {"Undo", {"import-jsim", Sample("JSIM_ANT.001")}, {"undo"}},
  };
  std::mt19937 gen(20240401);
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.name);
    HistoryWorkspace w;
    if (!c.setup.empty()) {
      ASSERT_EQ(w.Run(c.setup).exitCode, 0);
    }
    const std::string pristine = testsupport::ReadFile(w.Store());
    const nlohmann::json oldData = w.Data();
    const size_t oldEntries = w.Entries().size();
    ASSERT_EQ(w.Run(c.killed).exitCode, 0);
    const nlohmann::json newData = w.Data();
    ASSERT_NE(newData, oldData);

    testsupport::TempDir io;
    testsupport::KillTally tally;
    for (int round = 0; tally.Due(20, 120); ++round) {
      // The killed run's journal was rolled back by the reads of the last round.
      std::filesystem::remove(w.Store() + "-journal");
      testsupport::WriteFile(w.Store(), pristine);
      std::vector<std::string> args = c.killed;
      args.insert(args.end(), {"--root", w.root});
      const pid_t pid = testsupport::StartCli(args, io.File("o"), io.File("e"));
      std::this_thread::sleep_for(std::chrono::microseconds(gen() % 60000));
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      const nlohmann::json data = w.Data();
      const size_t entries = w.Entries().size();
      const bool bOld = data == oldData;
      const bool bNew = data == newData;
      ASSERT_TRUE(bOld || bNew) << "round " << round << ": neither the old nor the new tables";
      ASSERT_EQ(entries, bOld ? oldEntries : oldEntries + 1)
          << "round " << round << ": a history that does not agree with the tables";
      tally.Add(bOld, bNew);
    }
    EXPECT_TRUE(tally.BothOccurred());
  }
}

}  // namespace
