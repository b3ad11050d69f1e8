// The in-memory antenna tables: antennas, vendor catalogue, links, phase-characteristic
// entries, the ten version slots and the change flags, with the name matches and linking.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "model/Records.h"

namespace model {

// dirty bits: what the next save rewrites.
inline constexpr uint32_t kDirtyAntennas = 1;  // all antenna records
inline constexpr uint32_t kDirtyLinks = 2;     // all link records
inline constexpr uint32_t kDirtyJsim = 4;      // version slots 1-4 and 8, all entries
inline constexpr uint32_t kDirtyAll = 7;

inline constexpr int kSlotCount = 10;

// Version slot kinds.
inline constexpr int kSlotAntennaData = 1;
inline constexpr int kSlotJsim = 3;
inline constexpr int kSlotUpdate = 4;
inline constexpr int kSlotReceiverIni = 5;
inline constexpr int kSlotVendorAntennaIni = 6;
inline constexpr int kSlotCustomAntennaIni = 7;
inline constexpr int kSlotPcvImport = 8;
inline constexpr int kSlotPcvExport = 9;

struct AntennaTables {
  std::vector<AntennaRecord> antennas;
  std::vector<VendorAntennaRecord> vendorAntennas;
  std::vector<JsimLinkRecord> links;
  std::vector<JsimPcvRecord> jsimRecords;
  uint32_t dirty = 0;
  VersionSlot versions[kSlotCount] = {};

  int AntennaCount() const { return static_cast<int>(antennas.size()); }

  // Empties the four arrays (not the slots or flags).
  void ClearArrays();
  void ClearSlots();
  // The slot of kind k (1..10) lives at index k - 1.
  VersionSlot& Slot(int kind) { return versions[kind - 1]; }
  const VersionSlot& Slot(int kind) const { return versions[kind - 1]; }

  // Index of the first antenna whose first 20 bytes of rinexName equal name20's 20 bytes
  // (compared as fixed fields, bytes after a zero included), or -1.
  int FindAntenna(const char* name20) const;
  // Index of the first link whose 20 bytes of jsimName equal name20's, or -1.
  int FindLink(const char* name20) const;

  // Links antenna i with link j: the link takes the antenna's type and name, the antenna is
  // marked linked and registered and takes the description of the entries of the link's name.
  void LinkAntenna(int i, int j);
  // Links every antenna with the first link of its name; run after every import.
  void LinkAntennas();
};

// Sets a slot's kind, name and version (texts cut to their fields).
void SetSlot(VersionSlot& slot, int kind, std::string_view name, std::string_view version);
// A slot is in use when its name is not empty.
inline bool SlotInUse(const VersionSlot& slot) { return slot.name[0] != 0; }

// A clean record: all bytes zero, as imports create them.
template <class Record>
Record ZeroRecord() {
  Record r;
  std::memset(&r, 0, sizeof r);
  return r;
}

}  // namespace model
