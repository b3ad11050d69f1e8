/*
 * Runs the helper program as a process of its own on a workspace on disk and checks what it moves
 * from a staging folder into the custom folder, what it refuses and what it leaves behind. A
 * typical test builds a fresh workspace, changes one thing in it, starts the helper and judges it
 * by exit code, standard error and the folder tree before and after. The codes expected are 0 for
 * a delivery, 1 for one that could not be completed, 2 for wrong usage and 3 for refused paths or
 * settings. One test goes through RunAuxHelper instead, which takes an optional launcher from the
 * host settings.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ExportFixture.h"
#include "exportpcv/AuxHelper.h"
#include "support/FixturePaths.h"
#include "support/TreeSnapshot.h"

using namespace exportpcvtest;
using testsupport::InodeOf;
using testsupport::ReadFile;
using testsupport::SnapshotTree;
using testsupport::TempDir;
using testsupport::TreeDifference;
using testsupport::WriteFile;

namespace {

// exitCode is the helper's own exit status, or 128 plus the signal number when a signal ended it,
// so an abort (signal 6) shows as 134.
struct HelperRun {
  int exitCode = -1;
  std::string err;
};

// Runs the real helper with args, standard error captured; pkexecUid (optional) is put into
// its environment as PKEXEC_UID, as an elevation launcher does.
HelperRun RunHelper(const std::vector<std::string>& args, const char* pkexecUid = nullptr) {
  // Standard error goes to a file and not to a pipe, so the helper cannot block on a full pipe
  // while the parent waits. The folder lives until the function returns, after the file has been
  // read.
  TempDir io;
  const std::string errFile = io.File("err");
  const std::string helper = testsupport::ProgramsDir() + "/" + exportpcv::kAuxHelperName;
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    // Set after the fork, so only the helper sees the variable and the environment of the test
    // process stays as it is.
    if (pkexecUid != nullptr) setenv("PKEXEC_UID", pkexecUid, 1);
    // argv holds pointers into helper and args, which stay alive until execv replaces the process.
    // No shell is involved, so the arguments arrive exactly as given; the list must end with a
    // null pointer.
    std::vector<char*> argv{const_cast<char*>(helper.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(helper.c_str(), argv.data());
    // Reached only when execv failed. _exit skips the exit handlers and buffered output copied
    // from the test process, and 127 is a code that no caller expects, so the failure shows up
    // there.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  HelperRun r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.err = ReadFile(errFile);
  return r;
}

// The names beside the custom folder: the vendor's Config and the custom folder, nothing that
// a delivery left.
std::vector<std::string> Beside(const ExportWorkspace& w) {
  // Names also returns entries that begin with a dot, so a hidden working folder left by the
  // helper makes the comparison with kSharedOnly fail.
  return ExportWorkspace::Names(w.root + "/Vendor/Shared");
}

// In sorted order, because Names sorts what it returns.
const std::vector<std::string> kSharedOnly{"Config", "CustomConfig"};

// The same number is passed as the text 65534 for PKEXEC_UID in the elevated tests; the two must
// stay equal.
constexpr uid_t kNobody = 65534;

// Gives everything under folder (itself included) to nobody, links themselves.
void GiveToNobody(const std::string& folder) {
  lchown(folder.c_str(), kNobody, kNobody);
  // The iterator does not visit the folder itself, hence the separate call above. It does not
  // descend into links to folders either, and lchown changes a link and not its target.
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    lchown(e.path().c_str(), kNobody, kNobody);
  }
}

// Adds the recorded custom folder to the registry of w.
void RegisterCustom(const ExportWorkspace& w, const std::string& folder) {
  // The old text is read before WriteFile replaces the file, so the new section is added to the
  // registry the workspace made. RegText escapes backslashes and quotes in the folder name.
  WriteFile(w.state.ws.RegistryPath(),
            ReadFile(w.state.ws.RegistryPath()) +
                "\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvane\\CustomConfigFiles]\r\n"
                "\"CustomConfigFilesLocation\"=\"" +
                ExportWorkspace::RegText(folder) + "\"\r\n");
}

}  // namespace

TEST(AuxHelper, DeliversEveryFileKeepsTheFolderOtherFilesAndRemovesTheSource) {
  struct Case {
    const char* name;
    bool bCustomExists;
    const char* registered;  // CustomConfigFilesLocation relative to the root; nullptr: none
    bool bTrailingSlashes;
  } cases[] = {
      {"custom folder there", true, nullptr, false},
      {"custom folder missing", false, nullptr, false},
      {"registered custom folder elsewhere", true, "Other/Custom/", false},
      {"paths with trailing slashes", true, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportWorkspace w;
    std::string custom = w.Custom();
    // The registry value ends with a slash while the destination is passed without one, so the
    // helper has to treat both spellings as one folder. In the cases without this entry it must
    // accept CustomConfig beside the vendor's Config.
    if (c.registered) {
      custom = w.root + "/Other/Custom";
      WriteFile(w.state.ws.RegistryPath(),
                ReadFile(w.state.ws.RegistryPath()) +
                    "\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvane\\CustomConfigFiles]\r\n"
                    "\"CustomConfigFilesLocation\"=\"" +
                    ExportWorkspace::RegText(w.root + "/" + c.registered) + "\"\r\n");
    }
    if (c.bCustomExists) {
      WriteFile(custom + "/antenna.ini", "old ini");
      WriteFile(custom + "/keep.tbl", "kept");
      WriteFile(custom + "/Sub/inner.txt", "inner");
    }
    // Means something only when the custom folder exists; it is read again only in that branch
    // below.
    const ino_t keptInode = InodeOf(custom + "/keep.tbl");
    // The three staged files cover a file that replaces one in the folder, a new one, and one
    // whose name begins with a dot, which a plain shell wildcard would miss.
    const std::string src =
        w.MakeStage({{"antenna.ini", "new ini"}, {"ABC.pcv", "new pcv"}, {".hidden", "hidden"}});

    const std::string slash = c.bTrailingSlashes ? "/" : "";
    const HelperRun r = RunHelper({src + slash, custom + slash});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(src));
    EXPECT_EQ(ReadFile(custom + "/antenna.ini"), "new ini");
    EXPECT_EQ(ReadFile(custom + "/ABC.pcv"), "new pcv");
    EXPECT_EQ(ReadFile(custom + "/.hidden"), "hidden");
    if (c.bCustomExists) {
      EXPECT_EQ(ExportWorkspace::Names(custom),
                (std::vector<std::string>{".hidden", "ABC.pcv", "Sub", "antenna.ini", "keep.tbl"}));
      EXPECT_EQ(InodeOf(custom + "/keep.tbl"), keptInode) << "the vendor's file itself stays";
      EXPECT_EQ(ReadFile(custom + "/Sub/inner.txt"), "inner");
    } else {
      // A custom folder made by the helper must be open for reading to other users, whereas the
      // staging folder was 0700.
      EXPECT_EQ(fs::status(custom).permissions(), fs::perms(0755));
    }
    // Looks in the parent of whichever folder was used, since the registered one does not lie in
    // Vendor/Shared. A name with a leading dot there would be a working folder that was not
    // cleaned up.
    for (const std::string& beside : ExportWorkspace::Names(fs::path(custom).parent_path())) {
      EXPECT_NE(beside[0], '.') << beside << " left beside the custom folder";
    }
  }
}

// What the custom folder holds already as staged (bytes and bits) stays the folder's own
// file; only what differs is delivered, and when nothing does, the folder and the folder it
// lies in are left as they were. Before, every staged file replaced the folder's.
TEST(AuxHelper, DeliversOnlyWhatDiffersFromTheFolder) {
  struct Case {
    const char* name;
    bool bPcvChanged;
    mode_t iniMode;  // of the staged antenna.ini, whose bytes are the folder's
  };
  const Case cases[] = {{"one file differs", true, 0644},
                        {"nothing differs", false, 0644},
                        {"same bytes, other bits", false, 0600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportWorkspace w;
    WriteFile(w.Custom() + "/antenna.ini", "same ini");
    WriteFile(w.Custom() + "/ABC.pcv", "old pcv");
    WriteFile(w.Custom() + "/keep.tbl", "kept");
    const std::string src = w.MakeStage(
        {{"antenna.ini", "same ini"}, {"ABC.pcv", c.bPcvChanged ? "new pcv" : "old pcv"}});
    // The bits are set explicitly so that they do not depend on the umask and the staged
    // antenna.ini differs from the folder's only where the case asks for it.
    chmod(w.Custom().c_str(), 0755);
    chmod((w.Custom() + "/antenna.ini").c_str(), 0644);
    chmod((src + "/antenna.ini").c_str(), c.iniMode);
    // Different bits alone make a file count as different: with 0600 against 0644 the ini is
    // delivered although its bytes are the same.
    const bool bIniDelivered = c.iniMode != 0644;
    // The inode tells the two files apart when their bytes are equal. A file that was left alone
    // keeps the folder's inode, while a delivered one carries the inode of the staged file, which
    // shows that it was moved and not copied.
    const ino_t iniInode = InodeOf(w.Custom() + "/antenna.ini");
    const ino_t stagedIni = InodeOf(src + "/antenna.ini");
    const std::string shared = w.root + "/Vendor/Shared";
    // Taken after the chmod calls, which would otherwise count as changes. Times are included, so
    // even a file put back with the same contents would show.
    const auto before = SnapshotTree(shared, testsupport::SnapshotTimes::kCompared);

    const HelperRun r = RunHelper({src, w.Custom()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(src));
    EXPECT_EQ(InodeOf(w.Custom() + "/antenna.ini"), bIniDelivered ? stagedIni : iniInode);
    EXPECT_EQ(ReadFile(w.Custom() + "/ABC.pcv"), c.bPcvChanged ? "new pcv" : "old pcv");
    EXPECT_EQ(ReadFile(w.Custom() + "/keep.tbl"), "kept");
    EXPECT_EQ(Beside(w), kSharedOnly);
    if (!c.bPcvChanged && !bIniDelivered) {
      EXPECT_EQ(testsupport::ChangesSince(before, shared), "") << "the folder was touched";
    }
  }
}

TEST(AuxHelper, ShellCharactersInPathsAreJustCharacters) {
  // The odd name is that of the workspace root, so it is part of both the source and the
  // destination path, and of the quoted value in registry.reg.
  ExportWorkspace w(false, "", "st age \"q\" 'a' $(touch pwned); touch pwned2 `id` &");
  const std::string src = w.MakeStage({{"a b.pcv", "x"}});
  const HelperRun r = RunHelper({src, w.Custom()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(w.Custom() + "/a b.pcv"), "x");
  EXPECT_FALSE(fs::exists(src));
  // A shell that interpreted the path would create its files in the current folder or, if it
  // changed folder, possibly in the temporary one, so both are searched.
  for (const char* marker : {"pwned", "pwned2", "pwned3", "out"}) {
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(fs::exists(w.dir.File(marker)));
  }
}

// Before, the helper moved whatever folder it was given into whatever folder it was given;
// behind an elevation launcher any user could have filled any folder with it.
TEST(AuxHelper, RefusesArgumentsItCannotVerifyAndTouchesNothing) {
  struct Case {
    const char* name;
    int exitCode;
    const char* message;  // part of what standard error must say
    bool bNeedsRoot;      // changes an owner or a group
  } cases[] = {
      {"no arguments", 2, "usage", false},
      {"three arguments", 2, "usage", false},
      {"empty destination", 2, "usage", false},
      {"relative source", 3, "not an absolute path", false},
      {"source with ..", 3, "not an absolute path", false},
      {"source outside BinderTemp", 3, "not a staging folder", false},
      {"source not named as a staging folder", 3, "not a staging folder", false},
      {"missing source", 3, "No such file", false},
      {"source is a link to a folder", 3, "is a symbolic link", false},
      {"BinderTemp is a link to a folder", 3, "is a symbolic link", false},
      {"source writable by others", 3, "can be changed by other users", false},
      {"BinderTemp writable by another group", 3, "can be changed by other users", true},
      {"workspace of another user", 3, "belongs to another user", true},
      {"registry missing", 3, "registry.reg", false},
      {"registry is a link", 3, "is a symbolic link", false},
      {"registry writable by others", 3, "can be changed by other users", false},
      {"registry names no custom folder", 3, "names no custom folder", false},
      {"legacy workspace", 3, "LegacyOs=1", false},
      {"destination not the registered folder", 3, "not the custom folder registered", false},
      {"destination outside the workspace", 3, "not the custom folder registered", false},
      {"destination is a link to a folder", 3, "is a symbolic link", false},
      {"destination is a regular file", 3, "is not a folder", false},
  };
  // Each case starts from a workspace whose delivery would succeed and breaks one thing. The case
  // name selects the change, so the texts in the table and in the conditions must match exactly;
  // with a mistyped name nothing is broken, the helper delivers and the exit code check fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Passes over this case only; GTEST_SKIP would leave the whole test and drop the cases after
    // it.
    if (c.bNeedsRoot && geteuid() != 0) continue;  // only root may give files away
    ExportWorkspace w;
    const std::string name = c.name;
    const std::string outside = w.dir.File("outside");
    fs::create_directories(w.dir.File("outside"));
    // Has the name of a staging folder, so that the source path still leads to a real folder once
    // BinderTemp is replaced by a link to outside. The link is then what the helper has to object
    // to.
    WriteFile(outside + "/CustomConfig.t3stAB/planted.pcv", "planted");
    // This registry names outside as the custom folder. When registry.reg becomes a link to it and
    // outside is the destination, the two agree, and only the link is left as a reason to refuse.
    WriteFile(outside + "/registry.reg",
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\CustomConfigFiles]\r\n"
              "\"CustomConfigFilesLocation\"=\"" +
                  ExportWorkspace::RegText(outside) + "\"\r\n");
    WriteFile(w.Custom() + "/antenna.ini", "old ini");
    std::string src = w.MakeStage({{"antenna.ini", "new ini"}});
    std::string dst = w.Custom();
    std::vector<std::string> args;
    // The same folder written relative to the current one, which the helper inherits through the
    // fork, so only the form of the path is wrong.
    if (name == "relative source") src = fs::relative(src).string();
    if (name == "source with ..") src = w.BinderTemp() + "/../BinderTemp/CustomConfig.t3stAB";
    if (name == "source outside BinderTemp") {
      // Name and permission bits are those of a staging folder; only the parent is wrong.
      src = w.root + "/Temp/CustomConfig.t3stAB";
      fs::create_directories(src);
      chmod(src.c_str(), 0700);
    }
    if (name == "source not named as a staging folder") src = w.MakeStage({}, "Other");
    if (name == "missing source") src = w.BinderTemp() + "/CustomConfig.gone00";
    if (name == "source is a link to a folder") {
      src = w.BinderTemp() + "/CustomConfig.l1nk00";
      fs::create_directory_symlink(outside + "/CustomConfig.t3stAB", src);
    }
    if (name == "BinderTemp is a link to a folder") {
      fs::remove_all(w.BinderTemp());
      fs::create_directory_symlink(outside, w.BinderTemp());
    }
    if (name == "source writable by others") chmod(src.c_str(), 0777);
    if (name == "BinderTemp writable by another group") {
      // MakeStage left BinderTemp at 0700, so both the foreign group and its write bit have to be
      // added to make the folder changeable by others.
      chown(w.BinderTemp().c_str(), 0, kNobody);
      chmod(w.BinderTemp().c_str(), 0770);
    }
    if (name == "workspace of another user") chown(w.root.c_str(), kNobody, kNobody);
    if (name == "registry missing") fs::remove(w.state.ws.RegistryPath());
    if (name == "registry is a link") {
      fs::remove(w.state.ws.RegistryPath());
      fs::create_symlink(outside + "/registry.reg", w.state.ws.RegistryPath());
      dst = outside;
    }
    if (name == "registry writable by others") chmod(w.state.ws.RegistryPath().c_str(), 0666);
    if (name == "registry names no custom folder") {
      WriteFile(w.state.ws.RegistryPath(), "Windows Registry Editor Version 5.00\r\n");
    }
    if (name == "legacy workspace") w.HostSettings(true, "");
    if (name == "destination not the registered folder") dst = w.root + "/Vendor/Shared/Config";
    if (name == "destination outside the workspace") dst = outside;
    if (name == "destination is a link to a folder") {
      // The link stands at the registered path, so the destination still matches the registry by
      // name and has to be refused for being a link.
      fs::remove_all(w.Custom());
      fs::create_directory_symlink(outside, w.Custom());
    }
    if (name == "destination is a regular file") {
      fs::remove_all(w.Custom());
      WriteFile(w.Custom(), "a file");
    }
    // Built after src and dst have their final values; the cases about the number of arguments or
    // an empty one then change the finished list.
    args = {src, dst};
    if (name == "no arguments") args.clear();
    if (name == "three arguments") args.push_back(w.dir.File("third"));
    if (name == "empty destination") args[1] = "";
    // Taken after the case's own changes and over the whole temporary folder, so source,
    // destination, registry and the link targets are all covered by the comparison below.
    const auto before = SnapshotTree(w.dir.Path().string());

    const HelperRun r = RunHelper(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    const auto after = SnapshotTree(w.dir.Path().string());
    EXPECT_EQ(after, before) << "changed:" << TreeDifference(before, after);
  }
}

// A delivery that cannot be complete delivers nothing. Before, the regular files were moved
// and the rest left, so that the custom folder got part of an export.
TEST(AuxHelper, DeliveryThatCannotBeCompleteChangesNothing) {
  // The arguments pass the checks in these cases and the delivery itself fails, which is why the
  // code is 1 and not 3.
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"source holds a folder", "not a regular file"},
      {"link inside the source", "not a regular file"},
      {"a staged name is a folder in the custom folder", "cannot move"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportWorkspace w;
    const std::string name = c.name;
    const std::string outside = w.dir.File("outside");
    WriteFile(outside + "/target.txt", "outside");
    WriteFile(w.Custom() + "/antenna.ini", "old ini");
    WriteFile(w.Custom() + "/keep.tbl", "kept");
    // ABC.pcv could be delivered in every case. A helper that moved file by file might already
    // have placed it before meeting the entry that stops it, and the snapshots would then differ.
    const std::string src = w.MakeStage({{"ABC.pcv", "new pcv"}, {"antenna.ini", "new ini"}});
    if (name == "source holds a folder") fs::create_directories(src + "/sub");
    if (name == "link inside the source") fs::create_symlink(outside + "/target.txt", src + "/x");
    if (name == "a staged name is a folder in the custom folder") {
      // Puts a folder that is not empty under the name of a staged file, so that a rename cannot
      // replace it.
      fs::remove(w.Custom() + "/antenna.ini");
      WriteFile(w.Custom() + "/antenna.ini/inside", "a folder in the way");
    }
    const auto before = SnapshotTree(w.dir.Path().string());
    const HelperRun r = RunHelper({src, w.Custom()});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    const auto after = SnapshotTree(w.dir.Path().string());
    EXPECT_EQ(after, before) << "changed:" << TreeDifference(before, after);
    EXPECT_EQ(Beside(w), kSharedOnly);
  }
}

TEST(AuxHelper, LeftoversOfAnInterruptedDeliveryAreRemovedOrPutBack) {
  struct Case {
    const char* name;
    bool bCutBetweenRenames;  // the custom folder stands aside under its hidden name
  } cases[] = {
      {"next folder left beside", false},
      {"cut between the two renames of a switch", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportWorkspace w;
    const std::string outside = w.dir.File("outside");
    WriteFile(outside + "/target.txt", "outside");
    // The leftover folder below contains links to this one. Cleaning up must remove the links
    // themselves and leave what they point at.
    const auto outsideBefore = SnapshotTree(outside);
    WriteFile(w.Custom() + "/keep.tbl", "kept");
    const std::string shared = w.root + "/Vendor/Shared";
    if (c.bCutBetweenRenames) {
      fs::rename(w.Custom(), shared + "/.CustomConfig.previous-Ab12Cd");
    }
    WriteFile(shared + "/.CustomConfig.export-Zz99Yy/antenna.ini", "half");
    fs::create_symlink(outside + "/target.txt", shared + "/.CustomConfig.export-Zz99Yy/ABC.pcv");
    fs::create_directory_symlink(outside, shared + "/.CustomConfig.export-Zz99Yy/Sub");
    const std::string src = w.MakeStage({{"antenna.ini", "new ini"}});

    const HelperRun r = RunHelper({src, w.Custom()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile(w.Custom() + "/antenna.ini"), "new ini");
    EXPECT_EQ(ReadFile(w.Custom() + "/keep.tbl"), "kept");
    EXPECT_EQ(Beside(w), kSharedOnly);
    EXPECT_EQ(SnapshotTree(outside), outsideBefore);
  }
}

TEST(AuxHelper, RunThroughLauncherOrNot) {
  struct Case {
    const char* name;
    // An empty text stands for a launcher that is configured but does not exist; other texts
    // become the body of a script.
    const char* launcherBody;  // nullptr: none
    bool bMissingHelper;
    bool bStarted;
    bool bMoved;
  } cases[] = {
      {"no launcher", nullptr, false, true, true},
      {"launcher runs it", "exec \"$@\"", false, true, true},
      {"launcher refuses", "exit 126", false, false, false},
      {"launcher not authorised", "exit 127", false, false, false},
      {"launcher missing", "", false, false, false},
      {"helper missing", nullptr, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportWorkspace w;
    std::string launcher;
    if (c.launcherBody) {
      launcher = c.launcherBody[0] ? w.Script("launcher.sh", c.launcherBody) : w.root + "/none.sh";
    }
    // The workspace root holds no helper program, so naming it as the programs folder makes the
    // helper missing; an empty text selects the build's folder.
    w.HostSettings(false, launcher, c.bMissingHelper ? w.root : "");
    const std::string stage = w.MakeStage({{"antenna.ini", "ini"}});
    const platform::Result<exportpcv::AuxRun> run =
        exportpcv::RunAuxHelper(w.state.ws, stage, w.Custom());
    // The result is an error when the helper was not started, which includes a launcher that ends
    // with 126 or 127.
    ASSERT_EQ(run.ok(), c.bStarted) << (run.ok() ? run->strHow : run.message());
    if (!c.bStarted) {
      EXPECT_FALSE(run.message().empty());
    }
    EXPECT_EQ(fs::exists(w.Custom() + "/antenna.ini"), c.bMoved);
    // After a run that moved nothing, the staged files must still be there.
    EXPECT_EQ(fs::exists(stage), !c.bMoved);
  }
}

// Run as root for a user who is not (PKEXEC_UID), the helper trusts only a registry and
// settings of root's. Before, a registry.reg of the invoking user was enough for the helper to
// move that user's files into a root-owned folder of the user's choosing, and it made missing
// parents of the destination as root, following links.
TEST(AuxHelper, ElevatedRunTrustsOnlyRootsRegistryAndNoLinkInTheDestinationPath) {
  // Every case hands files to another user, which only root can do, so the whole test is skipped
  // and not single cases.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the helper elevated";
  struct Case {
    const char* name;
    const char* message;  // part of what standard error must say
  } cases[] = {
      {"registry of the invoking user names a folder of root's",
       "must belong to root for an elevated delivery"},
      {"settings of the invoking user", "must belong to root for an elevated delivery"},
      {"registry writable by another group", "writable by root alone"},
      {"link in a parent of the destination", "is a symbolic link"},
      {"parent of the destination missing", "creates no folder above the custom folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportWorkspace w;
    const std::string name = c.name;
    // A folder of root's outside the user's reach, as a system configuration folder.
    const std::string rootOwned = w.dir.File("system/sysconf");
    WriteFile(rootOwned + "/system.conf", "root's");
    WriteFile(w.Custom() + "/antenna.ini", "old ini");
    const std::string src = w.MakeStage({{"antenna.ini", "new ini"}});
    std::string dst = w.Custom();
    if (name == "registry of the invoking user names a folder of root's") {
      // The destination is registered as well, so it matches the registry and the owner of
      // registry.reg is the only thing wrong.
      RegisterCustom(w, rootOwned);
      dst = rootOwned;
    }
    if (name == "link in a parent of the destination") {
      // The registered path itself goes through the link, so path and registry agree and the
      // refusal has to come from checking each parent folder.
      fs::create_directory_symlink(w.dir.File("system"), w.root + "/Link");
      dst = w.root + "/Link/sysconf";
      RegisterCustom(w, dst);
    }
    if (name == "parent of the destination missing") {
      dst = w.root + "/Missing/Deeper/CustomConfig";
      RegisterCustom(w, dst);
    }
    // The workspace is the invoking user's; its registry and settings are root's.
    GiveToNobody(w.root);
    // GiveToNobody took these two along with the rest. They go back to root first, so that the
    // changes for single cases further down are not undone.
    for (const std::string& f : {w.state.ws.RegistryPath(), w.state.ws.HostSettingsPath()}) {
      chown(f.c_str(), 0, 0);
    }
    // The system folder lies in the same temporary tree and was given away too; it has to be
    // root's again to stand for a folder the user cannot write to.
    chown(w.dir.File("system").c_str(), 0, 0);
    chown(rootOwned.c_str(), 0, 0);
    chown((rootOwned + "/system.conf").c_str(), 0, 0);
    if (name == "registry of the invoking user names a folder of root's") {
      chown(w.state.ws.RegistryPath().c_str(), kNobody, kNobody);
    }
    if (name == "settings of the invoking user") {
      chown(w.state.ws.HostSettingsPath().c_str(), kNobody, kNobody);
    }
    if (name == "registry writable by another group") {
      // Root stays the owner here, so this case is about the group's write bit alone.
      chown(w.state.ws.RegistryPath().c_str(), 0, kNobody);
      chmod(w.state.ws.RegistryPath().c_str(), 0664);
    }
    const auto before = SnapshotTree(w.dir.Path().string());

    // The helper still runs as root; the variable only tells it which user asked for the delivery,
    // here the owner of the workspace.
    const HelperRun r = RunHelper({src, dst}, "65534");
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    const auto after = SnapshotTree(w.dir.Path().string());
    EXPECT_EQ(after, before) << "changed:" << TreeDifference(before, after);
  }
}

// The same elevated run with the registry and settings of root's delivers as before.
TEST(AuxHelper, ElevatedRunWithRootsRegistryDelivers) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the helper elevated";
  ExportWorkspace w;
  WriteFile(w.Custom() + "/antenna.ini", "old ini");
  const std::string src = w.MakeStage({{"antenna.ini", "new ini"}});
  // The counterpart to the refusals above: the workspace and the staging folder belong to the
  // invoking user and only registry and settings to root. A delivery from this state shows that
  // the refusals come from each case's change and not from the elevated run as such.
  GiveToNobody(w.root);
  for (const std::string& f : {w.state.ws.RegistryPath(), w.state.ws.HostSettingsPath()}) {
    chown(f.c_str(), 0, 0);
  }
  const HelperRun r = RunHelper({src, w.Custom()}, "65534");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(w.Custom() + "/antenna.ini"), "new ini");
  EXPECT_FALSE(fs::exists(src));
}
