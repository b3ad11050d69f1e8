// Load and save of large antenna tables through the SQLite record store.
#include <benchmark/benchmark.h>

#include <string>

#include "model/AntennaStore.h"
#include "support/Records.h"
#include "support/Workspace.h"

namespace {

// A workspace whose working store holds the given number of antennas.
struct BenchWorkspace : testsupport::Workspace {
  explicit BenchWorkspace(int antennas) {
    Seed({});
    for (int i = 0; i < antennas; ++i) {
      state.m_pAntennas.push_back(testsupport::Antenna(i % 30000, "ANT" + std::to_string(i)));
    }
    state.m_dwDirty = model::kDirtyAll;
    static_cast<void>(model::SaveStore(state, "bench"));
  }
};

void BM_LoadStore(benchmark::State& st) {
  BenchWorkspace w(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    model::AntCorrState s;
    s.m_ws = w.state.m_ws;
    static_cast<model::ConfigPaths&>(s) = w.state;  // the folders found when it was made
    if (!model::LoadStore(s, model::StoreSource::Working).ok()) st.SkipWithError("load failed");
    benchmark::DoNotOptimize(s.m_pAntennas.data());
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void BM_SaveStore(benchmark::State& st) {
  BenchWorkspace w(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    w.state.m_dwDirty = model::kDirtyAntennas;
    if (!model::SaveStore(w.state, "bench").ok()) st.SkipWithError("save failed");
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

}  // namespace

BENCHMARK(BM_LoadStore)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveStore)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
