/*
 * Turns a key index into a key name and reads that key's value from one ini section into the
 * caller's buffer, trying a second spelling for two of the keys.
 */
#include "import/VendorKey.h"

namespace importpcv {

const char* const kAntennaKeys[kAntennaKeyCount] = {
    "Type",           "Name",         "DCName",       "Manufacturer", "Class",
    "PartNumber",     "CharCode",     "DCID",         "RINEXName",    "PhaseCorrTable",
    "NGSCorrTable",   "IFECorrTable", "RINEXMethod",  "MeasMethod0",  "MeasMethod1",
    "MeasMethod2",    "MeasMethod3",  "MeasMethod4",  "GraphicsFile",
};

const char* AntennaKeyName(int keyIndex) {
  // Tested ahead of the range check because this name is not in the table.
  if (keyIndex == kPcvCorrTableKeyIndex) return "PCVCorrTable";
  if (keyIndex < 0 || keyIndex >= kAntennaKeyCount) return nullptr;
  return kAntennaKeys[keyIndex];
}

namespace {

bool ReadOne(const char* key, const char* section, char* buffer, uint32_t size,
             const platform::IniFile& ini) {
  if (size == 0) return false;
  ini.GetString(section, key, "?", buffer, size);
  // The default "?" stands for a missing key, so an empty value or one that itself begins with "?"
  // also counts as not found.
  return buffer[0] != '?' && buffer[0] != 0;
}

}  // namespace

// Go by the result, not the buffer: after 0 it may hold "?", or be untouched if the index was
// unknown.
int ReadVendorKey(int keyIndex, const char* section, char* buffer, uint32_t size,
                  const platform::IniFile& ini) {
  const char* key = AntennaKeyName(keyIndex);
  if (key == nullptr) return 0;
  if (ReadOne(key, section, buffer, size, ini)) return 1;
  // Vendor files in the field carry these misspellings of the two keys.
  const char* alternative = keyIndex == kKeyName           ? "Nane"
                            : keyIndex == kKeyNgsCorrTable ? "NSGCorrTable"
                                                           : nullptr;
  if (alternative && ReadOne(alternative, section, buffer, size, ini)) return 1;
  return 0;
}

}  // namespace importpcv
