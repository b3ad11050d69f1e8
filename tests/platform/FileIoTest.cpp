// Tests of whole-file reads, atomic writes and folder creation on real files, failures provoked
// on purpose: a regular file where a folder is expected, a folder where a file is expected, a
// file-size limit that cuts a write short, links planted where a file is written, a FIFO, a
// umask that would take or leave bits.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileIo.h"
#include "support/Child.h"
#include "support/TestSupport.h"
#include "support/TreeSnapshot.h"

namespace platform {
namespace {

using namespace std::literals;
using testsupport::EntryOf;
using testsupport::ReadFile;
using testsupport::ScopedUmask;
using testsupport::TempDir;
using testsupport::TreeEntry;
using testsupport::WriteFile;

// Exercises the whole-file reads, atomic writes, folder creation and descriptor copy against real
// files in temporary folders that belong to one test or one case. Many tests walk a table: they
// prepare the file system, make the call, then compare both the returned result and what the
// folder holds afterwards. The sorted listing from FolderEntries makes a temporary left by a write
// show up as an extra name. Where umask, file-size limit or ownership matter, they are set in a
// narrow scope, in a child process or only when running as root.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// stat follows links, so for a link this gives the bits of its target. The mask 07777 drops the
// file type but keeps the set-id and sticky bits. If stat fails, the test is marked failed and the
// zeroed st makes the result 0.
unsigned ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(FileIo, WriteThenReadKeepsEveryByte) {
  TempDir dir;
  const std::string path = dir.File("bin.dat");
  // The s suffix builds the string with its full length of 7 bytes; from a plain literal it would
  // end at the first zero and hold just "a".
  std::string bytes = "a\0b\r\n\x81\xff"s;
  bytes += std::string(200000, 'z');  // more than one read chunk
  const Result<> written = WriteFileAtomic(path, bytes);
  ASSERT_TRUE(written.ok()) << written.message();
  Result<std::string> back = ReadWholeFile(path);
  ASSERT_TRUE(back.ok()) << back.message();
  EXPECT_EQ(*back, bytes);

  // An empty write has to replace the 200007 bytes from before, and reading an empty file has to
  // succeed with an empty string instead of failing.
  const Result<> emptied = WriteFileAtomic(path, "");
  ASSERT_TRUE(emptied.ok()) << emptied.message();
  back = ReadWholeFile(path);
  ASSERT_TRUE(back.ok()) << back.message();
  EXPECT_EQ(*back, "");
  // Two writes have gone through this folder by now, so a listing of one name shows that neither
  // left its temporary behind.
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"bin.dat"});
}

TEST(FileIo, ReadFailuresNameTheFileAndTheCause) {
  TempDir dir;
  WriteFile(dir.File("plain"), "x");
  struct Case {
    const char* name;
    std::string path;
    const char* cause;
  };
  // The causes come from strerror and not from literals, so the comparison follows the wording of
  // the C library in use. On Linux a folder can be opened for reading without an error, so its
  // failure has to be noticed in a later step.
  const Case cases[] = {
      {"missing file", dir.File("absent.ini"), std::strerror(ENOENT)},
      {"a folder", dir.Path().string(), std::strerror(EISDIR)},
      {"a regular file where a folder should be", dir.File("plain/x.ini"), std::strerror(ENOTDIR)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // out takes over a value only from a successful read, so the final comparison fails if one of
    // these paths is unexpectedly read.
    std::string out = "untouched";
    const Result<std::string> read = ReadWholeFile(c.path);
    EXPECT_FALSE(read.ok());
    if (read.ok()) out = *read;
    const std::string error = read.ok() ? std::string() : read.message();
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.cause), std::string::npos) << error;
    EXPECT_EQ(out, "untouched");
  }
}

// Before, a FIFO was waited on for ever and a device such as /dev/zero read until memory ran
// out; a file beyond the size limit was read whole.
TEST(FileIo, OnlyRegularFilesOfABoundedSizeAreReadWhole) {
  TempDir dir;
  WriteFile(dir.File("plain.ini"), "[a]\r\n");
  // A blocking open for reading waits until a writer appears, and none does here. If the read went
  // back to waiting, this test would hang instead of failing a check.
  ASSERT_EQ(mkfifo(dir.File("fifo.ini").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", dir.File("zero.ini").c_str()), 0);
  {
    // Sparse: the size is there without the bytes taking room.
    const int fd = open(dir.File("huge.ini").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // One byte over the limit is the smallest size that exceeds it. The cast comes before the
    // addition so that the sum is made in off_t, the type ftruncate takes.
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(kMaxWholeFileBytes) + 1), 0);
    close(fd);
  }
  struct Case {
    const char* name;
    const char* file;
    bool bRead;      // ReadWholeFile takes it
    bool bChecked;   // CheckWholeFile takes it
    bool bReplaced;  // ReadFileToReplace takes it (a link counts as no file)
    const char* cause;
  };
  // The three calls differ in two rows. A missing file fails the read but passes the check and the
  // replace, since a new file may still be written there. For the link to /dev/zero, read and
  // check follow the link and refuse the device behind it, while ReadFileToReplace doesn't follow
  // it and reports success.
  const Case cases[] = {
      {"regular file", "plain.ini", true, true, true, ""},
      {"missing file", "absent.ini", false, true, true, std::strerror(ENOENT)},
      {"FIFO without a writer", "fifo.ini", false, false, false, "a FIFO, not a regular file"},
      {"link to /dev/zero", "zero.ini", false, false, true,
       "a character device, not a regular file"},
      {"larger than the limit", "huge.ini", false, false, false, "more than the 64 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.file);
    std::string out = "untouched";
    const Result<std::string> read = ReadWholeFile(path);
    const std::string error = read.ok() ? std::string() : read.message();
    EXPECT_EQ(read.ok(), c.bRead) << error;
    if (read.ok()) out = *read;
    if (c.bRead) {
      EXPECT_EQ(out, "[a]\r\n");
    } else {
      EXPECT_EQ(out, "untouched");
      // The message has a fixed start, "cannot read ", the path and a colon, with the cause after
      // it.
      EXPECT_NE(error.find("cannot read " + path + ": "), std::string::npos) << error;
      EXPECT_NE(error.find(c.cause), std::string::npos) << error;
    }
    const Result<> checked = CheckWholeFile(path);
    const std::string checkError = checked.ok() ? std::string() : checked.message();
    EXPECT_EQ(checked.ok(), c.bChecked) << checkError;
    // Where the check refuses, its text must equal the read's text, so that a caller gets the same
    // message from either call. A missing file is left out of the comparison because it passes the
    // check and yet fails the read.
    if (!c.bChecked) {
      EXPECT_EQ(checkError, error);
    }
    // The file that a write is about to replace obeys the same limit.
    const Result<FileToReplace> replaced = ReadFileToReplace(path);
    const bool bReplaceOk = replaced.ok();
    EXPECT_EQ(bReplaceOk, c.bReplaced) << (bReplaceOk ? std::string() : replaced.message());
  }
}

// Before, the temporary of a write killed before its rename stayed beside the file for ever.
TEST(FileIo, WriteRemovesTemporariesOfItsFileWhoseWriterIsGone) {
  TempDir dir;
  // A process that has ended and been reaped: its id names no process now.
  const pid_t dead = fork();
  // _exit ends the child at once, without running the rest of the tests or the exit handlers
  // inherited from the parent.
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  // An ended child stays a zombie until it is waited for, and its id still counts as an existing
  // process. The wait therefore has to come before the write under test.
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  // A process that runs while the write is done.
  const pid_t live = fork();
  if (live == 0) {
    // The child sleeps here until the SIGKILL below, so its id stays in use for the whole write.
    pause();
    _exit(0);
  }
  ASSERT_GT(live, 0);
  const std::string deadId = std::to_string(dead);
  const std::string liveId = std::to_string(live);
  struct Case {
    const char* name;
    std::string file;
    bool bRemoved;
  };
  // A temporary of data.ini is named ".data.ini.<pid>.<six characters>", for a writer 4711 thus
  // ".data.ini.4711.aB3xYz". Just the first row has this shape together with a dead writer. The
  // row with "bak" shares the start ".data.ini." but has no number next, and "keep" has four
  // characters instead of six.
  const Case cases[] = {
      {"of a writer that is gone", ".data.ini." + deadId + ".aB3xYz", true},
      {"of a writer that runs", ".data.ini." + liveId + ".aB3xYz", false},
      {"of another file", ".other.ini." + deadId + ".aB3xYz", false},
      {"of a longer name", ".data.ini.bak." + deadId + ".aB3xYz", false},
      {"without a writer's id", ".data.ini.aB3xYz", false},
      {"not a temporary's shape", ".data.ini." + deadId + ".keep", false},
  };
  for (const Case& c : cases) WriteFile(dir.File(c.file), "left behind");
  const Result<> written = WriteFileAtomic(dir.File("data.ini"), "[a]\r\n");
  // EXPECT and not ASSERT: returning from the test here would leave the sleeping child behind.
  EXPECT_TRUE(written.ok()) << written.message();
  kill(live, SIGKILL);
  // The killed child is reaped so that it doesn't stay a zombie for the rest of the test run.
  waitpid(live, nullptr, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(std::filesystem::exists(dir.File(c.file)), !c.bRemoved) << c.file;
  }
  EXPECT_EQ(ReadFile(dir.File("data.ini")), "[a]\r\n");
}

TEST(FileIo, WriteKeepsTheOldPermissionBits) {
  TempDir dir;
  const std::string fresh = dir.File("fresh.ini");
  // The mode passed here is meant for a file that doesn't exist yet. The second write below passes
  // the same 0600 over a file with 0640, and there the old bits win.
  const Result<> freshWritten = WriteFileAtomic(fresh, "a", 0600);
  ASSERT_TRUE(freshWritten.ok()) << freshWritten.message();
  EXPECT_EQ(ModeOf(fresh), 0600u) << "a new file gets newFileMode";

  const std::string old = dir.File("old.ini");
  WriteFile(old, "old");
  // The bits are set by chmod, which ignores the umask, so the old file has exactly 0640 whatever
  // the umask of the test run is.
  ASSERT_EQ(chmod(old.c_str(), 0640), 0);
  const Result<> oldWritten = WriteFileAtomic(old, "new", 0600);
  ASSERT_TRUE(oldWritten.ok()) << oldWritten.message();
  EXPECT_EQ(ModeOf(old), 0640u) << "an existing file keeps its bits";
  EXPECT_EQ(ReadFile(old), "new");
}

TEST(FileIo, FailedWriteLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  WriteFile(dir.File("plain"), "x");
  std::filesystem::create_directory(dir.Path() / "folder");
  // A file inside the folder lets the listing at the end show that the failed write onto the
  // folder left its content in place.
  WriteFile(dir.File("folder/inside"), "kept");
  struct Case {
    const char* name;
    std::string path;
    const char* cause;
  };
  const Case cases[] = {
      {"a regular file where a folder should be", dir.File("plain/x.ini"), std::strerror(ENOTDIR)},
      {"a folder where the file should be", dir.File("folder"), std::strerror(EISDIR)},
      {"a missing folder", dir.File("none/x.ini"), std::strerror(ENOENT)},
  };
  // The listing is taken after the setup and before the first case; comparing it at the end finds
  // both a leftover temporary and a target created by a write that failed.
  const std::vector<std::string> before = FolderEntries(dir.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<> written = WriteFileAtomic(c.path, "new");
    EXPECT_FALSE(written.ok());
    const std::string error = written.ok() ? std::string() : written.message();
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.cause), std::string::npos) << error;
  }
  EXPECT_EQ(FolderEntries(dir.Path()), before);
  EXPECT_EQ(FolderEntries(dir.Path() / "folder"), std::vector<std::string>{"inside"});
  EXPECT_EQ(ReadFile(dir.File("plain")), "x");
}

// A file-size limit makes the kernel accept only part of the bytes and then refuse the rest,
// which is what a full disk does; the old file must survive it.
TEST(FileIo, ShortWriteLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("t.ini");
  const std::string original = "[a]\r\nk=old\r\n";
  WriteFile(path, original);
  // SIGXFSZ ignored: the write gets EFBIG instead of the child being killed.
  const testsupport::ChildOutcome child =
      testsupport::RunInChild({.fileSizeLimit = 4096}, [&](std::string& error) {
        // 100000 bytes against a limit of 4096: the kernel takes at most the first 4096 and then
        // answers EFBIG. The limit is set in a child because it holds for the whole process and
        // would hit later tests too.
        const Result<> written = WriteFileAtomic(path, std::string(100000, 'n'));
        if (!written) error = written.message();
        // The result is turned round: the child exits with 0 when the write failed as expected and
        // with 1 when it claimed success. The error text reaches the parent through child.note.
        return written ? 1 : 0;
      });
  // The function run in the child returns 0 or 1, so a code of 126 or more can't come from it, and
  // the checks below would say nothing about the write.
  ASSERT_LT(child.exitCode, 126) << "the child did not run to its end";
  EXPECT_EQ(child.exitCode, 0) << "the cut-short write reported success";
  const std::string& error = child.note;
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
  EXPECT_EQ(ReadFile(path), original);
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"t.ini"});
}

// The uid and gid of "nobody", which root can give a planted file so that an owner copied from
// it shows; -1 when we are not root and cannot.
constexpr uid_t kNobody = 65534;
// Looks at the effective user, the one a file created by this process belongs to and the one that
// chown is judged by.
bool CanChown() { return geteuid() == 0; }

// Before, a link in the file's place lent the new file its target's bits and owner (and a
// link to a folder failed the write); now the link is replaced and its target stays as it was.
TEST(FileIo, WriteReplacesALinkAndLeavesItsTarget) {
  enum class Target { kFile, kDangling, kFolder };
  struct Case {
    const char* name;
    Target target;
    ModeRule rule;
    unsigned newMode;
    unsigned expectedMode;
  };
  // In the rows with a file the target has bits 0444, so bits taken from it would show: the first
  // row would end at 0444 instead of 0644, and kKeepOldWritable would end at 0644 instead of 0640.
  // With a link in the way, each rule gives newMode, as if no old file existed.
  const Case cases[] = {
      {"link to a read-only file, bits kept", Target::kFile, ModeRule::kKeepOld, 0644, 0644},
      {"link to a read-only file, kept writable", Target::kFile, ModeRule::kKeepOldWritable, 0640,
       0640},
      {"link to a read-only file, exact bits", Target::kFile, ModeRule::kExactly, 0600, 0600},
      {"dangling link", Target::kDangling, ModeRule::kKeepOld, 0644, 0644},
      {"link to a folder", Target::kFolder, ModeRule::kKeepOld, 0644, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The target lives in a folder of its own, so the listing of dir at the end can demand exactly
    // one name.
    TempDir outside;
    const std::string victim = outside.File("victim");
    if (c.target == Target::kFile) {
      WriteFile(victim, "outside");
      ASSERT_EQ(chmod(victim.c_str(), 0444), 0);
      if (CanChown()) {
        ASSERT_EQ(chown(victim.c_str(), kNobody, kNobody), 0);
      }
    } else if (c.target == Target::kFolder) {
      ASSERT_EQ(mkdir(victim.c_str(), 0755), 0);
    }
    // Taken before the write and compared with the entry afterwards. Behind a dangling link there
    // is nothing at victim; a write that went through the link would create a file there and
    // change IsFile().
    const TreeEntry before = EntryOf(victim);
    const std::string path = dir.File("antenna.ini");
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);

    AtomicWriteOptions options;
    options.newFileMode = c.newMode;
    options.rule = c.rule;
    const Result<> wrote = WriteFileAtomic(path, "new", options);
    ASSERT_TRUE(wrote.ok()) << wrote.message();

    const TreeEntry written = EntryOf(path);
    EXPECT_TRUE(written.IsFile()) << "the link is replaced by a regular file";
    EXPECT_EQ(written.data, "new");
    EXPECT_EQ(written.mode, c.expectedMode) << "bits never come from the link's target";
    EXPECT_EQ(written.uid, geteuid()) << "the owner never comes from the link's target";
    const TreeEntry after = EntryOf(victim);
    EXPECT_EQ(after.IsFile(), before.IsFile());
    EXPECT_EQ(after.data, before.data);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.uid, before.uid);
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"antenna.ini"});
  }
}

// The bits of the written file follow the rule and never the umask.
TEST(FileIo, WriteGivesBitsByRuleWhateverTheUmask) {
  struct Case {
    const char* name;
    int oldMode;  // -1: no old file
    ModeRule rule;
    unsigned newMode;
    unsigned expectedMode;
  };
  // kKeepOldWritable adds the owner's write bit to the old bits: 0444 | 0200 = 0644. kKeepOld
  // drops the set-user-id and set-group-id bits, so 06755 becomes 0755. newMode counts where there
  // is no old file or the rule is kExactly.
  const Case cases[] = {
      {"new file", -1, ModeRule::kKeepOld, 0644, 0644},
      {"new private file", -1, ModeRule::kExactly, 0600, 0600},
      {"old bits kept", 0640, ModeRule::kKeepOld, 0600, 0640},
      {"old read-only file made writable", 0444, ModeRule::kKeepOldWritable, 0600, 0644},
      {"old bits replaced", 0666, ModeRule::kExactly, 0600, 0600},
      {"set-id bits of the old file dropped", 06755, ModeRule::kKeepOld, 0644, 0755},
  };
  // The two extremes of the umask. Under 0777 a file created with 0644 starts with bits 0, so bits
  // left to the creating call would come out wrong; under 0 surplus bits would stay.
  for (const mode_t mask : {mode_t{0}, mode_t{0777}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mask == 0 ? ", umask 000" : ", umask 777"));
      TempDir dir;
      const std::string path = dir.File("f.ini");
      // The old file is made before the umask changes, so the mask acts on the write alone.
      if (c.oldMode >= 0) {
        WriteFile(path, "old");
        ASSERT_EQ(chmod(path.c_str(), static_cast<mode_t>(c.oldMode)), 0);
      }
      AtomicWriteOptions options;
      options.newFileMode = c.newMode;
      options.rule = c.rule;
      std::string error;
      bool bWritten = false;
      {
        // The mask lasts for this block. The outcome is carried out in bWritten and error so that
        // the checks run with the former umask in place again.
        const ScopedUmask scoped(mask);
        const Result<> written = WriteFileAtomic(path, "new", options);
        bWritten = written.ok();
        if (!written) error = written.message();
      }
      ASSERT_TRUE(bWritten) << error;
      EXPECT_EQ(EntryOf(path).mode, c.expectedMode);
      EXPECT_EQ(ReadFile(path), "new");
    }
  }
}

// Root keeps a rewritten file's owner; a hard-linked file (whose inode is shared with a name
// elsewhere) gives away no owner, nor does a write that is told not to keep it.
TEST(FileIo, WriteKeepsTheOwnerOnlyOfAPlainOldFile) {
  if (!CanChown()) GTEST_SKIP() << "giving a file to another owner needs root";
  struct Case {
    const char* name;
    bool bHardLinked;
    bool bKeepOwner;
    uid_t expectedUid;
  };
  // The expected owner is 65534 where the old owner is kept and 0, the root user running the test,
  // where it isn't.
  const Case cases[] = {
      {"plain old file", false, true, kNobody},
      {"hard-linked old file", true, true, 0},
      {"owner not kept", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    TempDir outside;
    const std::string path = dir.File("f.ini");
    WriteFile(path, "old");
    ASSERT_EQ(chown(path.c_str(), kNobody, kNobody), 0);
    const std::string other = outside.File("other");
    if (c.bHardLinked) {
      // Gives the inode a second name, so its link count becomes 2. Both temporary folders have to
      // be on one file system, or link fails with EXDEV.
      ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    }
    AtomicWriteOptions options;
    options.keepOwner = c.bKeepOwner;
    const Result<> written = WriteFileAtomic(path, "new", options);
    ASSERT_TRUE(written.ok()) << written.message();
    EXPECT_EQ(EntryOf(path).uid, c.expectedUid);
    if (c.bHardLinked) {
      EXPECT_EQ(ReadFile(other), "old") << "the other name keeps the old inode";
    }
  }
}

TEST(FileIo, ReadFileToReplaceNeverFollowsALinkNorWaitsForAFifo) {
  TempDir dir;
  TempDir outside;
  WriteFile(outside.File("secret"), "not for the new file");
  WriteFile(dir.File("plain.ini"), "[a]\r\n");
  ASSERT_EQ(symlink(outside.File("secret").c_str(), dir.File("link.ini").c_str()), 0);
  ASSERT_EQ(symlink(outside.File("none").c_str(), dir.File("dangling.ini").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.File("fifo.ini").c_str(), 0644), 0);
  ASSERT_EQ(mkdir(dir.File("folder.ini").c_str(), 0755), 0);
  struct Case {
    const char* name;
    const char* file;
    bool bOk;
    bool bExisted;
    const char* bytes;
  };
  // Links count as no old file: the call succeeds with existed false and no bytes, even where the
  // target holds some. A FIFO or a folder at the path is an error instead, so a caller can tell a
  // free place from one that is taken by something else.
  const Case cases[] = {
      {"regular file", "plain.ini", true, true, "[a]\r\n"},
      {"missing file", "absent.ini", true, false, ""},
      {"link to a file", "link.ini", true, false, ""},
      {"dangling link", "dangling.ini", true, false, ""},
      {"FIFO", "fifo.ini", false, false, ""},
      {"folder", "folder.ini", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.file);
    const Result<FileToReplace> replaced = ReadFileToReplace(path);
    const std::string error = replaced.ok() ? std::string() : replaced.message();
    EXPECT_EQ(replaced.ok(), c.bOk) << error;
    // The value is looked at only if the result really is a success; when it differs from bOk, the
    // check above has already reported it.
    if (c.bOk && replaced.ok()) {
      EXPECT_EQ(replaced->existed, c.bExisted);
      EXPECT_EQ(replaced->bytes, c.bytes);
    } else if (!c.bOk) {
      EXPECT_NE(error.find(path), std::string::npos) << error;
    }
  }
}

// Before, folders were made with the umask's leftovers (0777 under umask 000).
TEST(MakeFolders, GivesExactlyTheModeToWhatItCreates) {
  struct Case {
    const char* name;
    const char* path;
    unsigned mode;
    std::vector<std::pair<const char*, unsigned>> expected;  // folder and its bits afterwards
  };
  // The mode applies to the last folder, while missing folders on the way get 0755: "a/b/Temp"
  // with 0700 gives a and a/b 0755 and Temp 0700. "open" exists beforehand with 0777 and has to
  // keep it.
  const Case cases[] = {
      {"nested, private last", "a/b/Temp", 0700, {{"a", 0755}, {"a/b", 0755}, {"a/b/Temp", 0700}}},
      {"trailing slash", "c/", 0755, {{"c", 0755}}},
      {"existing folder kept as it is", "open/inner", 0700, {{"open", 0777}, {"open/inner", 0700}}},
  };
  // Under 077 a mkdir with 0755 yields 0755 & ~077 = 0700, so the wanted bits can't come from
  // mkdir alone; under 0 nothing is taken away.
  for (const mode_t mask : {mode_t{0}, mode_t{077}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (mask == 0 ? ", umask 000" : ", umask 077"));
      TempDir dir;
      ASSERT_EQ(mkdir(dir.File("open").c_str(), 0700), 0);
      // A separate chmod, since mkdir would cut 0777 by the umask, for example to 0755 under 022.
      ASSERT_EQ(chmod(dir.File("open").c_str(), 0777), 0);
      std::string error;
      bool bMade = false;
      {
        const ScopedUmask scoped(mask);
        const Result<> made = MakeFolders(dir.File(c.path), c.mode);
        bMade = made.ok();
        if (!made) error = made.message();
      }
      ASSERT_TRUE(bMade) << error;
      for (const auto& [folder, bits] : c.expected) {
        struct stat st {};
        // lstat looks at the entry itself, so a link to a folder wouldn't pass for a folder.
        ASSERT_EQ(lstat(dir.File(folder).c_str(), &st), 0) << folder;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
        EXPECT_EQ(st.st_mode & 07777, bits) << folder;
      }
      // Calling it again on folders that now exist has to succeed, and by this time the former
      // umask is back.
      const Result<> again = MakeFolders(dir.File(c.path), c.mode);
      EXPECT_TRUE(again.ok()) << "made again: " << (again.ok() ? std::string() : again.message());
    }
  }
}

TEST(MakeFolders, FailsNamingWhatIsNoFolder) {
  TempDir dir;
  WriteFile(dir.File("plain"), "x");
  ASSERT_EQ(symlink(dir.File("none").c_str(), dir.File("dangling").c_str()), 0);
  struct Case {
    const char* name;
    const char* path;
    const char* named;
  };
  // named is the entry in the way: for "plain/sub" the error has to carry the path of "plain",
  // which is no folder, although "sub" was asked for.
  const Case cases[] = {
      {"a regular file as the folder", "plain", "plain"},
      {"a regular file on the way", "plain/sub", "plain"},
      {"a dangling link as the folder", "dangling", "dangling"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<> made = MakeFolders(dir.File(c.path), 0755);
    EXPECT_FALSE(made.ok());
    const std::string error = made.ok() ? std::string() : made.message();
    EXPECT_NE(error.find(dir.File(c.named)), std::string::npos) << error;
  }
  EXPECT_EQ(ReadFile(dir.File("plain")), "x");
  EXPECT_FALSE(std::filesystem::exists(dir.File("none"))) << "nothing made where a link points";
}

// A failed copy says which side failed and why, so that its caller names the right file.
TEST(CopyAll, TellsAFailedReadFromAFailedWrite) {
  TempDir dir;
  WriteFile(dir.File("plain"), "some bytes");
  struct Case {
    const char* name;
    std::string from;  // opened for reading
    std::string to;    // opened for writing
    bool bOk;
    bool bReadFailed;
    std::errc err;
  };
  // A folder can be opened for reading but its bytes can't be read, which puts the failure on the
  // read side. /dev/full accepts the open and refuses writes with ENOSPC, which puts it on the
  // write side.
  const Case cases[] = {
      {"file to file", dir.File("plain"), dir.File("copy"), true, false, std::errc{}},
      {"a folder read", dir.Path().string(), dir.File("copy"), false, true,
       std::errc::is_a_directory},
      {"a full device written", dir.File("plain"), "/dev/full", false, false,
       std::errc::no_space_on_device},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int in = open(c.from.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = open(c.to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(in, 0);
    ASSERT_GE(out, 0);
    const Result<void, CopyFailure> copied = CopyAll(in, out);
    close(in);
    close(out);
    ASSERT_EQ(copied.ok(), c.bOk);
    if (c.bOk) {
      EXPECT_EQ(ReadFile(c.to), "some bytes");
      continue;
    }
    EXPECT_EQ(copied.code().readFailed, c.bReadFailed);
    EXPECT_EQ(copied.code().err, c.err);
    // The message is the bare system text without a path; CopyAll gets descriptors and knows no
    // names, so the caller has to add the right one.
    EXPECT_EQ(copied.message(), std::strerror(static_cast<int>(c.err)));
  }
}

}  // namespace
}  // namespace platform
