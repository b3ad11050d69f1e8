/*
 * Keeps a history of changes inside the record store itself, and reads it back as a list of
 * entries or as the tables one entry kept. Recording takes two steps around the writing of the
 * records: Begin inserts the entry with the versions and, if asked, a copy of the records as they
 * stand, and Finish adds the versions and digest that result, then drops old entries. number_
 * carries the entry from the first step to the second. A second pair, BeginCarryOver and
 * FinishCarryOver, brackets a rewrite that gets no entry of its own and shares carriedFrom_. Both
 * pairs rest on TablesDigest, which reduces the stored tables to one comparable text.
 */
#include "model/History.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <utility>

#include "model/FixedText.h"
#include "model/RecordStore.h"
#include "model/Records.h"
#include "platform/Cp932.h"
#include "platform/PrivateProfile.h"
#include "platform/Sha256.h"
#include "platform/Translate.h"

namespace model {

namespace {

// Run at each Begin, so an existing store gains the tables on its first recorded change.
// AUTOINCREMENT keeps the number of a dropped entry from being given out again. The after columns
// and tables_after may be NULL because Begin inserts the row before their values exist.
constexpr const char* kHistorySchema =
    "CREATE TABLE IF NOT EXISTS history(number INTEGER PRIMARY KEY AUTOINCREMENT, "
    "at TEXT NOT NULL, command TEXT NOT NULL, file_name TEXT, file_size INTEGER, "
    "file_sha256 TEXT, antenna_before TEXT, jsim_before TEXT, update_before TEXT, "
    "antenna_after TEXT, jsim_after TEXT, update_after TEXT, undoes INTEGER NOT NULL, "
    "snapshot INTEGER NOT NULL, tables_after TEXT);"
    "CREATE TABLE IF NOT EXISTS history_records(number INTEGER NOT NULL, seq INTEGER NOT NULL, "
    "type INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(number, seq)) WITHOUT ROWID;";

// Closes a statement however the function that prepared it ends.
struct Statement {
  // Stays nullptr when the SQL does not compile, for instance because a table is absent; callers
  // test the object before binding. Finalizing nullptr does nothing, so the destructor needs no
  // check.
  sqlite3_stmt* s = nullptr;
  Statement(sqlite3* db, const char* sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) s = nullptr;
  }
  ~Statement() { sqlite3_finalize(s); }
  // A copy would finalize the same statement twice.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return s != nullptr; }
};

// NULL becomes an empty string, so an entry that Finish has not completed reads with empty after
// versions.
std::string ColumnText(sqlite3_stmt* s, int column) {
  const unsigned char* text = sqlite3_column_text(s, column);
  return text ? reinterpret_cast<const char*>(text) : std::string();
}

// SQLITE_TRANSIENT makes SQLite take its own copy, which lets callers pass temporaries such as the
// result of UtcNow.
void BindText(sqlite3_stmt* s, int index, const std::string& text) {
  sqlite3_bind_text(s, index, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// Asked before history is queried, because preparing a SELECT on a missing table fails and a store
// without history would then look like an error.
bool HasHistoryTable(sqlite3* db) {
  Statement s(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='history'");
  return s && sqlite3_step(s.s) == SQLITE_ROW && sqlite3_column_int(s.s, 0) == 1;
}

// The versions of the version records the store holds; a later record of a kind replaces an
// earlier one, as a load takes them.
bool ReadVersions(sqlite3* db, DataVersions* out) {
  Statement s(db, "SELECT data FROM records WHERE type=?1 ORDER BY seq");
  if (!s) return false;
  sqlite3_bind_int(s.s, 1, kTypeVersion);
  DataVersions v;
  int rc = 0;
  while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
    // A blob of another size is passed over, since the copy below reads exactly
    // sizeof(VersionSlot) bytes.
    if (static_cast<size_t>(sqlite3_column_bytes(s.s, 0)) != sizeof(VersionSlot)) continue;
    VersionSlot slot;
    std::memcpy(&slot, sqlite3_column_blob(s.s, 0), sizeof slot);
    const int kind = slot.kind;
    if (kind == kSlotAntennaData) v.antennaData = platform::Cp932ToUtf8(FieldText(slot.version));
    // Only the first 6 bytes of the field count for this kind; the other two kinds use its full
    // width.
    if (kind == kSlotJsim) v.jsim = platform::Cp932ToUtf8(FieldText(slot.version, 6));
    if (kind == kSlotUpdate) v.update = platform::Cp932ToUtf8(FieldText(slot.version));
  }
  *out = std::move(v);
  // The loop also ends on an error. Only SQLITE_DONE proves that all rows were seen, so *out may
  // be used only when this returns true.
  return rc == SQLITE_DONE;
}

// What of a record the digest covers: the record without the export's bookkeeping, or
// nothing for a record it leaves out (false).
bool DigestPart(int type, std::string& data) {
  // Works on the caller's copy of the blob. In an antenna everything from listRow to the end of
  // the record is zeroed, so a field added behind listRow would not affect the digest either. A
  // record whose size does not match its type is digested unaltered.
  if (type == kTypeAntenna && data.size() == sizeof(AntennaRecord)) {
    std::fill(data.begin() + offsetof(AntennaRecord, listRow), data.end(), '\0');
  } else if (type == kTypeJsim && data.size() == sizeof(JsimPcvRecord)) {
    data[offsetof(JsimPcvRecord, exported)] = '\0';
  } else if (type == kTypeVersion && data.size() == sizeof(VersionSlot)) {
    int16_t kind = 0;
    std::memcpy(&kind, data.data() + offsetof(VersionSlot, kind), sizeof kind);
    if (kind == kSlotPcvImport || kind == kSlotPcvExport) return false;
  }
  return true;
}

template <class Record>
bool Take(const void* blob, int bytes, std::vector<Record>& out) {
  // The size check keeps memcpy within the blob; a mismatch makes the whole snapshot read fail.
  if (static_cast<size_t>(bytes) != sizeof(Record)) return false;
  Record r;
  std::memcpy(&r, blob, sizeof r);
  out.push_back(r);
  return true;
}

}  // namespace

int ReadHistoryKeep(const host::Workspace& ws) {
  const platform::IniFile ini(ws.ModuleSettingsPath());
  const std::string text = ini.GetString("History", "Keep", "");
  // At most four characters keep n at 9999 or below, so the sum cannot overflow. "12" gives 1 * 10
  // + 2 = 12, while "0", "-5" and "12345" all give the default.
  if (text.empty() || text.size() > 4) return kDefaultHistoryKeep;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return kDefaultHistoryKeep;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= kMaxHistoryKeep ? n : kDefaultHistoryKeep;
}

platform::Result<std::vector<HistoryEntry>> ReadHistory(const std::string& storePath) {
  RecordStore store;
  if (!store.db_open(storePath, RecordStore::Mode::ReadOnly)) return platform::Fail(store.Error());
  sqlite3* db = store.Connection();
  std::vector<HistoryEntry> entries;
  // A store that has never recorded a change yields an empty list, not a failure.
  if (!HasHistoryTable(db)) return entries;
  Statement s(db,
              "SELECT number, at, command, file_name, file_size, file_sha256, antenna_before, "
              "jsim_before, update_before, antenna_after, jsim_after, update_after, undoes, "
              "snapshot, tables_after FROM history ORDER BY number");
  if (!s)
    return platform::Fail(
        platform::Tr("%1: its history cannot be read: %2", storePath, sqlite3_errmsg(db)));
  int rc = 0;
  while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
    HistoryEntry e;
    e.number = sqlite3_column_int64(s.s, 0);
    e.when = ColumnText(s.s, 1);
    e.command = ColumnText(s.s, 2);
    // Begin leaves the three file columns unbound when no note names a file, so NULL here means
    // that the change read none. A file that could not be read still has its name, with size 0 and
    // an empty digest.
    if (sqlite3_column_type(s.s, 3) != SQLITE_NULL) {
      e.file = FileIdentity{ColumnText(s.s, 3), static_cast<uint64_t>(sqlite3_column_int64(s.s, 4)),
                            ColumnText(s.s, 5)};
    }
    e.before = {ColumnText(s.s, 6), ColumnText(s.s, 7), ColumnText(s.s, 8)};
    e.after = {ColumnText(s.s, 9), ColumnText(s.s, 10), ColumnText(s.s, 11)};
    e.undoes = sqlite3_column_int64(s.s, 12);
    e.undoable = sqlite3_column_int(s.s, 13) != 0;
    e.tablesAfter = ColumnText(s.s, 14);
    entries.push_back(std::move(e));
  }
  if (rc != SQLITE_DONE) {
    return platform::Fail(
        platform::Tr("%1: its history cannot be read: %2", storePath, sqlite3_errmsg(db)));
  }
  return entries;
}

// Returns false in every case, so callers can write "return Fail(...)" or "ok || Fail(...)". The
// SQLite message is that of the latest call on the connection, so call this before using the
// connection again.
bool HistoryRecorder::Fail(const char* what) {
  sqlite3* db = store_.Connection();
  error_ = platform::Tr("%1: %2: %3", store_.Path(), platform::Tr(what),
                        db ? std::string(sqlite3_errmsg(db)) : platform::Tr("the store is closed"));
  return false;
}

// Must run before the save touches the records, because both the versions and the snapshot are
// taken from the records table as it is now.
bool HistoryRecorder::Begin(const std::vector<ChangeNote>& notes, bool bSnapshot) {
  sqlite3* db = store_.Connection();
  if (db == nullptr) return Fail(N_("the history cannot be written"));
  if (sqlite3_exec(db, kHistorySchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Fail(N_("the history tables cannot be made"));
  }
  DataVersions before;
  if (!ReadVersions(db, &before)) return Fail(N_("the versions cannot be read for the history"));

  std::string command;
  const FileIdentity* file = nullptr;
  int64_t undoes = 0;
  // Several notes become one entry: "import-jsim" and "undo 4" give "import-jsim, undo 4". The
  // entry has room for one file and one undone number, so the last note that has one wins.
  for (const ChangeNote& note : notes) {
    command += (command.empty() ? "" : ", ") + note.command;
    if (note.file) file = &*note.file;
    if (note.undoes != 0) undoes = note.undoes;
  }
  Statement add(db,
                "INSERT INTO history(at, command, file_name, file_size, file_sha256, "
                "antenna_before, jsim_before, update_before, undoes, snapshot) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  if (!add) return Fail(N_("the history cannot be written"));
  BindText(add.s, 1, UtcNow());
  BindText(add.s, 2, command);
  if (file != nullptr) {
    BindText(add.s, 3, file->name);
    sqlite3_bind_int64(add.s, 4, static_cast<sqlite3_int64>(file->size));
    BindText(add.s, 5, file->sha256);
  }
  BindText(add.s, 6, before.antennaData);
  BindText(add.s, 7, before.jsim);
  BindText(add.s, 8, before.update);
  sqlite3_bind_int64(add.s, 9, undoes);
  sqlite3_bind_int(add.s, 10, bSnapshot ? 1 : 0);
  if (sqlite3_step(add.s) != SQLITE_DONE) return Fail(N_("the history cannot be written"));
  // Finish needs this number to find the row again.
  number_ = sqlite3_last_insert_rowid(db);
  if (!bSnapshot) return true;

  // The vendor catalogue is left out: no recorded change writes it.
  Statement copy(db,
                 "INSERT INTO history_records(number, seq, type, data) "
                 "SELECT ?1, seq, type, data FROM records WHERE type<>?2");
  if (!copy) return Fail(N_("the tables cannot be kept in the history"));
  sqlite3_bind_int64(copy.s, 1, number_);
  sqlite3_bind_int(copy.s, 2, kTypeVendor);
  if (sqlite3_step(copy.s) != SQLITE_DONE)
    return Fail(N_("the tables cannot be kept in the history"));
  return true;
}

// Must run after the records are written and after a successful Begin. Entry numbers start at 1,
// so 0 stands for no entry begun.
bool HistoryRecorder::Finish(int keep) {
  sqlite3* db = store_.Connection();
  if (db == nullptr || number_ == 0) return Fail(N_("the history cannot be written"));
  DataVersions after;
  if (!ReadVersions(db, &after)) return Fail(N_("the versions cannot be read for the history"));
  const std::string digest = TablesDigest(store_);
  if (digest.empty()) return Fail(N_("the tables cannot be read for the history"));
  Statement set(db,
                "UPDATE history SET antenna_after=?1, jsim_after=?2, update_after=?3, "
                "tables_after=?4 WHERE number=?5");
  if (!set) return Fail(N_("the history cannot be written"));
  BindText(set.s, 1, after.antennaData);
  BindText(set.s, 2, after.jsim);
  BindText(set.s, 3, after.update);
  BindText(set.s, 4, digest);
  sqlite3_bind_int64(set.s, 5, number_);
  if (sqlite3_step(set.s) != SQLITE_DONE) return Fail(N_("the history cannot be written"));

  // Keeps the highest numbers: with keep 3 and entries 4 to 8, entries 4 and 5 go. The minimum of
  // 1 protects the entry just finished, and also matters because SQLite takes a negative LIMIT as
  // no limit.
  Statement prune(db,
                  "DELETE FROM history WHERE number NOT IN "
                  "(SELECT number FROM history ORDER BY number DESC LIMIT ?1)");
  if (!prune) return Fail(N_("the oldest history entries cannot be dropped"));
  sqlite3_bind_int(prune.s, 1, std::max(keep, 1));
  if (sqlite3_step(prune.s) != SQLITE_DONE) {
    return Fail(N_("the oldest history entries cannot be dropped"));
  }
  // Pruning removes the lowest numbers, so the snapshots to drop are those below the smallest
  // entry left; in the example, those of 4 and 5.
  if (sqlite3_exec(db,
                   "DELETE FROM history_records WHERE number < (SELECT min(number) FROM history)",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Fail(N_("the oldest history entries cannot be dropped"));
  }
  return true;
}

// Call before the records are rewritten. Without a history table carriedFrom_ stays empty, which
// tells FinishCarryOver that there is nothing to do; with one, an empty digest can only mean a
// failed read.
bool HistoryRecorder::BeginCarryOver() {
  sqlite3* db = store_.Connection();
  if (db == nullptr) return Fail(N_("the history cannot be read"));
  carriedFrom_.clear();
  if (!HasHistoryTable(db)) return true;
  carriedFrom_ = TablesDigest(store_);
  return !carriedFrom_.empty() || Fail(N_("the tables cannot be read for the history"));
}

bool HistoryRecorder::FinishCarryOver() {
  if (carriedFrom_.empty()) return true;
  sqlite3* db = store_.Connection();
  const std::string digest = TablesDigest(store_);
  if (db == nullptr || digest.empty()) return Fail(N_("the tables cannot be read for the history"));
  if (digest == carriedFrom_) return true;
  // Entries whose tables_after matched the tables before the rewrite match them again afterwards.
  // Several entries may share the digest, and none at all is also a success.
  Statement set(db, "UPDATE history SET tables_after=?1 WHERE tables_after=?2");
  if (!set) return Fail(N_("the history cannot be written"));
  BindText(set.s, 1, digest);
  BindText(set.s, 2, carriedFrom_);
  return sqlite3_step(set.s) == SQLITE_DONE || Fail(N_("the history cannot be written"));
}

// Returns an empty string on failure, which callers must tell apart from a digest.
std::string TablesDigest(RecordStore& store) {
  sqlite3* db = store.Connection();
  if (db == nullptr) return {};
  Statement s(db, "SELECT type, data FROM records WHERE type IN (?1, ?2, ?3, ?4)");
  if (!s) return {};
  sqlite3_bind_int(s.s, 1, kTypeAntenna);
  sqlite3_bind_int(s.s, 2, kTypeLink);
  sqlite3_bind_int(s.s, 3, kTypeJsim);
  sqlite3_bind_int(s.s, 4, kTypeVersion);
  std::vector<std::string> parts;
  int rc = 0;
  while ((rc = sqlite3_step(s.s)) == SQLITE_ROW) {
    const int type = sqlite3_column_int(s.s, 0);
    const auto* blob = static_cast<const char*>(sqlite3_column_blob(s.s, 1));
    // SQLite returns a null pointer for a zero-length blob, and a std::string must not be built
    // from one.
    std::string data(blob ? blob : "", static_cast<size_t>(sqlite3_column_bytes(s.s, 1)));
    if (!DigestPart(type, data)) continue;
    // The type goes in front of the data so that equal bytes in records of different types do not
    // count as equal.
    const int32_t typeField = type;
    data.insert(0, reinterpret_cast<const char*>(&typeField), sizeof typeField);
    parts.push_back(std::move(data));
  }
  if (rc != SQLITE_DONE) return {};
  // Sorting makes the digest independent of the order and seq of the rows; a record stored twice
  // still counts twice.
  std::sort(parts.begin(), parts.end());
  platform::Sha256 digest;
  for (const std::string& part : parts) {
    // The length marks where each part ends; without it "ab", "c" and "a", "bc" would feed the
    // same bytes.
    const uint32_t length = static_cast<uint32_t>(part.size());
    digest.Add(std::string_view(reinterpret_cast<const char*>(&length), sizeof length));
    digest.Add(part);
  }
  return digest.HexDigest();
}

// An entry without a snapshot has no rows here, which gives true with empty tables, so check
// undoable first. Once t has been cleared, a failure leaves it empty or partly filled, and it must
// not be used.
bool ReadHistorySnapshot(RecordStore& store, int64_t number, AntennaTables& t) {
  sqlite3* db = store.Connection();
  if (db == nullptr || !HasHistoryTable(db)) return false;
  Statement s(db, "SELECT type, data FROM history_records WHERE number=?1 ORDER BY seq");
  if (!s) return false;
  sqlite3_bind_int64(s.s, 1, number);
  t.ClearArrays();
  t.ClearSlots();
  int rc = 0;
  bool ok = true;
  while (ok && (rc = sqlite3_step(s.s)) == SQLITE_ROW) {
    const int type = sqlite3_column_int(s.s, 0);
    const void* blob = sqlite3_column_blob(s.s, 1);
    const int bytes = sqlite3_column_bytes(s.s, 1);
    if (type == kTypeAntenna) {
      ok = Take(blob, bytes, t.antennas);
    } else if (type == kTypeLink) {
      ok = Take(blob, bytes, t.links);
    } else if (type == kTypeJsim) {
      ok = Take(blob, bytes, t.jsimRecords);
    } else if (type == kTypeVersion) {
      std::vector<VersionSlot> one;
      ok = Take(blob, bytes, one);
      // Into the slot of its kind, as a load takes them.
      if (ok) {
        const int kind = one.front().kind;
        // Slot is asked only for these five kinds; a record of another kind is skipped without
        // failing the read.
        if (kind == kSlotAntennaData || kind == kSlotJsim || kind == kSlotUpdate ||
            kind == kSlotPcvImport || kind == kSlotPcvExport) {
          t.Slot(kind) = one.front();
        }
      }
    }
  }
  // A record of the wrong size ends the loop through ok, a database error through rc; either makes
  // the result false.
  return ok && rc == SQLITE_DONE;
}

}  // namespace model
