#include "model/AntennaStore.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "model/CalibrationStore.h"
#include "model/FixedText.h"
#include "model/History.h"
#include "model/RecordStore.h"
#include "model/SortAntennas.h"
#include "model/StoreFiles.h"
#include "platform/Cp932.h"
#include "platform/PrivateProfile.h"
#include "platform/Translate.h"

namespace model {

namespace {

constexpr const char* kVersionKey = "Version";

// The version file section of a slot kind, or nullptr for kinds it does not repeat.
const char* ImdSection(int kind) {
  switch (kind) {
    case kSlotAntennaData:
      return "ANTENNA";
    case kSlotJsim:
      return "JSIM_ANT";
    case kSlotUpdate:
      return "UPDATE";
    case kSlotPcvImport:
      return "PCVIMP";
    case kSlotPcvExport:
      return "PCVEXP";
    default:
      return nullptr;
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

// Reads every table of an open store in one read transaction; *generation (optional) gets the
// store's generation. False with the store's Error() and LastFault() set.
bool ReadTables(RecordStore& store, AntennaTables& t, int64_t* generation) {
  bool ok = store.BeginRead() && ReadKey(store, kKeyAntenna, t.antennas) &&
            ReadKey(store, kKeyVendor, t.vendorAntennas) && ReadKey(store, kKeyLink, t.links) &&
            ReadKey(store, kKeyJsim, t.jsimRecords) && ReadVersionRecords(store, t);
  if (ok && generation != nullptr) {
    *generation = store.ReadGeneration();
    ok = *generation >= 0;
  }
  store.EndRead();
  return ok;
}

// Writes what dirty marks into an open store inside the caller's transaction (deleting the
// records of each marked kind first), and the matching version-file edits into imd, which the
// caller commits after the store.
bool WriteDirtyTables(RecordStore& store, const AntennaTables& t, uint32_t dirty,
                      platform::IniBatchWriter& imd) {
  bool ok = true;
  if (dirty & kDirtyAntennas) {
    ok = store.DeleteAllOfKey(kKeyAntenna) && WriteAll(store, kTypeAntenna, t.antennas);
  }
  if (ok && (dirty & kDirtyLinks)) {
    ok = store.DeleteAllOfKey(kKeyLink) && WriteAll(store, kTypeLink, t.links);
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
    ok = ok && store.DeleteAllOfKey(kKeyJsim) && WriteAll(store, kTypeJsim, t.jsimRecords);
  }
  return ok;
}

enum class GenerationCheck { Advanced, Moved, Failed };

// Inside a save's transaction: checks that the store is still at the generation the tables
// were loaded from (loaded -1: no check) and writes the next one into *next.
GenerationCheck AdvanceGeneration(RecordStore& store, int64_t loaded, uint32_t* next) {
  const int64_t current = store.ReadGeneration();
  if (current < 0) return GenerationCheck::Failed;
  if (loaded >= 0 && current != loaded) return GenerationCheck::Moved;
  *next = static_cast<uint32_t>(current) + 1;
  return store.WriteGeneration(*next) ? GenerationCheck::Advanced : GenerationCheck::Failed;
}

// Opens a save's transaction and advances the generation. Moved: another program saved since
// the tables were loaded; the transaction is rolled back and the state told to offer a reload.
GenerationCheck BeginSave(RecordStore& store, AntCorrState& s, uint32_t* next) {
  if (!store.BeginTransaction()) return GenerationCheck::Failed;
  const GenerationCheck check = AdvanceGeneration(store, s.storeGeneration, next);
  if (check == GenerationCheck::Moved) {
    store.Rollback();
    s.storeMoved = true;
  }
  return check;
}

platform::Error<SaveFault> NotSaved(std::string why) {
  return platform::Fail(SaveFault::NotSaved, std::move(why));
}

std::string SavedButNoVersionFile(const std::string& store, const std::string& imdError) {
  return platform::Tr(
      "the antenna data were saved in %1, but the version file could not be "
      "written: %2",
      store, imdError);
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

platform::Result<StoreLoad> LoadStore(AntCorrState& s, StoreSource source, LoadMode mode) {
  const bool pristine = source == StoreSource::Pristine;
  const std::string path = pristine ? PristineStorePath(s.ws) : WorkingStorePath(s.ws);
  // Slots 5-7 come from the vendor files the search found; before it they would stay empty
  // without a word, and the search would then empty the tables again.
  if (!s.foldersSearched) {
    return platform::Fail(
        platform::Tr("%1: not loaded, because the office software's configuration folders were not "
                     "looked for first",
                     path));
  }
  s.ClearArrays();
  s.ClearSlots();
  s.storeGeneration = -1;
  s.storeMoved = false;
  s.changeNotes.clear();

  RecordStore store;
  AntennaTables& t = s;
  int64_t generation = -1;
  const bool ok = OpenForReading(store, path, pristine) &&
                  ReadTables(store, t, pristine ? nullptr : &generation);
  const std::string storeError = store.Error();
  const RecordStore::Fault fault = store.LastFault();
  store.db_close();
  s.storeDamaged = false;
  if (!ok) {
    // Half a table is worse than none: nothing read stays, and no save may follow.
    s.ClearArrays();
    s.ClearSlots();
    s.loadFailed = true;
    s.storeDamaged = !pristine && (fault == RecordStore::Fault::NotAStore ||
                                   fault == RecordStore::Fault::BadRecord);
    s.loadError = storeError.empty() ? platform::Tr("%1: cannot be read", path) : storeError;
    return platform::Fail(s.loadError);
  }
  s.loadFailed = false;
  s.loadError.clear();
  s.storeGeneration = generation;

  for (AntennaRecord& a : t.antennas) a.linked = 0;
  std::stable_sort(t.links.begin(), t.links.end(),
                   [](const JsimLinkRecord& a, const JsimLinkRecord& b) {
                     return std::memcmp(a.jsimName, b.jsimName, 20) < 0;
                   });

  StoreLoad result;
  if (mode == LoadMode::RewriteVersionFile) {
    platform::IniBatchWriter imd(VersionFilePath(s.ws));
    for (int kind : {kSlotAntennaData, kSlotJsim, kSlotUpdate, kSlotPcvImport, kSlotPcvExport}) {
      imd.WriteString(ImdSection(kind), kVersionKey, ImdVersion(t.Slot(kind), kind));
    }
    // Most loads find the file as the last one left it: it is then neither rewritten nor
    // flushed again.
    if (const platform::Result<> written = imd.CommitIfChanged(); !written) {
      result.strWarning = written.message();
    }
  }

  ReadIniVersionInto(s.receiverIni, "RxDatabaseInfo", t.Slot(kSlotReceiverIni));
  ReadIniVersionInto(s.antennaIni, "AntDatabaseInfo", t.Slot(kSlotVendorAntennaIni));
  ReadIniVersionInto(s.customAntennaIni, "AntDatabaseInfo", t.Slot(kSlotCustomAntennaIni));
  return result;
}

platform::Result<void, SaveFault> SaveStore(AntCorrState& s, const char* /*operation*/) {
  const std::string path = WorkingStorePath(s.ws);
  if (s.loadFailed) {
    return NotSaved(platform::Tr("%1: not saved, because the antenna data could not be loaded (%2)",
                                 path, s.loadError));
  }
  RecordStore store;
  if (!store.db_open(path, RecordStore::Mode::ReadWrite)) return NotSaved(store.Error());
  const uint32_t dirty = s.dirty;
  if (dirty == 0) {
    s.changeNotes.clear();  // nothing to write, so nothing changed
    return {};
  }

  platform::IniBatchWriter imd(VersionFilePath(s.ws));
  uint32_t next = 0;
  const GenerationCheck check = BeginSave(store, s, &next);
  if (check == GenerationCheck::Moved) {
    return platform::Fail(
        SaveFault::StoreMoved,
        platform::Tr("%1: not saved, because another program saved the antenna data after they "
                     "were loaded here; reload the antenna data (the changes made here since the "
                     "load are then dropped) and make the changes again",
                     path));
  }
  bool ok = check == GenerationCheck::Advanced;
  HistoryRecorder history(store);
  const bool bRecord = !s.changeNotes.empty();
  bool historyOk = true;
  if (ok) ok = historyOk = bRecord ? history.Begin(s.changeNotes, true) : history.BeginCarryOver();
  ok = ok && WriteDirtyTables(store, s, dirty, imd);
  std::string keptError;
  if (ok && !s.keptToSave.empty()) {
    if (const platform::Result<> kept = WriteKeptCalibrations(store, s.keptToSave); !kept) {
      keptError = kept.message();
      ok = false;
    }
  }
  if (ok) {
    ok = historyOk = bRecord ? history.Finish(ReadHistoryKeep(s.ws)) : history.FinishCarryOver();
  }
  ok = ok && store.Commit();
  if (!ok) {
    const std::string why = !keptError.empty() ? keptError
                            : historyOk        ? store.Error()
                                               : history.Error();
    store.Rollback();
    return NotSaved(why.empty() ? platform::Tr("%1: cannot be saved", path) : why);
  }
  store.db_close();
  s.keptToSave.clear();
  s.dirty = 0;
  s.changeNotes.clear();
  s.storeGeneration = next;
  s.storeMoved = false;

  if (dirty & kDirtyJsim) {
    if (const platform::Result<> written = imd.Commit(); !written) {
      return platform::Fail(SaveFault::VersionFileNotWritten,
                            SavedButNoVersionFile(path, written.message()));
    }
  }
  return {};
}

namespace {

// What a restore learns of the working store before replacing its tables.
struct WorkingStoreProbe {
  bool bLoads = false;          // every table reads: the save can replace them in place
  bool bCatalogueRead = false;  // its vendor catalogue at least could be read
  RecordStore::Fault eFault = RecordStore::Fault::None;
  std::string strError;  // why it does not load
  int64_t nGeneration = -1;
  std::vector<VendorAntennaRecord> catalogue;
};

WorkingStoreProbe ProbeWorkingStore(const std::string& path) {
  WorkingStoreProbe p;
  RecordStore store;
  if (!store.db_open(path, RecordStore::Mode::ReadWrite)) {
    p.eFault = store.LastFault();
    p.strError = store.Error();
    return p;
  }
  AntennaTables scratch;
  p.bCatalogueRead = store.BeginRead() && ReadKey(store, kKeyVendor, scratch.vendorAntennas);
  store.EndRead();
  if (p.bCatalogueRead) {
    p.catalogue = std::move(scratch.vendorAntennas);
    scratch.vendorAntennas.clear();
  }
  // The whole load as LoadStore reads it decides whether the store is sound.
  AntennaTables all;
  p.bLoads = ReadTables(store, all, &p.nGeneration);
  if (!p.bLoads) {
    p.eFault = store.LastFault();
    p.strError = store.Error().empty() ? platform::Tr("%1: cannot be read", path) : store.Error();
  }
  return p;
}

// The restore of a working store that does not load: a new store holding the catalogue that
// could be saved from it (else the pristine one) and the pristine tables replaces it, and the
// damaged file keeps a second name.
platform::Result<RestoreOutcome, SaveFault> RebuildWorkingStore(AntCorrState& s,
                                                                const WorkingStoreProbe& probe,
                                                                const JournalHold& hold) {
  const std::string path = WorkingStorePath(s.ws);
  const platform::Result<std::string> made = CreateStoreBeside(path);
  if (!made) {
    ReleaseJournals(hold);
    return NotSaved(platform::Tr("restore: %1", made.message()));
  }
  const std::string& fresh = made.value();

  // A generation the damaged store never had, so that no window that loaded from it earlier
  // passes the check of its next save.
  const uint32_t next = probe.nGeneration >= 0 ? static_cast<uint32_t>(probe.nGeneration) + 1
                                               : static_cast<uint32_t>(std::time(nullptr));
  const std::vector<VendorAntennaRecord>& catalogue =
      probe.bCatalogueRead ? probe.catalogue : s.vendorAntennas;
  platform::IniBatchWriter imd(VersionFilePath(s.ws));
  {
    // The history of the damaged store cannot be carried over: the new one begins with the
    // restore, which cannot be undone (the tables before it are the damaged file's).
    RecordStore store;
    HistoryRecorder history(store);
    bool historyOk = true;
    bool ok = store.db_open(fresh, RecordStore::Mode::ReadWrite) && store.BeginTransaction() &&
              WriteAll(store, kTypeVendor, catalogue);
    if (ok && !s.changeNotes.empty()) ok = historyOk = history.Begin(s.changeNotes, false);
    ok = ok && WriteDirtyTables(store, s, kDirtyAll, imd);
    if (ok && !s.changeNotes.empty()) ok = historyOk = history.Finish(ReadHistoryKeep(s.ws));
    ok = ok && store.WriteGeneration(next) && store.Commit();
    if (!ok) {
      const std::string why = historyOk ? store.Error() : history.Error();
      store.db_close();
      RemoveStoreFile(fresh);
      ReleaseJournals(hold);
      return NotSaved(why.empty() ? platform::Tr("%1: cannot be written", fresh) : why);
    }
  }

  const platform::Result<KeptStore> keeping = KeepDamagedStore(path, hold);
  if (!keeping) {
    RemoveStoreFile(fresh);
    return NotSaved(platform::Tr("restore: the damaged antenna store was left as it was: %1",
                                 keeping.message()));
  }
  const KeptStore& kept = keeping.value();
  if (platform::Result<> r = SwitchStoreFile(fresh, path); !r) {
    UndoKeepDamagedStore(path, kept);
    RemoveStoreFile(fresh);
    return NotSaved(r.message());
  }
  s.dirty = 0;
  s.changeNotes.clear();
  s.loadFailed = false;
  s.storeDamaged = false;
  s.loadError.clear();
  s.storeGeneration = next;
  s.storeMoved = false;

  std::string note;
  if (kept.bStoreKept) {
    note = platform::Tr(
        "the working store could not be loaded (%1); it was kept as %2 and a new "
        "one was made",
        probe.strError, kept.strBackupPath);
  } else if (kept.strBackupPath.empty()) {
    note = platform::Tr("the working store %1 was missing; a new one was made", path);
  } else {
    note = platform::Tr(
        "the working store %1 was missing; a new one was made (the journal it "
        "left was kept as %2)",
        path, kept.strBackupPath + (kept.bJournalMoved ? "-journal" : "-wal"));
  }
  note = probe.bCatalogueRead
             ? platform::Tr("%1, with the vendor catalogue it held", note)
             : platform::Tr("%1, with the vendor catalogue of the data as installed", note);
  if (const platform::Result<> written = imd.Commit(); !written) {
    return platform::Fail(
        SaveFault::VersionFileNotWritten,
        platform::Tr("%1; %2", note, SavedButNoVersionFile(path, written.message())));
  }
  return RestoreOutcome{kept.strBackupPath, note};
}

}  // namespace

platform::Result<RestoreOutcome, SaveFault> RestoreStore(AntCorrState& s, ChangeNote note) {
  const platform::Result<StoreLoad> loaded = LoadStore(s, StoreSource::Pristine);
  SortAntennasByName(s.antennas);
  if (!loaded) return NotSaved(loaded.message());
  s.dirty |= kDirtyAll;
  // What the restore read is the store of the data as installed.
  if (note.command.empty()) note = NoteFileChange("restore", PristineStorePath(s.ws));
  s.changeNotes = {std::move(note)};

  const std::string path = WorkingStorePath(s.ws);
  const JournalHold hold = HoldJournals(path);
  const WorkingStoreProbe probe = ProbeWorkingStore(path);
  if (!probe.bLoads && probe.eFault != RecordStore::Fault::Busy) {
    return RebuildWorkingStore(s, probe, hold);
  }
  // A store that loads has rolled back any journal it had; a busy one is not ours to touch.
  ReleaseJournals(hold);
  if (!probe.bLoads)
    return NotSaved(platform::Tr("%1 (not restored: the store is in use)", probe.strError));

  // The restore replaces whatever was saved since these tables were loaded: no check.
  s.storeGeneration = -1;
  platform::Result<void, SaveFault> saved = SaveStore(s, "OnEditRestore");
  if (!saved) return std::move(saved).error();
  return RestoreOutcome{std::string(), loaded->strWarning};
}

platform::Result<StoreLoad> ReloadStore(AntCorrState& s) {
  s.ClearArrays();
  platform::Result<StoreLoad> loaded = LoadStore(s, StoreSource::Working);
  SortAntennasByName(s.antennas);
  return loaded;
}

platform::Result<StoreStamp> ReadStoreStamp(const host::Workspace& ws) {
  const std::string path = WorkingStorePath(ws);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0)
    return platform::Fail(platform::Tr("%1: cannot be read: %2", path, std::strerror(errno)));
  StoreStamp stamp;
  stamp.device = static_cast<uint64_t>(st.st_dev);
  stamp.inode = static_cast<uint64_t>(st.st_ino);
  RecordStore store;
  if (store.db_open(path, RecordStore::Mode::ReadOnly) && store.BeginRead()) {
    stamp.generation = store.ReadGeneration();
    store.EndRead();
  }
  if (stamp.generation < 0)
    return platform::Fail(store.Error().empty() ? platform::Tr("%1: cannot be read", path)
                                                : store.Error());
  return stamp;
}

void MarkPcvImport(AntCorrState& s) {
  SetSlot(s.Slot(kSlotPcvImport), kSlotPcvImport, "PCVimport", "2");
}

namespace {

// The export mark and, when bEntries, the entries with their exported marks, in one
// transaction; the version file's PCVEXP after the commit, so that it never claims a mark
// the store does not hold.
platform::Result<void, SaveFault> WriteExportMarks(AntCorrState& s, bool bEntries,
                                                   bool bMarkExport) {
  if (FieldText(s.Slot(kSlotPcvImport).version) != "2") bMarkExport = false;
  if (!bEntries && !bMarkExport) return {};
  const std::string path = WorkingStorePath(s.ws);
  if (s.loadFailed) {
    return NotSaved(
        platform::Tr("%1: export mark not saved, because the antenna data could not be loaded (%2)",
                     path, s.loadError));
  }
  VersionSlot mark = s.Slot(kSlotPcvExport);
  if (bMarkExport) SetSlot(mark, kSlotPcvExport, "PCVexport", "2");

  RecordStore store;
  if (!store.db_open(path, RecordStore::Mode::ReadWrite)) return NotSaved(store.Error());
  bool bAddMark = false;
  if (bMarkExport) {
    const int rc = store.db_keyfrst(kKeyVersionRead);
    if (rc < 0) return NotSaved(store.Error());
    bAddMark = rc == 0;  // a store without version records gets no mark
  }
  uint32_t next = 0;
  // The marks replace every entry: over entries another program saved since the load they
  // would bring back the old ones.
  const GenerationCheck check = BeginSave(store, s, &next);
  if (check == GenerationCheck::Moved) {
    return platform::Fail(SaveFault::StoreMoved,
                          platform::Tr("%1: export marks not saved, because another program "
                                       "saved the antenna data after they were loaded here; "
                                       "reload the antenna data and export again",
                                       path));
  }
  bool ok = check == GenerationCheck::Advanced;
  if (ok && bEntries) {
    ok = store.DeleteAllOfKey(kKeyJsim) && WriteAll(store, kTypeJsim, s.jsimRecords);
  }
  if (ok && bAddMark) ok = store.db_fillnew(kTypeVersion, &mark, sizeof mark);
  ok = ok && store.Commit();
  if (!ok) {
    const std::string why = store.Error();
    store.Rollback();
    return NotSaved(why.empty() ? platform::Tr("%1: cannot be saved", path) : why);
  }
  store.db_close();
  s.storeGeneration = next;
  if (!bMarkExport) return {};
  s.Slot(kSlotPcvExport) = mark;

  platform::IniBatchWriter imd(VersionFilePath(s.ws));
  imd.DeleteSection("PCVEXP");
  imd.WriteString("PCVEXP", kVersionKey, "2");
  if (const platform::Result<> written = imd.Commit(); !written) {
    return platform::Fail(SaveFault::VersionFileNotWritten,
                          platform::Tr("the export mark was saved, but the version file could "
                                       "not be written: %1",
                                       written.message()));
  }
  return {};
}

}  // namespace

platform::Result<void, SaveFault> MarkPcvExport(AntCorrState& s) {
  return WriteExportMarks(s, false, true);
}

platform::Result<void, SaveFault> SavePcvExportMarks(AntCorrState& s, bool bMarkExport) {
  return WriteExportMarks(s, true, bMarkExport);
}

}  // namespace model
