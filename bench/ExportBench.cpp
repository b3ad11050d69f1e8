// The PCV export of large antenna tables: the staged export through the real helper (antenna.ini,
// one PCV table file per antenna, the store save and the move); a first export into an empty
// custom folder against a repeated one with nothing changed and one with a tenth of the
// antennas changed, on both paths; the yardstick for the first one: plain open, write and close
// of the same files with the same bytes into an empty folder; and the antenna.ini writer alone
// in its one-write form against the per-key writes it reproduces.
//
// The workspaces lie in $ANTCORR_BENCH_DIR, else in bench-work of the build folder: on the
// real disk, since what a repeated export saves is the file system's work (a tmpfs would hide
// it). The folder is named in the benchmark's context.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "exportpcv/AntennaIniWriter.h"
#include "exportpcv/ExportCommand.h"
#include "host/Progress.h"
#include "platform/FileIo.h"
#include "support/RecordingProgress.h"
#include "support/Records.h"
#include "support/Workspace.h"

namespace {

// A demo workspace whose tables hold n imported antennas, each with its link and its entry.
struct BenchWorkspace : testsupport::Workspace {
  explicit BenchWorkspace(int n, bool bLegacy = false) {
    AddVendor();
    HostSettings(bLegacy, "");  // the build's programs folder: the helper beside this program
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

// Empties the custom folder of w, which stays (or is made).
void EmptyCustom(const BenchWorkspace& w) {
  std::error_code ec;
  std::filesystem::create_directories(w.Custom(), ec);
  for (const auto& e : std::filesystem::directory_iterator(w.Custom(), ec)) {
    std::filesystem::remove_all(e.path(), ec);
  }
}

// An export of n antennas into an empty custom folder, every round.
void BM_ExportPcv(benchmark::State& st) {
  BenchWorkspace w(static_cast<int>(st.range(0)));
  testsupport::RecordingProgress progress;
  for (auto _ : st) {
    st.PauseTiming();
    EmptyCustom(w);
    st.ResumeTiming();
    const platform::Result<exportpcv::ExportDone, exportpcv::ExportCode> exported =
        exportpcv::ExportPcv(w.state, progress);
    if (!exported.ok()) {
      st.SkipWithError(("export failed: " + exported.message()).c_str());
      break;
    }
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

// What the custom folder holds when an export of the timed ones starts.
enum class Before {
  kEmpty,        // nothing (the folder is there, empty): the first export
  kSame,         // the previous export, and nothing changed since
  kTenthChanged  // the previous export, and every tenth antenna's table changed since
};

bool Export(BenchWorkspace& w, benchmark::State& st) {
  testsupport::RecordingProgress progress;
  const platform::Result<exportpcv::ExportDone, exportpcv::ExportCode> exported =
      exportpcv::ExportPcv(w.state, progress);
  if (!exported.ok()) st.SkipWithError(("export failed: " + exported.message()).c_str());
  return exported.ok();
}

void BM_ExportAgain(benchmark::State& st, bool bLegacy, Before before) {
  BenchWorkspace w(static_cast<int>(st.range(0)), bLegacy);
  if (before != Before::kEmpty && !Export(w, st)) return;
  double delta = 0.1;
  for (auto _ : st) {
    st.PauseTiming();
    if (before == Before::kEmpty) {
      EmptyCustom(w);
    } else if (before == Before::kTenthChanged) {
      for (size_t i = 0; i < w.state.jsimRecords.size(); i += 10) {
        w.state.jsimRecords[i].l1[3] += delta;
      }
      delta = -delta;  // back and forth, so that every round changes the same tenth
      w.state.dirty |= model::kDirtyJsim;
    }
    st.ResumeTiming();
    if (!Export(w, st)) break;
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

// The yardstick of a first export: what it delivers, written with nothing but open, write and
// close per file into an empty folder. The files are those a real export of the same
// workspace delivered.
void BM_PlainWrite(benchmark::State& st) {
  BenchWorkspace w(static_cast<int>(st.range(0)));
  if (!Export(w, st)) return;
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : testsupport::NamesIn(w.Custom())) {
    platform::Result<std::string> bytes = platform::ReadWholeFile(w.Custom() + "/" + name);
    if (!bytes.ok()) {
      st.SkipWithError(bytes.message().c_str());
      return;
    }
    files.emplace_back(name, std::move(*bytes));
  }
  const std::string folder = w.root + "/plain";
  for (auto _ : st) {
    st.PauseTiming();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directory(folder, ec);
    st.ResumeTiming();
    for (const auto& [name, bytes] : files) {
      const int fd = open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
          close(fd) != 0) {
        st.SkipWithError(("cannot write " + name).c_str());
        return;
      }
    }
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void BM_AntennaIni(benchmark::State& st, exportpcv::AntennaIniWriter::Mode mode) {
  BenchWorkspace w(static_cast<int>(st.range(0)));
  const std::string path = w.root + "/antenna.ini";
  for (auto _ : st) {
    exportpcv::AntennaIniWriter ini(path, mode);
    ini.WriteIniHeader(w.state, w.state.antennas);
    for (const auto& a : w.state.antennas) ini.WriteAntennaSection(a);
    if (const platform::Result<> committed = ini.Commit(); !committed.ok()) {
      st.SkipWithError(committed.message().c_str());
      break;
    }
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

}  // namespace

BENCHMARK(BM_ExportPcv)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AntennaIni, batch, exportpcv::AntennaIniWriter::Mode::kBatch)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AntennaIni, per_key, exportpcv::AntennaIniWriter::Mode::kPerKey)
    ->Arg(30)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportAgain, first_staged, false, Before::kEmpty)
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportAgain, repeated_staged, false, Before::kSame)
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportAgain, tenth_staged, false, Before::kTenthChanged)
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportAgain, first_direct, true, Before::kEmpty)
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportAgain, repeated_direct, true, Before::kSame)
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportAgain, tenth_direct, true, Before::kTenthChanged)
    ->Arg(1000)
    ->Arg(10000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // The workspaces are temporary folders: they go where the benchmark says.
  const char* chosen = getenv("ANTCORR_BENCH_DIR");
  const std::string dir =
      chosen != nullptr && chosen[0] != '\0' ? chosen : ANTCORR_BENCH_DIR_DEFAULT;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    fprintf(stderr, "ExportBench: cannot create the benchmark folder %s: %s\n", dir.c_str(),
            ec.message().c_str());
    return 1;
  }
  setenv("TMPDIR", dir.c_str(), 1);
  benchmark::AddCustomContext("bench_dir", dir);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
