/*
 * Runs check-updates as a child process against local http and https servers, and checks its exit
 * code, what it prints and which requests arrive. A test builds an UpdateSetup, which makes the
 * workspace and starts the http server, then writes the server settings with Settings and runs the
 * command. Settings has to come before the run, because the address, credentials and deadlines
 * reach the command through that file. Where https is used, StartTls comes before Settings, which
 * writes the CA path that StartTls stores. Cases in a table share one setup, so request counts per
 * case are differences between a count before the run and one after it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "support/Programs.h"
#include "support/TestSupport.h"
#include "support/TreeSnapshot.h"
#include "update/LocalServer.h"

using testsupport::CliRun;
using testsupport::RunCli;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// The tests also search the output for this text, so it has to be one that no message contains by
// chance.
constexpr const char* kPassword = "Secret-Pass-1";

std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

// A demo workspace and an update server on 127.0.0.1 that publishes a catalogue.
struct UpdateSetup {
  // Declared first because root and served are built from it. Members are destroyed in reverse
  // order, so both servers are gone before their folder is.
  TempDir dir;
  std::string root = dir.File("zelto");
  std::string served = dir.File("served");
  std::unique_ptr<updatetest::LocalServer> server;
  std::unique_ptr<updatetest::LocalServer> tlsServer;  // made by StartTls
  std::string caBundle;

  UpdateSetup() {
    // The versions give the comparison test all its outcomes: 3.12 equals the installed product,
    // 6.29 is above the installed antenna data 6.28, and 3.11 is below the installed receiver.ini
    // 3.12. Changing one here means changing the expected table there.
    WriteFile(served + "/UpdateData/GNSSData/GnssInfo.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AntennaPhaseCharacteristic>\n"
              " <Receiver><Version>3.11</Version></Receiver>\n"
              " <Antenna><Version>6.29</Version></Antenna>\n"
              " <JSIM_ANT><Version>2024.06</Version></JSIM_ANT>\n"
              " <UPDATE><Version>1.5</Version></UPDATE>\n"
              " <KorvaneCFGUpdate><Version>3.12</Version></KorvaneCFGUpdate>\n"
              "</AntennaPhaseCharacteristic>\n");
    // A reply that is served normally but is no catalogue, so the command has to notice it from
    // the content and not from the status.
    WriteFile(served + "/broken/UpdateData/GNSSData/GnssInfo.xml", "<html>Bad Gateway</html>");
    server = std::make_unique<updatetest::LocalServer>(
        updatetest::LocalServer::Options{served, "", "", std::string("upduser:") + kPassword});
    // ASSERT macros return from the function and cannot be used in a constructor. A failed
    // init-workspace is therefore recorded and the test body still runs.
    const CliRun r = RunCli({"init-workspace", "--root", root});
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
  }

  // An HTTPS server on 127.0.0.1 serving the same folder, and the CA file that signs it.
  void StartTls() {
    const updatetest::Certificate cert =
        updatetest::MakeCertificate(dir.File(""), "updates-local", "IP:127.0.0.1");
    // The same certificate file goes to the server and into CaBundle, so the client can verify the
    // server without a system-wide CA.
    caBundle = cert.cert;
    tlsServer = std::make_unique<updatetest::LocalServer>(updatetest::LocalServer::Options{
        served, cert.cert, cert.key, std::string("upduser:") + kPassword});
  }

  // extra: further lines of [UpdateServer], each ending in \r\n.
  void Settings(const std::string& baseUrl, const char* password = kPassword, unsigned mode = 0600,
                const std::string& extra = "", const char* user = "upduser") {
    // The defaults are positional: to set the user, a caller has to pass mode and extra as well.
    const std::string path = root + "/AntCorrCfg.ini";
    WriteFile(path, "[UpdateServer]\r\nBaseUrl=" + baseUrl + "\r\nUser=" + user +
                        "\r\nPassword=" + password + "\r\nCaBundle=" + caBundle + "\r\n" + extra);
    // chmod sets the mode exactly, whatever the umask is. The 0644 case relies on that, since the
    // file must really be readable by others there.
    chmod(path.c_str(), mode);
  }

  // Runs check-updates; it is a read-only command, so the workspace must be as it was.
  CliRun Check(std::vector<std::string> extra = {}, std::vector<std::string> env = {}) {
    std::vector<std::string> args = {"check-updates", "--root", root};
    args.insert(args.end(), extra.begin(), extra.end());
    env.insert(env.end(), {"NO_PROXY=127.0.0.1,localhost", "no_proxy=127.0.0.1,localhost"});
    // Taken after Settings has written its file, so that change is not held against the command.
    const testsupport::TreeSnapshot before =
        testsupport::SnapshotTree(root, testsupport::SnapshotTimes::kCompared);
    CliRun r = RunCli(args, {env});
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(testsupport::ChangesSince(before, root), "") << "check-updates changed the workspace";
    return r;
  }
};

}  // namespace

TEST(CheckUpdatesCli, ComparesTheSevenItemsWithTheCatalogue) {
  UpdateSetup s;
  // A wrong password below /auth is answered with status 401 (see the next test), so success here
  // also shows that the credentials were sent and accepted.
  s.Settings(s.server->Url("/auth"));
  const CliRun r = s.Check({"--json"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const nlohmann::json j = nlohmann::json::parse(r.out);
  // Has to stop the test on a mismatch, since the loop below indexes items 0 to 6.
  ASSERT_EQ(j["items"].size(), 7u) << r.out;
  // The demo workspace: product 3.12, antenna data 6.28, no JSIM or update data, receiver.ini
  // 3.12J, vendor antenna.ini 6.29J, no custom antenna.ini.
  struct Want {
    // Versions are compared without their trailing letter: receiver.ini 3.12J is reported as 3.12,
    // and the vendor antenna.ini 6.29J as 6.29, which then equals the catalogue's 6.29.
    const char* installed;
    const char* latest;
    bool differs;
    // True only if the installed version is the higher one. Item 4 has 3.12 against 3.11, so it
    // differs and is newer; item 1 has 6.28 against 6.29, so it only differs. An item that is not
    // installed differs but is not newer.
    bool newer;
  } want[] = {
      {"3.12", "3.12", false, false}, {"6.28", "6.29", true, false}, {"", "2024.06", true, false},
      {"", "1.5", true, false},       {"3.12", "3.11", true, true},  {"6.29", "6.29", false, false},
      {"", "6.29", true, false},
  };
  for (int i = 0; i < 7; ++i) {
    const nlohmann::json& item = j["items"][static_cast<size_t>(i)];
    EXPECT_EQ(item["item"], i);
    EXPECT_EQ(item["installed"], want[i].installed) << "item " << i;
    EXPECT_EQ(item["latest"], want[i].latest) << "item " << i;
    EXPECT_EQ(item["differs"], want[i].differs) << "item " << i;
    EXPECT_EQ(item["newer"], want[i].newer) << "item " << i;
  }

  const CliRun table = s.Check();
  ASSERT_EQ(table.exitCode, 0) << Describe(table);
  EXPECT_NE(table.out.find("vendor receiver.ini"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("newer than the catalogue"), std::string::npos) << table.out;
  EXPECT_NE(table.out.find("older: update available"), std::string::npos) << table.out;
  // Seven of the nine lines are the items, one line each. An extra line in the table, such as a
  // new note, breaks this count.
  EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 9) << table.out;
  for (const CliRun* run : {&r, &table}) {
    EXPECT_EQ(run->out.find(kPassword), std::string::npos);
    EXPECT_EQ(run->err.find(kPassword), std::string::npos);
  }
}

TEST(CheckUpdatesCli, FailsWithOneLineWhenThereIsNoCatalogue) {
  UpdateSetup s;
  struct Case {
    const char* name;
    // The missing catalogue is asked for below /auth with the right password, so the reply is 404
    // and not 401.
    std::string baseUrl;
    const char* password;
    unsigned mode;
    const char* says;  // part of the one line on stderr
  } cases[] = {
      {"catalogue missing", s.server->Url("/auth/nothing"), kPassword, 0600, "status 404"},
      {"credentials refused", s.server->Url("/auth"), "Wrong-Pass-99", 0600, "status 401"},
      {"no catalogue at the address", s.server->Url("/auth/broken"), kPassword, 0600,
       "AntennaPhaseCharacteristic"},
      {"no server set", "", kPassword, 0600, "BaseUrl"},
      {"settings readable by others", s.server->Url("/auth"), kPassword, 0644, "chmod 600"},
  };
  for (const Case& c : cases) {
    // Rewrites the address, password and mode for each case, so nothing of the case before carries
    // over.
    s.Settings(c.baseUrl, c.password, c.mode);
    const CliRun r = s.Check({"--json"});
    EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << Describe(r);
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    // Looks for the password of this case, so the refused Wrong-Pass-99 must not be echoed either.
    EXPECT_EQ(r.err.find(c.password), std::string::npos) << c.name << ": password shown";
  }
}

TEST(CheckUpdatesCli, FollowsRedirectsSafely) {
  UpdateSetup s;
  s.StartTls();
  // Host and port without a scheme, because the /moved paths name status, scheme and target as
  // separate parts, for example /moved/302/http/ followed by this text.
  const std::string at = "127.0.0.1:" + std::to_string(s.server->Port());
  const std::string tlsAt = "127.0.0.1:" + std::to_string(s.tlsServer->Port());
  // The command appends this path to BaseUrl, so a base of /hops/2/auth asks for
  // /hops/2/auth/UpdateData/GNSSData/GnssInfo.xml.
  const std::string catalogue = "/UpdateData/GNSSData/GnssInfo.xml";
  struct Case {
    const char* name;
    // The number after /hops/ is the count of redirects still to come: /hops/2 leads to /hops/1
    // and then to /hops/0, which answers. Five redirects are the most the command follows, so 5
    // passes and 6 fails.
    std::string baseUrl;
    int exitCode;
    std::string says;  // in the one line on stdout's first line or on stderr
  } cases[] = {
      {"two relative redirects", s.server->Url("/hops/2/auth"), 0,
       "catalogue " + s.server->Url("/hops/0/auth" + catalogue) + " (redirected from " +
           s.server->Url("/hops/2/auth" + catalogue) + ")"},
      {"five redirects", s.server->Url("/hops/5/auth"), 0,
       "catalogue " + s.server->Url("/hops/0/auth" + catalogue)},
      {"six redirects", s.server->Url("/hops/6/auth"), 1, "redirected more than 5 times"},
      {"from http to https", s.server->Url("/moved/301/https/" + tlsAt), 0,
       "catalogue " + s.tlsServer->Url(catalogue)},
      {"from https to http", s.tlsServer->Url("/moved/302/http/" + at + "/auth/downgrade"), 1,
       "from https to plain http"},
      {"to ftp", s.server->Url("/moved/302/ftp/" + at), 1, "ftp"},
      {"a Location with credentials in it", s.server->Url("/moved/302/http/someone:hunter2@" + at),
       0, "catalogue " + s.server->Url(catalogue) + " (redirected"},
      // Another name of this machine is another host: the password does not follow.
      {"to another host",
       s.server->Url("/moved/302/http/localhost:" + std::to_string(s.server->Port()) +
                     "/auth/otherhost"),
       1, "only to the host first asked"},
  };
  for (const Case& c : cases) {
    s.Settings(c.baseUrl);
    const CliRun r = s.Check();
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << Describe(r);
    // A finished check names the address it ended at on stdout; a refused one gives its reason on
    // stderr.
    const std::string& text = c.exitCode == 0 ? r.out : r.err;
    EXPECT_NE(text.find(c.says), std::string::npos) << c.name << "\n" << Describe(r);
    if (c.exitCode != 0) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
    }
    // The password, and a user part of the address the check ended at.
    for (const char* secret : {kPassword, "//someone:"}) {
      EXPECT_EQ(r.out.find(secret), std::string::npos) << c.name << ": " << secret << " shown";
      EXPECT_EQ(r.err.find(secret), std::string::npos) << c.name << ": " << secret << " shown";
    }
  }
  // Each of these paths is used by one case only, so totals over the whole loop are enough here.
  EXPECT_EQ(s.server->Hits("/auth/downgrade"), 0) << "the plain-http request went out";
  // Shows that the redirected request did arrive. Without this, the zero on the next line would
  // also hold if nothing had been sent.
  EXPECT_GE(s.server->Hits("/auth/otherhost"), 1);
  EXPECT_EQ(s.server->CredentialedHits("/auth/otherhost"), 0) << "the password followed";

  // In JSON too, the catalogue is the address that finally answered, here /hops/0, and not the one
  // in the settings.
  s.Settings(s.server->Url("/hops/1/auth"));
  const CliRun json = s.Check({"--json"});
  ASSERT_EQ(json.exitCode, 0) << Describe(json);
  EXPECT_EQ(nlohmann::json::parse(json.out)["catalogue"],
            s.server->Url("/hops/0/auth" + catalogue));
}

TEST(CheckUpdatesCli, NeverSendsCredentialsInClearTextToAnotherMachine) {
  UpdateSetup s;
  // Plain-http requests for other hosts go to the local server, used as a proxy.
  const std::vector<std::string> proxy = {"http_proxy=" + s.server->Base()};
  struct Case {
    const char* name;
    std::string baseUrl;
    const char* user;
    const char* password;
    int exitCode;
    const char* says;
    int requests;  // that reached the other machine
  } cases[] = {
      {"user and password over http", "http://updates.example/auth", "upduser", kPassword, 1,
       "clear text", 0},
      {"password only over http", "http://updates.example/auth", "", kPassword, 1, "clear text", 0},
      {"no credentials over http", "http://updates.example", "", "", 0, "catalogue http://", 1},
  };
  for (const Case& c : cases) {
    s.Settings(c.baseUrl, c.password, 0600, "", c.user);
    const int before = s.server->Hits("http://updates.example/");
    const CliRun r = s.Check({}, proxy);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << "\n" << Describe(r);
    EXPECT_NE((c.exitCode == 0 ? r.out : r.err).find(c.says), std::string::npos) << c.name << "\n"
                                                                                 << Describe(r);
    if (c.exitCode != 0) {
      EXPECT_NE(r.err.find(s.root + "/AntCorrCfg.ini"), std::string::npos)
          << c.name << ": the message names the settings file: " << r.err;
    }
    // The last case expects one request, which proves that the route through the proxy works and
    // gives the zeros of the other two their meaning.
    EXPECT_EQ(s.server->Hits("http://updates.example/") - before, c.requests) << c.name;
  }
  EXPECT_EQ(s.server->CredentialedHits("http://updates.example/"), 0);
}

// Before, a user name and password written into BaseUrl passed the settings check and went out
// as Basic credentials with the first request, to any host and over plain http.
TEST(CheckUpdatesCli, RefusesAnAddressWithAUserNameOrPasswordInIt) {
  UpdateSetup s;
  s.StartTls();
  // With the proxy set, a request to updates.example would land on the local server and be counted
  // there, instead of failing unseen at the name lookup.
  const std::vector<std::string> proxy = {"http_proxy=" + s.server->Base()};
  const std::string local = "127.0.0.1:" + std::to_string(s.server->Port());
  const std::string tlsLocal = "127.0.0.1:" + std::to_string(s.tlsServer->Port());
  struct Case {
    const char* name;
    std::string baseUrl;
    const char* user;      // User= of the settings
    const char* password;  // Password= of the settings
    std::string shown;     // the address as the message gives it
  } cases[] = {
      {"user and password, another machine",
       "http://u2:" + std::string(kPassword) + "@updates.example/auth", "", "",
       "http://updates.example/auth"},
      {"user and password, this machine", "http://upduser:" + std::string(kPassword) + "@" + local,
       "", "", "http://" + local},
      {"user name only", "http://upduser@" + local + "/", "", "", "http://" + local + "/"},
      {"empty password", "http://upduser:@" + local, "", "", "http://" + local},
      {"over https, with User and Password set as well",
       "https://upduser:" + std::string(kPassword) + "@" + tlsLocal, "upduser", kPassword,
       "https://" + tlsLocal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.Settings(c.baseUrl, c.password, 0600, "", c.user);
    // Both servers are counted, because one of the addresses is https and a request for it would
    // show up only on the TLS server.
    const int plainBefore = s.server->Hits("");
    const int tlsBefore = s.tlsServer->Hits("");
    const CliRun r = s.Check({}, proxy);
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find("the update server address " + c.shown +
                         " is written with a user name "
                         "or password in it; take them out of the address and set User and "
                         "Password instead"),
              std::string::npos)
        << Describe(r);
    EXPECT_NE(r.err.find(s.root + "/AntCorrCfg.ini"), std::string::npos) << Describe(r);
    EXPECT_EQ(r.err.find(kPassword), std::string::npos) << "the password is never printed";
    EXPECT_EQ(r.out.find(kPassword), std::string::npos) << "the password is never printed";
    EXPECT_EQ(s.server->Hits("") - plainBefore, 0) << "no request is made";
    EXPECT_EQ(s.tlsServer->Hits("") - tlsBefore, 0) << "no request is made";
  }
}

TEST(CheckUpdatesCli, EndsTransfersThatWouldNotEnd) {
  UpdateSetup s;
  struct Case {
    const char* name;
    std::string baseUrl;
    std::string extra;  // further settings
    // The endless catalogue is cut off once it passes 16777216 bytes (16 x 1024 x 1024), while the
    // huge one is refused for the size it announces. Deadlines run from 1 to 86400 seconds, which
    // is one day, so 0 and 86401 are the nearest values outside.
    const char* says;
    int requests;  // the settings are refused before any request
  } cases[] = {
      {"a server that trickles", s.server->Url("/trickle"), "CatalogueDeadline=2\r\n",
       "did not complete within 2 s", 1},
      {"an endless catalogue", s.server->Url("/endless"), "", "larger than 16777216 bytes", 1},
      {"a terabyte announced", s.server->Url("/huge"), "", "announces 1099511627776 bytes", 1},
      {"deadline not a number", s.server->Url("/trickle"), "CatalogueDeadline=soon\r\n",
       "CatalogueDeadline=soon is not a whole number of seconds", 0},
      {"deadline zero", s.server->Url("/trickle"), "DownloadDeadline=0\r\n",
       "DownloadDeadline=0 is not", 0},
      {"deadline negative", s.server->Url("/trickle"), "CatalogueDeadline=-5\r\n",
       "CatalogueDeadline=-5 is not", 0},
      {"deadline over a day", s.server->Url("/trickle"), "CatalogueDeadline=86401\r\n",
       "from 1 to 86400", 0},
  };
  for (const Case& c : cases) {
    s.Settings(c.baseUrl, kPassword, 0600, c.extra);
    // Several cases share the /trickle address, so only the difference tells what this run sent.
    const int before = s.server->Hits("/");
    const CliRun r = s.Check({"--json"});
    EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << Describe(r);
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    // One request also means that a transfer that was cut off is not tried again.
    EXPECT_EQ(s.server->Hits("/") - before, c.requests) << c.name;
  }
}

// Ctrl-C or a termination request while the catalogue trickles in.
TEST(CheckUpdatesCli, InterruptedCheckLeavesNothingBehind) {
  UpdateSetup s;
  // The deadline is far longer than the wait for the first request below, about 20 seconds at
  // most, so it is the signal that ends the run and not the deadline.
  s.Settings(s.server->Url("/trickle"), kPassword, 0600, "CatalogueDeadline=120\r\n");
  struct Case {
    const char* name;
    int sig;
  } cases[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}};
  for (const Case& c : cases) {
    const testsupport::TreeSnapshot before =
        testsupport::SnapshotTree(s.root, testsupport::SnapshotTimes::kCompared);
    const int hits = s.server->Hits("/trickle/");
    // Started without waiting, because the signal has to be sent while the command runs. Check
    // cannot do that, so its proxy settings and snapshot are repeated here. The output files lie
    // beside the workspace, not in it, and do not count as changes.
    const pid_t pid = testsupport::StartCli(
        {"check-updates", "--root", s.root}, s.dir.File("out"), s.dir.File("err"),
        {{"NO_PROXY=127.0.0.1,localhost", "no_proxy=127.0.0.1,localhost"}});
    // Has to stop the test: with a pid of -1, the kill below would signal every process this user
    // may signal.
    ASSERT_GT(pid, 0);
    // Waits up to 2000 times 10 ms for the request to arrive, so that the signal hits a transfer
    // in progress and not the program's start.
    for (int i = 0; i < 2000 && s.server->Hits("/trickle/") == hits; ++i) usleep(10000);
    // EXPECT and not ASSERT, so that the child is still signalled and waited for when the fetch
    // did not start.
    EXPECT_GT(s.server->Hits("/trickle/"), hits) << c.name << ": the fetch never started";
    kill(pid, c.sig);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child must die from the signal itself. If it caught the signal, cleaned up and exited
    // with a code of its own, WIFSIGNALED would be false and this would fail.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig)
        << c.name << ": status " << status << "\n"
        << testsupport::ReadFile(s.dir.File("err"));
    EXPECT_EQ(testsupport::ChangesSince(before, s.root), "") << c.name;
  }
}
