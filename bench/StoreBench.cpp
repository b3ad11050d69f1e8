// Load and save of large antenna tables through the SQLite record store.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/MessageBox.h"
#include "model/AntennaStore.h"
#include "model/ConfigFolders.h"
#include "model/FixedText.h"
#include "model/RecordStore.h"

namespace {

namespace fs = std::filesystem;

struct BenchWorkspace {
  fs::path root;
  model::AntCorrState state;

  explicit BenchWorkspace(int antennas) {
    std::string tmpl = (fs::temp_directory_path() / "antcorr-bench-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    fs::create_directories(root / "CommonData");
    state.m_ws.m_strRoot = root.string();
    static_cast<void>(model::RecordStore::Create(model::WorkingStorePath(state.m_ws)));
    for (int i = 0; i < antennas; ++i) {
      auto a = model::ZeroRecord<model::AntennaRecord>();
      a.type = static_cast<int16_t>(i % 30000);
      model::SetFieldText(a.rinexName, "ANT" + std::to_string(i));
      a.positionCount = 1;
      state.m_pAntennas.push_back(a);
    }
    state.m_dwDirty = model::kDirtyAll;
    static_cast<void>(model::SaveStore(state, "bench"));
  }
  ~BenchWorkspace() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void BM_LoadStore(benchmark::State& st) {
  BenchWorkspace w(static_cast<int>(st.range(0)));
  for (auto _ : st) {
    model::AntCorrState s;
    s.m_ws = w.state.m_ws;
    host::ScriptedMessageBox mb;
    static_cast<void>(model::InitConfigPaths(s, mb));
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
