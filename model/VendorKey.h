// The antenna keys of a vendor antenna.ini and the reading of one of them, shared by the
// Update.ini import and the export.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/PrivateProfile.h"

namespace model {

inline constexpr int kAntennaKeyCount = 19;
// Type, Name, DCName, Manufacturer, Class, PartNumber, CharCode, DCID, RINEXName,
// PhaseCorrTable, NGSCorrTable, IFECorrTable, RINEXMethod, MeasMethod0..4, GraphicsFile.
extern const char* const kAntennaKeys[kAntennaKeyCount];
// Key index -1: the module's own PCV table key.
inline constexpr int kPcvCorrTableKeyIndex = -1;
inline constexpr int kKeyName = 1;
inline constexpr int kKeyNgsCorrTable = 10;

// The key name of an index (-1 gives "PCVCorrTable"), or nullptr outside -1..18.
const char* AntennaKeyName(int keyIndex);

// The misspelt key that vendor files in the field carry in place of the key of keyIndex: "Nane"
// for Name, "NSGCorrTable" for NGSCorrTable; nullptr for the other keys.
const char* AlternativeKeyName(int keyIndex);

// Reads the key of keyIndex in section of ini into buffer (size chars, default "?").
// Returns 1 when the value is neither empty nor begins with "?". Otherwise, for Name the
// misspelt key "Nane" and for NGSCorrTable the key "NSGCorrTable" are tried the same way;
// returns 1 when that alternative has a value, else 0 (buffer then holds what was read last).
int ReadVendorKey(int keyIndex, const char* section, char* buffer, uint32_t size,
                  const platform::IniFile& ini);
// The same on a parsed document.
int ReadVendorKey(int keyIndex, const char* section, char* buffer, uint32_t size,
                  const platform::IniDocument& doc);

// GetPrivateProfileString on a parsed document: the value of the key (or def, without its
// trailing blanks) copied into buffer of size chars, cut to size - 1 chars and zero-terminated.
// Returns the chars copied; size 0 copies nothing.
uint32_t ReadProfileText(const platform::IniDocument& doc, std::string_view section,
                         std::string_view key, std::string_view def, char* buffer, uint32_t size);

}  // namespace model
