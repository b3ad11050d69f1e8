// The PCV export of large antenna tables: the staged export through the real helper (antenna.ini,
// one PCV table file per antenna, the store save and the move), and the antenna.ini writer
// alone in its one-write form against the per-key writes it reproduces.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "export/AntennaIniWriter.h"
#include "export/ExportCommand.h"
#include "model/AntennaStore.h"
#include "model/FixedText.h"
#include "model/RecordStore.h"
#include "platform/BoundedPath.h"
#include "platform/Process.h"

namespace {

namespace fs = std::filesystem;

// A workspace whose tables hold n imported antennas, each with its link and its entry.
struct BenchWorkspace {
  fs::path root;
  model::AntCorrState state;

  explicit BenchWorkspace(int n) {
    std::string tmpl = (fs::temp_directory_path() / "antcorr-bench-XXXXXX").string();
    root = mkdtemp(tmpl.data());
    const std::string r = root.string();
    fs::create_directories(root / "CommonData");
    fs::create_directories(root / "Vendor" / "Shared" / "Config");
    state.m_ws.m_strRoot = r;
    state.m_ws.m_strProgramsDir = platform::ExecutableDir();  // the helper beside this program
    // The helper delivers only into the custom folder that the workspace's registry names.
    std::ofstream(state.m_ws.RegistryPath(), std::ios::binary)
        << "Windows Registry Editor Version 5.00\r\n\r\n"
           "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Share]\r\n"
           "\"SharedFilesLocation\"=\""
        << r << "/Vendor/Shared/\"\r\n";
    platform::CopyBounded(state.m_szConfigDir, r + "/Vendor/Shared/Config");
    platform::CopyBounded(state.m_szAntennaIni, r + "/Vendor/Shared/Config/antenna.ini");
    platform::CopyBounded(state.m_szCustomDir, r + "/Vendor/Shared/CustomConfig");
    platform::CopyBounded(state.m_szCustomAntennaIni,
                          r + "/Vendor/Shared/CustomConfig/antenna.ini");
    platform::CopyBounded(state.m_szStageDir, r + "/BinderTemp/CustomConfig");
    platform::CopyBounded(state.m_szStageAntennaIni, r + "/BinderTemp/CustomConfig/antenna.ini");
    state.m_bVendorPresent = 1;

    model::SetSlot(state.Slot(1), 1, "ANTENNA", "6.29");
    model::SetSlot(state.Slot(3), 3, "JSIM_ANT.001", "1.02");
    model::SetSlot(state.Slot(8), 8, "PCVimport", "2");
    for (int i = 0; i < n; ++i) {
      const std::string name = "ANT" + std::to_string(i);
      auto a = model::ZeroRecord<model::AntennaRecord>();
      a.type = static_cast<int16_t>(10000 + i % 20000);
      a.pcvRegistered = 1;
      model::SetFieldText(a.rinexName, name);
      model::SetFieldText(a.name, name);
      model::SetFieldText(a.sectionName, name);
      model::SetFieldText(a.manufacturer, "Maker");
      model::SetFieldText(a.pcvTable, name + ".pcv");
      a.positionCount = 2;
      a.positions[0].height = 0.0345;
      a.positions[1].height = 0.1;
      state.m_pAntennas.push_back(a);

      auto l = model::ZeroRecord<model::JsimLinkRecord>();
      l.type = a.type;
      model::SetRawField(l.rinexName, sizeof l.rinexName, name);
      model::SetFieldText(l.jsimName, name);
      state.m_pLinks.push_back(l);

      auto e = model::ZeroRecord<model::JsimPcvRecord>();
      e.serial = static_cast<uint32_t>(i + 1);
      model::SetFieldText(e.jsimName, name);
      for (int k = 0; k < 22; ++k) {
        e.l1[k] = 0.1 * k;
        e.l2[k] = 0.2 * k;
      }
      state.m_pJsimRecords.push_back(e);
    }
    static_cast<void>(model::RecordStore::Create(model::WorkingStorePath(state.m_ws)));
    state.m_dwDirty = model::kDirtyAll;
    static_cast<void>(model::SaveStore(state, "bench"));
  }
  ~BenchWorkspace() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

class NoBoxes : public host::IMessageBox {
 public:
  int Show(const std::string&, unsigned) override { return host::IDOK; }
};

void BM_ExportPcv(benchmark::State& st) {
  BenchWorkspace w(static_cast<int>(st.range(0)));
  NoBoxes mb;
  host::CRecordingProgress progress;
  for (auto _ : st) {
    std::string detail;
    if (exportpcv::ExportPcv(w.state, 1, mb, progress, &detail) != exportpcv::kExportFinished) {
      st.SkipWithError(("export failed: " + detail).c_str());
      break;
    }
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void BM_AntennaIni(benchmark::State& st, exportpcv::CAntennaIniWriter::Mode mode) {
  BenchWorkspace w(static_cast<int>(st.range(0)));
  const std::string path = (w.root / "antenna.ini").string();
  for (auto _ : st) {
    exportpcv::CAntennaIniWriter ini(path, mode);
    ini.WriteIniHeader(w.state, w.state.m_pAntennas);
    for (const auto& a : w.state.m_pAntennas) ini.WriteAntennaSection(a);
    std::string error;
    if (!ini.Commit(&error)) {
      st.SkipWithError(error.c_str());
      break;
    }
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

}  // namespace

BENCHMARK(BM_ExportPcv)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AntennaIni, batch, exportpcv::CAntennaIniWriter::Mode::kBatch)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AntennaIni, per_key, exportpcv::CAntennaIniWriter::Mode::kPerKey)
    ->Arg(30)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
