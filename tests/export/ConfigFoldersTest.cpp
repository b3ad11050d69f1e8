/*
 * Checks how InitConfigPaths turns registry text and folders on disk into the path fields of
 * AntCorrState. A test first lays out folders, registry text and, for the legacy platform, host
 * settings under the temporary root of a RegFixture, and only then calls Init, which has to find
 * them there. The outcome is read from the state, from the scripted message box and from the files
 * themselves, so that a wrong path, an unwanted message and an unwanted write each show up.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "export/ConfigFolders.h"
#include "host/MessageBox.h"
#include "platform/Registry.h"
#include "support/TestSupport.h"

using namespace exportpcv;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

namespace fs = std::filesystem;

struct RegFixture {
  TempDir dir;
  model::AntCorrState state;
  host::ScriptedMessageBox mb;
  std::string why;

  RegFixture() { state.m_ws.m_strRoot = dir.Path().string(); }
  std::string Root() const { return dir.Path().string(); }
  // The text is appended under an open Korvane key, so values may bring further keys with their
  // own headers, as Share and Custom do; callers join several of them into one string.
  void Registry(const std::string& values) {
    WriteFile(state.m_ws.RegistryPath(),
              "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvane]"
              "\r\n\r\n" + values);
  }
  // Loads the file afresh, so it sees what was written to disk and not what state holds. The key
  // goes in without the hive name, and a missing value comes back as nullopt, which fails a
  // comparison instead of throwing.
  std::optional<std::string> RegValue(const char* key, const char* name) {
    platform::RegistryFile reg;
    std::string error;
    reg.Load(state.m_ws.RegistryPath(), &error);
    auto v = reg.QueryValue(key, name);
    if (!v) return std::nullopt;
    return v->data;
  }
  void Init() { InitConfigPaths(state, mb, &why); }
};

// The path is pasted in as it is, so it must hold no quote or backslash, which .reg text would
// need escaped.
std::string Share(const std::string& path) {
  return "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Share]\r\n\"SharedFilesLocation\"=\"" + path +
         "\"\r\n\r\n";
}
std::string Custom(const std::string& path) {
  return "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\CustomConfigFiles]\r\n"
         "\"CustomConfigFilesLocation\"=\"" + path + "\"\r\n\r\n";
}

}  // namespace

TEST(ConfigFolders, SharedFolderGivesConfigAndCustomAndRecordsTheCustomFolder) {
  RegFixture f;
  fs::create_directories(f.Root() + "/Vendor/Shared/Config");
  f.Registry(Share(f.Root() + "/Vendor/Shared"));
  f.Init();
  ASSERT_EQ(f.state.m_bVendorPresent, 1) << f.why;
  EXPECT_EQ(std::string(f.state.m_szConfigDir), f.Root() + "/Vendor/Shared/Config");
  EXPECT_EQ(std::string(f.state.m_szCustomDir), f.Root() + "/Vendor/Shared/CustomConfig");
  EXPECT_EQ(std::string(f.state.m_szAntennaIni), f.Root() + "/Vendor/Shared/Config/antenna.ini");
  EXPECT_EQ(std::string(f.state.m_szReceiverIni), f.Root() + "/Vendor/Shared/Config/receiver.ini");
  EXPECT_EQ(std::string(f.state.m_szCustomAntennaIni),
            f.Root() + "/Vendor/Shared/CustomConfig/antenna.ini");
  EXPECT_EQ(std::string(f.state.m_szStageDir), f.Root() + "/BinderTemp/CustomConfig");
  EXPECT_EQ(std::string(f.state.m_szStageAntennaIni), f.Root() + "/BinderTemp/CustomConfig/antenna.ini");
  // The registry text held only the Share value before Init, so this one can only have been added
  // by the call.
  EXPECT_EQ(f.RegValue("Software\\Korvane\\CustomConfigFiles", "CustomConfigFilesLocation"),
            f.Root() + "/Vendor/Shared/CustomConfig");
  EXPECT_FALSE(fs::exists(f.state.m_szCustomDir)) << "left to the staged export to create";
}

TEST(ConfigFolders, CustomValueWinsAndTheRegistryIsNotWritten) {
  RegFixture f;
  fs::create_directories(f.Root() + "/Shared/Config");
  // Both values end in a slash on purpose: "/Shared/" must still give "/Shared/Config", and
  // "/Custom/" must give "/Custom".
  f.Registry(Share(f.Root() + "/Shared/") + Custom(f.Root() + "/Custom/"));
  const std::string before = testsupport::ReadFile(f.state.m_ws.RegistryPath());
  f.Init();
  ASSERT_EQ(f.state.m_bVendorPresent, 1) << f.why;
  EXPECT_EQ(std::string(f.state.m_szConfigDir), f.Root() + "/Shared/Config");
  EXPECT_EQ(std::string(f.state.m_szCustomDir), f.Root() + "/Custom");
  EXPECT_EQ(testsupport::ReadFile(f.state.m_ws.RegistryPath()), before)
      << "nothing to record, so the registry file stays as it was";
}

TEST(ConfigFolders, SoftwareCountsAsAbsent) {
  struct Case {
    const char* name;
    std::string registry;  // "" leaves registry.reg missing
    bool makeConfigDir;
  };
  const std::string longPath = "/" + std::string(130, 'x');
  const Case cases[] = {
      {"no registry file", "", true},
      {"no vendor key", "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n", true},
      {"neither value", "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Share]\r\n", true},
      {"only the custom value", Custom("/tmp/custom"), true},
      {"configuration folder missing", Share("/nonexistent/vendor"), false},
      {"shared value longer than a path field", Share(longPath), true},
      {"shared value not text", "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Share]\r\n"
                                "\"SharedFilesLocation\"=dword:00000001\r\n", true},
  };
  for (const Case& c : cases) {
    RegFixture f;
    // Text that starts with "Windows" is a whole file and is written untouched, since Registry
    // would add the very vendor key that this case has to lack.
    if (c.registry.rfind("Windows", 0) == 0) {
      WriteFile(f.state.m_ws.RegistryPath(), c.registry);
    } else if (!c.registry.empty()) {
      f.Registry(c.registry);
    }
    f.Init();
    EXPECT_EQ(f.state.m_bVendorPresent, 0) << c.name;
    EXPECT_FALSE(f.why.empty()) << c.name;
    EXPECT_TRUE(f.mb.Boxes().empty()) << c.name << ": no message for an absent software";
    EXPECT_EQ(f.state.m_szAntennaIni[0], 0) << c.name;
    if (c.registry.empty()) {
      EXPECT_FALSE(fs::exists(f.state.m_ws.RegistryPath())) << "a missing registry is not made";
    }
  }
}

TEST(ConfigFolders, LegacyPlatformCreatesTheCustomFolderOrStops) {
  RegFixture f;
  WriteFile(f.state.m_ws.HostSettingsPath(), "[Host]\r\nLegacyOs=1\r\n");
  fs::create_directories(f.Root() + "/Shared/Config");
  f.Registry(Share(f.Root() + "/Shared"));
  f.Init();
  ASSERT_EQ(f.state.m_bVendorPresent, 1) << f.why;
  EXPECT_TRUE(fs::is_directory(f.Root() + "/Shared/CustomConfig"));
  EXPECT_EQ(f.state.m_szStageDir[0], 0) << "no staging on the legacy path";

  // A second fixture brings its own root and an empty list of boxes, so the single box counted
  // below belongs to this run.
  RegFixture g;
  WriteFile(g.state.m_ws.HostSettingsPath(), "[Host]\r\nLegacyOs=1\r\n");
  fs::create_directories(g.Root() + "/Shared/Config");
  // A plain file in the place of a parent folder makes the creation of blocker/Custom fail
  // whatever rights the user running the test has.
  WriteFile(g.Root() + "/blocker", "a file where the custom folder's parent should be");
  g.Registry(Share(g.Root() + "/Shared") + Custom(g.Root() + "/blocker/Custom"));
  g.Init();
  EXPECT_EQ(g.state.m_bVendorPresent, 0);
  ASSERT_EQ(g.mb.Boxes().size(), 1u);
  EXPECT_NE(g.mb.Boxes()[0].text.find("カスタムフォルダが作成できませんでした"), std::string::npos);
  EXPECT_NE(g.mb.Boxes()[0].text.find(g.Root() + "/blocker/Custom"), std::string::npos);
  EXPECT_EQ(g.mb.Boxes()[0].flags, static_cast<unsigned>(host::MB_OK | host::MB_ICONSTOP));
}
