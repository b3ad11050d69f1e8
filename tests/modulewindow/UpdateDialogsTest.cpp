// The management information and online update dialogs on the real widgets, against a real
// update server on 127.0.0.1: the catalogue fetches, the colours, the close check, the
// installer download and the online data update.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "HostFixture.h"
#include "host_qt/QtFileDialog.h"
#include "model/AntennaStore.h"
#include "modulewindow/InfDispDlg.h"
#include "modulewindow/OnlineDlg.h"
#include "modulewindow/Resources.h"
#include "platform/Cp932.h"
#include "support/FixturePaths.h"
#include "support/TestSupport.h"
#include "update/LocalServer.h"

namespace modulewindowtest {
namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

constexpr const char* kUser = "upduser";
constexpr const char* kPassword = "Secret-Pass-1";
constexpr unsigned kRed = host_qt::ColorRef(255, 0, 0);
constexpr unsigned kBlack = host_qt::ColorRef(0, 0, 0);
constexpr char kCatalogue[] = "/UpdateData/GNSSData/GnssInfo.xml";

constexpr char kMsgNoCatalogue[] = "オンライン更新情報が取得できませんでした。";
constexpr char kMsgAskDownload[] =
    "「Korvane GPS Configuration Update」をダウンロードします。\nよろしいですか？";
constexpr char kMsgAskDownloadNewer[] =
    "より新しいバージョンの「Korvane GPS Configuration Update」が\n既にインストールされています。\n"
    "ダウンロードしてよろしいですか？";
constexpr char kMsgCfgDownloaded[] =
    "ダウンロードが完了しました。\n「Korvane GPS Configuration Update」を実行して下さい。";
constexpr char kMsgCfgNotDownloaded[] =
    "「Korvane GPS Configuration Update」が\nダウンロードできませんでした。";
constexpr char kMsgCfgFirst[] = "「Korvane GPS Configuration Update」を先に行って下さい。";
constexpr char kMsgAskUpdate[] =
    "「位相特性データ」「アンテナ更新データ」を更新します。\nよろしいですか？";
constexpr char kMsgJsimNotDownloaded[] = "「位相特性データ」がダウンロードできませんでした。";
constexpr char kMsgUpdNotDownloaded[] = "「アンテナ更新データ」がダウンロードできませんでした。";
constexpr char kMsgUpdated[] = "「位相特性データ」「アンテナ更新データ」の\n更新が完了しました。";
constexpr char kMsgNoOfficeExport[] =
    "ＱＦＳ/ＱＤＳがインストールされていません。\nエクスポートを中止します。";
constexpr char kMsgNoOffice[] = "ＱＦＳ/ＱＤＳがインストールされていません。\n処理を中断しました。";
// What a stop after both imports says of the workspace (the served files are 2.10 and 1.02).
constexpr char kStateBoth[] =
    "\n\nアンテナデータは既にインストール時のデータに戻されています（それまでの変更は失われまし"
    "た）。\n「アンテナ更新データ」(2.10)と「位相特性データ」(1.02)は取り込まれましたが、カスタム"
    "フォルダへは出力されていません。\n原因を取り除いてから「更新」をもう一度実行すると復旧します"
    "。";
constexpr char kCloseQuestionEnd[] =
    "\nの更新が必要です。 オンライン更新を終了してよろしいですか？";

// Lets the requests the server holds under key go on; returns once the server has answered.
void Release(int port, const std::string& key) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::string request = "GET /release/" + key + " HTTP/1.0\r\n\r\n";
  ASSERT_EQ(send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  char buf[256];
  while (recv(fd, buf, sizeof buf, 0) > 0) {
  }
  close(fd);
}

// The installed side of a case: versions as the dialogs read them (CP932 = ASCII here).
struct Installed {
  std::string product = "3.12";  // the registry's product version; empty: not installed
  std::string antData = "6.29";  // slot 1
  std::string jsimName = "JSIM_ANT.001";
  std::string jsim = "1.02";       // slot 3
  std::string upd = "1.5";         // slot 4
  std::string receiver = "3.11";   // receiver.ini
  std::string vendorAnt = "6.29";  // vendor antenna.ini
  std::string customAnt = "6.29";  // slot 7
};

// The catalogue side: versions and where the three files are, relative to the server.
struct Published {
  std::string product = "3.12";
  std::string antenna = "6.29";
  std::string receiver = "3.11";
  std::string jsim = "1.02";
  std::string upd = "1.5";
  std::string cfgUrl = "/auth/files/Setup.exe";
  std::string jsimUrl = "/auth/files/JSIM_ANT.001";
  std::string updUrl = "/auth/files/Update.ini";
  std::string jsimFile = "JSIM_ANT.001";
  std::string updFile = "Update.ini";
};

class UpdateDialogsTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    server = std::make_unique<updatetest::LocalServer>(updatetest::LocalServer::Options{
        served.Path().string(), "", "", std::string(kUser) + ":" + kPassword});
    fs::create_directories(served.File("files"));
    fs::copy_file(testsupport::FixturePath("importpcv", "worked_example_crlf.001"),
                  served.File("files/JSIM_ANT.001"));
    fs::copy_file(testsupport::FixturePath("importpcv", "update_groups.ini"),
                  served.File("files/Update.ini"));
    WriteFile(served.File("files/Setup.exe"), "installer bytes");
    Settings("/auth");
  }

  // The module's settings: the server at base (a path on the local server).
  void Settings(const std::string& base) {
    const std::string path = ws.state.ws.ModuleSettingsPath();
    WriteFile(path, "[UpdateServer]\r\nBaseUrl=" + server->Url(base) + "\r\nUser=" + kUser +
                        "\r\nPassword=" + kPassword + "\r\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  }

  void Publish(const Published& p) {
    const auto item = [this](const char* tag, const std::string& version, const std::string& url,
                             const std::string& file) {
      return std::string("<") + tag + "><Version>" + version + "</Version><Url>" +
             server->Url(url) + "</Url><FileName>" + file + "</FileName></" + tag + ">\n";
    };
    WriteFile(served.File(std::string(kCatalogue).substr(1)),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AntennaPhaseCharacteristic>\n"
              "<Receiver><Version>" +
                  p.receiver + "</Version></Receiver>\n<Antenna><Version>" + p.antenna +
                  "</Version></Antenna>\n" + item("JSIM_ANT", p.jsim, p.jsimUrl, p.jsimFile) +
                  item("UPDATE", p.upd, p.updUrl, p.updFile) +
                  item("KorvaneCFGUpdate", p.product, p.cfgUrl, "Setup.exe") +
                  "</AntennaPhaseCharacteristic>\n");
  }

  // Opens the main window on an imported store with the installed versions of in.
  modulewindow::CMainDlg* OpenMain(const Installed& in) {
    // A case of a table starts from a fresh store.
    fs::remove(ws.Working());
    fs::remove(ws.Imd());
    SeedImported();
    fs::copy_file(ws.Working(), ws.Pristine(), fs::copy_options::overwrite_existing);
    if (!in.product.empty()) {
      std::ofstream(ws.state.ws.RegistryPath(), std::ios::app)
          << "\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{"
             "P}]\r\n\"DisplayName\"=\"Korvane GPS Configuration Update\"\r\n\"DisplayVersion\"=\""
          << in.product << "\"\r\n";
    }
    OpenHost();
    EXPECT_EQ(modulewindow::WindowEdit(&cmd), 1);
    modulewindow::CMainDlg* main = modulewindow::OpenMainDlg();
    if (main == nullptr) return nullptr;
    model::AntCorrState& s = main->State();
    WriteFile(s.receiverIni, "[RxDatabaseInfo]\r\nVersion=" + in.receiver + "J\r\n");
    WriteFile(s.antennaIni, "[AntDatabaseInfo]\r\nVersion=" + in.vendorAnt + "J\r\n");
    model::SetSlot(s.Slot(model::kSlotAntennaData), model::kSlotAntennaData, "ANTENNA", in.antData);
    model::SetSlot(s.Slot(model::kSlotJsim), model::kSlotJsim, in.jsimName, in.jsim);
    model::SetSlot(s.Slot(model::kSlotUpdate), model::kSlotUpdate, "UPDATE", in.upd);
    model::SetSlot(s.Slot(model::kSlotCustomAntennaIni), model::kSlotCustomAntennaIni, "CUSTOM",
                   in.customAnt);
    return main;
  }

  // Runs command (32777 or 32781) of main; hook drives the dialog once it is shown.
  template <class Dlg>
  int Run(modulewindow::CMainDlg* main, int command, const std::function<void(Dlg&)>& hook) {
    int shown = 0;
    host_qt::ScopedModalHook modal([&](host_qt::CZfxDialog& d) {
      ++shown;
      auto* dlg = dynamic_cast<Dlg*>(&d);
      ASSERT_NE(dlg, nullptr);
      hook(*dlg);
    });
    main->OnCommand(command);
    // The dialog fetches, shows and is driven while the events are served; then it closes.
    EXPECT_TRUE(WaitUntilIdle());
    return shown;
  }
  // Runs command id of d and serves the events until the transfers it started have ended.
  static void Command(modulewindow::CInfDispDlg& d, int id) {
    d.OnCommand(id);
    ASSERT_TRUE(QTest::qWaitFor([&d] { return d.IsIdle(); }, 60 * 1000));
  }

  int RunOnline(modulewindow::CMainDlg* main,
                const std::function<void(modulewindow::COnlineDlg&)>& hook) {
    return Run<modulewindow::COnlineDlg>(main, modulewindow::kCmdOnlineUpdate, hook);
  }

  // Before, the status line was cut after about two thirds of its text. Now the label either
  // holds its text on one line or wraps it into lines that its height holds.
  static void ExpectWholeText(host_qt::CZfxDialog& d, int id) {
    auto* label = qobject_cast<QLabel*>(d.GetDlgItem(id));
    ASSERT_NE(label, nullptr);
    const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
    if (needed <= label->contentsRect().width()) return;
    EXPECT_TRUE(label->wordWrap()) << needed << " > " << label->contentsRect().width();
    EXPECT_LE(label->heightForWidth(label->width()), label->height());
    EXPECT_LE(label->geometry().right(), d.Window()->width());
  }

  static unsigned TextColor(host_qt::CZfxDialog& d, int id) {
    const QColor c = d.GetDlgItem(id)->palette().color(QPalette::WindowText);
    return host_qt::ColorRef(static_cast<unsigned>(c.red()), static_cast<unsigned>(c.green()),
                             static_cast<unsigned>(c.blue()));
  }

  TempDir served;
  std::unique_ptr<updatetest::LocalServer> server;
};

// Shows up whenever a window of template 2704 (the waiting or progress window) is shown.
class ProgressWindowWatch : public QObject {
 public:
  explicit ProgressWindowWatch(std::function<void(QWidget*)> onShown)
      : m_onShown(std::move(onShown)) {
    qApp->installEventFilter(this);
  }
  ~ProgressWindowWatch() override { qApp->removeEventFilter(this); }
  int Shown() const { return shown_; }

 protected:
  bool eventFilter(QObject* obj, QEvent* ev) override {
    if (ev->type() == QEvent::Show && obj->isWidgetType()) {
      host_qt::CZfxDialog* d = host_qt::CZfxDialog::FromWidget(static_cast<QWidget*>(obj));
      if (d != nullptr && d->TemplateId() == modulewindow::kProgressDialog &&
          d->Window() == static_cast<QWidget*>(obj)) {
        ++shown_;
        if (m_onShown) m_onShown(static_cast<QWidget*>(obj));
      }
    }
    return false;
  }

 private:
  std::function<void(QWidget*)> m_onShown;  // gets the window shown
  int shown_ = 0;
};

}  // namespace

TEST_F(UpdateDialogsTest, ManagementInformationShowsThePartialMismatchLine) {
  struct Case {
    const char* name;
    Installed in;
    Published pub;
    bool line;
  } cases[] = {
      {"product current, vendor antenna.ini older, receiver equal",
       {.vendorAnt = "6.28"},
       {},
       true},
      {"product current, receiver.ini older", {.receiver = "3.10"}, {}, true},
      {"product older: no line whatever else differs",
       {.product = "3.11", .receiver = "3.10", .vendorAnt = "6.28"},
       {},
       false},
      {"installed antenna.ini newer, everything else equal", {.vendorAnt = "6.30"}, {}, false},
      {"all equal", {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    ws.AddVendor();
    Publish(c.pub);
    modulewindow::CMainDlg* main = OpenMain(c.in);
    ASSERT_NE(main, nullptr);
    host_qt::ScriptedMessageBoxResponder boxes;
    const int shown =
        Run<modulewindow::CInfDispDlg>(main, modulewindow::kCmdManagementInfo, [&](auto& d) {
          EXPECT_EQ(d.GetWindowText(), "管理情報");
          EXPECT_EQ(d.GetDlgItemText(modulewindow::kStatusLine),
                    c.line ? modulewindow::kMsgPartialMismatch : "");
          ExpectWholeText(d, modulewindow::kStatusLine);
          EXPECT_EQ(TextColor(d, modulewindow::kStatusLine), kRed);
          EXPECT_EQ(d.GetDlgItemText(modulewindow::kCfgInstalled), c.in.product);
          EXPECT_EQ(d.GetDlgItemText(modulewindow::kJsimLabel), "JSIM_ANT.001：");
          EXPECT_EQ(d.GetDlgItemText(modulewindow::kJsimInstalled), "1.02");
          EXPECT_EQ(d.GetDlgItemText(modulewindow::kUpdInstalled), "1.5");
          EXPECT_EQ(d.WaitingWindowsShown(), 0) << "a quick fetch shows no waiting window";
          EXPECT_FALSE(fs::exists((ws.root + "/Temp/GnssInfo.Xml"))) << "the catalogue is deleted";
        });
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(server->Hits("/auth/UpdateData/GNSSData/GnssInfo.xml") > 0, true);
  }
}

TEST_F(UpdateDialogsTest, OnlineUpdateColoursTheLatestColumnAndChecksBeforeClosing) {
  struct Case {
    const char* name;
    Installed in;
    Published pub;
    unsigned cfg, ant, jsim, upd;  // colours of 28002, 28003, 28005, 28008
    bool line;
    std::string closeList;  // empty: closing asks nothing
    const char* download;   // the download question
    bool downloadDefaultCancel;
  } cases[] = {
      {"all seven equal",
       {},
       {},
       kBlack,
       kBlack,
       kBlack,
       kBlack,
       false,
       "",
       kMsgAskDownload,
       false},
      {"only the product newer",
       {.product = "3.13"},
       {},
       kRed,
       kBlack,
       kBlack,
       kBlack,
       false,
       "",
       kMsgAskDownloadNewer,
       true},
      {"vendor antenna.ini older, product current",
       {.vendorAnt = "6.28"},
       {},
       kRed,
       kBlack,
       kBlack,
       kBlack,
       true,
       "「Korvane GPS Configuration Update」",
       kMsgAskDownload,
       false},
      {"receiver.ini older, product current",
       {.receiver = "3.10"},
       {},
       kRed,
       kBlack,
       kBlack,
       kBlack,
       true,
       "「Korvane GPS Configuration Update」",
       kMsgAskDownload,
       false},
      {"antenna data older",
       {.antData = "6.28"},
       {},
       kBlack,
       kRed,
       kBlack,
       kBlack,
       false,
       "「antenna.ini」",
       kMsgAskDownload,
       false},
      {"custom antenna.ini older",
       {.customAnt = "6.28"},
       {},
       kBlack,
       kRed,
       kBlack,
       kBlack,
       false,
       "「antenna.ini」",
       kMsgAskDownload,
       false},
      {"phase-characteristic slot without name and older",
       {.jsimName = "", .jsim = "1.01"},
       {},
       kBlack,
       kBlack,
       kRed,
       kBlack,
       false,
       "「位相特性データ」",
       kMsgAskDownload,
       false},
      {"named phase-characteristic data and update data older",
       {.jsim = "1.01", .upd = "1.4"},
       {},
       kBlack,
       kBlack,
       kRed,
       kRed,
       false,
       "「位相特性データ(JSIM_ANT.001)」\n「アンテナ更新データ(UPDATE.INI)」",
       kMsgAskDownload,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    ws.AddVendor();
    Publish(c.pub);
    modulewindow::CMainDlg* main = OpenMain(c.in);
    ASSERT_NE(main, nullptr);
    host_qt::ScriptedMessageBoxResponder boxes;
    boxes.Answer(host::IDCANCEL);  // the download question
    boxes.Answer(host::IDNO);      // the close question, when there is one
    bool bClosed = false;
    const int shown = RunOnline(main, [&](modulewindow::COnlineDlg& d) {
      EXPECT_EQ(d.GetWindowText(), "オンライン更新");
      EXPECT_EQ(TextColor(d, modulewindow::kCfgLatest), c.cfg);
      EXPECT_EQ(TextColor(d, modulewindow::kAntIniLatest), c.ant);
      EXPECT_EQ(TextColor(d, modulewindow::kJsimLatest), c.jsim);
      EXPECT_EQ(TextColor(d, modulewindow::kUpdLatest), c.upd);
      EXPECT_EQ(TextColor(d, modulewindow::kStatusLine), kRed);
      EXPECT_EQ(d.GetDlgItemText(modulewindow::kStatusLine),
                c.line ? modulewindow::kMsgPartialMismatch : "");
      ExpectWholeText(d, modulewindow::kStatusLine);
      EXPECT_EQ(d.GetDlgItemText(modulewindow::kCfgLatest), c.pub.product);
      EXPECT_EQ(d.GetDlgItemText(modulewindow::kAntIniLatest), c.pub.antenna);
      // Download, answered Cancel: nothing is fetched.
      Command(d, modulewindow::kDownloadButton);
      ASSERT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_EQ(boxes.Boxes()[0].text, c.download);
      EXPECT_EQ(boxes.Boxes()[0].defaultButton == "キャンセル", c.downloadDefaultCancel)
          << boxes.Boxes()[0].defaultButton;
      EXPECT_TRUE(d.IsEnabled());
      // Close: the question lists what is outstanding; No keeps the dialog.
      d.OnCommand(host_qt::kIdOk);
      bClosed = d.IsEnded();
    });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(server->Hits("/auth/files/Setup.exe"), 0);
    if (c.closeList.empty()) {
      EXPECT_EQ(boxes.Boxes().size(), 1u);
      EXPECT_TRUE(bClosed);
    } else {
      ASSERT_EQ(boxes.Boxes().size(), 2u);
      EXPECT_EQ(boxes.Boxes()[1].text, c.closeList + kCloseQuestionEnd);
      EXPECT_EQ(boxes.Boxes()[1].flags, host::MB_YESNO | host::MB_ICONSTOP | host::MB_DEFBUTTON2);
      EXPECT_FALSE(bClosed);
    }
  }
}

TEST_F(UpdateDialogsTest, AFailedOwnFetchStopsAndTheDialogIsNeverShown) {
  Publish({});
  modulewindow::CMainDlg* main = OpenMain({});
  ASSERT_NE(main, nullptr);
  Settings("/auth/nothing");  // every catalogue request gets 404
  host_qt::ScriptedMessageBoxResponder boxes;
  const int shown = RunOnline(main, [](modulewindow::COnlineDlg&) {});
  EXPECT_EQ(shown, 0) << "the dialog ends in its initialisation";
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, kMsgNoCatalogue);
  EXPECT_EQ(boxes.Boxes()[0].flags, host::MB_OK | host::MB_ICONSTOP);
  EXPECT_EQ(server->CredentialedHits("/auth/nothing"), 2)
      << "the base's fetch and the dialog's own";
  EXPECT_NE(modulewindow::OpenMainDlg(), nullptr);
}

TEST_F(UpdateDialogsTest, TheWaitingWindowAppearsOnlyAfterTheThreshold) {
  struct Case {
    const char* name;
    int thresholdMs;
    bool held;  // the server holds the catalogue until the waiting window shows, or the loop runs
    int windows;
  } cases[] = {
      {"held past a threshold of 0", 0, true, 1},
      {"held but released before an hour's threshold", 3600 * 1000, true, 0},
      {"answered at once", 3600 * 1000, false, 0},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    ws.AddVendor();
    Publish({});
    modulewindow::CMainDlg* main = OpenMain({});
    ASSERT_NE(main, nullptr);
    std::string key = "k";  // appended: GCC 12 at -O3 warns falsely about "k" + string
    key += std::to_string(++round);
    Settings(c.held ? "/hold/" + key + "/auth" : "/auth");
    main->SetWaitingThreshold(c.thresholdMs);
    const int port = server->Port();
    ProgressWindowWatch watch([&](QWidget*) { Release(port, key); });
    if (c.held && c.thresholdMs > 0) {
      // Runs while the fetch is held, from the events served as the dialog opens.
      QTimer::singleShot(0, qApp, [&] { Release(port, key); });
    }
    int windows = -1;
    const int shown =
        Run<modulewindow::CInfDispDlg>(main, modulewindow::kCmdManagementInfo,
                                       [&](auto& d) { windows = d.WaitingWindowsShown(); });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(windows, c.windows);
    EXPECT_EQ(watch.Shown(), c.windows);
  }
}

// Before: the refresh timer compared the installed versions with the dialog's catalogue while
// the fetch thread was still writing it.
TEST_F(UpdateDialogsTest, TheTimerReadsNoCatalogueWhileTheDialogsOwnFetchRuns) {
  Publish({});
  modulewindow::CMainDlg* main = OpenMain({});
  ASSERT_NE(main, nullptr);
  // The base's fetch goes through; the dialog's own is held until its waiting window shows.
  Settings("/auth/holdfrom/2/own");
  main->SetWaitingThreshold(0);
  const int port = server->Port();
  int ownWindows = 0;
  std::string latestAfterTimer = "not asked";
  ProgressWindowWatch watch([&](QWidget* window) {
    // The waiting window's parent is the dialog that waits.
    auto* d = dynamic_cast<modulewindow::COnlineDlg*>(
        host_qt::CZfxDialog::FromWidget(window->parentWidget()));
    if (d != nullptr && d->BaseCatalogue().bRead) {
      ++ownWindows;
      d->OnTimer(modulewindow::kRefreshTimer);  // the 2-second refresh, while the fetch is held
      latestAfterTimer = d->GetDlgItemText(modulewindow::kCfgLatest);
    }
    Release(port, "own");
  });
  host_qt::ScriptedMessageBoxResponder boxes;
  std::string latestShown;
  const int shown = RunOnline(main, [&](modulewindow::COnlineDlg& d) {
    latestShown = d.GetDlgItemText(modulewindow::kCfgLatest);
  });
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(boxes.Boxes().empty());
  EXPECT_EQ(ownWindows, 1);
  EXPECT_EQ(latestAfterTimer, "") << "the timer left the latest column alone";
  EXPECT_EQ(latestShown, "3.12");
}

TEST_F(UpdateDialogsTest, DownloadingTheInstaller) {
  Publish({.product = "3.13", .cfgUrl = "/hold/setup/auth/files/Setup.exe"});
  modulewindow::CMainDlg* main = OpenMain({});
  ASSERT_NE(main, nullptr);
  TempDir saveTo;
  std::vector<std::vector<std::string>> opened;
  bool bEnabledWhileDownloading = true;
  modulewindow::COnlineDlg* online = nullptr;
  const int port = server->Port();
  int progressWindows = 0;
  ProgressWindowWatch watch([&](QWidget*) {
    if (online == nullptr) return;  // a waiting window of the catalogue fetches
    ++progressWindows;
    bEnabledWhileDownloading = online->IsEnabled();
    Release(port, "setup");
  });
  host_qt::ScriptedMessageBoxResponder boxes;  // OK to every question
  int dialogs = 0;
  host_qt::ScopedFileDialogResponder files([&](QFileDialog& f) -> std::optional<std::string> {
    ++dialogs;
    EXPECT_EQ(f.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_FALSE(f.testOption(QFileDialog::DontConfirmOverwrite)) << "asks before overwriting";
    EXPECT_EQ(f.selectedFiles().value(0).section('/', -1).toStdString(), "Setup.exe");
    if (dialogs == 1) return std::nullopt;  // Cancel first
    return saveTo.File("Setup.exe");
  });
  const int shown = RunOnline(main, [&](modulewindow::COnlineDlg& d) {
    online = &d;
    d.SetWaitingThreshold(0);
    d.SetFolderOpener([&](const std::vector<std::string>& argv) -> platform::Result<> {
      opened.push_back(argv);
      return {};
    });
    // Cancel in the save dialog: enabled again, no request sent.
    Command(d, modulewindow::kDownloadButton);
    EXPECT_TRUE(d.IsEnabled());
    EXPECT_EQ(server->Hits("/hold/setup/"), 0);
    EXPECT_TRUE(opened.empty());
    // Then a download that the server holds until the progress window is shown.
    Command(d, modulewindow::kDownloadButton);
    EXPECT_TRUE(d.IsEnabled());
  });
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(dialogs, 2);
  EXPECT_EQ(progressWindows, 1);
  EXPECT_FALSE(bEnabledWhileDownloading) << "the dialog is disabled while it downloads";
  EXPECT_EQ(ReadFile(saveTo.File("Setup.exe")), "installer bytes");
  ASSERT_GE(boxes.Boxes().size(), 3u);
  EXPECT_EQ(boxes.Boxes()[2].text, kMsgCfgDownloaded);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], (std::vector<std::string>{"xdg-open", saveTo.Path().string()}));
}

// Before, the file-error message was shown from inside the transfer on its worker thread.
TEST_F(UpdateDialogsTest, AnInstallerThatCannotBeSavedShowsTheFileErrorAfterTheDownload) {
  Publish({.product = "3.13"});
  modulewindow::CMainDlg* main = OpenMain({});
  ASSERT_NE(main, nullptr);
  TempDir saveTo;
  // A regular file where the folder of the chosen path should be.
  WriteFile(saveTo.File("plain-file"), "x");
  const std::string chosen = saveTo.File("plain-file") + "/Setup.exe";
  host_qt::ScriptedMessageBoxResponder boxes;  // OK to every question
  host_qt::ScopedFileDialogResponder files(
      [&](QFileDialog&) -> std::optional<std::string> { return chosen; });
  std::vector<std::vector<std::string>> opened;
  RunOnline(main, [&](modulewindow::COnlineDlg& d) {
    d.SetFolderOpener([&](const std::vector<std::string>& argv) -> platform::Result<> {
      opened.push_back(argv);
      return {};
    });
    Command(d, modulewindow::kDownloadButton);
    EXPECT_TRUE(d.IsEnabled());
  });
  ASSERT_EQ(boxes.Boxes().size(), 3u);
  EXPECT_EQ(boxes.Boxes()[0].text, kMsgAskDownload);
  EXPECT_EQ(boxes.Boxes()[1].text, "ファイル「" + chosen +
                                       "」を作成できませんでした。\n"
                                       "パスの途中にフォルダでないものがあります。");
  EXPECT_EQ(boxes.Boxes()[1].flags, host::MB_OK | host::MB_ICONEXCLAMATION);
  EXPECT_EQ(boxes.Boxes()[2].text, kMsgCfgNotDownloaded);
  EXPECT_EQ(boxes.Boxes()[2].flags, host::MB_OK | host::MB_ICONSTOP);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(ReadFile(saveTo.File("plain-file")), "x");
}

TEST_F(UpdateDialogsTest, TheOnlineDataUpdate) {
  struct Case {
    const char* name;
    Published pub;
    bool pristine;                      // a pristine store to restore from
    bool vendor;                        // the office software is present
    std::vector<std::string> messages;  // after the question
    bool jsimFetched, updFetched;
    bool exported;       // the custom antenna.ini was written
    bool downloadsGone;  // both downloads deleted
  } cases[] = {
      {"a complete run", {}, true, true, {kMsgUpdated}, true, true, true, true},
      // Before: the second download went on after the first had failed.
      {"a failed JSIM download never requests the UPDATE file",
       {.jsimUrl = "/auth/files/missing.001"},
       true,
       true,
       {kMsgJsimNotDownloaded},
       true,
       false,
       false,
       true},
      {"the office software absent: both messages",
       {},
       true,
       false,
       {kMsgNoOfficeExport, std::string(kMsgNoOffice) + kStateBoth},
       true,
       true,
       false,
       true},
      // Before: the update went on after a restore that failed, and exported tables the store
      // did not hold.
      {"a failed restore stops before the export", {}, false, true, {""}, true, true, false, false},
      // Before: the UPDATE download overwrote the JSIM file before it was imported.
      {"one file name for both downloads is refused",
       {.updFile = "sub/JSIM_ANT.001"},
       true,
       true,
       {kMsgUpdNotDownloaded},
       false,
       false,
       false,
       true},
      {"a catalogue name without a last component is refused",
       {.jsimFile = "../"},
       true,
       true,
       {kMsgJsimNotDownloaded},
       false,
       false,
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    ws.AddVendor();
    Publish(c.pub);
    const int jsimBefore = server->Hits(c.pub.jsimUrl);
    const int updBefore = server->Hits(c.pub.updUrl);
    fs::remove(ws.root + "/Temp/JSIM_ANT.001");
    fs::remove(ws.root + "/Temp/Update.ini");
    modulewindow::CMainDlg* main = OpenMain({.jsim = "1.01", .upd = "1.4"});
    ASSERT_NE(main, nullptr);
    if (!c.pristine) fs::remove(ws.Pristine());
    if (!c.vendor) main->State().vendorPresent = 0;
    const std::string customIni = main->State().customAntennaIni;
    fs::remove(customIni);
    host_qt::ScriptedMessageBoxResponder boxes;  // OK to every question
    RunOnline(main, [&](modulewindow::COnlineDlg& d) {
      Command(d, modulewindow::kUpdateButton);
      EXPECT_TRUE(d.IsEnabled());
    });
    ASSERT_EQ(boxes.Boxes().size(), 1 + c.messages.size());
    EXPECT_EQ(boxes.Boxes()[0].text, kMsgAskUpdate);
    for (size_t i = 0; i < c.messages.size(); ++i) {
      if (c.messages[i].empty()) {
        // The restore's own failure, naming the store.
        EXPECT_NE(boxes.Boxes()[1 + i].text.find(".mdb"), std::string::npos)
            << boxes.Boxes()[1 + i].text;
        EXPECT_EQ(boxes.Boxes()[1 + i].flags, host::MB_OK | host::MB_ICONSTOP);
      } else {
        EXPECT_EQ(boxes.Boxes()[1 + i].text, c.messages[i]) << i;
      }
    }
    EXPECT_EQ(server->Hits(c.pub.jsimUrl) > jsimBefore, c.jsimFetched);
    EXPECT_EQ(server->Hits(c.pub.updUrl) > updBefore, c.updFetched);
    EXPECT_EQ(fs::exists(customIni), c.exported);
    const bool gone = !fs::exists((ws.root + "/Temp/JSIM_ANT.001")) &&
                      !fs::exists((ws.root + "/Temp/Update.ini"));
    EXPECT_EQ(gone, c.downloadsGone);
    // Whatever happened, the main window's tables are those of the store (after a failed
    // restore, read anew from it).
    EXPECT_EQ(main->State().antennas.size(), ws.Reloaded().antennas.size());
    EXPECT_FALSE(main->State().antennas.empty());
    // The list shows those tables once the dialog has closed: every row leads to its record.
    ASSERT_EQ(main->List().GetItemCount(), main->State().AntennaCount());
    for (int row = 0; row < main->List().GetItemCount(); ++row)
      EXPECT_EQ(main->GetRecordIndex(row), row) << row;
    if (c.exported) {
      // The store holds the imported data.
      const model::AntCorrState s = ws.Reloaded();
      EXPECT_FALSE(s.jsimRecords.empty());
    }
  }
}

TEST_F(UpdateDialogsTest, UpdateRefusesWhileTheConfigurationIsOutstanding) {
  Publish({});
  modulewindow::CMainDlg* main = OpenMain({.vendorAnt = "6.28"});
  ASSERT_NE(main, nullptr);
  host_qt::ScriptedMessageBoxResponder boxes;
  boxes.Answer(host::IDOK);
  boxes.Answer(host::IDYES);
  RunOnline(main, [&](modulewindow::COnlineDlg& d) { Command(d, modulewindow::kUpdateButton); });
  ASSERT_GE(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, kMsgCfgFirst);
  EXPECT_EQ(boxes.Boxes()[0].flags, host::MB_OK | host::MB_ICONINFORMATION);
  EXPECT_EQ(server->Hits("/auth/files/"), 0);
}

}  // namespace modulewindowtest

namespace modulewindowtest {

TEST_F(UpdateDialogsTest, AnExportThatFailsNamesTheCustomFolder) {
  Publish({});
  modulewindow::CMainDlg* main = OpenMain({.jsim = "1.01", .upd = "1.4"});
  ASSERT_NE(main, nullptr);
  // A regular file where the custom folder should be: nothing can be written into it.
  const std::string custom = main->State().customDir;
  ASSERT_FALSE(custom.empty());
  fs::remove_all(custom);
  WriteFile(custom, "not a folder");
  host_qt::ScriptedMessageBoxResponder boxes;
  RunOnline(main, [&](modulewindow::COnlineDlg& d) {
    Command(d, modulewindow::kUpdateButton);
    EXPECT_TRUE(d.IsEnabled());
  });
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(
      boxes.Boxes()[1].text,
      "データ出力に失敗しました。\nカスタムフォルダへのアクセス許可を確認してください。\n\n[" +
          platform::Cp932ToUtf8(custom) + "]" + kStateBoth);
  EXPECT_EQ(boxes.Boxes()[1].flags, host::MB_OK | host::MB_ICONSTOP);
  EXPECT_FALSE(fs::exists(ws.root + "/Temp/JSIM_ANT.001"));
  EXPECT_EQ(ReadFile(custom), "not a folder");
}

}  // namespace modulewindowtest

namespace modulewindowtest {

// The automatic update button runs the suite's update library, whose stand-in answers from
// the dialog's own comparison unless the host's settings say otherwise: nothing outdated shows
// the up-to-date message alone and leaves the tables as they are; an offered update asks first
// and reads the tables anew whatever the answer.
TEST_F(UpdateDialogsTest, TheAutomaticUpdateButton) {
  struct Case {
    const char* name;
    Published published;
    const char* section;  // [AntennaUpdate] of the host's settings
    int answer;           // to the question, when one is asked
    std::vector<std::pair<std::string, unsigned>> boxes;
    bool reloaded;
  } cases[] = {
      {"everything up to date",
       {},
       "",
       host::IDOK,
       {{"全て最新の状態です。", host::MB_OK | host::MB_ICONINFORMATION}},
       false},
      {"an offered update carried out",
       {},
       "UpdateAvailable=1\r\n",
       host::IDOK,
       {{"自動更新を行います。\nよろしいですか？", host::MB_OKCANCEL | host::MB_ICONQUESTION},
        {"自動更新が完了しました。", host::MB_OK | host::MB_ICONINFORMATION}},
       true},
      {"an update of the not-fixed data that fails with a reason",
       {},
       "NotFix=1\r\nUpdateResult=0\r\nStopFlag=1\r\nReasonCode=5\r\n",
       host::IDOK,
       {{"自動更新を行います。\nよろしいですか？", host::MB_OKCANCEL | host::MB_ICONQUESTION},
        {"一部のファイルが古いままです。", host::MB_OK | host::MB_ICONSTOP}},
       true},
      {"an offered update declined",
       {},
       "UpdateAvailable=1\r\n",
       host::IDCANCEL,
       {{"自動更新を行います。\nよろしいですか？", host::MB_OKCANCEL | host::MB_ICONQUESTION}},
       true},
      // Before, the stand-in said everything was up to date beside the red rows, and an
      // update it never carried out was reported as finished.
      {"newer phase-characteristic data on the server",
       {.jsim = "1.03"},
       "",
       host::IDOK,
       {{"自動更新を行います。\nよろしいですか？", host::MB_OKCANCEL | host::MB_ICONQUESTION},
        {"一部のファイルが古いままです。", host::MB_OK | host::MB_ICONSTOP}},
       true},
      {"a newer configuration product on the server",
       {.product = "3.13"},
       "",
       host::IDOK,
       {{"自動更新を行います。\nよろしいですか？", host::MB_OKCANCEL | host::MB_ICONQUESTION},
        {"Korvane GPS Configuration Update の\n バージョンが古いままです。",
         host::MB_OK | host::MB_ICONSTOP}},
       true},
      {"older data on the server than installed",
       {.jsim = "1.01"},
       "",
       host::IDOK,
       {{"全て最新の状態です。", host::MB_OK | host::MB_ICONINFORMATION}},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    Publish(c.published);
    modulewindow::CMainDlg* main = OpenMain({});
    ASSERT_NE(main, nullptr);
    model::AntCorrState& s = main->State();
    // The case's section in place of the one an earlier case left.
    std::string settings = ReadFile(s.ws.HostSettingsPath());
    settings = settings.substr(0, settings.find("\r\n[AntennaUpdate]\r\n"));
    settings += "\r\n[AntennaUpdate]\r\n";
    settings += c.section;
    WriteFile(s.ws.HostSettingsPath(), settings);
    // Tables that differ from the store: only a reload brings them back to what it holds.
    const size_t stored = ws.Reloaded().antennas.size();
    ASSERT_GE(stored, 2u);
    s.antennas.pop_back();
    s.dirty = 1;
    host_qt::ScriptedMessageBoxResponder boxes;
    boxes.Answer(c.answer);
    RunOnline(main, [&](modulewindow::COnlineDlg& d) {
      // The rows the answers are given beside: red where the server's version differs.
      EXPECT_EQ(TextColor(d, modulewindow::kJsimLatest),
                c.published.jsim != Published{}.jsim ? kRed : kBlack);
      EXPECT_EQ(TextColor(d, modulewindow::kCfgLatest),
                c.published.product != Published{}.product ? kRed : kBlack);
      Command(d, modulewindow::kAutoUpdateButton);
      EXPECT_TRUE(d.IsEnabled());
    });
    ASSERT_EQ(boxes.Boxes().size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(boxes.Boxes()[i].text, c.boxes[i].first) << i;
      EXPECT_EQ(boxes.Boxes()[i].flags, c.boxes[i].second) << i;
    }
    EXPECT_EQ(s.antennas.size(), c.reloaded ? stored : stored - 1);
    EXPECT_EQ(s.dirty == 0, c.reloaded);
    // The library's work folder does not outlive the run.
    EXPECT_FALSE(fs::exists(ws.root + "/Temp/IKKATU"));
  }
}

}  // namespace modulewindowtest

namespace modulewindowtest {

// Before, the window's update reset the antenna data and then imported a served file cut at a
// long line, losing the entries after it, with the finished message. The file is read and
// checked first: the stop names it, its line and why, and nothing changes. A file read with
// warnings is imported, and its warnings are in the finished message's details.
TEST_F(UpdateDialogsTest, ServedFilesAreCheckedBeforeTheResetAndTheirWarningsShown) {
  struct Case {
    const char* name;
    const char* served;  // the phase-characteristic file served
    bool refused;
    const char* says;  // in the last box's text (refused) or details
  } cases[] = {
      {"a file cut at a long line before entries", "line_too_long_in_entries.001", true,
       ": 21 行目: この行が 127 "
       "文字を超えるため読み込みを中止しました。ファイルの残りにはエントリが 1 件あります（25 "
       "行目）。このファイルを読み込むと、読まれないまま削除されます"},
      {"a file whose last entry is cut short", "truncated_last_entry.001", false,
       ": 18 行目: エントリ ABC-100 の数値は、L1 の列が定める 22 個のうち 22 個、L2 の 22 個のうち "
       "17 個しかありません。足りない数値は 0 のままです"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    ws.AddVendor();
    fs::copy_file(testsupport::FixturePath("importpcv", c.served),
                  served.File("files/JSIM_ANT.001"), fs::copy_options::overwrite_existing);
    Publish({});
    fs::remove(ws.root + "/Temp/JSIM_ANT.001");
    modulewindow::CMainDlg* main = OpenMain({.jsim = "1.01", .upd = "1.4"});
    ASSERT_NE(main, nullptr);
    const model::AntCorrState before = ws.Reloaded();
    host_qt::ScriptedMessageBoxResponder boxes;
    RunOnline(main, [&](modulewindow::COnlineDlg& d) {
      Command(d, modulewindow::kUpdateButton);
      EXPECT_TRUE(d.IsEnabled());
    });
    ASSERT_EQ(boxes.Boxes().size(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, kMsgAskUpdate);
    const std::string download = ws.root + "/Temp/JSIM_ANT.001";
    const host_qt::ScriptedMessageBoxResponder::Shown& last = boxes.Boxes()[1];
    if (!c.refused) {
      EXPECT_EQ(last.text, kMsgUpdated);
      EXPECT_NE(last.details.find(download + c.says), std::string::npos) << last.details;
      continue;
    }
    EXPECT_EQ(last.text,
              "データ読込を中止しました。\nダウンロードした「位相特性データ」を取り込めないため、"
              "アンテナデータは変更されていません。\n\n" +
                  download + c.says);
    EXPECT_EQ(last.flags, host::MB_OK | host::MB_ICONEXCLAMATION);
    const model::AntCorrState after = ws.Reloaded();
    EXPECT_EQ(after.antennas.size(), before.antennas.size());
    ASSERT_EQ(after.jsimRecords.size(), before.jsimRecords.size());
    EXPECT_EQ(0, std::memcmp(after.jsimRecords.data(), before.jsimRecords.data(),
                             before.jsimRecords.size() * sizeof(model::JsimPcvRecord)));
    EXPECT_EQ(main->State().antennas.size(), before.antennas.size());
    EXPECT_TRUE(fs::exists(download));
  }
}

// The dialogs keep the catalogue in the temporary folder; a regular file where that folder
// belongs gives no path, and the reason names it.
TEST(CatalogueFilePath, LiesInTheTemporaryFolderOrNamesTheFolderThatCannotBeMade) {
  TempDir dir;
  host::Workspace ws;
  ws.root = dir.Path().string();
  const platform::Result<std::string> made = modulewindow::CatalogueFilePath(ws);
  ASSERT_TRUE(made.ok()) << made.message();
  EXPECT_EQ(*made, dir.File("Temp/GnssInfo.Xml"));
  const std::string folder = std::filesystem::path(*made).parent_path().string();
  std::filesystem::remove_all(folder);
  WriteFile(folder, "a file, not a folder");
  const platform::Result<std::string> refused = modulewindow::CatalogueFilePath(ws);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.message().find(folder), std::string::npos) << refused.message();
}

}  // namespace modulewindowtest
