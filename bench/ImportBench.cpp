// Reading and importing generated phase-characteristic files and antenna update files of
// growing size: the work must grow about linearly with the number of entries.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ReferenceJsimReader.h"
#include "importpcv/JsimImport.h"
#include "importpcv/JsimReader.h"
#include "importpcv/UpdateIniImport.h"
#include "model/FixedText.h"
#include "platform/FileIo.h"
#include "support/TestSupport.h"

namespace {

// A folder of generated files, removed at the end of the program.
testsupport::TempDir& Folder() {
  static testsupport::TempDir folder;
  return folder;
}

void Write(const std::string& path, const std::string& bytes) {
  if (const platform::Result<> written = platform::WriteFileAtomic(path, bytes); !written) {
    std::fprintf(stderr, "%s\n", written.message().c_str());
  }
}

// A standard-layout file of n entries; every fifth one of the maker code K-V.
std::string JsimPath(int n) {
  const std::string path = Folder().Path().string() + "/jsim" + std::to_string(n) + ".001";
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

// Where the real calibrations in their own layout are: ANTCORR_BENCH_CALIBRATIONS, else the
// place the build was told.
std::string CalibrationsSource() {
  const char* env = std::getenv("ANTCORR_BENCH_CALIBRATIONS");
  return env != nullptr && *env != 0 ? env : ANTCORR_BENCH_CALIBRATIONS_DEFAULT;
}

// A phase-characteristic file of at least minBytes made of the real calibrations of
// CalibrationsSource, their entries repeated: its column definitions as the calibrations order
// their columns (elevations from 90 down to 0), each entry's start line laid out in the file's
// columns (the first three characters of the name as maker code), its number lines as they are.
// Where the calibrations cannot be read, the generated entries of JsimPath instead; *what says
// which it is.
std::string CalibrationsPath(size_t minBytes, std::string* what) {
  const std::string path =
      Folder().Path().string() + "/calibrations" + std::to_string(minBytes) + ".001";
  std::ifstream in(CalibrationsSource(), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::string header = "FILE=JSIM_ANT.001 VERSION=1.05 LAST_UPDATE=20240401\r\n\r\n";
  std::string entries;
  bool definitions = false;  // the column definitions have begun
  for (const std::string& line : lines) {
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    if (line.rfind("ANTENNA ID", 0) == 0) {
      definitions = true;
      header += line + "\r\n";
    } else if (!definitions) {
      continue;  // the calibrations' own title lines
    } else if (line[0] != ' ') {
      char start[128];
      std::snprintf(start, sizeof start, "%-20.20s%-3.3s %-37.37s%s", line.c_str(), line.c_str(),
                    line.size() > 21 ? line.c_str() + 21 : "",
                    line.size() > 61 ? line.c_str() + 61 : "");
      entries += std::string(start) + "\r\n";
    } else {
      (entries.empty() ? header : entries) += line + "\r\n";
    }
  }
  if (entries.empty()) {
    *what = "generated entries (" + CalibrationsSource() + " not read)";
    return JsimPath(static_cast<int>(minBytes / 400));
  }
  *what = "calibrations of " + CalibrationsSource();
  if (std::filesystem::exists(path)) return path;
  std::string f = header + "\r\n";
  while (f.size() < minBytes) f += entries;
  Write(path, f);
  return path;
}

// An update file of n antennas in two groups, with types 1..n.
std::string UpdatePath(int n) {
  const std::string path = Folder().Path().string() + "/update" + std::to_string(n) + ".ini";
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
importpcv::ImportReport ReadAndApplyJsim(const std::string& path, model::AntennaTables& t) {
  platform::Result<importpcv::JsimFile> file = importpcv::ReadJsimFile(path);
  if (!file) {
    std::fprintf(stderr, "%s\n", file.message().c_str());
    std::abort();
  }
  return importpcv::ApplyJsimFile(std::move(file).value(), t);
}

// Reading a file and merging its entries into an empty antenna table (every entry a new
// antenna) or into one that holds them already (every entry an update).
void BM_JsimReadAndMerge(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool again = state.range(1) != 0;
  const std::string path = JsimPath(n);
  model::AntCorrState base;
  if (again) {
    importpcv::ImportReport r = ReadAndApplyJsim(path, base);
    base.LinkAntennas();
    importpcv::MergeJsimEntries(base, r);
  }
  for (auto _ : state) {
    state.PauseTiming();
    model::AntCorrState s = base;
    state.ResumeTiming();
    importpcv::ImportReport r = ReadAndApplyJsim(path, s);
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

// Whether the import's reader and the yardstick read the same entries from the file; *why
// says where they first differ.
bool SameEntries(const importpcv::JsimFile& ours, const std::vector<benchref::ReferenceEntry>& ref,
                 std::string* why) {
  if (ours.entries.size() != ref.size()) {
    *why = "entries: " + std::to_string(ours.entries.size()) + " and " + std::to_string(ref.size());
    return false;
  }
  for (size_t i = 0; i < ref.size(); ++i) {
    const model::JsimPcvRecord& a = ours.entries[i];
    const benchref::ReferenceEntry& b = ref[i];
    double l1[22];
    double l2[22];
    std::memcpy(l1, a.l1, sizeof l1);
    std::memcpy(l2, a.l2, sizeof l2);
    const bool same =
        model::FieldText(a.jsimName) == b.name && model::FieldText(a.makerCode) == b.makerCode &&
        model::FieldText(a.description) == b.description &&
        model::FieldText(a.sourceCode) == b.sourceCode && a.number == b.number &&
        model::FieldText(a.version) == b.version && std::memcmp(l1, b.l1, sizeof l1) == 0 &&
        std::memcmp(l2, b.l2, sizeof l2) == 0;
    if (!same) {
      *why = "entry " + std::to_string(i + 1) + " (" + b.name + ") differs";
      return false;
    }
  }
  return true;
}

constexpr size_t kCalibrationBytes = 50u << 20;

// The import's reader and the yardstick on the same 50 MB of real calibrations, one after the
// other in one run; scripts/bench.sh prints the ratio of the two. Before the timing, both
// readers must agree on every entry.
struct CalibrationsRun {
  std::string path;
  std::string what;
  size_t bytes = 0;
  size_t entries = 0;
  std::string error;  // empty when both readers read the same entries

  CalibrationsRun() {
    path = CalibrationsPath(kCalibrationBytes, &what);
    bytes = static_cast<size_t>(std::filesystem::file_size(path));
    const platform::Result<importpcv::JsimFile> file = importpcv::ReadJsimFile(path);
    if (!file) {
      error = file.message();
      return;
    }
    std::vector<benchref::ReferenceEntry> ref;
    if (!benchref::ReadReferenceJsim(path, &ref)) {
      error = "the yardstick cannot open " + path;
      return;
    }
    entries = ref.size();
    if (!SameEntries(*file, ref, &error)) error = "the readers disagree: " + error;
  }
};

const CalibrationsRun& Calibrations() {
  static const CalibrationsRun run;
  return run;
}

void BM_JsimReadCalibrations(benchmark::State& state) {
  const CalibrationsRun& run = Calibrations();
  if (!run.error.empty()) {
    state.SkipWithError(run.error.c_str());
    return;
  }
  for (auto _ : state) {
    const platform::Result<importpcv::JsimFile> file = importpcv::ReadJsimFile(run.path);
    if (!file) {
      state.SkipWithError(file.message().c_str());
      break;
    }
    benchmark::DoNotOptimize(file->entries.data());
  }
  state.SetLabel(run.what);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * run.entries));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * run.bytes));
}
BENCHMARK(BM_JsimReadCalibrations)->Unit(benchmark::kMillisecond);

void BM_ReferenceReadCalibrations(benchmark::State& state) {
  const CalibrationsRun& run = Calibrations();
  if (!run.error.empty()) {
    state.SkipWithError(run.error.c_str());
    return;
  }
  for (auto _ : state) {
    std::vector<benchref::ReferenceEntry> entries;
    if (!benchref::ReadReferenceJsim(run.path, &entries)) {
      state.SkipWithError("the yardstick cannot open the file");
      break;
    }
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetLabel(run.what);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * run.entries));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * run.bytes));
}
BENCHMARK(BM_ReferenceReadCalibrations)->Unit(benchmark::kMillisecond);

// The file read and put into the tables, as the import does before its link and save.
importpcv::ImportReport ReadAndApplyUpdate(const std::string& path, model::AntennaTables& t) {
  platform::Result<importpcv::UpdateIniFile> file = importpcv::ReadUpdateIni(path);
  if (!file) {
    std::fprintf(stderr, "%s\n", file.message().c_str());
    std::abort();
  }
  return importpcv::ApplyUpdateIni(std::move(file).value(), t);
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
    const importpcv::ImportReport r = ReadAndApplyUpdate(path, s);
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
