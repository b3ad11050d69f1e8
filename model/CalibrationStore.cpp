/*
 * Stores calibrations in two SQL tables of the antenna store and reads them back, with their
 * arrays of doubles as blobs of raw bytes. Writing uses the caller's connection and leaves commit
 * and rollback to the caller, while reading opens the store itself, read-only. A calibration's row
 * goes in before its frequencies, because they carry its row id as their key. No counts are stored
 * beside the blobs: the reader derives the azimuths from a blob's size, takes the zeniths from
 * ZenithCount(), and refuses a frequency whose lengths disagree.
 */
#include "model/CalibrationStore.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

namespace model {

namespace {

// Run before every write, so each statement has to tolerate what already exists; a column added
// here would not reach a store that already has the table. The id is SQLite's own row id, which
// the writer fetches after an insert and the reader sorts by. SQLite binds a NaN as NULL, so NOT
// NULL makes a NaN in a REAL column fail the insert.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS kept_calibration("
    "id INTEGER PRIMARY KEY, entry_name TEXT NOT NULL, entry_print BLOB NOT NULL, "
    "is_entry INTEGER NOT NULL, position INTEGER NOT NULL, pcv_type TEXT NOT NULL, "
    "ref_antenna TEXT NOT NULL, type TEXT NOT NULL, serial TEXT NOT NULL, method TEXT NOT NULL, "
    "agency TEXT NOT NULL, calibrated INTEGER NOT NULL, date TEXT NOT NULL, dazi REAL NOT NULL, "
    "zen1 REAL NOT NULL, zen2 REAL NOT NULL, dzen REAL NOT NULL, valid_from TEXT NOT NULL, "
    "valid_until TEXT NOT NULL, sinex_code TEXT NOT NULL, comments TEXT NOT NULL);"
    "CREATE INDEX IF NOT EXISTS kept_calibration_entry ON kept_calibration(entry_name);"
    "CREATE TABLE IF NOT EXISTS kept_frequency("
    "calibration_id INTEGER NOT NULL REFERENCES kept_calibration(id), "
    "position INTEGER NOT NULL, code TEXT NOT NULL, north REAL NOT NULL, east REAL NOT NULL, "
    "up REAL NOT NULL, noazi BLOB NOT NULL, azimuths BLOB NOT NULL, rows BLOB NOT NULL, "
    "PRIMARY KEY(calibration_id, position));";

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Returns null on failure and leaves the cause on the connection, where Failed picks it up.
Statement Prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    return nullptr;
  }
  return Statement(s);
}

// Call it directly after the failing call, since sqlite3_errmsg describes only the latest one on
// the connection. A null db is allowed and gets a fixed text instead.
platform::Error<platform::Failure> Failed(const RecordStore& store, sqlite3* db, const char* what) {
  return platform::Fail(store.Path() + ": " + what + ": " +
                        (db != nullptr ? sqlite3_errmsg(db) : "the store is not open"));
}

// Copies the values in the machine's own byte order, 8 bytes each, so three values give 24 bytes.
// An empty vector may have a null data pointer, which memcpy must not be given.
std::string Doubles(const std::vector<double>& values) {
  std::string bytes(values.size() * sizeof(double), '\0');
  if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// Joins the rows end to end without recording their lengths. The reader cuts the blob into equal
// pieces, so there must be one row per azimuth, each with ZenithCount() values.
std::string Rows(const std::vector<std::vector<double>>& rows) {
  std::string bytes;
  for (const std::vector<double>& row : rows) bytes += Doubles(row);
  return bytes;
}

// The comments as one text, a line feed between two (no comment holds one).
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\n") + lines[i];
  return text;
}

// Reverses Joined: "a\n\nb" gives "a", an empty line and "b". An empty text gives no lines at all,
// so a list holding one empty comment comes back as an empty list.
std::vector<std::string> Split(std::string_view text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  size_t at = 0;
  while (true) {
    const size_t end = text.find('\n', at);
    lines.emplace_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) return lines;
    at = end + 1;
  }
}

// SQLITE_TRANSIENT makes SQLite copy the text at once, which callers rely on when they pass a
// temporary such as the result of Joined.
void BindText(sqlite3_stmt* s, int index, std::string_view text) {
  sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void BindBlob(sqlite3_stmt* s, int index, const std::string& bytes) {
  // A zero-length blob, not NULL, for an empty array.
  sqlite3_bind_blob(s, index, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()),
                    SQLITE_TRANSIENT);
}

// SQLite returns a null pointer for a zero-length blob, so null here means empty. The bytes are
// copied because the pointer is good only until the next step or reset.
std::string ColumnBytes(sqlite3_stmt* s, int column) {
  const void* data = sqlite3_column_blob(s, column);
  const int size = sqlite3_column_bytes(s, column);
  if (data == nullptr || size <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

// The text is fetched before its size, so that the size counts the bytes of the converted text.
std::string ColumnText(sqlite3_stmt* s, int column) {
  const unsigned char* text = sqlite3_column_text(s, column);
  const int size = sqlite3_column_bytes(s, column);
  if (text == nullptr || size <= 0) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

// The doubles of bytes, count of them; false when bytes hold another length.
bool ReadDoubles(const std::string& bytes, size_t count, std::vector<double>* values) {
  // Checked before the resize, so a wrong length leaves values untouched. When the caller derives
  // count from the size, this catches a partial double: 20 bytes give a count of 2, and 16 is not
  // 20.
  if (bytes.size() != count * sizeof(double)) return false;
  values->resize(count);
  if (count > 0) std::memcpy(values->data(), bytes.data(), bytes.size());
  return true;
}

// The result tells whether the query worked; the answer itself goes into has. One table without
// the other counts as not having them.
bool HasTables(sqlite3* db, bool* has) {
  Statement s = Prepare(db,
                        "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN "
                        "('kept_calibration', 'kept_frequency')");
  if (!s || sqlite3_step(s.get()) != SQLITE_ROW) return false;
  *has = sqlite3_column_int(s.get(), 0) == 2;
  return true;
}

}  // namespace

// Replaces by entry name: an entry that kept does not mention retains its calibrations, and an
// empty kept only makes the tables.
platform::Result<> WriteKeptCalibrations(RecordStore& store,
                                         const std::vector<KeptCalibration>& kept) {
  sqlite3* db = store.Connection();
  if (db == nullptr) return Failed(store, db, "the kept calibrations cannot be saved");
  // Has to come before the statements below, because SQLite resolves table names when it prepares.
  if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Failed(store, db, "the tables of the kept calibrations cannot be made");
  }
  Statement removeFrequencies = Prepare(db,
                                        "DELETE FROM kept_frequency WHERE calibration_id IN "
                                        "(SELECT id FROM kept_calibration WHERE entry_name=?1)");
  Statement removeCalibrations = Prepare(db, "DELETE FROM kept_calibration WHERE entry_name=?1");
  Statement addCalibration = Prepare(
      db,
      "INSERT INTO kept_calibration(entry_name, entry_print, is_entry, position, pcv_type, "
      "ref_antenna, type, serial, method, agency, calibrated, date, dazi, zen1, zen2, dzen, "
      "valid_from, valid_until, sinex_code, comments) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, "
      "?19, ?20)");
  Statement addFrequency =
      Prepare(db,
              "INSERT INTO kept_frequency(calibration_id, position, code, north, east, up, noazi, "
              "azimuths, rows) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  if (!removeFrequencies || !removeCalibrations || !addCalibration || !addFrequency) {
    return Failed(store, db, "the kept calibrations cannot be saved");
  }
  // Several calibrations can share an entry name, so the names are collected once and all removals
  // finish before the first insert. Removing inside the insert loop would delete an entry's first
  // calibration when its second arrived.
  std::set<std::string> names;
  for (const KeptCalibration& k : kept) names.insert(k.entryName);
  for (const std::string& name : names) {
    // Frequencies go first, since their statement finds them through the calibration rows. In the
    // other order they would stay behind, and a new calibration given a reused id would clash with
    // them.
    for (sqlite3_stmt* s : {removeFrequencies.get(), removeCalibrations.get()}) {
      // A statement that has been stepped must be reset before it takes new bindings.
      sqlite3_reset(s);
      BindText(s, 1, name);
      if (sqlite3_step(s) != SQLITE_DONE) {
        return Failed(store, db, "the calibrations kept before cannot be removed");
      }
    }
  }
  for (const KeptCalibration& k : kept) {
    sqlite3_stmt* s = addCalibration.get();
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    BindText(s, 1, k.entryName);
    BindBlob(s, 2, k.entryPrint);
    sqlite3_bind_int(s, 3, k.isEntry ? 1 : 0);
    sqlite3_bind_int(s, 4, k.position);
    BindText(s, 5, std::string(1, k.pcvType));
    BindText(s, 6, k.refAntenna);
    BindText(s, 7, k.type);
    BindText(s, 8, k.serial);
    BindText(s, 9, k.method);
    BindText(s, 10, k.agency);
    sqlite3_bind_int(s, 11, k.calibrated);
    BindText(s, 12, k.date);
    sqlite3_bind_double(s, 13, k.dazi);
    sqlite3_bind_double(s, 14, k.zen1);
    sqlite3_bind_double(s, 15, k.zen2);
    sqlite3_bind_double(s, 16, k.dzen);
    BindText(s, 17, k.validFrom);
    BindText(s, 18, k.validUntil);
    BindText(s, 19, k.sinexCode);
    BindText(s, 20, Joined(k.comments));
    if (sqlite3_step(s) != SQLITE_DONE) return Failed(store, db, "a calibration cannot be kept");
    // Taken before the frequencies are added, as each of those inserts changes the last row id.
    const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
    for (size_t f = 0; f < k.frequencies.size(); ++f) {
      const KeptFrequency& freq = k.frequencies[f];
      sqlite3_stmt* q = addFrequency.get();
      sqlite3_reset(q);
      sqlite3_clear_bindings(q);
      sqlite3_bind_int64(q, 1, id);
      // The index is stored as the position, which is how the reader restores the order of the
      // frequencies.
      sqlite3_bind_int(q, 2, static_cast<int>(f));
      BindText(q, 3, freq.code);
      sqlite3_bind_double(q, 4, freq.north);
      sqlite3_bind_double(q, 5, freq.east);
      sqlite3_bind_double(q, 6, freq.up);
      BindBlob(q, 7, Doubles(freq.noazi));
      BindBlob(q, 8, Doubles(freq.azimuths));
      BindBlob(q, 9, Rows(freq.rows));
      if (sqlite3_step(q) != SQLITE_DONE) {
        return Failed(store, db, "a frequency of a calibration cannot be kept");
      }
    }
  }
  return {};
}

platform::Result<std::vector<KeptCalibration>> ReadKeptCalibrations(const std::string& storePath) {
  RecordStore store;
  if (!store.db_open(storePath, RecordStore::Mode::ReadOnly)) return platform::Fail(store.Error());
  sqlite3* db = store.Connection();
  // One read transaction covers both tables, so a save by another program cannot come between a
  // calibration and its frequencies.
  if (!store.BeginRead()) return platform::Fail(store.Error());
  bool has = false;
  if (!HasTables(db, &has)) return Failed(store, db, "the kept calibrations cannot be read");
  std::vector<KeptCalibration> kept;
  // A store without the tables is a success with an empty list, not a failure.
  if (!has) return kept;
  // Declared after store, so both statements are finalized before the connection they belong to
  // goes away.
  Statement calibrations = Prepare(
      db,
      "SELECT id, entry_name, entry_print, is_entry, position, pcv_type, ref_antenna, type, "
      "serial, method, agency, calibrated, date, dazi, zen1, zen2, dzen, valid_from, "
      "valid_until, sinex_code, comments FROM kept_calibration ORDER BY id");
  Statement frequencies =
      Prepare(db,
              "SELECT code, north, east, up, noazi, azimuths, rows FROM kept_frequency "
              "WHERE calibration_id=?1 ORDER BY position");
  if (!calibrations || !frequencies) {
    return Failed(store, db, "the kept calibrations cannot be read");
  }
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(calibrations.get())) == SQLITE_ROW) {
    sqlite3_stmt* s = calibrations.get();
    KeptCalibration k;
    const sqlite3_int64 id = sqlite3_column_int64(s, 0);
    k.entryName = ColumnText(s, 1);
    k.entryPrint = ColumnBytes(s, 2);
    k.isEntry = sqlite3_column_int(s, 3) != 0;
    k.position = sqlite3_column_int(s, 4);
    const std::string pcvType = ColumnText(s, 5);
    // front() must not be called on an empty string, so an empty column reads as 'A'.
    k.pcvType = pcvType.empty() ? 'A' : pcvType.front();
    k.refAntenna = ColumnText(s, 6);
    k.type = ColumnText(s, 7);
    k.serial = ColumnText(s, 8);
    k.method = ColumnText(s, 9);
    k.agency = ColumnText(s, 10);
    k.calibrated = sqlite3_column_int(s, 11);
    k.date = ColumnText(s, 12);
    k.dazi = sqlite3_column_double(s, 13);
    k.zen1 = sqlite3_column_double(s, 14);
    k.zen2 = sqlite3_column_double(s, 15);
    k.dzen = sqlite3_column_double(s, 16);
    k.validFrom = ColumnText(s, 17);
    k.validUntil = ColumnText(s, 18);
    k.sinexCode = ColumnText(s, 19);
    k.comments = Split(ColumnText(s, 20));
    // Asked only once the grid columns above are filled in.
    const size_t zeniths = static_cast<size_t>(k.ZenithCount());
    sqlite3_stmt* q = frequencies.get();
    sqlite3_reset(q);
    sqlite3_bind_int64(q, 1, id);
    int frc = SQLITE_ROW;
    while ((frc = sqlite3_step(q)) == SQLITE_ROW) {
      KeptFrequency f;
      f.code = ColumnText(q, 0);
      f.north = sqlite3_column_double(q, 1);
      f.east = sqlite3_column_double(q, 2);
      f.up = sqlite3_column_double(q, 3);
      const std::string noazi = ColumnBytes(q, 4);
      const std::string azimuths = ColumnBytes(q, 5);
      const std::string rows = ColumnBytes(q, 6);
      const size_t azimuthCount = azimuths.size() / sizeof(double);
      // An empty noazi is accepted and stays empty; otherwise it needs one value per zenith. With
      // 19 zeniths and 73 azimuths, noazi takes 152 bytes, azimuths 584 and rows 73 * 19 * 8 =
      // 11096.
      const bool sound = (noazi.empty() || ReadDoubles(noazi, zeniths, &f.noazi)) &&
                         ReadDoubles(azimuths, azimuthCount, &f.azimuths) &&
                         rows.size() == azimuthCount * zeniths * sizeof(double);
      if (!sound) {
        // One damaged frequency fails the whole read, and the calibrations already gathered are
        // dropped.
        return platform::Fail(storePath + ": the kept calibration " + k.type +
                              (k.serial.empty() ? "" : " " + k.serial) + " is damaged (frequency " +
                              f.code + " does not fit its grid)");
      }
      // Row r starts r * zeniths doubles into the blob: with 19 zeniths, row 2 begins at byte 304.
      for (size_t r = 0; r < azimuthCount; ++r) {
        std::vector<double> row(zeniths);
        if (zeniths > 0) {
          std::memcpy(row.data(), rows.data() + r * zeniths * sizeof(double),
                      zeniths * sizeof(double));
        }
        f.rows.push_back(std::move(row));
      }
      k.frequencies.push_back(std::move(f));
    }
    if (frc != SQLITE_DONE) return Failed(store, db, "the kept calibrations cannot be read");
    kept.push_back(std::move(k));
  }
  // The loop also ends on an error, so anything but SQLITE_DONE is a failure; otherwise a broken
  // read would pass for a shorter list.
  if (rc != SQLITE_DONE) return Failed(store, db, "the kept calibrations cannot be read");
  return kept;
}

}  // namespace model
