/*
 * Checks the workspace lock both between objects in one process and across a fork: who gets in,
 * what frees the workspace, and what may stand at the lock's path. Each test works in its own
 * temporary folder and passes the result of Acquire through Outcome, which folds it into one enum
 * value. Error texts are searched separately for the path they must name.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "host/WorkspaceLock.h"
#include "support/TestSupport.h"

using host::WorkspaceLock;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace fs = std::filesystem;

namespace {

host::Workspace At(const TempDir& d) { return host::Workspace{d.Path().string(), {}}; }

// What Acquire gave, as one value to compare; its message into *error (optional) on failure.
enum class Got { Acquired, InUse, Failed };
// On success the error string is left untouched, so it keeps the text of an earlier failure. Each
// failure code other than InUse counts as Failed.
Got Outcome(const platform::Result<void, WorkspaceLock::Failure>& r, std::string* error) {
  if (r) return Got::Acquired;
  if (error != nullptr) *error = r.message();
  return r.code() == WorkspaceLock::Failure::InUse ? Got::InUse : Got::Failed;
}
// Lets gtest print a word instead of raw bytes when a comparison fails; it must sit in the enum's
// namespace to be found.
std::ostream& operator<<(std::ostream& os, Got got) {
  return os << (got == Got::Acquired ? "acquired" : got == Got::InUse ? "in use" : "failed");
}

}  // namespace

TEST(WorkspaceLock, OneHolderAtATimeAndFreeAfterRelease) {
  TempDir d;
  const host::Workspace ws = At(d);
  WorkspaceLock first;
  WorkspaceLock second;
  std::string error;
  ASSERT_EQ(Outcome(first.Acquire(ws, 0), &error), Got::Acquired) << error;
  EXPECT_EQ(Outcome(first.Acquire(ws, 0), &error), Got::Acquired) << "already held";
  // Both objects live in one process, so the lock has to tell holders apart by object; a lock
  // owned by the process as a whole would let the second one in.
  EXPECT_EQ(Outcome(second.Acquire(ws, 50), &error), Got::InUse);
  EXPECT_NE(error.find("is in use by another program"), std::string::npos) << error;
  EXPECT_NE(error.find(WorkspaceLock::LockPath(ws)), std::string::npos) << error;
  EXPECT_FALSE(second.Held());
  first.Release();
  EXPECT_EQ(Outcome(second.Acquire(ws, 0), &error), Got::Acquired) << error;
}

TEST(WorkspaceLock, LockFileIsPrivateWhateverTheUmask) {
  TempDir d;
  // A zero umask strips no permission bits, so the 0600 below has to come from the lock code
  // itself.
  const mode_t old = umask(0);
  WorkspaceLock lock;
  const Got r = Outcome(lock.Acquire(At(d), 0), nullptr);
  // The umask belongs to the whole process. It is restored before the first ASSERT, which could
  // leave the test early.
  umask(old);
  ASSERT_EQ(r, Got::Acquired);
  struct stat st {};
  // lstat does not follow a link, so the checks describe the lock path itself.
  ASSERT_EQ(lstat(WorkspaceLock::LockPath(At(d)).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A program that ends, however it ends, leaves the workspace free.
TEST(WorkspaceLock, HolderThatDiesFreesTheWorkspace) {
  TempDir d;
  const host::Workspace ws = At(d);
  // The child writes one byte once it holds the lock; without it the parent could try first and
  // win.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    WorkspaceLock held;
    // _exit skips destructors, so the child does not tear down its copies of the parent's objects.
    if (Outcome(held.Acquire(ws, 0), nullptr) != Got::Acquired) _exit(3);
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  // With the parent's write end closed, a child that exits early makes the read return 0 instead
  // of blocking forever.
  close(ready[1]);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  WorkspaceLock lock;
  EXPECT_EQ(Outcome(lock.Acquire(ws, 0), nullptr), Got::InUse);
  // SIGKILL cannot be caught, so no destructor in the child releases the lock. Waiting for the
  // child ensures it is gone before the next try.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  std::string error;
  EXPECT_EQ(Outcome(lock.Acquire(ws, 0), &error), Got::Acquired) << error;
}

TEST(WorkspaceLock, RefusesWhatIsNoPlainFileAndFollowsNoLink) {
  struct Case {
    const char* name;
    void (*plant)(const std::string& lockPath, const std::string& outside);
  } cases[] = {
      {"link to a file elsewhere",
       [](const std::string& p, const std::string& outside) {
         WriteFile(outside, "not yours");
         // Set explicitly so the mode check at the end does not depend on the umask.
         fs::permissions(outside, fs::perms(0644));
         fs::create_symlink(outside, p);
       }},
      {"dangling link",
       [](const std::string& p, const std::string& outside) { fs::create_symlink(outside, p); }},
      {"folder", [](const std::string& p, const std::string&) { fs::create_directory(p); }},
      {"FIFO",
       [](const std::string& p, const std::string&) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    TempDir d;
    TempDir elsewhere;
    const std::string outside = elsewhere.File("target");
    const std::string lockPath = WorkspaceLock::LockPath(At(d));
    c.plant(lockPath, outside);
    // Taken after planting: true only for the first case, as exists follows the link and the other
    // cases create no target.
    const bool outsideExisted = fs::exists(outside);
    WorkspaceLock lock;
    std::string error;
    EXPECT_EQ(Outcome(lock.Acquire(At(d), 0), &error), Got::Failed) << c.name;
    EXPECT_NE(error.find(lockPath), std::string::npos) << c.name << ": " << error;
    EXPECT_FALSE(lock.Held()) << c.name;
    EXPECT_EQ(fs::exists(outside), outsideExisted) << c.name << ": created through the link";
    if (outsideExisted) {
      EXPECT_EQ(ReadFile(outside), "not yours") << c.name;
      struct stat st {};
      ASSERT_EQ(stat(outside.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0644u) << c.name << ": mode changed through the link";
    }
  }
}

TEST(WorkspaceLock, MissingRootFails) {
  TempDir d;
  // Only the last path component is missing, so an Acquire that created folders would succeed here
  // and be caught below.
  const host::Workspace ws{d.File("nowhere"), {}};
  WorkspaceLock lock;
  std::string error;
  EXPECT_EQ(Outcome(lock.Acquire(ws, 0), &error), Got::Failed);
  EXPECT_NE(error.find("nowhere"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(d.File("nowhere")));
}
