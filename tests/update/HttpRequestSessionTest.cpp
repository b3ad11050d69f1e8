/*
 * Drives the HTTP transfer code against real servers on the local machine and checks the result
 * number, the progress counters, the file at the output path and what the server was asked for.
 * Most tests share one server and take a folder of their own; the HTTPS and signal tests start
 * their own servers. Requests go through a CHttpRequestSession or update::DownloadFile, and
 * special paths make the server stall, trickle, redirect, break off or misstate a length. The
 * server's hit counts add up over its life, so cases use distinct paths or queries, or compare
 * differences.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "support/TestSupport.h"
#include "update/HttpRequestSession.h"
#include "update/LocalServer.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using update::CHttpRequestSession;
using update::RequestMethod;
using update::TransferBody;
using update::TransferCode;
using update::TransferNumber;
using update::TransferProgress;
using update::TransferResult;
using update::TransferSettings;
using updatetest::LocalServer;

namespace {

// The bytes the local server sends for a body of n bytes.
std::string Pattern(size_t n) {
  // Byte i has the value i % 256, so a piece that is lost, repeated or out of place shifts the
  // values after it and shows in a comparison, unless the shift is a multiple of 256.
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i % 256);
  return s;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// The transfer's result numbers, as the tables give them.
constexpr int32_t kOk = update::kTransferOk;
// Taken from the enumeration so that the tables compare plain numbers. The numbers themselves are
// pinned in KeepsTheTransfersNumbers.
constexpr int32_t kBadArgument = static_cast<int32_t>(TransferCode::BadArgument);
constexpr int32_t kNetwork = static_cast<int32_t>(TransferCode::Network);
constexpr int32_t kStatus = static_cast<int32_t>(TransferCode::Status);
constexpr int32_t kWrite = static_cast<int32_t>(TransferCode::Write);
constexpr int32_t kCreate = static_cast<int32_t>(TransferCode::Create);

// Why a transfer failed; empty for a success.
template <class T>
std::string Why(const platform::Result<T, update::TransferFailure>& r) {
  // The message is read only from a failure, so tests can print Why(r) or search in it without
  // asking first how the transfer ended.
  return r.ok() ? std::string() : r.message();
}

// One HTTP server for the whole suite; each test uses paths of its own.
class HttpRequest : public testing::Test {
 protected:
  // The folder must exist before the server that serves it starts. The last option is the user and
  // password that targets below /auth/ ask for.
  static void SetUpTestSuite() {
    s_root = std::make_unique<TempDir>();
    s_server = std::make_unique<LocalServer>(
        LocalServer::Options{s_root->Path().string(), "", "", "upduser:Secret-Pass-1"});
  }
  static void TearDownTestSuite() {
    // The server goes first, because it serves files from the folder that the next line deletes.
    s_server.reset();
    s_root.reset();
  }

  // The result and the counters copied out after the transfer, so a test can compare them once the
  // session and its progress object are gone.
  struct Run {
    int32_t result;
    uint32_t contentLength;
    uint32_t received;
  };
  // A GET to target on the local server into out (may be null); the counters start non-zero
  // so that the zeroing shows.
  Run Get(const std::string& url, const char* out, const char* user = nullptr,
          const char* password = nullptr, const char* data = nullptr) {
    TransferProgress p;
    p.contentLength = 77;
    p.received = 77;
    // A new session for each call, so nothing a session keeps, such as its final address, passes
    // from one request to the next.
    CHttpRequestSession session(TransferSettings{""});
    const TransferResult r =
        session.Request(url.c_str(), RequestMethod::Get, data, user, password, out, &p);
    // lastError_ describes the latest Get alone and is empty after a success, while Note adds to a
    // list that grows through the whole test.
    lastError_ = Why(r);
    Note(r);
    return {TransferNumber(r), p.contentLength.load(), p.received.load()};
  }

  // Keeps the file-error message of a result that carries one.
  template <class T>
  void Note(const platform::Result<T, update::TransferFailure>& r) {
    // An empty file error means that the failure did not concern the local file. Tests rely on
    // this when they expect fileErrors_ to be empty after network, status or argument failures.
    if (!update::FileErrorOf(r).empty()) fileErrors_.push_back(update::FileErrorOf(r));
  }

  // Static, because the server outlives the single test. dir_ and the error fields below are made
  // anew for each test.
  static inline std::unique_ptr<TempDir> s_root;
  static inline std::unique_ptr<LocalServer> s_server;
  TempDir dir_;
  std::vector<std::string> fileErrors_;  // the file-error messages of the results, in order
  std::string lastError_;
};

// A port on 127.0.0.1 on which nothing listens.
int ClosedPort() {
  // The port in the zeroed address is 0, so bind picks a free one and getsockname tells which.
  // listen is never called, and once the socket is closed a connection to that port is refused.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  // The port is held in network byte order and must be turned round before it goes into a URL.
  return ntohs(a.sin_port);
}

}  // namespace

// Each row is wrong in one argument only. Where the output path is the fault, the URL is a working
// one, so a request sent by mistake would reach the server and be counted.
TEST_F(HttpRequest, RefusesBadArgumentsBeforeAnyTraffic) {
  const std::string folder = dir_.File("folder");
  std::filesystem::create_directory(folder);
  const std::string earlier = dir_.File("earlier.bin");
  struct Case {
    const char* name;
    std::string url;
    std::optional<std::string> out;
    const char* data;
  } cases[] = {
      {"empty output path", s_server->Url("/s/body?size=10&arg=1"), "", nullptr},
      {"one-character output path", s_server->Url("/s/body?size=10&arg=2"), "x", nullptr},
      {"output path is a folder", s_server->Url("/s/body?size=10&arg=3"), folder, nullptr},
      {"ftp scheme", "ftp://127.0.0.1:" + std::to_string(s_server->Port()) + "/arg4", earlier,
       nullptr},
      {"not a URL", "no scheme at all", earlier, nullptr},
      {"URL that cannot be parsed", "http://[127.0.0.1/arg5", earlier, nullptr},
      {"GET data that would split the request line", s_server->Url("/s/body?arg=6"), earlier,
       "a=1 HTTP/1.1\r\nX-Evil: 1"},
  };
  for (const Case& c : cases) {
    // Written again for each row, so every check starts from the same content. It matters for the
    // rows whose output path is this file: an argument error must leave it alone, whereas a failed
    // transfer deletes it.
    WriteFile(earlier, "kept");
    const Run r = Get(c.url, c.out ? c.out->c_str() : nullptr, nullptr, nullptr, c.data);
    EXPECT_EQ(r.result, kBadArgument) << c.name;
    EXPECT_EQ(r.contentLength, 0u) << c.name;
    EXPECT_EQ(r.received, 0u) << c.name;
    EXPECT_EQ(ReadFile(earlier), "kept") << c.name << ": an argument error deletes nothing";
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << c.name;
    EXPECT_FALSE(lastError_.empty()) << c.name;
  }
  // The count covers the server's whole life, so no test that asks for /s/body may run before this
  // one in the same process. The target /arg4 of the ftp row is covered by the next check.
  EXPECT_EQ(s_server->Hits("/s/body"), 0) << "an argument error sends nothing";
  EXPECT_EQ(s_server->Hits("/arg"), 0);
  EXPECT_TRUE(fileErrors_.empty());
}

// The two counters are independent. contentLength repeats the header and stays 0 without one,
// while received counts what the framing delivers: the chunked row announces 1250 and receives
// 2500, and the row that sends 4000 but announces 2000 ends at 2000.
TEST_F(HttpRequest, StreamsTheBodyIntoTheFile) {
  struct Case {
    const char* name;
    std::string target;
    uint32_t contentLength;
    std::string body;  // what the file holds and the received count counts
  } cases[] = {
      {"with Content-Length", "/s/body?size=5000", 5000, Pattern(5000)},
      {"without Content-Length, ended by close", "/s/body?size=3000&length=none", 0, Pattern(3000)},
      {"chunked, no length", "/s/body?size=2500&chunked=1", 0, Pattern(2500)},
      {"chunked body longer than its Content-Length header",
       "/s/body?size=2500&chunked=1&length=short", 1250, Pattern(2500)},
      // The framing ends the body; the bytes past it are not part of the answer.
      {"more bytes sent than announced", "/s/body?size=4000&length=short", 2000, Pattern(2000)},
      {"empty body", "/s/body?size=0", 0, ""},
      {"a file of the served folder", "/stream/data.bin", 2048, Pattern(2048)},
  };
  // Written before the loop because one row fetches it from the served folder.
  WriteFile(s_root->File("stream/data.bin"), Pattern(2048));
  for (const Case& c : cases) {
    const std::string out = dir_.File("out.bin");
    // Older content stands at the path before each transfer. In the row with the empty body the
    // file must still be there afterwards with nothing in it.
    WriteFile(out, "an older download that is replaced");
    const Run r = Get(s_server->Url(c.target), out.c_str());
    EXPECT_EQ(r.result, kOk) << c.name << ": " << lastError_;
    EXPECT_EQ(r.contentLength, c.contentLength) << c.name;
    EXPECT_EQ(r.received, c.body.size()) << c.name;
    EXPECT_TRUE(Exists(out)) << c.name;
    // Compared inside EXPECT_TRUE, so a mismatch prints the case and not thousands of binary
    // bytes.
    EXPECT_TRUE(ReadFile(out) == c.body) << c.name << ": the file differs from the body";
  }
  EXPECT_TRUE(fileErrors_.empty());
}

// Before, a link planted at the download's path had the body written into the file it
// pointed at.
TEST_F(HttpRequest, LinkInTheDownloadsPlaceIsReplacedNotFollowed) {
  // Stands for a file that has nothing to do with the download. It has to keep its text, although
  // the output path leads to it when the transfer starts.
  const std::string target = dir_.File("elsewhere.txt");
  WriteFile(target, "not the server's");
  const std::string out = dir_.File("out.bin");
  std::filesystem::create_symlink(target, out);
  const Run r = Get(s_server->Url("/s/body?size=300"), out.c_str());
  EXPECT_EQ(r.result, kOk) << lastError_;
  // is_symlink looks at the path itself. Reading the file alone would not do, because a read
  // follows a link and would find the right bytes either way.
  EXPECT_FALSE(std::filesystem::is_symlink(out));
  EXPECT_TRUE(ReadFile(out) == Pattern(300));
  EXPECT_EQ(ReadFile(target), "not the server's");
}

// A null output path is allowed and means that the body is received and counted but not stored. An
// empty path, by contrast, is refused as a bad argument.
TEST_F(HttpRequest, CountsTheBodyWithoutAnOutputFile) {
  const Run r = Get(s_server->Url("/s/body?size=4321"), nullptr);
  EXPECT_EQ(r.result, kOk);
  EXPECT_EQ(r.contentLength, 4321u);
  EXPECT_EQ(r.received, 4321u);
}

// The older file goes even when no byte arrived, as with a refused connection, so what stands at
// the path after a call never passes for the result of a failed one. A 204 counts as a status
// failure here, although it is no error in HTTP.
TEST_F(HttpRequest, FailuresDeleteTheFileAtTheOutputPath) {
  const int closed = ClosedPort();
  struct Case {
    const char* name;
    std::string url;
    int32_t result;
  } cases[] = {
      {"404", s_server->Url("/s/status?code=404"), kStatus},
      {"500", s_server->Url("/s/status?code=500"), kStatus},
      {"204 without body", s_server->Url("/s/status?code=204"), kStatus},
      {"connection broken mid-body", s_server->Url("/s/broken?size=3000&announce=10000"), kNetwork},
      // Only the one-second time-outs can end these: the server would wait a minute.
      {"server stalls in the body", s_server->Url("/s/stall?after=2000"), kNetwork},
      {"server never answers", s_server->Url("/s/stall?head=0"), kNetwork},
      {"connection refused", "http://127.0.0.1:" + std::to_string(closed) + "/x", kNetwork},
  };
  for (const Case& c : cases) {
    const std::string out = dir_.File("out.bin");
    // Put back for each row, since the row before has deleted it.
    WriteFile(out, "from an earlier download");
    const Run r = Get(c.url, out.c_str());
    EXPECT_EQ(r.result, c.result) << c.name;
    EXPECT_FALSE(Exists(out)) << c.name << ": the file at the output path must be gone";
    // Only the status rows have fixed counters. A transfer broken or stalled in the body has
    // already counted some bytes, so for those rows the numbers are left unchecked.
    if (c.result == kStatus) {
      EXPECT_EQ(r.contentLength, 0u) << c.name << ": no body is read";
      EXPECT_EQ(r.received, 0u) << c.name;
    }
    EXPECT_FALSE(lastError_.empty()) << c.name;
  }
  EXPECT_TRUE(fileErrors_.empty()) << "network and status failures show nothing";
}

TEST_F(HttpRequest, FileErrorsCarryTheMessageNamingTheFile) {
  // Root may write anywhere: a regular file where the folder should be stands in for a
  // write-protected folder.
  const std::string notAFolder = dir_.File("plain-file");
  // A path below a regular file cannot be created by any user, so the case also works when the
  // tests run as root.
  WriteFile(notAFolder, "x");
  const std::string unCreatable = notAFolder + "/out.bin";
  Run r = Get(s_server->Url("/s/body?size=5000&case=create"), unCreatable.c_str());
  EXPECT_EQ(r.result, kCreate);
  // The file is opened before the body is read: with 5000 bytes on offer, none is counted.
  EXPECT_EQ(r.received, 0u) << "nothing is read from the body";
  // Stops the test if there is no message, because the next lines index the list.
  ASSERT_EQ(fileErrors_.size(), 1u);
  EXPECT_NE(fileErrors_[0].find(unCreatable), std::string::npos) << fileErrors_[0];
  EXPECT_NE(fileErrors_[0].find("フォルダでない"), std::string::npos)
      << "the message names the cause: " << fileErrors_[0];
  EXPECT_EQ(ReadFile(notAFolder), "x");

  // The Linux device /dev/full can be opened but fails each write as if the disk were full, so the
  // transfer gets past creation and fails at the first piece.
  r = Get(s_server->Url("/s/body?size=5000&case=write"), "/dev/full");
  EXPECT_EQ(r.result, kWrite);
  EXPECT_GT(r.received, 0u) << "the piece whose write failed is counted";
  // Of the 5000 bytes sent, at most 1023 may be counted. A transfer that read on after the failed
  // write would go beyond that.
  EXPECT_LE(r.received, 1023u) << "and nothing after it is read";
  // Two, because the message of the creation failure above is still in the list.
  ASSERT_EQ(fileErrors_.size(), 2u);
  EXPECT_NE(fileErrors_[1].find("/dev/full"), std::string::npos) << fileErrors_[1];
  EXPECT_NE(fileErrors_[1].find("空き容量"), std::string::npos)
      << "the message names the cause: " << fileErrors_[1];
  // Regression: the cleanup once unlinked whatever was at the path, a device node included.
  EXPECT_TRUE(Exists("/dev/full"));
}

// The server answers /s/echo with a JSON description of the request it got, so the checks see what
// really went over the wire.
TEST_F(HttpRequest, FormsGetAndPostRequests) {
  const std::string out = dir_.File("echo.json");
  // Sends one request and returns the server's description of it. Each call replaces the same
  // output file, so it is parsed before the next call. If the transfer fails and leaves no valid
  // JSON, the parser throws and ends the test.
  const auto echo = [&](const std::string& url, RequestMethod method, const char* data) {
    TransferProgress p;
    CHttpRequestSession session(TransferSettings{});
    const TransferResult r =
        session.Request(url.c_str(), method, data, nullptr, nullptr, out.c_str(), &p);
    EXPECT_EQ(TransferNumber(r), kOk) << Why(r);
    return nlohmann::json::parse(ReadFile(out));
  };
  nlohmann::json e = echo(s_server->Url("/s/echo"), RequestMethod::Get, "a=1");
  EXPECT_EQ(e["method"], "GET");
  EXPECT_EQ(e["target"], "/s/echo?a=1");
  EXPECT_EQ(e["headers"]["user-agent"], "KV HTTP RequestSession");
  EXPECT_EQ(e["headers"]["cache-control"], "no-cache");
  EXPECT_EQ(e["headers"]["pragma"], "no-cache");
  EXPECT_FALSE(e["headers"].contains("authorization"));
  EXPECT_EQ(e["body"], "");

  // The data are joined with a '?' whether or not the object already has a query: "/s/echo?b=2"
  // and "a=1" become "/s/echo?b=2?a=1".
  e = echo(s_server->Url("/s/echo?b=2"), RequestMethod::Get, "a=1");
  EXPECT_EQ(e["target"], "/s/echo?b=2?a=1") << "the data are appended to the object as given";

  // Empty data add nothing, not even the '?'.
  e = echo(s_server->Url("/s/echo"), RequestMethod::Get, "");
  EXPECT_EQ(e["target"], "/s/echo");

  // The form data travel in the body and leave the target alone. The percent escapes arrive as
  // they were given, so the caller does the encoding.
  e = echo(s_server->Url("/s/echo"), RequestMethod::Post, "x=1&y=%E6%97%A5");
  EXPECT_EQ(e["method"], "POST");
  EXPECT_EQ(e["target"], "/s/echo");
  EXPECT_EQ(e["headers"]["content-type"], "application/x-www-form-urlencoded");
  EXPECT_EQ(e["body"], "x=1&y=%E6%97%A5");
}

// Credentials are sent only after the server has answered 401. A wrong password costs two requests
// and then ends as a status failure, without a third attempt.
TEST_F(HttpRequest, CredentialsAnswerTheServersChallenge) {
  WriteFile(s_root->File("private/GnssInfo.xml"), "<catalogue/>");
  struct Case {
    const char* name;
    const char* user;
    const char* password;
    int32_t result;
    int requests;  // the first goes without credentials, the challenge brings the second
  } cases[] = {
      {"right credentials", "upduser", "Secret-Pass-1", kOk, 2},
      {"wrong password", "upduser", "wrong", kStatus, 2},
      {"no credentials", nullptr, nullptr, kStatus, 1},
  };
  // Where the count stands before the first row. Each row then compares its own difference, since
  // all of them ask for the same target.
  int before = s_server->Hits("/auth/private/");
  for (const Case& c : cases) {
    const std::string out = dir_.File("auth.xml");
    const Run r = Get(s_server->Url("/auth/private/GnssInfo.xml"), out.c_str(), c.user, c.password);
    EXPECT_EQ(r.result, c.result) << c.name << ": " << lastError_;
    EXPECT_EQ(Exists(out), c.result == kOk) << c.name;
    const int hits = s_server->Hits("/auth/private/");
    EXPECT_EQ(hits - before, c.requests) << c.name;
    before = hits;
    // The password must not turn up in a message, whichever way the request ended.
    EXPECT_EQ(lastError_.find("Secret-Pass-1"), std::string::npos) << c.name;
  }
}

// Sizes from 10000 to 10005 give each thread a body of its own length, so a counter or file mixed
// up between threads is noticed.
TEST_F(HttpRequest, DownloadsOnManyWorkerThreadsAtOnce) {
  constexpr int kThreads = 6;
  std::vector<std::thread> threads;
  // Each thread writes only its own element of the two arrays, so no lock is needed, and they are
  // read after the threads have been joined.
  int32_t results[kThreads] = {};
  TransferProgress progress[kThreads];
  for (int i = 0; i < kThreads; ++i) {
    // i is captured by value because the loop goes on changing it while the threads run. The rest
    // is captured by reference and must stay alive until the join.
    threads.emplace_back([&, i] {
      const std::string url = s_server->Url("/s/body?size=" + std::to_string(10000 + i));
      const std::string out = dir_.File("parallel" + std::to_string(i));
      // Nothing is checked inside the thread. The number is stored and compared later on the main
      // thread.
      results[i] = TransferNumber(update::DownloadFile(TransferSettings{}, url.c_str(), nullptr,
                                                       nullptr, out.c_str(), &progress[i]));
    });
  }
  // Every thread must be joined before results, progress and threads go out of scope: they write
  // to the first two, and destroying a thread that is still joinable ends the program.
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(results[i], kOk) << "thread " << i;
    EXPECT_EQ(progress[i].received.load(), 10000u + i) << "thread " << i;
    EXPECT_TRUE(ReadFile(dir_.File("parallel" + std::to_string(i))) == Pattern(10000 + i))
        << "thread " << i;
  }
}

// HTTPS: the server certificate and its name are verified.
TEST(HttpsRequest, VerifiesTheServerCertificate) {
  // These tests do without the shared fixture, since each needs servers with certificates of its
  // own.
  TempDir dir;
  const updatetest::Certificate good =
      updatetest::MakeCertificate(dir.File(""), "updates-local", "IP:127.0.0.1");
  // Has the right address but a different key. Given as the bundle, it must not vouch for the
  // server's certificate.
  const updatetest::Certificate other =
      updatetest::MakeCertificate(dir.File(""), "someone-else", "IP:127.0.0.1");
  // Valid for a host name only. Its row passes this very certificate as the bundle, which leaves
  // the name as the one thing that can be wrong.
  const updatetest::Certificate misnamed =
      updatetest::MakeCertificate(dir.File(""), "misnamed", "DNS:updates.invalid");
  LocalServer server({"", good.cert, good.key, ""});
  LocalServer misnamedServer({"", misnamed.cert, misnamed.key, ""});
  struct Case {
    const char* name;
    const LocalServer* server;
    // Empty means the system's own CA certificates, among which the one made for this test is not
    // found.
    std::string caBundle;
    int32_t result;
  } cases[] = {
      {"signed by the given CA file", &server, good.cert, kOk},
      {"self-signed, not in the system's CAs", &server, "", kNetwork},
      {"signed by another CA than the given one", &server, other.cert, kNetwork},
      {"certificate for another name", &misnamedServer, misnamed.cert, kNetwork},
  };
  for (const Case& c : cases) {
    const std::string out = dir.File("tls.bin");
    WriteFile(out, "earlier");
    TransferProgress p;
    const TransferResult r = update::DownloadFile(TransferSettings{c.caBundle},
                                                  c.server->Url("/s/body?size=3000").c_str(),
                                                  nullptr, nullptr, out.c_str(), &p);
    const std::string why = Why(r);
    EXPECT_EQ(TransferNumber(r), c.result) << c.name << ": " << why;
    if (c.result == kOk) {
      EXPECT_TRUE(ReadFile(out) == Pattern(3000)) << c.name;
    } else {
      EXPECT_FALSE(Exists(out)) << c.name;
      // The handshake fails before any HTTP is exchanged, so no body byte can have been counted,
      // yet the earlier file is removed as after other network failures.
      EXPECT_EQ(p.received.load(), 0u) << c.name;
    }
  }
}

namespace {

// Sends plain-http requests for other hosts through the local server, used as a proxy, so
// that a "remote" host can be played on 127.0.0.1 (which, with localhost, still goes direct).
class ProxyThrough {
 public:
  // The variable belongs to the whole process, so other transfers over plain http would be
  // affected too while an object of this class lives. Keep its scope to a single test.
  explicit ProxyThrough(const LocalServer& proxy) { setenv("http_proxy", proxy.Base().c_str(), 1); }
  ~ProxyThrough() { unsetenv("http_proxy"); }
  // With a copy, the first destructor to run would remove the variable while the other object
  // still counted on it.
  ProxyThrough(const ProxyThrough&) = delete;
  ProxyThrough& operator=(const ProxyThrough&) = delete;
};

}  // namespace

// A target /hops/n/ is redirected n times, down to /hops/0/, and /moved/code/scheme/host/ once,
// with that status, to the address it spells out. The rows with five and six hops stand on either
// side of the limit.
TEST_F(HttpRequest, FollowsRedirectsWithinBounds) {
  const std::string port = std::to_string(s_server->Port());
  struct Case {
    const char* name;
    std::string target;
    int32_t result;
    // Empty where the redirect itself is refused, and then FinalUrl is not checked. A 404 after a
    // redirect still has a final address, which the message names too.
    std::string finalTarget;  // where the transfer ended, on the same server
    const char* says;         // part of the message when it failed
  } cases[] = {
      {"one relative 302", "/hops/1/s/body?size=3000&r=1", kOk, "/hops/0/s/body?size=3000&r=1", ""},
      {"five redirects, the most followed", "/hops/5/s/body?size=3000&r=2", kOk,
       "/hops/0/s/body?size=3000&r=2", ""},
      {"301 to an absolute URL", "/moved/301/http/127.0.0.1:" + port + "/s/body?size=3000&r=3", kOk,
       "/s/body?size=3000&r=3", ""},
      {"307", "/moved/307/http/127.0.0.1:" + port + "/s/body?size=3000&r=4", kOk,
       "/s/body?size=3000&r=4", ""},
      {"six redirects", "/hops/6/s/body?size=3000&r=5", kNetwork, "",
       "redirected more than 5 times"},
      {"to ftp", "/moved/302/ftp/127.0.0.1:" + port + "/r6", kNetwork, "", "ftp"},
      {"to a missing file", "/hops/1/s/status?code=404&r=7", kStatus,
       "/hops/0/s/status?code=404&r=7", "404 at "},
  };
  for (const Case& c : cases) {
    const std::string out = dir_.File("redirected.bin");
    WriteFile(out, "an older download");
    TransferProgress p;
    // Made here and not through Get, because the final address is asked of the session after the
    // request.
    CHttpRequestSession session(TransferSettings{""});
    const TransferResult r = session.Request(s_server->Url(c.target).c_str(), RequestMethod::Get,
                                             nullptr, nullptr, nullptr, out.c_str(), &p);
    EXPECT_EQ(TransferNumber(r), c.result) << c.name << ": " << Why(r);
    Note(r);
    if (c.result == kOk) {
      EXPECT_TRUE(ReadFile(out) == Pattern(3000)) << c.name
                                                  << ": the redirect's own body is "
                                                     "not part of the file";
      // Both counters describe the last answer alone. What came with the redirects before it is
      // not added.
      EXPECT_EQ(p.received.load(), 3000u) << c.name;
      EXPECT_EQ(p.contentLength.load(), 3000u) << c.name;
    } else {
      EXPECT_FALSE(Exists(out)) << c.name;
      EXPECT_NE(Why(r).find(c.says), std::string::npos) << c.name << ": " << Why(r);
    }
    if (!c.finalTarget.empty()) {
      EXPECT_EQ(session.FinalUrl(), s_server->Url(c.finalTarget)) << c.name;
    }
  }
  EXPECT_EQ(s_server->Hits("/r6"), 0) << "nothing was sent to the ftp address";
  EXPECT_TRUE(fileErrors_.empty());
}

// The redirect's address has a user and password in it. The request must work, and the reported
// address must be the plain one without that part.
TEST_F(HttpRequest, FinalUrlIsShownWithoutCredentials) {
  const std::string port = std::to_string(s_server->Port());
  const std::string target =
      "/moved/302/http/someone:hunter2@127.0.0.1:" + port + "/s/body?size=3000&userinfo=1";
  // Neither an output path nor a progress object is given. Both may be null, and the transfer
  // still runs to its end.
  CHttpRequestSession session(TransferSettings{});
  const TransferResult r = session.Request(s_server->Url(target).c_str(), RequestMethod::Get,
                                           nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(TransferNumber(r), kOk) << Why(r);
  EXPECT_EQ(session.FinalUrl(), s_server->Url("/s/body?size=3000&userinfo=1"));
  EXPECT_EQ(session.FinalUrl().find("hunter2"), std::string::npos);
}

// The credentials are given for the host of the first URL. They may follow redirects that stay on
// that host and port, and are held back as soon as the host name changes, even if the new name
// leads to the same machine.
TEST_F(HttpRequest, CredentialsGoOnlyToTheOriginalHost) {
  WriteFile(s_root->File("private/same-host.xml"), "<catalogue/>");
  WriteFile(s_root->File("private/other-host.xml"), "<catalogue/>");
  WriteFile(s_root->File("private/five-hops.xml"), "<catalogue/>");
  const std::string port = std::to_string(s_server->Port());
  struct Case {
    const char* name;
    std::string target;
    std::string reached;  // the target of the request that a redirect brings
    int32_t result;
    // One and not two on the same host: the first request to the target goes without credentials,
    // and only the repeat after the challenge carries them.
    int credentialed;  // requests to reached that carried credentials
  } cases[] = {
      {"redirect on the same host and port", "/hops/1/auth/private/same-host.xml",
       "/hops/0/auth/private/same-host.xml", kOk, 1},
      // Regression: the challenge's reload once counted as a sixth redirect.
      {"five redirects, then the challenge", "/hops/5/auth/private/five-hops.xml",
       "/hops/0/auth/private/five-hops.xml", kOk, 1},
      // Another name for this machine is another host: the challenge goes unanswered.
      {"redirect to another host name",
       "/moved/302/http/localhost:" + port + "/auth/private/other-host.xml",
       "/auth/private/other-host.xml", kStatus, 0},
  };
  for (const Case& c : cases) {
    const Run r =
        Get(s_server->Url(c.target), dir_.File("auth.xml").c_str(), "upduser", "Secret-Pass-1");
    EXPECT_EQ(r.result, c.result) << c.name << ": " << lastError_;
    // At least one, because a challenge that is answered brings a second request to the same
    // target.
    EXPECT_GE(s_server->Hits(c.reached), 1) << c.name << ": the redirect was followed";
    EXPECT_EQ(s_server->CredentialedHits(c.reached), c.credentialed) << c.name;
  }
}

// The invented host is never looked up: its requests go to the local server as the proxy, which
// sees whether they carried credentials.
TEST_F(HttpRequest, CredentialsNeverGoInClearTextToAnotherMachine) {
  const ProxyThrough proxy(*s_server);
  const std::string port = std::to_string(s_server->Port());
  struct Case {
    const char* name;
    std::string url;
    // A proxy is asked for the full address and not just the path, so the remote targets are
    // counted with their scheme and host.
    std::string remote;  // what the remote host was asked for (through the proxy)
    const char* says;    // why the credentials were not sent
  } cases[] = {
      {"Basic asked for over plain http", "http://updates.example/auth/private/direct.xml",
       "http://updates.example/auth/private/direct.xml", "only over https"},
      {"redirected from this machine to another over plain http",
       s_server->Url("/moved/302/http/updates.example/auth/private/redirected.xml"),
       "http://updates.example/auth/private/redirected.xml", "only to the host"},
  };
  // The reasons differ by row. The first host is the one the caller named, so only the missing
  // encryption stands in the way, while the second is reached by a redirect and is refused as
  // another host.
  for (const Case& c : cases) {
    const std::string out = dir_.File("clear.xml");
    const Run r = Get(c.url, out.c_str(), "upduser", "Secret-Pass-1");
    EXPECT_EQ(r.result, kStatus) << c.name << ": " << lastError_;
    EXPECT_GE(s_server->Hits(c.remote), 1) << c.name << ": the request went out";
    EXPECT_EQ(s_server->CredentialedHits(c.remote), 0) << c.name << ": credentials were sent";
    EXPECT_FALSE(Exists(out)) << c.name;
    // The message has to hold both the server's status and the reason for holding the credentials
    // back, or a user would look for a wrong password.
    EXPECT_NE(lastError_.find("401"), std::string::npos) << c.name << ": " << lastError_;
    EXPECT_NE(lastError_.find(c.says), std::string::npos)
        << c.name << ": the reason names the cause: " << lastError_;
  }
}

TEST_F(HttpRequest, DeadlineEndsATransferThatTrickles) {
  // A byte every half second keeps the one-second idle time-outs from ever ending it.
  const std::string out = dir_.File("trickle.bin");
  TransferProgress p;
  TransferSettings settings{""};
  // At two bytes a second about three bytes arrive in 1500 ms, which is why the test expects more
  // than none and far fewer than 1000.
  settings.deadlineMs = 1500;
  CHttpRequestSession session(settings);
  const TransferResult r =
      session.Request(s_server->Url("/trickle/data.bin").c_str(), RequestMethod::Get, nullptr,
                      nullptr, nullptr, out.c_str(), &p);
  EXPECT_EQ(TransferNumber(r), kNetwork);
  EXPECT_NE(Why(r).find("did not complete within 1500 ms"), std::string::npos) << Why(r);
  EXPECT_GT(p.received.load(), 0u) << "bytes were arriving when the deadline ended it";
  EXPECT_LT(p.received.load(), 1000u);
  EXPECT_FALSE(Exists(out)) << "the partial download is deleted";
}

// The limit acts at two points: an announced length above it ends the transfer by its header, and
// a body without such a length is stopped while it arrives. Exactly 100000 bytes pass, 100001 do
// not.
TEST_F(HttpRequest, SizeLimitEndsTheTransferWhileReceiving) {
  constexpr uint64_t kLimit = 100000;
  struct Case {
    const char* name;
    std::string target;
    int32_t result;
    const char* says;
  } cases[] = {
      {"endless body", "/endless/cap.bin", kNetwork, "larger than 100000"},
      {"a terabyte announced", "/huge/cap.bin", kNetwork, "announces"},
      {"exactly the limit", "/s/body?size=100000", kOk, ""},
      {"one byte over, announced", "/s/body?size=100001", kNetwork, "announces"},
      {"one byte over, not announced", "/s/body?size=100001&length=none", kNetwork, "larger than"},
      {"one byte over, chunked", "/s/body?size=100001&chunked=1", kNetwork, "larger than"},
  };
  for (const Case& c : cases) {
    // Each row runs through Request with a file and through Fetch into memory, since both must
    // keep the same limit.
    for (const bool toMemory : {false, true}) {
      const std::string label = std::string(c.name) + (toMemory ? ", into memory" : ", to a file");
      const std::string out = dir_.File("capped.bin");
      std::string body = "left from before";
      TransferProgress p;
      TransferSettings settings{""};
      settings.maxBodyBytes = kLimit;
      CHttpRequestSession session(settings);
      const std::string url = s_server->Url(c.target);
      int32_t number = kOk;
      std::string why;
      if (toMemory) {
        const TransferBody r = session.Fetch(url.c_str(), nullptr, nullptr, &p);
        // A failed fetch gives no part of the body, however many bytes had arrived before the
        // limit ended it.
        body = r ? *r : std::string();
        number = TransferNumber(r);
        why = Why(r);
        Note(r);
      } else {
        const TransferResult r = session.Request(url.c_str(), RequestMethod::Get, nullptr, nullptr,
                                                 nullptr, out.c_str(), &p);
        number = TransferNumber(r);
        why = Why(r);
        Note(r);
      }
      EXPECT_EQ(number, c.result) << label << ": " << why;
      // Holds for successes and failures alike: a body of 100001 bytes that was not announced must
      // not bring the counter above 100000.
      EXPECT_LE(p.received.load(), kLimit) << label << ": nothing past the limit is taken";
      if (c.result == kOk) {
        if (toMemory) {
          EXPECT_TRUE(body == Pattern(kLimit)) << label;
        } else {
          EXPECT_TRUE(ReadFile(out) == Pattern(kLimit)) << label;
        }
      } else {
        // Tells the two kinds of refusal apart: "announces" for a length known from the header,
        // "larger than" for one found while receiving.
        EXPECT_NE(why.find(c.says), std::string::npos) << label << ": " << why;
        EXPECT_FALSE(Exists(out)) << label << ": the partial download is deleted";
        if (toMemory) {
          EXPECT_TRUE(body.empty()) << label;
        }
      }
      if (toMemory) {
        EXPECT_FALSE(Exists(out)) << label << ": a fetch into memory writes nothing";
      }
      // The pass to a file leaves a file behind when it succeeds. Without this removal the memory
      // pass after it would find that file and take it for its own.
      std::filesystem::remove(out);
    }
  }
  EXPECT_TRUE(fileErrors_.empty()) << "a size limit is no file error";
}

// Fetch hands the body over as a string, and only when it is complete. In the broken row up to
// 3000 bytes arrive, and the result still has no body.
TEST_F(HttpRequest, FetchKeepsTheBodyInMemory) {
  struct Case {
    const char* name;
    std::string target;
    int32_t result;
    std::string body;
  } cases[] = {
      {"200", "/s/body?size=5000&mem=1", kOk, Pattern(5000)},
      {"empty body", "/s/body?size=0&mem=2", kOk, ""},
      {"404", "/s/status?code=404&mem=3", kStatus, ""},
      {"broken mid-body", "/s/broken?size=3000&announce=10000&mem=4", kNetwork, ""},
  };
  for (const Case& c : cases) {
    TransferProgress p;
    CHttpRequestSession session(TransferSettings{});
    const TransferBody r = session.Fetch(s_server->Url(c.target).c_str(), nullptr, nullptr, &p);
    EXPECT_EQ(TransferNumber(r), c.result) << c.name << ": " << Why(r);
    const std::string body = r ? *r : std::string();
    EXPECT_TRUE(body == c.body) << c.name << ": " << body.size() << " bytes";
  }
  // dir_ is new for each test, so it is empty unless something in this one has written to it.
  EXPECT_TRUE(std::filesystem::is_empty(dir_.Path())) << "nothing was written";
}

// The codes keep the transfer's own numbers, which callers that must speak a number rely on.
TEST(TransferResult, KeepsTheTransfersNumbers) {
  // Success is 0 and the failures run from -1 to -5. These values are written out here and not
  // taken from the enumeration, so renumbering a code makes the test fail.
  struct Case {
    const char* name;
    TransferResult result;
    int32_t number;
  } cases[] = {
      {"success", TransferResult(), 0},
      {"bad argument", update::TransferFail(TransferCode::BadArgument, "refused"), -1},
      {"network", update::TransferFail(TransferCode::Network, "broken"), -2},
      {"status", update::TransferFail(TransferCode::Status, "404"), -3},
      {"write", update::TransferFail(TransferCode::Write, "full"), -4},
      {"create", update::TransferFail(TransferCode::Create, "no folder"), -5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TransferNumber(c.result), c.number) << c.name;
  }
  // For a fetched body, too, the number is the outcome and not the length: four bytes give 0.
  const TransferBody fetched = std::string("body");
  EXPECT_EQ(TransferNumber(fetched), 0);
}

// A redirect may go up from http to https but never back, whether the transfer began with https or
// only passed through it. The refused step must not send a request at all.
TEST(HttpsRequest, NeverFollowsARedirectFromHttpsToHttp) {
  TempDir dir;
  const updatetest::Certificate cert =
      updatetest::MakeCertificate(dir.File(""), "updates-local", "IP:127.0.0.1");
  // Both servers ask for the same credentials, so any that went to the wrong one would be valid
  // there and would be counted.
  LocalServer tls({"", cert.cert, cert.key, "upduser:Secret-Pass-1"});
  LocalServer plain({"", "", "", "upduser:Secret-Pass-1"});
  const std::string tlsAt = "127.0.0.1:" + std::to_string(tls.Port());
  const std::string plainAt = "127.0.0.1:" + std::to_string(plain.Port());
  struct Case {
    const char* name;
    std::string url;
    int32_t result;
    // The d number keeps the targets of the rows apart. The rows that succeed leave it empty, as
    // they have nothing to check on the plain server.
    std::string plainTarget;  // what the plain server must never be asked for, or be asked for
  } cases[] = {
      {"https to http on the same host",
       tls.Url("/moved/302/http/" + plainAt + "/auth/s/body?size=3000&d=1"), kNetwork,
       "/auth/s/body?size=3000&d=1"},
      {"http to https to http",
       plain.Url("/moved/302/https/" + tlsAt + "/moved/302/http/" + plainAt +
                 "/s/body?size=3000&d=2"),
       kNetwork, "/s/body?size=3000&d=2"},
      {"https to https", tls.Url("/hops/2/auth/s/body?size=3000&d=3"), kOk, ""},
      {"http to https", plain.Url("/moved/301/https/" + tlsAt + "/s/body?size=3000&d=4"), kOk, ""},
  };
  for (const Case& c : cases) {
    const std::string out = dir.File("downgrade.bin");
    WriteFile(out, "earlier");
    TransferProgress p;
    std::string finalUrl;
    // DownloadFile takes a place for the final address as its last argument, since its caller has
    // no session to ask.
    const TransferResult r =
        update::DownloadFile(TransferSettings{cert.cert}, c.url.c_str(), "upduser", "Secret-Pass-1",
                             out.c_str(), &p, &finalUrl);
    const std::string why = Why(r);
    EXPECT_EQ(TransferNumber(r), c.result) << c.name << ": " << why;
    if (c.result == kOk) {
      EXPECT_TRUE(ReadFile(out) == Pattern(3000)) << c.name;
      EXPECT_EQ(finalUrl.compare(0, 8, "https://"), 0) << c.name << ": " << finalUrl;
    } else {
      EXPECT_FALSE(Exists(out)) << c.name;
      EXPECT_NE(why.find("from https to plain http"), std::string::npos) << c.name << ": " << why;
      // In the second row the plain server does get the first request, whose target ends in this
      // same text. The count goes by how a target begins, so that request is not included.
      EXPECT_EQ(plain.Hits(c.plainTarget), 0) << c.name << ": the plain-http request went out";
    }
  }
  // Each target begins with "/", so this covers every request the plain server got in all the
  // rows.
  EXPECT_EQ(plain.CredentialedHits("/"), 0) << "no credentials ever went over plain http";
}

// A process ended by Ctrl-C or a termination request while it receives a download.
TEST(TransferInterrupted, RemovesTheFileBeingReceived) {
  // The parent keeps the server running and does the checking. The child only downloads, so that a
  // signal can end it without ending the test program.
  TempDir dir;
  LocalServer server({"", "", "", ""});
  struct Case {
    const char* name;
    int sig;
  } cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
  for (const Case& c : cases) {
    // Named after the signal, so no row finds a file that another left behind.
    const std::string out = dir.File(std::string("Temp/JSIM_ANT-") + c.name + ".001");
    const std::string kept = dir.File(std::string("Temp/kept-") + c.name);
    WriteFile(kept, "an earlier, finished download");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TransferSettings settings;
      // Longer than the parent waits for the file, so the deadline does not end the transfer
      // before the signal does. It still ends a child that no signal stopped.
      settings.deadlineMs = 60000;
      TransferProgress p;
      (void)update::DownloadFile(settings, server.Url("/trickle/JSIM_ANT.001").c_str(), nullptr,
                                 nullptr, out.c_str(), &p);
      // _exit skips destructors and exit handlers. Otherwise the child would delete the folder it
      // shares with the parent, or go on running tests. Coming here at all means that no signal
      // ended the process, and the parent then sees a normal exit and fails the case.
      _exit(0);
    }
    // The file appears with the first byte of the body; the signal comes while it trickles.
    for (int i = 0; i < 2000 && !Exists(out); ++i) usleep(10000);
    // The wait above lasts at most 2000 times 10 ms, about 20 seconds. The check does not stop the
    // test, so the child is still signalled and collected below.
    EXPECT_TRUE(Exists(out)) << c.name << ": the download never started";
    kill(pid, c.sig);
    int status = 0;
    // Waits until the child is gone, so the checks on the files that follow cannot run ahead of
    // its cleanup.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // True only if the signal itself ended the process. A handler that deleted the file and then
    // called exit would show as a normal exit, and a shell or parent process could not tell that
    // it was interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig)
        << c.name << ": the process ends as the signal would have it (status " << status << ")";
    EXPECT_FALSE(Exists(out)) << c.name << ": the partial download is left behind";
    // Only the file being received may go. A finished download beside it in the same folder has to
    // stay.
    EXPECT_EQ(ReadFile(kept), "an earlier, finished download") << c.name;
  }
}
