// Load and save of large antenna tables through the SQLite record store.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "model/AntennaStore.h"
#include "support/Records.h"
#include "support/Workspace.h"

namespace {

// A workspace whose working store holds the given number of antennas.
struct BenchWorkspace : testsupport::Workspace {
  explicit BenchWorkspace(int antennas) {
    Seed({});
    for (int i = 0; i < antennas; ++i) {
      state.antennas.push_back(testsupport::Antenna(i % 30000, "ANT" + std::to_string(i)));
    }
    state.dirty = model::kDirtyAll;
    static_cast<void>(model::SaveStore(state, "bench"));
  }
};

void BM_LoadStore(benchmark::State& st) {
  BenchWorkspace w(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    model::AntCorrState s;
    s.ws = w.state.ws;
    static_cast<model::ConfigPaths&>(s) = w.state;  // the folders found when it was made
    if (!model::LoadStore(s, model::StoreSource::Working).ok()) st.SkipWithError("load failed");
    benchmark::DoNotOptimize(s.antennas.data());
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void BM_SaveStore(benchmark::State& st) {
  BenchWorkspace w(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    w.state.dirty = model::kDirtyAntennas;
    if (!model::SaveStore(w.state, "bench").ok()) st.SkipWithError("save failed");
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

// The yardstick for the save: SQLite itself, with the default synchronous setting the store
// uses, in a plain table beside the working store, doing what a save of the antennas does to
// the same blobs: open, delete the antennas, insert each one again, commit, close.
class RawTable {
 public:
  explicit RawTable(std::string path) : path_(std::move(path)) {}

  bool Save(const std::vector<model::AntennaRecord>& antennas) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                              nullptr) == SQLITE_OK;
    ok = ok &&
         Exec(db,
              "CREATE TABLE IF NOT EXISTS records(type INTEGER NOT NULL, data BLOB NOT "
              "NULL)") &&
         Exec(db, "BEGIN IMMEDIATE") && Exec(db, "DELETE FROM records WHERE type=10000");
    sqlite3_stmt* insert = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO records(type, data) VALUES(10000, ?1)", -1,
                                  &insert, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < antennas.size(); ++i) {
      sqlite3_bind_blob(insert, 1, &antennas[i], sizeof antennas[i], SQLITE_STATIC);
      ok = sqlite3_step(insert) == SQLITE_DONE;
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ok = ok && Exec(db, "COMMIT");
    sqlite3_close(db);
    return ok;
  }

 private:
  static bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  std::string path_;
};

void BM_SaveStoreRawSqlite(benchmark::State& st) {
  BenchWorkspace w(static_cast<int>(st.range(0)));
  RawTable raw(model::WorkingStorePath(w.state.ws) + ".raw");
  if (!raw.Save(w.state.antennas)) st.SkipWithError("raw seed failed");
  for (auto _ : st) {
    if (!raw.Save(w.state.antennas)) st.SkipWithError("raw save failed");
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

}  // namespace

BENCHMARK(BM_LoadStore)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
// A save of 100,000 antennas takes about a second and is mostly the disk's flush: a few of them
// each, so that one slow flush does not decide the ratio of the two.
BENCHMARK(BM_SaveStore)->Arg(1000)->Arg(100000)->MinTime(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveStoreRawSqlite)->Arg(1000)->Arg(100000)->MinTime(3)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
