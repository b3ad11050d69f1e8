/*
 * Looks up one antenna setting in a parsed ini document and copies it into a caller's fixed
 * buffer. An index is turned into a key name, that key is read, and a second spelling is tried
 * only when the first gives no usable value. Nothing is kept between calls; the result lives in
 * the caller's buffer.
 */
#include "model/VendorKey.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace model {

// kKeyName (1) and kKeyNgsCorrTable (10) are positions in this table, so reordering it would pair
// the misspellings with other keys.
const char* const kAntennaKeys[kAntennaKeyCount] = {
    "Type",         "Name",         "DCName",      "Manufacturer", "Class",
    "PartNumber",   "CharCode",     "DCID",        "RINEXName",    "PhaseCorrTable",
    "NGSCorrTable", "IFECorrTable", "RINEXMethod", "MeasMethod0",  "MeasMethod1",
    "MeasMethod2",  "MeasMethod3",  "MeasMethod4", "GraphicsFile",
};

const char* AntennaKeyName(int keyIndex) {
  // Tested before the range check, which would refuse -1.
  if (keyIndex == kPcvCorrTableKeyIndex) return "PCVCorrTable";
  if (keyIndex < 0 || keyIndex >= kAntennaKeyCount) return nullptr;
  return kAntennaKeys[keyIndex];
}

const char* AlternativeKeyName(int keyIndex) {
  // Vendor files in the field carry these misspellings of the two keys.
  return keyIndex == kKeyName ? "Nane" : keyIndex == kKeyNgsCorrTable ? "NSGCorrTable" : nullptr;
}

uint32_t ReadProfileText(const platform::IniDocument& doc, std::string_view section,
                         std::string_view key, std::string_view def, char* buffer, uint32_t size) {
  if (buffer == nullptr || size == 0) return 0;
  const std::string* found = doc.Find(section, key);
  std::string_view value = def;
  if (found != nullptr) {
    value = *found;
  } else {
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  }
  // The early return for size 0 keeps size - 1 from wrapping; with size 4, "Choke" is stored as
  // "Cho" and 3 is returned.
  const size_t n = std::min<size_t>(value.size(), size - 1);
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return static_cast<uint32_t>(n);
}

namespace {

bool ReadOne(const char* key, const char* section, char* buffer, uint32_t size,
             const platform::IniDocument& doc) {
  if (size == 0) return false;
  // The default "?" makes a missing key fail the same test as a value that begins with "?".
  ReadProfileText(doc, section, key, "?", buffer, size);
  return buffer[0] != '?' && buffer[0] != 0;
}

}  // namespace

int ReadVendorKey(int keyIndex, const char* section, char* buffer, uint32_t size,
                  const platform::IniDocument& doc) {
  const char* key = AntennaKeyName(keyIndex);
  // An unknown index leaves buffer untouched.
  if (key == nullptr) return 0;
  if (ReadOne(key, section, buffer, size, doc)) return 1;
  const char* alternative = AlternativeKeyName(keyIndex);
  if (alternative && ReadOne(alternative, section, buffer, size, doc)) return 1;
  return 0;
}

int ReadVendorKey(int keyIndex, const char* section, char* buffer, uint32_t size,
                  const platform::IniFile& ini) {
  return ReadVendorKey(keyIndex, section, buffer, size, ini.Document());
}

}  // namespace model
