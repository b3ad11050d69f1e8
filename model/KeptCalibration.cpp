/*
 * Ties kept calibrations to the entry they were saved with: both the name and the byte print must
 * equal the entry's, so a calibration drops out once its entry has changed.
 */
#include "model/KeptCalibration.h"

#include <cmath>
#include <cstddef>

#include "model/FixedText.h"

namespace model {

int KeptCalibration::ZenithCount() const {
  if (dzen <= 0) return 0;
  // The 1e-6 absorbs rounding in the division: 0 to 90 by 5 gives 18, plus 1 for the start, so 19,
  // even if the quotient came out as 17.9999999.
  return static_cast<int>(std::floor((zen2 - zen1) / dzen + 1e-6)) + 1;
}

bool KeptCalibration::HasAzimuthRows() const {
  for (const KeptFrequency& f : frequencies) {
    if (!f.rows.empty()) return true;
  }
  return false;
}

std::string EntryPrint(const JsimPcvRecord& entry) {
  constexpr size_t kFrom = offsetof(JsimPcvRecord, jsimName);
  return std::string(reinterpret_cast<const char*>(&entry) + kFrom, sizeof entry - kFrom);
}

std::vector<const KeptCalibration*> CalibrationsOfEntry(const std::vector<KeptCalibration>& kept,
                                                        const JsimPcvRecord& entry) {
  std::vector<const KeptCalibration*> of;
  const std::string_view name = FieldText(entry.jsimName);
  std::string print;
  for (const KeptCalibration& k : kept) {
    if (k.entryName != name) continue;
    // The print is built once, at the first name that matches.
    if (print.empty()) print = EntryPrint(entry);
    if (k.entryPrint == print) of.push_back(&k);
  }
  return of;
}

const KeptCalibration* EntryCalibration(const std::vector<KeptCalibration>& kept,
                                        const JsimPcvRecord& entry) {
  for (const KeptCalibration* k : CalibrationsOfEntry(kept, entry)) {
    if (k->isEntry) return k;
  }
  return nullptr;
}

}  // namespace model
