// The names the real antcorrcfg export gives its files and reads from the registry: PCV table
// files whose names collide, CP932 names with 0x5C second bytes, and a custom-folder value
// that cannot be used. Both export paths: staged through the real helper and legacy direct.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "platform/Cp932.h"
#include "platform/PrivateProfile.h"
#include "support/FixturePaths.h"
#include "support/Programs.h"
#include "support/TestSupport.h"
#include "support/Workspace.h"

using testsupport::CliRun;
using testsupport::ReadFile;
using testsupport::RunCli;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

namespace fs = std::filesystem;

std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

std::string Fixture(const std::string& name) { return testsupport::FixturePath("exportpcv", name); }

// CP932 bytes of the characters whose second byte is 0x5C.
const std::string kSo = "\x83\x5C";   // ソ
const std::string kHyo = "\x95\x5C";  // 表
const std::string kYo = "\x97\x5C";   // 予

bool IsUtf8(const std::string& text) { return platform::Utf8ToCp932(text).ok(); }

// A demo workspace made by the program, on the staged or the legacy export path.
struct NamesWorkspace : testsupport::ProgramWorkspace {
  explicit NamesWorkspace(bool bLegacy) { HostSettings(bLegacy); }
  CliRun Run(const std::string& command, const std::string& arg = "") const {
    std::vector<std::string> args = {command, "--root", root};
    if (!arg.empty()) args.push_back(arg);
    return RunCli(args);
  }
  void Import(const std::string& fixture) const {
    const CliRun r = Run("import-jsim", Fixture(fixture));
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
  }

  // The PCV table file that each antenna.ini section names, by section.
  std::map<std::string, std::string> PcvFiles() const {
    const platform::IniFile ini(Custom() + "/antenna.ini");
    std::map<std::string, std::string> files;
    std::vector<char> names(1 << 16);
    const uint32_t n = ini.GetSectionNames(names.data(), static_cast<uint32_t>(names.size()));
    for (size_t i = 0; i < n; i += std::char_traits<char>::length(names.data() + i) + 1) {
      const std::string section = names.data() + i;
      const std::string file = ini.GetString(section, "PCVCorrTable", "");
      if (!file.empty()) files[section] = file;
    }
    return files;
  }
};

// Lines 2 and 5 of the PCV table file of the fixture entry name whose L1 offsets are k, -0.4
// and 60 + k (and whose antenna stands at height 0): they tell one entry's file from another's.
void ExpectCorrectionsOf(const std::string& file, const std::string& entry, int k) {
  const std::string text = ReadFile(file);
  std::vector<std::string> lines;
  for (size_t pos = 0, end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2) {
    lines.push_back(text.substr(pos, end - pos));
  }
  ASSERT_EQ(lines.size(), 23u) << file;
  std::string padded = entry;
  padded.resize(20, ' ');
  EXPECT_EQ(lines[1].substr(0, 24), ";" + padded + "SOK") << file;
  char offsets[64];
  std::snprintf(offsets, sizeof offsets, "L1NominalOffset =      %6.1f%6.1f%6.1f", 1.0 * k, -0.4,
                60.0 + k);
  EXPECT_EQ(lines[4], offsets) << file;
}

// The entries of colliding_names.001 with the k of their offsets, and the files they get.
struct CollidingEntry {
  const char* entry;
  int k;
  const char* file;
};
const CollidingEntry kColliding[] = {
    {"ABC.1", 1, "ABC1~3.pcv"}, {"ABC1", 2, "ABC1.pcv"},    {"X Y", 3, "X_Y~2.pcv"},
    {"X_Y", 4, "X_Y.pcv"},      {"AB/C1", 5, "ABC1~2.pcv"},
};

}  // namespace

// Before, ABC.1, AB/C1 and ABC1 all wrote ABC1.pcv (X Y and X_Y both X_Y.pcv): after the
// export two of the three antennas pointed at the third one's corrections.
TEST(ExportNamesCli, CollidingPcvNamesEachPointAtTheirOwnCorrections) {
  for (bool bLegacy : {false, true}) {
    SCOPED_TRACE(bLegacy ? "legacy, direct" : "staged, through the helper");
    NamesWorkspace ws(bLegacy);
    ws.Import("colliding_names.001");
    const CliRun r = ws.Run("export");
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    for (const char* said : {"antcorrcfg: warning: ", "AB/C1 is written as ABC1~2.pcv",
                             "ABC.1 is written as ABC1~3.pcv", "X Y is written as X_Y~2.pcv",
                             "ABC1.pcv holds the corrections of ABC1"}) {
      EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << Describe(r);
    }
    const std::map<std::string, std::string> files = ws.PcvFiles();
    std::set<std::string> distinct;
    for (const CollidingEntry& e : kColliding) {
      SCOPED_TRACE(e.entry);
      const auto it = files.find(e.entry);
      ASSERT_NE(it, files.end()) << "no antenna.ini section";
      EXPECT_EQ(it->second, e.file);
      distinct.insert(it->second);
      ExpectCorrectionsOf(ws.Custom() + "/" + it->second, e.entry, e.k);
    }
    EXPECT_EQ(distinct.size(), std::size(kColliding));
  }
}

// The names come from the data, not from which antenna came first: the same entries imported
// in another order, with an unrelated one added, keep their files.
TEST(ExportNamesCli, PcvNamesStayAcrossImportsAndOrders) {
  NamesWorkspace first(false);
  first.Import("colliding_names.001");
  ASSERT_EQ(first.Run("export").exitCode, 0);
  const std::map<std::string, std::string> before = first.PcvFiles();

  // Again into the same workspace: the reordered file adds NEW-1 and keeps the antennas.
  first.Import("colliding_names_reordered.001");
  const CliRun again = first.Run("export");
  ASSERT_EQ(again.exitCode, 0) << Describe(again);
  // A fresh workspace whose antennas are made (and numbered) in the other order.
  NamesWorkspace other(false);
  other.Import("colliding_names_reordered.001");
  const CliRun fresh = other.Run("export");
  ASSERT_EQ(fresh.exitCode, 0) << Describe(fresh);

  for (const NamesWorkspace* ws : {&first, &other}) {
    SCOPED_TRACE(ws == &first ? "re-imported" : "imported in the other order");
    std::map<std::string, std::string> after = ws->PcvFiles();
    EXPECT_EQ(after["NEW-1"], "NEW-1.pcv");
    after.erase("NEW-1");
    EXPECT_EQ(after, before);
    for (const CollidingEntry& e : kColliding) {
      ExpectCorrectionsOf(ws->Custom() + "/" + e.file, e.entry, e.k);
    }
  }
}

// Before, every 0x5C byte counted as a folder separator: the PCV table of ANTソ表予 failed the
// whole export, and a vendor table file named ソ表.tbl was skipped without a word.
TEST(ExportNamesCli, Cp932NamesWithSecondByte5CAreExportedAndRealRefusalsReported) {
  for (bool bLegacy : {false, true}) {
    SCOPED_TRACE(bLegacy ? "legacy, direct" : "staged, through the helper");
    NamesWorkspace ws(bLegacy);
    ws.Import("names_with_5c.001");
    // Table files for the vendor antenna of type 1: two that are there to copy, one name with a
    // folder in it and one with a backslash of its own, which is a folder separator to the
    // office software; both of those files exist, so only their names keep them out.
    std::string vendorIni = ReadFile(ws.Config() + "/antenna.ini");
    vendorIni += "\r\n[Leica AX1202 GG]\r\nPhaseCorrTable=" + kSo + kHyo +
                 ".tbl\r\nNGSCorrTable=sub/NGS0001.tbl\r\nIFECorrTable=IFE" + kSo +
                 "\\0001.tbl\r\nGraphicsFile=" + kYo + ".bmp\r\n";
    WriteFile(ws.Config() + "/antenna.ini", vendorIni);
    WriteFile(ws.Config() + "/" + kSo + kHyo + ".tbl", "phase table\r\n");
    WriteFile(ws.Config() + "/" + kYo + ".bmp", "graphics\r\n");
    fs::create_directories(ws.Config() + "/sub");
    WriteFile(ws.Config() + "/sub/NGS0001.tbl", "ngs table\r\n");
    WriteFile(ws.Config() + "/IFE" + kSo + "\\0001.tbl", "ife table\r\n");

    const CliRun r = ws.Run("export");
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    const std::map<std::string, std::string> files = ws.PcvFiles();
    const std::string antenna = "ANT" + kSo + kHyo + kYo;
    EXPECT_EQ(files.at(antenna), antenna + ".pcv");
    EXPECT_EQ(files.at("B" + kYo), "B" + kYo + ".pcv");
    ExpectCorrectionsOf(ws.Custom() + "/" + antenna + ".pcv", antenna, 1);
    ExpectCorrectionsOf(ws.Custom() + "/B" + kYo + ".pcv", "B" + kYo, 2);
    EXPECT_EQ(ReadFile(ws.Custom() + "/" + kSo + kHyo + ".tbl"), "phase table\r\n");
    EXPECT_EQ(ReadFile(ws.Custom() + "/" + kYo + ".bmp"), "graphics\r\n");
    EXPECT_FALSE(fs::exists(ws.Custom() + "/sub"));
    EXPECT_FALSE(fs::exists(ws.Custom() + "/NGS0001.tbl"));
    EXPECT_FALSE(fs::exists(ws.Custom() + "/IFE" + kSo + "\\0001.tbl"));

    for (const char* said :
         {"antcorrcfg: warning: ", "\"sub/NGS0001.tbl\" (NGSCorrTable of Leica AX1202 GG)",
          "\"IFEソ\\0001.tbl\" (IFECorrTable of Leica AX1202 GG) is not copied"}) {
      EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << Describe(r);
    }
    EXPECT_TRUE(IsUtf8(r.err)) << "names are shown as UTF-8: " << r.err;
  }
}

// A backslash of its own in a PCV table name is a folder separator to the office software:
// the export stops, and says so with the name as UTF-8 (before, as raw CP932 bytes).
TEST(ExportNamesCli, PcvNameWithABackslashOfItsOwnFailsNamingItInUtf8) {
  for (bool bLegacy : {false, true}) {
    SCOPED_TRACE(bLegacy ? "legacy, direct" : "staged, through the helper");
    NamesWorkspace ws(bLegacy);
    ws.Import("name_with_backslash.001");
    const CliRun r = ws.Run("export");
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find("cannot write the PCV table of Aソ\\B: its name \"Aソ\\B.pcv\" is not a "
                         "plain file name"),
              std::string::npos)
        << Describe(r);
    EXPECT_TRUE(IsUtf8(r.err)) << r.err;
    if (!bLegacy) {
      EXPECT_FALSE(fs::exists(ws.Custom() + "/antenna.ini")) << "nothing moved";
    }
  }
}

// Before, a CustomConfigFilesLocation longer than 127 characters counted as missing: the first
// command replaced it with the shared folder's CustomConfig, and the export wrote there.
TEST(ExportNamesCli, CustomFolderValueThatCannotBeUsedIsKeptAndNothingExported) {
  struct Case {
    const char* name;
    size_t length;  // of a path below the workspace; 0: value as given
    const char* value;
  } cases[] = {
      {"longer than a path field", 140, nullptr},
      {"too long for its antenna.ini path", 116, nullptr},
      {"empty", 0, ""},
  };
  for (bool bLegacy : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (bLegacy ? ", legacy" : ", staged"));
      NamesWorkspace ws(bLegacy);
      std::string value = c.value ? c.value : ws.root + "/";
      while (value.size() < c.length) value += value.size() % 40 == 39 ? '/' : 'c';
      const std::string registry =
          "Windows Registry Editor Version 5.00\r\n\r\n"
          "[HKEY_LOCAL_MACHINE\\Software\\Korvane]\r\n\r\n"
          "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Share]\r\n"
          "\"SharedFilesLocation\"=\"" +
          ws.root +
          "/Vendor/Shared/\"\r\n\r\n"
          "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\CustomConfigFiles]\r\n"
          "\"CustomConfigFilesLocation\"=\"" +
          value + "\"\r\n";
      WriteFile(ws.root + "/registry.reg", registry);

      ws.Import("worked_example.001");
      const CliRun r = ws.Run("export");
      EXPECT_EQ(r.exitCode, 1) << Describe(r);
      EXPECT_NE(r.err.find("CustomConfigFilesLocation"), std::string::npos) << Describe(r);
      EXPECT_NE(r.err.find("the custom folder cannot be used, so nothing is exported"),
                std::string::npos)
          << Describe(r);
      // Before, the line began "the office software is not installed", which it is.
      EXPECT_NE(r.err.find("export: the office software's folders cannot be used: the registry's "
                           "CustomConfigFilesLocation"),
                std::string::npos)
          << Describe(r);
      EXPECT_EQ(r.err.find("not installed"), std::string::npos) << Describe(r);
      EXPECT_EQ(ws.Run("list").exitCode, 0);
      EXPECT_EQ(ReadFile(ws.root + "/registry.reg"), registry) << "the vendor's value is kept";
      EXPECT_TRUE(fs::is_empty(ws.Custom())) << "nothing exported in its place";
      EXPECT_FALSE(fs::exists(ws.root + "/BinderTemp/CustomConfig"));
    }
  }
}

// Only a software really absent is called not installed; the line says what is missing.
TEST(ExportNamesCli, ExportWithoutTheOfficeSoftwareSaysItIsNotInstalled) {
  struct Case {
    const char* name;
    bool bVendorKey;     // the registry holds the vendor's key
    bool bConfigFolder;  // the shared folder's Config folder is there
    const char* said;
  } cases[] = {
      {"no vendor key in the registry", false, true, "the registry has no key"},
      {"no configuration folder", true, false, "/Vendor/Shared/Config does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NamesWorkspace ws(false);
    ws.Import("worked_example.001");
    if (!c.bVendorKey) {
      WriteFile(ws.root + "/registry.reg", "Windows Registry Editor Version 5.00\r\n\r\n");
    }
    if (!c.bConfigFolder) fs::remove_all(ws.Config());
    const CliRun r = ws.Run("export");
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_NE(r.err.find("export: the office software is not installed ("), std::string::npos)
        << Describe(r);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << Describe(r);
    EXPECT_TRUE(fs::is_empty(ws.Custom())) << "nothing exported";
  }
}
