/*
 * Starts the real helper program and checks how it moves the files of a staged folder into a
 * destination: contents, exit codes, error text and what stays behind. RunHelper starts it
 * directly with chosen arguments, while the last test goes through exportpcv::RunAuxHelper with a
 * launcher and helper folder taken from the workspace's settings. The cases work on temporary
 * folders, and a failed run must leave its source folder in place.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ExportFixture.h"
#include "export/AuxHelper.h"

using namespace exporttest;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

struct HelperRun {
  int exitCode = -1;
  std::string err;
};

// Runs the real helper with args, standard error captured.
HelperRun RunHelper(const std::vector<std::string>& args) {
  // A folder of its own keeps the captured error file out of the folders whose contents the tests
  // list.
  TempDir io;
  const std::string errFile = io.File("err");
  const std::string helper = std::string(ANTCORR_BIN_DIR) + "/" + exportpcv::kAuxHelperName;
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 2);
    // The pointers refer to strings that outlive the execv call. The first entry is the program's
    // path by convention, and the closing null marks the end of the list.
    std::vector<char*> argv{const_cast<char*>(helper.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(helper.c_str(), argv.data());
    // Reached just when execv fails. _exit skips the exit handlers and buffered output copied from
    // the test process, which would otherwise run or appear twice.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  HelperRun r;
  // A signal is mapped as shells do it, for example signal 9 to 137, so a crash cannot pass for a
  // normal exit code of 0 to 3.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.err = ReadFile(errFile);
  return r;
}

}  // namespace

TEST(AuxHelper, MovesEveryFileReplacingWhatIsThereAndRemovesTheSource) {
  TempDir d;
  const std::string src = d.File("stage");
  const std::string dst = d.File("custom/deeper");
  WriteFile(src + "/antenna.ini", "new ini");
  WriteFile(src + "/ABC.pcv", "new pcv");
  WriteFile(src + "/.hidden", "hidden");
  WriteFile(dst + "/antenna.ini", "old ini");
  WriteFile(dst + "/keep.tbl", "kept");

  const HelperRun r = RunHelper({src, dst});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(fs::exists(src));
  // The expected names are in byte order: the dot, then capitals, then small letters. The list
  // shows that hidden files move too and that files already in the destination stay.
  EXPECT_EQ(ExportWorkspace::Names(dst),
            (std::vector<std::string>{".hidden", "ABC.pcv", "antenna.ini", "keep.tbl"}));
  EXPECT_EQ(ReadFile(dst + "/antenna.ini"), "new ini");
  EXPECT_EQ(ReadFile(dst + "/keep.tbl"), "kept");
}

TEST(AuxHelper, ShellCharactersInPathsAreJustCharacters) {
  TempDir d;
  // If a shell parsed these paths, the quotes and blanks would split them and the touch commands
  // would create marker files.
  const std::string src = d.File("st age \"q\" 'a' $(touch pwned); touch pwned2 `id` &");
  const std::string dst = d.File("cu;stom $(touch pwned3) > out");
  WriteFile(src + "/a b.pcv", "x");
  const HelperRun r = RunHelper({src, dst});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(dst + "/a b.pcv"), "x");
  EXPECT_FALSE(fs::exists(src));
  // The destination is the one entry left, so the source is gone and no stray file was made beside
  // it.
  EXPECT_EQ(ExportWorkspace::Names(d.Path().string()),
            (std::vector<std::string>{"cu;stom $(touch pwned3) > out"}));
  // Relative names are looked up in the current folder, which the helper inherits and where a
  // shell's touch or redirection would have left them.
  for (const char* marker : {"pwned", "pwned2", "pwned3", "out"}) EXPECT_FALSE(fs::exists(marker));
}

TEST(AuxHelper, FailuresAreReportedAndKeepWhatCouldNotBeMoved) {
  struct Case {
    const char* name;
    int exitCode;
    const char* message;  // part of what standard error must say
  } cases[] = {
      {"no arguments", 2, "usage"},
      {"three arguments", 2, "usage"},
      {"missing source", 1, "cannot open the source folder"},
      {"destination is a regular file", 1, "cannot create the destination folder"},
      {"source holds a folder", 1, "not a regular file"},
      {"source is a link to a folder", 1, "cannot open the source folder"},
      {"link inside the source", 1, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    const std::string src = d.File("stage");
    const std::string dst = d.File("custom");
    // The case name also selects the preparation below, so renaming a case in the table means
    // changing its comparison here.
    const std::string name = c.name;
    WriteFile(src + "/antenna.ini", "ini");
    std::vector<std::string> args{src, dst};
    if (name == "no arguments") args.clear();
    if (name == "three arguments") args.push_back(d.File("third"));
    if (name == "missing source") args[0] = d.File("nowhere");
    if (name == "destination is a regular file") WriteFile(dst, "file");
    if (name == "source holds a folder") fs::create_directories(src + "/sub");
    if (name == "source is a link to a folder") {
      // The link leads to the valid source folder, so the refusal is due to the link itself and
      // not to what it points at.
      fs::create_directory_symlink(src, d.File("link"));
      args[0] = d.File("link");
    }
    if (name == "link inside the source") fs::create_symlink("/etc/hostname", src + "/linked");

    const HelperRun r = RunHelper(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(src)) << "the source stays when anything is left";
    // These two cases fail before the first file is moved; the others either leave the source
    // unused or may move part of it.
    if (name == "destination is a regular file" || name == "source is a link to a folder") {
      EXPECT_EQ(ReadFile(src + "/antenna.ini"), "ini") << "nothing moved";
    }
    if (name == "link inside the source") {
      EXPECT_TRUE(fs::is_symlink(src + "/linked")) << "left in place, not followed";
      EXPECT_EQ(ReadFile(dst + "/antenna.ini"), "ini") << "the regular file still moved";
    }
  }
}

TEST(AuxHelper, RunThroughLauncherOrNot) {
  struct Case {
    const char* name;
    // An empty text differs from nullptr: it configures a launcher path at which no file exists.
    const char* launcherBody;  // nullptr: none
    // Points the helper folder at the workspace root, which holds no helper.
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
    w.HostSettings(false, launcher, c.bMissingHelper ? w.root : "");
    WriteFile(w.Stage() + "/antenna.ini", "ini");
    // A launcher that ends with 126 or 127 did run, yet the result must say that the helper was
    // not started.
    const exportpcv::AuxRun run = exportpcv::RunAuxHelper(w.state.m_ws, w.Stage(), w.Custom());
    EXPECT_EQ(run.bStarted, c.bStarted) << run.strError;
    if (!c.bStarted) {
      EXPECT_FALSE(run.strError.empty());
    }
    EXPECT_EQ(fs::exists(w.Custom() + "/antenna.ini"), c.bMoved);
    // Together with the check above, this shows that the staged files are either moved or still in
    // place, so a refused start loses nothing.
    EXPECT_EQ(fs::exists(w.Stage()), !c.bMoved);
  }
}
