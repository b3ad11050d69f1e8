// The automatic update against the scripted library and the settings-driven stand-in, on a
// demo workspace made by the real program: every branch, its messages, the reload, the work
// folder and the test-server switch.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "host/AntennaUpdateLibrary.h"
#include "host/MessageBox.h"
#include "model/AntennaStore.h"
#include "model/ConfigFolders.h"
#include "modulewindow/AutoUpdate.h"
#include "support/Programs.h"
#include "support/ScriptedAntennaUpdateLibrary.h"
#include "support/ScriptedMessageBox.h"
#include "support/TestSupport.h"
#include "support/Workspace.h"

namespace {

// Uses lstat, which does not follow a symbolic link, so a link left behind counts as existing even
// when its target is gone. A failed call of any kind gives false.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// One complete run environment: the demo workspace, the model state on it, the scripted boxes and
// a counter of list refreshes. The tests build a new one for each case, so boxes, counts and files
// of one case cannot reach the next.
struct AutoUpdateSetup {
  testsupport::ProgramWorkspace pw;
  model::AntCorrState s;
  testsupport::ScriptedMessageBox mb;
  int refreshed = 0;

  AutoUpdateSetup() {
    // The root has to be set first: InitConfigPaths and LoadStore receive only the state and find
    // the workspace through it.
    s.ws.root = pw.root;
    static_cast<void>(model::InitConfigPaths(s));
    const auto loaded = model::LoadStore(s, model::StoreSource::Working);
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor. After a failed load the case still goes on.
    EXPECT_TRUE(loaded.ok()) << loaded.message();
    // Emptied tables tell whether the run read the store anew.
    s.antennas.clear();
  }

  // The refresh callback captures this, so the setup must outlive the run. It only counts, which
  // lets a test tell one refresh from none or several.
  modulewindow::AutoUpdateRun Run(host::IAntennaUpdateLibrary& lib) {
    return modulewindow::RunAutoUpdate(s, lib, this, mb, [this] { ++refreshed; });
  }
  // Works only because the constructor emptied the antennas after its own load: entries found here
  // can only come from a later load, provided the demo store holds at least one antenna.
  bool Reloaded() const { return !s.antennas.empty(); }
};

}  // namespace

TEST(AutoUpdate, EveryBranchWithItsMessages) {
  constexpr unsigned kInfo = host::MB_ICONINFORMATION;
  constexpr unsigned kQuestion = host::MB_OKCANCEL | host::MB_ICONQUESTION;
  struct Shown {
    std::string text;
    unsigned flags;
  };
  // The rows fill these fields by position, so a new field must be added at the same place in
  // every row. The integers run in the order of declaration, up to the reason code.
  struct Case {
    const char* name;
    int oldQdsJsl, notFix, available;
    int answer;  // to the question
    // Read together once the update has been called. Result 1 is finished; result 0 with stop flag
    // 0 is stopped, and its reason 3 brings no reason message; result 0 with stop flag 1 is
    // failed, where the reason picks the message.
    int result, stopFlag, reasonCode;
    // The names of the library calls in order, joined by commas. With oldQdsJsl 1 the not-fixed
    // call must be absent, and after a cancelled question GnssAntennaUpdate must be absent.
    std::string calls;
    std::vector<Shown> boxes;
    modulewindow::AutoUpdateOutcome outcome;
    // True in every row where the question is shown, even when it is cancelled, and false in the
    // two rows that end as up to date.
    bool reloaded;
  } cases[] = {
      {"up to date",
       0,
       0,
       0,
       host::IDOK,
       1,
       0,
       6,
       "IsOldQDSJSL,IsGnssAntennaNotFix,IsGnssAntennaUpdate",
       {{modulewindow::kAutoUpToDate, kInfo}},
       modulewindow::AutoUpdateOutcome::kUpToDate,
       false},
      {"old office software skips the not-fixed test",
       1,
       1,
       0,
       host::IDOK,
       1,
       0,
       6,
       "IsOldQDSJSL,IsGnssAntennaUpdate",
       {{modulewindow::kAutoUpToDate, kInfo}},
       modulewindow::AutoUpdateOutcome::kUpToDate,
       false},
      {"not fixed asks even without an update",
       0,
       1,
       0,
       host::IDCANCEL,
       1,
       0,
       6,
       "IsOldQDSJSL,IsGnssAntennaNotFix,IsGnssAntennaUpdate",
       {{modulewindow::kAutoQuestion, kQuestion}},
       modulewindow::AutoUpdateOutcome::kCancelled,
       true},
      {"finished",
       1,
       0,
       1,
       host::IDOK,
       1,
       0,
       6,
       "IsOldQDSJSL,IsGnssAntennaUpdate,GnssAntennaUpdate",
       {{modulewindow::kAutoQuestion, kQuestion}, {modulewindow::kAutoFinished, kInfo}},
       modulewindow::AutoUpdateOutcome::kFinished,
       true},
      {"stopped",
       0,
       0,
       1,
       host::IDOK,
       0,
       0,
       3,
       "IsOldQDSJSL,IsGnssAntennaNotFix,IsGnssAntennaUpdate,GnssAntennaUpdate",
       {{modulewindow::kAutoQuestion, kQuestion},
        {modulewindow::kAutoStopped, host::MB_ICONEXCLAMATION}},
       modulewindow::AutoUpdateOutcome::kStopped,
       true},
      {"reason 6 shows nothing",
       0,
       0,
       1,
       host::IDOK,
       0,
       1,
       6,
       "IsOldQDSJSL,IsGnssAntennaNotFix,IsGnssAntennaUpdate,GnssAntennaUpdate",
       {{modulewindow::kAutoQuestion, kQuestion}},
       modulewindow::AutoUpdateOutcome::kFailed,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AutoUpdateSetup t;
    testsupport::ScriptedAntennaUpdateLibrary lib;
    lib.oldQdsJsl_ = c.oldQdsJsl;
    lib.notFix_ = c.notFix;
    lib.updateAvailable_ = c.available;
    lib.updateResult_ = c.result;
    lib.stopFlag_ = c.stopFlag;
    lib.reasonCode_ = c.reasonCode;
    // Queued before the run, because the question is asked and answered inside it. The up-to-date
    // rows never ask, so their answer stays unused.
    t.mb.Answer(c.answer);
    const modulewindow::AutoUpdateRun run = t.Run(lib);
    EXPECT_EQ(run.outcome, c.outcome);
    EXPECT_EQ(lib.CallNames(), c.calls);
    // Fatal, since the loop below indexes the shown boxes by the expected count.
    ASSERT_EQ(t.mb.Boxes().size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(t.mb.Boxes()[i].text, c.boxes[i].text) << i;
      EXPECT_EQ(t.mb.Boxes()[i].flags, c.boxes[i].flags) << i;
    }
    EXPECT_EQ(t.Reloaded(), c.reloaded);
    // Ties the refresh to the reload: exactly one when the store was read anew, none otherwise.
    EXPECT_EQ(t.refreshed, c.reloaded ? 1 : 0);
    // The library got the work folder as it stood, and the run removed it at its end.
    for (const auto& call : lib.Calls()) {
      // Calls recorded without a work folder have nothing to compare here.
      if (call.workFolder.empty()) continue;
      EXPECT_EQ(call.workFolder, t.pw.root + "/Temp/IKKATU/");
      // Taken from the call's own record, because by now the folder is expected to be gone.
      EXPECT_TRUE(call.folderExisted) << call.name;
      EXPECT_EQ(call.systemKind, 0);
    }
    // Asked without the trailing slash, so a plain file or a link left under that name would be
    // noticed too.
    EXPECT_FALSE(Exists(t.pw.root + "/Temp/IKKATU"));
  }
}

TEST(AutoUpdate, ReasonCodesGiveTheirStopMessages) {
  struct Case {
    int reason;
    // Searched for byte by byte within the message, so the leading space in the row for reason 3
    // is part of what must match.
    const char* says;  // part of the message; null: no message
  } cases[] = {
      {1, "バージョンが登録できませんでした。"},
      {2, "バージョンが古いままです。"},
      {3, " 一部のファイルが古いままです。"},
      {4, "インストールされているため更新できません。"},
      {5, "一部のファイルが古いままです。"},
      {0, nullptr},
      {6, nullptr},
      {7, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("reason " + std::to_string(c.reason));
    AutoUpdateSetup t;
    testsupport::ScriptedAntennaUpdateLibrary lib;
    lib.updateAvailable_ = 1;
    // Result 0 together with stop flag 1 leads to the failure branch, the one where the reason
    // code chooses the message.
    lib.updateResult_ = 0;
    lib.stopFlag_ = 1;
    lib.reasonCode_ = c.reason;
    // No answer is queued here. The expected failure can only come after the update call, so the
    // default answer must let the run past the question.
    const modulewindow::AutoUpdateRun run = t.Run(lib);
    EXPECT_EQ(run.outcome, modulewindow::AutoUpdateOutcome::kFailed);
    EXPECT_EQ(run.nReasonCode, c.reason);
    EXPECT_TRUE(t.Reloaded());
    // The question is always the first box. Reasons 1 to 5 add a second, while 0, 6 and 7 leave it
    // at one.
    ASSERT_EQ(t.mb.Boxes().size(), c.says ? 2u : 1u);
    if (c.says) {
      EXPECT_NE(t.mb.Boxes()[1].text.find(c.says), std::string::npos) << t.mb.Boxes()[1].text;
      EXPECT_EQ(t.mb.Boxes()[1].flags, host::MB_ICONSTOP);
    }
  }
}

TEST(AutoUpdate, TestServerSwitchIsOneOnlyForOne) {
  struct Case {
    const char* name;
    const char* ini;  // AutoUpdate.ini; null: none
    int testServer;
  } cases[] = {
      {"TEST_SERVER=1", "[DEBUG]\r\nTEST_SERVER=1\r\n", 1},
      {"TEST_SERVER=2", "[DEBUG]\r\nTEST_SERVER=2\r\n", 0},
      {"TEST_SERVER=0", "[DEBUG]\r\nTEST_SERVER=0\r\n", 0},
      {"no file", nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AutoUpdateSetup t;
    const std::string ini = t.pw.root + "/Config/AutoUpdate.ini";
    // A row without text needs the file to be absent, so one that the demo workspace may hold is
    // removed. The result of unlink is ignored because a missing file is just what is wanted.
    if (c.ini) {
      testsupport::WriteFile(ini, c.ini);
    } else {
      ::unlink(ini.c_str());
    }
    testsupport::ScriptedAntennaUpdateLibrary lib;
    // An available update and an OK make the run go through to the update call, so both calls that
    // are checked for the switch take place.
    lib.updateAvailable_ = 1;
    t.mb.Answer(host::IDOK);
    static_cast<void>(t.Run(lib));
    // Four calls are the two opening tests, IsGnssAntennaUpdate and GnssAntennaUpdate, so index 2
    // is the check for an update and index 3 the update itself. Both must be given the same
    // switch.
    ASSERT_EQ(lib.Calls().size(), 4u) << lib.CallNames();
    EXPECT_EQ(lib.Calls()[2].testServer, c.testServer);
    EXPECT_EQ(lib.Calls()[3].testServer, c.testServer);
  }
}

// Before, the stand-in answered "up to date" from a fixed default whatever the dialog found
// outdated, and reported an update it never carried out as finished.
TEST(AutoUpdate, SettingsStandInAnswersFromWhatIsOutdatedUnlessZeltoIniSays) {
  struct Case {
    const char* name;
    // The rows show the order of precedence: product gives reason 2, its files 3, data 5, and
    // product with data gives 2. Nothing outdated gives 6.
    host::OutdatedData outdated;  // as the dialog compares
    // Appended directly after the section header, so each line needs its own line end. A set value
    // wins over the comparison: bData with UpdateAvailable=0 ends as up to date with reason 6.
    const char* section;          // lines of [AntennaUpdate]
    modulewindow::AutoUpdateOutcome outcome;
    int reason;
  } cases[] = {
      {"nothing outdated, nothing set", {}, "", modulewindow::AutoUpdateOutcome::kUpToDate, 6},
      {"the product outdated", {.bProduct = true}, "", modulewindow::AutoUpdateOutcome::kFailed, 2},
      {"the product's files outdated",
       {.bProductFiles = true},
       "",
       modulewindow::AutoUpdateOutcome::kFailed,
       3},
      {"the data outdated", {.bData = true}, "", modulewindow::AutoUpdateOutcome::kFailed, 5},
      {"the product before the data",
       {.bProduct = true, .bData = true},
       "",
       modulewindow::AutoUpdateOutcome::kFailed,
       2},
      {"not fixed with nothing outdated",
       {},
       "NotFix=1\r\n",
       modulewindow::AutoUpdateOutcome::kFinished,
       6},
      {"update carried out",
       {},
       "UpdateAvailable=1\r\n",
       modulewindow::AutoUpdateOutcome::kFinished,
       6},
      {"set as not available beside outdated data",
       {.bData = true},
       "UpdateAvailable=0\r\n",
       modulewindow::AutoUpdateOutcome::kUpToDate,
       6},
      {"stopped",
       {},
       "NotFix=1\r\nUpdateResult=0\r\n",
       modulewindow::AutoUpdateOutcome::kStopped,
       6},
      {"failed with reason 4",
       {},
       "UpdateAvailable=1\r\nUpdateResult=0\r\nStopFlag=1\r\nReasonCode=4\r\n",
       modulewindow::AutoUpdateOutcome::kFailed,
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AutoUpdateSetup t;
    // Written before the library is built, so the case does not depend on whether the settings are
    // read at construction or at a call.
    testsupport::WriteFile(t.pw.root + "/Zelto.ini",
                           std::string("[Host]\r\nLegacyOs=0\r\n[AntennaUpdate]\r\n") + c.section);
    // The callback holds the row by reference, which is valid because library and run both end
    // within this pass of the loop.
    host::SettingsAntennaUpdateLibrary lib(t.s.ws, [&c] { return c.outdated; });
    t.mb.Answer(host::IDOK);
    const modulewindow::AutoUpdateRun run = t.Run(lib);
    EXPECT_EQ(run.outcome, c.outcome);
    EXPECT_EQ(run.nReasonCode, c.reason);
  }
}
