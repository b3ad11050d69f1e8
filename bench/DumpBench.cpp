// The dump of large tables: written record by record, against the JSON library serialising a
// tree of the same content in one pass (the tree made beforehand, outside the timing).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/core/RecordJson.h"
#include "support/Records.h"
#include "support/TestSupport.h"

namespace {

model::AntennaTables Tables(int count) {
  model::AntennaTables t;
  t.antennas.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    t.antennas.push_back(testsupport::Antenna(i % 30000 + 1, "ANT" + std::to_string(i)));
  }
  return t;
}

void BM_DumpRecordByRecord(benchmark::State& st) {
  const model::AntennaTables t = Tables(static_cast<int>(st.range(0)));
  std::FILE* out = std::fopen("/dev/null", "w");
  for (auto _ : st) {
    if (!cli::WriteTablesJson(t, out)) st.SkipWithError("the dump failed");
  }
  std::fclose(out);
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

// The yardstick: the same text from a tree the library holds whole, in one pass.
void BM_DumpTreeInOnePass(benchmark::State& st) {
  const model::AntennaTables t = Tables(static_cast<int>(st.range(0)));
  testsupport::TempDir dir;
  {
    std::FILE* f = std::fopen(dir.File("dump.json").c_str(), "w");
    if (!cli::WriteTablesJson(t, f)) st.SkipWithError("the dump failed");
    std::fclose(f);
  }
  const nlohmann::ordered_json tree =
      nlohmann::ordered_json::parse(testsupport::ReadFile(dir.File("dump.json")));
  std::FILE* out = std::fopen("/dev/null", "w");
  for (auto _ : st) {
    const std::string text = tree.dump(1);
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
  }
  std::fclose(out);
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

}  // namespace

BENCHMARK(BM_DumpRecordByRecord)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DumpTreeInOnePass)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
