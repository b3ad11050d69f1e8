// Reading and importing generated phase-characteristic files and antenna update files of
// growing size: the work must grow about linearly with the number of entries.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "import/JsimImport.h"
#include "import/JsimReader.h"
#include "import/UpdateIniImport.h"
#include "platform/FileIo.h"

namespace {

// A folder of generated files, removed at the end of the program.
struct BenchFolder {
  std::string path;
  BenchFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "antcorr-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) != nullptr) path = tmpl;
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

BenchFolder& Folder() {
  static BenchFolder folder;
  return folder;
}

void Write(const std::string& path, const std::string& bytes) {
  if (const platform::Result<> written = platform::WriteFileAtomic(path, bytes); !written) {
    std::fprintf(stderr, "%s\n", written.message().c_str());
  }
}

// A standard-layout file of n entries; every fifth one of the maker code K-V.
std::string JsimPath(int n) {
  const std::string path = Folder().path + "/jsim" + std::to_string(n) + ".001";
  if (std::filesystem::exists(path)) return path;
  std::string f = "FILE=JSIM_ANT.001 VERSION=1.05 LAST_UPDATE=20240401\r\n\r\nANTENNA ID\r\n";
  const char* titles[] = {"L1 Offset (mm)", "L1 Phase at", "Elevation (mm)",
                          "L2 Offset (mm)", "L2 Phase at", "Elevation (mm)"};
  const char* names[] = {"   [north]    [east]      [up]",
                         "   [0]   [5]  [10]  [15]  [20]  [25]  [30]  [35]  [40]  [45]",
                         "  [50]  [55]  [60]  [65]  [70]  [75]  [80]  [85]  [90]"};
  char line[256];
  for (int i = 0; i < 6; ++i) {
    std::snprintf(line, sizeof line, "%-63s%s\r\n", names[i % 3], titles[i]);
    f += line;
  }
  f += "\r\n";
  for (int e = 0; e < n; ++e) {
    char name[32];
    std::snprintf(name, sizeof name, "ANT%06d        NONE", e);
    std::snprintf(line, sizeof line, "%-20s%3s %-38s%3s (%3d) %8s\r\n", name,
                  e % 5 == 0 ? "K-V" : "SOK", "GENERATED ANTENNA", "GSI", e % 256, "20240401");
    f += line;
    for (int freq = 0; freq < 2; ++freq) {
      f += "       0.6      -0.4      64.3\r\n";
      f += "   0.0   0.5   1.0   1.4   1.7   1.9   2.0   1.9   1.7   1.4\r\n";
      f += "   1.0   0.6   0.2  -0.2  -0.5  -0.8  -1.0  -1.1  -1.2\r\n";
    }
  }
  Write(path, f);
  return path;
}

// An update file of n antennas in two groups, with types 1..n.
std::string UpdatePath(int n) {
  const std::string path = Folder().path + "/update" + std::to_string(n) + ".ini";
  if (std::filesystem::exists(path)) return path;
  std::string f =
      "[AntDatabaseInfo]\r\nVersion=3.02J\r\n[AntennaGroup]\r\nGroup1=Update1\r\n"
      "Group2=Update2\r\n";
  for (int g = 1; g <= 2; ++g) {
    f += "[Update" + std::to_string(g) + "]\r\n";
    for (int a = g - 1; a < n; a += 2) {
      f += "Ant" + std::to_string(a) + "=Antenna " + std::to_string(a) + ",generated\r\n";
    }
  }
  for (int a = 0; a < n; ++a) {
    char name[32];
    std::snprintf(name, sizeof name, "ANT%06d        NONE", a);
    f += "[Antenna " + std::to_string(a) + "]\r\nType=" + std::to_string(a + 1) +
         "\r\nRINEXName=" + name + "\r\nName=Generated " + std::to_string(a) +
         "\r\nManufacturer=Sokkia\r\nPhaseCorrTable=DEF0001.tbl\r\nNSGCorrTable=NGS0001.tbl\r\n"
         "MeasMethod0=0.0000,0.0350,0.0000,\"\x83\x41\x83\x93\x83\x65\x83\x69\x92\xEA\x96\xCA\"\r\n"
         "MeasMethod1=0.0900,0.0450,0.1000,\"\x83\x6D\x83\x62\x83\x60\"\r\n";
  }
  Write(path, f);
  return path;
}

// The file read and put into the tables, as the import does before its merge.
importpcv::ImportResult ReadAndApplyJsim(const std::string& path, model::AntennaTables& t) {
  importpcv::JsimFile file;
  std::string error;
  if (!importpcv::ReadJsimFile(path, &file, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  return importpcv::ApplyJsimFile(std::move(file), t);
}

// Reading a file and merging its entries into an empty antenna table (every entry a new
// antenna) or into one that holds them already (every entry an update).
void BM_JsimReadAndMerge(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool again = state.range(1) != 0;
  const std::string path = JsimPath(n);
  model::AntCorrState base;
  if (again) {
    importpcv::ImportResult r = ReadAndApplyJsim(path, base);
    base.LinkAntennas();
    importpcv::MergeJsimEntries(base, r);
  }
  for (auto _ : state) {
    state.PauseTiming();
    model::AntCorrState s = base;
    state.ResumeTiming();
    importpcv::ImportResult r = ReadAndApplyJsim(path, s);
    s.LinkAntennas();
    importpcv::MergeJsimEntries(s, r);
    benchmark::DoNotOptimize(r.antennasAdded + r.antennasUpdated);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_JsimReadAndMerge)
    ->ArgsProduct({{1000, 20000}, {0, 1}})
    ->ArgNames({"entries", "again"})
    ->Unit(benchmark::kMillisecond);

// The file read and put into the tables, as the import does before its link and save.
importpcv::ImportResult ReadAndApplyUpdate(const std::string& path, model::AntennaTables& t) {
  importpcv::UpdateIniFile file;
  std::string error;
  if (!importpcv::ReadUpdateIni(path, &file, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  return importpcv::ApplyUpdateIni(std::move(file), t);
}

void BM_UpdateIniRead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool again = state.range(1) != 0;
  const std::string path = UpdatePath(n);
  model::AntCorrState base;
  if (again) ReadAndApplyUpdate(path, base);
  for (auto _ : state) {
    state.PauseTiming();
    model::AntCorrState s = base;
    state.ResumeTiming();
    const importpcv::ImportResult r = ReadAndApplyUpdate(path, s);
    s.LinkAntennas();
    benchmark::DoNotOptimize(r.antennasAdded + r.antennasUpdated);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_UpdateIniRead)
    ->ArgsProduct({{1000, 20000}, {0, 1}})
    ->ArgNames({"antennas", "again"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
