// The antenna record store: one SQLite table of (insertion sequence, record type, bytes),
// walked by key in insertion order. Key numbers map to record types (0 antennas 10000,
// 1000 vendor catalogue 10001, 2000 links 10002, 3000 entries 10003, 4000/4001 versions 10004).
// Opening never creates a missing store; a busy store is waited for a few seconds.
// The store's generation, which every save advances, is SQLite's user_version header field,
// so a store that no save has written yet reads as generation 0. Each record type is numbered
// in a block of its own (no second index).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace model {

// The record type that a key number walks, or 0 for an unknown key.
int RecordTypeOfKey(int key);

class RecordStore {
 public:
  enum class Mode { ReadOnly, ReadWrite };
  static constexpr int kBusyTimeoutMs = 5000;

  // Why the last operation failed, as far as a repair needs to know it.
  enum class Fault {
    None,
    Missing,    // no file at the path
    NotAFile,   // something other than a regular file there
    NotAStore,  // not a database, damaged, or without the record table
    BadRecord,  // a record whose stored size is not its type's size
    Busy,       // another program held the store past the busy time-out
    Other,      // any other failure (I/O, memory, ...)
  };

  RecordStore() = default;
  ~RecordStore();  // closes; an open transaction is rolled back
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // Creates an empty store file of mode 0644 whatever the umask (for the tools that build
  // stores). Fails, naming the path and the cause, when the file exists, a link stands in its
  // place, or the store or its mode cannot be made.
  static platform::Result<> Create(const std::string& path);
  // Gives a file that exists and is empty (made with mkstemp) the store's schema. Fails, naming
  // the path, for anything else or when the schema cannot be written.
  static platform::Result<> InitializeEmptyFile(const std::string& path);

  // The calls below keep the record library's shape on purpose (a flag or a code, the reason
  // in Error() and LastFault()): the load and the save run many of them in one expression.

  // Opens an existing store and checks that it is one. False with Error() set otherwise.
  bool db_open(const std::string& path, Mode mode);
  // 0 when a record of the key exists (it becomes current), 1 when none, -1 on a store error.
  int db_keyfrst(int key);
  // 0 when a further record of the key exists (it becomes current), 1 when none, -1 on error.
  int db_keynext(int key);
  // Copies the current record into buf. False (buf untouched) when there is no current
  // record or its stored size differs from size.
  bool db_recread(void* buf, size_t size);
  // Adds a record of the type after all others of that type.
  bool db_fillnew(int type, const void* record, size_t size);
  // Removes the current record.
  bool db_delete();
  // Removes every record of the key's type (what "while keyfrst: delete" does, in one step).
  bool DeleteAllOfKey(int key);
  void db_close();

  // One save is one transaction: Begin takes the write lock (waiting while busy), Commit
  // makes every change of the save visible at once, Rollback discards them.
  bool BeginTransaction();
  bool Commit();
  void Rollback();
  // A load is one read transaction, so that it sees one save's tables, never two saves' mix;
  // EndRead (or Rollback, or closing) ends it.
  bool BeginRead();
  void EndRead() { Rollback(); }

  // The store's generation (0 for a store no save has written yet); -1 on error.
  int64_t ReadGeneration();
  // Sets the generation; inside a transaction it is part of that transaction.
  bool WriteGeneration(uint32_t generation);

  // Counts the records of a type (for tests and listing).
  int64_t CountOfType(int type);

  // The open database, for the tables kept beside the records (the calibrations kept whole, the
  // history of changes), which a save writes inside its own transaction; nullptr when closed.
  // The store keeps ownership.
  sqlite3* Connection() const { return db_; }

  const std::string& Error() const { return error_; }
  Fault LastFault() const { return eFault_; }
  const std::string& Path() const { return path_; }

 private:
  bool Fail(const char* what);
  int Walk(int key, int64_t after);
  int StepCursor();
  void ParkCursor();
  sqlite3_stmt* Prepare(sqlite3_stmt** slot, const char* sql);
  // Binds parameters first and first + 1 to the sequence numbers after `after` that can hold
  // records of the type.
  void BindRange(sqlite3_stmt* s, int first, int type, int64_t after) const;
  // The sequence number of a new record of the type, at the end of its block; -1 on error.
  int64_t NextSeq(int type);
  void FinalizeAll();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* cursor_ = nullptr;  // the walk over one key's records
  bool cursorLive_ = false;
  int64_t lastSeq_ = -1;  // the last record the walk reached
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  int64_t currentSeq_ = -1;
  int currentKey_ = -1;
  bool inTransaction_ = false;
  int nextType_ = 0;      // the type whose next sequence number nextSeq_ holds
  int64_t nextSeq_ = -1;  // -1: to be looked up
  std::string path_;
  std::string error_;
  Fault eFault_ = Fault::None;
};

}  // namespace model
