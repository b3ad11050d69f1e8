// The online data update as the online update dialog runs it, on a demo workspace made by the
// real program: the download names the catalogue may give, the steps after the downloads with a
// real store, the real import and export, the stops when a save fails, and what the window
// says of each.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "host/MessageBox.h"
#include "host/Progress.h"
#include "model/AntennaStore.h"
#include "model/ConfigFolders.h"
#include "model/FixedText.h"
#include "modulewindow/DataUpdateFlow.h"
#include "platform/BoundedPath.h"
#include "support/FixturePaths.h"
#include "support/Programs.h"
#include "support/RecordingProgress.h"
#include "support/ScriptedMessageBox.h"
#include "support/TestSupport.h"
#include "support/Workspace.h"
#include "update/OnlineDataUpdate.h"

namespace {

namespace fs = std::filesystem;

bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string Texts(const testsupport::ScriptedMessageBox& mb) {
  std::string all;
  for (const auto& b : mb.Boxes()) all += "[" + b.text + "]";
  return all;
}

// What the stop messages after the reset say of the workspace, by how far the update came.
constexpr const char* kStateReset =
    "アンテナデータは既にインストール時のデータに戻されています（それまでの変更は失われました）。\n"
    "ダウンロードしたデータは取り込まれていません。\n"
    "原因を取り除いてから「更新」をもう一度実行すると復旧します。";
constexpr const char* kStateUpdate =
    "アンテナデータは既にインストール時のデータに戻されています（それまでの変更は失われました）。\n"
    "「アンテナ更新データ」(3.03)は取り込まれましたが、「位相特性データ」は取り込まれていません。\n"
    "原因を取り除いてから「更新」をもう一度実行すると復旧します。";
constexpr const char* kStateBoth =
    "アンテナデータは既にインストール時のデータに戻されています（それまでの変更は失われました）。\n"
    "「アンテナ更新データ」(3.03)と「位相特性データ」(1.06)は取り込まれましたが、カスタムフォルダ"
    "へは出力されていません。\n"
    "原因を取り除いてから「更新」をもう一度実行すると復旧します。";

// A demo workspace loaded as the main window holds it, with the two served files as if they
// had just been downloaded into the temporary folder.
struct DataUpdateSetup {
  testsupport::ProgramWorkspace pw;
  model::AntCorrState s;
  testsupport::ScriptedMessageBox mb;
  testsupport::RecordingProgress progress;
  update::GnssInfo catalogue;
  update::DataDownloads files;
  std::string temp = pw.root + "/Temp";

  DataUpdateSetup() {
    s.ws.root = pw.root;
    static_cast<void>(model::InitConfigPaths(s));
    const auto loaded = model::LoadStore(s, model::StoreSource::Working);
    EXPECT_TRUE(loaded.ok()) << loaded.message();
    fs::create_directories(temp);
    files.strJsimPath = temp + "/JSIM_ANT.001";
    files.strAntUpdatePath = temp + "/Update.ini";
    fs::copy_file(testsupport::SourceDir() + "/data/server/JSIM_ANT.001", files.strJsimPath);
    fs::copy_file(testsupport::SourceDir() + "/data/server/Update.ini", files.strAntUpdatePath);
    // The versions the catalogue gives for the two served files.
    catalogue.jsimAnt.version = "1.06";
    catalogue.antUpdate.version = "3.03";
  }

  std::string Slot(int kind) const { return std::string(model::FieldText(s.Slot(kind).version)); }
  // What a fresh load of the working store gives in slot kind.
  std::string StoredSlot(int kind) const {
    model::AntCorrState fresh;
    fresh.ws = s.ws;
    static_cast<void>(model::InitConfigPaths(fresh));
    const auto loaded = model::LoadStore(fresh, model::StoreSource::Working);
    EXPECT_TRUE(loaded.ok()) << loaded.message();
    return std::string(model::FieldText(fresh.Slot(kind).version));
  }
};

// Acts on the workspace as a step begins.
class StepHook : public update::IDataUpdateSteps {
 public:
  StepHook(update::DataUpdateStep at, std::function<void()> act) : at_(at), m_act(std::move(act)) {}
  void OnStep(update::DataUpdateStep step) override {
    seen_ += std::to_string(static_cast<int>(step));
    if (step == at_ && m_act) m_act();
  }
  std::string seen_;

 private:
  update::DataUpdateStep at_;
  std::function<void()> m_act;
};

// Another program saves the working store: the tables in hand are then out of date, and their
// next save is refused.
void SaveFromAnotherProgram(const std::string& root) {
  model::AntCorrState other;
  other.ws.root = root;
  static_cast<void>(model::InitConfigPaths(other));
  ASSERT_TRUE(model::LoadStore(other, model::StoreSource::Working).ok());
  other.dirty = model::kDirtyAntennas;
  const auto saved = model::SaveStore(other, "test");
  ASSERT_TRUE(saved.ok()) << saved.message();
}

}  // namespace

TEST(DataUpdateFlow, DownloadNamesStayInTheTemporaryFolder) {
  testsupport::TempDir dir;
  const std::string folder = dir.File("Temp");
  struct Case {
    const char* name;
    const char* jsim;
    const char* update;
    const char* jsimPath;    // under folder; null: refused
    const char* updatePath;  // under folder; null: refused
    update::DataUpdateStep refused;
  } cases[] = {
      {"plain names", "JSIM_ANT.001", "Update.ini", "JSIM_ANT.001", "Update.ini", {}},
      {"parent references", "../../x", "../y", "x", "y", {}},
      {"absolute path", "/etc/x", "/etc/y", "x", "y", {}},
      {"drive and folders", "C:\\x\\y", "D:z", "y", "z", {}},
      {"empty JSIM name", "", "Update.ini", nullptr, nullptr,
       update::DataUpdateStep::kJsimDownload},
      {"JSIM name is ..", "..", "Update.ini", nullptr, nullptr,
       update::DataUpdateStep::kJsimDownload},
      {"JSIM name is .", "a/.", "Update.ini", nullptr, nullptr,
       update::DataUpdateStep::kJsimDownload},
      {"UPDATE name is a folder", "JSIM_ANT.001", "sub/", nullptr, nullptr,
       update::DataUpdateStep::kAntUpdateDownload},
      {"UPDATE name empty", "JSIM_ANT.001", "", nullptr, nullptr,
       update::DataUpdateStep::kAntUpdateDownload},
      // Before, the second download replaced the first before the first was imported.
      {"same name twice", "JSIM_ANT.001", "JSIM_ANT.001", nullptr, nullptr,
       update::DataUpdateStep::kAntUpdateDownload},
      {"same last component", "a/data.txt", "b\\DATA.TXT", nullptr, nullptr,
       update::DataUpdateStep::kAntUpdateDownload},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    update::GnssInfo catalogue;
    catalogue.jsimAnt.fileName = c.jsim;
    catalogue.antUpdate.fileName = c.update;
    testsupport::ScriptedMessageBox mb;
    const auto r = update::PrepareDataDownloads(catalogue, folder);
    if (!r) modulewindow::TellDownloadFailed(r.code(), mb);
    if (c.jsimPath) {
      ASSERT_TRUE(r.ok()) << r.message();
      EXPECT_EQ(r->strJsimPath, folder + "/" + c.jsimPath);
      EXPECT_EQ(r->strAntUpdatePath, folder + "/" + c.updatePath);
      EXPECT_TRUE(mb.Boxes().empty()) << Texts(mb);
      continue;
    }
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.code(), c.refused);
    ASSERT_EQ(mb.Boxes().size(), 1u);
    EXPECT_EQ(mb.Boxes()[0].text, c.refused == update::DataUpdateStep::kJsimDownload
                                      ? modulewindow::kJsimNotDownloaded
                                      : modulewindow::kAntUpdateNotDownloaded);
    EXPECT_EQ(mb.Boxes()[0].flags, host::MB_ICONSTOP);
  }
}

TEST(DataUpdateFlow, CompleteRunImportsExportsAndDeletesTheDownloads) {
  DataUpdateSetup t;
  int refreshed = 0;
  StepHook steps(update::DataUpdateStep::kCatalogue, {});
  const auto r = modulewindow::ApplyDataUpdateAndTell(
      t.s, t.catalogue, t.files, t.mb, t.progress, [&refreshed] { ++refreshed; }, &steps);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(steps.seen_, "3456");
  EXPECT_EQ(refreshed, 1);
  ASSERT_EQ(t.mb.Boxes().size(), 1u) << Texts(t.mb);
  EXPECT_EQ(t.mb.Boxes()[0].text, modulewindow::kDataUpdateFinished);
  EXPECT_EQ(t.mb.Boxes()[0].flags, host::MB_ICONINFORMATION);
  EXPECT_FALSE(Exists(t.files.strJsimPath));
  EXPECT_FALSE(Exists(t.files.strAntUpdatePath));
  EXPECT_EQ(t.StoredSlot(3), "1.06");
  EXPECT_EQ(t.StoredSlot(4), "3.03");
  EXPECT_TRUE(Exists(t.pw.Custom() + "/antenna.ini"));
}

// The finished message of an update keeps its text; what the export warned of (here the PCV
// table files of colliding entry names written under other names) is in its details, one
// warning a line, as the result lists them.
TEST(DataUpdateFlow, FinishedMessageCarriesTheExportWarningsInItsDetails) {
  const struct {
    const char* name;
    const char* jsim;  // the downloaded phase-characteristic file; nullptr: the served one
    size_t warnings;   // at least this many
  } cases[] = {
      {"clean download", nullptr, 0},
      {"colliding entry names", "colliding_names.001", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DataUpdateSetup t;
    if (c.jsim != nullptr) {
      fs::copy_file(testsupport::FixturePath("exportpcv", c.jsim), t.files.strJsimPath,
                    fs::copy_options::overwrite_existing);
    }
    const auto r =
        modulewindow::ApplyDataUpdateAndTell(t.s, t.catalogue, t.files, t.mb, t.progress);
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(t.mb.Boxes().size(), 1u) << Texts(t.mb);
    EXPECT_EQ(t.mb.Boxes()[0].text, modulewindow::kDataUpdateFinished);
    EXPECT_EQ(t.mb.Boxes()[0].details, host::JoinDetails(r->warnings));
    if (c.warnings == 0) {
      EXPECT_EQ(r->warnings.size(), 0u) << r->strWarnings;
      EXPECT_EQ(t.mb.Boxes()[0].details, "");
      continue;
    }
    EXPECT_GE(r->warnings.size(), c.warnings) << r->strWarnings;
    std::string joined;
    for (const std::string& w : r->warnings) joined += (joined.empty() ? "" : "; ") + w;
    EXPECT_EQ(r->strWarnings, joined);
    EXPECT_NE(t.mb.Boxes()[0].details.find("AB/C1 is written as ABC1~2.pcv"), std::string::npos)
        << t.mb.Boxes()[0].details;
  }
}

TEST(DataUpdateFlow, ASaveThatFailsStopsBeforeTheExport) {
  struct Case {
    const char* name;
    update::DataUpdateStep at;
    std::string seen;   // the steps begun
    const char* state;  // what the box says the update had done
    const char* done;   // what the message says of it
  } cases[] = {
      {"import of the antenna update file", update::DataUpdateStep::kImportUpdate, "34",
       kStateReset, "ダウンロードしたファイルはどちらも取り込まれておらず"},
      {"import of the phase-characteristic file", update::DataUpdateStep::kImportJsim, "345",
       kStateUpdate, "「アンテナ更新データ」（3.03）は取り込んで保存しました"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataUpdateSetup t;
    int refreshed = 0;
    StepHook steps(c.at, [&t] { SaveFromAnotherProgram(t.pw.root); });
    const auto r = modulewindow::ApplyDataUpdateAndTell(
        t.s, t.catalogue, t.files, t.mb, t.progress, [&refreshed] { ++refreshed; }, &steps);
    // Before, the update went on to the export and reported completion over an unsaved import.
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.code().step, c.at);
    EXPECT_EQ(steps.seen_, c.seen);
    EXPECT_EQ(refreshed, 0);
    ASSERT_EQ(t.mb.Boxes().size(), 1u) << Texts(t.mb);
    EXPECT_NE(t.mb.Boxes()[0].text.find(model::WorkingStorePath(t.s.ws)), std::string::npos)
        << t.mb.Boxes()[0].text;
    EXPECT_EQ(t.mb.Boxes()[0].flags, host::MB_ICONSTOP);
    EXPECT_NE(r.message().find(model::WorkingStorePath(t.s.ws)), std::string::npos) << r.message();
    // Before, the stop said nothing of the reset that had already replaced the antenna data;
    // the window's details then told it in English.
    const std::string& text = t.mb.Boxes()[0].text;
    EXPECT_EQ(text.substr(text.size() - std::strlen(c.state)), c.state) << text;
    for (const char* said : {"既にインストール時のデータに戻して保存されています", c.done,
                             "update をもう一度実行すると復旧します"}) {
      EXPECT_NE(r.message().find(said), std::string::npos) << said << "\n" << r.message();
    }
    EXPECT_FALSE(Exists(t.pw.Custom() + "/antenna.ini"));
    // The tables were read anew from the store, so nothing is left to save.
    EXPECT_EQ(t.s.dirty, 0u);
    EXPECT_FALSE(t.s.storeMoved);
    EXPECT_EQ(t.Slot(3), t.StoredSlot(3));
    EXPECT_TRUE(Exists(t.files.strJsimPath));
  }
}

TEST(DataUpdateFlow, ARestoreThatCannotSaveStopsBeforeTheImports) {
  DataUpdateSetup t;
  sqlite3* db = nullptr;
  // Another program holds the store for writing while the restore wants to save.
  StepHook steps(update::DataUpdateStep::kRestore, [&] {
    ASSERT_EQ(sqlite3_open(model::WorkingStorePath(t.s.ws).c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  });
  const auto r =
      modulewindow::ApplyDataUpdateAndTell(t.s, t.catalogue, t.files, t.mb, t.progress, {}, &steps);
  if (db) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  // Before, the imports and the export followed a restore that had not been saved.
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.code().step, update::DataUpdateStep::kRestore);
  EXPECT_EQ(steps.seen_, "3");
  ASSERT_EQ(t.mb.Boxes().size(), 1u) << Texts(t.mb);
  EXPECT_NE(t.mb.Boxes()[0].text.find(model::WorkingStorePath(t.s.ws)), std::string::npos);
  EXPECT_EQ(t.s.dirty, 0u);
  EXPECT_FALSE(t.s.antennas.empty());
  EXPECT_FALSE(Exists(t.pw.Custom() + "/antenna.ini"));
}

TEST(DataUpdateFlow, StopsAndMessagesOfTheLaterSteps) {
  constexpr const char* kNotImported =
      "データ読込を中止しました。\nダウンロードした「位相特性データ」を取り込めないため、アンテナ"
      "データは変更されていません。\n\n";
  constexpr const char* kUpdateNotImported =
      "データ読込を中止しました。\nダウンロードした「アンテナ更新データ」を取り込めないため、アン"
      "テナデータは変更されていません。\n\n";
  struct Case {
    const char* name;
    std::function<void(DataUpdateSetup&)> arrange;
    update::DataUpdateStep step;
    std::function<std::vector<std::string>(const DataUpdateSetup&)> texts;
    std::string seen;  // the steps begun
    bool downloadsKept;
  } cases[] = {
      // Before, a download that could not be read stopped only after the reset.
      {"unreadable phase-characteristic file",
       [](DataUpdateSetup& t) {
         fs::remove(t.files.strJsimPath);
         fs::create_directory(t.files.strJsimPath);
       },
       update::DataUpdateStep::kJsimDownload,
       [&](const DataUpdateSetup& t) -> std::vector<std::string> {
         return {kNotImported + t.files.strJsimPath +
                 " を読み込めません: フォルダであり、通常のファイルではありません"};
       },
       "", true},
      {"unreadable antenna update file",
       [](DataUpdateSetup& t) {
         fs::remove(t.files.strAntUpdatePath);
         fs::create_directory(t.files.strAntUpdatePath);
       },
       update::DataUpdateStep::kAntUpdateDownload,
       [&](const DataUpdateSetup& t) -> std::vector<std::string> {
         return {kUpdateNotImported + t.files.strAntUpdatePath +
                 " を読み込めません: フォルダであり、通常のファイルではありません"};
       },
       "", true},
      {"office software absent", [](DataUpdateSetup& t) { t.s.vendorPresent = 0; },
       update::DataUpdateStep::kExport,
       [](const DataUpdateSetup&) -> std::vector<std::string> {
         return {"ＱＦＳ/ＱＤＳがインストールされていません。\nエクスポートを中止します。",
                 std::string("ＱＦＳ/ＱＤＳがインストールされていません。\n処理を中断しました。"
                             "\n\n") +
                     kStateBoth};
       },
       "3456", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataUpdateSetup t;
    c.arrange(t);
    const std::string storeBefore = testsupport::ReadFile(model::WorkingStorePath(t.s.ws));
    StepHook steps(update::DataUpdateStep::kCatalogue, {});
    const auto r = modulewindow::ApplyDataUpdateAndTell(t.s, t.catalogue, t.files, t.mb, t.progress,
                                                        {}, &steps);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.code().step, c.step) << r.message();
    EXPECT_EQ(steps.seen_, c.seen);
    const std::vector<std::string> texts = c.texts(t);
    ASSERT_EQ(t.mb.Boxes().size(), texts.size()) << Texts(t.mb);
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(t.mb.Boxes()[i].text, texts[i]);
    EXPECT_EQ(Exists(t.files.strJsimPath), c.downloadsKept);
    EXPECT_FALSE(Exists(t.pw.Custom() + "/antenna.ini"));
    if (c.seen.empty()) {
      EXPECT_EQ(testsupport::ReadFile(model::WorkingStorePath(t.s.ws)), storeBefore)
          << "a stop before the reset changed the store";
    }
  }
}

TEST(DataUpdateFlow, FailedDownloadsAreReportedByItem) {
  struct Case {
    const char* name;
    bool jsimFails;
    bool updateFails;
    const char* text;  // null: no message
    update::DataUpdateStep step;
  } cases[] = {
      {"both complete", false, false, nullptr, {}},
      {"JSIM failed", true, false, modulewindow::kJsimNotDownloaded,
       update::DataUpdateStep::kJsimDownload},
      {"UPDATE failed", false, true, modulewindow::kAntUpdateNotDownloaded,
       update::DataUpdateStep::kAntUpdateDownload},
      {"both failed: only the first is told", true, true, modulewindow::kJsimNotDownloaded,
       update::DataUpdateStep::kJsimDownload},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    update::TransferResult jsim;
    update::TransferResult antUpdate;
    if (c.jsimFails) jsim = update::TransferFail(update::TransferCode::Status, "status 404");
    if (c.updateFails) antUpdate = update::TransferFail(update::TransferCode::Network, "refused");
    testsupport::ScriptedMessageBox mb;
    const auto r = update::CheckDataDownloads(jsim, antUpdate);
    if (!r) modulewindow::TellDownloadFailed(r.code(), mb);
    if (!c.text) {
      EXPECT_TRUE(r.ok());
      EXPECT_TRUE(mb.Boxes().empty());
      continue;
    }
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.code(), c.step);
    ASSERT_EQ(mb.Boxes().size(), 1u);
    EXPECT_EQ(mb.Boxes()[0].text, c.text);
  }
}

TEST(DataUpdateFlow, GateFollowsTheComparedItems) {
  struct Case {
    const char* name;
    std::vector<int> older;  // items older than the catalogue
    std::vector<int> newer;  // items newer than the catalogue
    update::DataUpdateGate gate;
    unsigned flags;  // of the box shown
  } cases[] = {
      {"antenna data outstanding",
       {1, 2, 3},
       {},
       update::DataUpdateGate::kAsk,
       host::MB_OKCANCEL | host::MB_ICONQUESTION},
      {"all match",
       {},
       {},
       update::DataUpdateGate::kAsk,
       host::MB_OKCANCEL | host::MB_ICONQUESTION},
      {"configuration product older",
       {0, 1},
       {},
       update::DataUpdateGate::kConfigurationFirst,
       host::MB_ICONINFORMATION},
      {"vendor receiver.ini older",
       {4},
       {},
       update::DataUpdateGate::kConfigurationFirst,
       host::MB_ICONINFORMATION},
      {"newer JSIM data installed",
       {1},
       {2},
       update::DataUpdateGate::kAskNewerInstalled,
       host::MB_OKCANCEL | host::MB_ICONQUESTION | host::MB_DEFBUTTON2},
      {"newer antenna data installed",
       {},
       {1},
       update::DataUpdateGate::kAskNewerInstalled,
       host::MB_OKCANCEL | host::MB_ICONQUESTION | host::MB_DEFBUTTON2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    update::ComparedItems items{};
    for (int i : c.older) items[static_cast<size_t>(i)].differs = true;
    for (int i : c.newer) {
      items[static_cast<size_t>(i)].differs = true;
      items[static_cast<size_t>(i)].newer = true;
    }
    EXPECT_EQ(update::GateOf(items), c.gate);
    testsupport::ScriptedMessageBox mb;
    const bool go = modulewindow::AskDataUpdate(c.gate, mb);
    ASSERT_EQ(mb.Boxes().size(), 1u);
    EXPECT_EQ(mb.Boxes()[0].flags, c.flags);
    // Unanswered boxes take their default: OK for the plain question, Cancel otherwise.
    EXPECT_EQ(go, c.gate == update::DataUpdateGate::kAsk);
  }
}

// Before, a pristine store that could not be loaded left the tables empty yet clean, and the
// update went on to import into them.
TEST(DataUpdateFlow, APristineStoreThatCannotBeLoadedStopsBeforeTheImports) {
  DataUpdateSetup t;
  ASSERT_EQ(t.s.dirty, 0u);
  ASSERT_TRUE(fs::remove(model::PristineStorePath(t.s.ws)));
  StepHook steps(update::DataUpdateStep::kExport, {});
  const auto r =
      modulewindow::ApplyDataUpdateAndTell(t.s, t.catalogue, t.files, t.mb, t.progress, {}, &steps);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.code().step, update::DataUpdateStep::kRestore) << r.message();
  EXPECT_EQ(steps.seen_, "3");
  ASSERT_EQ(t.mb.Boxes().size(), 1u) << Texts(t.mb);
  EXPECT_NE(t.mb.Boxes()[0].text.find(model::WorkingStorePath(t.s.ws)), std::string::npos);
  EXPECT_EQ(t.mb.Boxes()[0].flags, host::MB_ICONSTOP);
  // The tables are those of the working store again.
  EXPECT_FALSE(t.s.antennas.empty());
  EXPECT_EQ(t.s.dirty, 0u);
  EXPECT_TRUE(Exists(t.files.strJsimPath));
  EXPECT_FALSE(Exists(t.pw.Custom() + "/antenna.ini"));
}

// Before, the failed export's message carried the custom folder's CP932 bytes as they were.
TEST(DataUpdateFlow, AFailedExportNamesTheCustomFolderInUtf8) {
  DataUpdateSetup t;
  // "カスタム" in CP932, a regular file where the folder should be.
  const std::string custom = t.pw.root + "/\x83\x4a\x83\x58\x83\x5e\x83\x80";
  testsupport::WriteFile(custom, "not a folder");
  ASSERT_TRUE(platform::CopyBounded(t.s.customDir, custom));
  ASSERT_TRUE(platform::CopyBounded(t.s.customAntennaIni, custom + "/antenna.ini"));
  const auto r = modulewindow::ApplyDataUpdateAndTell(t.s, t.catalogue, t.files, t.mb, t.progress);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.code().step, update::DataUpdateStep::kExport) << r.message();
  ASSERT_EQ(t.mb.Boxes().size(), 1u) << Texts(t.mb);
  std::string expected =
      "データ出力に失敗しました。\nカスタムフォルダへのアクセス許可を確認してください。\n\n[";
  expected += t.pw.root;
  expected += "/カスタム]\n\n";
  expected += kStateBoth;
  EXPECT_EQ(t.mb.Boxes()[0].text, expected);
  EXPECT_EQ(t.mb.Boxes()[0].flags, host::MB_ICONSTOP);
  EXPECT_EQ(testsupport::ReadFile(custom), "not a folder");
}
