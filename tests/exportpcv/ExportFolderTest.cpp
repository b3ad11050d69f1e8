// The folder an export writes into, against what the custom folder (the held folder) holds:
// a file it holds as the export would leave it is not written, anything else is written once
// with mode 0644 whatever the umask, a folder of a file's name is never replaced, and the
// folder itself is made only for a file that must be written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "exportpcv/ExportFolder.h"
#include "support/TestSupport.h"
#include "support/TreeSnapshot.h"

namespace exportpcv {
namespace {

namespace fs = std::filesystem;
using testsupport::EntryOf;
using testsupport::ReadFile;
using testsupport::ScopedUmask;
using testsupport::SnapshotTree;
using testsupport::TempDir;
using testsupport::TreeDifference;
using testsupport::WriteFile;

// A held folder and the folder written into, each open; the folder is handed over at the first
// file to write, and the hand-overs are counted.
struct Folders {
  TempDir dir;
  std::string held = dir.File("custom");
  std::string target = dir.File("stage");
  int heldFd = -1;
  int targetFd = -1;
  int opened = 0;

  Folders() {
    fs::create_directories(held);
    fs::create_directories(target);
    heldFd = open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    targetFd = open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ~Folders() {
    close(heldFd);
    close(targetFd);
  }
  ExportFolder Make(ExportFolder::Held role) {
    return ExportFolder(
        [this]() -> platform::Result<ExportFolder::Target> {
          ++opened;
          return ExportFolder::Target{targetFd, target};
        },
        heldFd, held, role);
  }
};

TEST(ExportFolder, WritesWhatTheHeldFolderDoesNotHoldAsTheExportWouldLeaveIt) {
  enum class Held { kNothing, kSame, kOtherBytes, kLonger, kPrivate, kLinkToSame, kFolder };
  struct Case {
    const char* name;
    Held held;
    bool bWritten;  // else kept, and the folder is not even made
    bool bFails;    // refused: nothing written
  };
  const Case cases[] = {
      {"nothing held", Held::kNothing, true, false},
      {"same bytes, mode 0644", Held::kSame, false, false},
      {"other bytes", Held::kOtherBytes, true, false},
      {"more bytes", Held::kLonger, true, false},
      {"same bytes, mode 0600", Held::kPrivate, true, false},
      {"a link to the same bytes", Held::kLinkToSame, true, false},
      {"a folder of the name", Held::kFolder, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folders f;
    const std::string held = f.held + "/ABC.pcv";
    WriteFile(f.dir.File("same.pcv"), "pcv\r\n");
    chmod(f.dir.File("same.pcv").c_str(), 0644);
    if (c.held == Held::kSame || c.held == Held::kPrivate) WriteFile(held, "pcv\r\n");
    if (c.held == Held::kOtherBytes) WriteFile(held, "pcx\r\n");
    if (c.held == Held::kLonger) WriteFile(held, "pcv\r\nmore");
    if (c.held == Held::kLinkToSame) fs::create_symlink(f.dir.File("same.pcv"), held);
    if (c.held == Held::kFolder) fs::create_directories(held + "/inside");
    if (c.held != Held::kLinkToSame && fs::is_regular_file(held)) {
      chmod(held.c_str(), c.held == Held::kPrivate ? 0600 : 0644);
    }
    const auto heldBefore = SnapshotTree(f.held);

    ExportFolder folder = f.Make(ExportFolder::Held::kReplaced);
    platform::Result<WriteOutcome> written = WriteOutcome::kKept;
    {
      const ScopedUmask scoped(077);
      written = folder.Write("ABC.pcv", "pcv\r\n");
    }
    EXPECT_EQ(SnapshotTree(f.held), heldBefore) << TreeDifference(heldBefore, SnapshotTree(f.held));
    if (c.bFails) {
      ASSERT_FALSE(written.ok());
      EXPECT_NE(written.message().find(held + ": Is a directory"), std::string::npos)
          << written.message();
      EXPECT_EQ(f.opened, 0);
      continue;
    }
    ASSERT_TRUE(written.ok()) << written.message();
    EXPECT_EQ(*written == WriteOutcome::kWritten, c.bWritten);
    EXPECT_EQ(folder.Changed(), c.bWritten);
    EXPECT_EQ(f.opened, c.bWritten ? 1 : 0) << "the folder is made only for a file to write";
    EXPECT_EQ(fs::exists(f.target + "/ABC.pcv"), c.bWritten);
    if (c.bWritten) {
      EXPECT_EQ(ReadFile(f.target + "/ABC.pcv"), "pcv\r\n");
      EXPECT_EQ(EntryOf(f.target + "/ABC.pcv").mode, 0644u) << "whatever the umask";
    }
  }
}

TEST(ExportFolder, CopiesAVendorTableUnlessItIsThereAlready) {
  enum class Before { kNothing, kSameHeld, kOtherHeld, kCopiedBefore, kSourceIsFifo };
  struct Case {
    const char* name;
    ExportFolder::Held role;
    Before before;
    CopyOutcome outcome;
  };
  const Case cases[] = {
      {"staged, nothing held", ExportFolder::Held::kReplaced, Before::kNothing,
       CopyOutcome::kCopied},
      {"staged, held with the bytes", ExportFolder::Held::kReplaced, Before::kSameHeld,
       CopyOutcome::kKept},
      {"staged, held with other bytes", ExportFolder::Held::kReplaced, Before::kOtherHeld,
       CopyOutcome::kCopied},
      {"second copy of the same name", ExportFolder::Held::kReplaced, Before::kCopiedBefore,
       CopyOutcome::kPassedOver},
      {"source is a FIFO", ExportFolder::Held::kReplaced, Before::kSourceIsFifo,
       CopyOutcome::kPassedOver},
      // The folder's own entries go into the next content: one there is never replaced.
      {"carried, held with other bytes", ExportFolder::Held::kCarried, Before::kOtherHeld,
       CopyOutcome::kPassedOver},
      {"carried, nothing held", ExportFolder::Held::kCarried, Before::kNothing,
       CopyOutcome::kCopied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folders f;
    const std::string source = f.dir.File("DEF0024.tbl");
    if (c.before == Before::kSourceIsFifo) {
      ASSERT_EQ(mkfifo(source.c_str(), 0644), 0);
    } else {
      WriteFile(source, "vendor table");
      chmod(source.c_str(), 0600);
    }
    if (c.before == Before::kSameHeld) WriteFile(f.held + "/DEF0024.tbl", "vendor table");
    if (c.before == Before::kOtherHeld) WriteFile(f.held + "/DEF0024.tbl", "older table");
    if (fs::exists(f.held + "/DEF0024.tbl")) chmod((f.held + "/DEF0024.tbl").c_str(), 0644);
    ExportFolder folder = f.Make(c.role);
    if (c.before == Before::kCopiedBefore) {
      ASSERT_EQ(*folder.Copy(source, "DEF0024.tbl"), CopyOutcome::kCopied);
      WriteFile(source, "another source of the name");
    }
    const platform::Result<CopyOutcome> copied = folder.Copy(source, "DEF0024.tbl");
    ASSERT_TRUE(copied.ok()) << copied.message();
    EXPECT_EQ(*copied, c.outcome);
    if (c.outcome == CopyOutcome::kCopied || c.before == Before::kCopiedBefore) {
      EXPECT_EQ(ReadFile(f.target + "/DEF0024.tbl"), "vendor table");
      EXPECT_EQ(EntryOf(f.target + "/DEF0024.tbl").mode, 0644u);
    } else {
      EXPECT_FALSE(fs::exists(f.target + "/DEF0024.tbl"));
    }
  }
}

// On a legacy platform the file written replaces the custom folder's own: antenna.ini keeps
// its bits with the owner's write bit added, and the same bytes with those bits count as held.
TEST(ExportFolder, CarriedFileKeepsTheHeldFilesBitsWithTheOwnersWriteBit) {
  struct Case {
    const char* name;
    const char* heldBytes;  // nullptr: none
    mode_t heldMode;
    bool bWritten;
    mode_t mode;  // of the written file
  };
  const Case cases[] = {
      {"no old file", nullptr, 0, true, 0644},
      {"read-only old file", "old ini", 0444, true, 0644},
      {"group-readable old file", "old ini", 0440, true, 0640},
      {"same bytes, writable", "new ini", 0640, false, 0},
      {"same bytes, read-only", "new ini", 0444, true, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folders f;
    if (c.heldBytes != nullptr) {
      WriteFile(f.held + "/antenna.ini", c.heldBytes);
      chmod((f.held + "/antenna.ini").c_str(), c.heldMode);
    }
    ExportFolder folder = f.Make(ExportFolder::Held::kCarried);
    const platform::Result<WriteOutcome> written =
        folder.Write("antenna.ini", "new ini", platform::ModeRule::kKeepOldWritable);
    ASSERT_TRUE(written.ok()) << written.message();
    EXPECT_EQ(*written == WriteOutcome::kWritten, c.bWritten);
    if (c.bWritten) {
      EXPECT_EQ(ReadFile(f.target + "/antenna.ini"), "new ini");
      EXPECT_EQ(EntryOf(f.target + "/antenna.ini").mode, c.mode);
    }
    if (c.heldBytes != nullptr) {
      EXPECT_EQ(ReadFile(f.held + "/antenna.ini"), c.heldBytes) << "the held file stays";
    }
  }
}

// A folder that cannot be made fails the write that needs it, and every later one, with its
// cause; it is tried once.
TEST(ExportFolder, FolderThatCannotBeMadeFailsEachWriteWithItsCause) {
  Folders f;
  int attempts = 0;
  ExportFolder folder(
      [&attempts]() -> platform::Result<ExportFolder::Target> {
        ++attempts;
        return platform::Fail("cannot prepare the new content: Permission denied");
      },
      f.heldFd, f.held, ExportFolder::Held::kCarried);
  for (const char* name : {"A.pcv", "B.pcv"}) {
    const platform::Result<WriteOutcome> written = folder.Write(name, "pcv");
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.message().find("Permission denied"), std::string::npos) << written.message();
  }
  EXPECT_EQ(attempts, 1);
  EXPECT_FALSE(folder.Opened());
}

}  // namespace
}  // namespace exportpcv
