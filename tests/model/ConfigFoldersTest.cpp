/*
 * Lays out a registry file and vendor folders under a temporary root, runs the configuration
 * folder search on them and checks the resulting paths, the reason for a failure and the registry
 * afterwards. Share and Custom write the two folder values as registry sections, and a host
 * settings file switches the legacy platform on. RegFixture holds the state of one run, so
 * registry, settings and folders must be in place before Init is called. Several tests compare the
 * registry file byte for byte, because the search itself may record a derived custom folder in it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "model/ConfigFolders.h"
#include "platform/Registry.h"
#include "support/TestSupport.h"

using namespace model;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

namespace fs = std::filesystem;

struct RegFixture {
  TempDir dir;
  model::AntCorrState state;
  std::string why;
  std::string notice;  // what the search asks the front end to tell the user

  RegFixture() { state.ws.root = dir.Path().string(); }
  std::string Root() const { return dir.Path().string(); }
  // Puts the vendor key's header before the given text, so even an empty string yields a registry
  // in which the vendor key exists without subkeys. A case that needs the vendor key missing has
  // to write the file itself.
  void Registry(const std::string& values) {
    WriteFile(state.ws.RegistryPath(),
              "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvane]"
              "\r\n\r\n" +
                  values);
  }
  // Loads the file afresh on each call, so it sees what the search saved and not a copy from
  // before. The key is given without the HKEY_LOCAL_MACHINE root that the file's sections carry.
  std::optional<std::string> RegValue(const char* key, const char* name) {
    platform::RegistryFile reg;
    (void)reg.Load(state.ws.RegistryPath());
    auto v = reg.QueryValue(key, name);
    if (!v) return std::nullopt;
    return v->data;
  }
  void Init() {
    const FolderSearch search = InitConfigPaths(state);
    const platform::Result<>& found = search.found;
    notice = search.notice;
    why = found.ok() ? std::string() : found.message();
    // Success and vendorPresent must agree on each run. This check is not fatal, so tests that go
    // on to read the paths assert vendorPresent again.
    EXPECT_EQ(found.ok(), state.vendorPresent == 1) << why;
  }
};

// Starts its own section and ends with a blank line, so it can be joined with Custom in one
// registry text. The path goes in unescaped, which suits the forward slashes used here.
std::string Share(const std::string& path) {
  return "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Share]\r\n\"SharedFilesLocation\"=\"" + path +
         "\"\r\n\r\n";
}
std::string Custom(const std::string& path) {
  return "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\CustomConfigFiles]\r\n"
         "\"CustomConfigFilesLocation\"=\"" +
         path + "\"\r\n\r\n";
}

}  // namespace

TEST(ConfigFolders, SharedFolderGivesConfigAndCustomAndRecordsTheCustomFolder) {
  RegFixture f;
  fs::create_directories(f.Root() + "/Vendor/Shared/Config");
  f.Registry(Share(f.Root() + "/Vendor/Shared"));
  f.Init();
  ASSERT_EQ(f.state.vendorPresent, 1) << f.why;
  EXPECT_EQ(std::string(f.state.configDir), f.Root() + "/Vendor/Shared/Config");
  // Custom folder and Config are siblings: with no custom value, CustomConfig is placed beside
  // Config under the shared folder.
  EXPECT_EQ(std::string(f.state.customDir), f.Root() + "/Vendor/Shared/CustomConfig");
  EXPECT_EQ(std::string(f.state.antennaIni), f.Root() + "/Vendor/Shared/Config/antenna.ini");
  EXPECT_EQ(std::string(f.state.receiverIni), f.Root() + "/Vendor/Shared/Config/receiver.ini");
  EXPECT_EQ(std::string(f.state.customAntennaIni),
            f.Root() + "/Vendor/Shared/CustomConfig/antenna.ini");
  EXPECT_EQ(std::string(f.state.stageDir), f.Root() + "/BinderTemp/CustomConfig");
  EXPECT_EQ(std::string(f.state.stageAntennaIni),
            f.Root() + "/BinderTemp/CustomConfig/antenna.ini");
  // The registry written above has no CustomConfigFiles section, so this value can only come from
  // the search.
  EXPECT_EQ(f.RegValue("Software\\Korvane\\CustomConfigFiles", "CustomConfigFilesLocation"),
            f.Root() + "/Vendor/Shared/CustomConfig");
  EXPECT_FALSE(fs::exists(f.state.customDir)) << "left to the staged export to create";
}

TEST(ConfigFolders, CustomValueWinsAndTheRegistryIsNotWritten) {
  RegFixture f;
  fs::create_directories(f.Root() + "/Shared/Config");
  // Both values end in a separator here, and the paths expected below have neither a trailing nor
  // a doubled one. The custom folder is not created, yet the software counts as present.
  f.Registry(Share(f.Root() + "/Shared/") + Custom(f.Root() + "/Custom/"));
  const std::string before = testsupport::ReadFile(f.state.ws.RegistryPath());
  f.Init();
  ASSERT_EQ(f.state.vendorPresent, 1) << f.why;
  EXPECT_EQ(std::string(f.state.configDir), f.Root() + "/Shared/Config");
  EXPECT_EQ(std::string(f.state.customDir), f.Root() + "/Custom");
  EXPECT_EQ(testsupport::ReadFile(f.state.ws.RegistryPath()), before)
      << "nothing to record, so the registry file stays as it was";
}

TEST(ConfigFolders, SoftwareCountsAsAbsent) {
  struct Case {
    const char* name;
    std::string registry;  // "" leaves registry.reg missing
    bool makeConfigDir;
  };
  // 131 bytes, more than the longest path of 127 that the tests below show to fit.
  const std::string longPath = "/" + std::string(130, 'x');
  const Case cases[] = {
      {"no registry file", "", true},
      {"no vendor key",
       "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n",
       true},
      {"neither value", "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Share]\r\n", true},
      {"only the custom value", Custom("/tmp/custom"), true},
      {"configuration folder missing", Share("/nonexistent/vendor"), false},
      {"shared value longer than a path field", Share(longPath), true},
      {"shared value not text",
       "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Share]\r\n"
       "\"SharedFilesLocation\"=dword:00000001\r\n",
       true},
  };
  for (const Case& c : cases) {
    RegFixture f;
    // A prefix test: a text with its own file header is written as it stands, since Registry()
    // would add the very vendor key that this case leaves out.
    if (c.registry.rfind("Windows", 0) == 0) {
      WriteFile(f.state.ws.RegistryPath(), c.registry);
    } else if (!c.registry.empty()) {
      f.Registry(c.registry);
    }
    f.Init();
    EXPECT_EQ(f.state.vendorPresent, 0) << c.name;
    EXPECT_FALSE(f.why.empty()) << c.name;
    EXPECT_TRUE(f.notice.empty()) << c.name << ": no message for an absent software";
    // The path field must still be empty, so that no half-filled state is left behind a failed
    // search.
    EXPECT_EQ(f.state.antennaIni[0], 0) << c.name;
    if (c.registry.empty()) {
      EXPECT_FALSE(fs::exists(f.state.ws.RegistryPath())) << "a missing registry is not made";
    }
  }
}

TEST(ConfigFolders, LegacyPlatformCreatesTheCustomFolderOrStops) {
  RegFixture f;
  WriteFile(f.state.ws.HostSettingsPath(), "[Host]\r\nLegacyOs=1\r\n");
  fs::create_directories(f.Root() + "/Shared/Config");
  f.Registry(Share(f.Root() + "/Shared"));
  f.Init();
  ASSERT_EQ(f.state.vendorPresent, 1) << f.why;
  // Unlike the staged export, the legacy path has the search create the custom folder itself.
  EXPECT_TRUE(fs::is_directory(f.Root() + "/Shared/CustomConfig"));
  EXPECT_EQ(f.state.stageDir[0], 0) << "no staging on the legacy path";

  RegFixture g;
  WriteFile(g.state.ws.HostSettingsPath(), "[Host]\r\nLegacyOs=1\r\n");
  fs::create_directories(g.Root() + "/Shared/Config");
  // A regular file cannot hold a folder, so creating blocker/Custom fails whatever rights the test
  // runs with.
  WriteFile(g.Root() + "/blocker", "a file where the custom folder's parent should be");
  g.Registry(Share(g.Root() + "/Shared") + Custom(g.Root() + "/blocker/Custom"));
  g.Init();
  EXPECT_EQ(g.state.vendorPresent, 0);
  // Failing to create the folder is what the user gets told about, with the folder's path;
  // software that is merely absent gives no notice.
  EXPECT_NE(g.notice.find("カスタムフォルダが作成できませんでした"), std::string::npos) << g.notice;
  EXPECT_NE(g.notice.find(g.Root() + "/blocker/Custom"), std::string::npos) << g.notice;
}

namespace {

// A folder path of exactly n bytes below root (root's own length included).
std::string PathOfLength(const std::string& root, size_t n) {
  // The root and its separator must be shorter than n, otherwise the loop adds nothing and the
  // result is not a path of n bytes below root. A separator goes at offsets 49, 99 and so on,
  // which keeps each added folder name under 50 bytes.
  std::string path = root + "/";
  while (path.size() < n) path += path.size() % 50 == 49 ? '/' : 'c';
  // For an n such as 100 the last byte added is a separator; it is replaced so that the length
  // stays n and the path ends in a name.
  if (path.back() == '/') path.back() = 'c';
  return path;
}

}  // namespace

// Before, a CustomConfigFilesLocation too long for its field counted as missing: the folder of
// the shared value replaced it in the registry and the export went there.
TEST(ConfigFolders, CustomValueThatCannotBeUsedIsKeptReportedAndStopsTheExport) {
  struct Case {
    const char* name;
    // With 116 bytes the folder itself is short enough, but "/antenna.ini" adds 12 and makes 128,
    // one more than fits.
    size_t length;  // of the value; 0 with value
    const char* value;
    const char* said;
  } cases[] = {
      {"longer than a path field", 140, nullptr, "bytes"},
      {"too long for its antenna.ini path", 116, nullptr, "bytes"},
      {"empty", 0, "", "is empty"},
      {"only a separator", 0, "/", "is empty"},
  };
  // Both platforms are tried because the legacy one creates the custom folder during the search,
  // and must not do so for a value it has refused.
  for (bool bLegacy : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (bLegacy ? ", legacy platform" : ""));
      RegFixture f;
      WriteFile(f.state.ws.HostSettingsPath(),
                std::string("[Host]\r\nLegacyOs=") + (bLegacy ? "1" : "0") + "\r\n");
      fs::create_directories(f.Root() + "/Shared/Config");
      // A non-null value wins over the length, which is how the empty string gets through as a
      // value that is present but empty.
      const std::string value = c.value ? c.value : PathOfLength(f.Root(), c.length);
      f.Registry(Share(f.Root() + "/Shared") + Custom(value));
      const std::string before = testsupport::ReadFile(f.state.ws.RegistryPath());
      f.Init();
      EXPECT_EQ(f.state.vendorPresent, 0);
      EXPECT_NE(f.why.find("CustomConfigFilesLocation"), std::string::npos) << f.why;
      EXPECT_NE(f.why.find("cannot be used"), std::string::npos) << f.why;
      EXPECT_NE(f.why.find(c.said), std::string::npos) << f.why;
      EXPECT_EQ(testsupport::ReadFile(f.state.ws.RegistryPath()), before)
          << "the vendor's value is kept";
      EXPECT_FALSE(fs::exists(f.Root() + "/Shared/CustomConfig")) << "no folder put in its place";
      // The description works the reason out again from the registry and has to arrive at the same
      // text as the search.
      EXPECT_EQ(DescribeConfigFolders(f.state), f.why);
      EXPECT_TRUE(f.notice.empty());
    }
  }
}

TEST(ConfigFolders, LongestUsableCustomFolderFitsItsAntennaIni) {
  RegFixture f;
  fs::create_directories(f.Root() + "/Shared/Config");
  // The other side of the limit: 115 bytes plus the 12 of "/antenna.ini" make 127, the longest
  // path accepted.
  const std::string custom = PathOfLength(f.Root(), 115);
  f.Registry(Share(f.Root() + "/Shared") + Custom(custom));
  f.Init();
  ASSERT_EQ(f.state.vendorPresent, 1) << f.why;
  EXPECT_EQ(std::string(f.state.customDir), custom);
  EXPECT_EQ(std::string(f.state.customAntennaIni), custom + "/antenna.ini");
  EXPECT_EQ(std::string(f.state.customAntennaIni).size(), 127u);
}

// A value of another type is passed over in favour of the folder derived from the shared value.
// Unlike a missing value, it is not overwritten with that folder.
TEST(ConfigFolders, CustomValueThatIsNotTextIsNeitherUsedNorReplaced) {
  RegFixture f;
  fs::create_directories(f.Root() + "/Shared/Config");
  f.Registry(Share(f.Root() + "/Shared") +
             "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\CustomConfigFiles]\r\n"
             "\"CustomConfigFilesLocation\"=dword:00000001\r\n\r\n");
  const std::string before = testsupport::ReadFile(f.state.ws.RegistryPath());
  f.Init();
  ASSERT_EQ(f.state.vendorPresent, 1) << f.why;
  EXPECT_EQ(std::string(f.state.customDir), f.Root() + "/Shared/CustomConfig");
  EXPECT_EQ(testsupport::ReadFile(f.state.ws.RegistryPath()), before);
}

// Before, the custom folder of a long shared value was recorded although its antenna.ini path
// could not be formed and the software then counted as absent.
TEST(ConfigFolders, CustomFolderWhoseAntennaIniCannotBeFormedIsNotRecorded) {
  RegFixture f;
  // base + "CustomConfig/antenna.ini" is 128 bytes; base + "Config/receiver.ini" fits.
  const std::string shared = PathOfLength(f.Root(), 103);
  // Config must exist, or the search would fail for the missing folder and not for the path
  // length. The receiver path comes to 104 + 19 = 123 bytes and fits.
  fs::create_directories(shared + "/Config");
  f.Registry(Share(shared + "/"));
  f.Init();
  EXPECT_EQ(f.state.vendorPresent, 0);
  EXPECT_NE(f.why.find("antenna.ini"), std::string::npos) << f.why;
  EXPECT_EQ(f.RegValue("Software\\Korvane\\CustomConfigFiles", "CustomConfigFilesLocation"),
            std::nullopt);
}

TEST(ConfigFolders, DescribingWhyTheSoftwareIsAbsentChangesNothing) {
  struct Case {
    const char* name;
    std::string registry;
  } cases[] = {
      {"neither value", "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Share]\r\n"},
      {"no subkeys", ""},
      {"configuration folder missing", Share("/nonexistent/vendor")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RegFixture f;
    f.Registry(c.registry);
    const std::string before = testsupport::ReadFile(f.state.ws.RegistryPath());
    // Runs before Init on a fresh state, so the description cannot lean on anything the search
    // left there.
    const std::string described = DescribeConfigFolders(f.state);
    EXPECT_EQ(testsupport::ReadFile(f.state.ws.RegistryPath()), before);
    f.Init();
    EXPECT_EQ(described, f.why);
  }
}
