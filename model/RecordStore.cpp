#include "model/RecordStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace model {

namespace {

// Each record type keeps its records in its own block of sequence numbers (the type times
// 2^32 plus the insertion count), so that the table's own key orders them by type and
// insertion and a walk or a delete of one type is a range of that key: no second index to
// keep up, no sequence table.
constexpr const char* kSchema =
    "CREATE TABLE records(seq INTEGER PRIMARY KEY, type INTEGER NOT NULL, "
    "data BLOB NOT NULL);";
constexpr int kBlockBits = 32;

int64_t BlockStart(int type) { return static_cast<int64_t>(type) << kBlockBits; }
int64_t BlockEnd(int type) { return static_cast<int64_t>(type + 1) << kBlockBits; }

RecordStore::Fault FaultOfCode(int code) {
  switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return RecordStore::Fault::Busy;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_EMPTY:
      return RecordStore::Fault::NotAStore;
    default:
      return RecordStore::Fault::Other;
  }
}

}  // namespace

int RecordTypeOfKey(int key) {
  switch (key) {
    case 0:
      return 10000;
    case 1000:
      return 10001;
    case 2000:
      return 10002;
    case 3000:
      return 10003;
    case 4000:
    case 4001:
      return 10004;
    default:
      return 0;
  }
}

RecordStore::~RecordStore() { db_close(); }

platform::Result<> RecordStore::Create(const std::string& path) {
  struct stat st {};
  // lstat: a link in the store's place, even a dangling one, is no place to create a store.
  if (lstat(path.c_str(), &st) == 0) return platform::Fail(path + ": already exists");
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    const std::string why = path + ": cannot create the antenna store: " +
                            (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return platform::Fail(why);
  }
  sqlite3_close(db);
  // SQLite makes the file 0644 less the umask; a store is read by the suite's other users.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  const bool bModeSet = fd >= 0 && fchmod(fd, 0644) == 0;
  const int err = errno;
  if (fd >= 0) close(fd);
  if (!bModeSet) {
    return platform::Fail(
        path + ": cannot set the permissions of the new antenna store: " + std::strerror(err));
  }
  return {};
}

platform::Result<> RecordStore::InitializeEmptyFile(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) {
    return platform::Fail(path + ": not an empty file to make a store of");
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    const std::string why = path + ": cannot create the antenna store: " +
                            (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return platform::Fail(why);
  }
  sqlite3_close(db);
  return {};
}

bool RecordStore::Fail(const char* what) {
  m_strError = m_strPath + ": " + what + ": " + (m_pDb ? sqlite3_errmsg(m_pDb) : "not open");
  m_eFault = m_pDb ? FaultOfCode(sqlite3_extended_errcode(m_pDb)) : Fault::Other;
  return false;
}

bool RecordStore::db_open(const std::string& path, Mode mode) {
  db_close();
  m_strPath = path;
  m_strError.clear();
  m_eFault = Fault::None;
  // sqlite would happily open a folder or a missing file; neither is a store. Nor is a link:
  // saves would change whatever it points at.
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    const int err = errno;
    m_strError = path + ": the antenna store is missing: " + std::strerror(err);
    m_eFault = err == ENOENT ? Fault::Missing : Fault::Other;
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    m_strError = path + ": the antenna store is a symbolic link, which is not followed";
    m_eFault = Fault::NotAFile;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    m_strError = path + ": the antenna store is not a regular file";
    m_eFault = Fault::NotAFile;
    return false;
  }
  const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (sqlite3_open_v2(path.c_str(), &m_pDb, flags, nullptr) != SQLITE_OK) {
    Fail("cannot open the antenna store");
    db_close();
    return false;
  }
  sqlite3_busy_timeout(m_pDb, kBusyTimeoutMs);
  // Reading the schema proves the file is a database and holds the record table.
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(
      m_pDb, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='records'", -1, &check,
      nullptr);
  bool readable = false;
  bool isStore = false;
  if (rc == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW) {
    readable = true;
    isStore = sqlite3_column_int(check, 0) == 1;
  }
  if (!readable) Fail("not a readable antenna store");
  sqlite3_finalize(check);
  if (!isStore) {
    if (readable) {
      m_strError = path + ": not an antenna store (it holds no record table)";
      m_eFault = Fault::NotAStore;
    }
    db_close();
    return false;
  }
  return true;
}

sqlite3_stmt* RecordStore::Prepare(sqlite3_stmt** slot, const char* sql) {
  if (*slot == nullptr && sqlite3_prepare_v2(m_pDb, sql, -1, slot, nullptr) != SQLITE_OK) {
    Fail("cannot prepare a store query");
    *slot = nullptr;
  }
  return *slot;
}

int RecordStore::Walk(int key, int64_t after) {
  const int type = RecordTypeOfKey(key);
  if (!m_pDb || type == 0) return -1;
  sqlite3_stmt* s = Prepare(
      &m_pCursor, "SELECT seq, data FROM records WHERE type=?1 AND seq>?2 AND seq<?3 ORDER BY seq");
  if (!s) return -1;
  sqlite3_reset(s);
  sqlite3_bind_int(s, 1, type);
  BindRange(s, 2, type, after);
  m_nCurrentKey = key;
  m_bCursorLive = true;
  return StepCursor();
}

int RecordStore::StepCursor() {
  const int rc = sqlite3_step(m_pCursor);
  if (rc == SQLITE_ROW) {
    m_nCurrentSeq = sqlite3_column_int64(m_pCursor, 0);
    return 0;
  }
  m_nCurrentSeq = -1;
  m_bCursorLive = false;
  sqlite3_reset(m_pCursor);
  if (rc == SQLITE_DONE) return 1;
  Fail("cannot read the antenna store");
  return -1;
}

void RecordStore::ParkCursor() {
  // A change of the table invalidates the walk; the next keynext starts again after the
  // last record seen.
  if (m_pCursor) sqlite3_reset(m_pCursor);
  m_bCursorLive = false;
}

int RecordStore::db_keyfrst(int key) {
  m_nLastSeq = -1;
  const int rc = Walk(key, -1);
  if (rc == 0) m_nLastSeq = m_nCurrentSeq;
  return rc;
}

int RecordStore::db_keynext(int key) {
  if (!m_pDb) return -1;
  if (RecordTypeOfKey(key) == 0) return -1;
  int rc;
  if (m_bCursorLive && m_nCurrentKey == key) {
    rc = StepCursor();
  } else {
    if (m_nLastSeq < 0 && m_nCurrentKey != key) return 1;
    rc = Walk(key, m_nLastSeq);
  }
  if (rc == 0) m_nLastSeq = m_nCurrentSeq;
  return rc;
}

bool RecordStore::db_recread(void* buf, size_t size) {
  if (!m_pDb || m_nCurrentSeq < 0 || !m_bCursorLive) {
    m_strError = m_strPath + ": no current record to read";
    return false;
  }
  const int bytes = sqlite3_column_bytes(m_pCursor, 1);
  const void* data = sqlite3_column_blob(m_pCursor, 1);
  if (static_cast<size_t>(bytes) != size || (!data && size != 0)) {
    m_strError = m_strPath + ": record " + std::to_string(m_nCurrentSeq) + " of key " +
                 std::to_string(m_nCurrentKey) + " holds " + std::to_string(bytes) +
                 " bytes instead of " + std::to_string(size);
    m_eFault = Fault::BadRecord;
    return false;
  }
  std::memcpy(buf, data, size);
  return true;
}

void RecordStore::BindRange(sqlite3_stmt* s, int first, int type, int64_t after) const {
  sqlite3_bind_int64(s, first, std::max(after, BlockStart(type)));
  sqlite3_bind_int64(s, first + 1, BlockEnd(type));
}

int64_t RecordStore::NextSeq(int type) {
  // Within a transaction nobody else writes, so the block's end is looked up once per type;
  // outside one every insert looks again.
  if (m_bInTransaction && m_nNextType == type && m_nNextSeq > 0) return m_nNextSeq++;
  sqlite3_stmt* s = nullptr;
  int64_t next = -1;
  if (sqlite3_prepare_v2(m_pDb, "SELECT max(seq) FROM records WHERE seq>=?1 AND seq<?2", -1, &s,
                         nullptr) == SQLITE_OK) {
    sqlite3_bind_int64(s, 1, BlockStart(type));
    sqlite3_bind_int64(s, 2, BlockEnd(type));
    if (sqlite3_step(s) == SQLITE_ROW) {
      next = sqlite3_column_type(s, 0) == SQLITE_NULL ? BlockStart(type) + 1
                                                      : sqlite3_column_int64(s, 0) + 1;
    }
  }
  sqlite3_finalize(s);
  if (next < 0 || next >= BlockEnd(type)) return -1;
  m_nNextType = type;
  m_nNextSeq = next + 1;
  return next;
}

bool RecordStore::db_fillnew(int type, const void* record, size_t size) {
  if (!m_pDb) return Fail("cannot add a record");
  ParkCursor();
  sqlite3_stmt* s = Prepare(&m_pInsert, "INSERT INTO records(seq, type, data) VALUES(?3, ?1, ?2)");
  if (!s) return false;
  const int64_t seq = NextSeq(type);
  if (seq < 0) return Fail("cannot number a new record");
  sqlite3_bind_int64(s, 3, seq);
  sqlite3_bind_int(s, 1, type);
  sqlite3_bind_blob(s, 2, record, static_cast<int>(size), SQLITE_STATIC);
  const int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  if (rc != SQLITE_DONE) m_nNextSeq = -1;
  return rc == SQLITE_DONE || Fail("cannot add a record");
}

bool RecordStore::db_delete() {
  if (!m_pDb || m_nCurrentSeq < 0) return Fail("no current record to delete");
  const int64_t seq = m_nCurrentSeq;
  ParkCursor();
  sqlite3_stmt* s = Prepare(&m_pDelete, "DELETE FROM records WHERE seq=?1");
  if (!s) return false;
  sqlite3_bind_int64(s, 1, seq);
  const int rc = sqlite3_step(s);
  sqlite3_reset(s);
  m_nCurrentSeq = -1;
  return rc == SQLITE_DONE || Fail("cannot delete a record");
}

bool RecordStore::DeleteAllOfKey(int key) {
  const int type = RecordTypeOfKey(key);
  if (!m_pDb || type == 0) return Fail("cannot delete records");
  ParkCursor();
  m_nLastSeq = -1;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(m_pDb, "DELETE FROM records WHERE type=?1 AND seq>?2 AND seq<?3", -1, &s,
                         nullptr) != SQLITE_OK) {
    return Fail("cannot delete records");
  }
  sqlite3_bind_int(s, 1, type);
  BindRange(s, 2, type, -1);
  m_nNextSeq = -1;
  const int rc = sqlite3_step(s);
  sqlite3_finalize(s);
  m_nCurrentSeq = -1;
  return rc == SQLITE_DONE || Fail("cannot delete records");
}

bool RecordStore::BeginTransaction() {
  if (!m_pDb) return Fail("cannot start a save");
  if (sqlite3_exec(m_pDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Fail("cannot start a save (the store may be locked by another program)");
  }
  m_bInTransaction = true;
  m_nNextSeq = -1;
  return true;
}

bool RecordStore::Commit() {
  if (!m_pDb || !m_bInTransaction) return Fail("no save to finish");
  FinalizeAll();  // pending statements would keep the commit from finishing
  if (sqlite3_exec(m_pDb, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    Fail("cannot finish the save");
    Rollback();
    return false;
  }
  m_bInTransaction = false;
  return true;
}

void RecordStore::Rollback() {
  if (m_pDb && m_bInTransaction) {
    FinalizeAll();
    sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  m_bInTransaction = false;
  m_nNextSeq = -1;
}

bool RecordStore::BeginRead() {
  if (!m_pDb) return Fail("cannot start reading");
  // A deferred transaction holds its read lock from the first read to its end.
  if (sqlite3_exec(m_pDb, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Fail("cannot start reading");
  }
  m_bInTransaction = true;
  return true;
}

int64_t RecordStore::ReadGeneration() {
  if (!m_pDb) return -1;
  sqlite3_stmt* s = nullptr;
  int64_t generation = -1;
  if (sqlite3_prepare_v2(m_pDb, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK &&
      sqlite3_step(s) == SQLITE_ROW) {
    // The header field is a signed 32-bit number; the generation uses all 32 bits.
    generation = static_cast<uint32_t>(sqlite3_column_int(s, 0));
  } else {
    Fail("cannot read the store's generation");
  }
  sqlite3_finalize(s);
  return generation;
}

bool RecordStore::WriteGeneration(uint32_t generation) {
  if (!m_pDb) return Fail("cannot write the store's generation");
  const std::string sql =
      "PRAGMA user_version = " + std::to_string(static_cast<int32_t>(generation));
  if (sqlite3_exec(m_pDb, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Fail("cannot write the store's generation");
  }
  return true;
}

int64_t RecordStore::CountOfType(int type) {
  if (!m_pDb) return -1;
  sqlite3_stmt* s = nullptr;
  int64_t n = -1;
  if (sqlite3_prepare_v2(m_pDb, "SELECT count(*) FROM records WHERE type=?1", -1, &s, nullptr) ==
      SQLITE_OK) {
    sqlite3_bind_int(s, 1, type);
    if (sqlite3_step(s) == SQLITE_ROW) n = sqlite3_column_int64(s, 0);
  }
  sqlite3_finalize(s);
  return n;
}

void RecordStore::FinalizeAll() {
  for (sqlite3_stmt** s : {&m_pCursor, &m_pInsert, &m_pDelete}) {
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  m_bCursorLive = false;
}

void RecordStore::db_close() {
  if (!m_pDb) return;
  Rollback();
  FinalizeAll();
  sqlite3_close(m_pDb);
  m_pDb = nullptr;
  m_nCurrentSeq = -1;
}

}  // namespace model
