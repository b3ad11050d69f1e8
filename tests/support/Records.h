// Record builders every test folder and benchmark shares: antennas, measurement positions,
// phase-characteristic entries, links, version slots, the entry of the worked example of the
// phase-characteristic file, and store files written from records and read back as records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/Records.h"

namespace testsupport {

// CP932 bytes of the position names the vendor uses.
inline const char* const kBottom = "\xB1\xDD\xC3\xC5\x92\xEA\x96\xCA";  // ｱﾝﾃﾅ底面
inline const char* const kNotch = "\xC9\xAF\xC1";                       // ﾉｯﾁ

// An antenna named name (its product name "<name> product"), one measurement position at the
// bottom (height type / 16) and two frequencies.
model::AntennaRecord Antenna(int type, const std::string& name);

// A measurement position at radius, height and slope named name (CP932).
model::MeasurePosition Position(double radius, double height, double slope, const char* name);

// An antenna with its names, one measurement position (height 0) and no phase table.
model::AntennaRecord MakeAntenna(int type, const std::string& rinexName, const std::string& section,
                                 const std::string& manufacturer = "Maker");

// An antenna of the import that carries the module's phase table pcvTable.
model::AntennaRecord MakePcvAntenna(int type, const std::string& rinexName,
                                    const std::string& pcvTable);

// A link of type to the entry jsimName, with no antenna name.
model::JsimLinkRecord Link(int type, const std::string& jsimName);

// The link of antenna a (its type and name) to the entry jsimName.
model::JsimLinkRecord LinkOf(const model::AntennaRecord& a, const std::string& jsimName);

// An entry whose L1 variations are serial + k / 2.
model::JsimPcvRecord Entry(uint32_t serial, const std::string& jsimName,
                           const std::string& description);

// The entry ABC-100 of the worked example of the phase-characteristic file.
model::JsimPcvRecord WorkedEntry();

model::VersionSlot Version(int kind, const std::string& name, const std::string& ver);

// Version slot kind 3 as the import of the worked example leaves it.
model::VersionSlot WorkedJsimSlot();

// Records of a store, each as (type, bytes).
using Records = std::vector<std::pair<int, std::string>>;

// A store file filled with records, each given as (type, bytes).
struct StoreContent {
  Records records;
  template <class R>
  StoreContent& Add(int type, const R& r) {
    records.emplace_back(type, std::string(reinterpret_cast<const char*>(&r), sizeof r));
    return *this;
  }
};

// Creates the store at path (and its folder) holding content; throws when it cannot.
void MakeStore(const std::string& path, const StoreContent& content);

// Every record of a store as (type, bytes), in insertion order; empty when it cannot be opened.
Records StoreRecords(const std::string& path);

// Equal record lists, or which record differs first (without printing kilobytes of bytes).
testing::AssertionResult SameRecords(const Records& a, const Records& b);

}  // namespace testsupport
