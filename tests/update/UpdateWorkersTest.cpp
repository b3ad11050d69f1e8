/*
 * Runs the catalogue fetch and the download workers against a local HTTP server and checks what
 * they leave in the dialog's members, on disk and in the server's request counts. The fixture
 * serves a production and a test catalogue plus the files they name, and gives each test its own
 * workspace and dialog members. Control passes from the fetch, which fills m_gnssInfo and sets
 * m_bGnssInfoRead, to the download workers, which do nothing while that flag is false. Further
 * tests cover the download path, the temporary folder and which URLs may receive credentials.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/Cp932.h"
#include "support/TestSupport.h"
#include "update/CatalogueSource.h"
#include "update/LocalServer.h"
#include "update/UpdateWorkers.h"
#include "update/UrlPolicy.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using update::TransferCode;
using update::TransferNumber;
using updatetest::LocalServer;

namespace {

// The transfer's result numbers the cases expect.
constexpr int32_t kBadArgument = static_cast<int32_t>(TransferCode::BadArgument);
constexpr int32_t kNetwork = static_cast<int32_t>(TransferCode::Network);
constexpr int32_t kStatus = static_cast<int32_t>(TransferCode::Status);

// What a dialog sets into a result member before a worker runs, to see whether it is touched.
update::TransferResult SetByTheDialog() {
  return update::TransferFail(TransferCode::Write, "set by the dialog");
}
bool IsSetByTheDialog(const update::TransferResult& r) {
  return !r.ok() && r.message() == "set by the dialog";
}

constexpr const char* kUser = "upduser";
constexpr const char* kPassword = "Secret-Pass-1";

// A catalogue whose three files lie on the local server (behind its authentication).
std::string Catalogue(const std::string& tag, const std::string& base, const std::string& jsim) {
  // The tag becomes the GNSSDATA version, so gnssDataVersion shows after a fetch which of the two
  // catalogues arrived. The JSIM path is a parameter so that one catalogue can name a file the
  // server lacks. The JSIM FileName starts with a parent reference, which DownloadPath has to
  // strip.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AntennaPhaseCharacteristic>\n"
         "<GNSSDATA><Version>" +
         tag +
         "</Version></GNSSDATA>\n"
         "<JSIM_ANT><Version>2024.06</Version><Url>" +
         base + jsim +
         "</Url>"
         "<FileName>..\\JSIM_ANT.001</FileName></JSIM_ANT>\n"
         "<UPDATE><Version>1.5</Version><Url>" +
         base +
         "/files/Update.ini</Url>"
         "<FileName>Update.ini</FileName></UPDATE>\n"
         "<KorvaneCFGUpdate><Version>3.13</Version><Url>" +
         base +
         "/files/Setup.exe</Url>"
         "<FileName>Setup.exe</FileName></KorvaneCFGUpdate>\n"
         "</AntennaPhaseCharacteristic>\n";
}

// The root folder and the server last for the whole suite, so request counts carry over from test
// to test. Workspace, settings and dialog members are built afresh for each test.
class UpdateWorkers : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_root = std::make_unique<TempDir>();
    s_server = std::make_unique<LocalServer>(LocalServer::Options{
        s_root->Path().string(), "", "", std::string(kUser) + ":" + kPassword});
    const std::string base = s_server->Url("/auth");
    WriteFile(s_root->File("UpdateData/GNSSData/GnssInfo.xml"),
              Catalogue("PROD", base, "/files/JSIM_ANT.001"));
    // The JSIM URL points below files/missing, where nothing is written, so this catalogue loads
    // but its JSIM download ends with a status error.
    WriteFile(s_root->File("UpdateData/GNSSDataTEST/GnssInfo.xml"),
              Catalogue("TEST", base, "/files/missing/JSIM_ANT.001"));
    WriteFile(s_root->File("files/JSIM_ANT.001"), "phase data");
    WriteFile(s_root->File("files/Update.ini"), "[UPDATE]\r\n");
    WriteFile(s_root->File("files/Setup.exe"), "installer");
    // Well-formed XML with a different root element: the transfer succeeds and the reading fails,
    // which separates the two kinds of failure.
    WriteFile(s_root->File("broken/UpdateData/GNSSData/GnssInfo.xml"), "<NotACatalogue/>");
  }
  static void TearDownTestSuite() {
    s_server.reset();
    s_root.reset();
  }

  // m_dlg keeps a pointer to m_server, so settings that a test changes later still reach the
  // workers. CatalogueFilePath also creates the Temp folder, so tests that download into Temp find
  // it in place.
  UpdateWorkers() {
    m_server.m_ws.m_strRoot = m_ws.Path().string();
    m_server.m_settings.m_strBaseUrl = s_server->Url("/auth");
    m_server.m_settings.m_strUser = kUser;
    m_server.m_settings.m_strPassword = kPassword;
    m_dlg.m_pServer = &m_server;
    m_dlg.m_strGnssInfoPath = update::CatalogueFilePath(m_server.m_ws).value();
    m_dlg.m_fnRefreshStatus = [this] { ++m_nRefreshes; };
  }

  void TestServer(std::optional<std::string> ini) {
    if (ini) WriteFile(m_ws.File("Config/AutoUpdate.ini"), *ini);
  }

  // Fetches the catalogue on a worker thread and waits for it.
  void Fetch() {
    // The exit code is 0 for a failed fetch too, so callers have to look at m_fetchResult and
    // m_bGnssInfoRead. A failed ASSERT leaves this helper, and the calling test goes on.
    update::CWorkerThread thread;
    ASSERT_TRUE(thread.Start([this] { return update::GnssInfoThreadProc(m_dlg); }));
    thread.Wait();
    EXPECT_EQ(thread.ExitCode(), 0);
  }

  static inline std::unique_ptr<TempDir> s_root;
  static inline std::unique_ptr<LocalServer> s_server;
  TempDir m_ws;
  update::UpdateServerAccess m_server;
  update::OnlineMembers m_dlg;
  std::atomic<int> m_nRefreshes{0};
};

}  // namespace

// The value 1 under [DEBUG] selects the test catalogue; a missing file, 0, 2 or the key in another
// section gives the production one.
TEST_F(UpdateWorkers, FetchesTheTestOrTheProductionCatalogue) {
  struct Case {
    const char* name;
    std::optional<std::string> ini;
    const char* tag;
  } cases[] = {
      {"no AutoUpdate.ini", std::nullopt, "PROD"},
      {"TEST_SERVER=0", "[DEBUG]\r\nTEST_SERVER=0\r\n", "PROD"},
      {"TEST_SERVER=1", "[DEBUG]\r\nTEST_SERVER=1\r\n", "TEST"},
      {"TEST_SERVER=2", "[DEBUG]\r\nTEST_SERVER=2\r\n", "PROD"},
      {"key in another section", "[RELEASE]\r\nTEST_SERVER=1\r\n", "PROD"},
  };
  for (const Case& c : cases) {
    // The cases share one workspace, so an ini left behind would decide a case that writes none.
    // Removing an absent file is no error.
    std::filesystem::remove(m_ws.File("Config/AutoUpdate.ini"));
    TestServer(c.ini);
    m_nRefreshes = 0;
    m_dlg.m_bGnssInfoRead = false;
    Fetch();
    EXPECT_TRUE(m_dlg.m_fetchResult.ok()) << c.name << ": " << m_dlg.m_strFetchError;
    EXPECT_TRUE(m_dlg.m_bGnssInfoRead) << c.name << ": " << m_dlg.m_strFetchError;
    EXPECT_EQ(m_dlg.m_gnssInfo.gnssDataVersion, c.tag) << c.name;
    EXPECT_EQ(m_nRefreshes.load(), 1) << c.name << ": the status refresh runs once";
  }
  EXPECT_TRUE(update::FileErrorOf(m_dlg.m_fetchResult).empty());
  EXPECT_EQ(m_dlg.m_strGnssInfoPath, m_ws.File("Temp/GnssInfo.Xml"));
}

// Covers two stages of failure. A missing file or refused credentials end the transfer with a
// status error and leave m_gnssInfo as it was; a document that is no catalogue transfers with
// success, but reading it empties m_gnssInfo. In each case m_bGnssInfoRead stays false, and that
// has to stop the three downloads.
TEST_F(UpdateWorkers, WithoutACatalogueNoDownloadRuns) {
  struct Case {
    const char* name;
    std::string baseUrl;
    int32_t fetchResult;
    bool infoKept;  // a failed download leaves the catalogue as the dialog set it
  } cases[] = {
      {"catalogue missing on the server", s_server->Url("/auth/nothing"), kStatus, true},
      {"credentials refused", s_server->Url("/auth"), kStatus, true},
      {"catalogue that is no catalogue", s_server->Url("/auth/broken"), update::kTransferOk, false},
  };
  for (const Case& c : cases) {
    m_server.m_settings.m_strBaseUrl = c.baseUrl;
    m_server.m_settings.m_strPassword =
        std::string(c.name) == "credentials refused" ? "wrong" : kPassword;
    m_dlg.m_gnssInfo = {};
    m_dlg.m_gnssInfo.gnssDataVersion = "set by the dialog";
    m_dlg.m_bGnssInfoRead = false;
    m_nRefreshes = 0;
    Fetch();
    EXPECT_EQ(TransferNumber(m_dlg.m_fetchResult), c.fetchResult) << c.name;
    EXPECT_FALSE(m_dlg.m_bGnssInfoRead) << c.name;
    EXPECT_EQ(m_dlg.m_gnssInfo.gnssDataVersion, c.infoKept ? "set by the dialog" : "") << c.name;
    EXPECT_EQ(m_nRefreshes.load(), 1) << c.name << ": the refresh runs whatever happened";
    if (c.infoKept) {
      EXPECT_FALSE(std::filesystem::exists(m_dlg.m_strGnssInfoPath)) << c.name << ": no file left";
    }

    // The paths are set, so a worker that ignored the flag would run and overwrite its mark. The
    // procedures are called directly on the test's thread and return 0 although they download
    // nothing.
    m_dlg.m_cfgUpdateResult = m_dlg.m_jsimResult = m_dlg.m_antUpdateResult = SetByTheDialog();
    m_dlg.m_strCfgUpdatePath = m_ws.File("Setup.exe");
    m_dlg.m_strJsimPath = m_ws.File("Temp/JSIM_ANT.001");
    m_dlg.m_strAntUpdatePath = m_ws.File("Temp/Update.ini");
    EXPECT_EQ(update::CfgUpdateDownloadThreadProc(m_dlg), 0);
    EXPECT_EQ(update::JsimDownloadThreadProc(m_dlg), 0);
    EXPECT_EQ(update::AntUpdateDownloadThreadProc(m_dlg), 0);
    EXPECT_TRUE(IsSetByTheDialog(m_dlg.m_cfgUpdateResult)) << c.name;
    EXPECT_TRUE(IsSetByTheDialog(m_dlg.m_jsimResult)) << c.name;
    EXPECT_TRUE(IsSetByTheDialog(m_dlg.m_antUpdateResult)) << c.name;
  }
  // This is an absolute count on the shared server, so the test has to run before those that
  // download under /auth/files/.
  EXPECT_EQ(s_server->Hits("/auth/files/"), 0) << "no file was requested";
}

TEST_F(UpdateWorkers, DownloadsTheFilesWithTheCredentials) {
  Fetch();
  ASSERT_TRUE(m_dlg.m_bGnssInfoRead) << m_dlg.m_strFetchError;
  const std::string temp = m_ws.File("Temp");
  m_dlg.m_strJsimPath = update::DownloadPath(temp, m_dlg.m_gnssInfo.jsimAnt.fileName);
  m_dlg.m_strAntUpdatePath = update::DownloadPath(temp, m_dlg.m_gnssInfo.antUpdate.fileName);
  m_dlg.m_strCfgUpdatePath = m_ws.File("chosen/Setup.exe");
  std::filesystem::create_directories(m_ws.Path() / "chosen");
  EXPECT_EQ(m_dlg.m_strJsimPath, temp + "/JSIM_ANT.001") << "the parent reference is dropped";

  // The two data downloads start together; the second waits for the first.
  m_dlg.m_jsimResult = m_dlg.m_antUpdateResult = m_dlg.m_cfgUpdateResult = SetByTheDialog();
  // The threads have to be the members of m_dlg, and the JSIM one has to start first, because the
  // antenna update worker waits for m_hJsimThread and then goes by the JSIM result.
  ASSERT_TRUE(m_dlg.m_hJsimThread.Start([this] { return update::JsimDownloadThreadProc(m_dlg); }));
  ASSERT_TRUE(m_dlg.m_hAntUpdateThread.Start(
      [this] { return update::AntUpdateDownloadThreadProc(m_dlg); }));
  m_dlg.m_hAntUpdateThread.Wait();
  m_dlg.m_hJsimThread.Wait();
  update::CWorkerThread cfg;
  ASSERT_TRUE(cfg.Start([this] { return update::CfgUpdateDownloadThreadProc(m_dlg); }));
  cfg.Wait();
  EXPECT_EQ(TransferNumber(m_dlg.m_jsimResult), 0);
  EXPECT_EQ(TransferNumber(m_dlg.m_antUpdateResult), 0);
  EXPECT_EQ(TransferNumber(m_dlg.m_cfgUpdateResult), 0);
  EXPECT_EQ(ReadFile(m_dlg.m_strJsimPath), "phase data");
  EXPECT_EQ(ReadFile(m_dlg.m_strAntUpdatePath), "[UPDATE]\r\n");
  EXPECT_EQ(ReadFile(m_dlg.m_strCfgUpdatePath), "installer");
  // The installer file has 9 bytes and the other two have 10 each, so 9 shows the last transfer's
  // count; a counter that added up would show at least 29.
  EXPECT_EQ(m_dlg.m_nReceived.load(), 9u) << "the counters show the last transfer";
}

TEST_F(UpdateWorkers, AFailedJsimDownloadSkipsTheAntennaUpdate) {
  TestServer("[DEBUG]\r\nTEST_SERVER=1\r\n");  // the test catalogue names a missing JSIM file
  Fetch();
  ASSERT_TRUE(m_dlg.m_bGnssInfoRead) << m_dlg.m_strFetchError;
  m_dlg.m_strJsimPath = m_ws.File("Temp/JSIM_ANT.001");
  m_dlg.m_strAntUpdatePath = m_ws.File("Temp/Update.ini");
  m_dlg.m_jsimResult = {};
  m_dlg.m_antUpdateResult = SetByTheDialog();
  const int before = s_server->Hits("/auth/files/Update.ini");
  ASSERT_TRUE(m_dlg.m_hJsimThread.Start([this] { return update::JsimDownloadThreadProc(m_dlg); }));
  ASSERT_TRUE(m_dlg.m_hAntUpdateThread.Start(
      [this] { return update::AntUpdateDownloadThreadProc(m_dlg); }));
  // One wait is enough: this worker ends after the JSIM thread it waits for, so m_jsimResult is
  // final by then.
  m_dlg.m_hAntUpdateThread.Wait();
  EXPECT_EQ(TransferNumber(m_dlg.m_jsimResult), kStatus);
  EXPECT_TRUE(IsSetByTheDialog(m_dlg.m_antUpdateResult));
  EXPECT_EQ(s_server->Hits("/auth/files/Update.ini"), before) << "the update file is not requested";
  EXPECT_FALSE(std::filesystem::exists(m_dlg.m_strJsimPath));
}

TEST(DownloadPath, JoinsOnlyTheLastNameComponent) {
  // The first character ends in the byte 0x5C, the code of the backslash; a search byte by byte
  // would split inside it and lose the start of the name.
  const auto cp932 = platform::Utf8ToCp932("ソフト.001");
  ASSERT_TRUE(cp932.ok());  // second bytes 0x5C
  const std::string& so = *cp932;
  struct Case {
    const char* name;
    std::string folder;
    std::string fileName;
    std::string want;
  } cases[] = {
      {"plain", "/w/Temp", "JSIM_ANT.001", "/w/Temp/JSIM_ANT.001"},
      {"folder ends in a separator", "/w/Temp/", "Update.ini", "/w/Temp/Update.ini"},
      {"parent references", "/w/Temp", "..\\..\\evil.ini", "/w/Temp/evil.ini"},
      {"absolute path", "/w/Temp", "/etc/passwd", "/w/Temp/passwd"},
      {"nothing left", "/w/Temp", "..", ""},
      {"empty", "/w/Temp", "", ""},
      {"two-byte characters with a 0x5C byte", "/w/Temp", so, "/w/Temp/" + so},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(update::DownloadPath(c.folder, c.fileName), c.want) << c.name;
  }
}

// Fetches to a file and into memory must obey the same limits. Endless data has to break the size
// limit of 16777216 bytes (16 MiB) before the deadline of 1 s passes, or the message would name
// the deadline instead. The announced terabyte is turned down for its stated size. The result
// number is the same for the five cases, so the message tells the reasons apart.
TEST_F(UpdateWorkers, CatalogueFetchIsBoundedAndLeavesNoFile) {
  m_server.m_settings.m_nCatalogueDeadline = 1;
  struct Case {
    const char* name;
    std::string baseUrl;
    bool inMemory;
    const char* says;
  } cases[] = {
      {"endless catalogue to the file", s_server->Url("/endless"), false, "larger than 16777216"},
      {"endless catalogue into memory", s_server->Url("/endless"), true, "larger than 16777216"},
      {"a terabyte announced", s_server->Url("/huge"), false, "announces"},
      {"trickling catalogue", s_server->Url("/trickle"), false, "within 1 s"},
      {"trickling catalogue into memory", s_server->Url("/trickle"), true, "within 1 s"},
  };
  for (const Case& c : cases) {
    m_server.m_settings.m_strBaseUrl = c.baseUrl;
    m_dlg.m_bInMemory = c.inMemory;
    m_dlg.m_bGnssInfoRead = false;
    Fetch();
    EXPECT_EQ(TransferNumber(m_dlg.m_fetchResult), kNetwork) << c.name;
    EXPECT_FALSE(m_dlg.m_bGnssInfoRead) << c.name;
    EXPECT_NE(m_dlg.m_strFetchError.find(c.says), std::string::npos)
        << c.name << ": " << m_dlg.m_strFetchError;
    EXPECT_FALSE(std::filesystem::exists(m_dlg.m_strGnssInfoPath)) << c.name << ": file left";
    EXPECT_LE(m_dlg.m_nReceived.load(), update::kMaxCatalogueBytes) << c.name;
  }
  EXPECT_TRUE(update::FileErrorOf(m_dlg.m_fetchResult).empty());
}

TEST_F(UpdateWorkers, InMemoryFetchWritesNoFile) {
  m_dlg.m_bInMemory = true;
  m_dlg.m_strGnssInfoPath.clear();
  // The fixture's CatalogueFilePath call left a Temp folder; unless it goes, the check for an
  // empty workspace fails whatever the fetch did.
  std::filesystem::remove_all(m_ws.File("Temp"));
  Fetch();
  EXPECT_TRUE(m_dlg.m_fetchResult.ok()) << m_dlg.m_strFetchError;
  EXPECT_TRUE(m_dlg.m_bGnssInfoRead) << m_dlg.m_strFetchError;
  EXPECT_EQ(m_dlg.m_gnssInfo.gnssDataVersion, "PROD");
  EXPECT_EQ(m_dlg.m_strFinalUrl, m_dlg.m_strCatalogueUrl) << "no redirect";
  EXPECT_TRUE(std::filesystem::is_empty(m_ws.Path())) << "nothing was written";
}

TEST_F(UpdateWorkers, FetchFollowsARedirectedCatalogue) {
  m_server.m_settings.m_strBaseUrl = s_server->Url("/hops/2/auth");
  Fetch();
  EXPECT_TRUE(m_dlg.m_fetchResult.ok()) << m_dlg.m_strFetchError;
  EXPECT_TRUE(m_dlg.m_bGnssInfoRead) << m_dlg.m_strFetchError;
  // The number in the path counts the redirects left: /hops/2 leads to /hops/1 and that to
  // /hops/0, which answers with the catalogue. m_strFinalUrl must name this last address, not the
  // one requested.
  EXPECT_EQ(m_dlg.m_strFinalUrl, s_server->Url("/hops/0/auth/UpdateData/GNSSData/GnssInfo.xml"));
}

// A user or a password alone counts as credentials, and capitals in scheme and host make no
// difference. CheckServerAccess and the fetch must agree: a refused case ends as BadArgument
// before a request goes out.
TEST_F(UpdateWorkers, CredentialsOverPlainHttpToAnotherMachineAreRefused) {
  // Requests for other hosts would go to the local server, used as a proxy.
  setenv("http_proxy", s_server->Base().c_str(), 1);
  struct Case {
    const char* name;
    std::string baseUrl;
    std::string user;
    std::string password;
    bool refused;
    bool fetch;  // an https fetch would leave this machine: only the check runs for it
  } cases[] = {
      {"user and password", "http://updates.example/auth", kUser, kPassword, true, true},
      {"password only", "http://updates.example/auth", "", kPassword, true, true},
      {"user only", "HTTP://UPDATES.EXAMPLE/auth", kUser, "", true, true},
      {"no credentials", "http://updates.example/open", "", "", false, true},
      {"https", "https://updates.example/auth", kUser, kPassword, false, false},
      {"this machine by address", s_server->Url("/auth"), kUser, kPassword, false, true},
  };
  for (const Case& c : cases) {
    m_server.m_settings.m_strBaseUrl = c.baseUrl;
    m_server.m_settings.m_strUser = c.user;
    m_server.m_settings.m_strPassword = c.password;
    EXPECT_EQ(update::CheckServerAccess(m_server.m_settings).ok(), !c.refused) << c.name;
    if (!c.fetch) continue;
    const int before = s_server->Hits("http://updates.example/");
    Fetch();
    if (c.refused) {
      EXPECT_EQ(TransferNumber(m_dlg.m_fetchResult), kBadArgument) << c.name;
      EXPECT_NE(m_dlg.m_strFetchError.find("clear text"), std::string::npos)
          << c.name << ": " << m_dlg.m_strFetchError;
      EXPECT_EQ(s_server->Hits("http://updates.example/"), before) << c.name << ": sent anyway";
    } else {
      EXPECT_NE(TransferNumber(m_dlg.m_fetchResult), kBadArgument)
          << c.name << ": " << m_dlg.m_strFetchError;
    }
    EXPECT_EQ(m_dlg.m_strFetchError.find(kPassword), std::string::npos) << c.name;
  }
  // The variable belongs to the whole process, so later tests would still see the proxy if it
  // stayed set.
  unsetenv("http_proxy");
  // The case without credentials may reach this host through the proxy, so what counts here is
  // requests that carried credentials.
  EXPECT_EQ(s_server->CredentialedHits("http://updates.example/"), 0);
}

// A regular file where the temporary folder belongs: no catalogue path, and the reason names it.
TEST(CatalogueSource, FilePathFailsNamingAFolderThatCannotBeMade) {
  TempDir dir;
  host::Workspace ws;
  ws.m_strRoot = dir.Path().string();
  // The first call succeeds and makes the folder, and its result supplies the folder's path, so
  // the test need not know how the path is formed.
  const platform::Result<std::string> made = update::CatalogueFilePath(ws);
  ASSERT_TRUE(made.ok()) << made.message();
  const std::string folder = std::filesystem::path(*made).parent_path().string();
  std::filesystem::remove_all(folder);
  WriteFile(folder, "a file, not a folder");
  const platform::Result<std::string> refused = update::CatalogueFilePath(ws);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.message().find(folder), std::string::npos) << refused.message();
}

TEST(UrlPolicy, CredentialsTravelOnlyOverTlsOrToThisMachine) {
  struct Case {
    const char* name;
    const char* url;
    bool allowed;
  } cases[] = {
      {"https", "https://updates.example/x", true},
      {"https in capitals", "HTTPS://updates.example/x", true},
      {"http to another machine", "http://updates.example/x", false},
      {"http to localhost", "http://localhost:8080/x", true},
      {"http to LOCALHOST", "http://LOCALHOST/x", true},
      {"http to 127.0.0.1", "http://127.0.0.1:9/x", true},
      {"http to 127.255.0.9", "http://127.255.0.9/x", true},
      {"http to ::1", "http://[::1]:8080/x", true},
      {"http to an IPv4-mapped loopback", "http://[::ffff:127.0.0.1]/x", true},
      {"a name that starts like localhost", "http://localhost.updates.example/x", false},
      {"a name that starts like a loopback address", "http://127.0.0.1.updates.example/x", false},
      {"128.0.0.1", "http://128.0.0.1/x", false},
      {"::2", "http://[::2]/x", false},
      {"loopback named in the user part only", "http://localhost@updates.example/x", false},
      {"ftp to localhost", "ftp://localhost/x", false},
      {"not a URL", "localhost", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(update::CredentialsMayTravelTo(c.url), c.allowed) << c.name << ": " << c.url;
  }
}

TEST_F(UpdateWorkers, DataDownloadsEndAtTheirDeadline) {
  m_server.m_settings.m_nDownloadDeadline = 1;
  // Flag and URL are set by hand in place of a fetch; without the flag the worker would return and
  // leave the result marked.
  m_dlg.m_bGnssInfoRead = true;
  m_dlg.m_gnssInfo.jsimAnt.url = s_server->Url("/trickle/JSIM_ANT.001");
  m_dlg.m_strJsimPath = m_ws.File("Temp/JSIM_ANT.001");
  m_dlg.m_jsimResult = SetByTheDialog();
  EXPECT_EQ(update::JsimDownloadThreadProc(m_dlg), 0);
  EXPECT_EQ(TransferNumber(m_dlg.m_jsimResult), kNetwork);
  EXPECT_GT(m_dlg.m_nReceived.load(), 0u) << "bytes were arriving when the deadline ended it";
  EXPECT_FALSE(std::filesystem::exists(m_dlg.m_strJsimPath)) << "the partial download is left";
}
