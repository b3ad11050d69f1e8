#include "model/AntennaStore.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/FixedText.h"
#include "model/RecordStore.h"
#include "platform/Cp932.h"
#include "platform/PrivateProfile.h"

namespace model {

namespace {

constexpr const char* kVersionKey = "Version";

// The version file section of a slot kind, or nullptr for kinds it does not repeat.
const char* ImdSection(int kind) {
  switch (kind) {
    case kSlotAntennaData: return "ANTENNA";
    case kSlotJsim: return "JSIM_ANT";
    case kSlotUpdate: return "UPDATE";
    case kSlotPcvImport: return "PCVIMP";
    case kSlotPcvExport: return "PCVEXP";
    default: return nullptr;
  }
}

// The version as the version file repeats it: for the phase-characteristic data only the
// file's version (bytes 0 to 5), not the date of issue that follows it.
std::string ImdVersion(const VersionSlot& slot, int kind) {
  std::string_view v = FieldText(slot.version);
  if (kind == kSlotJsim) v = FieldText(slot.version, 6);
  return std::string(v);
}

template <class Record>
bool ReadKey(RecordStore& store, int key, std::vector<Record>& out) {
  int rc = store.db_keyfrst(key);
  if (rc < 0) return false;
  if (rc == 0) out.reserve(out.size() + 100);
  while (rc == 0) {
    Record r;
    if (!store.db_recread(&r, sizeof r)) return false;
    out.push_back(r);
    rc = store.db_keynext(key);
  }
  return rc == 1;
}

// Every stored version record goes straight into the slot of its kind, however many there
// are (each export adds one); a later record of a kind replaces an earlier one.
bool ReadVersionRecords(RecordStore& store, AntennaTables& t) {
  int rc = store.db_keyfrst(kKeyVersionRead);
  if (rc < 0) return false;
  while (rc == 0) {
    VersionSlot rec;
    if (!store.db_recread(&rec, sizeof rec)) return false;
    const int kind = rec.kind;
    if (kind == kSlotAntennaData || kind == kSlotJsim || kind == kSlotUpdate ||
        kind == kSlotPcvImport || kind == kSlotPcvExport) {
      t.Slot(kind) = rec;
    }
    rc = store.db_keynext(kKeyVersionRead);
  }
  return rc == 1;
}

template <class Record>
bool WriteAll(RecordStore& store, int type, const std::vector<Record>& records) {
  for (const Record& r : records) {
    if (!store.db_fillnew(type, &r, sizeof r)) return false;
  }
  return true;
}

bool OpenForReading(RecordStore& store, const std::string& path, bool pristine) {
  if (pristine) return store.db_open(path, RecordStore::Mode::ReadOnly);
  // Read-write so that a save cut short by a crash is rolled back before reading (the
  // database library opens a write-protected file read-only by itself).
  return store.db_open(path, RecordStore::Mode::ReadWrite);
}

}  // namespace

std::string WorkingStorePath(const host::Workspace& ws) {
  return host::ZeltoIni(ws).GetCommonDataPath(0) + "/GpsAntenna.mdb";
}

std::string PristineStorePath(const host::Workspace& ws) {
  return host::ZeltoIni(ws).GetZeltoSystemDataRootPath() + "/SysJkn/GpsAntenna.mdb";
}

std::string VersionFilePath(const host::Workspace& ws) {
  return host::ZeltoIni(ws).GetCommonDataPath(0) + "/GpsAntenna.imd";
}

void ReadIniVersionInto(const std::string& iniPath, const char* section, VersionSlot& slot) {
  if (iniPath.empty()) return;
  const platform::IniFile ini(iniPath);
  char buf[255];
  ini.GetString(section, kVersionKey, "?", buf, sizeof buf);
  if (buf[0] == '?') return;
  SetFieldText(slot.version, platform::CutAtAsciiChar(buf, 'J'));
}

OpResult LoadStore(AntCorrState& s, int reset) {
  const bool pristine = reset != 0;
  const std::string path = pristine ? PristineStorePath(s.m_ws) : WorkingStorePath(s.m_ws);
  s.ClearArrays();
  s.ClearSlots();

  RecordStore store;
  AntennaTables& t = s;
  bool ok = OpenForReading(store, path, pristine) &&
            ReadKey(store, kKeyAntenna, t.m_pAntennas) &&
            ReadKey(store, kKeyVendor, t.m_pVendorAntennas) &&
            ReadKey(store, kKeyLink, t.m_pLinks) && ReadKey(store, kKeyJsim, t.m_pJsimRecords) &&
            ReadVersionRecords(store, t);
  const std::string storeError = store.Error();
  store.db_close();
  if (!ok) {
    // Half a table is worse than none: nothing read stays, and no save may follow.
    s.ClearArrays();
    s.ClearSlots();
    s.m_bLoadFailed = true;
    s.m_strLoadError = storeError.empty() ? path + ": cannot be read" : storeError;
    return OpResult::Fail(s.m_strLoadError);
  }
  s.m_bLoadFailed = false;
  s.m_strLoadError.clear();

  for (AntennaRecord& a : t.m_pAntennas) a.linked = 0;
  std::stable_sort(t.m_pLinks.begin(), t.m_pLinks.end(),
                   [](const JsimLinkRecord& a, const JsimLinkRecord& b) {
                     return std::memcmp(a.jsimName, b.jsimName, 20) < 0;
                   });

  OpResult result;
  platform::IniBatchWriter imd(VersionFilePath(s.m_ws));
  for (int kind : {kSlotAntennaData, kSlotJsim, kSlotUpdate, kSlotPcvImport, kSlotPcvExport}) {
    imd.WriteString(ImdSection(kind), kVersionKey, ImdVersion(t.Slot(kind), kind));
  }
  std::string imdError;
  if (!imd.Commit(&imdError)) result.message = imdError;

  ReadIniVersionInto(s.m_szReceiverIni, "RxDatabaseInfo", t.Slot(kSlotReceiverIni));
  ReadIniVersionInto(s.m_szAntennaIni, "AntDatabaseInfo", t.Slot(kSlotVendorAntennaIni));
  ReadIniVersionInto(s.m_szCustomAntennaIni, "AntDatabaseInfo", t.Slot(kSlotCustomAntennaIni));
  return result;
}

OpResult SaveStore(AntCorrState& s, const char* /*operation*/) {
  const std::string path = WorkingStorePath(s.m_ws);
  if (s.m_bLoadFailed) {
    return OpResult::Fail(path + ": not saved, because the antenna data could not be loaded (" +
                          s.m_strLoadError + ")");
  }
  RecordStore store;
  if (!store.db_open(path, RecordStore::Mode::ReadWrite)) return OpResult::Fail(store.Error());
  const uint32_t dirty = s.m_dwDirty;
  if (dirty == 0) return OpResult::Ok();

  const AntennaTables& t = s;
  platform::IniBatchWriter imd(VersionFilePath(s.m_ws));
  bool ok = store.BeginTransaction();
  if (ok && (dirty & kDirtyAntennas)) {
    ok = store.DeleteAllOfKey(kKeyAntenna) && WriteAll(store, kTypeAntenna, t.m_pAntennas);
  }
  if (ok && (dirty & kDirtyLinks)) {
    ok = store.DeleteAllOfKey(kKeyLink) && WriteAll(store, kTypeLink, t.m_pLinks);
  }
  if (ok && (dirty & kDirtyJsim)) {
    for (const char* section : {"ANTENNA", "JSIM_ANT", "UPDATE", "PCVIMP"}) {
      imd.DeleteSection(section);
    }
    ok = store.DeleteAllOfKey(kKeyVersionDelete);
    for (int kind = 1; ok && kind <= 4; ++kind) {
      const VersionSlot& slot = t.Slot(kind);
      if (!SlotInUse(slot)) continue;
      const int stored = slot.kind;
      if (stored == kSlotAntennaData || stored == kSlotJsim || stored == kSlotUpdate) {
        imd.WriteString(ImdSection(stored), kVersionKey, ImdVersion(slot, stored));
      }
      ok = store.db_fillnew(kTypeVersion, &slot, sizeof slot);
    }
    const VersionSlot& mark = t.Slot(kSlotPcvImport);
    if (ok && SlotInUse(mark)) {
      imd.WriteString("PCVIMP", kVersionKey, FieldText(mark.version));
      ok = store.db_fillnew(kTypeVersion, &mark, sizeof mark);
    }
    ok = ok && store.DeleteAllOfKey(kKeyJsim) && WriteAll(store, kTypeJsim, t.m_pJsimRecords);
  }
  ok = ok && store.Commit();
  if (!ok) {
    const std::string why = store.Error();
    store.Rollback();
    return OpResult::Fail(why.empty() ? path + ": cannot be saved" : why);
  }
  store.db_close();
  s.m_dwDirty = 0;

  std::string imdError;
  if ((dirty & kDirtyJsim) && !imd.Commit(&imdError)) {
    return OpResult::Fail("the antenna data were saved, but the version file could not be "
                          "written: " + imdError);
  }
  return OpResult::Ok();
}

OpResult RestoreStore(AntCorrState& s) {
  OpResult loaded = LoadStore(s, 1);
  s.RefillList(1);
  if (!loaded.ok) return loaded;
  s.m_dwDirty |= kDirtyAll;
  OpResult saved = SaveStore(s, "OnEditRestore");
  if (saved.ok && saved.message.empty()) saved.message = loaded.message;
  return saved;
}

OpResult ReloadStore(AntCorrState& s) {
  s.ClearArrays();
  OpResult loaded = LoadStore(s, 0);
  s.RefillList(1);
  return loaded;
}

void MarkPcvImport(AntCorrState& s) {
  SetSlot(s.Slot(kSlotPcvImport), kSlotPcvImport, "PCVimport", "2");
}

namespace {

// The export mark and, when bEntries, the entries with their exported marks, in one
// transaction; the version file's PCVEXP after the commit, so that it never claims a mark
// the store does not hold.
OpResult WriteExportMarks(AntCorrState& s, bool bEntries, bool bMarkExport) {
  if (FieldText(s.Slot(kSlotPcvImport).version) != "2") bMarkExport = false;
  if (!bEntries && !bMarkExport) return OpResult::Ok();
  const std::string path = WorkingStorePath(s.m_ws);
  if (s.m_bLoadFailed) {
    return OpResult::Fail(path + ": export mark not saved, because the antenna data could not "
                          "be loaded (" + s.m_strLoadError + ")");
  }
  VersionSlot mark = s.Slot(kSlotPcvExport);
  if (bMarkExport) SetSlot(mark, kSlotPcvExport, "PCVexport", "2");

  RecordStore store;
  if (!store.db_open(path, RecordStore::Mode::ReadWrite)) return OpResult::Fail(store.Error());
  bool bAddMark = false;
  if (bMarkExport) {
    const int rc = store.db_keyfrst(kKeyVersionRead);
    if (rc < 0) return OpResult::Fail(store.Error());
    bAddMark = rc == 0;  // a store without version records gets no mark
  }
  bool ok = store.BeginTransaction();
  if (ok && bEntries) {
    ok = store.DeleteAllOfKey(kKeyJsim) && WriteAll(store, kTypeJsim, s.m_pJsimRecords);
  }
  if (ok && bAddMark) ok = store.db_fillnew(kTypeVersion, &mark, sizeof mark);
  ok = ok && store.Commit();
  if (!ok) {
    const std::string why = store.Error();
    store.Rollback();
    return OpResult::Fail(why.empty() ? path + ": cannot be saved" : why);
  }
  store.db_close();
  if (!bMarkExport) return OpResult::Ok();
  s.Slot(kSlotPcvExport) = mark;

  platform::IniBatchWriter imd(VersionFilePath(s.m_ws));
  imd.DeleteSection("PCVEXP");
  imd.WriteString("PCVEXP", kVersionKey, "2");
  std::string imdError;
  if (!imd.Commit(&imdError)) {
    return OpResult::Fail("the export mark was saved, but the version file could not be "
                          "written: " + imdError);
  }
  return OpResult::Ok();
}

}  // namespace

OpResult MarkPcvExport(AntCorrState& s) { return WriteExportMarks(s, false, true); }

OpResult SavePcvExportMarks(AntCorrState& s, bool bMarkExport) {
  return WriteExportMarks(s, true, bMarkExport);
}

}  // namespace model
