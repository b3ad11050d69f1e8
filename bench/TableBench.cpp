// Table operations on large antenna tables: the by-name sort of the list's sorted refill.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "model/SortAntennas.h"
#include "support/Records.h"

namespace {

// Antennas with distinct names in an order shuffled from a fixed seed.
std::vector<model::AntennaRecord> ShuffledTable(int count) {
  std::vector<model::AntennaRecord> t;
  t.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    t.push_back(testsupport::Antenna(i % 30000, "ANT" + std::to_string(i * 7919 % 1000003)));
  }
  std::mt19937 rng(1224);
  std::shuffle(t.begin(), t.end(), rng);
  return t;
}

void BM_SortAntennasByName(benchmark::State& st) {
  const std::vector<model::AntennaRecord> shuffled = ShuffledTable(static_cast<int>(st.range(0)));
  std::vector<model::AntennaRecord> t;
  for (auto _ : st) {
    st.PauseTiming();
    t = shuffled;
    st.ResumeTiming();
    model::SortAntennasByName(t);
    benchmark::DoNotOptimize(t.data());
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

// What the sort cannot do without: one pass over every record's bytes, here a plain copy of the
// table into a table of the same size. How its cost grows with the table is this machine's
// caches at work, the floor under the growth of anything that moves the records.
void BM_CopyTable(benchmark::State& st) {
  const std::vector<model::AntennaRecord> shuffled = ShuffledTable(static_cast<int>(st.range(0)));
  std::vector<model::AntennaRecord> t = shuffled;
  for (auto _ : st) {
    t = shuffled;
    benchmark::DoNotOptimize(t.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

}  // namespace

BENCHMARK(BM_SortAntennasByName)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyTable)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
