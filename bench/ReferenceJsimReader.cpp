/*
 * Gathers the lines of a file into blocks, each opened by a line that starts with a visible
 * character, and turns a block into an entry once the next one begins. A block headed ANTENNA ID
 * instead fills the two column maps, which persist in the reader and place the numbers of the
 * entries after it. Column definitions must therefore precede the entries they describe.
 */
#include "ReferenceJsimReader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace benchref {

namespace {

constexpr int kColumns = 25;
constexpr int kValues = 22;
constexpr int kBlockLines = 8;
constexpr int kLineSize = 256;

// Copies width characters from column begin of line into field (width + 1 bytes), without
// trailing blanks.
void CopyField(const char* line, size_t begin, size_t width, char* field) {
  std::memset(field, 0, width + 1);
  if (std::strlen(line) > begin) std::strncpy(field, line + begin, width);
  for (size_t n = std::strlen(field); n > 0 && field[n - 1] == ' '; --n) field[n - 1] = 0;
}

// The map entry of a bracketed column name.
int ColumnOf(const char* name) {
  if (std::strncmp(name, "north", 5) == 0) return 0;
  if (std::strncmp(name, "east", 4) == 0) return 1;
  if (std::strncmp(name, "up", 2) == 0) return 2;
  const int e = std::atoi(name);
  // Elevations follow the three offsets: 0 gives 3, 45 gives 12 and 90 gives 21, the last index
  // below kValues.
  return e < -4 || e > 94 ? -1 : e / 5 + 3;
}

struct Reader {
  int l1Map[kColumns] = {};
  int l2Map[kColumns] = {};
  char block[kBlockLines][kLineSize] = {};
  int lines = 0;

  void ReadTitles() {
    int* map = l1Map;
    int column = 0;
    for (int i = 1; i < lines; ++i) {
      char* line = block[i];
      if (std::strlen(line) < 63) continue;
      const char* title = line + 63;
      if (std::strncmp(title, "L2 Offset (mm)", 14) == 0) {
        // The count runs on over the title lines of one frequency and restarts here, so that the
        // first L2 column fills entry 0 of its own map.
        map = l2Map;
        column = 0;
      } else if (std::strncmp(title, "L1 Offset (mm)", 14) != 0 &&
                 std::strncmp(title, "L1 Phase at", 11) != 0 &&
                 std::strncmp(title, "Elevation (mm)", 14) != 0 &&
                 std::strncmp(title, "L2 Phase at", 11) != 0) {
        continue;
      }
      // Cuts the title off, leaving the bracketed names for the search.
      line[63] = 0;
      for (char* open = std::strchr(line, '['); open != nullptr; open = std::strchr(open, '[')) {
        char* close = std::strchr(open, ']');
        if (close == nullptr) break;
        *close = 0;
        char name[kLineSize] = {};
        size_t n = 0;
        for (const char* c = open + 1; *c; ++c) {
          if (*c != ' ') name[n++] = *c;
        }
        if (column < kColumns) map[column] = ColumnOf(name);
        ++column;
        open = close + 1;
      }
    }
  }

  // The k-th number over all count lines belongs to the k-th bracketed column, wherever the lines
  // break. strtok overwrites the block, so its lines can be split only once.
  void ReadValues(int first, int count, const int* map, double* target) {
    int k = 0;
    for (int i = first; i < first + count && i < lines; ++i) {
      for (char* token = std::strtok(block[i], " "); token != nullptr;
           token = std::strtok(nullptr, " ")) {
        const double value = std::atof(token);
        if (k < kColumns && map[k] >= 0 && map[k] < kValues) target[map[k]] = value;
        ++k;
      }
    }
  }

  void Finish(std::vector<ReferenceEntry>* entries) {
    if (lines == 0) return;
    if (std::strncmp(block[0], "ANTENNA ID", 10) == 0) {
      ReadTitles();
      return;
    }
    ReferenceEntry e;
    // Values whose column the file lacks stay 0.
    std::memset(&e, 0, sizeof e);
    CopyField(block[0], 0, 20, e.name);
    CopyField(block[0], 20, 3, e.makerCode);
    CopyField(block[0], 24, 37, e.description);
    CopyField(block[0], 62, 3, e.sourceCode);
    char number[4];
    CopyField(block[0], 67, 3, number);
    e.number = static_cast<unsigned char>(std::atoi(number) & 0xFF);
    CopyField(block[0], 72, 8, e.version);
    const int h = lines / 2;
    ReadValues(1, h, l1Map, e.l1);
    ReadValues(1 + h, h, l2Map, e.l2);
    entries->push_back(e);
  }
};

}  // namespace

bool ReadReferenceJsim(const std::string& path, std::vector<ReferenceEntry>* entries) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return false;
  entries->clear();
  Reader r;
  char line[kLineSize];
  bool header = true;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    line[std::strcspn(line, "\r\n")] = 0;
    if (header) {  // line 1 names the file, its version and date
      header = false;
      continue;
    }
    if (line[0] == 0) continue;
    if (static_cast<signed char>(line[0]) > 32) {
      r.Finish(entries);
      // Finish must have used the old block before its lines are overwritten.
      r.lines = 0;
    } else if (r.lines == 0 || r.lines >= kBlockLines) {
      continue;
    }
    std::strcpy(r.block[r.lines++], line);
  }
  // No start line follows the last block, so it is finished here.
  r.Finish(entries);
  std::fclose(f);
  return true;
}

}  // namespace benchref
