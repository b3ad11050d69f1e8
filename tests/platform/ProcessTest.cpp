// Child processes: real programs show that arguments arrive unchanged (no shell between), that
// exit codes and signals are reported, and that a program that cannot start is told apart.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Process.h"
#include "support/FixturePaths.h"
#include "support/TestSupport.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;

// A shell that writes each of its arguments, zero-terminated, to the file named by $0; the
// arguments themselves come through argv, so the shell never parses them.
std::vector<std::string> EchoArgsTo(const std::string& file, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {"/bin/sh", "-c", "printf '%s\\000' \"$@\" > \"$0\"", file};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

std::vector<std::string> SplitAtZeros(const std::string& bytes) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
    parts.push_back(bytes.substr(start, end - start));
  }
  return parts;
}

TEST(Process, PassesArgumentsUnchanged) {
  TempDir dir;
  const std::string marker = dir.File("injected");
  // Each one would be split, expanded or run by a shell command line.
  const std::vector<std::string> args = {"two words",
                                         "",
                                         "\"double\"",
                                         "'single'",
                                         "$(touch " + marker + ")",
                                         "`touch " + marker + "`",
                                         "; touch " + marker,
                                         "| touch " + marker,
                                         "$HOME",
                                         "*",
                                         "back\\slash",
                                         "line\nbreak",
                                         "-n",
                                         "\u6E2C\u91CF"};
  const std::string out = dir.File("args");

  platform::Result<platform::ProgramEnd> result = platform::SpawnAndWait(EchoArgsTo(out, args));

  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(result->exitCode, 0);
  EXPECT_EQ(SplitAtZeros(ReadFile(out)), args);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(Process, PassesArgumentsToProgramWithoutShell) {
  TempDir dir;
  const std::string out = dir.File("out");
  // printf gets "%s|" and the argument straight from argv; sh only redirects its output.
  platform::Result<platform::ProgramEnd> result = platform::SpawnAndWait(
      {"/bin/sh", "-c", "exec /usr/bin/printf \"$@\" > \"$0\"", out, "%s|", "a b", "$(x);y"});
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(ReadFile(out), "a b|$(x);y|");
}

struct EndCase {
  const char* name;
  std::vector<std::string> argv;
  bool started;
  int exitCode;
  int signal;
};

class ProcessEnd : public testing::TestWithParam<EndCase> {};

TEST_P(ProcessEnd, IsReported) {
  const EndCase& row = GetParam();
  platform::Result<platform::ProgramEnd> result = platform::SpawnAndWait(row.argv);
  ASSERT_EQ(result.ok(), row.started) << (result.ok() ? result->waitError : result.message());
  if (row.started) {
    EXPECT_EQ(result->exitCode, row.exitCode);
    EXPECT_EQ(result->signal, row.signal);
    EXPECT_EQ(result->waitError, "");
  } else {
    // Not started: no exit status (-1) and no signal (0) in the case's row, and no value.
    EXPECT_EQ(row.exitCode, -1);
    EXPECT_EQ(row.signal, 0);
    EXPECT_FALSE(result.message().empty());
    if (!row.argv.empty() && !row.argv[0].empty()) {
      EXPECT_NE(result.message().find(row.argv[0]), std::string::npos) << result.message();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Process, ProcessEnd,
    testing::Values(
        EndCase{"True", {"/bin/true"}, true, 0, 0}, EndCase{"False", {"/bin/false"}, true, 1, 0},
        EndCase{"FoundOnPath", {"sh", "-c", "exit 7"}, true, 7, 0},
        // A launcher's "not authorised" code is an exit code here, not a failed start.
        EndCase{"ExitCode126", {"/bin/sh", "-c", "exit 126"}, true, 126, 0},
        EndCase{"KilledBySignal", {"/bin/sh", "-c", "kill -TERM $$"}, true, -1, SIGTERM},
        EndCase{"MissingPath", {"/nonexistent/antcorr-program"}, false, -1, 0},
        EndCase{"MissingOnPath", {"antcorr-no-such-program"}, false, -1, 0},
        EndCase{"Folder", {"/tmp"}, false, -1, 0},
        EndCase{"NotExecutable", {"/etc/hostname"}, false, -1, 0},
        EndCase{"EmptyArgv", {}, false, -1, 0}, EndCase{"EmptyProgram", {""}, false, -1, 0},
        // It could not reach the program unchanged.
        EndCase{"ZeroByteInArgument", {"/bin/true", std::string("a\0b", 3)}, false, -1, 0}),
    [](const auto& row) { return std::string(row.param.name); });

void OnAlarm(int) {}

TEST(Process, WaitsThroughInterruptingSignals) {
  // Signals without SA_RESTART make waitpid fail with EINTR while the child still runs.
  struct sigaction action = {};
  action.sa_handler = OnAlarm;
  struct sigaction old = {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &old), 0);
  itimerval timer = {{0, 5000}, {0, 5000}};
  itimerval oldTimer = {};
  ASSERT_EQ(setitimer(ITIMER_REAL, &timer, &oldTimer), 0);

  platform::Result<platform::ProgramEnd> result =
      platform::SpawnAndWait({"/bin/sh", "-c", "sleep 0.2; exit 3"});

  setitimer(ITIMER_REAL, &oldTimer, nullptr);
  sigaction(SIGALRM, &old, nullptr);
  ASSERT_TRUE(result.ok()) << result.message();
  EXPECT_EQ(result->exitCode, 3) << result->waitError;
}

TEST(Process, ChildGetsDefaultSigpipeAndNoInheritedFiles) {
  TempDir dir;
  const std::string out = dir.File("status");
  // An fd the host left open without close-on-exec, and an ignored SIGPIPE, as a host with
  // sockets has: the child must see neither.
  int fd = open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 3);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction old = {};
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &old), 0);

  const std::string script = "grep SigIgn /proc/$$/status > \"$0\"; if [ -e /proc/$$/fd/" +
                             std::to_string(fd) + " ]; then echo inherited >> \"$0\"; fi";
  platform::Result<platform::ProgramEnd> result =
      platform::SpawnAndWait({"/bin/sh", "-c", script, out});

  sigaction(SIGPIPE, &old, nullptr);
  close(fd);
  ASSERT_TRUE(result.ok()) << result.message();
  std::string status = ReadFile(out);
  EXPECT_EQ(status.find("inherited"), std::string::npos);
  // SigIgn is a hex mask; SIGPIPE (13) is bit 12.
  size_t colon = status.find(':');
  ASSERT_NE(colon, std::string::npos) << status;
  unsigned long long mask = std::stoull(status.substr(colon + 1), nullptr, 16);
  EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << status;
}

TEST(Process, DetachedProgramRunsOnAfterSpawnReturns) {
  TempDir dir;
  const std::string go = dir.File("go");
  const std::string done = dir.File("done");
  // The child waits for a file that is only made after SpawnDetached returned; it gives up
  // after a while so that a broken SpawnDetached fails the test instead of hanging it.
  const std::string script =
      "i=0; while [ ! -e \"$0\" ]; do i=$((i+1)); [ $i -gt 2000 ] && { echo gave-up > \"$1\"; "
      "exit 1; }; sleep 0.01; done; echo ran > \"$1\"";
  const platform::Result<> spawned = platform::SpawnDetached({"/bin/sh", "-c", script, go, done});
  ASSERT_TRUE(spawned.ok()) << spawned.message();
  testsupport::WriteFile(go, "");
  for (int i = 0; i < 3000 && ReadFile(done) != "ran\n"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(ReadFile(done), "ran\n");
}

TEST(Process, DetachedProgramThatCannotStartIsAnError) {
  const platform::Result<> missing = platform::SpawnDetached({"/nonexistent/antcorr-program", "x"});
  EXPECT_FALSE(missing.ok());
  const std::string error = missing.ok() ? std::string() : missing.message();
  EXPECT_NE(error.find("/nonexistent/antcorr-program"), std::string::npos) << error;
  const platform::Result<> empty = platform::SpawnDetached({});
  EXPECT_FALSE(empty.ok());
  EXPECT_FALSE(empty.ok() || empty.message().empty());
}

// Replacing the running program succeeds only by not returning; what is left to test in the
// test's own process is the refusal, which must leave the process running with a reason.
TEST(Process, ProgramThatCannotReplaceTheRunningOneIsAnError) {
  const platform::Result<> missing = platform::ReplaceProcess({"/nonexistent/antcorr-program"});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message(), "/nonexistent/antcorr-program: No such file or directory");
  const platform::Result<> zero = platform::ReplaceProcess({"/bin/sh", std::string("a\0b", 3)});
  ASSERT_FALSE(zero.ok());
  EXPECT_NE(zero.message().find("zero byte"), std::string::npos) << zero.message();
  EXPECT_FALSE(platform::ReplaceProcess({}).ok());
}

TEST(Process, ExecutableDirIsTheFolderOfTheRunningProgram) {
  std::string dir = platform::ExecutableDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(std::filesystem::equivalent(dir, testsupport::ProgramsDir())) << dir;
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir) / "test_platform"));
}

}  // namespace
