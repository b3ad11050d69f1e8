// Table operations on large antenna tables: the by-name sort of the list's sorted refill.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "model/SortAntennas.h"
#include "support/Records.h"

namespace {

// Antennas named from a pool of count / copies names, each name on `copies` antennas, in an
// order shuffled from a fixed seed; copies 1 gives distinct names.
std::vector<model::AntennaRecord> ShuffledTable(int count, int copies) {
  std::vector<model::AntennaRecord> t;
  t.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const int name = i / copies;
    t.push_back(testsupport::Antenna(i % 30000, "ANT" + std::to_string(name * 7919 % 1000003)));
  }
  std::mt19937 rng(1224);
  std::shuffle(t.begin(), t.end(), rng);
  return t;
}

void SortBench(benchmark::State& st, int copies) {
  const std::vector<model::AntennaRecord> shuffled =
      ShuffledTable(static_cast<int>(st.range(0)), copies);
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

void BM_SortAntennasByName(benchmark::State& st) { SortBench(st, 1); }

// Every name on four antennas: the records of equal names take the order the table has always
// given them, which must not cost more than distinct names do.
void BM_SortAntennasByNameRepeated(benchmark::State& st) { SortBench(st, 4); }

// What the sort cannot do without: one pass over every record's bytes, here a plain copy of the
// table into a table of the same size. How its cost grows with the table is this machine's
// caches at work, the floor under the growth of anything that moves the records.
void BM_CopyTable(benchmark::State& st) {
  const std::vector<model::AntennaRecord> shuffled =
      ShuffledTable(static_cast<int>(st.range(0)), 1);
  std::vector<model::AntennaRecord> t = shuffled;
  for (auto _ : st) {
    t = shuffled;
    benchmark::DoNotOptimize(t.data());
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

}  // namespace

BENCHMARK(BM_SortAntennasByName)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortAntennasByNameRepeated)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyTable)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
