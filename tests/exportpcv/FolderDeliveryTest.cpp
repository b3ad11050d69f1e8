#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exportpcv/FolderDelivery.h"
#include "support/TestSupport.h"
#include "support/TreeSnapshot.h"

using exportpcv::FolderDelivery;
using testsupport::InodeOf;
using testsupport::ReadFile;
using testsupport::SnapshotTree;
using testsupport::TempDir;
using testsupport::TreeDifference;
using testsupport::WriteFile;

namespace {

namespace fs = std::filesystem;

// Whether r succeeded; *error gets the message of a failure.
bool Ok(const platform::Result<>& r, std::string* error) {
  if (!r.ok()) *error = r.message();
  return r.ok();
}

// A custom folder with the vendor's own files: a table file, an old antenna.ini, a sub-folder
// with its own mode and a link to a file outside.
struct Folders {
  TempDir dir;
  std::string parent = dir.File("Shared");
  std::string custom = parent + "/Custom";
  std::string outside = dir.File("outside");

  Folders() {
    WriteFile(outside + "/target.txt", "outside, never to change");
    chmod((outside + "/target.txt").c_str(), 0444);
    WriteFile(custom + "/vendor.tbl", "the vendor's table");
    chmod((custom + "/vendor.tbl").c_str(), 0640);
    WriteFile(custom + "/antenna.ini", "old ini");
    WriteFile(custom + "/Sub/inner.txt", "inner");
    chmod((custom + "/Sub").c_str(), 0750);
    fs::create_symlink(outside + "/target.txt", custom + "/link.lnk");
    chmod(custom.c_str(), 0751);
  }

  // The entries of parent: the custom folder and nothing left beside it.
  std::vector<std::string> Beside() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(parent)) names.push_back(e.path().filename());
    return names;
  }
};

struct SwitchCase {
  const char* name;
  bool bExchange;
};
const SwitchCase kSwitches[] = {{"exchanging rename", true}, {"two renames", false}};

}  // namespace

TEST(FolderDelivery, SwitchesTheNewContentInAndKeepsTheFolderOtherFiles) {
  for (const SwitchCase& c : kSwitches) {
    SCOPED_TRACE(c.name);
    Folders f;
    const auto outsideBefore = SnapshotTree(f.outside);
    const ino_t vendorInode = InodeOf(f.custom + "/vendor.tbl");
    const ino_t innerInode = InodeOf(f.custom + "/Sub/inner.txt");

    FolderDelivery d;
    d.UseExchange(c.bExchange);
    std::string error;
    ASSERT_TRUE(Ok(d.Begin(f.custom), &error)) << error;
    // Written in place after Unshare: the folder's own antenna.ini is another file.
    ASSERT_TRUE(Ok(d.Unshare("antenna.ini"), &error)) << error;
    WriteFile(d.NextPath() + "/antenna.ini", "new ini");
    EXPECT_EQ(ReadFile(f.custom + "/antenna.ini"), "old ini") << "nothing visible before Commit";
    WriteFile(d.NextPath() + "/ABC.pcv", "new pcv");
    EXPECT_FALSE(fs::exists(f.custom + "/ABC.pcv"));
    ASSERT_TRUE(Ok(d.Commit(), &error)) << error;

    EXPECT_EQ(ReadFile(f.custom + "/antenna.ini"), "new ini");
    EXPECT_EQ(ReadFile(f.custom + "/ABC.pcv"), "new pcv");
    EXPECT_EQ(InodeOf(f.custom + "/vendor.tbl"), vendorInode) << "the same file, not a copy";
    EXPECT_EQ(InodeOf(f.custom + "/Sub/inner.txt"), innerInode);
    EXPECT_EQ(fs::status(f.custom + "/vendor.tbl").permissions(), fs::perms(0640));
    EXPECT_EQ(fs::status(f.custom + "/Sub").permissions(), fs::perms(0750));
    EXPECT_EQ(fs::status(f.custom).permissions(), fs::perms(0751)) << "the folder keeps its mode";
    ASSERT_TRUE(fs::is_symlink(f.custom + "/link.lnk"));
    EXPECT_EQ(fs::read_symlink(f.custom + "/link.lnk"), f.outside + "/target.txt");
    EXPECT_EQ(f.Beside(), std::vector<std::string>{"Custom"}) << "nothing left beside it";
    EXPECT_EQ(SnapshotTree(f.outside), outsideBefore)
        << TreeDifference(outsideBefore, SnapshotTree(f.outside));
  }
}

TEST(FolderDelivery, FolderThatIsMissingIsCreatedWithItsParents) {
  TempDir d;
  const std::string custom = d.File("a/b/Custom");
  FolderDelivery delivery;
  std::string error;
  ASSERT_TRUE(Ok(delivery.Begin(custom), &error)) << error;
  WriteFile(delivery.NextPath() + "/antenna.ini", "ini");
  ASSERT_TRUE(Ok(delivery.Commit(), &error)) << error;
  EXPECT_EQ(ReadFile(custom + "/antenna.ini"), "ini");
  EXPECT_EQ(fs::status(custom).permissions(), fs::perms(0755));
  EXPECT_EQ(fs::status(d.File("a/b")).permissions(), fs::perms(0755));
}

// Before, a failed or interrupted export left the custom folder with some files new and
// some old; now the folder stays as it was until the one switch.
// A delivery with rights its caller lacks opens the folder's path without following a link
// and creates no parent. Before, the parents were made by path, through any link in it.
TEST(FolderDelivery, StrictPathRefusesALinkInThePathAndMakesNoParent) {
  struct Case {
    const char* name;
    const char* folder;  // relative to the temporary folder
    const char* message;
    bool bDelivers;
  } cases[] = {
      {"link to a folder in the path", "link/Custom", "symbolic link", false},
      {"link as the last parent", "real/link/Custom", "symbolic link", false},
      {"missing parent", "real/missing/Custom", "is not created", false},
      {"plain path, folder itself missing", "real/Custom", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    fs::create_directories(d.File("real"));
    WriteFile(d.File("elsewhere/keep.txt"), "kept");
    fs::create_directory_symlink(d.File("elsewhere"), d.File("link"));
    fs::create_directory_symlink(d.File("elsewhere"), d.File("real/link"));
    const auto before = SnapshotTree(d.Path().string());
    FolderDelivery delivery;
    delivery.StrictPath(true);
    std::string error;
    const std::string folder = d.File(c.folder);
    const bool bBegun = Ok(delivery.Begin(folder), &error);
    ASSERT_EQ(bBegun, c.bDelivers) << error;
    if (c.bDelivers) {
      WriteFile(delivery.NextPath() + "/antenna.ini", "ini");
      ASSERT_TRUE(Ok(delivery.Commit(), &error)) << error;
      EXPECT_EQ(ReadFile(folder + "/antenna.ini"), "ini");
      continue;
    }
    EXPECT_NE(error.find(folder), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    const auto after = SnapshotTree(d.Path().string());
    EXPECT_EQ(after, before) << "changed:" << TreeDifference(before, after);
  }
}

TEST(FolderDelivery, WhatIsNotCommittedLeavesTheFolderAsItWas) {
  struct Case {
    const char* name;
    const char* error;  // part of Begin's error; nullptr: Begin succeeds
  } cases[] = {
      {"aborted", nullptr},
      {"destroyed without a commit", nullptr},
      {"folder is a link to another folder", "symbolic link"},
      {"folder is a file", "cannot deliver into"},
      {"parent is a file", "cannot be created"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folders f;
    const std::string name = c.name;
    std::string target = f.custom;
    if (name == "folder is a link to another folder") {
      target = f.parent + "/Linked";
      fs::create_directory_symlink(f.outside, target);
    }
    if (name == "folder is a file") {
      target = f.parent + "/File";
      WriteFile(target, "a file");
    }
    if (name == "parent is a file") target = f.parent + "/vendor.txt/Custom";
    if (name == "parent is a file") WriteFile(f.parent + "/vendor.txt", "a file");
    const auto before = SnapshotTree(f.dir.Path().string());
    {
      FolderDelivery d;
      std::string error;
      const bool bBegun = Ok(d.Begin(target), &error);
      ASSERT_EQ(bBegun, c.error == nullptr) << error;
      if (bBegun) {
        ASSERT_TRUE(Ok(d.Unshare("antenna.ini"), &error)) << error;
        WriteFile(d.NextPath() + "/antenna.ini", "new ini");
        if (name == "aborted") d.Abort();
      } else {
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_NE(error.find(target), std::string::npos) << "names the folder: " << error;
      }
    }
    const auto after = SnapshotTree(f.dir.Path().string());
    EXPECT_EQ(after, before) << TreeDifference(before, after);
  }
}

// Files the vendor's software puts into the folder while an export is under way survive the
// switch; a file of the delivery wins over one of the same name.
TEST(FolderDelivery, FilesPutIntoTheFolderMeanwhileAreCarriedOver) {
  for (const SwitchCase& c : kSwitches) {
    SCOPED_TRACE(c.name);
    Folders f;
    FolderDelivery d;
    d.UseExchange(c.bExchange);
    std::string error;
    ASSERT_TRUE(Ok(d.Begin(f.custom), &error)) << error;
    ASSERT_TRUE(Ok(d.Unshare("antenna.ini"), &error)) << error;
    WriteFile(d.NextPath() + "/antenna.ini", "delivered ini");
    WriteFile(f.custom + "/late.tbl", "added meanwhile");
    WriteFile(f.custom + "/vendor.tbl.new", "the vendor's new table");
    fs::rename(f.custom + "/vendor.tbl.new", f.custom + "/vendor.tbl");
    WriteFile(f.custom + "/antenna.ini.new", "the vendor's ini");
    fs::rename(f.custom + "/antenna.ini.new", f.custom + "/antenna.ini");
    ASSERT_TRUE(Ok(d.Commit(), &error)) << error;
    EXPECT_EQ(ReadFile(f.custom + "/late.tbl"), "added meanwhile");
    EXPECT_EQ(ReadFile(f.custom + "/vendor.tbl"), "the vendor's new table");
    EXPECT_EQ(ReadFile(f.custom + "/antenna.ini"), "delivered ini");
    EXPECT_EQ(f.Beside(), std::vector<std::string>{"Custom"});
  }
}

TEST(FolderDelivery, NextDeliveryClearsOrRepairsWhatAnInterruptedOneLeft) {
  struct Case {
    const char* name;
    bool bFolderMissing;         // cut between the two renames of a switch without exchange
    const char* leftoverPrefix;  // what is planted beside the folder
  } cases[] = {
      {"next folder left before the switch", false, ".Custom.export-"},
      {"old content left after the switch", false, ".Custom.export-"},
      {"cut between the two renames", true, ".Custom.previous-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folders f;
    const auto outsideBefore = SnapshotTree(f.outside);
    const std::string leftover = f.parent + "/" + c.leftoverPrefix + "a1B2c3";
    if (c.bFolderMissing) {
      fs::rename(f.custom, leftover);
      WriteFile(f.parent + "/.Custom.export-x9Y8z7/antenna.ini", "half built");
    } else {
      WriteFile(leftover + "/antenna.ini", "half built");
      // A link inside a leftover goes as a link: what it points at stays.
      fs::create_symlink(f.outside + "/target.txt", leftover + "/ABC.pcv");
      fs::create_directory_symlink(f.outside, leftover + "/Folder");
    }
    FolderDelivery d;
    std::string error;
    ASSERT_TRUE(Ok(d.Begin(f.custom), &error)) << error;
    EXPECT_EQ(ReadFile(f.custom + "/vendor.tbl"), "the vendor's table");
    ASSERT_TRUE(Ok(d.Unshare("antenna.ini"), &error)) << error;
    WriteFile(d.NextPath() + "/antenna.ini", "new ini");
    ASSERT_TRUE(Ok(d.Commit(), &error)) << error;
    EXPECT_EQ(ReadFile(f.custom + "/antenna.ini"), "new ini");
    EXPECT_EQ(ReadFile(f.custom + "/vendor.tbl"), "the vendor's table");
    EXPECT_EQ(ReadFile(f.custom + "/Sub/inner.txt"), "inner");
    EXPECT_EQ(f.Beside(), std::vector<std::string>{"Custom"});
    EXPECT_EQ(SnapshotTree(f.outside), outsideBefore);
  }
}

// A delivery that finds nothing to deliver stops after Prepare: the folder and its parent are
// left exactly as they were, times included, and nothing is made beside the folder.
TEST(FolderDelivery, PrepareAloneLeavesTheFolderAndItsParentAsTheyWere) {
  Folders f;
  const auto before = SnapshotTree(f.parent, testsupport::SnapshotTimes::kCompared);
  {
    FolderDelivery d;
    std::string error;
    ASSERT_TRUE(Ok(d.Prepare(f.custom), &error)) << error;
    EXPECT_GE(d.FolderFd(), 0);
    d.Abort();
  }
  EXPECT_EQ(testsupport::ChangesSince(before, f.parent), "");
}

// The caller's folder holding the delivered files (a staging folder elsewhere on the file
// system) is switched in itself: the folder's other files are linked into it, what the folder
// held goes from the staging folder's place, and nothing is left beside the folder.
TEST(FolderDelivery, AdoptedFolderIsSwitchedInWithTheFolderOtherFiles) {
  struct Case {
    const char* name;
    bool bExchange;
    bool bFolderExists;
  };
  const Case cases[] = {{"exchanging rename", true, true},
                        {"two renames", false, true},
                        {"folder made by the switch", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folders f;
    if (!c.bFolderExists) fs::remove_all(f.custom);
    const ino_t vendorInode = InodeOf(f.custom + "/vendor.tbl");
    const std::string stage = f.dir.File("BinderTemp/CustomConfig.Ab12Cd");
    WriteFile(stage + "/antenna.ini", "new ini");
    WriteFile(stage + "/ABC.pcv", "new pcv");
    const ino_t pcvInode = InodeOf(stage + "/ABC.pcv");
    const int binderFd = open(f.dir.File("BinderTemp").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(binderFd, 0);

    FolderDelivery d;
    d.UseExchange(c.bExchange);
    std::string error;
    ASSERT_TRUE(Ok(d.Prepare(f.custom), &error)) << error;
    ASSERT_TRUE(d.AdoptNext(binderFd, "CustomConfig.Ab12Cd"));
    ASSERT_TRUE(Ok(d.LinkRest(), &error)) << error;
    EXPECT_EQ(ReadFile(c.bFolderExists ? f.custom + "/antenna.ini" : stage + "/antenna.ini"),
              c.bFolderExists ? "old ini" : "new ini")
        << "nothing visible before Commit";
    ASSERT_TRUE(Ok(d.Commit(), &error)) << error;
    close(binderFd);

    EXPECT_EQ(ReadFile(f.custom + "/antenna.ini"), "new ini");
    EXPECT_EQ(InodeOf(f.custom + "/ABC.pcv"), pcvInode) << "moved with its folder, not copied";
    if (c.bFolderExists) {
      EXPECT_EQ(InodeOf(f.custom + "/vendor.tbl"), vendorInode) << "the same file";
      EXPECT_EQ(ReadFile(f.custom + "/Sub/inner.txt"), "inner");
      EXPECT_EQ(fs::status(f.custom).permissions(), fs::perms(0751)) << "the folder keeps its mode";
    } else {
      EXPECT_EQ(fs::status(f.custom).permissions(), fs::perms(0755));
    }
    EXPECT_FALSE(fs::exists(stage)) << "the old content goes from the staging folder's place";
    EXPECT_EQ(f.Beside(), std::vector<std::string>{"Custom"}) << "nothing left beside it";
  }
}

// A folder on another file system cannot be switched in by a rename: it is not adopted, and
// nothing changes.
TEST(FolderDelivery, FolderOnAnotherFileSystemIsNotAdopted) {
  char tmpl[] = "/dev/shm/antcorr-test-XXXXXX";
  Folders f;
  struct stat a {};
  struct stat b {};
  if (mkdtemp(tmpl) == nullptr) GTEST_SKIP() << "no /dev/shm";
  if (stat(tmpl, &a) != 0 || stat(f.parent.c_str(), &b) != 0 || a.st_dev == b.st_dev) {
    rmdir(tmpl);
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  const std::string elsewhere = tmpl;
  fs::create_directories(elsewhere + "/stage");
  const auto before = SnapshotTree(f.dir.Path().string());
  const int fd = open(elsewhere.c_str(), O_RDONLY | O_DIRECTORY);
  FolderDelivery d;
  std::string error;
  ASSERT_TRUE(Ok(d.Prepare(f.custom), &error)) << error;
  EXPECT_FALSE(d.AdoptNext(fd, "stage"));
  d.Abort();
  close(fd);
  EXPECT_TRUE(fs::is_directory(elsewhere + "/stage"));
  EXPECT_EQ(SnapshotTree(f.dir.Path().string()), before);
  fs::remove_all(elsewhere);
}
