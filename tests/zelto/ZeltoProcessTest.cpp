// The host program as a real process on an offscreen display: it loads the real module library
// with dlopen, runs its entry, and closes it through its close sequence when the host quits.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "host_qt/FrameworkVersion.h"
#include "support/FixturePaths.h"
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

TEST(Zelto, AModuleBuiltAgainstAnotherFrameworkVersionIsRefused) {
  const testsupport::ProgramWorkspace ws;
  const testsupport::CliRun r =
      RunZelto({"--root", ws.root, "--module", ANTCORR_OTHER_FRAMEWORK_MODULE, "--open-module",
                "--auto-answer", "--quit"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  const std::string why = "the module was built against framework version " +
                          std::to_string(host_qt::kFrameworkVersion + 1) +
                          "; this host's framework is version " +
                          std::to_string(host_qt::kFrameworkVersion);
  EXPECT_NE(r.out.find("message box: モジュールを読み込めません。 / " +
                       std::string(ANTCORR_OTHER_FRAMEWORK_MODULE) + " / " + why),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
  // Nothing of the module ran: no help topics, no entry, no window.
  EXPECT_EQ(r.out.find("module loaded: "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("WINDOWEDIT"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("command window:"), std::string::npos) << r.out;
}

// The symbols of a library or program, one a line (nm -C): which is "defined" or "undefined"
// for its dynamic symbols (nm -D), "local" for every symbol it defines, its hidden ones too.
std::string Symbols(const std::string& file, const std::string& which) {
  std::vector<std::string> args = {
      "-C", which == "undefined" ? "--undefined-only" : "--defined-only", file};
  if (which != "local") args.insert(args.begin(), "-D");
  const testsupport::CliRun r = testsupport::RunInGroup("/usr/bin/nm", args);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  return r.out;
}

// One copy of the framework in the process: its classes are defined in the framework library
// alone, and the module and the host only refer to them.
TEST(FrameworkLibrary, DefinesTheClassesOnceAndTheModuleAndHostOnlyReferToThem) {
  const std::string bin = fs::path(ZeltoPath()).parent_path().string();
  const std::string framework = Symbols(ANTCORR_FRAMEWORK_LIBRARY, "defined");
  const std::string moduleDefined = Symbols(bin + "/AntCorrCfg.so", "defined");
  const std::string moduleUndefined = Symbols(bin + "/AntCorrCfg.so", "undefined");
  const std::string hostUndefined = Symbols(ZeltoPath(), "undefined");
  for (const char* symbol :
       {"vtable for host_qt::CZfxDialog", "typeinfo for host_qt::CZfxDialog",
        "typeinfo for host_qt::CZPrgDlg", "typeinfo for host_qt::CZSvyPartDocument",
        "typeinfo for host_qt::CZSvyFrameWnd", "host_qt::CZfxDialog::DoModal()",
        "host_qt::CQueuedProgress::staticMetaObject", "host_qt::ZltGetMainWnd(void*)"}) {
    SCOPED_TRACE(symbol);
    EXPECT_NE(framework.find(symbol), std::string::npos) << "defined in the framework";
  }
  for (const char* symbol :
       {"typeinfo for host_qt::CZPrgDlg", "typeinfo for host_qt::CZSvyFrameWnd",
        "host_qt::CZfxDialog::DoModal()", "host_qt::ZltGetMainWnd(void*)"}) {
    SCOPED_TRACE(symbol);
    EXPECT_NE(moduleUndefined.find(symbol), std::string::npos) << "referred to by the module";
  }
  EXPECT_NE(hostUndefined.find("host_qt::CZSvyFrameWnd::CZSvyFrameWnd("), std::string::npos)
      << "the host refers to the framework's frame";
  // Neither the module nor the host keeps a copy of its own of a framework class's vtable or
  // type information, not even a hidden one.
  for (const std::string& file : {bin + "/AntCorrCfg.so", ZeltoPath()}) {
    SCOPED_TRACE(file);
    const std::string own = Symbols(file, "local");
    EXPECT_EQ(own.find("typeinfo for host_qt::"), std::string::npos) << own;
    EXPECT_EQ(own.find("vtable for host_qt::"), std::string::npos) << own;
  }
  // The module defines nothing of the framework; it shows only its entry functions.
  EXPECT_EQ(moduleDefined.find("host_qt::"), std::string::npos) << moduleDefined;
  EXPECT_NE(moduleDefined.find("WINDOWEDIT"), std::string::npos) << moduleDefined;
  EXPECT_NE(moduleDefined.find("ZELTO_FRAMEWORK_VERSION"), std::string::npos) << moduleDefined;
  // The framework's own copies of the lower layers stay inside it: no other library or program
  // binds to them.
  for (const char* layer : {" host::", " platform::"}) {
    SCOPED_TRACE(layer);
    EXPECT_EQ(framework.find(layer), std::string::npos);
    EXPECT_EQ(moduleDefined.find(layer), std::string::npos);
  }
}

// Before, Qt aborted (exit 134) with its advice to reinstall the application.
TEST(Zelto, WithoutADisplaySaysWhatItNeedsAndEndsWithOne) {
  struct Case {
    const char* name;
    std::vector<std::string> env;  // what env(1) sets or unsets before zelto starts
    const char* said;              // the first line on stderr that is zelto's
  } cases[] = {
      {"no display named",
       {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"},
       "zelto: no display: neither DISPLAY nor WAYLAND_DISPLAY is set."},
      {"a display that cannot be reached",
       {"-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", "DISPLAY=:987"},
       "zelto: no window can be opened: the display could not be opened (DISPLAY=:987, "
       "WAYLAND_DISPLAY=(not set))."},
      {"a platform that does not exist",
       {"QT_QPA_PLATFORM=nosuch"},
       "zelto: no window can be opened: the Qt platform QT_QPA_PLATFORM=nosuch could not "
       "start"},
  };
  const testsupport::ProgramWorkspace ws;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.env;
    args.push_back(ZeltoPath());
    args.insert(args.end(), {"--root", ws.root, "--open-module", "--auto-answer", "--quit"});
    const testsupport::CliRun r = testsupport::RunInGroup("/usr/bin/env", args);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(("\n" + r.err).find(std::string("\n") + c.said), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("QT_QPA_PLATFORM=offscreen"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("xvfb-run"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Reinstalling"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("module loaded"), std::string::npos) << r.out;
  }
}

// Every option of the usage text is followed by what it does; the help needs no display.
TEST(Zelto, HelpDescribesEveryOption) {
  const testsupport::CliRun r = testsupport::RunInGroup(
      "/usr/bin/env",
      {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", ZeltoPath(), "--help"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  for (const char* option :
       {"--root DIR", "--module FILE", "--open-module", "--auto-answer", "--quit",
        "--screenshot FILE", "--menu-command ID", "--click-column N", "--select-row N",
        "--choose-file FILE", "--show-details", "-h, --help"}) {
    const std::string head = std::string("\n  ") + option + " ";
    const size_t at = r.out.find(head);
    ASSERT_NE(at, std::string::npos) << option << "\n" << r.out;
    const std::string line = r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
    // The description stands on the option's own line, after the blanks that align it.
    const size_t text = line.find_first_not_of(' ', 2 + std::string(option).size());
    ASSERT_NE(text, std::string::npos) << line;
    EXPECT_GE(line.size() - text, 10u) << line;
  }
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

// The finished message of an import with a warning stays up with its details open (the
// engine's warning, in Japanese); the quit closes it, and the close sequence runs after.
TEST(Zelto, ShowsAMessageWithItsDetailsOpenAndClosesItWhenQuitting) {
  const testsupport::ProgramWorkspace ws;
  const std::string file = testsupport::FixturePath("importpcv", "text_for_number.001");
  const testsupport::CliRun r =
      RunZelto({"--root", ws.root, "--choose-file", file, "--show-details", "--menu-command",
                "32771", "--auto-answer", "--quit"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  // In the order the run goes through them; the question before the import is answered.
  const std::string steps[] = {
      "file dialog: " + file + " chosen",
      "message box: 位相特性ファイルを取り込みます。よろしいですか？",
      "message box: データ取り込みが終了しました！",
      "message box details shown: " + file +
          ": 20 行目: エントリ ABC-100: 数値の位置に「abc」があります。",
      "message box closed: データ取り込みが終了しました！",
      "menu command 32771: done",
      "part pane 2001: shown",
  };
  size_t at = 0;
  for (const std::string& step : steps) {
    const size_t found = r.out.find(step, at);
    ASSERT_NE(found, std::string::npos) << step << "\n" << r.out;
    at = found + step.size();
  }
  // Only the finished message was kept up: the question was not.
  EXPECT_EQ(r.out.find("message box closed: 位相特性ファイル"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("quit refused"), std::string::npos) << r.out;
}
