// The tables of the antenna store that keep ANTEX calibrations whole beside the record table:
// kept_calibration (one row per calibration, linked to its entry by the entry's name) and
// kept_frequency (one row per frequency of a calibration, its rows as arrays of doubles). The
// record table and every reader of it stay as they are; a store without these tables (made
// before them, or by a restore) keeps no calibration.
#pragma once

#include <string>
#include <vector>

#include "model/KeptCalibration.h"
#include "model/RecordStore.h"
#include "platform/Result.h"

namespace model {

// Inside the caller's open transaction of store: makes the tables when missing, removes the
// calibrations kept for the entry names that kept names, and adds kept. Fails naming the
// store and why; the caller then rolls the transaction back.
platform::Result<> WriteKeptCalibrations(RecordStore& store,
                                         const std::vector<KeptCalibration>& kept);

// Every calibration kept in the store at storePath, in the order they were kept; none for a
// store without the tables. Fails naming the store when it cannot be read or a kept row is
// damaged (arrays of the wrong length).
platform::Result<std::vector<KeptCalibration>> ReadKeptCalibrations(const std::string& storePath);

}  // namespace model
