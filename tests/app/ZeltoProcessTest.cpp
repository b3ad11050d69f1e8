// The host program as a real process on an offscreen display: it loads the real module library
// with dlopen, runs its entry, and closes it through its close sequence when the host quits.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/Programs.h"
#include "support/TestSupport.h"
#include "support/Workspace.h"

namespace {

namespace fs = std::filesystem;

std::string ZeltoPath() {
  return (fs::path(testsupport::CliPath()).parent_path() / "zelto").string();
}

testsupport::CliRun RunZelto(const std::vector<std::string>& args) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return testsupport::RunInGroup(ZeltoPath(), args);
}

// The numbers of the nth (0-based) line "name: x,y wxh<rest>" of out.
bool Placement(const std::string& out, const std::string& name, int nth, int* x, int* y, int* w,
               int* h, std::string* rest) {
  const std::string head = name + ": ";
  size_t at = 0;
  for (int seen = 0;; ++seen) {
    at = out.find(head, at);
    if (at == std::string::npos) return false;
    if (at != 0 && out[at - 1] != '\n') {
      at += head.size();
      --seen;
      continue;
    }
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at + head.size(), end - at - head.size());
    at = end;
    if (seen != nth) continue;
    int used = 0;
    if (std::sscanf(line.c_str(), "%d,%d %dx%d%n", x, y, w, h, &used) != 4) return false;
    *rest = line.substr(static_cast<size_t>(used));
    return true;
  }
}

TEST(Zelto, LoadsTheModuleDocksItsWindowAndClosesItWhenQuitting) {
  const testsupport::ProgramWorkspace ws;
  const testsupport::CliRun r =
      RunZelto({"--root", ws.root, "--open-module", "--auto-answer", "--quit"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("module loaded: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("AntCorrCfg.so"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("help topic 0: kind 3, AntCorrCfg.dll, number 0, "
                       "アンテナ位相特性データ設定-メインヘルプ"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("WINDOWEDIT: 1"), std::string::npos) << r.out;

  // Docked: the document window stands beside the command window.
  int cx, cy, cw, ch, dx, dy, dw, dh;
  std::string rest;
  ASSERT_TRUE(Placement(r.out, "command window", 0, &cx, &cy, &cw, &ch, &rest)) << r.out;
  ASSERT_TRUE(Placement(r.out, "document window", 0, &dx, &dy, &dw, &dh, &rest)) << r.out;
  EXPECT_EQ(dx, cw + 4) << r.out;
  EXPECT_EQ(dy, 4) << r.out;
  EXPECT_EQ(rest, "") << r.out;  // not maximized while docked
  EXPECT_NE(r.out.find("part pane 2001: hidden"), std::string::npos) << r.out;

  // Quitting ran the module's close sequence: the demo store holds no import yet.
  EXPECT_NE(r.out.find("message box: 位相特性データをインポートしていません。"), std::string::npos)
      << r.out;
  // After the close the document window is maximized again and the part pane is back.
  ASSERT_TRUE(Placement(r.out, "document window", 1, &dx, &dy, &dw, &dh, &rest)) << r.out;
  EXPECT_EQ(rest, " maximized") << r.out;
  EXPECT_NE(r.out.find("part pane 2001: shown"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("quit refused"), std::string::npos) << r.out;
}

TEST(Zelto, WithoutAnyStoreTheInstallerSaysSoAndNoWindowOpens) {
  const testsupport::TempDir dir;
  const std::string root = dir.File("empty");
  fs::create_directories(root);
  const testsupport::CliRun r =
      RunZelto({"--root", root, "--open-module", "--auto-answer", "--quit"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("message box: アンテナデータがインストールされていません。"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("WINDOWEDIT: 0"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("command window:"), std::string::npos) << r.out;
}

TEST(Zelto, AModuleThatCannotBeLoadedIsReported) {
  const testsupport::ProgramWorkspace ws;
  const testsupport::CliRun r = RunZelto({"--root", ws.root, "--module", ws.root + "/none.so",
                                          "--open-module", "--auto-answer", "--quit"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.err.find("cannot load the module"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("message box: モジュールを読み込めません。"), std::string::npos) << r.out;
}

}  // namespace

TEST(Zelto, RunsAMenuCommandOfTheModuleAndEndsItsDialogBeforeQuitting) {
  struct Case {
    const char* name;
    const char* command;
    const char* message;  // a box the command shows, nullptr when none
  } cases[] = {
      {"management information", "32777", nullptr},
      {"online update without an update server", "32781",
       "message box: オンライン更新情報が取得できませんでした。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testsupport::ProgramWorkspace ws;
    const testsupport::CliRun r =
        RunZelto({"--root", ws.root, "--menu-command", c.command, "--auto-answer", "--quit"});
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(std::string("menu command ") + c.command + ": done"), std::string::npos)
        << r.out;
    if (c.message != nullptr) {
      EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
    // The dialog ended first; then the close sequence of the module's window ran.
    EXPECT_NE(r.out.find("part pane 2001: shown"), std::string::npos) << r.out;
  }
}
