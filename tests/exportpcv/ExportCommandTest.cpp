#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>

#include "ExportFixture.h"
#include "exportpcv/ExportCommand.h"
#include "modulewindow/ExportFlow.h"
#include "support/RecordingProgress.h"
#include "support/TreeSnapshot.h"

using namespace exportpcv;
using namespace exportpcvtest;
using testsupport::ReadFile;
using testsupport::RecordingProgress;

namespace {

const char* const kNoData = "エクスポートするデータが存在しません。";
const char* const kConfirm = "位相特性情報を出力します。\nよろしいですか？";
const char* const kInterrupted =
    "データ出力が中断されました。\n再度、位相特性情報を出力してください。";
const char* const kFinished = "データ出力が終了しました！";

std::string FailedText(const ExportWorkspace& w) {
  return "データ出力に失敗しました。\nカスタムフォルダへのアクセス許可を確認してください。\n\n[" +
         w.Custom() + "]";
}

// The exported mark of the entry named jsimName in s, or -1.
int ExportedMark(const model::AntCorrState& s, const char* jsimName) {
  for (const auto& e : s.jsimRecords) {
    if (model::FieldText(e.jsimName) == jsimName) return e.exported;
  }
  return -1;
}

bool HasExportMark(const model::AntCorrState& s) {
  return model::FieldText(s.Slot(model::kSlotPcvExport).name) == "PCVexport";
}

// Nothing of an export left beside the custom folder (only the vendor's Config is there).
std::vector<std::string> Beside(const ExportWorkspace& w) {
  return ExportWorkspace::Names(w.root + "/Vendor/Shared");
}

// The usual tables plus an entry that an earlier export already marked.
void OpenWithEarlierMark(ExportWorkspace& w, const char* pcvTable = "ABC-100.pcv") {
  const model::AntennaRecord imported = MakePcvAntenna(10003, "ABC-100", pcvTable);
  model::AntennaRecord vendor = MakeAntenna(7, "KVNGA10", "old GA10", "Korvane");
  model::SetFieldText(vendor.charCode, "KA");
  model::JsimPcvRecord earlier = WorkedEntry();
  model::SetFieldText(earlier.jsimName, "OLD-1");
  earlier.serial = 2;
  earlier.exported = 1;
  w.Open({imported, vendor, MakeAntenna(20001, "XYZ-9", "XYZ-9")}, {LinkOf(imported, "ABC-100")},
         {WorkedEntry(), earlier});
}

// Every way ExportPcv ends, so that a table of cases names the one it expects.
enum class Ended { kNothingToExport, kNotStarted, kFailed, kNotInstalled, kDone, kCancelled };

std::ostream& operator<<(std::ostream& os, Ended e) {
  static const char* const kNames[] = {"no data",       "not started", "failed",
                                       "not installed", "finished",    "cancelled"};
  return os << kNames[static_cast<int>(e)];
}

// Runs ExportPcv on w, silent unless silent is 0; *detail (optional) gets the failure's message
// or the finish's warnings.
Ended Export(ExportWorkspace& w, int silent, std::string* detail = nullptr) {
  // Not silent: the window's export, which asks and tells.
  const platform::Result<ExportDone, ExportCode> r =
      silent != 0 ? ExportPcv(w.state, w.progress)
                  : modulewindow::RunExport(w.state, w.mb, w.progress);
  if (r.ok()) {
    if (detail != nullptr) *detail = r->strWarnings;
    return r->outcome == ExportOutcome::kCancelled ? Ended::kCancelled : Ended::kDone;
  }
  if (detail != nullptr) *detail = r.message();
  switch (r.code()) {
    case ExportCode::kNoData:
      return Ended::kNothingToExport;
    case ExportCode::kNotStarted:
      return Ended::kNotStarted;
    case ExportCode::kFailed:
      return Ended::kFailed;
    case ExportCode::kNotInstalled:
      return Ended::kNotInstalled;
  }
  return Ended::kFailed;
}

std::string Describe(const ExportWorkspace& w, const std::string& detail) {
  std::string text = "detail: " + detail + "\nboxes:";
  for (const auto& b : w.mb.Boxes()) text += "\n  " + b.text;
  return text;
}

}  // namespace

TEST(ExportPcv, NothingToExportSaysSoWithoutAsking) {
  for (int silent : {0, 1}) {
    ExportWorkspace w;
    w.Open({MakeAntenna(7, "KVNGA10", "GA10"), MakeAntenna(20001, "XYZ-9", "XYZ-9")}, {}, {});
    EXPECT_EQ(Export(w, silent), Ended::kNothingToExport);
    if (silent) {
      EXPECT_TRUE(w.mb.Boxes().empty());
    } else {
      ASSERT_EQ(w.mb.Boxes().size(), 1u);
      EXPECT_EQ(w.mb.Boxes()[0].text, kNoData);
      EXPECT_EQ(w.mb.Boxes()[0].flags, host::MB_OK | host::MB_ICONEXCLAMATION);
    }
    EXPECT_FALSE(fs::exists(w.Stage()));
    EXPECT_FALSE(fs::exists(w.Custom()));
  }
}

TEST(ExportPcv, CancelAtTheQuestionWritesNothing) {
  ExportWorkspace w;
  w.OpenUsual();
  const auto before = testsupport::StoreRecords(w.Working());
  w.mb.Answer(host::IDCANCEL);
  // Before, a cancelled export was reported as finished.
  EXPECT_EQ(Export(w, 0), Ended::kCancelled);
  ASSERT_EQ(w.mb.Boxes().size(), 1u);
  EXPECT_EQ(w.mb.Boxes()[0].text, kConfirm);
  EXPECT_EQ(w.mb.Boxes()[0].flags, host::MB_OKCANCEL | host::MB_ICONQUESTION);
  EXPECT_FALSE(fs::exists(w.Stage()));
  EXPECT_FALSE(fs::exists(w.Custom()));
  EXPECT_TRUE(w.progress.Events().empty());
  EXPECT_TRUE(testsupport::SameRecords(testsupport::StoreRecords(w.Working()), before));
}

TEST(ExportPcv, StagedExportMovesEverythingThroughTheHelper) {
  ExportWorkspace w;
  w.OpenUsual();
  // What an interrupted export left in the staging folder is not carried along.
  testsupport::WriteFile(w.Stage() + "/stale.pcv", "from an earlier export");
  std::string detail;
  ASSERT_EQ(Export(w, 0, &detail), Ended::kDone) << Describe(w, detail);
  EXPECT_EQ(detail, "");

  // Only type 7 brings the vendor's table files along.
  EXPECT_EQ(ExportWorkspace::Names(w.Custom()),
            (std::vector<std::string>{"ABC-100.pcv", "DEF0007.tbl", "NGS0007.tbl", "antenna.ini",
                                      "ka.bmp"}));
  EXPECT_EQ(ReadFile(w.Custom() + "/DEF0007.tbl"), "table DEF0007.tbl\r\n");
  EXPECT_FALSE(fs::exists(w.Stage()));
  EXPECT_EQ(ExportWorkspace::Names(w.BinderTemp()), std::vector<std::string>{})
      << "the fresh staging folder is gone as well";
  EXPECT_EQ(Beside(w), (std::vector<std::string>{"Config", "CustomConfig"}));

  const platform::IniFile ini(w.Custom() + "/antenna.ini");
  EXPECT_EQ(ini.Document().SectionNames(),
            (std::vector<std::string>{"AntDatabaseInfo", "PhaseCorrTables", "AntennaGroup",
                                      "Custom", "FieldNav", "Korvane GA10", "ABC-100", "XYZ-9"}));
  EXPECT_EQ(ini.GetString("AntDatabaseInfo", "Version", ""), "6.31J");
  EXPECT_EQ(ini.GetString("Custom", "Ant1", ""), "Korvane GA10,default=0");
  EXPECT_EQ(ini.GetString("ABC-100", "PCVCorrTable", ""), "ABC-100.pcv");
  EXPECT_EQ(ini.GetString("ABC-100", "Freq", ""), "2");
  EXPECT_EQ(ini.GetString("XYZ-9", "Freq", ""), "1");

  ASSERT_EQ(w.mb.Boxes().size(), 2u);
  EXPECT_EQ(w.mb.Boxes()[1].text, kFinished);
  EXPECT_EQ(w.mb.Boxes()[1].flags, host::MB_OK);
  EXPECT_EQ(w.mb.Boxes()[1].details, "") << "nothing to warn of: a box without details";

  using E = RecordingProgress::Event;
  const auto& ev = w.progress.Events();
  ASSERT_EQ(ev.size(), 6u);
  EXPECT_EQ(ev[0].kind, E::kShow);
  EXPECT_EQ(ev[1].kind, E::kBegin);
  EXPECT_EQ(ev[1].value, 3);
  EXPECT_EQ(ev[1].message, "位相補正データエクスポート中");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ev[static_cast<size_t>(2 + i)].kind, E::kPos);
    EXPECT_EQ(ev[static_cast<size_t>(2 + i)].value, i + 1);
  }
  EXPECT_EQ(ev[5].kind, E::kHide);

  EXPECT_EQ(w.state.dirty, 0u);
  EXPECT_EQ(static_cast<int>(w.state.antennas[0].freq), 0) << "the tables keep their freq";
  const model::AntCorrState stored = w.Reloaded();
  EXPECT_EQ(ExportedMark(stored, "ABC-100"), 1);
  EXPECT_TRUE(HasExportMark(stored));
  EXPECT_EQ(model::FieldText(stored.antennas[1].sectionName), "Korvane GA10")
      << "the vendor antenna's new section is saved";
  EXPECT_EQ(std::string(stored.Slot(1).version), "6.31");
}

TEST(ExportPcv, LegacyExportWritesInPlaceWithoutExportMark) {
  ExportWorkspace w(true);
  w.OpenUsual();
  std::string detail;
  ASSERT_EQ(Export(w, 0, &detail), Ended::kDone) << Describe(w, detail);
  EXPECT_EQ(ExportWorkspace::Names(w.Custom()),
            (std::vector<std::string>{"ABC-100.pcv", "DEF0007.tbl", "NGS0007.tbl", "antenna.ini",
                                      "ka.bmp"}));
  EXPECT_FALSE(fs::exists(w.root + "/BinderTemp"));
  EXPECT_EQ(Beside(w), (std::vector<std::string>{"Config", "CustomConfig"}))
      << "the next content was switched in, nothing of it is left";
  ASSERT_EQ(w.mb.Boxes().size(), 2u);
  EXPECT_EQ(w.mb.Boxes()[1].text, kFinished);
  const model::AntCorrState stored = w.Reloaded();
  EXPECT_EQ(ExportedMark(stored, "ABC-100"), 1);
  EXPECT_FALSE(HasExportMark(stored));
}

// Before, the finished box of an export said nothing of the antennas whose antenna.ini entries
// name PCV table files that were never written. Its text stays the finished message; its
// details name each such antenna on a line of its own, as the warnings do one by one.
TEST(ExportPcv, FinishedBoxDetailsNameEachAntennaWithoutItsPhaseEntry) {
  for (const bool bLegacy : {false, true}) {
    SCOPED_TRACE(bLegacy ? "legacy" : "staged");
    ExportWorkspace w(bLegacy);
    const model::AntennaRecord imported = MakePcvAntenna(10003, "ABC-100", "ABC-100.pcv");
    // Both carry a phase table of the module, but no link leads to an entry.
    const model::AntennaRecord lost1 = MakePcvAntenna(10004, "GHI-300", "GHI-300.pcv");
    const model::AntennaRecord lost2 = MakePcvAntenna(10005, "JKL-400", "JKL-400.pcv");
    w.Open({imported, lost1, lost2}, {LinkOf(imported, "ABC-100")}, {WorkedEntry()});

    const platform::Result<ExportDone, ExportCode> r =
        modulewindow::RunExport(w.state, w.mb, w.progress);

    ASSERT_TRUE(r.ok()) << r.message();
    EXPECT_EQ(r->outcome, ExportOutcome::kFinished);
    const auto missing = [](const char* name, int type) {
      return std::string("the antenna ") + name + " (type " + std::to_string(type) +
             ") names the PCV table " + name +
             ".pcv, but no phase-characteristic entry is linked to it: no PCV table file is "
             "written for it, and its antenna.ini entry points at no file";
    };
    const std::vector<std::string> expected = {missing("GHI-300", 10004),
                                               missing("JKL-400", 10005)};
    EXPECT_EQ(r->warnings, expected);
    EXPECT_EQ(r->strWarnings, expected[0] + "; " + expected[1]);
    ASSERT_EQ(w.mb.Boxes().size(), 2u);
    EXPECT_EQ(w.mb.Boxes()[1].text, kFinished);
    EXPECT_EQ(w.mb.Boxes()[1].flags, host::MB_OK);
    EXPECT_EQ(w.mb.Boxes()[1].details, expected[0] + "\n" + expected[1]);
    EXPECT_TRUE(fs::exists(w.Custom() + "/ABC-100.pcv"));
    EXPECT_FALSE(fs::exists(w.Custom() + "/GHI-300.pcv"));
  }
}

// Thousands of antennas without their entries would make a details area no one reads: the box
// names the first hundred and counts the rest, while the export's warnings keep every one.
TEST(ExportPcv, FinishedBoxDetailsNameAHundredAntennasAndCountTheRest) {
  ExportWorkspace w(true);
  const model::AntennaRecord imported = MakePcvAntenna(10003, "ABC-100", "ABC-100.pcv");
  std::vector<model::AntennaRecord> antennas = {imported};
  for (int i = 0; i < 105; ++i) {
    const std::string name = "LOST-" + std::to_string(100 + i);
    antennas.push_back(MakePcvAntenna(11000 + i, name, name + ".pcv"));
  }
  w.Open(antennas, {LinkOf(imported, "ABC-100")}, {WorkedEntry()});

  const platform::Result<ExportDone, ExportCode> r =
      modulewindow::RunExport(w.state, w.mb, w.progress);

  ASSERT_TRUE(r.ok()) << r.message();
  ASSERT_EQ(r->warnings.size(), 105u);
  ASSERT_EQ(w.mb.Boxes().size(), 2u);
  EXPECT_EQ(w.mb.Boxes()[1].text, kFinished);
  EXPECT_EQ(w.mb.Boxes()[1].details, host::JoinDetails(r->warnings, 100));
  const std::string& details = w.mb.Boxes()[1].details;
  EXPECT_EQ(std::count(details.begin(), details.end(), '\n'), 100);
  EXPECT_NE(details.find("the antenna LOST-100 (type 11000)"), std::string::npos);
  EXPECT_NE(details.find("the antenna LOST-199 (type 11099)"), std::string::npos);
  EXPECT_EQ(details.find("LOST-200"), std::string::npos);
  EXPECT_EQ(details.substr(details.rfind('\n') + 1), "... and 5 more");
}

// A vendor table file already in the custom folder is the user's: the copy never replaces it,
// while the files the export writes itself are written anew.
TEST(ExportPcv, VendorTableFileAlreadyThereIsKept) {
  ExportWorkspace w(true);
  w.OpenUsual();
  testsupport::WriteFile(w.Custom() + "/DEF0007.tbl", "the user's own table\r\n");
  testsupport::WriteFile(w.Custom() + "/ABC-100.pcv", "an old PCV table\r\n");
  std::string detail;
  ASSERT_EQ(Export(w, 1, &detail), Ended::kDone) << detail;
  EXPECT_EQ(ReadFile(w.Custom() + "/DEF0007.tbl"), "the user's own table\r\n");
  EXPECT_EQ(ReadFile(w.Custom() + "/NGS0007.tbl"), "table NGS0007.tbl\r\n");
  EXPECT_EQ(ReadFile(w.Custom() + "/ABC-100.pcv").rfind(";GSI converted from", 0), 0u)
      << "the PCV table file is written anew";
}

// Types are ordered as signed 16-bit numbers: a type of 32768 or more (stored negative) first.
TEST(ExportPcv, AntennasAreWrittenInSignedTypeOrder) {
  ExportWorkspace w(true);
  const model::AntennaRecord imported = MakePcvAntenna(10003, "ABC-100", "ABC-100.pcv");
  w.Open({imported, MakeAntenna(-2, "HIGH", "HIGH"), MakeAntenna(7, "SEVEN", "SEVEN")},
         {LinkOf(imported, "ABC-100")}, {WorkedEntry()});
  std::string detail;
  ASSERT_EQ(Export(w, 1, &detail), Ended::kDone) << detail;
  const platform::IniFile ini(w.Custom() + "/antenna.ini");
  EXPECT_EQ(ini.GetString("Custom", "Ant1", ""), "HIGH,default=0");
  EXPECT_EQ(ini.GetString("Custom", "Ant2", ""), "SEVEN,default=0");
  EXPECT_EQ(ini.GetString("Custom", "Ant3", ""), "ABC-100,default=0");
  EXPECT_EQ(model::FieldText(w.state.antennas[0].rinexName), "ABC-100")
      << "the tables keep their order";
}

// How the start and the run of the helper end the export. A failure keeps every entry's mark
// as it was before; before, the marks of a move that never happened were saved as exported.
TEST(ExportPcv, HelperStartAndRunDecideTheResult) {
  struct Case {
    const char* name;
    const char* launcherBody;  // nullptr: no launcher
    bool bHelperMissing;
    bool bCustomIsFile;  // the helper cannot create the custom folder
    int silent;
    Ended result;
    const char* box;  // the last box; nullptr: the failure text; "" none
  } cases[] = {
      {"launcher that runs the helper", "exec \"$@\"", false, false, 0, Ended::kDone, kFinished},
      {"launcher refusing", "exit 126", false, false, 0, Ended::kNotStarted, kInterrupted},
      {"launcher not authorised", "exit 127", false, false, 0, Ended::kNotStarted, kInterrupted},
      {"refused silently", "exit 126", false, false, 1, Ended::kNotStarted, ""},
      {"helper missing", nullptr, true, false, 0, Ended::kNotStarted, kInterrupted},
      {"helper moves but staging folder stays", "\"$@\"\nmkdir -p \"$2\"", false, false, 0,
       Ended::kFailed, nullptr},
      {"helper leaves the files", nullptr, false, true, 0, Ended::kFailed, nullptr},
      {"helper leaves the files, silent", nullptr, false, true, 1, Ended::kFailed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportWorkspace w;
    const std::string launcher = c.launcherBody ? w.Script("launcher.sh", c.launcherBody) : "";
    fs::create_directories(w.root + "/no-programs");
    w.HostSettings(false, launcher, c.bHelperMissing ? w.root + "/no-programs" : "");
    OpenWithEarlierMark(w);
    if (c.bCustomIsFile) testsupport::WriteFile(w.Custom(), "a file, not a folder");

    std::string detail;
    EXPECT_EQ(Export(w, c.silent, &detail), c.result) << Describe(w, detail);
    if (c.box != nullptr && c.box[0] == '\0') {
      EXPECT_TRUE(w.mb.Boxes().empty());
    } else {
      ASSERT_FALSE(w.mb.Boxes().empty());
      EXPECT_EQ(w.mb.Boxes().back().text, c.box ? c.box : FailedText(w));
      EXPECT_EQ(w.mb.Boxes().back().flags, c.result == Ended::kDone ? host::MB_OK
                                           : c.result == Ended::kFailed
                                               ? host::MB_OK | host::MB_ICONSTOP
                                               : host::MB_OK | host::MB_ICONEXCLAMATION);
    }
    EXPECT_FALSE(fs::exists(w.Stage()));
    EXPECT_EQ(ExportWorkspace::Names(w.BinderTemp()), std::vector<std::string>{})
        << "emptied and removed";
    if (c.result != Ended::kDone) {
      EXPECT_FALSE(detail.empty());
    }

    const model::AntCorrState stored = w.Reloaded();
    const bool bDone = c.result == Ended::kDone;
    EXPECT_EQ(ExportedMark(stored, "ABC-100"), bDone ? 1 : 0);
    EXPECT_EQ(ExportedMark(w.state, "ABC-100"), bDone ? 1 : 0);
    EXPECT_EQ(ExportedMark(stored, "OLD-1"), 1) << "an earlier mark stays";
    EXPECT_EQ(HasExportMark(stored), bDone);
    if (c.result == Ended::kNotStarted) {
      EXPECT_FALSE(fs::exists(w.Custom() + "/antenna.ini"));
    }
  }
}

// Before, a file that could not be written was passed over and its entry counted as exported;
// on a legacy platform the files written before the failure stayed in the custom folder.
// (A staged antenna.ini that cannot be written is provoked through the real program, under a
// file-size limit: the fresh staging folder leaves nothing to put in its way.)
TEST(ExportPcv, FileThatCannotBeWrittenEndsWithResultTwo) {
  struct Case {
    const char* name;
    bool bLegacy;
    const char* blocked;  // made a folder in the custom folder before the export; nullptr: none
    bool bStageParentIsFile;
    const char* pcvTable;
  } cases[] = {
      {"staged PCV table file", false, nullptr, false, "sub/ABC-100.pcv"},
      {"staging folder cannot be made", false, nullptr, true, "ABC-100.pcv"},
      {"legacy PCV table file", true, "ABC-100.pcv", false, "ABC-100.pcv"},
      {"legacy antenna.ini", true, "antenna.ini", false, "ABC-100.pcv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportWorkspace w(c.bLegacy);
    OpenWithEarlierMark(w, c.pcvTable);
    testsupport::WriteFile(w.Custom() + "/vendor_own.tbl", "the vendor's own file");
    if (c.blocked) fs::create_directories(w.Custom() + "/" + c.blocked + "/inside");
    if (c.bStageParentIsFile) testsupport::WriteFile(w.root + "/BinderTemp", "a file");
    const auto customBefore = testsupport::SnapshotTree(w.Custom());

    std::string detail;
    EXPECT_EQ(Export(w, 0, &detail), Ended::kFailed) << Describe(w, detail);
    ASSERT_EQ(w.mb.Boxes().size(), 2u);
    EXPECT_EQ(w.mb.Boxes()[1].text, FailedText(w));
    EXPECT_EQ(w.mb.Boxes()[1].flags, host::MB_OK | host::MB_ICONSTOP);
    EXPECT_FALSE(detail.empty());

    const auto customAfter = testsupport::SnapshotTree(w.Custom());
    EXPECT_EQ(customAfter, customBefore) << "the custom folder is as it was; changed:"
                                         << testsupport::TreeDifference(customBefore, customAfter);
    EXPECT_EQ(Beside(w), (std::vector<std::string>{"Config", "CustomConfig"}));
    if (!c.bLegacy && !c.bStageParentIsFile) {
      EXPECT_EQ(ExportWorkspace::Names(w.BinderTemp()), std::vector<std::string>{})
          << "the staging folder is removed with all in it";
    }
    EXPECT_EQ(w.state.dirty, 0u) << "the store was saved";
    const model::AntCorrState stored = w.Reloaded();
    EXPECT_EQ(ExportedMark(stored, "ABC-100"), 0);
    EXPECT_EQ(ExportedMark(stored, "OLD-1"), 1);
    EXPECT_FALSE(HasExportMark(stored));
    if (!c.bStageParentIsFile) {
      EXPECT_EQ(model::FieldText(stored.antennas[1].sectionName), "Korvane GA10")
          << "what the export changed besides the marks is saved";
    }
  }
}

// Before, the marks were saved with the store and the export mark after the move in a write
// of its own: a failure (or a kill) between the two left entries marked exported in a store
// without the export mark. Each store here refuses one kind of record, as a full disk would.
// Tables the store refuses before the delivery stop the export: before, it delivered them and
// said it had finished, so the office software got data the store did not hold.
TEST(ExportPcv, MarksAndExportMarkAreSavedTogetherOrNotAtAll) {
  struct Case {
    const char* name;
    const char* refused;  // the condition on the new record that the store refuses
    const char* said;     // part of the detail
    bool bDelivered;
  } cases[] = {
      {"export mark refused", "NEW.type = 10004 AND substr(NEW.data, 1, 2) = x'0900'",
       "the export marks could not be saved", true},
      {"antennas refused before the delivery", "NEW.type = 10000",
       "the antenna data could not be saved", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportWorkspace w;
    OpenWithEarlierMark(w);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(w.Working().c_str(), &db), SQLITE_OK);
    const std::string trigger = "CREATE TRIGGER refuse BEFORE INSERT ON records WHEN " +
                                std::string(c.refused) +
                                " BEGIN SELECT RAISE(ABORT, 'no room'); END;";
    ASSERT_EQ(sqlite3_exec(db, trigger.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    std::string detail;
    EXPECT_EQ(Export(w, 1, &detail), c.bDelivered ? Ended::kDone : Ended::kFailed) << detail;
    EXPECT_NE(detail.find(c.said), std::string::npos) << detail;
    EXPECT_EQ(fs::exists(w.Custom() + "/ABC-100.pcv"), c.bDelivered);
    EXPECT_FALSE(fs::exists(w.Stage())) << "nothing staged is left";
    const model::AntCorrState stored = w.Reloaded();
    EXPECT_EQ(ExportedMark(stored, "ABC-100"), 0) << "no mark without the export mark";
    EXPECT_EQ(ExportedMark(stored, "OLD-1"), 1);
    EXPECT_FALSE(HasExportMark(stored));
    EXPECT_EQ(ExportedMark(w.state, "ABC-100"), c.bDelivered ? 1 : 0)
        << "the tables know what was delivered";
    EXPECT_NE(w.state.dirty, 0u) << "what was not saved still counts";
  }
}

TEST(ExportPcv, PathsWithShellCharactersReachTheHelperUnchanged) {
  ExportWorkspace w(false, "", "we ird \"q\" 'a' $(touch pwned); touch pwned2 `id`");
  const std::string launcher = w.Script("launcher.sh", "exec \"$@\"");
  w.HostSettings(false, launcher);
  w.OpenUsual();
  std::string detail;
  ASSERT_EQ(Export(w, 1, &detail), Ended::kDone) << detail;
  EXPECT_TRUE(fs::exists(w.Custom() + "/ABC-100.pcv"));
  EXPECT_FALSE(fs::exists(w.Stage()));
  for (const char* marker : {"pwned", "pwned2"}) {
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_FALSE(fs::exists(w.dir.File(marker)));
    EXPECT_FALSE(fs::exists(w.root + "/" + marker));
  }
}

TEST(ExportPcv, RefusesWithoutTheOfficeSoftware) {
  ExportWorkspace w;
  w.OpenUsual();
  w.state.vendorPresent = 0;
  std::string detail;
  EXPECT_EQ(Export(w, 0, &detail), Ended::kNotInstalled);
  EXPECT_TRUE(w.mb.Boxes().empty());
  EXPECT_FALSE(fs::exists(w.Stage()));
  EXPECT_FALSE(detail.empty());
}
