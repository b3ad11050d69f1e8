#include "model/AntennaTables.h"

#include <unordered_map>

#include "model/EntrySource.h"
#include "model/FixedText.h"
#include "model/NameKey.h"

namespace model {

namespace {

// Copies the description of every entry of the link's name into the antenna; the last
// matching entry's text is what remains, as with the entry-by-entry copy. An entry of an ANTEX
// file describes its calibration (method, agency, serial number), not the antenna: the
// antenna keeps its detailed name.
void CopyDescription(AntennaRecord& antenna, const JsimPcvRecord& entry) {
  const std::string_view source = FieldText(entry.sourceCode);
  if (source == kAntexAbsoluteSource || source == kAntexRelativeSource) return;
  SetFieldText(antenna.detailName, FieldText(entry.description));
}

void LinkOne(AntennaTables& t, int i, int j, const JsimPcvRecord* lastEntry) {
  AntennaRecord& antenna = t.antennas[static_cast<size_t>(i)];
  JsimLinkRecord& link = t.links[static_cast<size_t>(j)];
  link.type = antenna.type;
  std::memcpy(link.rinexName, antenna.rinexName, 20);
  t.dirty |= kDirtyLinks;
  antenna.linked = 1;
  antenna.pcvRegistered = 1;
  if (lastEntry) CopyDescription(antenna, *lastEntry);
  t.dirty |= kDirtyAntennas;
}

}  // namespace

void AntennaTables::ClearArrays() {
  antennas.clear();
  vendorAntennas.clear();
  links.clear();
  jsimRecords.clear();
}

void AntennaTables::ClearSlots() { std::memset(versions, 0, sizeof versions); }

int AntennaTables::FindAntenna(const char* name20) const {
  for (size_t i = 0; i < antennas.size(); ++i) {
    if (SameName20(antennas[i].rinexName, name20)) return static_cast<int>(i);
  }
  return -1;
}

int AntennaTables::FindLink(const char* name20) const {
  for (size_t j = 0; j < links.size(); ++j) {
    if (SameName20(links[j].jsimName, name20)) return static_cast<int>(j);
  }
  return -1;
}

void AntennaTables::LinkAntenna(int i, int j) {
  const JsimLinkRecord& link = links[static_cast<size_t>(j)];
  const JsimPcvRecord* last = nullptr;
  for (const JsimPcvRecord& entry : jsimRecords) {
    if (SameName20(entry.jsimName, link.jsimName)) last = &entry;
  }
  LinkOne(*this, i, j, last);
}

void AntennaTables::LinkAntennas() {
  // Indexes instead of a search per antenna, so that large tables link in linear time; the
  // first link and the last entry of a name are what the searches would find.
  std::unordered_map<Name20Key, int, Name20KeyHash> firstLink;
  firstLink.reserve(links.size());
  for (size_t j = 0; j < links.size(); ++j) {
    firstLink.emplace(Name20Key(links[j].jsimName), static_cast<int>(j));
  }
  std::unordered_map<Name20Key, size_t, Name20KeyHash> lastEntry;
  lastEntry.reserve(jsimRecords.size());
  for (size_t k = 0; k < jsimRecords.size(); ++k) {
    lastEntry.insert_or_assign(Name20Key(jsimRecords[k].jsimName), k);
  }
  for (size_t i = 0; i < antennas.size(); ++i) {
    const Name20Key name(antennas[i].rinexName);
    const auto link = firstLink.find(name);
    if (link == firstLink.end()) continue;
    const auto entry = lastEntry.find(name);
    LinkOne(*this, static_cast<int>(i), link->second,
            entry == lastEntry.end() ? nullptr : &jsimRecords[entry->second]);
  }
}

void SetSlot(VersionSlot& slot, int kind, std::string_view name, std::string_view version) {
  slot.kind = static_cast<int16_t>(kind);
  SetFieldText(slot.name, name);
  SetFieldText(slot.version, version);
}

}  // namespace model
