// The antenna records, byte for byte as the antenna store keeps them: packed, little-endian,
// zero-terminated CP932 text fields padded with zero bytes. Read packed fields by value only
// (never take a pointer or reference to a packed number).
#pragma once

#include <cstddef>
#include <cstdint>

namespace model {

#pragma pack(push, 1)

// One antenna-height measurement position (metres).
struct MeasurePosition {
  double radius;
  double height;
  double slope;
  char name[33];
};

// One antenna as the processing uses it.
struct AntennaRecord {
  int16_t type;           // antenna type number; 0 while not numbered
  uint8_t pcvRegistered;  // 1 when the module's own phase table is attached
  uint8_t reserved3[2];
  char rinexName[25];  // first 20 bytes identify the antenna
  char detailName[143];
  char name[49];
  char sectionName[41];
  char dcName[33];
  char manufacturer[33];
  char className[11];
  char partNumber[13];
  char charCode[3];
  int16_t dcId;
  char defaultTable[21];
  char defaultTableVersion[13];
  char ngsTable[21];
  char ngsTableVersion[13];
  char ifeTable[21];
  char ifeTableVersion[13];
  char pcvTable[33];
  char pcvVersion[13];
  uint8_t standardPosition;
  uint8_t positionCount;  // 0 to 5
  MeasurePosition positions[5];
  char graphicsFile[25];
  uint8_t freq;
  uint32_t listRow;
  uint32_t linked;  // 1 when linked since the last load
};

// The vendor's catalogue entry for an antenna type (only read by the module).
struct VendorAntennaRecord {
  int16_t type;
  char rinexName[21];
  char charCode[3];
  char sectionName[41];
  char name[54];
  char defaultTableVersion[34];
  char ngsTableVersion[34];
  char ifeTableVersion[47];
};

// Ties an antenna name of the phase-characteristic file to an antenna type.
struct JsimLinkRecord {
  int16_t type;        // 0 when no antenna carries the entry
  char rinexName[20];  // raw 20 bytes, not terminated when 20 characters long
  uint8_t reserved22[5];
  char jsimName[21];
};

// One antenna's phase-characteristic data from the last imported file.
struct JsimPcvRecord {
  uint32_t serial;
  uint8_t exported;
  char jsimName[21];
  char makerCode[4];
  char description[39];
  char sourceCode[4];
  uint8_t number;
  char version[9];
  double l1[22];  // north, east, up offsets (mm), then PCV at 0..90 degrees
  double l2[22];
};

// The version of one installed data set, or an import/export mark.
struct VersionSlot {
  int16_t kind;
  char name[65];
  char version[15];
};

#pragma pack(pop)

static_assert(sizeof(MeasurePosition) == 57);
static_assert(sizeof(AntennaRecord) == 827);
static_assert(offsetof(AntennaRecord, rinexName) == 5);
static_assert(offsetof(AntennaRecord, detailName) == 30);
static_assert(offsetof(AntennaRecord, name) == 173);
static_assert(offsetof(AntennaRecord, sectionName) == 222);
static_assert(offsetof(AntennaRecord, dcName) == 263);
static_assert(offsetof(AntennaRecord, manufacturer) == 296);
static_assert(offsetof(AntennaRecord, className) == 329);
static_assert(offsetof(AntennaRecord, partNumber) == 340);
static_assert(offsetof(AntennaRecord, charCode) == 353);
static_assert(offsetof(AntennaRecord, dcId) == 356);
static_assert(offsetof(AntennaRecord, defaultTable) == 358);
static_assert(offsetof(AntennaRecord, defaultTableVersion) == 379);
static_assert(offsetof(AntennaRecord, ngsTable) == 392);
static_assert(offsetof(AntennaRecord, ngsTableVersion) == 413);
static_assert(offsetof(AntennaRecord, ifeTable) == 426);
static_assert(offsetof(AntennaRecord, ifeTableVersion) == 447);
static_assert(offsetof(AntennaRecord, pcvTable) == 460);
static_assert(offsetof(AntennaRecord, pcvVersion) == 493);
static_assert(offsetof(AntennaRecord, standardPosition) == 506);
static_assert(offsetof(AntennaRecord, positionCount) == 507);
static_assert(offsetof(AntennaRecord, positions) == 508);
static_assert(offsetof(AntennaRecord, graphicsFile) == 793);
static_assert(offsetof(AntennaRecord, freq) == 818);
static_assert(offsetof(AntennaRecord, listRow) == 819);
static_assert(offsetof(AntennaRecord, linked) == 823);

static_assert(sizeof(VendorAntennaRecord) == 236);
static_assert(offsetof(VendorAntennaRecord, rinexName) == 2);
static_assert(offsetof(VendorAntennaRecord, charCode) == 23);
static_assert(offsetof(VendorAntennaRecord, sectionName) == 26);
static_assert(offsetof(VendorAntennaRecord, name) == 67);
static_assert(offsetof(VendorAntennaRecord, defaultTableVersion) == 121);
static_assert(offsetof(VendorAntennaRecord, ngsTableVersion) == 155);
static_assert(offsetof(VendorAntennaRecord, ifeTableVersion) == 189);

static_assert(sizeof(JsimLinkRecord) == 48);
static_assert(offsetof(JsimLinkRecord, rinexName) == 2);
static_assert(offsetof(JsimLinkRecord, jsimName) == 27);

static_assert(sizeof(JsimPcvRecord) == 435);
static_assert(offsetof(JsimPcvRecord, exported) == 4);
static_assert(offsetof(JsimPcvRecord, jsimName) == 5);
static_assert(offsetof(JsimPcvRecord, makerCode) == 26);
static_assert(offsetof(JsimPcvRecord, description) == 30);
static_assert(offsetof(JsimPcvRecord, sourceCode) == 69);
static_assert(offsetof(JsimPcvRecord, number) == 73);
static_assert(offsetof(JsimPcvRecord, version) == 74);
static_assert(offsetof(JsimPcvRecord, l1) == 83);
static_assert(offsetof(JsimPcvRecord, l2) == 259);

static_assert(sizeof(VersionSlot) == 82);
static_assert(offsetof(VersionSlot, name) == 2);
static_assert(offsetof(VersionSlot, version) == 67);

// The store's key numbers and record types.
inline constexpr int kKeyAntenna = 0;
inline constexpr int kKeyVendor = 1000;
inline constexpr int kKeyLink = 2000;
inline constexpr int kKeyJsim = 3000;
inline constexpr int kKeyVersionRead = 4000;
inline constexpr int kKeyVersionDelete = 4001;

inline constexpr int kTypeAntenna = 10000;
inline constexpr int kTypeVendor = 10001;
inline constexpr int kTypeLink = 10002;
inline constexpr int kTypeJsim = 10003;
inline constexpr int kTypeVersion = 10004;

}  // namespace model
