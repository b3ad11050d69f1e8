/*
 * Pairs each installed version with its catalogue counterpart and reduces the comparison to two
 * flags per item. CompareItems builds the full records, and FlagsOf copies their flags into plain
 * 32-bit arrays indexed by item number.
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
    // Held by value because SlotVersion returns a temporary; latest can be a pointer since info
    // outlives the call.
    std::string installed;
    const std::string* latest;
  };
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
    item.m_nItem = i;
    item.m_strInstalled = src.installed;
    item.m_strLatest = read ? *src.latest : std::string();
    // The receiver definitions count only when the catalogue names a version for them.
    item.m_bCompared = read && (i != 4 || !src.latest->empty());
    // The flags keep their false defaults here, while the item number and texts are already set.
    if (!item.m_bCompared) continue;
    // Installed 6.29 against latest 6.3 gives 1, so both flags are set; 6.3 against 6.29 gives -1,
    // so only m_bDiffers is, which IsOlder reads as older.
    const int r = CompareVersion(item.m_strInstalled.c_str(), item.m_strLatest.c_str());
    item.m_bDiffers = r != 0;
    item.m_bNewer = r > 0;
  }
  return items;
}

ItemFlags FlagsOf(const ComparedItems& items) {
  ItemFlags f;
  for (const ComparedItem& item : items) {
    f.m_bDiffers[item.m_nItem] = item.m_bDiffers ? 1 : 0;
    f.m_bNewer[item.m_nItem] = item.m_bNewer ? 1 : 0;
  }
  return f;
}

}  // namespace update
