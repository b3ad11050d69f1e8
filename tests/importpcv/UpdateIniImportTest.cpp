/*
 * Checks how an update file is read and merged into the antenna tables, from raw bytes to stored
 * records. The tests enter at different depths: ImportUpdateIniSilent works through to the store,
 * ReadUpdate is checked on the tables in memory, and the reader and the position helpers are also
 * called on their own. UpdateFile builds small files for the table-driven cases, while Cp932 and
 * Utf8 carry text between the UTF-8 of the test source and the CP932 bytes the import works on.
 * Cases that touch the tables each build their own ImportWorkspace, so none sees the changes of
 * another.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ImportFixture.h"
#include "importpcv/HalfWidthKana.h"
#include "importpcv/UpdateIniImport.h"
#include "platform/Cp932.h"

using namespace importpcv;
using importpcvtest::Fixture;
using importpcvtest::ImportWorkspace;
using importpcvtest::Text;
using testsupport::StoreContent;

namespace {

// A text that has no CP932 form marks the test as failed and comes back empty, so the remaining
// cases still run.
std::string Cp932(const std::string& utf8) {
  const auto out = platform::Utf8ToCp932(utf8);
  EXPECT_TRUE(out.ok()) << utf8;
  return out ? *out : std::string();
}
// Taking the field as an array reference keeps its size N, so a name that fills its field to the
// last byte can still be bounded.
template <size_t N>
std::string Utf8(const char (&field)[N]) {
  return platform::Cp932ToUtf8(model::FieldText(field));
}

// The detail name is derived from the name ("FIVE" gives "FIVE detail"), so a test can tell a kept
// detail name from one taken out of the file.
model::AntennaRecord Antenna(int type, const std::string& name) {
  model::AntennaRecord a = testsupport::Antenna(type, name);
  model::SetFieldText(a.detailName, name + " detail");
  return a;
}

// An update file listing its sections in one group, in the given order.
std::string UpdateFile(const std::vector<std::pair<std::string, std::string>>& sections) {
  // The version and the single group are fixed here, so a case built with this helper differs from
  // the others in its sections alone.
  std::string f =
      "[AntDatabaseInfo]\r\nVersion=1.0\r\n[AntennaGroup]\r\nGroup1=Update1\r\n[Update1]\r\n";
  // The Ant keys count from 1, so sections[0] becomes Ant1. This order is the order in which the
  // import meets the sections.
  for (size_t i = 0; i < sections.size(); ++i) {
    f += "Ant" + std::to_string(i + 1) + "=" + sections[i].first + "\r\n";
  }
  // A body must end with its own line break, or the header of the next section would be joined to
  // its last line.
  for (const auto& [name, body] : sections) f += "[" + name + "]\r\n" + body;
  return f;
}

}  // namespace

TEST(UpdateIni, GroupsFallbacksAndPositions) {
  model::AntennaRecord five = Antenna(5, "FIVE");
  // Five positions are filled with heights 1.0 to 5.0 and names P0 to P4. A position the file does
  // not mention can then be recognised afterwards: position 4 must still have height 1.0 + 4 =
  // 5.0.
  five.positionCount = 5;
  for (int p = 0; p < 5; ++p) {
    five.positions[p].height = 1.0 + p;
    model::SetFieldText(five.positions[p].name, std::string("P") + static_cast<char>('0' + p));
  }
  auto vendor = model::ZeroRecord<model::VendorAntennaRecord>();
  // Type 301 is the type of the antenna the import adds, which ties this catalogue record to it.
  // The three table versions differ from each other so that a swapped field would show.
  vendor.type = 301;
  model::SetFieldText(vendor.name, "Catalogue 301");
  model::SetFieldText(vendor.defaultTableVersion, "1.1");
  model::SetFieldText(vendor.ngsTableVersion, "2.2");
  model::SetFieldText(vendor.ifeTableVersion, "3.3");
  // The order of these calls gives the table order that the indexes below rely on: 5 at 0, 20005
  // at 1, 7 at 2. The added antenna comes after them at 3.
  ImportWorkspace w(StoreContent()
                        .Add(model::kTypeAntenna, five)
                        .Add(model::kTypeAntenna, Antenna(20005, "HIGHANT         NONE"))
                        .Add(model::kTypeAntenna, Antenna(7, "OTHER"))
                        .Add(model::kTypeVendor, vendor));

  const ImportResult r = ImportUpdateIniSilent(w.state, w.st, Fixture("update_groups.ini"));
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->Summary(true), "3 antenna sections read, 1 antenna added, 2 antennas updated");
  // The group line without '=' is reported first, by its line.
  ASSERT_EQ(r->warnings.size(), 3u);
  EXPECT_EQ(r->warnings[0].kind, WarningKind::kLineSkipped) << r->warnings[0].text;
  EXPECT_EQ(r->warnings[0].line, 9) << r->warnings[0].text;
  EXPECT_NE(r->warnings[1].text.find("[NO-TYPE]: no Type"), std::string::npos)
      << r->warnings[1].text;
  EXPECT_NE(r->warnings[2].text.find("[NO-RINEX]: no RINEXName"), std::string::npos)
      << r->warnings[2].text;

  // The checks below use the reloaded state instead of the one the import worked on, so a change
  // that stayed in memory would be noticed.
  const model::AntCorrState s = w.Reloaded();
  EXPECT_EQ(Text(s.Slot(4).name), "Update.ini");
  EXPECT_EQ(Text(s.Slot(4).version), "2.10");
  ASSERT_EQ(s.antennas.size(), 4u) << "NEVER-READ of Common1 and Update3 must not be read";

  const model::AntennaRecord& updated = s.antennas[0];
  EXPECT_EQ(static_cast<int>(updated.type), 5);
  EXPECT_EQ(Text(updated.rinexName), "RENAMED         NONE");
  EXPECT_EQ(Text(updated.name), "Renamed five");
  EXPECT_EQ(Text(updated.detailName), "FIVE detail") << "an existing antenna keeps it";
  EXPECT_EQ(Text(updated.ngsTable), "NGS0005.tbl") << "the fall-back only when the key is absent";
  EXPECT_EQ(Text(updated.sectionName), "EXIST-TYPE-5");
  EXPECT_EQ(Utf8(updated.positions[0].name), "ｱﾝﾃﾅ底面");
  EXPECT_EQ(Utf8(updated.positions[1].name), "ﾎﾞﾄﾑﾏｰｸ");
  EXPECT_EQ(Text(updated.positions[3].name), "P3") << "no MeasMethod3: position 3 unchanged";
  EXPECT_EQ(static_cast<double>(updated.positions[4].height), 5.0);
  // The count stays at 5 although the section does not name each position, so an update does not
  // shrink an existing antenna.
  EXPECT_EQ(static_cast<int>(updated.positionCount), 5);

  const model::AntennaRecord& high = s.antennas[1];
  // The record held type 20005 before and takes over the type of the section that matched it by
  // name.
  EXPECT_EQ(static_cast<int>(high.type), 401) << "found by the name of a type of 20000 or more";
  EXPECT_EQ(Text(high.name), "HIGHANT         NONE product") << "Name=?… is not present";
  EXPECT_EQ(static_cast<int>(high.positionCount), 1);

  EXPECT_EQ(Text(s.antennas[2].rinexName), "OTHER");

  const model::AntennaRecord& added = s.antennas[3];
  EXPECT_EQ(static_cast<int>(added.type), 301);
  EXPECT_EQ(Text(added.rinexName), "NEWANT1         NONE");
  EXPECT_EQ(Text(added.name), "Catalogue 301") << "the catalogue's name replaces the file's";
  EXPECT_EQ(Text(added.detailName), "New antenna one") << "from the misspelt key Nane";
  EXPECT_EQ(Text(added.ngsTable), "NGS0301.tbl") << "from the misspelt key NSGCorrTable";
  EXPECT_EQ(Text(added.defaultTable), "DEF0301.tbl");
  // These three versions are the ones set on the vendor record of type 301 above.
  EXPECT_EQ(Text(added.defaultTableVersion), "1.1");
  EXPECT_EQ(Text(added.ngsTableVersion), "2.2");
  EXPECT_EQ(Text(added.ifeTableVersion), "3.3");
  EXPECT_EQ(Text(added.dcName), "NA1");
  EXPECT_EQ(Text(added.manufacturer), "Maker");
  EXPECT_EQ(Text(added.className), "GNSS");
  EXPECT_EQ(Text(added.partNumber), "P-1");
  EXPECT_EQ(Text(added.charCode), "NA");
  EXPECT_EQ(static_cast<int>(added.dcId), 77);
  EXPECT_EQ(static_cast<int>(added.standardPosition), 1);
  EXPECT_EQ(Text(added.graphicsFile), "na.bmp");
  EXPECT_EQ(Text(added.sectionName), "NEW-ANT-1");
  EXPECT_EQ(Utf8(added.positions[0].name), "ｱﾝﾃﾅ底面");
  EXPECT_EQ(static_cast<double>(added.positions[0].height), 0.035);
  EXPECT_EQ(Utf8(added.positions[1].name), "ﾉｯﾁ");
  EXPECT_EQ(static_cast<double>(added.positions[1].slope), 0.3);
  EXPECT_EQ(static_cast<int>(added.positionCount), 2);
}

// Pins down which record a section changes. A record matches by equal type, or by equal name if
// its own type is 20000 or more, and the first match in table order wins. With {20003, Y} before
// {9, Z}, a section of type 9 named Y takes the first record by name, so two records of type 9
// remain. Without a match the section adds an antenna.
TEST(UpdateIni, WhichAntennaASectionUpdates) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> table;
    std::vector<std::pair<std::string, std::string>> sections;
    // The whole table after the import, in order, so an antenna added by mistake fails a case as
    // well as a wrong update. In the case with four sections, S1 renames P to Q, S2 adds 20010, S3
    // turns that record into 11 by its name, and S4 finds neither type 20010 nor the name P and
    // adds a record.
    std::vector<std::pair<int, std::string>> expected;
  } cases[] = {
      {"the same type, whatever the names",
       {{5, "A"}},
       {{"S", "Type=5\r\nRINEXName=B\r\n"}},
       {{5, "B"}}},
      {"a new type and the name of an antenna of type 20000 or more",
       {{20001, "H"}},
       {{"S", "Type=6\r\nRINEXName=H\r\n"}},
       {{6, "H"}}},
      {"a new type and the name of an antenna below 20000",
       {{5, "L"}},
       {{"S", "Type=6\r\nRINEXName=L\r\n"}},
       {{5, "L"}, {6, "L"}}},
      {"the first record in table order",
       {{20003, "Y"}, {9, "Z"}},
       {{"S", "Type=9\r\nRINEXName=Y\r\n"}},
       {{9, "Y"}, {9, "Z"}}},
      {"sections see what earlier sections changed",
       {{5, "P"}},
       {{"S1", "Type=5\r\nRINEXName=Q\r\n"},
        {"S2", "Type=20010\r\nRINEXName=NEW\r\n"},
        {"S3", "Type=11\r\nRINEXName=NEW\r\n"},
        {"S4", "Type=20010\r\nRINEXName=P\r\n"}},
       {{5, "Q"}, {11, "NEW"}, {20010, "P"}}},
      {"a Type beyond 16 bits is skipped",
       {{5, "A"}},
       {{"S", "Type=70000\r\nRINEXName=A\r\n"}},
       {{5, "A"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreContent content;
    for (const auto& [type, name] : c.table) content.Add(model::kTypeAntenna, Antenna(type, name));
    ImportWorkspace w(content);
    // A Type of 70000 must be dropped as a whole. Cut to 16 bits it would become 70000 - 65536 =
    // 4464 and create an antenna that the file never named.
    const ImportResult r =
        importpcvtest::ReadUpdate(w.state, w.File("u.ini", UpdateFile(c.sections)));
    ASSERT_TRUE(r.ok()) << r.message();
    ASSERT_EQ(w.state.antennas.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(static_cast<int>(w.state.antennas[i].type), c.expected[i].first) << i;
      EXPECT_EQ(Text(w.state.antennas[i].rinexName), c.expected[i].second) << i;
    }
  }
}

TEST(UpdateIni, UpdateVersionSlot) {
  struct Case {
    const char* name;
    std::string info;  // the [AntDatabaseInfo] lines
    const char* version;
  } cases[] = {
      {"cut at the first capital J", "Version=2.10J\r\n", "2.10"},
      {"a small j stays", "Version=3.0j1\r\n", "3.0j1"},
      {"missing Version", "Language=JAP\r\n", ""},
      {"a Version that begins with ?", "Version=?2.0\r\n", ""},
      {"cut to 14 characters", "Version=123456789012345678\r\n", "12345678901234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    // Cleared first, so that the flag checked below can come from this read alone.
    w.state.dirty = 0;
    // The antenna group is left empty, so the version is the one thing the file has to give.
    const std::string path =
        w.File("downloaded-update.ini", "[AntDatabaseInfo]\r\n" + c.info + "[AntennaGroup]\r\n");
    ASSERT_TRUE(importpcvtest::ReadUpdate(w.state, path).ok());
    EXPECT_EQ(static_cast<int>(w.state.Slot(4).kind), 4);
    EXPECT_EQ(Text(w.state.Slot(4).name), "Update.ini") << "whatever the file is called";
    EXPECT_EQ(Text(w.state.Slot(4).version), c.version);
    // Equality, not a bit test: with no antenna read, no flag other than the one for the version
    // may be raised.
    EXPECT_EQ(w.state.dirty, model::kDirtyJsim);
  }
}

// Before, a missing file read as an empty one: an empty update version was stored and the
// import reported as finished.
// A FIFO made the reading wait for ever, /dev/zero and a huge file were read whole into memory.
TEST(UpdateIni, UnreadableFileFailsBeforeTheStoreIsTouched) {
  testsupport::TempDir folder;
  // Held for the whole test because the cases refer to these files by path.
  const importpcvtest::SpecialFiles special;
  struct Case {
    const char* name;
    std::string path;
    // A piece of the message that gives the reason. For the sparse file the size is 3 x 1024 x
    // 1024 x 1024 = 3221225472 bytes.
    const char* cause;
  } cases[] = {
      {"a missing file", Fixture("no_such_update.ini"), "No such file or directory"},
      {"a folder", folder.Path().string(), "a folder, not a regular file"},
      {"a FIFO", special.fifo, "a FIFO, not a regular file"},
      {"/dev/zero", "/dev/zero", "a character device, not a regular file"},
      {"/dev/null", "/dev/null", "a character device, not a regular file"},
      {"a sparse file of 3 GiB", special.huge,
       "holds 3221225472 bytes, more than the 16 MiB an import file may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& path = c.path;
    // The store starts with update version 1.5, so a failed import that stored an empty version
    // would be visible.
    ImportWorkspace w(StoreContent()
                          .Add(model::kTypeAntenna, Antenna(5, "A"))
                          .Add(model::kTypeVersion, testsupport::Version(4, "Update.ini", "1.5")));
    const std::string storeBefore = testsupport::ReadFile(w.Working());
    const ImportResult r = ImportUpdateIniSilent(w.state, w.st, path);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(importpcvtest::FailedAt(r, ImportError::kUnreadable));
    EXPECT_NE(r.message().find(path), std::string::npos) << r.message();
    EXPECT_NE(r.message().find(c.cause), std::string::npos) << r.message();
    EXPECT_EQ(Text(w.state.Slot(4).version), "1.5");
    EXPECT_EQ(w.state.dirty, 0u);
    EXPECT_EQ(testsupport::ReadFile(w.Working()), storeBefore);

    // The value given to the reader is left as it was, too.
    UpdateIniFile kept;
    kept.version = "kept";
    kept.sections.emplace_back();
    // The reader called directly must give the very message that the import gave, so the import
    // passes the reason on unaltered.
    const platform::Result<UpdateIniFile> again = ReadUpdateIni(path);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.message(), r.message());
    EXPECT_EQ(kept.version, "kept");
    EXPECT_EQ(kept.sections.size(), 1u);
  }
}

// The reader gives what the file holds and no more: the sections kept in the order of their
// first mention, the keys each one has, and every warning; the antenna tables play no part.
TEST(UpdateIni, ReadingGivesTheSectionsAsTheFileHoldsThem) {
  // Update1 lists B and NOTYPE, Update2 lists A and B again. B must appear once, at its first
  // mention, and " A ,x" must give A, trimmed and cut at the comma. The group Other is passed over
  // although its section C is complete, so neither a section nor a warning comes from it.
  const std::string bytes =
      "[AntDatabaseInfo]\r\nVersion=4.2J\r\n[AntennaGroup]\r\nGroup1=Update1\r\n"
      "Group2=Other\r\nGroup3=Update2\r\n[Update1]\r\nAnt1=B\r\nAnt2=NOTYPE\r\n"
      "[Update2]\r\nAnt1= A ,x\r\nAnt2=B\r\n[Other]\r\nAnt1=C\r\n"
      "[B]\r\nType=7\r\nRINEXName=RB\r\nRINEXMethod=9\r\n"
      "[A]\r\nType=-2\r\nRINEXName=RA\r\nName=Alpha\r\nMeasMethod1=0,0.5,0,Top\r\n"
      "[NOTYPE]\r\nRINEXName=X\r\n[C]\r\nType=1\r\nRINEXName=RC\r\n";
  // The first argument is just the name put in front of the warnings; nothing is read from disk.
  const UpdateIniFile file = ReadUpdateIniBytes("v.ini", bytes);
  EXPECT_EQ(file.version, "4.2");
  ASSERT_EQ(file.sections.size(), 2u);
  const UpdateIniSection& b = file.sections[0];
  EXPECT_EQ(b.name, "B");
  EXPECT_EQ(b.type, 7);
  // The keys are addressed by fixed number, so reordering them in the reader breaks these lines:
  // here 1 is Name, 8 is RINEXName, 12 is RINEXMethod and 14 is MeasMethod1.
  EXPECT_EQ(b.keys[8], std::optional<std::string>("RB"));
  EXPECT_EQ(b.keys[12], std::optional<std::string>("9")) << "kept as the file says it";
  EXPECT_FALSE(b.keys[1].has_value());
  const UpdateIniSection& a = file.sections[1];
  EXPECT_EQ(a.name, "A");
  // A negative Type is a valid number to the reader and is no reason to skip the section.
  EXPECT_EQ(a.type, -2);
  EXPECT_EQ(a.keys[1], std::optional<std::string>("Alpha"));
  EXPECT_EQ(a.keys[14], std::optional<std::string>("0,0.5,0,Top"));
  EXPECT_EQ(importpcv::WarningTexts(file.warnings),
            (std::vector<std::string>{
                "v.ini: section [B]: RINEXMethod=9 is outside 0 to 4; left unchanged",
                "v.ini: section [NOTYPE]: no Type; the antenna is skipped"}));
}

// A value is split at its commas: the last piece is the name and up to three pieces before it are
// radius, height and slope. "1,2" therefore gives radius 1 and name "2", and leaves height and
// slope as they were.
TEST(UpdateIni, MeasurePositionPieces) {
  struct Case {
    const char* name;
    std::string value;
    double radius, height, slope;
    std::string positionName;  // UTF-8
    // The expected return value: false when the name had to be cut. Thirty-one N and a two-byte
    // character make 33 bytes, and cutting at 32 would leave half a character, so 31 bytes are
    // kept.
    bool whole;
  } cases[] = {
      {"standard", "0.0000,0.0350,0.0000,\"ｱﾝﾃﾅ底面\"", 0, 0.035, 0, "ｱﾝﾃﾅ底面", true},
      {"pieces between the third and the last are ignored", "1,2,3,4,5,name", 1, 2, 3, "name",
       true},
      {"fewer than three commas: the last piece is the name", "1,2", 1, 9, 9, "2", true},
      {"no comma: all of it is the name", "onlyname", 9, 9, 9, "onlyname", true},
      {"empty last piece keeps the name", "1,2,3,", 1, 2, 3, "old", true},
      {"unreadable numbers read as 0", "x,,-1e3,n", 0, 0, -1000, "n", true},
      {"a piece of any length is read whole", "0." + std::string(98, '0') + "1,2,3,n", 1e-99, 2, 3,
       "n", true},
      {"a long name is cut at 32 bytes", "1,2,3,\"" + std::string(40, 'N') + "\"", 1, 2, 3,
       std::string(32, 'N'), false},
      {"not cut inside a two-byte character", "1,2,3," + std::string(31, 'N') + "底", 1, 2, 3,
       std::string(31, 'N'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from 9, 9, 9 and "old" separates a number that was left alone (9) from one that was
    // read as 0.
    model::MeasurePosition p{9, 9, 9, "old"};
    EXPECT_EQ(ReadMeasurePosition(Cp932(c.value), p), c.whole);
    EXPECT_EQ(static_cast<double>(p.radius), c.radius);
    EXPECT_EQ(static_cast<double>(p.height), c.height);
    EXPECT_EQ(static_cast<double>(p.slope), c.slope);
    EXPECT_EQ(Utf8(p.name), c.positionName);
  }
}

TEST(UpdateIni, PositionNamesInHalfWidthKatakana) {
  struct Case {
    const char* name;
    const char* piece;  // UTF-8
    const char* stored;
  } cases[] = {
      {"mount bottom", "\"アンテナマウントの底部\"", "ｱﾝﾃﾅ底面"},
      {"antenna bottom", "アンテナの底部", "ｱﾝﾃﾅ底面"},
      {"quotes and what follows them", "\"\"ヴァイオリン\"の後", "ｳﾞｧｲｵﾘﾝ"},
      {"voiced and semi-voiced", "ガギグゲゴ パピプペポ", "ｶﾞｷﾞｸﾞｹﾞｺﾞ ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ"},
      {"small kana and the prolonged sound mark", "ァッャー", "ｧｯｬｰ"},
      {"no half-width form", "ヮヰヱヵヶ", "ヮヰヱヵヶ"},
      {"hiragana and kanji stay", "の底部 ｱﾝﾃﾅ", "の底部 ｱﾝﾃﾅ"},
      // 帥 is 0x90 0x83 and 吹 0x90 0x81: their second bytes start no katakana.
      {"second bytes are no katakana", "帥A吹[", "帥A吹["},
  };
  for (const Case& c : cases) {
    // PositionName works on CP932 bytes, so the piece is converted before the call and the result
    // back after it.
    EXPECT_EQ(platform::Cp932ToUtf8(PositionName(Cp932(c.piece))), c.stored) << c.name;
  }
  // All 81 full-width katakana that have a half-width form, from ァ to ヴ.
  int count = 0;
  // The full-width katakana share one lead byte, so the second byte is enough to look one up. From
  // 0x40 to 0x96 there are 87 values; 0x7F is no second byte, and five kana (ヮヰヱヵヶ) have no
  // half-width form, which leaves 81.
  for (int second = 0x40; second <= 0x96; ++second) {
    const char* half = HalfWidthKatakana(static_cast<unsigned char>(second));
    if (!half) continue;
    ++count;
    // A voiced kana becomes two half-width characters, the kana and its mark, hence 6 bytes of
    // UTF-8 in place of 3.
    const std::string utf8 = platform::Cp932ToUtf8(half);
    // Each half-width katakana is U+FF61..U+FF9F: EF BD A1..EF BE 9F in UTF-8.
    ASSERT_TRUE(utf8.size() == 3 || utf8.size() == 6) << second;
    EXPECT_EQ(static_cast<unsigned char>(utf8[0]), 0xEF) << second;
  }
  EXPECT_EQ(count, 81);
}

TEST(UpdateIni, LongNamesAndGarbage) {
  const std::string longName(50, 'L');
  // The fixed seed gives the same garbage on each run, so a failure can be repeated.
  std::mt19937 gen(7);
  std::string binary(20000, '\0');
  for (char& ch : binary) ch = static_cast<char>(gen());
  using namespace std::string_literals;
  // The NUL case needs the s suffix on its literal: without it the string would end at the first
  // NUL byte and the rest would go untested.
  struct Case {
    const char* name;
    std::string bytes;
    size_t antennas;
  } cases[] = {
      {"an antenna name of 50 characters",
       UpdateFile({{longName, "Type=3\r\nRINEXName=" + std::string(30, 'R') + "\r\n"}}), 1},
      {"binary garbage", binary, 0},
      {"NUL bytes", "[AntennaGroup]\r\nGroup1=Update\0X\r\n[Update]\r\nAnt1=\0\r\nAnt2=A\0B\r\n"s,
       0},
      {"10,000-character lines",
       UpdateFile(
           {{std::string(10000, 'S'), "Type=4\r\nRINEXName=" + std::string(10000, 'r') +
                                          "\r\nMeasMethod0=" + std::string(10000, ',') + "\r\n"}}),
       1},
      {"invalid CP932", UpdateFile({{"BAD", "Type=1\r\nRINEXName=\x82\r\nName=\xFD\xFE\x81\r\n"}}),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    const ImportResult r = importpcvtest::ReadUpdate(w.state, w.File("g.ini", c.bytes));
    EXPECT_TRUE(r.ok());
    ASSERT_EQ(w.state.antennas.size(), c.antennas);
    for (const model::AntennaRecord& a : w.state.antennas) {
      // The last byte of both text fields must stay zero even when the input is far too long: 30
      // characters are cut to 24 here and 50 to 40 for the section name.
      EXPECT_EQ(a.rinexName[24], 0);
      EXPECT_EQ(a.sectionName[40], 0);
      EXPECT_LE(static_cast<int>(a.positionCount), 5);
    }
  }
  // The long name reads its own section and is reported where it had to be cut.
  ImportWorkspace w;
  // The section is looked up by its full 50 characters and only the stored name is cut to 40.
  // Cutting before the lookup would miss the section and add no antenna.
  const ImportResult r = importpcvtest::ReadUpdate(
      w.state, w.File("long.ini", UpdateFile({{longName, "Type=3\r\nRINEXName=R\r\n"}})));
  ASSERT_EQ(w.state.antennas.size(), 1u);
  EXPECT_EQ(Text(w.state.antennas[0].sectionName), std::string(40, 'L'));
  ASSERT_EQ(r->warnings.size(), 1u);
  EXPECT_NE(r->warnings[0].text.find("longer than 40 bytes"), std::string::npos)
      << r->warnings[0].text;
}
