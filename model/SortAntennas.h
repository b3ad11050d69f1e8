// The by-name order of the antenna table that the list's sorted refill gives it.
#pragma once

#include <vector>

#include "model/Records.h"

namespace model {

// Puts the antennas into ascending order of rinexName, moving whole records. Names compare as
// unsigned bytes up to their terminating zero (no locale, no case folding; a name that begins
// a longer one comes first); a name that fills its field without a zero ends with the field.
// The result is exactly that of the exchange sort the table has always been sorted with (for
// i < j in turn, records i and j swapped when i's name is greater), so records with equal names
// end in the order that sort leaves them in. O(n log n) whatever the names; an ordered table
// is left as it is. Changes no flag: the caller marks what it saves.
void SortAntennasByName(std::vector<AntennaRecord>& antennas);

}  // namespace model
