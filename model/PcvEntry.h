// The phase-characteristic entry that belongs to an antenna: the one its link names, as the
// export writes it into the antenna's PCV table file.
#pragma once

#include "model/AntennaTables.h"

namespace model {

// Index in t.jsimRecords of the entry of antenna: the first link of the antenna's type and
// 20-byte name, then the first entry of that link's 20-byte entry name. -1 when the antenna
// has no link or its link names no entry.
int FindPcvEntry(const AntennaTables& t, const AntennaRecord& antenna);

}  // namespace model
