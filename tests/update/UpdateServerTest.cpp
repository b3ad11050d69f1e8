/*
 * Exercises catalogue fetching, file downloads and the credential checks against a real HTTP
 * server on the loopback address. One server process, its served folder and its request log are
 * shared by the fixture's tests, while each test gets its own workspace, settings and progress
 * counters. A test adjusts server_ or the workspace's AutoUpdate.ini, calls Fetch, which leaves
 * its outcome in fetch_, then checks that outcome, the files on disk and sometimes the request
 * log. Since the log grows over the whole suite, counts taken from it depend on what ran before.
 * The DownloadPath and UrlPolicy tests are plain tables that need no server.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/Cp932.h"
#include "support/TestSupport.h"
#include "update/LocalServer.h"
#include "update/UpdateServer.h"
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
// Expected when a size limit or a deadline ends the transfer.
constexpr int32_t kNetwork = static_cast<int32_t>(TransferCode::Network);
// Expected when the server does answer, but with an error, as for a missing file or a wrong
// password.
constexpr int32_t kStatus = static_cast<int32_t>(TransferCode::Status);

constexpr const char* kUser = "upduser";
// Distinctive enough to be searched for in error texts, which must not contain it.
constexpr const char* kPassword = "Secret-Pass-1";

// A catalogue whose three files lie on the local server (behind its authentication).
std::string Catalogue(const std::string& tag, const std::string& base, const std::string& jsim) {
  // Only the first entry's URL path varies, through jsim. Its FileName starts with a Windows
  // parent reference on purpose: the download test relies on it to see that the name is reduced to
  // its last component.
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

class UpdateServer : public testing::Test {
 protected:
  // The server has to start before the catalogues are written, because their URLs contain its
  // port, which is known only once it runs. It therefore starts on an empty folder that is filled
  // afterwards.
  static void SetUpTestSuite() {
    s_root = std::make_unique<TempDir>();
    s_server = std::make_unique<LocalServer>(LocalServer::Options{
        s_root->Path().string(), "", "", std::string(kUser) + ":" + kPassword});
    const std::string base = s_server->Url("/auth");
    WriteFile(s_root->File("UpdateData/GNSSData/GnssInfo.xml"),
              Catalogue("PROD", base, "/files/JSIM_ANT.001"));
    // No file is ever written under files/missing, so this catalogue itself reads well but its
    // JSIM download fails.
    WriteFile(s_root->File("UpdateData/GNSSDataTEST/GnssInfo.xml"),
              Catalogue("TEST", base, "/files/missing/JSIM_ANT.001"));
    WriteFile(s_root->File("files/JSIM_ANT.001"), "phase data");
    WriteFile(s_root->File("files/Update.ini"), "[UPDATE]\r\n");
    WriteFile(s_root->File("files/Setup.exe"), "installer");
    // Well-formed XML with the wrong root element: the transfer succeeds and only the reading of
    // the catalogue can fail.
    WriteFile(s_root->File("broken/UpdateData/GNSSData/GnssInfo.xml"), "<NotACatalogue/>");
  }
  static void TearDownTestSuite() {
    // The server process is ended before the folder it serves is released.
    s_server.reset();
    s_root.reset();
  }

  // Starts each test from working settings with the right credentials, so a test changes only what
  // it is about. Temp is created here because path_ lies in it.
  UpdateServer() {
    server_.ws.root = ws.Path().string();
    server_.settings.baseUrl = s_server->Url("/auth");
    server_.settings.user = kUser;
    server_.settings.password = kPassword;
    std::filesystem::create_directories(ws.Path() / "Temp");
  }

  // With nullopt nothing is written, but an ini file from an earlier call stays; a loop over
  // several settings must remove it first.
  void TestServer(std::optional<std::string> ini) {
    if (ini) WriteFile(ws.File("Config/AutoUpdate.ini"), *ini);
  }

  // Fetches the catalogue through path_, or into memory.
  void Fetch(bool inMemory = false) {
    // Both ways use the same settings and counters and replace fetch_ entirely; path_ plays no
    // part in the in-memory one.
    fetch_ = inMemory ? update::FetchCatalogue(server_, &progress_)
                      : update::FetchCatalogueFile(server_, path_, &progress_);
  }

  // Held by pointer so that the folder and the child process come into being in SetUpTestSuite,
  // not at program load.
  static inline std::unique_ptr<TempDir> s_root;
  static inline std::unique_ptr<LocalServer> s_server;
  // Must stay declared before path_, whose initialiser calls ws.File.
  TempDir ws;
  update::UpdateServerAccess server_;
  std::string path_ = ws.File("Temp/GnssInfo.Xml");
  update::TransferProgress progress_;
  update::CatalogueFetch fetch_;
};

}  // namespace

TEST_F(UpdateServer, FetchesTheTestOrTheProductionCatalogue) {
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
    // Clears the previous row's setting; for the first row there is nothing to remove, which is
    // not an error.
    std::filesystem::remove(ws.File("Config/AutoUpdate.ini"));
    TestServer(c.ini);
    Fetch();
    EXPECT_TRUE(fetch_.transfer.ok()) << c.name << ": " << fetch_.strError;
    EXPECT_TRUE(fetch_.bRead) << c.name << ": " << fetch_.strError;
    // The two catalogues differ in this version tag, so it shows which one was served.
    EXPECT_EQ(fetch_.info.gnssDataVersion, c.tag) << c.name;
  }
  EXPECT_TRUE(update::FileErrorOf(fetch_.transfer).empty());
}

TEST_F(UpdateServer, AFailedFetchGivesNoCatalogue) {
  struct Case {
    const char* name;
    std::string baseUrl;
    int32_t fetchResult;
  } cases[] = {
      {"catalogue missing on the server", s_server->Url("/auth/nothing"), kStatus},
      {"credentials refused", s_server->Url("/auth"), kStatus},
      {"catalogue that is no catalogue", s_server->Url("/auth/broken"), update::kTransferOk},
  };
  for (const Case& c : cases) {
    server_.settings.baseUrl = c.baseUrl;
    // Only the row about credentials gets a wrong password. The name is turned into a std::string
    // because comparing two char pointers would compare addresses, not text.
    server_.settings.password = std::string(c.name) == "credentials refused" ? "wrong" : kPassword;
    Fetch();
    EXPECT_EQ(TransferNumber(fetch_.transfer), c.fetchResult) << c.name;
    EXPECT_FALSE(fetch_.bRead) << c.name;
    EXPECT_FALSE(fetch_.strError.empty()) << c.name;
    EXPECT_EQ(fetch_.info.gnssDataVersion, "") << c.name;
    // The row with the wrong root element transfers successfully, so nothing is asserted about its
    // file.
    if (!fetch_.transfer) {
      EXPECT_FALSE(std::filesystem::exists(path_)) << c.name << ": no file left";
    }
  }
  // This counts over the suite's whole log, so the test has to run before those that download from
  // /auth/files/.
  EXPECT_EQ(s_server->Hits("/auth/files/"), 0) << "no file was requested";
}

TEST_F(UpdateServer, DownloadsTheFilesWithTheCredentials) {
  Fetch();
  ASSERT_TRUE(fetch_.bRead) << fetch_.strError;
  const update::GnssInfo& info = fetch_.info;
  const std::string temp = ws.File("Temp");
  // The catalogue's "..\JSIM_ANT.001" becomes Temp/JSIM_ANT.001, so the file cannot land beside
  // Temp.
  const std::string jsim = update::DownloadPath(temp, info.jsimAnt.fileName);
  const std::string antUpdate = update::DownloadPath(temp, info.antUpdate.fileName);
  const std::string cfgUpdate = ws.File("chosen/Setup.exe");
  std::filesystem::create_directories(ws.Path() / "chosen");
  EXPECT_EQ(jsim, temp + "/JSIM_ANT.001") << "the parent reference is dropped";

  EXPECT_EQ(TransferNumber(update::DownloadFromServer(server_, info.jsimAnt.url, jsim, &progress_)),
            0);
  EXPECT_EQ(TransferNumber(
                update::DownloadFromServer(server_, info.antUpdate.url, antUpdate, &progress_)),
            0);
  EXPECT_EQ(TransferNumber(
                update::DownloadFromServer(server_, info.cfgUpdate.url, cfgUpdate, &progress_)),
            0);
  EXPECT_EQ(ReadFile(jsim), "phase data");
  EXPECT_EQ(ReadFile(antUpdate), "[UPDATE]\r\n");
  EXPECT_EQ(ReadFile(cfgUpdate), "installer");
  // "installer" has 9 bytes. Counters that added up over the three downloads would show 10 + 10 +
  // 9 = 29.
  EXPECT_EQ(progress_.received.load(), 9u) << "the counters show the last transfer";
}

TEST_F(UpdateServer, AFailedDownloadLeavesNoFile) {
  TestServer("[DEBUG]\r\nTEST_SERVER=1\r\n");  // the test catalogue names a missing JSIM file
  Fetch();
  ASSERT_TRUE(fetch_.bRead) << fetch_.strError;
  const std::string jsim = ws.File("Temp/JSIM_ANT.001");
  const update::TransferResult r =
      update::DownloadFromServer(server_, fetch_.info.jsimAnt.url, jsim, &progress_);
  EXPECT_EQ(TransferNumber(r), kStatus);
  EXPECT_FALSE(std::filesystem::exists(jsim));
}

TEST(DownloadPath, JoinsOnlyTheLastNameComponent) {
  // In CP932 the first character is 0x83 0x5C, and 0x5C alone is a backslash. A bytewise search
  // for separators would cut the name after it, so the last row expects the whole name back.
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
  // A name with no usable last component gives an empty path, not the bare folder, so a caller can
  // tell that there is no target.
  for (const Case& c : cases) {
    EXPECT_EQ(update::DownloadPath(c.folder, c.fileName), c.want) << c.name;
  }
}

TEST_F(UpdateServer, CatalogueFetchIsBoundedAndLeavesNoFile) {
  // Keeps the trickling rows short; their expected message "within 1 s" repeats this value.
  server_.settings.catalogueDeadline = 1;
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
    server_.settings.baseUrl = c.baseUrl;
    Fetch(c.inMemory);
    EXPECT_EQ(TransferNumber(fetch_.transfer), kNetwork) << c.name;
    EXPECT_FALSE(fetch_.bRead) << c.name;
    // Every row ends with the same result number, so only the message tells which limit stopped
    // it: bytes received, size announced or time. The byte limit in the text, 16777216, is 16 *
    // 1024 * 1024.
    EXPECT_NE(fetch_.strError.find(c.says), std::string::npos) << c.name << ": " << fetch_.strError;
    EXPECT_FALSE(std::filesystem::exists(path_)) << c.name << ": file left";
    EXPECT_LE(progress_.received.load(), update::kMaxCatalogueBytes) << c.name;
  }
  EXPECT_TRUE(update::FileErrorOf(fetch_.transfer).empty());
}

TEST_F(UpdateServer, InMemoryFetchWritesNoFile) {
  // The constructor made Temp; without removing it the workspace could not be empty at the end.
  std::filesystem::remove_all(ws.File("Temp"));
  Fetch(true);
  EXPECT_TRUE(fetch_.transfer.ok()) << fetch_.strError;
  EXPECT_TRUE(fetch_.bRead) << fetch_.strError;
  EXPECT_EQ(fetch_.info.gnssDataVersion, "PROD");
  EXPECT_EQ(fetch_.strFinalUrl, fetch_.strUrl) << "no redirect";
  EXPECT_TRUE(std::filesystem::is_empty(ws.Path())) << "nothing was written";
}

TEST_F(UpdateServer, FetchFollowsARedirectedCatalogue) {
  server_.settings.baseUrl = s_server->Url("/hops/2/auth");
  Fetch();
  EXPECT_TRUE(fetch_.transfer.ok()) << fetch_.strError;
  EXPECT_TRUE(fetch_.bRead) << fetch_.strError;
  // The request starts at hop 2 and must end at hop 0 with the rest of the path kept, so
  // strFinalUrl has to be the address that finally answered.
  EXPECT_EQ(fetch_.strFinalUrl, s_server->Url("/hops/0/auth/UpdateData/GNSSData/GnssInfo.xml"));
}

TEST_F(UpdateServer, CredentialsOverPlainHttpToAnotherMachineAreRefused) {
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
    server_.settings.baseUrl = c.baseUrl;
    server_.settings.user = c.user;
    server_.settings.password = c.password;
    // Checks the settings alone, without any request, which is why the https row can take part.
    EXPECT_EQ(update::CheckServerAccess(server_.settings).ok(), !c.refused) << c.name;
    if (!c.fetch) continue;
    // Taken anew for each row, so that a request logged for one row does not count against
    // another.
    const int before = s_server->Hits("http://updates.example/");
    Fetch();
    if (c.refused) {
      EXPECT_EQ(TransferNumber(fetch_.transfer), kBadArgument) << c.name;
      EXPECT_NE(fetch_.strError.find("clear text"), std::string::npos)
          << c.name << ": " << fetch_.strError;
      EXPECT_EQ(s_server->Hits("http://updates.example/"), before) << c.name << ": sent anyway";
    } else {
      // Claims only that the fetch was not refused for its credentials; it may still fail for
      // another reason.
      EXPECT_NE(TransferNumber(fetch_.transfer), kBadArgument) << c.name << ": " << fetch_.strError;
    }
    EXPECT_EQ(fetch_.strError.find(kPassword), std::string::npos) << c.name;
  }
  // The environment belongs to the whole process, so later tests would otherwise inherit the
  // proxy.
  unsetenv("http_proxy");
  // Covers the row without credentials too: its request may reach the log, but without an
  // Authorization header.
  EXPECT_EQ(s_server->CredentialedHits("http://updates.example/"), 0);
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

TEST_F(UpdateServer, DataDownloadsEndAtTheirDeadline) {
  server_.settings.downloadDeadline = 1;
  const std::string jsim = ws.File("Temp/JSIM_ANT.001");
  const update::TransferResult r =
      update::DownloadFromServer(server_, s_server->Url("/trickle/JSIM_ANT.001"), jsim, &progress_);
  EXPECT_EQ(TransferNumber(r), kNetwork);
  // A failed connection could give the same result number; received bytes show that the transfer
  // was under way.
  EXPECT_GT(progress_.received.load(), 0u) << "bytes were arriving when the deadline ended it";
  EXPECT_FALSE(std::filesystem::exists(jsim)) << "the partial download is left";
}
