// The file operations of a restore that replaces a working store that cannot be loaded: a new
// store file made beside it, the damaged file kept under a second name, and the switch.
#pragma once

#include <string>

#include "platform/Result.h"

namespace model {

// Creates an empty store (the record table, no records) under a fresh hidden name in the folder
// of storePath (the folder itself is made, mode 0755, when it is missing), mode 0644; the name
// carries the process id, so that new stores of restores killed before their switch are removed
// here. Returns its path; fails naming the folder or file and the cause.
platform::Result<std::string> CreateStoreBeside(const std::string& storePath);

// Removes a store made by CreateStoreBeside, with the journal it may have left.
void RemoveStoreFile(const std::string& path);

// Second names for a store's journals ("-journal", "-wal"), taken before a restore opens the
// store: opening rolls a usable journal back and removes one it cannot use, and the journal of
// a damaged store is part of what must be kept. Empty texts: no journal of that kind.
struct JournalHold {
  std::string strJournal;
  std::string strWal;
};
JournalHold HoldJournals(const std::string& storePath);
// Drops the second names (the journals themselves stay where they are, if still there).
void ReleaseJournals(const JournalHold& hold);

// Where KeepDamagedStore put what it kept.
struct KeptStore {
  std::string strBackupPath;   // the second name; empty when nothing was kept
  bool bStoreKept = false;     // something lay at the store's path and has the second name
  bool bStillInPlace = false;  // the store still has its own name too (a hard link was made)
  bool bJournalMoved = false;  // its "-journal" now lies at strBackupPath + "-journal"
  bool bWalMoved = false;      // likewise "-wal"
};

// Gives whatever lies at storePath (a file, a link, a folder) the second name
// storePath + ".damaged-YYYYmmdd-HHMMSS" in local time, adding "-2", "-3", ... when a file of
// that name exists (an existing file is never replaced); links are not followed. A regular file
// or a link keeps its own name as well, so that the store is never missing before the switch.
// The store's journals ("-journal", "-wal"; from hold when opening the store removed them) move
// beside the second name, so that none is ever applied to the store that replaces it; hold is
// released. Returns where it all went; nothing at storePath and no journal: nothing is done
// and the value's strBackupPath is empty. On failure whatever was moved is back in place and
// the message names the file that could not be kept and why.
platform::Result<KeptStore> KeepDamagedStore(const std::string& storePath, const JournalHold& hold);

// Takes back what KeepDamagedStore did, when the switch could not be made.
void UndoKeepDamagedStore(const std::string& storePath, const KeptStore& kept);

// Puts the store at newPath in place of storePath in one rename and makes the rename durable.
// Fails, naming storePath and the cause, when the rename cannot be made.
platform::Result<> SwitchStoreFile(const std::string& newPath, const std::string& storePath);

}  // namespace model
