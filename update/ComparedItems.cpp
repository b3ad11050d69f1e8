/*
 * Pairs installed version texts with the catalogue's by item number and orders each pair with
 * CompareVersion. CompareItems builds the full records, and FlagsOf reduces them to 0/1 arrays
 * indexed by the same number.
 */
#include "update/ComparedItems.h"

#include "model/FixedText.h"
#include "update/CompareVersion.h"

namespace update {

namespace {

std::string SlotVersion(const model::AntennaTables& t, int kind) {
  return std::string(model::FieldText(t.Slot(kind).version));
}

}  // namespace

ComparedItems CompareItems(const std::string& cfgUpdateInstalled, const model::AntennaTables& t,
                           const GnssInfo& info, bool read) {
  struct Source {
    std::string installed;
    const std::string* latest;
  };
  // The position in this list is the item number, so the order must hold: the test for item 4
  // below and the flag arrays depend on it. latest only points into info.
  const Source sources[kComparedItemCount] = {
      {cfgUpdateInstalled, &info.cfgUpdate.version},
      {SlotVersion(t, model::kSlotAntennaData), &info.antennaVersion},
      {SlotVersion(t, model::kSlotJsim), &info.jsimAnt.version},
      {SlotVersion(t, model::kSlotUpdate), &info.antUpdate.version},
      {SlotVersion(t, model::kSlotReceiverIni), &info.receiverVersion},
      {SlotVersion(t, model::kSlotVendorAntennaIni), &info.antennaVersion},
      {SlotVersion(t, model::kSlotCustomAntennaIni), &info.antennaVersion},
  };
  ComparedItems items;
  for (int i = 0; i < kComparedItemCount; ++i) {
    ComparedItem& item = items[static_cast<size_t>(i)];
    const Source& src = sources[i];
    item.item = i;
    item.installed = src.installed;
    item.latest = read ? *src.latest : std::string();
    // The receiver definitions count only when the catalogue names a version for them.
    item.compared = read && (i != 4 || !src.latest->empty());
    if (!item.compared) continue;
    // Installed 2.9 against latest 2.10 gives a negative r: differs is true and newer false, which
    // IsOlder takes as older.
    const int r = CompareVersion(item.installed.c_str(), item.latest.c_str());
    item.differs = r != 0;
    item.newer = r > 0;
  }
  return items;
}

ItemFlags FlagsOf(const ComparedItems& items) {
  ItemFlags f;
  for (const ComparedItem& item : items) {
    f.differs[item.item] = item.differs ? 1 : 0;
    f.newer[item.item] = item.newer ? 1 : 0;
  }
  return f;
}

}  // namespace update
