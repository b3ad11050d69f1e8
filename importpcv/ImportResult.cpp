#include "importpcv/ImportResult.h"

namespace importpcv {

namespace {

std::string Count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

std::string ImportReport::Summary(bool updateFile) const {
  std::string line = updateFile
                         ? Count(entriesRead, "antenna section read", "antenna sections read")
                         : Count(entriesRead, "entry read", "entries read");
  line += ", " + Count(antennasAdded, "antenna added", "antennas added");
  line += ", " + Count(antennasUpdated, "antenna updated", "antennas updated");
  if (!updateFile) line += ", " + Count(linksAdded, "link added", "links added");
  return line;
}

}  // namespace importpcv
