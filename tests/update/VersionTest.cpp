/*
 * Checks how version texts are ordered, how installed versions are found and how the two sides are
 * turned into flags for the dialog's comparison with the catalogue. Registry and ini files written
 * to temporary folders feed the search for the installed product and the reading of the vendor
 * versions. The last tests put versions into table slots by hand, run CompareItems over them and
 * check the flags for differing and newer installed items.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "model/AntCorrState.h"
#include "model/ConfigFolders.h"
#include "model/FixedText.h"
#include "platform/Cp932.h"
#include "platform/NaturalCompare.h"
#include "platform/Registry.h"
#include "support/TestSupport.h"
#include "update/CompareVersion.h"
#include "update/ComparedItems.h"
#include "update/InstalledVersions.h"
#include "update/UninstallInfo.h"

using testsupport::TempDir;
using testsupport::WriteFile;
using update::CompareVersion;

namespace {

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

std::string Cp932(const std::string& utf8) {
  const auto out = platform::Utf8ToCp932(utf8);
  EXPECT_TRUE(out.ok()) << utf8;
  return out ? *out : std::string();
}

constexpr const char* kRegHeader = "Windows Registry Editor Version 5.00\r\n\r\n";
// This text and the next lack the closing bracket, so a case can append a subkey such as \{A}] and
// the values below it.
constexpr const char* kUninstall =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const char* kWowUninstall =
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

}  // namespace

// Runs of digits count as whole numbers: 6.29 lies after 6.3 because 29 is more than 3, and
// 2024.06 equals 2024.6 because leading zeros do not matter. Letter case is ignored. If one text
// is the start of the other, the shorter comes first, so 1.2 lies before 1.2.0. The pair with 20
// and 21 digits exceeds 64 bits, so converting to a 64-bit integer would not do.
TEST(CompareVersion, OrdersVersionTextsNaturally) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"6.29", "6.3", 1},
      {"6.29", "6.29", 0},
      {"2.9", "2.10", -1},
      {"", "1.0", -1},
      {"A1", "a1", 0},
      {"1.0", "", 1},
      {"", "", 0},
      {"6.29J", "6.29", 1},
      {"v2", "V10", -1},
      {"1.01", "1.1", 0},
      {"2024.06", "2024.6", 0},
      {"3.12", "3.13", -1},
      {"99999999999999999999", "100000000000000000000", -1},
      {"1.2.10", "1.2.9", 1},
      {"1.2", "1.2.0", -1},
      {"1a", "1b", -1},
      {"1-2", "1.2", -1},
      {"10", "9a", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Sign(CompareVersion(c.a, c.b)), c.sign) << c.a << " against " << c.b;
    EXPECT_EQ(Sign(CompareVersion(c.b, c.a)), -c.sign) << c.b << " against " << c.a;
  }
  // A null text reads as the empty text.
  EXPECT_EQ(CompareVersion(nullptr, ""), 0);
  EXPECT_LT(CompareVersion(nullptr, "1"), 0);
}

TEST(CompareVersion, ComparesTwoByteCharactersWhole) {
  // "ソ" is 0x83 0x5C in code page 932: its second byte must not count as a character.
  EXPECT_LT(CompareVersion(Cp932("ソ1").c_str(), Cp932("ソ2").c_str()), 0);
  EXPECT_EQ(CompareVersion(Cp932("第①版").c_str(), Cp932("第①版").c_str()), 0);
  EXPECT_LT(CompareVersion(Cp932("版1").c_str(), Cp932("版10").c_str()), 0);
  EXPECT_GT(CompareVersion(Cp932("あ").c_str(), "z"), 0) << "letters of other scripts after ASCII";
}

// Since the order is strict, no two entries may compare equal: 01.2 can stand in the list because
// 1.2 does not. B comes before b1 since case is ignored and the shorter text leads. The last entry
// is a lone byte 0xFF, which is not valid UTF-8 and must still get a fixed place.
TEST(NaturalCompare, IsATotalOrderOverASortedList) {
  // Each text orders strictly before every later one, and the order is antisymmetric.
  const std::vector<std::string> sorted = {
      "",     "-",   ".1",   "1",     "1-0",   "1.0", "1.0.1",        "1.1",
      "01.2", "1.9", "1.10", "1.10a", "1.10b", "2",   "10",           "100",
      "a",    "B",   "b1",   "b2",    "b10",   "c",   "\xE3\x81\x82", "\xE4\xBD\x8D",
      "\xFF",
  };
  // Compares each of the 25 texts with itself and with all later ones, 300 pairs in both
  // directions. Checking neighbours alone would miss an order that is not transitive.
  for (size_t i = 0; i < sorted.size(); ++i) {
    EXPECT_EQ(platform::NaturalCompare(sorted[i], sorted[i]), 0) << sorted[i];
    for (size_t j = i + 1; j < sorted.size(); ++j) {
      EXPECT_LT(platform::NaturalCompare(sorted[i], sorted[j]), 0)
          << "\"" << sorted[i] << "\" before \"" << sorted[j] << "\"";
      EXPECT_GT(platform::NaturalCompare(sorted[j], sorted[i]), 0)
          << "\"" << sorted[j] << "\" after \"" << sorted[i] << "\"";
    }
  }
}

// The search takes the first Uninstall key before the Wow6432Node one and a subkey before its
// parent's own values. It ends at an entry that has both the exact product name and a
// DisplayVersion; letter case counts in the product name and in the value name DisplayName. An
// entry whose name is too long to read is passed over, and the search goes on.
TEST(UninstallInfo, FindsTheProductAsTheRegistryListsIt) {
  const std::string longName(1100, 'x');
  // In the case with both keys, the Wow6432Node entry stands first in the file and has the higher
  // version 9.9, so the result 3.12 shows that the order of the keys decides, not file position or
  // version.
  struct Case {
    const char* name;
    std::string reg;
    bool found;
    std::string version;
  } cases[] = {
      {"listed under the first key",
       std::string(kUninstall) +
           "\\{A}]\r\n\"DisplayName\"=\"Korvane GPS Configuration Update\"\r\n"
           "\"DisplayVersion\"=\"3.12\"\r\n",
       true, "3.12"},
      {"name in other letter case is no match",
       std::string(kUninstall) +
           "\\{A}]\r\n\"DisplayName\"=\"korvane gps configuration update\"\r\n"
           "\"DisplayVersion\"=\"3.12\"\r\n",
       false, ""},
      {"value name in other letter case is not DisplayName",
       std::string(kUninstall) +
           "\\{A}]\r\n\"displayname\"=\"Korvane GPS Configuration Update\"\r\n"
           "\"DisplayVersion\"=\"3.12\"\r\n",
       false, ""},
      {"a match without DisplayVersion is passed over",
       std::string(kUninstall) +
           "\\{A}]\r\n\"DisplayName\"=\"Korvane GPS Configuration Update\"\r\n" + kUninstall +
           "\\{B}]\r\n\"DisplayName\"=\"Korvane GPS Configuration Update\"\r\n"
           "\"DisplayVersion\"=\"3.14\"\r\n",
       true, "3.14"},
      {"DisplayName after other values",
       std::string(kUninstall) +
           "\\{A}]\r\n\"Publisher\"=\"Korvane\"\r\n\"DisplayVersion\"=\"3.15\"\r\n"
           "\"DisplayName\"=\"Korvane GPS Configuration Update\"\r\n",
       true, "3.15"},
      {"subkeys are searched before the key's own values",
       std::string(kUninstall) +
           "\\{A}]\r\n\"DisplayName\"=\"Korvane GPS Configuration Update\"\r\n"
           "\"DisplayVersion\"=\"1.0\"\r\n" +
           kUninstall +
           "\\{A}\\Patch]\r\n\"DisplayName\"=\"Korvane GPS Configuration Update\"\r\n"
           "\"DisplayVersion\"=\"2.0\"\r\n",
       true, "2.0"},
      {"listed under both keys: the first key wins",
       std::string(kWowUninstall) +
           "\\{W}]\r\n\"DisplayName\"=\"Korvane GPS Configuration Update\"\r\n"
           "\"DisplayVersion\"=\"9.9\"\r\n" +
           kUninstall +
           "\\{A}]\r\n\"DisplayName\"=\"Korvane GPS Configuration Update\"\r\n"
           "\"DisplayVersion\"=\"3.12\"\r\n",
       true, "3.12"},
      {"listed under the 32-bit key only",
       std::string(kWowUninstall) +
           "\\{W}]\r\n\"DisplayName\"=\"Korvane GPS Configuration Update\"\r\n"
           "\"DisplayVersion\"=\"3.11\"\r\n",
       true, "3.11"},
      {"a DisplayName longer than 1024 bytes is unreadable",
       std::string(kUninstall) + "\\{L}]\r\n\"DisplayName\"=\"" + longName +
           "\"\r\n"
           "\"DisplayVersion\"=\"9.9\"\r\n" +
           kUninstall +
           "\\{M}]\r\n\"DisplayName\"=\"Korvane GPS Configuration Update\"\r\n"
           "\"DisplayVersion\"=\"3.16\"\r\n",
       true, "3.16"},
      {"a DisplayName that is no text",
       std::string(kUninstall) + "\\{A}]\r\n\"DisplayName\"=dword:00000001\r\n"
                                 "\"DisplayVersion\"=\"3.12\"\r\n",
       false, ""},
      {"no Uninstall key", "[HKEY_LOCAL_MACHINE\\SOFTWARE]\r\n", false, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir.File("registry.reg"), std::string(kRegHeader) + c.reg);
    platform::RegistryFile reg;
    const platform::Result<> loaded = reg.Load(dir.File("registry.reg"));
    // A file that did not load could look like a registry without the product, and the cases that
    // expect no match would pass for the wrong reason, so the test stops here.
    ASSERT_TRUE(loaded.ok()) << c.name << ": " << (loaded.ok() ? "" : loaded.message());
    update::CUninstallInfo info(reg);
    info.Search();
    EXPECT_EQ(info.found_, c.found) << c.name;
    EXPECT_EQ(info.version_, c.version) << c.name;
  }
}

namespace {

// A workspace whose registry points at a vendor folder, with the paths formed as the main
// window forms them.
struct VendorWorkspace {
  TempDir dir;
  model::AntCorrState state;

  // The registry text consists of complete keys, so the caller's uninstall part can follow as
  // further keys. The folders and the registry file have to be in place before InitConfigPaths,
  // which takes the vendor location from the registry.
  explicit VendorWorkspace(const std::string& uninstall = "") {
    state.ws.root = dir.Path().string();
    std::filesystem::create_directories(dir.Path() / "Vendor/Shared/Config");
    std::filesystem::create_directories(dir.Path() / "Vendor/Shared/CustomConfig");
    // The location is written with forward slashes, which need no escaping inside a .reg string,
    // unlike backslashes.
    WriteFile(state.ws.RegistryPath(),
              std::string(kRegHeader) +
                  "[HKEY_LOCAL_MACHINE\\Software\\Korvane]\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Share]\r\n\"SharedFilesLocation\"=\"" +
                  dir.File("Vendor/Shared/") + "\"\r\n\r\n" + uninstall);
    // EXPECT and not ASSERT, because a fatal assertion returns from the function, which gtest does
    // not support in a constructor.
    const platform::Result<> found = model::InitConfigPaths(state).found;
    EXPECT_EQ(state.vendorPresent, 1) << (found.ok() ? std::string() : found.message());
  }
  std::string Version(int kind) const {
    return std::string(model::FieldText(state.Slot(kind).version));
  }
};

}  // namespace

// The version ends before the first capital J, wherever it stands: 6.29J gives 6.29, and J2 gives
// an empty text. What remains is limited to 14 characters, so 1234567890123456J gives
// 12345678901234. An empty result is still stored, whereas a missing file, section or value, or a
// value beginning with ?, leaves the slot as it was.
TEST(InstalledVersions, ReadsTheVendorIniVersionsWithTheJCut) {
  struct Case {
    const char* name;
    const char* antennaIni;  // file content, nullptr: no file
    const char* receiverIni;
    std::string antenna;   // slot 6 afterwards (was "old")
    std::string receiver;  // slot 5 afterwards (was "old")
  } cases[] = {
      {"J at the end", "[AntDatabaseInfo]\r\nVersion=6.29J\r\n",
       "[RxDatabaseInfo]\r\nVersion=3.12J\r\n", "6.29", "3.12"},
      {"only a J", "[AntDatabaseInfo]\r\nVersion=J\r\n", "[RxDatabaseInfo]\r\nVersion=J2\r\n", "",
       ""},
      {"no J", "[AntDatabaseInfo]\r\nVersion=6.29\r\n", "[RxDatabaseInfo]\r\nVersion=3.12\r\n",
       "6.29", "3.12"},
      {"a lower-case j stays", "[AntDatabaseInfo]\r\nVersion=6.29j\r\n",
       "[RxDatabaseInfo]\r\nVersion=3jJ\r\n", "6.29j", "3j"},
      {"longer than 14 characters", "[AntDatabaseInfo]\r\nVersion=1234567890123456J\r\n",
       "[RxDatabaseInfo]\r\nVersion=abcdefghijklmnopq\r\n", "12345678901234", "abcdefghijklmn"},
      {"value beginning with ?", "[AntDatabaseInfo]\r\nVersion=?6.29\r\n",
       "[RxDatabaseInfo]\r\nVersion=?\r\n", "old", "old"},
      {"section or value missing", "[AntDatabaseInfo]\r\nVersions=6.29\r\n",
       "[RxDatabase]\r\nVersion=3.12\r\n", "old", "old"},
      {"no files", nullptr, nullptr, "old", "old"},
  };
  for (const Case& c : cases) {
    VendorWorkspace w;
    if (c.antennaIni) WriteFile(w.state.antennaIni, c.antennaIni);
    if (c.receiverIni) WriteFile(w.state.receiverIni, c.receiverIni);
    // The custom folder's antenna.ini is not what slot 6 reads.
    WriteFile(w.state.customAntennaIni, "[AntDatabaseInfo]\r\nVersion=9.99J\r\n");
    // The text "old" is what a slot must keep when nothing is read; without it, a skipped read and
    // an empty version would look the same.
    model::SetSlot(w.state.Slot(model::kSlotVendorAntennaIni), model::kSlotVendorAntennaIni,
                   "antenna.ini", "old");
    model::SetSlot(w.state.Slot(model::kSlotReceiverIni), model::kSlotReceiverIni, "receiver.ini",
                   "old");
    const std::string installed = update::GetInstalledVersions(w.state);
    EXPECT_EQ(w.Version(model::kSlotVendorAntennaIni), c.antenna) << c.name;
    EXPECT_EQ(w.Version(model::kSlotReceiverIni), c.receiver) << c.name;
    EXPECT_EQ(installed, "") << c.name << ": the product is not listed";
  }
}

TEST(InstalledVersions, ReadsTheProductFromTheWorkspaceRegistry) {
  // No ini files are written here, so the product's version must come back from the registry
  // without them.
  VendorWorkspace w(std::string(kUninstall) +
                    "\\{6F1C2A40-KVGPS-CFG}]\r\n\"DisplayName\"=\"Korvane GPS Configuration "
                    "Update\"\r\n\"DisplayVersion\"=\"3.12\"\r\n");
  const std::string installed = update::GetInstalledVersions(w.state);
  EXPECT_EQ(installed, "3.12");
}

// Item 0 compares the installed product, and items 1 to 6 compare the slots 1, 3, 4, 5, 6 and 7 in
// that order, so from item 2 on the slot kind is one more than the item. A differing version gets
// d, and also n if the installed one is higher. With read at 0 no flag is set, even when the
// versions differ.
TEST(ComparedItems, FlagsWhatDiffersAndWhatIsNewer) {
  struct Slots {
    const char* antennaData;  // kind 1
    const char* jsim;         // kind 3
    const char* update;       // kind 4
    const char* receiverIni;  // kind 5
    const char* vendorIni;    // kind 6
    const char* customIni;    // kind 7
  };
  update::GnssInfo catalogue;
  catalogue.cfgUpdate.version = "3.13";
  catalogue.antennaVersion = "6.30";
  catalogue.jsimAnt.version = "2024.06";
  catalogue.antUpdate.version = "1.5";
  catalogue.receiverVersion = "3.13";
  // An empty catalogue version means there is nothing to compare with: an installed 3.12 then gets
  // no flag, though it would differ from 3.13.
  update::GnssInfo noReceiver = catalogue;
  noReceiver.receiverVersion.clear();
  // In the row that tests each item's own slot, JSIM 2024.07 against 2024.06 gives d and n, while
  // the receiver's 3.12 against 3.13 gives d alone. The row with older versions has 6.3 against
  // 6.30, which counts as older because 3 is less than 30, although the two are equal as decimal
  // numbers.
  struct Case {
    const char* name;
    const char* cfgInstalled;
    Slots slots;
    const update::GnssInfo* info;
    int32_t read;
    const char* differs;  // one character per item: d differs, . equal
    const char* newer;    // n newer installed
  } cases[] = {
      {"all equal",
       "3.13",
       {"6.30", "2024.06", "1.5", "3.13", "6.30", "6.30"},
       &catalogue,
       1,
       ".......",
       "......."},
      {"catalogue not read",
       "1",
       {"1", "1", "1", "1", "1", "1"},
       &catalogue,
       0,
       ".......",
       "......."},
      {"product newer installed",
       "3.20",
       {"6.30", "2024.06", "1.5", "3.13", "6.30", "6.30"},
       &catalogue,
       1,
       "d......",
       "n......"},
      {"everything older",
       "3.12",
       {"6.29", "2024.05", "1.4", "3.12", "6.29", "6.3"},
       &catalogue,
       1,
       "ddddddd",
       "......."},
      {"empty installed versions are older",
       "",
       {"", "", "", "", "", ""},
       &catalogue,
       1,
       "ddddddd",
       "......."},
      {"receiver not in the catalogue is not compared",
       "3.13",
       {"6.30", "2024.06", "1.5", "3.12", "6.30", "6.30"},
       &noReceiver,
       1,
       ".......",
       "......."},
      // Items 1, 5 and 6 share the catalogue's antenna version: each must read its own slot.
      {"each item from its own slot",
       "3.13",
       {"6.29", "2024.07", "1.5", "3.12", "6.30", "6.31"},
       &catalogue,
       1,
       ".dd.d.d",
       "..n...n"},
      {"custom antenna.ini newer",
       "3.13",
       {"6.30", "2024.06", "1.5", "3.13", "6.30", "6.31"},
       &catalogue,
       1,
       "......d",
       "......n"},
  };
  for (const Case& c : cases) {
    model::AntennaTables t;
    const std::pair<int, const char*> slots[] = {
        {model::kSlotAntennaData, c.slots.antennaData},
        {model::kSlotJsim, c.slots.jsim},
        {model::kSlotUpdate, c.slots.update},
        {model::kSlotReceiverIni, c.slots.receiverIni},
        {model::kSlotVendorAntennaIni, c.slots.vendorIni},
        {model::kSlotCustomAntennaIni, c.slots.customIni},
    };
    for (const auto& [kind, version] : slots) model::SetSlot(t.Slot(kind), kind, "n", version);
    const update::ComparedItems items = update::CompareItems(c.cfgInstalled, t, *c.info, c.read);
    const update::ItemFlags flags = update::FlagsOf(items);
    std::string differs;
    std::string newer;
    for (int i = 0; i < update::kComparedItemCount; ++i) {
      // The results must come in item order, since the two pattern texts are read by position.
      EXPECT_EQ(items[static_cast<size_t>(i)].item, i) << c.name;
      differs += flags.differs[i] ? 'd' : '.';
      newer += flags.newer[i] ? 'n' : '.';
    }
    EXPECT_EQ(differs, c.differs) << c.name;
    EXPECT_EQ(newer, c.newer) << c.name;
  }
}

TEST(ComparedItems, ComparesOnlyTheVersionTextOfTheJsimSlot) {
  // The phase-characteristic slot keeps its issue date after the version's terminating zero.
  model::AntennaTables t;
  model::SetSlot(t.Slot(model::kSlotJsim), model::kSlotJsim, "JSIM_ANT", "");
  // Bytes 0 to 6 hold the version, byte 7 its zero and bytes 8 to 13 the date; byte 14 stays zero
  // from the initialisation. Comparing the whole field would report a difference although the
  // versions are equal.
  char field[15] = "2024.06";
  std::memcpy(field + 8, "240601", 6);
  // Copies the 15 bytes as a block, because a text copy would stop at the zero in byte 7 and lose
  // the date.
  std::memcpy(t.Slot(model::kSlotJsim).version, field, sizeof field);
  update::GnssInfo info;
  info.jsimAnt.version = "2024.06";
  const update::ComparedItems items = update::CompareItems("", t, info, 1);
  EXPECT_EQ(items[2].installed, "2024.06");
  EXPECT_FALSE(items[2].differs);
}
