// What the program says when the command line names no command it knows.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "support/FixturePaths.h"
#include "support/Programs.h"
#include "support/TestSupport.h"

using testsupport::CliRun;
using testsupport::RunCli;

namespace {

std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

}  // namespace

// An unknown command was answered with "A subcommand is required", not naming the word.
TEST(UsageCli, NamesTheUnknownWordAndTheCommands) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string said;  // the first line on stderr: this, then the commands
  } cases[] = {
      {"UnknownCommand", {"frobnicate"}, "antcorrcfg: unknown command 'frobnicate'"},
      {"UnknownCommandAfterRoot",
       {"--root", "/nonexistent/zelto", "lsit"},
       "antcorrcfg: unknown command 'lsit'"},
      {"UnknownCommandBeforeRoot",
       {"lsit", "--root", "/nonexistent/zelto"},
       "antcorrcfg: unknown command 'lsit'"},
      {"NoCommand", {}, "antcorrcfg: a command is required"},
      {"UnknownOptionWithoutCommand", {"--colour"}, "antcorrcfg: unknown option '--colour'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = RunCli(c.args);
    EXPECT_EQ(r.exitCode, 2) << Describe(r);
    EXPECT_EQ(r.out, "");
    const std::string first = r.err.substr(0, r.err.find('\n'));
    const std::string list = c.said + "; the commands are: ";
    ASSERT_EQ(first.rfind(list, 0), 0u) << first;
    std::set<std::string> named;
    std::istringstream in(first.substr(list.size()));
    for (std::string word; std::getline(in >> std::ws, word, ',');) named.insert(word);
    for (const char* command : {"init-workspace", "list", "show", "versions", "restore", "dump",
                                "import-jsim", "import-update", "export", "check-updates"}) {
      EXPECT_TRUE(named.count(command)) << command << " missing in " << first;
    }
    EXPECT_NE(r.err.find("antcorrcfg --help"), std::string::npos) << r.err;
  }
}

// Before, AntCorrCfgAux --help and make_store --help ended with the usage error 2.
TEST(UsageCli, EveryProgramsHelpEndsWithZeroAndAWrongLineWithTwo) {
  struct Case {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    int exitCode;
    const char* usage;  // what the usage begins with, on stdout for a help, else on stderr
  } cases[] = {
      {"antcorrcfg help", "antcorrcfg", {"--help"}, 0, ""},
      {"file mover help",
       "AntCorrCfgAux",
       {"--help"},
       0,
       "usage: AntCorrCfgAux SOURCE DESTINATION\n"},
      {"file mover short help",
       "AntCorrCfgAux",
       {"-h"},
       0,
       "usage: AntCorrCfgAux SOURCE DESTINATION\n"},
      {"file mover without arguments",
       "AntCorrCfgAux",
       {},
       2,
       "usage: AntCorrCfgAux SOURCE DESTINATION\n"},
      // Two arguments are always a source and a destination, which are checked.
      {"file mover help with a second argument", "AntCorrCfgAux", {"--help", "/tmp"}, 3, nullptr},
      {"store tool help", "make_store", {"--help"}, 0, "usage: make_store TABLES.json STORE\n"},
      {"store tool short help", "make_store", {"-h"}, 0, "usage: make_store TABLES.json STORE\n"},
      {"store tool without arguments",
       "make_store",
       {},
       2,
       "usage: make_store TABLES.json STORE\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = testsupport::RunInGroup(testsupport::ProgramsDir() + "/" + c.program, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << Describe(r);
    if (c.usage == nullptr) continue;
    const std::string& shown = c.exitCode == 0 ? r.out : r.err;
    EXPECT_EQ(shown.rfind(c.usage, 0), 0u) << Describe(r);
    EXPECT_GT(shown.size(), std::string(c.usage).size() + 80) << "the usage says what it does";
    EXPECT_EQ(c.exitCode == 0 ? r.err : r.out, "") << Describe(r);
  }
}
