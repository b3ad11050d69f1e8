// An antenna's phase-characteristic entry as installed and as the import of a file would leave
// it, for the picture that draws both: computed on a copy of the tables, changing neither.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "importpcv/JsimReader.h"
#include "model/AntennaTables.h"
#include "model/Records.h"

namespace importpcv {

// The tables as the import of file would leave them, linked and merged but not saved: the
// installed antennas keep their places, the antennas the merge makes follow them.
model::AntennaTables TablesAfterImport(const JsimFile& file, const model::AntennaTables& t);

struct AntennaEntryChange {
  size_t antenna = 0;  // index in the tables after the import
  std::string name;    // the antenna's RINEX name (its first 20 bytes), UTF-8
  std::optional<model::JsimPcvRecord> installed;  // none: no entry now (or a new antenna)
  std::optional<model::JsimPcvRecord> imported;   // none: no entry after the import
  double largestChange = 0;  // mm, of an offset or a variation; 0 unless both sides exist
};

// The entries of the antenna at index antenna of after (TablesAfterImport(file, before)), as
// FindPcvEntry finds them on either side.
AntennaEntryChange EntryChangeOf(const model::AntennaTables& before,
                                 const model::AntennaTables& after, size_t antenna);

// The antenna whose entry the import changes most (the first of equal changes); none when the
// import changes no antenna's numbers.
std::optional<AntennaEntryChange> LargestEntryChange(const model::AntennaTables& before,
                                                     const model::AntennaTables& after);

}  // namespace importpcv
