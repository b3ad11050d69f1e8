// The PCV export of large antenna tables: the staged export through the real helper (antenna.ini,
// one PCV table file per antenna, the store save and the move), and the antenna.ini writer
// alone in its one-write form against the per-key writes it reproduces.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "export/AntennaIniWriter.h"
#include "export/ExportCommand.h"
#include "host/MessageBox.h"
#include "host/Progress.h"
#include "support/Records.h"
#include "support/Workspace.h"

namespace {

// A demo workspace whose tables hold n imported antennas, each with its link and its entry.
struct BenchWorkspace : testsupport::Workspace {
  explicit BenchWorkspace(int n) {
    AddVendor();
    HostSettings(false, "");  // the build's programs folder: the helper beside this program
    std::vector<model::AntennaRecord> antennas;
    std::vector<model::JsimLinkRecord> links;
    std::vector<model::JsimPcvRecord> entries;
    for (int i = 0; i < n; ++i) {
      const std::string name = "ANT" + std::to_string(i);
      model::AntennaRecord a = testsupport::MakePcvAntenna(10000 + i % 20000, name, name + ".pcv");
      a.positionCount = 2;
      a.positions[0] = testsupport::Position(0.0, 0.0345, 0.0, "");
      a.positions[1] = testsupport::Position(0.0, 0.1, 0.0, "");
      antennas.push_back(a);
      links.push_back(testsupport::LinkOf(a, name));
      entries.push_back(testsupport::Entry(static_cast<uint32_t>(i + 1), name, ""));
    }
    Open(antennas, links, entries);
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
    const platform::Result<exportpcv::ExportDone, exportpcv::ExportCode> exported =
        exportpcv::ExportPcv(w.state, exportpcv::ExportMode::kSilent, mb, progress);
    if (!exported.ok()) {
      st.SkipWithError(("export failed: " + exported.message()).c_str());
      break;
    }
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void BM_AntennaIni(benchmark::State& st, exportpcv::CAntennaIniWriter::Mode mode) {
  BenchWorkspace w(static_cast<int>(st.range(0)));
  const std::string path = w.root + "/antenna.ini";
  for (auto _ : st) {
    exportpcv::CAntennaIniWriter ini(path, mode);
    ini.WriteIniHeader(w.state, w.state.m_pAntennas);
    for (const auto& a : w.state.m_pAntennas) ini.WriteAntennaSection(a);
    if (const platform::Result<> committed = ini.Commit(); !committed.ok()) {
      st.SkipWithError(committed.message().c_str());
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
