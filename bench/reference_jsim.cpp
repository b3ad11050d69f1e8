// reference_jsim FILE: the yardstick reader of the benchmarks (ReferenceJsimReader) as a
// program of its own, so that bench/compare-processes.py can measure the command line's import
// against it process for process, start-up included. Reads the file and prints how many
// entries it holds; exit 1 when it cannot be opened, 2 for a wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "ReferenceJsimReader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: reference_jsim FILE\n");
    return 2;
  }
  std::vector<benchref::ReferenceEntry> entries;
  if (!benchref::ReadReferenceJsim(argv[1], &entries)) {
    std::fprintf(stderr, "reference_jsim: cannot open %s\n", argv[1]);
    return 1;
  }
  std::printf("%zu entries\n", entries.size());
  return 0;
}
