#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/CliRunner.h"
#include "support/TestSupport.h"
#include "update/LocalServer.h"

using clitest::CliRun;
using clitest::RunCli;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

constexpr const char* kPassword = "Secret-Pass-1";

std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

// A demo workspace and an update server on 127.0.0.1 that publishes a catalogue.
struct UpdateSetup {
  TempDir dir;
  std::string root = dir.File("zelto");
  std::string served = dir.File("served");
  std::unique_ptr<updatetest::LocalServer> server;

  UpdateSetup() {
    WriteFile(served + "/UpdateData/GNSSData/GnssInfo.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AntennaPhaseCharacteristic>\n"
              " <Receiver><Version>3.11</Version></Receiver>\n"
              " <Antenna><Version>6.29</Version></Antenna>\n"
              " <JSIM_ANT><Version>2024.06</Version></JSIM_ANT>\n"
              " <UPDATE><Version>1.5</Version></UPDATE>\n"
              " <KorvaneCFGUpdate><Version>3.12</Version></KorvaneCFGUpdate>\n"
              "</AntennaPhaseCharacteristic>\n");
    WriteFile(served + "/broken/UpdateData/GNSSData/GnssInfo.xml", "<html>Bad Gateway</html>");
    server = std::make_unique<updatetest::LocalServer>(
        updatetest::LocalServer::Options{served, "", "", std::string("upduser:") + kPassword});
    const CliRun r = RunCli({"init-workspace", "--root", root});
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
  }

  void Settings(const std::string& baseUrl, const char* password = kPassword,
                unsigned mode = 0600) {
    const std::string path = root + "/AntCorrCfg.ini";
    WriteFile(path, "[UpdateServer]\r\nBaseUrl=" + baseUrl +
                        "\r\nUser=upduser\r\nPassword=" + password + "\r\nCaBundle=\r\n");
    chmod(path.c_str(), mode);
  }

  CliRun Check(std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"check-updates", "--root", root};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args, {{"NO_PROXY=127.0.0.1,localhost", "no_proxy=127.0.0.1,localhost"}});
  }
};

}  // namespace

TEST(CheckUpdatesCli, ComparesTheSevenItemsWithTheCatalogue) {
  UpdateSetup s;
  s.Settings(s.server->Url("/auth"));
  const CliRun r = s.Check({"--json"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const nlohmann::json j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j["items"].size(), 7u) << r.out;
  // The demo workspace: product 3.12, antenna data 6.28, no JSIM or update data, receiver.ini
  // 3.12J, vendor antenna.ini 6.29J, no custom antenna.ini.
  struct Want {
    const char* installed;
    const char* latest;
    bool differs;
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
    s.Settings(c.baseUrl, c.password, c.mode);
    const CliRun r = s.Check({"--json"});
    EXPECT_EQ(r.exitCode, 1) << c.name << "\n" << Describe(r);
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.name << ": " << r.err;
    EXPECT_EQ(r.err.find(c.password), std::string::npos) << c.name << ": password shown";
  }
}
