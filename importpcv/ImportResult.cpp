#include "importpcv/ImportResult.h"

#include "platform/Translate.h"

namespace importpcv {

namespace {

// The count with its noun: one the text for a single one, many the text of %1 of them.
std::string Count(int n, const char* one, const char* many) {
  return n == 1 ? platform::Tr(one) : platform::Tr(many, std::to_string(n));
}

}  // namespace

std::string ImportReport::Summary(bool updateFile) const {
  const std::string added = Count(antennasAdded, N_("1 antenna added"), N_("%1 antennas added"));
  const std::string updated =
      Count(antennasUpdated, N_("1 antenna updated"), N_("%1 antennas updated"));
  if (updateFile) {
    return platform::Tr(
        "%1, %2, %3",
        Count(entriesRead, N_("1 antenna section read"), N_("%1 antenna sections read")), added,
        updated);
  }
  return platform::Tr("%1, %2, %3, %4",
                      Count(entriesRead, N_("1 entry read"), N_("%1 entries read")), added, updated,
                      Count(linksAdded, N_("1 link added"), N_("%1 links added")));
}

}  // namespace importpcv
