// What the program says when the command line names no command it knows.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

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
