// The command line's error lines in the locale's language: English by default, Japanese under a
// Japanese message locale, from the catalogue beside the program.
#include <gtest/gtest.h>

#include "support/Programs.h"
#include "support/Workspace.h"

using testsupport::CliOptions;
using testsupport::CliRun;
using testsupport::RunCli;

TEST(MessagesCli, ErrorLineFollowsTheMessageLocale) {
  struct Case {
    const char* name;
    std::vector<std::string> env;
    std::string said;  // the error line after the workspace's path
  } cases[] = {
      {"CLocale",
       {"LC_ALL=C", "LANGUAGE="},
       ": no workspace there (create one with init-workspace)\n"},
      {"EnglishLanguage",
       {"LC_ALL=C.UTF-8", "LANGUAGE=en"},
       ": no workspace there (create one with init-workspace)\n"},
      // ja_JP.UTF-8 need not be generated: LANGUAGE chooses the messages of any locale but C.
      {"JapaneseLanguage",
       {"LC_ALL=C.UTF-8", "LANGUAGE=ja"},
       ": 作業フォルダがありません（init-workspace で作成してください）\n"},
      // The language of the messages alone; a C locale (the POSIX one) keeps its English.
      {"JapaneseLanguageUnderC",
       {"LC_ALL=C", "LANGUAGE=ja"},
       ": no workspace there (create one with init-workspace)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliOptions opt;
    opt.env = c.env;
    const CliRun r = RunCli({"--root", "/nonexistent/zelto", "list"}, opt);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, "antcorrcfg: /nonexistent/zelto" + c.said);
  }
}

// The system's error text came as question marks under a Japanese message locale: the C
// library gave it in the character set of the C character classes.
TEST(MessagesCli, SystemErrorTextIsJapaneseAndReadable) {
  CliOptions opt;
  opt.env = {"LC_ALL=C.UTF-8", "LANGUAGE=ja"};
  const testsupport::ProgramWorkspace demo;
  const CliRun r = RunCli({"--root", demo.root, "import-jsim", "/nonexistent/JSIM_ANT.001"}, opt);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("そのようなファイルやディレクトリはありません"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('?'), std::string::npos) << r.err;
}
