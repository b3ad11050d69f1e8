#include "plot/PcvComparison.h"

#include <cstring>

#include "model/FixedText.h"
#include "platform/Cp932.h"

namespace plot {

ComparedSide SideOf(const model::JsimPcvRecord* entry) {
  ComparedSide side;
  if (entry == nullptr) return side;
  side.present = true;
  side.entry = platform::Cp932ToUtf8(model::FieldText(entry->jsimName));
  // The packed record's numbers copied out before they are read.
  std::memcpy(side.l1, entry->l1, sizeof side.l1);
  std::memcpy(side.l2, entry->l2, sizeof side.l2);
  return side;
}

}  // namespace plot
