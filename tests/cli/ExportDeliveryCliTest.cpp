// The export's delivery into the custom folder through the real antcorrcfg and its helper, on
// both paths (staged through AntCorrCfgAux, and direct with Zelto.ini [Host] LegacyOs=1):
// killed at random moments, under a file-size limit, and with links planted where it stages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "cli/ExportDemo.h"
#include "support/FixturePaths.h"
#include "support/KillTally.h"
#include "support/TreeSnapshot.h"

using namespace clitest;
using testsupport::ReadFile;
using testsupport::SnapshotTree;
using testsupport::TempDir;
using testsupport::TreeDifference;
using testsupport::TreeSnapshot;
using testsupport::WriteFile;

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kNothing;
const std::vector<std::string> kShared{"Config", "CustomConfig"};

std::vector<std::string> ExportArgs(const ExportDemo& d) { return {"export", "--root", d.root}; }

// The vendor's own files in the custom folder, which no export may change.
void PlantVendorFiles(const std::string& custom) {
  WriteFile(custom + "/vendor_own.tbl", "the vendor's own table\r\n");
  WriteFile(custom + "/VendorSub/inner.txt", "inner\r\n");
}

void ExpectVendorFiles(const TreeSnapshot& snap) {
  ASSERT_TRUE(snap.count("vendor_own.tbl")) << "the vendor's file is gone";
  EXPECT_EQ(snap.at("vendor_own.tbl").data, "the vendor's own table\r\n");
  ASSERT_TRUE(snap.count("VendorSub/inner.txt"));
  EXPECT_EQ(snap.at("VendorSub/inner.txt").data, "inner\r\n");
}

// The modification time of a folder: the export's first change shows in one of these.
timespec ChangedAt(const std::string& folder) {
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) return timespec{};
  return st.st_mtim;
}

bool Same(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Kills the export (and the helper it started) round after round, at a random moment of its
// whole run or, every other round, of the part after it began to write: the
// custom folder must be wholly as before or wholly as the export makes it, and the marks may
// say exported only when it is wholly new. Before, the marks were saved before the helper
// moved anything, and it moved file by file (the direct path wrote file by file into the
// folder): a kill left "exported" over a mix.
void KillRounds(bool bLegacy, int rounds, unsigned seed) {
  testsupport::KillTally tally;
  ExportDemo demo;
  demo.HostSettings(bLegacy);
  PlantVendorFiles(demo.Custom());
  const std::string other = demo.SampleOtherVersion();
  demo.Import(other);
  const std::vector<std::string> watched{demo.Custom(), demo.Shared(), demo.BinderTemp()};
  TempDir io;
  int status = 0;  // of an export that ended while startExport waited

  // Starts an export; waits, when bAimed, for the first change in the folders it writes.
  // Returns the time it waited; *bEnded is set when the export ended meanwhile (reaped).
  const auto startExport = [&](bool bAimed, pid_t* pid, bool* bEnded) {
    std::vector<timespec> quiet;
    for (const std::string& f : watched) quiet.push_back(ChangedAt(f));
    const auto t0 = std::chrono::steady_clock::now();
    *pid = StartInGroup(CliPath(), ExportArgs(demo), io.File("out"), io.File("err"));
    *bEnded = false;
    for (bool bChanged = false; bAimed && !bChanged && !*bEnded;) {
      for (size_t i = 0; i < watched.size(); ++i) {
        bChanged = bChanged || !Same(ChangedAt(watched[i]), quiet[i]);
      }
      *bEnded = waitpid(*pid, &status, WNOHANG) == *pid;
    }
    return std::chrono::steady_clock::now() - t0;
  };

  // One whole export gives the content before the first round, how long an export takes and
  // how long it writes.
  pid_t pid = 0;
  bool bEnded = false;
  const auto start = std::chrono::steady_clock::now();
  const auto untilWriting = startExport(true, &pid, &bEnded);
  if (!bEnded) waitpid(pid, &status, 0);
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(io.File("err"));
  TreeSnapshot before = SnapshotTree(demo.Custom());
  ExpectVendorFiles(before);
  const int nEntries = demo.Marks().nEntries;
  ASSERT_GT(nEntries, 1);

  using std::chrono::duration_cast;
  using std::chrono::microseconds;
  const long spanAll = duration_cast<microseconds>(took).count() * 6 / 5 + 1;
  const long spanWriting = duration_cast<microseconds>(took - untilWriting).count() * 11 / 10 + 1;
  std::mt19937 gen(seed);
  for (int round = 0; tally.Due(rounds, 4 * rounds); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    demo.Import(round % 2 == 0 ? ExportDemo::Sample() : other);
    ASSERT_EQ(demo.Marks(), (ExportMarks{nEntries, 0, false})) << "the import of another version";

    // Every other round aimed at the writing and delivering, the others at the whole run.
    const bool bAimed = round % 2 == 1;
    startExport(bAimed, &pid, &bEnded);
    const long span = bAimed ? spanWriting : spanAll;
    // An export that already ended and was reaped is not killed: its id may be reused.
    if (!bEnded) {
      std::this_thread::sleep_for(microseconds(static_cast<long>(gen() % span)));
      kill(-pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    const TreeSnapshot killed = SnapshotTree(demo.Custom());
    const ExportMarks marks = demo.Marks();
    ASSERT_EQ(marks.nEntries, nEntries) << "the store reads";
    EXPECT_EQ(HiddenIn(demo.Custom()), kNothing) << "no temporary inside the custom folder";

    // The next export finishes the work; what it makes is what the killed one would have.
    const CliRun r = RunInGroup(CliPath(), ExportArgs(demo));
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const TreeSnapshot after = SnapshotTree(demo.Custom());
    ASSERT_NE(after, before) << "each round exports other data";
    const bool bOld = killed == before;
    const bool bNew = killed == after;
    ASSERT_TRUE(bOld || bNew) << "a mix of old and new files; against the old:"
                              << TreeDifference(before, killed)
                              << "; against the new:" << TreeDifference(after, killed);
    tally.Add(bOld, bNew);
    if (marks.nExported > 0 || marks.bExportMark) {
      EXPECT_TRUE(bNew) << "the marks claim files the custom folder does not hold: " << marks;
    }
    EXPECT_TRUE(marks.nExported == 0 || marks.nExported == nEntries) << marks;
    if (bLegacy) {
      EXPECT_FALSE(marks.bExportMark) << "no export mark on the direct path";
    } else {
      EXPECT_EQ(marks.nExported > 0, marks.bExportMark) << "marks and export mark agree: " << marks;
    }

    // Nothing of the killed run is left once the next one has run.
    ExpectVendorFiles(after);
    EXPECT_EQ(NamesIn(demo.Shared()), kShared) << "nothing left beside the custom folder";
    EXPECT_EQ(NamesIn(demo.BinderTemp()), kNothing) << "no staging folder left";
    EXPECT_EQ(HiddenIn(demo.Custom()), kNothing);
    EXPECT_EQ(demo.Marks(), (ExportMarks{nEntries, nEntries, !bLegacy}));
    before = after;
  }
  EXPECT_TRUE(tally.BothOccurred());
}

}  // namespace

TEST(ExportDeliveryCli, KilledStagedExportLeavesTheCustomFolderWhollyOldOrNew) {
  KillRounds(false, 30, 17);
}

TEST(ExportDeliveryCli, KilledDirectExportLeavesTheCustomFolderWhollyOldOrNew) {
  KillRounds(true, 30, 11);
}

namespace {

// What a reader of a folder tree can tell of each entry (the folder itself as ""): which file
// it is and when it was last written.
struct Identity {
  ino_t ino = 0;
  int64_t mtimeNs = 0;
  bool operator==(const Identity&) const = default;
};

std::map<std::string, Identity> IdentitiesIn(const std::string& folder) {
  std::map<std::string, Identity> ids;
  const auto add = [&ids](const std::string& key, const fs::path& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return;
    ids[key] = {st.st_ino, int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
  };
  add("", folder);
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    add(fs::relative(e.path(), folder).string(), e.path());
  }
  return ids;
}

// The paths whose identity differs between a and b (present in only one of them included).
std::vector<std::string> Differing(const std::map<std::string, Identity>& a,
                                   const std::map<std::string, Identity>& b) {
  std::vector<std::string> paths;
  for (const auto& [path, id] : a) {
    if (!b.count(path) || !(b.at(path) == id)) paths.push_back(path);
  }
  for (const auto& [path, id] : b) {
    if (!a.count(path)) paths.push_back(path);
  }
  return paths;
}

// Dates the folder tree back (modification times of 2001), so that anything written into it
// afterwards shows, however quickly it follows.
void DateBack(const std::string& folder) {
  const timespec old[2] = {{978307200, 0}, {978307200, 0}};
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    utimensat(AT_FDCWD, e.path().c_str(), old, AT_SYMLINK_NOFOLLOW);
  }
  utimensat(AT_FDCWD, folder.c_str(), old, AT_SYMLINK_NOFOLLOW);
}

struct PathCase {
  const char* name;
  bool bLegacy;
};
const PathCase kPaths[] = {{"staged", false}, {"direct", true}};

// Zelto.ini of the path; on the staged path the launcher counts the helper's runs in runs.
void UsePath(const ExportDemo& demo, const PathCase& c, const std::string& runs) {
  demo.HostSettings(c.bLegacy, c.bLegacy ? "" : "echo run >> '" + runs + "'\nexec \"$@\"");
}

}  // namespace

// A repeated export of data that did not change leaves the custom folder alone: the same
// folder with the same entries, none written, nothing made beside it, and on the staged path
// no helper started (so no elevation asked for). Before, every file was linked anew into a new
// folder that replaced it.
TEST(ExportDeliveryCli, RepeatedExportOfUnchangedDataLeavesTheCustomFolderAlone) {
  for (const PathCase& c : kPaths) {
    SCOPED_TRACE(c.name);
    ExportDemo demo;
    const std::string runs = demo.dir.File("helper-runs");
    UsePath(demo, c, runs);
    PlantVendorFiles(demo.Custom());
    demo.Import(ExportDemo::Sample());
    CliRun r = RunInGroup(CliPath(), ExportArgs(demo));
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const int nEntries = demo.Marks().nEntries;
    DateBack(demo.Custom());
    DateBack(demo.Shared());
    const auto before = IdentitiesIn(demo.Custom());
    const TreeSnapshot content = SnapshotTree(demo.Custom());
    const timespec sharedAt = ChangedAt(demo.Shared());
    const std::string runsBefore = c.bLegacy ? "" : ReadFile(runs);

    r = RunInGroup(CliPath(), ExportArgs(demo));
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_EQ(Differing(before, IdentitiesIn(demo.Custom())), kNothing) << "entries changed";
    EXPECT_EQ(SnapshotTree(demo.Custom()), content);
    EXPECT_TRUE(Same(ChangedAt(demo.Shared()), sharedAt)) << "something was made beside it";
    EXPECT_EQ(NamesIn(demo.Shared()), kShared);
    EXPECT_EQ(NamesIn(demo.BinderTemp()), kNothing) << "no staging folder left";
    if (!c.bLegacy) {
      EXPECT_EQ(ReadFile(runs), runsBefore) << "the helper was started";
    }
    EXPECT_EQ(demo.Marks(), (ExportMarks{nEntries, nEntries, !c.bLegacy}));
  }
}

// A repeated export after one entry changed replaces that entry's PCV table file and nothing
// else: every other file keeps its inode and its time. Before, antenna.ini went along with it,
// a file of the same bytes replacing the folder's.
TEST(ExportDeliveryCli, RepeatedExportAfterOneChangedEntryReplacesOnlyItsFile) {
  for (const PathCase& c : kPaths) {
    SCOPED_TRACE(c.name);
    ExportDemo demo;
    UsePath(demo, c, demo.dir.File("helper-runs"));
    PlantVendorFiles(demo.Custom());
    demo.Import(ExportDemo::Sample());
    CliRun r = RunInGroup(CliPath(), ExportArgs(demo));
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    // The first entry's first L1 phase value, 0.8 mm, becomes 0.7 mm; the version stays.
    std::string text = ReadFile(ExportDemo::Sample());
    const std::string line = "   0.8   0.9   0.9   1.0   1.0   0.9   0.9   0.8   0.7   0.6";
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 6, "   0.7");
    const std::string changed = demo.dir.File("JSIM_ANT_changed.001");
    WriteFile(changed, text);
    demo.Import(changed);
    DateBack(demo.Custom());
    const auto before = IdentitiesIn(demo.Custom());
    const TreeSnapshot content = SnapshotTree(demo.Custom());

    r = RunInGroup(CliPath(), ExportArgs(demo));
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const auto after = IdentitiesIn(demo.Custom());
    // Folders are made anew by the switch (a folder cannot be linked); the files in them stay.
    std::vector<std::string> files = Differing(before, after);
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&content](const std::string& p) {
                                 return content.count(p) && content.at(p).kind == 'd';
                               }),
                files.end());
    ASSERT_EQ(files.size(), 1u) << "files changed: " << ::testing::PrintToString(files);
    const std::string& file = files.front();
    EXPECT_EQ(fs::path(file).extension(), ".pcv");
    EXPECT_NE(before.at(file).ino, after.at(file).ino) << "replaced, not written in place";
    const TreeSnapshot now = SnapshotTree(demo.Custom());
    EXPECT_NE(now.at(file).data, content.at(file).data);
    for (const auto& [path, entry] : content) {
      if (path != file && path != "") {
        EXPECT_EQ(now.at(path), entry) << path;
      }
    }
    EXPECT_EQ(NamesIn(demo.Shared()), kShared) << "nothing left beside the custom folder";
    EXPECT_EQ(NamesIn(demo.BinderTemp()), kNothing);
  }
}

// Under a file-size limit the programs died of SIGXFSZ (the direct path leaving
// .antenna.ini.XXXXXX in the custom folder); now the write fails, the export says so and
// leaves nothing behind.
TEST(ExportDeliveryCli, FileSizeLimitMakesTheExportFailInsteadOfKillingIt) {
  struct Case {
    const char* name;
    bool bLegacy;
    long fileSizeLimit;        // for antcorrcfg (and so for the helper it starts)
    const char* launcherBody;  // nullptr: none
    bool bAcrossFileSystems;   // the custom folder on another file system than BinderTemp
  } cases[] = {
      // antenna.ini outgrows the limit; a PCV table file does not.
      {"staged, antenna.ini past the limit", false, 4000, nullptr, false},
      {"direct, antenna.ini past the limit", true, 4000, nullptr, false},
      // Only the helper runs under the limit: its copy to the other file system fails.
      {"helper copying across file systems", false, 0, "ulimit -f 1\nexec \"$@\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportDemo demo;
    demo.HostSettings(c.bLegacy, c.launcherBody ? c.launcherBody : "");
    std::string custom = demo.Custom();
    std::string shm;
    if (c.bAcrossFileSystems) {
      char tmpl[] = "/dev/shm/antcorr-test-XXXXXX";
      struct stat a {};
      struct stat b {};
      if (mkdtemp(tmpl) == nullptr || stat(tmpl, &a) != 0 || stat(demo.root.c_str(), &b) != 0 ||
          a.st_dev == b.st_dev) {
        std::printf("skipped: no second file system at /dev/shm\n");
        continue;
      }
      shm = tmpl;
      custom = shm + "/Custom";
      demo.RegisterCustomFolder(custom);
    }
    PlantVendorFiles(custom);
    demo.Import();
    const TreeSnapshot customBefore = SnapshotTree(custom);
    const ExportMarks marksBefore = demo.Marks();

    GroupOptions opt;
    opt.fileSizeLimit = c.fileSizeLimit;
    const CliRun r = RunInGroup(CliPath(), ExportArgs(demo), opt);
    EXPECT_EQ(r.exitCode, 1) << "not killed by SIGXFSZ (exit 153)\n" << Describe(r);
    EXPECT_NE(r.err.find("export failed"), std::string::npos) << Describe(r);
    EXPECT_NE(r.err.find("File too large"), std::string::npos) << "says why\n" << Describe(r);
    const TreeSnapshot customAfter = SnapshotTree(custom);
    EXPECT_EQ(customAfter, customBefore) << "changed:" << TreeDifference(customBefore, customAfter);
    EXPECT_EQ(HiddenIn(fs::path(custom).parent_path()), kNothing) << "nothing left beside it";
    EXPECT_EQ(NamesIn(demo.BinderTemp()), kNothing) << "the staging folder is removed";
    EXPECT_EQ(demo.Marks(), marksBefore);
    if (!shm.empty()) fs::remove_all(shm);
  }
}

TEST(ExportDeliveryCli, StoreToolUnderAFileSizeLimitFailsAndLeavesNoStore) {
  TempDir d;
  const std::string store = d.File("GpsAntenna.mdb");
  GroupOptions opt;
  opt.fileSizeLimit = 4096;
  const CliRun r = RunInGroup(testsupport::ProgramsDir() + "/make_store",
                              {testsupport::SamplePath("seed/pristine.json"), store}, opt);
  EXPECT_EQ(r.exitCode, 1) << "not killed by SIGXFSZ (exit 153)\n" << Describe(r);
  EXPECT_NE(r.err.find(store), std::string::npos) << Describe(r);
  EXPECT_EQ(NamesIn(d.Path().string()), kNothing) << "no half-made store is left";
}

// A link where the export stages its files is never followed: nothing outside the workspace
// changes. Before, BinderTemp as a link to another folder had every file of that folder's
// CustomConfig deleted and the folder removed, with exit 0.
TEST(ExportDeliveryCli, LinksWhereTheExportStagesAreNeverFollowed) {
  struct Case {
    const char* name;
    bool bLegacy;
    int exitCode;
    const char* said;  // part of standard error; nullptr: nothing asked of it
    bool bNeedsRoot;
  } cases[] = {
      {"BinderTemp is a link to a folder", false, 1, "symbolic link", false},
      {"the old staging folder is a link to a folder", false, 0, nullptr, false},
      {"a staging folder left by a killed run is a link", false, 0, nullptr, false},
      {"a file in the old staging folder links outside", false, 0, nullptr, false},
      {"BinderTemp writable by another group", false, 1, "can be changed by other users", true},
      {"the custom folder is a link, staged", false, 1, "symbolic link", false},
      {"the custom folder is a link, direct", true, 1, "symbolic link", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.bNeedsRoot && geteuid() != 0) continue;  // only root may give a folder away
    ExportDemo demo;
    demo.HostSettings(c.bLegacy);
    demo.Import();
    const std::string name = c.name;
    // A folder outside the workspace that looks like a staging area, with files of all modes.
    const std::string outside = demo.dir.File("outside");
    WriteFile(outside + "/CustomConfig/antenna.ini", "someone else's");
    WriteFile(outside + "/CustomConfig.Ab12Cd/ABC-100.pcv", "someone else's");
    WriteFile(outside + "/target.pcv", "someone else's");
    chmod((outside + "/target.pcv").c_str(), 0444);
    chmod((outside + "/CustomConfig").c_str(), 0750);
    fs::create_directories(demo.BinderTemp());
    if (name == "BinderTemp is a link to a folder") {
      fs::remove_all(demo.BinderTemp());
      fs::create_directory_symlink(outside, demo.BinderTemp());
    }
    if (name == "the old staging folder is a link to a folder") {
      fs::create_directory_symlink(outside + "/CustomConfig", demo.BinderTemp() + "/CustomConfig");
    }
    if (name == "a staging folder left by a killed run is a link") {
      fs::create_directory_symlink(outside + "/CustomConfig.Ab12Cd",
                                   demo.BinderTemp() + "/CustomConfig.Zz99Yy");
    }
    if (name == "a file in the old staging folder links outside") {
      fs::create_directories(demo.BinderTemp() + "/CustomConfig");
      fs::create_symlink(outside + "/target.pcv", demo.BinderTemp() + "/CustomConfig/x.pcv");
    }
    if (name == "BinderTemp writable by another group") {
      chown(demo.BinderTemp().c_str(), 0, 65534);
      chmod(demo.BinderTemp().c_str(), 0770);
    }
    if (name.rfind("the custom folder is a link", 0) == 0) {
      fs::remove_all(demo.Custom());
      fs::create_directory_symlink(outside + "/CustomConfig", demo.Custom());
    }
    const TreeSnapshot outsideBefore = SnapshotTree(outside);

    const CliRun r = RunInGroup(CliPath(), ExportArgs(demo));
    EXPECT_EQ(r.exitCode, c.exitCode) << Describe(r);
    if (c.said != nullptr) {
      EXPECT_NE(r.err.find(c.said), std::string::npos) << Describe(r);
    }
    const TreeSnapshot outsideAfter = SnapshotTree(outside);
    EXPECT_EQ(outsideAfter, outsideBefore)
        << "changed outside the workspace:" << TreeDifference(outsideBefore, outsideAfter);
    if (c.exitCode == 0) {
      EXPECT_TRUE(fs::exists(demo.Custom() + "/ABC-100.pcv"));
      EXPECT_FALSE(fs::exists(fs::symlink_status(demo.Custom() + "/x.pcv")));
      EXPECT_EQ(NamesIn(demo.BinderTemp()), kNothing) << "the links themselves are gone";
      EXPECT_EQ(demo.Marks(), (ExportMarks{1, 1, true}));
    } else {
      EXPECT_EQ(demo.Marks(), (ExportMarks{1, 0, false}));
    }
  }
}

namespace {

// Gives the demo's workspace to nobody, as a user's own, and lets nobody reach it.
void GiveWorkspaceToNobody(const ExportDemo& demo) {
  chmod(demo.dir.Path().c_str(), 0755);
  lchown(demo.root.c_str(), kNobodyUid, kNogroupGid);
  for (const auto& e : fs::recursive_directory_iterator(demo.root)) {
    lchown(e.path().c_str(), kNobodyUid, kNogroupGid);
  }
}

}  // namespace

// An unprivileged user's export into a custom folder that holds a file of root's. Before, the
// delivery hard-linked the folder's files into its next content, which the kernel refuses for
// a file of another owner (protected hard links), and the copy it fell back to insisted on
// keeping root as the owner: every export failed. Now a readable file goes along as the
// user's copy; an unreadable one fails the export, named, and nothing changes.
TEST(ExportDeliveryCli, ExportAsAUserCarriesAnotherOwnersFileOrSaysWhyNot) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant a file of another owner";
  struct Case {
    const char* name;
    bool bLegacy;
    mode_t adminMode;  // of the root-owned file in the custom folder
    int exitCode;
  } cases[] = {
      {"staged, readable file of root's", false, 0644, 0},
      {"direct, readable file of root's", true, 0644, 0},
      {"staged, unreadable file of root's", false, 0600, 1},
      {"direct, unreadable file of root's", true, 0600, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportDemo demo;
    demo.HostSettings(c.bLegacy);
    PlantVendorFiles(demo.Custom());
    demo.Import();
    GiveWorkspaceToNobody(demo);
    const std::string admin = demo.Custom() + "/admin.tbl";
    WriteFile(admin, "the administrator's table\r\n");
    chown(admin.c_str(), 0, 0);
    chmod(admin.c_str(), c.adminMode);
    const TreeSnapshot customBefore = SnapshotTree(demo.Custom());
    const ExportMarks marksBefore = demo.Marks();

    GroupOptions opt;
    opt.bAsNobody = true;
    const CliRun r = RunInGroup(CliPath(), ExportArgs(demo), opt);
    ASSERT_EQ(r.exitCode, c.exitCode) << Describe(r);
    const TreeSnapshot customAfter = SnapshotTree(demo.Custom());
    if (c.exitCode == 0) {
      ASSERT_TRUE(customAfter.count("admin.tbl")) << "the file of root's is gone";
      EXPECT_EQ(customAfter.at("admin.tbl").data, "the administrator's table\r\n");
      EXPECT_EQ(customAfter.at("admin.tbl").mode & 07777, 0644u);
      EXPECT_TRUE(customAfter.count("ABC-100.pcv")) << "the export reached the folder";
      ExpectVendorFiles(customAfter);
      EXPECT_EQ(demo.Marks(), (ExportMarks{1, 1, !c.bLegacy}));
    } else {
      EXPECT_NE(r.err.find(admin), std::string::npos) << "names the file\n" << Describe(r);
      EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << "says why\n" << Describe(r);
      EXPECT_EQ(customAfter, customBefore)
          << "changed:" << TreeDifference(customBefore, customAfter);
      EXPECT_EQ(demo.Marks(), marksBefore);
    }
    EXPECT_EQ(NamesIn(demo.Shared()), kShared) << "nothing left beside the custom folder";
    EXPECT_EQ(NamesIn(demo.BinderTemp()), kNothing) << "no staging folder left";
  }
}

// The next content is built beside the custom folder, so its parent must be writable: when
// it is not, the message names that folder and says why the export writes there. Before, it
// said only that the new content could not be prepared.
TEST(ExportDeliveryCli, ExportIntoAFolderWhoseParentIsNotWritableSaysWhereItMustWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the shared folder away";
  struct Case {
    const char* name;
    bool bLegacy;
  } cases[] = {
      {"staged", false},
      {"direct", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportDemo demo;
    demo.HostSettings(c.bLegacy);
    PlantVendorFiles(demo.Custom());
    demo.Import();
    GiveWorkspaceToNobody(demo);
    chown(demo.Shared().c_str(), 0, 0);
    chmod(demo.Shared().c_str(), 0755);
    const TreeSnapshot sharedBefore = SnapshotTree(demo.Shared());
    const ExportMarks marksBefore = demo.Marks();

    GroupOptions opt;
    opt.bAsNobody = true;
    const CliRun r = RunInGroup(CliPath(), ExportArgs(demo), opt);
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find("in " + demo.Shared() + ", and so needs to write there"),
              std::string::npos)
        << Describe(r);
    EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << Describe(r);
    const TreeSnapshot sharedAfter = SnapshotTree(demo.Shared());
    EXPECT_EQ(sharedAfter, sharedBefore) << "changed:" << TreeDifference(sharedBefore, sharedAfter);
    EXPECT_EQ(demo.Marks(), marksBefore);
  }
}
