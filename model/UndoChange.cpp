/*
 * Undoes one recorded change by putting back the tables the history kept with it and saving them
 * as a new change. The entry is looked up first, then its tables, the store's generation and a
 * digest of the current tables are read together. Only when both generation and digest match is
 * the state replaced and saved. Refusals before that point leave the state untouched; a failed
 * save brings the earlier state back, except when only the version file could not be written.
 */
#include "model/UndoChange.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "model/AntennaStore.h"
#include "model/History.h"
#include "model/RecordStore.h"
#include "model/SortAntennas.h"
#include "platform/Translate.h"

namespace model {

namespace {

platform::Error<UndoFault> Refuse(UndoFault fault, std::string why) {
  return platform::Fail(fault, platform::Tr("undo: %1", why));
}

std::string Number(int64_t n) { return std::to_string(n); }

// Why the tables are no longer as entry left them, and what to do about it.
std::string MovedReason(const std::vector<HistoryEntry>& entries, const HistoryEntry& entry) {
  // entries must not be empty and runs from oldest to newest, so its last element is the latest
  // recorded change.
  const std::string n = Number(entry.number);
  const int64_t last = entries.back().number;
  std::string why;
  // For entry 7 a last entry 8 is named alone, a last entry 10 gives "entries 8 to 10", and 7
  // itself being last leaves only a save outside the history.
  if (last == entry.number + 1) {
    why = platform::Tr(
        "entry %1 changed them after it, and giving back the tables before entry %2 would "
        "silently drop those changes; undo the later entries first, the newest first (antcorrcfg "
        "history lists them), or give the entry's number once the data are as it left them; "
        "nothing was changed",
        Number(last), n);
  } else if (last > entry.number) {
    why = platform::Tr(
        "entries %1 to %2 changed them after it, and giving back the tables before entry %3 "
        "would silently drop those changes; undo the later entries first, the newest first "
        "(antcorrcfg history lists them), or give the entry's number once the data are as it "
        "left them; nothing was changed",
        Number(entry.number + 1), Number(last), n);
  } else {
    why = platform::Tr(
        "a save that the history does not record changed them (another program, or one that "
        "keeps no history); giving back the tables before it would drop that change; nothing "
        "was changed");
  }
  return platform::Tr(
      "entry %1 (%2) is not undone, because the antenna data are no longer as it left them: %3", n,
      entry.command, why);
}

// The tables of the copy in s, with the marks of a change that an export has yet to deliver.
void TakeSnapshot(AntCorrState& s, AntennaTables& snapshot) {
  // Moves the tables out, so snapshot must not be used for them afterwards.
  s.antennas = std::move(snapshot.antennas);
  s.links = std::move(snapshot.links);
  s.jsimRecords = std::move(snapshot.jsimRecords);
  // Only these slots come from the copy; apart from the export slot cleared next, the others keep
  // what the state holds now.
  for (const int kind : {kSlotAntennaData, 2, kSlotJsim, kSlotUpdate}) {
    s.Slot(kind) = snapshot.Slot(kind);
  }
  // The export mark and the per-record flags describe data already delivered; the tables put back
  // differ from those, so both are cleared.
  s.Slot(kSlotPcvExport) = VersionSlot{};
  for (JsimPcvRecord& e : s.jsimRecords) e.exported = 0;
  MarkPcvImport(s);
  // The linked flag counts only since the last load, and these tables have just replaced the
  // loaded ones.
  for (AntennaRecord& a : s.antennas) a.linked = 0;
  // The kept order is not relied on: links are sorted by the first 20 bytes of jsimName, equal
  // ones staying as they were, and antennas by rinexName.
  std::stable_sort(s.links.begin(), s.links.end(),
                   [](const JsimLinkRecord& a, const JsimLinkRecord& b) {
                     return std::memcmp(a.jsimName, b.jsimName, 20) < 0;
                   });
  SortAntennasByName(s.antennas);
  // Every table may have changed, so everything is marked for saving.
  s.dirty = kDirtyAll;
}

}  // namespace

// Without a number the newest entry is undone. The cheap refusals come first, so the store is
// opened only for an entry that exists and can be undone.
platform::Result<UndoOutcome, UndoFault> UndoChange(AntCorrState& s,
                                                    std::optional<int64_t> number) {
  const std::string path = WorkingStorePath(s.ws);
  // A state that failed to load does not hold the store's data, so it must not become the base of
  // a save.
  if (s.loadFailed) {
    return Refuse(UndoFault::kNotSaved,
                  platform::Tr("%1: the antenna data could not be loaded (%2)", path, s.loadError));
  }
  const platform::Result<std::vector<HistoryEntry>> read = ReadHistory(path);
  if (!read) return Refuse(UndoFault::kNotSaved, read.message());
  const std::vector<HistoryEntry>& entries = *read;
  if (entries.empty()) {
    return Refuse(UndoFault::kNoEntry,
                  platform::Tr("the history of %1 holds no entry: no recorded change was made "
                               "since it began; nothing was changed",
                               path));
  }
  const int64_t target = number.value_or(entries.back().number);
  const auto found = std::find_if(entries.begin(), entries.end(),
                                  [target](const HistoryEntry& e) { return e.number == target; });
  if (found == entries.end()) {
    // Numbers rise through the list, so one below the oldest was dropped: with entries 12 to 41
    // kept, 5 is reported as pruned and 60 as unknown.
    if (target < entries.front().number) {
      return Refuse(UndoFault::kPruned,
                    platform::Tr("entry %1 is gone: the history keeps only the last %2 entries "
                                 "(AntCorrCfg.ini [History] Keep), the oldest now is %3; nothing "
                                 "was changed",
                                 Number(target), Number(ReadHistoryKeep(s.ws)),
                                 Number(entries.front().number)));
    }
    return Refuse(UndoFault::kNoEntry,
                  platform::Tr("there is no entry %1 in the history; the last is %2 (antcorrcfg "
                               "history lists them); nothing was changed",
                               Number(target), Number(entries.back().number)));
  }
  // Refers into read, which must therefore outlive each use of entry below.
  const HistoryEntry& entry = *found;
  if (!entry.undoable) {
    return Refuse(UndoFault::kNotUndoable,
                  platform::Tr("entry %1 (%2) cannot be undone: it replaced a damaged store, "
                               "whose tables were not kept; nothing was changed",
                               Number(target), entry.command));
  }

  // The check, the copy and the generation come from one read, and the save checks that
  // generation again in its transaction.
  RecordStore store;
  if (!store.db_open(path, RecordStore::Mode::ReadOnly)) {
    return Refuse(UndoFault::kNotSaved, store.Error());
  }
  AntennaTables snapshot;
  std::string digest;
  // Negative means not read, which the check below treats as a failure.
  int64_t generation = -1;
  bool ok = store.BeginRead();
  if (ok) {
    generation = store.ReadGeneration();
    digest = TablesDigest(store);
    ok = generation >= 0 && !digest.empty() && ReadHistorySnapshot(store, target, snapshot);
  }
  // Copied before the read ends and the store closes, so that those calls cannot replace the
  // message.
  const std::string storeError = store.Error();
  store.EndRead();
  store.db_close();
  if (!ok) {
    return Refuse(
        UndoFault::kNotSaved,
        storeError.empty()
            ? platform::Tr("%1: the tables kept with entry %2 cannot be read", path, Number(target))
            : storeError);
  }
  // The generation shows whether the store was saved since this state was loaded; the digest shows
  // whether the tables are still what the entry left. Because contents are compared and not entry
  // numbers, an older entry can be undone once the data match it again.
  if (generation != s.storeGeneration || digest != entry.tablesAfter) {
    return Refuse(UndoFault::kStoreMoved, MovedReason(entries, entry));
  }

  // A full copy, since TakeSnapshot overwrites tables, slots and flags that a failed save must
  // give back.
  AntCorrState before = s;
  TakeSnapshot(s, snapshot);
  // Replaces any pending notes, so the save is described as this undo alone and carries the number
  // of the entry undone.
  s.changeNotes = {ChangeNote{"undo " + Number(target), std::nullopt, target}};
  const platform::Result<void, SaveFault> saved = SaveStore(s, "undo");
  // A missing version file is the one fault that keeps the new state; it is reported at the end
  // instead.
  if (!saved && saved.code() != SaveFault::VersionFileNotWritten) {
    s = std::move(before);
    return Refuse(
        saved.code() == SaveFault::StoreMoved ? UndoFault::kStoreMoved : UndoFault::kNotSaved,
        saved.message());
  }
  // Read again after the save to learn the newest entry number; 0 stands for a history that is
  // empty or cannot be read.
  const platform::Result<std::vector<HistoryEntry>> now = ReadHistory(path);
  UndoOutcome outcome{target, now && !now->empty() ? now->back().number : 0};
  if (!saved) return platform::Fail(UndoFault::kVersionFileNotWritten, saved.message());
  return outcome;
}

}  // namespace model
