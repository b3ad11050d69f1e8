/*
 * Keeps records in one SQLite table and walks them with a cursor statement that stays open between
 * calls. db_keyfrst and db_keynext move the cursor and db_recread copies from the row it stands
 * on. Inserts and deletes park the cursor, and the next db_keynext queries again after lastSeq_.
 * BeginTransaction and Commit or Rollback frame a save, and the cached next sequence number is
 * used only within a transaction.
 */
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

// Type 10000 has the block from 42949672960000 up to, but not including, 42953967927296, where
// type 10001 starts.
int64_t BlockStart(int type) { return static_cast<int64_t>(type) << kBlockBits; }
int64_t BlockEnd(int type) { return static_cast<int64_t>(type + 1) << kBlockBits; }

RecordStore::Fault FaultOfCode(int code) {
  // Extended result codes carry the primary code in their low byte: 517 (SQLITE_BUSY_SNAPSHOT) &
  // 0xff is 5, SQLITE_BUSY.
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
    // The text is copied before the close, because sqlite3_errmsg points into the connection. A
    // failed open can still return a handle, which has to be closed too.
    const std::string why = path + ": cannot create the antenna store: " +
                            (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return platform::Fail(why);
  }
  sqlite3_close(db);
  // SQLite makes the file 0644 less the umask; a store is read by the suite's other users.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  const bool bModeSet = fd >= 0 && fchmod(fd, 0644) == 0;
  // Taken before close, which may overwrite errno.
  const int err = errno;
  if (fd >= 0) close(fd);
  if (!bModeSet) {
    return platform::Fail(
        path + ": cannot set the permissions of the new antenna store: " + std::strerror(err));
  }
  return {};
}

// Unlike Create, this leaves the file's mode as it finds it.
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

// Call it before anything else runs on db_, since it reads the connection's latest message and
// code. It returns false so that callers can end with "succeeded || Fail(...)".
bool RecordStore::Fail(const char* what) {
  error_ = path_ + ": " + what + ": " + (db_ ? sqlite3_errmsg(db_) : "not open");
  eFault_ = db_ ? FaultOfCode(sqlite3_extended_errcode(db_)) : Fault::Other;
  return false;
}

// Whatever was open before is closed first, and every failure leaves the object closed, with the
// reason still in error_ and eFault_.
bool RecordStore::db_open(const std::string& path, Mode mode) {
  db_close();
  path_ = path;
  error_.clear();
  eFault_ = Fault::None;
  // sqlite would happily open a folder or a missing file; neither is a store. Nor is a link:
  // saves would change whatever it points at.
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) {
    const int err = errno;
    error_ = path + ": the antenna store is missing: " + std::strerror(err);
    eFault_ = err == ENOENT ? Fault::Missing : Fault::Other;
    return false;
  }
  if (S_ISLNK(st.st_mode)) {
    error_ = path + ": the antenna store is a symbolic link, which is not followed";
    eFault_ = Fault::NotAFile;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error_ = path + ": the antenna store is not a regular file";
    eFault_ = Fault::NotAFile;
    return false;
  }
  const int flags = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    // The reason is fetched first, because db_close gives up the handle that holds it.
    Fail("cannot open the antenna store");
    db_close();
    return false;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Reading the schema proves the file is a database and holds the record table.
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(
      db_, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='records'", -1, &check,
      nullptr);
  bool readable = false;
  bool isStore = false;
  // Two failures are told apart here. If the query cannot run, SQLite has an error for Fail to
  // report; if it runs and counts 0 tables, SQLite has none, so the text and the fault are set by
  // hand.
  if (rc == SQLITE_OK && sqlite3_step(check) == SQLITE_ROW) {
    readable = true;
    isStore = sqlite3_column_int(check, 0) == 1;
  }
  if (!readable) Fail("not a readable antenna store");
  sqlite3_finalize(check);
  if (!isStore) {
    if (readable) {
      error_ = path + ": not an antenna store (it holds no record table)";
      eFault_ = Fault::NotAStore;
    }
    db_close();
    return false;
  }
  return true;
}

// Prepares the statement on first use and keeps it in its slot. A filled slot is returned without
// looking at sql, so each slot must stay with one query text. FinalizeAll empties the slots, after
// which the next call prepares again.
sqlite3_stmt* RecordStore::Prepare(sqlite3_stmt** slot, const char* sql) {
  if (*slot == nullptr && sqlite3_prepare_v2(db_, sql, -1, slot, nullptr) != SQLITE_OK) {
    Fail("cannot prepare a store query");
    *slot = nullptr;
  }
  return *slot;
}

// Starts a walk at the first record of the key's type whose number is greater than after; -1
// starts at the head of the block. Returns what StepCursor returns, or -1 for a closed store or an
// unknown key.
int RecordStore::Walk(int key, int64_t after) {
  const int type = RecordTypeOfKey(key);
  if (!db_ || type == 0) return -1;
  sqlite3_stmt* s = Prepare(
      &cursor_, "SELECT seq, data FROM records WHERE type=?1 AND seq>?2 AND seq<?3 ORDER BY seq");
  if (!s) return -1;
  // SQLite refuses new bindings on a statement that is still running, so the old walk is ended
  // first.
  sqlite3_reset(s);
  sqlite3_bind_int(s, 1, type);
  BindRange(s, 2, type, after);
  currentKey_ = key;
  cursorLive_ = true;
  return StepCursor();
}

int RecordStore::StepCursor() {
  const int rc = sqlite3_step(cursor_);
  if (rc == SQLITE_ROW) {
    currentSeq_ = sqlite3_column_int64(cursor_, 0);
    return 0;
  }
  currentSeq_ = -1;
  cursorLive_ = false;
  // An unfinished statement would go on holding its read lock outside a transaction, so the end of
  // a walk, or an error, resets it. lastSeq_ is left alone and still names the last record
  // reached.
  sqlite3_reset(cursor_);
  if (rc == SQLITE_DONE) return 1;
  Fail("cannot read the antenna store");
  return -1;
}

void RecordStore::ParkCursor() {
  // A change of the table invalidates the walk; the next keynext starts again after the
  // last record seen.
  if (cursor_) sqlite3_reset(cursor_);
  cursorLive_ = false;
}

int RecordStore::db_keyfrst(int key) {
  // Cleared first, so that an empty walk leaves no position from an earlier one.
  lastSeq_ = -1;
  const int rc = Walk(key, -1);
  if (rc == 0) lastSeq_ = currentSeq_;
  return rc;
}

int RecordStore::db_keynext(int key) {
  if (!db_) return -1;
  if (RecordTypeOfKey(key) == 0) return -1;
  int rc;
  if (cursorLive_ && currentKey_ == key) {
    // The plain case: nothing has disturbed the walk, so the open cursor just steps on.
    rc = StepCursor();
  } else {
    if (lastSeq_ < 0 && currentKey_ != key) return 1;
    // The cursor was parked or ran out. Asking for numbers above lastSeq_ neither repeats nor
    // skips a record, and also finds records added behind the last one since.
    rc = Walk(key, lastSeq_);
  }
  if (rc == 0) lastSeq_ = currentSeq_;
  return rc;
}

// Needs a live cursor: after db_fillnew or a delete there is nothing to read until the next
// db_keyfrst or db_keynext that returns 0.
bool RecordStore::db_recread(void* buf, size_t size) {
  if (!db_ || currentSeq_ < 0 || !cursorLive_) {
    error_ = path_ + ": no current record to read";
    return false;
  }
  const int bytes = sqlite3_column_bytes(cursor_, 1);
  const void* data = sqlite3_column_blob(cursor_, 1);
  // The sizes must agree exactly, so that a short record cannot leave part of buf unset and a long
  // one cannot overrun it. SQLite gives a null pointer for an empty blob, which is accepted only
  // for size 0.
  if (static_cast<size_t>(bytes) != size || (!data && size != 0)) {
    error_ = path_ + ": record " + std::to_string(currentSeq_) + " of key " +
             std::to_string(currentKey_) + " holds " + std::to_string(bytes) +
             " bytes instead of " + std::to_string(size);
    eFault_ = Fault::BadRecord;
    return false;
  }
  std::memcpy(buf, data, size);
  return true;
}

void RecordStore::BindRange(sqlite3_stmt* s, int first, int type, int64_t after) const {
  // The lower bound is exclusive. That loses nothing at the head of a block, because numbering
  // starts at BlockStart + 1.
  sqlite3_bind_int64(s, first, std::max(after, BlockStart(type)));
  sqlite3_bind_int64(s, first + 1, BlockEnd(type));
}

int64_t RecordStore::NextSeq(int type) {
  // Within a transaction nobody else writes, so the block's end is looked up once per type;
  // outside one every insert looks again.
  if (inTransaction_ && nextType_ == type && nextSeq_ > 0) return nextSeq_++;
  sqlite3_stmt* s = nullptr;
  int64_t next = -1;
  if (sqlite3_prepare_v2(db_, "SELECT max(seq) FROM records WHERE seq>=?1 AND seq<?2", -1, &s,
                         nullptr) == SQLITE_OK) {
    sqlite3_bind_int64(s, 1, BlockStart(type));
    sqlite3_bind_int64(s, 2, BlockEnd(type));
    if (sqlite3_step(s) == SQLITE_ROW) {
      // max over no rows still yields one row, holding NULL; the type's first record then gets
      // BlockStart + 1.
      next = sqlite3_column_type(s, 0) == SQLITE_NULL ? BlockStart(type) + 1
                                                      : sqlite3_column_int64(s, 0) + 1;
    }
  }
  sqlite3_finalize(s);
  // Fails when the look-up failed or the block is full, rather than number a record into the next
  // type's block.
  if (next < 0 || next >= BlockEnd(type)) return -1;
  nextType_ = type;
  // With a highest number of BlockStart + 7, this call returns + 8 and keeps + 9 for the next
  // insert.
  nextSeq_ = next + 1;
  return next;
}

// currentSeq_ is left as it was, so db_delete after an insert still removes the record the walk
// stood on, not the new one.
bool RecordStore::db_fillnew(int type, const void* record, size_t size) {
  if (!db_) return Fail("cannot add a record");
  ParkCursor();
  sqlite3_stmt* s = Prepare(&insert_, "INSERT INTO records(seq, type, data) VALUES(?3, ?1, ?2)");
  if (!s) return false;
  const int64_t seq = NextSeq(type);
  if (seq < 0) return Fail("cannot number a new record");
  sqlite3_bind_int64(s, 3, seq);
  sqlite3_bind_int(s, 1, type);
  // SQLITE_STATIC makes SQLite use the caller's bytes without a copy. They need to last only until
  // the step below, and clearing the bindings drops the pointer.
  sqlite3_bind_blob(s, 2, record, static_cast<int>(size), SQLITE_STATIC);
  const int rc = sqlite3_step(s);
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
  // The cached number was used up by an insert that did not happen, so the next one looks the
  // block's end up again.
  if (rc != SQLITE_DONE) nextSeq_ = -1;
  return rc == SQLITE_DONE || Fail("cannot add a record");
}

bool RecordStore::db_delete() {
  if (!db_ || currentSeq_ < 0) return Fail("no current record to delete");
  const int64_t seq = currentSeq_;
  ParkCursor();
  sqlite3_stmt* s = Prepare(&delete_, "DELETE FROM records WHERE seq=?1");
  if (!s) return false;
  sqlite3_bind_int64(s, 1, seq);
  const int rc = sqlite3_step(s);
  sqlite3_reset(s);
  // A second delete without moving on fails instead of running again. lastSeq_ stays, so deleting
  // 2 of records 1, 2, 3 lets db_keynext go on with 3.
  currentSeq_ = -1;
  return rc == SQLITE_DONE || Fail("cannot delete a record");
}

// Keys 4000 and 4001 share type 10004, so deleting by either removes the records of both.
bool RecordStore::DeleteAllOfKey(int key) {
  const int type = RecordTypeOfKey(key);
  if (!db_ || type == 0) return Fail("cannot delete records");
  ParkCursor();
  lastSeq_ = -1;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db_, "DELETE FROM records WHERE type=?1 AND seq>?2 AND seq<?3", -1, &s,
                         nullptr) != SQLITE_OK) {
    return Fail("cannot delete records");
  }
  sqlite3_bind_int(s, 1, type);
  BindRange(s, 2, type, -1);
  // The block is about to be emptied, so the cached number is dropped and numbering starts again
  // at its head.
  nextSeq_ = -1;
  const int rc = sqlite3_step(s);
  sqlite3_finalize(s);
  currentSeq_ = -1;
  return rc == SQLITE_DONE || Fail("cannot delete records");
}

bool RecordStore::BeginTransaction() {
  if (!db_) return Fail("cannot start a save");
  // IMMEDIATE takes the write lock now, so a busy store is waited for here and not halfway through
  // the save's writes.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Fail("cannot start a save (the store may be locked by another program)");
  }
  inTransaction_ = true;
  // Another program may have added records since the number was cached.
  nextSeq_ = -1;
  return true;
}

bool RecordStore::Commit() {
  if (!db_ || !inTransaction_) return Fail("no save to finish");
  FinalizeAll();  // pending statements would keep the commit from finishing
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    // The reason is recorded before Rollback runs further statements on the connection. A COMMIT
    // that fails, for instance on a busy store, can leave the transaction open, so it is ended
    // explicitly.
    Fail("cannot finish the save");
    Rollback();
    return false;
  }
  inTransaction_ = false;
  return true;
}

// Does nothing to the database without an open transaction. It leaves error_ and eFault_ alone, so
// the reason for a failed save can still be read afterwards. The result of ROLLBACK is ignored
// because SQLite may already have rolled back by itself after a serious error.
void RecordStore::Rollback() {
  if (db_ && inTransaction_) {
    FinalizeAll();
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  inTransaction_ = false;
  nextSeq_ = -1;
}

bool RecordStore::BeginRead() {
  if (!db_) return Fail("cannot start reading");
  // A deferred transaction holds its read lock from the first read to its end.
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Fail("cannot start reading");
  }
  // Set for reading too, since Rollback, and so EndRead, acts only when it is set.
  inTransaction_ = true;
  return true;
}

int64_t RecordStore::ReadGeneration() {
  if (!db_) return -1;
  sqlite3_stmt* s = nullptr;
  int64_t generation = -1;
  if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK &&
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
  if (!db_) return Fail("cannot write the store's generation");
  const std::string sql =
      "PRAGMA user_version = " + std::to_string(static_cast<int32_t>(generation));
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Fail("cannot write the store's generation");
  }
  return true;
}

// Takes a record type such as 10000, not a key number. Without a sequence range the query reads
// through the whole table.
int64_t RecordStore::CountOfType(int type) {
  if (!db_) return -1;
  sqlite3_stmt* s = nullptr;
  int64_t n = -1;
  if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM records WHERE type=?1", -1, &s, nullptr) ==
      SQLITE_OK) {
    sqlite3_bind_int(s, 1, type);
    if (sqlite3_step(s) == SQLITE_ROW) n = sqlite3_column_int64(s, 0);
  }
  sqlite3_finalize(s);
  return n;
}

void RecordStore::FinalizeAll() {
  for (sqlite3_stmt** s : {&cursor_, &insert_, &delete_}) {
    // Finalizing a null statement is harmless, so slots not in use need no test.
    sqlite3_finalize(*s);
    *s = nullptr;
  }
  cursorLive_ = false;
}

void RecordStore::db_close() {
  if (!db_) return;
  // The order matters: the transaction ends first, then the statements go, because sqlite3_close
  // refuses a connection that still has any. Rollback finalizes them only when a transaction was
  // open, hence the separate call.
  Rollback();
  FinalizeAll();
  sqlite3_close(db_);
  db_ = nullptr;
  currentSeq_ = -1;
}

}  // namespace model
