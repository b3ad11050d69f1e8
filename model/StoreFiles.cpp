/*
 * Lets a store that cannot be loaded be replaced without losing it. The journals get second names
 * before anything opens the store, an empty store is built beside it, the damaged one is kept
 * under a free time-stamped name, and a single rename then switches the new one in. State passes
 * between the steps only through JournalHold and KeptStore, which record what was really done, so
 * that a failed switch can be taken back. Names are claimed by calls that refuse an existing
 * target, since a check alone could be overtaken by another process.
 */
#include "model/StoreFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <tuple>
#include <utility>
#include <vector>

#include "model/RecordStore.h"
#include "platform/Translate.h"

namespace model {

namespace {

// Bounds both numbered name searches: past it HoldJournals leaves the journal without a second
// name, while KeepDamagedStore fails.
constexpr int kMaxBackupSuffix = 1000;

// lstat looks at the name itself, so a link whose target is gone still counts as taken.
bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The folder without its trailing slash: "/data/ant.db" gives "/data", "/ant.db" gives "/" and a
// bare "ant.db" gives ".".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Errno(int err) { return std::strerror(err); }

// Moves from to to unless to exists; never follows links. errno is set on failure.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL and ENOSYS mean that the file system or kernel does not know the flag; any other error,
  // EEXIST included, is the caller's answer.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: the name was checked free just before.
  if (Exists(to)) {
    // Set by hand so that callers see the same error as from renameat2 and can try the next name.
    errno = EEXIST;
    return false;
  }
  return rename(from.c_str(), to.c_str()) == 0;
}

// Gives from the second name to: a hard link when it can be made (from keeps its name), else a
// move. *linked says which. errno is EEXIST when to was taken.
bool SecondName(const std::string& from, const std::string& to, bool* linked) {
  struct stat st {};
  if (lstat(from.c_str(), &st) != 0) return false;
  // Folders cannot be hard-linked, so they go straight to the move.
  if (!S_ISDIR(st.st_mode)) {
    // Flags 0: a link is linked itself, not what it points at.
    if (linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) {
      *linked = true;
      return true;
    }
    // Other link errors, such as a file system without hard links, fall through to the move; a
    // taken name would fail there too.
    if (errno == EEXIST) return false;
  }
  *linked = false;
  return RenameNoReplace(from, to);
}

std::string TimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buf[32];
  // Fifteen characters, digits and one hyphen, so backup names sort by time and fit the buffer.
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
  return buf;
}

// A rename is on disk only once its folder is synced. This is best effort: the rename has already
// happened, so an error here is not reported.
void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// New stores that a restore killed before its switch left behind: named with the id of a
// process that no longer runs. They hold nothing but the data as installed.
void RemoveAbandonedStores(const std::string& folder, const std::string& prefix) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> abandoned;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name.rfind(prefix, 0) != 0) continue;
    // For prefix ".ant.db.new-" the name ".ant.db.new-4242-abc123" gives 4242, and the number must
    // end at a hyphen. A journal left beside such a store begins the same way, so it is removed as
    // well.
    const char* digits = name.c_str() + prefix.size();
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || pid <= 0) continue;
    // Signal 0 sends nothing and only asks whether the process exists. Only ESRCH proves it gone;
    // EPERM means that it runs under another user.
    if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      abandoned.push_back(folder + "/" + name);
    }
  }
  closedir(dir);
  // Removed only after the listing is closed, because deleting entries during readdir may disturb
  // what it returns.
  for (const std::string& path : abandoned) unlink(path.c_str());
}

}  // namespace

platform::Result<std::string> CreateStoreBeside(const std::string& storePath) {
  const std::string folder = FolderOf(storePath);
  // Makes the last folder level only; a missing parent makes this fail.
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
    return platform::Fail(platform::Tr("%1: cannot be created: %2", folder, Errno(errno)));
  }
  // Built by appends: GCC 12 at -O3 warns falsely on "." + std::string.
  std::string prefix(".");
  prefix.append(NameOf(storePath)).append(".new-");
  RemoveAbandonedStores(folder, prefix);
  std::string path = folder;
  path.append("/").append(prefix).append(std::to_string(getpid())).append("-XXXXXX");
  // mkstemp writes the chosen letters over the X's in path itself, so from here on path names the
  // real file.
  const int fd = mkstemp(path.data());
  if (fd < 0) {
    return platform::Fail(
        platform::Tr("%1: cannot create a new antenna store there: %2", folder, Errno(errno)));
  }
  // The store is data other programs of the suite read; mkstemp made it private.
  const bool moded = fchmod(fd, 0644) == 0;
  // Saved first, because close may overwrite errno.
  const int err = errno;
  close(fd);
  if (!moded) {
    unlink(path.c_str());
    return platform::Fail(platform::Tr("%1: cannot set its mode: %2", path, Errno(err)));
  }
  // A half-made store is removed with its journal, so the caller has nothing to clean up on
  // failure.
  if (platform::Result<> made = RecordStore::InitializeEmptyFile(path); !made) {
    RemoveStoreFile(path);
    return std::move(made).error();
  }
  return path;
}

void RemoveStoreFile(const std::string& path) {
  unlink(path.c_str());
  unlink((path + "-journal").c_str());
}

JournalHold HoldJournals(const std::string& storePath) {
  JournalHold hold;
  const std::string folder = FolderOf(storePath);
  const std::string name = NameOf(storePath);
  for (const char* suffix : {"-journal", "-wal"}) {
    const std::string journal = storePath + suffix;
    std::string& held = suffix[1] == 'j' ? hold.strJournal : hold.strWal;
    // Without a journal the loop never runs and the held name stays empty. The first name tried
    // for process 4242 is ".ant.db-journal.held-4242-1" in the store's folder.
    for (int n = 1; n <= kMaxBackupSuffix && Exists(journal); ++n) {
      const std::string candidate = folder + "/." + name + suffix + ".held-" +
                                    std::to_string(getpid()) + "-" + std::to_string(n);
      if (linkat(AT_FDCWD, journal.c_str(), AT_FDCWD, candidate.c_str(), 0) == 0) {
        held = candidate;
        break;
      }
      // Only a taken name is worth another number; any other error would recur, and the journal
      // then stays without a second name.
      if (errno != EEXIST) break;
    }
  }
  return hold;
}

void ReleaseJournals(const JournalHold& hold) {
  for (const std::string* held : {&hold.strJournal, &hold.strWal}) {
    if (!held->empty()) unlink(held->c_str());
  }
}

namespace {

// The journal of a kind as it lies now: under its own name, else under the held one.
std::string JournalSource(const std::string& journal, const std::string& held) {
  // While the journal keeps its own name the held one is just an extra link; once opening the
  // store has removed it, the held link is what still has its bytes.
  if (Exists(journal)) return journal;
  if (!held.empty() && Exists(held)) return held;
  return {};
}

}  // namespace

// Finds one backup name free for the store and both journals, names the store first, then moves
// the journals. Each way out releases hold, so its names must not be used afterwards.
platform::Result<KeptStore> KeepDamagedStore(const std::string& storePath,
                                             const JournalHold& hold) {
  KeptStore kept;
  const std::string journal = JournalSource(storePath + "-journal", hold.strJournal);
  const std::string wal = JournalSource(storePath + "-wal", hold.strWal);
  const bool bStore = Exists(storePath);
  if (!bStore && journal.empty() && wal.empty()) {
    ReleaseJournals(hold);
    return kept;
  }

  const std::string base = storePath + ".damaged-" + TimeStamp();
  for (int n = 1; n <= kMaxBackupSuffix; ++n) {
    const std::string backup = n == 1 ? base : base + "-" + std::to_string(n);
    // All three names must be free together, since a journal belongs to its store only by sharing
    // its name.
    if (Exists(backup) || Exists(backup + "-journal") || Exists(backup + "-wal")) continue;
    if (bStore) {
      if (!SecondName(storePath, backup, &kept.bStillInPlace)) {
        if (errno == EEXIST) continue;  // taken since the check
        ReleaseJournals(hold);
        return platform::Fail(
            platform::Tr("%1: cannot be kept as %2: %3", storePath, backup, Errno(errno)));
      }
      kept.bStoreKept = true;
    }
    // Set before the journals move, because UndoKeepDamagedStore does nothing while this is empty.
    kept.strBackupPath = backup;
    for (const auto& [from, suffix, moved] : {std::tuple{journal, "-journal", &kept.bJournalMoved},
                                              std::tuple{wal, "-wal", &kept.bWalMoved}}) {
      if (from.empty()) continue;
      if (!RenameNoReplace(from, backup + suffix)) {
        // The text is taken before the undo, whose own calls change errno.
        const std::string why = Errno(errno);
        UndoKeepDamagedStore(storePath, kept);
        ReleaseJournals(hold);
        return platform::Fail(
            platform::Tr("%1: cannot be kept as %2: %3", storePath + suffix, backup + suffix, why));
      }
      *moved = true;
    }
    ReleaseJournals(hold);
    return kept;
  }
  ReleaseJournals(hold);
  return platform::Fail(
      platform::Tr("%1: no free name to keep it under (%2)", storePath, base + "-N"));
}

// Works backwards through the flags, so only steps that succeeded are reversed. A journal taken
// from its held name goes back under its ordinary name.
void UndoKeepDamagedStore(const std::string& storePath, const KeptStore& kept) {
  if (kept.strBackupPath.empty()) return;
  if (kept.bWalMoved) RenameNoReplace(kept.strBackupPath + "-wal", storePath + "-wal");
  if (kept.bJournalMoved) RenameNoReplace(kept.strBackupPath + "-journal", storePath + "-journal");
  if (!kept.bStoreKept) return;
  if (kept.bStillInPlace) {
    // The data still lie under the store's own name, so dropping the extra link loses nothing.
    unlink(kept.strBackupPath.c_str());
  } else {
    RenameNoReplace(kept.strBackupPath, storePath);
  }
}

platform::Result<> SwitchStoreFile(const std::string& newPath, const std::string& storePath) {
  // rename replaces the target in one step, so readers find either the old store or the new one.
  // It works only within one file system, which holds for a store made by CreateStoreBeside in the
  // same folder.
  if (rename(newPath.c_str(), storePath.c_str()) != 0) {
    return platform::Fail(platform::Tr("%1: the new antenna store cannot be put in its place: %2",
                                       storePath, Errno(errno)));
  }
  SyncFolder(FolderOf(storePath));
  return {};
}

}  // namespace model
