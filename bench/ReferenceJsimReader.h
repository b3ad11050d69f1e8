// A reader of phase-characteristic files (JSIM_ANT.001) written the way such readers commonly
// are: line by line with fgets, numbers split with strtok and read with atof. It is the
// yardstick the benchmarks measure the import's reader against, over the same columns and to
// the same entries; it is no part of the module.
#pragma once

#include <string>
#include <vector>

namespace benchref {

// One entry as the yardstick reads it: the start line's fields without trailing blanks and the
// numbers of both frequencies through the column maps.
struct ReferenceEntry {
  char name[21];
  char makerCode[4];
  char description[38];
  char sourceCode[4];
  unsigned char number;  // the low 8 bits of the number, as the import keeps it
  char version[9];
  double l1[22];
  double l2[22];
};

// Reads the entries of the file at path into *entries (replacing what it held). Returns false
// when the file cannot be opened. Lines longer than the format's 127 characters, and warnings,
// are not its concern: it is measured on well-formed files.
bool ReadReferenceJsim(const std::string& path, std::vector<ReferenceEntry>* entries);

}  // namespace benchref
