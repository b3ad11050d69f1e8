// The deletion of antennas from the tables, as the list's delete command makes it.
#pragma once

#include <span>

#include "model/AntennaTables.h"
#include "platform/Result.h"

namespace model {

// Removes the antennas at the given indexes of antennas (any order; an index given twice is
// removed once); the others keep their order. From the largest index to the smallest, the
// first link whose type and 20 name bytes are those of the antenna loses both (they become
// zero); its jsimName stays and so does the link. Sets kDirtyAntennas (not kDirtyLinks,
// although a link may have been cleared); no index changes nothing. An index outside the
// table refuses the whole deletion: the failure names it and the tables stay as they were.
// The store is not written; the caller refills the list unsorted.
platform::Result<> DeleteAntennas(AntennaTables& t, std::span<const int> indexes);

}  // namespace model
