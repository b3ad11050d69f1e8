#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#include "support/FixturePaths.h"
#include "support/Programs.h"
#include "support/TestSupport.h"
#include "support/TreeSnapshot.h"
#include "support/Workspace.h"

#if defined(__SANITIZE_ADDRESS__)
#define IMPORT_CLI_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IMPORT_CLI_ASAN 1
#endif
#endif

using testsupport::CliRun;
using testsupport::RunCli;

namespace {

std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

std::string Sample(const char* name) { return testsupport::SamplePath(name); }
std::string ImportFixture(const char* name) { return testsupport::FixturePath("importpcv", name); }

size_t Lines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Runs antcorrcfg with at most 1.5 GiB of memory, so that a program that reads a huge file into
// memory dies of it at once instead of taking the machine's memory. Under AddressSanitizer,
// whose shadow memory an address-space limit leaves no room for, the sanitizer's own limit on
// one allocation stands in for it. A child still running after a minute (a read that waits on
// a FIFO) is ended by SIGALRM, so that a hang fails the test instead of stopping the suite.
CliRun RunBounded(const std::vector<std::string>& args) {
  testsupport::TempDir io;
  const std::string outFile = io.File("out");
  const std::string errFile = io.File("err");
  std::string asan = "ASAN_OPTIONS=max_allocation_size_mb=1536";
  if (const char* options = std::getenv("ASAN_OPTIONS")) asan += std::string(":") + options;
  std::vector<char*> argv;
  const std::string path = testsupport::CliPath();
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
#if defined(IMPORT_CLI_ASAN)
    putenv(asan.data());
#else
    constexpr rlim_t kMemory = rlim_t{3} << 29;
    const rlimit lim{kMemory, kMemory};
    setrlimit(RLIMIT_AS, &lim);
#endif
    alarm(60);
    execve(path.c_str(), argv.data(), environ);
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  CliRun r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = testsupport::ReadFile(outFile);
  r.err = testsupport::ReadFile(errFile);
  return r;
}

// A demo workspace made by the program itself.
struct ImportWorkspace : testsupport::ProgramWorkspace {
  CliRun Run(std::vector<std::string> args) const {
    args.insert(args.end(), {"--root", root});
    return RunCli(args);
  }
  CliRun RunBounded(std::vector<std::string> args) const {
    args.insert(args.end(), {"--root", root});
    return ::RunBounded(args);
  }
  std::string Store() const { return testsupport::ReadFile(root + "/CommonData/GpsAntenna.mdb"); }
};

}  // namespace

TEST(ImportCli, SampleFilesImportAndSecondImportAddsNothing) {
  ImportWorkspace w;
  CliRun r = w.Run({"import-jsim", Sample("JSIM_ANT.001")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.out,
            Sample("JSIM_ANT.001") +
                ": 19 entries read, 11 antennas added, 8 antennas updated, 19 links added\n");
  EXPECT_EQ(r.err, "");

  r = w.Run({"import-jsim", Sample("JSIM_ANT.001")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.out.find("0 antennas added, 19 antennas updated, 0 links added"), std::string::npos)
      << r.out;

  r = w.Run({"import-update", Sample("Update.ini")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.out, Sample("Update.ini") +
                       ": 5 antenna sections read, 0 antennas added, 5 antennas updated\n");

  r = w.Run({"dump"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const nlohmann::json dump = nlohmann::json::parse(r.out);
  EXPECT_EQ(dump["antennas"].size(), 44u);
  EXPECT_EQ(dump["jsimRecords"].size(), 19u);
  EXPECT_EQ(dump["versions"][2]["version"], "1.05");
  EXPECT_EQ(dump["versions"][2]["issueDate"], "20240401");
  EXPECT_EQ(dump["versions"][3]["version"], "3.02");
  EXPECT_EQ(dump["versions"][7]["name"], "PCVimport");
  // The K-V antenna numbered 20001 by the first import took the type that Update.ini gives it.
  bool found = false;
  for (const auto& a : dump["antennas"]) {
    if (a["rinexName"] == "KVNGX50         NONE") {
      found = true;
      EXPECT_EQ(a["type"], 20050);
      EXPECT_EQ(a["pcvTable"], "KVNGX50_________NONE.pcv");
      EXPECT_EQ(a["positions"][0]["name"], "ｱﾝﾃﾅ底面");
      EXPECT_EQ(a["positionCount"], 2);
    }
  }
  EXPECT_TRUE(found);
}

TEST(ImportCli, UnreadableFilesExitOneWithoutTouchingTheStore) {
  ImportWorkspace w;
  const std::string before = w.Store();
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* cause;
  } cases[] = {
      {"missing JSIM file", {"import-jsim", w.root + "/none.001"}, "No such file or directory"},
      {"not a JSIM_ANT file",
       {"import-jsim", ImportFixture("header_missing_version.001")},
       "not a JSIM_ANT file: line 1 lacks VERSION="},
      {"first line too long",
       {"import-jsim", ImportFixture("header_too_long.001")},
       "line 1 is longer than 127 characters"},
      {"empty JSIM file", {"import-jsim", ImportFixture("empty.001")}, "the file is empty"},
      {"missing update file", {"import-update", w.root + "/none.ini"}, "No such file or directory"},
      {"update file is a folder", {"import-update", w.root}, "cannot read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = w.Run(c.args);
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Lines(r.err), 1u) << r.err;
    EXPECT_NE(r.err.find(c.args[1]), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
    EXPECT_EQ(w.Store(), before);
  }
}

TEST(ImportCli, ReadingStoppedAfterTheLastEntryIsReportedWithItsLine) {
  ImportWorkspace w;
  const CliRun r = w.Run({"import-jsim", ImportFixture("line_too_long_in_last_entry.001")});
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.out.find("2 entries read"), std::string::npos) << r.out;
  // The entry the long line cut short is reported too, before where reading stopped.
  EXPECT_EQ(Lines(r.err), 2u) << r.err;
  EXPECT_NE(r.err.find("warning"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 18: the entry DEF-200 has 3 of the 22 numbers"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("reading stopped at line 21"), std::string::npos) << r.err;
}

// Before, a file whose reading stopped at a long line before entries that follow was imported
// with exit 0, and the entries it never read were gone from the store; a file of only a header,
// or an error page for Update.ini, emptied the entries or cleared the update version. Now the
// import refuses them and changes nothing, naming the file, the line and the reason; its dry
// run still shows what was read and ends as the import does; diff compares and warns.
TEST(ImportCli, FilesThatWouldRemoveWhatWasNeverReadAreRefused) {
  struct Case {
    const char* name;
    const char* command;
    const char* fixture;
    const char* reason;  // after "antcorrcfg: nothing imported: FILE: "
  } cases[] = {
      {"reading stopped before entries that follow", "import-jsim", "line_too_long_in_entries.001",
       "line 21: reading stopped at this line, which is longer than 127 characters, before 1 "
       "entry that the rest of the file holds (at line 25); importing the file would remove it "
       "unread"},
      {"start line of the last entry too long", "import-jsim", "entry_start_line_too_long.001",
       "line 18: reading stopped at this line, which is longer than 127 characters, before 1 "
       "entry that the rest of the file holds (at line 18); importing the file would remove it "
       "unread"},
      {"only the header", "import-jsim", "only_header.001",
       "no entry follows the header at line 1; importing the file would empty the entry table"},
      {"only the header and the column definitions", "import-jsim", "only_header_and_columns.001",
       "no entry follows the header at line 1; importing the file would empty the entry table"},
      {"update file that is an HTML page", "import-update", "update_html_page.ini",
       "not an antenna update file: it holds neither a Version in [AntDatabaseInfo] nor an "
       "antenna section named through [AntennaGroup], and its line 1 is no ini line; importing "
       "it would only clear the update version"},
      {"update file without a version or an antenna that can be read", "import-update",
       "update_without_version_or_antennas.ini",
       "not an antenna update file: it holds neither a Version in [AntDatabaseInfo] nor an "
       "antenna section named through [AntennaGroup]; importing it would only clear the update "
       "version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = ImportFixture(c.fixture);
    const std::string refused = "antcorrcfg: nothing imported: " + file + ": " + c.reason + "\n";
    ImportWorkspace w;
    ASSERT_EQ(w.Run({"import-jsim", Sample("JSIM_ANT.001")}).exitCode, 0);
    // Every loading for a change writes the version file anew from what the store holds, so
    // that file is left out; the store and every other file are compared.
    const auto snapshot = [&w] {
      testsupport::TreeSnapshot t = testsupport::SnapshotTree(w.root);
      t.erase("CommonData/GpsAntenna.imd");
      return t;
    };
    const testsupport::TreeSnapshot before = snapshot();
    const auto changes = [&] { return testsupport::TreeDifference(before, snapshot()); };

    const CliRun real = w.Run({c.command, file});
    EXPECT_EQ(real.exitCode, 1) << Describe(real);
    EXPECT_EQ(real.out, "");
    ASSERT_GE(real.err.size(), refused.size()) << real.err;
    EXPECT_EQ(real.err.substr(real.err.size() - refused.size()), refused) << real.err;
    EXPECT_EQ(changes(), " (none)") << "the refused import saved";

    const CliRun dry = w.Run({c.command, "--dry-run", file});
    EXPECT_EQ(dry.exitCode, real.exitCode) << Describe(dry);
    EXPECT_EQ(dry.err, real.err);
    EXPECT_EQ(dry.out.rfind(file + ": ", 0), 0u) << dry.out;
    EXPECT_NE(dry.out.find("\ndry run: nothing was saved\n"), std::string::npos) << dry.out;

    const CliRun diff = w.Run({"diff", file});
    EXPECT_EQ(diff.exitCode, 0) << Describe(diff);
    EXPECT_NE(diff.err.find("antcorrcfg: warning: " + file + ": " + c.reason +
                            "; the import refuses it\n"),
              std::string::npos)
        << diff.err;
    EXPECT_EQ(changes(), " (none)");
  }
}

// Before, a FIFO made both imports wait for ever, and /dev/zero or a huge file was read whole
// into memory (std::bad_alloc under a memory limit, or a machine out of memory).
TEST(ImportCli, OnlyRegularFilesOfABoundedSizeAreRead) {
  ImportWorkspace w;
  const std::string before = w.Store();
  const std::string fifo = w.dir.File("pipe.001");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const std::string folder = w.dir.File("folder.001");
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << std::strerror(errno);
  // Sparse: 3 GiB that take no room, a header and then zero bytes.
  const std::string huge = w.dir.File("huge.001");
  testsupport::WriteFile(huge, "FILE=JSIM_ANT.001 VERSION=1.02 LAST_UPDATE=20200401\n");
  ASSERT_EQ(truncate(huge.c_str(), 3LL << 30), 0) << std::strerror(errno);
  struct Case {
    const char* name;
    std::string file;
    const char* cause;
  } cases[] = {
      {"a FIFO", fifo, "a FIFO, not a regular file"},
      {"a folder", folder, "a folder, not a regular file"},
      {"/dev/zero", "/dev/zero", "a character device, not a regular file"},
      {"a sparse file of 3 GiB", huge, "the file holds 3221225472 bytes, more than the"},
  };
  for (const char* command : {"import-jsim", "import-update"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(command) + ", " + c.name);
      const CliRun r = w.RunBounded({command, c.file});
      EXPECT_EQ(r.exitCode, 1) << Describe(r);
      EXPECT_EQ(r.out, "");
      // What, which file and why, on one line.
      const std::string start =
          "antcorrcfg: nothing imported: cannot read " + c.file + ": " + c.cause;
      EXPECT_EQ(r.err.substr(0, start.size()), start) << r.err;
      EXPECT_EQ(Lines(r.err), 1u) << r.err;
      EXPECT_EQ(w.Store(), before);
    }
  }
}

// Before, a "]" without its "[" in a column-title line was passed over: the columns after it
// moved one place, and every later number of the frequency landed one elevation off.
TEST(ImportCli, EveryClosingBracketOfATitleLineIsAColumn) {
  ImportWorkspace w;
  const CliRun r = w.Run({"import-jsim", ImportFixture("stray_bracket_in_titles.001")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const CliRun dump = w.Run({"dump"});
  ASSERT_EQ(dump.exitCode, 0) << Describe(dump);
  const nlohmann::json tables = nlohmann::json::parse(dump.out);
  ASSERT_EQ(tables["jsimRecords"].size(), 1u);
  // "[10]]": the stray column takes the fourth variation into 10 degrees again, so 15
  // degrees gets the fifth, and nothing is left for 90 degrees.
  const std::vector<double> l1 = {0.6, -0.4, 64.3, 0.0, 0.5,  1.4,  1.7,  1.9,  2.0,  1.9,  1.7,
                                  1.4, 1.0,  0.6,  0.2, -0.2, -0.5, -0.8, -1.0, -1.1, -1.2, 0.0};
  EXPECT_EQ(tables["jsimRecords"][0]["l1"].get<std::vector<double>>(), l1);
}

// Before, once an antenna had type 32767 the ordinary counter had no number left: the new
// antenna was dropped with a warning that every type number was in use.
TEST(ImportCli, NewAntennaIsNumberedWhenType32767IsTaken) {
  ImportWorkspace w;
  CliRun r = w.Run({"import-update", ImportFixture("type_32767.ini")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  r = w.Run({"import-jsim", ImportFixture("worked_example.001")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("1 antenna added"), std::string::npos) << r.out;
  const CliRun dump = w.Run({"dump"});
  ASSERT_EQ(dump.exitCode, 0) << Describe(dump);
  std::vector<std::pair<std::string, int>> found;
  const nlohmann::json tables = nlohmann::json::parse(dump.out);
  for (const auto& a : tables["antennas"]) {
    const std::string name = a["rinexName"];
    if (name == "ABC-100" || name == "MAXTYPE         NONE") found.emplace_back(name, a["type"]);
  }
  EXPECT_EQ(found, (std::vector<std::pair<std::string, int>>{{"MAXTYPE         NONE", 32767},
                                                             {"ABC-100", 10001}}));
}

namespace {

// A phase-characteristic file of the worked example's columns with `entries` entries, each
// with one continuation line more than a block holds: one warning per entry, about the line
// 18 + 9 * i. The 8 lines a block keeps give each frequency its 22 numbers (4 lines of L1, 3 of
// L2, all within bounds), so that the dropped line is all there is to say.
std::string JsimWithOverlongBlocks(int entries) {
  std::string text =
      "FILE=JSIM_ANT.001 VERSION=1.02 LAST_UPDATE=20200401\n"
      "\n"
      "ANTENNA ID\n"
      "   [north]    [east]      [up]                                 L1 Offset (mm)\n"
      "   [0]   [5]  [10]  [15]  [20]  [25]  [30]  [35]  [40]  [45]   L1 Phase at\n"
      "  [50]  [55]  [60]  [65]  [70]  [75]  [80]  [85]  [90]         Elevation (mm)\n"
      "   [north]    [east]      [up]                                 L2 Offset (mm)\n"
      "   [0]   [5]  [10]  [15]  [20]  [25]  [30]  [35]  [40]  [45]   L2 Phase at\n"
      "  [50]  [55]  [60]  [65]  [70]  [75]  [80]  [85]  [90]         Elevation (mm)\n";
  for (int i = 0; i < entries; ++i) {
    char start[96];
    std::snprintf(start, sizeof start, "LONG-%03d             SOK LONG BLOCK\n", i);
    text += start;
    text +=
        "       0.6      -0.4      64.3\n"
        "   0.0   0.5   1.0   1.4   1.7   1.9   2.0   1.9   1.7   1.4\n"
        "   1.0   0.6   0.2  -0.2  -0.5\n"
        "  -0.8  -1.0  -1.1  -1.2\n"
        "       0.3       0.2      60.1\n"
        "   0.0   0.4   0.8   1.1   1.3   1.4   1.4   1.3   1.1   0.8\n"
        "   0.5   0.2  -0.1  -0.4  -0.6  -0.8  -0.9  -1.0  -1.0\n"
        "       0.6      -0.4      64.3\n";
  }
  return text;
}

// An antenna update file naming `sections` antenna sections that have no Type: one warning
// per section.
std::string UpdateWithUntypedSections(int sections) {
  std::string text = "[AntDatabaseInfo]\nVersion=1.00\n[AntennaGroup]\nGroup1=Update1\n[Update1]\n";
  for (int i = 0; i < sections; ++i)
    text += "Ant" + std::to_string(i) + "=S" + std::to_string(i) + "\n";
  for (int i = 0; i < sections; ++i) {
    text += "[S" + std::to_string(i) + "]\nRINEXName=S" + std::to_string(i) + "\n";
  }
  return text;
}

// An antenna update file of `sections` sections, every other one without a Type and the others
// with a DCName too long for its field: two kinds of warning taking turns.
std::string UpdateWithTwoKindsOfWarning(int sections) {
  std::string text = "[AntDatabaseInfo]\nVersion=1.00\n[AntennaGroup]\nGroup1=Update1\n[Update1]\n";
  for (int i = 0; i < sections; ++i)
    text += "Ant" + std::to_string(i) + "=S" + std::to_string(i) + "\n";
  for (int i = 0; i < sections; ++i) {
    text += "[S" + std::to_string(i) + "]\nRINEXName=S" + std::to_string(i) + "\n";
    if (i % 2 == 1)
      text += "Type=" + std::to_string(400 + i) + "\nDCName=" + std::string(50, 'D') + "\n";
  }
  return text;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

}  // namespace

// A dry run prints what the import prints and changes nothing: no store, version file or lock
// file written, no time changed; the import that follows it still finds everything to do.
TEST(ImportCli, DryRunReportsAsTheImportDoesAndChangesNothing) {
  struct Case {
    const char* name;
    const char* command;
    std::string file;  // empty: made by the case in the workspace's temporary folder
    std::string content;
    int exitCode;
  } cases[] = {
      {"sample JSIM file", "import-jsim", Sample("JSIM_ANT.001"), "", 0},
      {"sample update file", "import-update", Sample("Update.ini"), "", 0},
      {"reading stopped at a long line of the last entry", "import-jsim",
       ImportFixture("line_too_long_in_last_entry.001"), "", 0},
      {"many warnings of one kind", "import-jsim", "", JsimWithOverlongBlocks(12), 0},
      {"update file with skipped sections", "import-update", "", UpdateWithUntypedSections(12), 0},
      {"not a JSIM_ANT file", "import-jsim", ImportFixture("header_missing_version.001"), "", 1},
      {"missing update file", "import-update", "/nonexistent/Update.ini", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    std::string file = c.file;
    if (file.empty()) {
      file = w.dir.File("input");
      testsupport::WriteFile(file, c.content);
    }
    const testsupport::TreeSnapshot before =
        testsupport::SnapshotTree(w.root, testsupport::SnapshotTimes::kCompared);
    const CliRun dry = w.Run({c.command, "--dry-run", file});
    EXPECT_EQ(testsupport::ChangesSince(before, w.root), "") << "the dry run changed the workspace";

    const CliRun real = w.Run({c.command, file});
    EXPECT_EQ(real.exitCode, c.exitCode) << Describe(real);
    EXPECT_EQ(dry.exitCode, real.exitCode) << Describe(dry);
    EXPECT_EQ(dry.err, real.err);
    EXPECT_EQ(dry.out, c.exitCode == 0 ? real.out + "dry run: nothing was saved\n" : real.out);
    if (c.exitCode == 0) {
      EXPECT_NE(testsupport::ChangesSince(before, w.root), "") << "the import itself saved";
    }
  }
}

// Before, a file that ran out of type numbers printed one warning per entry dropped (117,152
// lines for a large file); a kind said more than ten times now shows three and a count.
TEST(ImportCli, RepeatedWarningsAreShownAsAFewAndACount) {
  struct Case {
    const char* name;
    const char* command;
    std::string content;
    size_t lines;         // warning lines printed
    std::string summary;  // the last warning line; empty: every warning in full
  } cases[] = {
      {"ten runs of lines not read, each in full", "import-jsim", JsimWithOverlongBlocks(10), 10,
       ""},
      {"twelve runs of lines not read", "import-jsim", JsimWithOverlongBlocks(12), 4,
       "antcorrcfg: warning: ... and 9 more runs of continuation lines not read (lines 45, 54, "
       "63, 72, 81, ...)"},
      {"1,200 runs of lines not read", "import-jsim", JsimWithOverlongBlocks(1200), 4,
       "antcorrcfg: warning: ... and 1,197 more runs of continuation lines not read (lines 45, "
       "54, 63, 72, 81, ...)"},
      {"eleven sections skipped", "import-update", UpdateWithUntypedSections(11), 4,
       "antcorrcfg: warning: ... and 8 more antenna sections skipped (sections [S3], [S4], "
       "[S5], [S6], [S7], ...)"},
      // Each kind is counted on its own, its count line after its third warning.
      {"two kinds taking turns", "import-update", UpdateWithTwoKindsOfWarning(24), 8,
       "antcorrcfg: warning: ... and 9 more values cut to their fields (sections [S7], [S9], "
       "[S11], [S13], [S15], ...)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    const std::string file = w.dir.File("input");
    testsupport::WriteFile(file, c.content);
    const CliRun r = w.Run({c.command, file});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const std::vector<std::string> lines = SplitLines(r.err);
    ASSERT_EQ(lines.size(), c.lines) << r.err;
    // The first ones stay in full, with the file and the line or section they name.
    EXPECT_EQ(lines[0].rfind("antcorrcfg: warning: " + file + ": ", 0), 0u) << lines[0];
    if (c.summary.empty()) {
      EXPECT_EQ(r.err.find("more"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(lines.back(), c.summary);
    }
  }
}

// Before, an import that found every ordinary type number in use printed one warning per entry
// it could give no antenna; now three in full and one line counting the others.
TEST(ImportCli, EntriesBeyondTheTypeRangeAreCountedInOneLine) {
  ImportWorkspace w;
  // Antennas of every type from 10001 to 32767.
  std::string update =
      "[AntDatabaseInfo]\nVersion=1.00\n[AntennaGroup]\nGroup1=Update1\n[Update1]\n";
  for (int t = 10001; t <= 32767; ++t)
    update += "Ant" + std::to_string(t) + "=T" + std::to_string(t) + "\n";
  for (int t = 10001; t <= 32767; ++t) {
    update += "[T" + std::to_string(t) + "]\nType=" + std::to_string(t) + "\nRINEXName=T" +
              std::to_string(t) + "\n";
  }
  const std::string updateFile = w.dir.File("full.ini");
  testsupport::WriteFile(updateFile, update);
  CliRun r = w.Run({"import-update", updateFile});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);

  // 40 entries that the catalogue does not know: none can be numbered.
  std::string jsim = "FILE=JSIM_ANT.001 VERSION=1.02 LAST_UPDATE=20200401\n";
  for (int i = 0; i < 40; ++i)
    jsim += "FULL-" + std::to_string(100 + i) + "             SOK FULL\n";
  const std::string jsimFile = w.dir.File("full.001");
  testsupport::WriteFile(jsimFile, jsim);
  for (const bool dryRun : {true, false}) {
    SCOPED_TRACE(dryRun ? "dry run" : "import");
    r = dryRun ? w.Run({"import-jsim", "--dry-run", jsimFile}) : w.Run({"import-jsim", jsimFile});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_NE(r.out.find("40 entries read, 0 antennas added"), std::string::npos) << r.out;
    const std::vector<std::string> lines = SplitLines(r.err);
    ASSERT_EQ(lines.size(), 4u) << r.err;
    EXPECT_EQ(lines[0],
              "antcorrcfg: warning: FULL-100: no antenna made, because every type number from "
              "10001 to 32767 is in use");
    EXPECT_EQ(lines[3],
              "antcorrcfg: warning: ... and 37 more entries given no antenna: every type number "
              "of their range is in use (entries FULL-103, FULL-104, FULL-105, FULL-106, "
              "FULL-107, ...)");
  }
}

// Before, a file cut short, text where a number stands or an update file's stray line were
// imported without a word; now each is a warning naming the file and the line, in the dry run
// as in the import, and the store that the import writes is the one it wrote before.
TEST(ImportCli, FileFaultsArePrintedAsWarningsWithTheirLines) {
  struct Case {
    const char* name;
    const char* command;
    const char* fixture;
    const char* warning;  // after "antcorrcfg: warning: FILE: "
  } cases[] = {
      {"entry cut short", "import-jsim", "truncated_last_entry.001",
       "line 18: the entry ABC-100 has 22 of the 22 numbers its L1 columns define and 17 of the "
       "22 of L2; the missing ones stay 0"},
      {"text for a number", "import-jsim", "text_for_number.001",
       "line 20: the entry ABC-100: \"abc\" stands where a number should; read as 0"},
      {"entry name given again", "import-jsim", "duplicate_entry_name.001",
       "line 25: the entry name ABC-100 is given again (first at line 11); both are read"},
      {"offset beyond bounds", "import-jsim", "offset_beyond_bounds.001",
       "line 18: the entry ABC-100: its L2 up offset 312.5 mm is beyond 300.0 mm; read as it "
       "stands"},
      {"update Type as text", "import-update", "type_not_a_number.ini",
       "line 8: section [ANT1]: Type=12x is not a whole number; read as 12"},
      {"update line neither section nor key", "import-update", "line_neither_section_nor_key.ini",
       "line 11: \"this line is garbage\" is neither a [section] nor a key=value line; not read"},
      {"update last line ending in a carriage return", "import-update",
       "last_line_cr_without_line_feed.ini",
       "line 10: \"garbage\" is neither a [section] nor a key=value line; not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = ImportFixture(c.fixture);
    const std::string expected =
        "antcorrcfg: warning: " + file + ": " + std::string(c.warning) + "\n";
    ImportWorkspace w;
    const CliRun dry = w.Run({c.command, "--dry-run", file});
    EXPECT_EQ(dry.exitCode, 0) << Describe(dry);
    EXPECT_EQ(dry.err, expected);
    const CliRun real = w.Run({c.command, file});
    EXPECT_EQ(real.exitCode, 0) << Describe(real);
    EXPECT_EQ(real.err, expected);
  }
}
