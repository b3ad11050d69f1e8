// What the picture of a comparison draws: one antenna's phase-centre variation as installed and
// as a file would give it, each side the entry's name and its two frequency rows, or nothing.
// Free of Qt, so that the command line can hand it to its drawing step.
#pragma once

#include <string>

#include "model/Records.h"

namespace plot {

struct ComparedSide {
  bool present = false;  // false: the antenna has no entry on this side
  std::string entry;     // the entry's name (UTF-8)
  double l1[22] = {};    // north, east, up (mm), then the variations at 0 to 90 degrees
  double l2[22] = {};
};

struct PcvComparison {
  std::string antenna;     // UTF-8
  ComparedSide installed;  // the entry as installed
  ComparedSide file;       // the entry the file gives
};

// A side from an entry record; nullptr gives a side without an entry.
ComparedSide SideOf(const model::JsimPcvRecord* entry);

}  // namespace plot
