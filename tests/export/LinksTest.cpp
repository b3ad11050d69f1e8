// Tests of the export's file writes against what may stand in a target folder: links planted
// in a written file's place, a FIFO as a vendor table file, a umask that would take bits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "export/ExportFileIo.h"
#include "support/TestSupport.h"
#include "support/TreeSnapshot.h"

namespace exportpcv {
namespace {

using testsupport::EntryOf;
using testsupport::ReadFile;
using testsupport::ScopedUmask;
using testsupport::TempDir;
using testsupport::TreeEntry;
using testsupport::WriteFile;

// A vendor table file is never copied through a link in the target's place: the link counts
// as a file that is already there, and what it points at is neither created nor written.
TEST(ExportFileIo, CopyPassesOverALinkInTheTargetsPlace) {
  struct Case {
    const char* name;
    bool bTargetExists;
  };
  const Case cases[] = {{"link to a file", true}, {"dangling link", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir config;
    TempDir custom;
    TempDir outside;
    WriteFile(config.File("DEF0024.tbl"), "vendor table");
    const std::string victim = outside.File("victim");
    if (c.bTargetExists) {
      WriteFile(victim, "outside");
      ASSERT_EQ(chmod(victim.c_str(), 0444), 0);
    }
    ASSERT_EQ(symlink(victim.c_str(), custom.File("DEF0024.tbl").c_str()), 0);
    const platform::Result<CopyOutcome> copied =
        CopyFileKeeping(config.File("DEF0024.tbl"), custom.File("DEF0024.tbl"));
    ASSERT_TRUE(copied.ok()) << copied.message();
    EXPECT_EQ(*copied, CopyOutcome::kPassedOver);
    EXPECT_TRUE(EntryOf(custom.File("DEF0024.tbl")).IsLink());
    const TreeEntry after = EntryOf(victim);
    EXPECT_EQ(after.bExists, c.bTargetExists) << "nothing made where the link points";
    if (c.bTargetExists) {
      EXPECT_EQ(ReadFile(victim), "outside");
      EXPECT_EQ(after.mode, 0444u);
    }
  }
}

// Before, a FIFO named as a vendor table file made the export wait forever for a writer.
TEST(ExportFileIo, CopyPassesOverASourceThatIsNoRegularFile) {
  TempDir config;
  TempDir custom;
  ASSERT_EQ(mkfifo(config.File("DEF0024.tbl").c_str(), 0644), 0);
  const platform::Result<CopyOutcome> copied =
      CopyFileKeeping(config.File("DEF0024.tbl"), custom.File("DEF0024.tbl"));
  ASSERT_TRUE(copied.ok()) << copied.message();
  EXPECT_EQ(*copied, CopyOutcome::kPassedOver);
  EXPECT_FALSE(EntryOf(custom.File("DEF0024.tbl")).bExists);
}

// Before, a copy made under umask 077 was 0600 and the office software's other users could not
// read it; the files the export makes are 0644 whatever the umask and whatever stood there.
TEST(ExportFileIo, NewFilesAreReadableByAllWhateverTheUmask) {
  enum class Before { kNothing, kPrivateFile, kLink };
  struct Case {
    const char* name;
    Before before;
    bool bCopy;  // CopyFileKeeping; else WriteFileReplacing
  };
  const Case cases[] = {
      {"copied table file", Before::kNothing, true},
      {"new PCV table file", Before::kNothing, false},
      {"PCV table file over a private one", Before::kPrivateFile, false},
      {"PCV table file over a link", Before::kLink, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir config;
    TempDir custom;
    TempDir outside;
    WriteFile(config.File("DEF0024.tbl"), "vendor table");
    const std::string victim = outside.File("victim.pcv");
    WriteFile(victim, "outside");
    ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
    const std::string path = custom.File(c.bCopy ? "DEF0024.tbl" : "ABC-100.pcv");
    if (c.before == Before::kPrivateFile) {
      WriteFile(path, "old");
      ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    } else if (c.before == Before::kLink) {
      ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    }
    {
      const ScopedUmask scoped(077);
      if (c.bCopy) {
        const platform::Result<CopyOutcome> copied =
            CopyFileKeeping(config.File("DEF0024.tbl"), path);
        ASSERT_TRUE(copied.ok()) << copied.message();
        ASSERT_EQ(*copied, CopyOutcome::kCopied);
      } else {
        const platform::Result<> written = WriteFileReplacing(path, "pcv");
        ASSERT_TRUE(written.ok()) << written.message();
      }
    }
    const TreeEntry written = EntryOf(path);
    EXPECT_TRUE(written.IsFile());
    EXPECT_EQ(written.mode, 0644u);
    EXPECT_EQ(ReadFile(path), c.bCopy ? "vendor table" : "pcv");
    EXPECT_EQ(ReadFile(victim), "outside");
    EXPECT_EQ(EntryOf(victim).mode, 0600u);
  }
}

}  // namespace
}  // namespace exportpcv
