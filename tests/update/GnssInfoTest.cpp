/*
 * Checks how a catalogue in XML becomes a GnssInfo record, read from a file or straight from
 * bytes. Fixture files cover encodings, refused documents and external definitions, while
 * documents built in memory by Doc cover the format rules one at a time. Nearly all cases go the
 * same way: the reader's Result passes through Take, which turns it into a number, a record and a
 * reason, and SameInfo then compares the record field by field. Expected Japanese text is
 * converted to code page 932 first, because the record holds its strings in that encoding.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/Cp932.h"
#include "support/FixturePaths.h"
#include "support/TestSupport.h"
#include "update/GnssInfo.h"

using update::GnssInfo;
using update::GnssInfoItem;
using update::ReadGnssInfo;
using update::ReadGnssInfoBytes;

namespace {

// The reader's outcome as the cases give it: 1 with the catalogue in got, or 0 with got empty
// and *why (optional) saying why.
int32_t Take(platform::Result<GnssInfo> r, GnssInfo& got, std::string* why = nullptr) {
  // A failed Result carries a message and no value, so the empty record of a refused catalogue is
  // made here. Cases may therefore compare with GnssInfo{} whatever got held before the call.
  if (!r) {
    got = GnssInfo{};
    if (why) *why = r.message();
    return 0;
  }
  // r is Take's own parameter, so its value can be moved out. A caller that holds a named Result
  // has to move it in, as the size cap case does.
  got = std::move(r).value();
  return 1;
}

std::string Data(const char* name) { return testsupport::FixturePath("update", name); }

// Expected values are written in UTF-8 in the source and converted here. A conversion that fails
// is recorded as a test failure and yields an empty string, so the table being built is still
// completed.
std::string Cp932(const std::string& utf8) {
  const auto out = platform::Utf8ToCp932(utf8);
  EXPECT_TRUE(out.ok()) << utf8;
  return out ? *out : std::string();
}

// Every field named, so that a failure says which one differs.
testing::AssertionResult SameInfo(const GnssInfo& got, const GnssInfo& want) {
  // Differences are collected and not reported one by one, so a single failure lists them
  // together. An empty diff is what counts as equal.
  std::string diff;
  const auto field = [&diff](const char* name, const std::string& a, const std::string& b) {
    if (a != b) diff += std::string(name) + ": \"" + a + "\" instead of \"" + b + "\"\n";
  };
  // Puts the item's name in front of each of its three fields, so a wrong address in jsimAnt is
  // reported as "jsimAnt.url".
  const auto item = [&field](const char* name, const GnssInfoItem& a, const GnssInfoItem& b) {
    field((std::string(name) + ".version").c_str(), a.version, b.version);
    field((std::string(name) + ".url").c_str(), a.url, b.url);
    field((std::string(name) + ".fileName").c_str(), a.fileName, b.fileName);
  };
  // Three versions and three items of three fields make the twelve fields compared. A field added
  // to GnssInfo has to be added here and in Filled as well, or a difference in it goes unnoticed.
  field("gnssDataVersion", got.gnssDataVersion, want.gnssDataVersion);
  field("antennaVersion", got.antennaVersion, want.antennaVersion);
  field("receiverVersion", got.receiverVersion, want.receiverVersion);
  item("cfgUpdate", got.cfgUpdate, want.cfgUpdate);
  item("jsimAnt", got.jsimAnt, want.jsimAnt);
  item("antUpdate", got.antUpdate, want.antUpdate);
  if (diff.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << diff;
}

// A record with every field set, to show that a read empties them first.
GnssInfo Filled() {
  GnssInfo g;
  g.gnssDataVersion = g.antennaVersion = g.receiverVersion = "stale";
  // The items are reached through pointers so that the assignments change g itself and not copies.
  for (GnssInfoItem* i : {&g.cfgUpdate, &g.jsimAnt, &g.antUpdate}) {
    i->version = i->url = i->fileName = "stale";
  }
  return g;
}

// What the fixture files of the encoding test have in common. Only the data version and the name
// of the configuration program vary, and those two carry the characters that put each encoding to
// the test.
GnssInfo Fixture(const std::string& gnss, const std::string& cfgFileName) {
  GnssInfo g;
  g.gnssDataVersion = gnss;
  g.receiverVersion = "3.13";
  g.antennaVersion = "6.30";
  // The braces fill an item in the order version, url, fileName.
  g.jsimAnt = {"2024.06", "https://updates.example.invalid/UpdateData/GNSSData/JSIM_ANT.001",
               "JSIM_ANT.001"};
  g.antUpdate = {"1.5", "https://updates.example.invalid/UpdateData/GNSSData/Update.ini",
                 "Update.ini"};
  g.cfgUpdate = {"3.13", "https://updates.example.invalid/UpdateData/GNSSData/KvCfgSetup.exe",
                 cfgFileName};
  return g;
}

// Wraps items in the root element the reader asks for. The declaration names no encoding, so the
// parser takes the bytes as UTF-8, and text in items must be UTF-8 too.
std::string Doc(const std::string& items) {
  return "<?xml version=\"1.0\"?>\n<AntennaPhaseCharacteristic>" + items +
         "</AntennaPhaseCharacteristic>\n";
}

}  // namespace

// Each file must give the same record apart from the two converted strings, so a character lost or
// cut in conversion shows as a difference in gnssDataVersion or cfgUpdate.fileName.
TEST(GnssInfoReader, ReadsCataloguesInEveryEncodingTheServerUses) {
  struct Case {
    const char* file;
    GnssInfo want;
  } cases[] = {
      {"catalogue_utf8.xml", Fixture(Cp932("2024年6月版"), Cp932("構成更新Setup.exe"))},
      // libxml2's own Shift_JIS converter refuses ①, ㈱ and ～; they are code page 932.
      {"catalogue_shift_jis_cp932.xml", Fixture(Cp932("第①版～"), Cp932("㈱構成更新～Setup.exe"))},
      // "ソ" and "表" end in the byte of '\', which must not cut the file name.
      {"catalogue_shift_jis.xml", Fixture(Cp932("位相特性データ"), Cp932("ソフト表.exe"))},
  };
  for (const Case& c : cases) {
    GnssInfo got = Filled();
    std::string why;
    EXPECT_EQ(Take(ReadGnssInfo(Data(c.file)), got, &why), 1) << c.file << ": " << why;
    EXPECT_TRUE(SameInfo(got, c.want)) << c.file;
  }
}

// Covers a missing or empty file, a wrong root, broken markup, bytes invalid in their encoding,
// and entity declarations. Each must end in a failure whose message holds the full path, not in a
// partly filled record.
TEST(GnssInfoReader, RefusesWhatIsNoCatalogue) {
  const char* files[] = {
      "no_such_file.xml",        "bad_empty_file.xml",      "bad_wrong_root.xml",
      "bad_not_well_formed.xml", "bad_html_error_page.xml", "bad_invalid_shift_jis.xml",
      "bad_entity_bomb.xml",     "bad_external_entity.xml", "bad_parameter_entity.xml",
      "bad_invalid_euc_jp.xml",
  };
  // The reader shows nothing: the parser's own messages must not reach stderr.
  testing::internal::CaptureStderr();
  for (const char* f : files) {
    GnssInfo got = Filled();
    std::string why;
    EXPECT_EQ(Take(ReadGnssInfo(Data(f)), got, &why), 0) << f;
    EXPECT_TRUE(SameInfo(got, GnssInfo{})) << f << ": all twelve fields are emptied";
    EXPECT_NE(why.find(Data(f)), std::string::npos) << f << ": the reason names the file: " << why;
  }
  // Ends the capture begun before the loop, so one comparison covers the output of all the files.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The document itself is accepted: the unexpanded entity leaves one version empty, and the antenna
// version is still read.
TEST(GnssInfoReader, NeverLoadsAnExternalDocumentTypeDefinition) {
  GnssInfo got;
  EXPECT_EQ(Take(ReadGnssInfo(Data("external_dtd.xml")), got), 1);
  EXPECT_EQ(got.gnssDataVersion, "") << "the entity of the external file stays unexpanded";
  EXPECT_EQ(got.antennaVersion, "6.30");
}

TEST(GnssInfoReader, FollowsTheFormatRules) {
  // Builds the expected record from an empty one, changing just the fields that set names. A row
  // thereby also states that the remaining fields are empty, although the read starts from "stale"
  // values.
  const auto only = [](auto set) {
    GnssInfo g;
    set(g);
    return g;
  };
  struct Case {
    const char* name;
    std::string xml;
    // 1 means the document was accepted, even if nothing in it was usable. A row with 1 and an
    // empty want, such as the one without items, is different from a refusal with 0.
    int32_t result;
    GnssInfo want;
  } cases[] = {
      {"only GNSSDATA", Doc("<GNSSDATA><Version>6.29</Version></GNSSDATA>"), 1,
       only([](GnssInfo& g) { g.gnssDataVersion = "6.29"; })},
      {"no item at all", Doc(""), 1, {}},
      {"root named otherwise",
       "<Antennas><GNSSDATA><Version>6.29</Version></GNSSDATA></Antennas>",
       0,
       {}},
      {"root with a namespace prefix",
       "<x:AntennaPhaseCharacteristic xmlns:x=\"urn:x\"><GNSSDATA><Version>1</Version></GNSSDATA>"
       "</x:AntennaPhaseCharacteristic>",
       0,
       {}},
      {"root in a default namespace",
       "<AntennaPhaseCharacteristic xmlns=\"urn:x\"><GNSSDATA><Version>1</Version></GNSSDATA>"
       "</AntennaPhaseCharacteristic>",
       1, only([](GnssInfo& g) { g.gnssDataVersion = "1"; })},
      {"item whose first child is a comment",
       Doc("<JSIM_ANT><!-- moved --><Version>1</Version><Url>u</Url></JSIM_ANT>"),
       1,
       {}},
      {"walk stops at stray text", Doc("<UPDATE><Version>1.5</Version>stray<Url>u</Url></UPDATE>"),
       1, only([](GnssInfo& g) { g.antUpdate.version = "1.5"; })},
      {"two Version children: the second wins",
       Doc("<Antenna><Version>6.29</Version><Version>6.30</Version></Antenna>"), 1,
       only([](GnssInfo& g) { g.antennaVersion = "6.30"; })},
      {"two JSIM_ANT items: only the first counts",
       Doc("<JSIM_ANT><Version>1</Version></JSIM_ANT><JSIM_ANT><Version>2</Version>"
           "<Url>u</Url></JSIM_ANT>"),
       1, only([](GnssInfo& g) { g.jsimAnt.version = "1"; })},
      {"items only as children of the root",
       Doc("<Wrap><GNSSDATA><Version>1</Version></GNSSDATA></Wrap>"),
       1,
       {}},
      {"items after other nodes of the root",
       Doc("<!-- c --><?pi x?>text<GNSSDATA><Version>1</Version></GNSSDATA>"), 1,
       only([](GnssInfo& g) { g.gnssDataVersion = "1"; })},
      {"empty element", Doc("<Receiver><Version/></Receiver>"), 1, {}},
      {"attribute and text", Doc("<Receiver><Version kind=\"rx\">3.13</Version></Receiver>"), 1,
       only([](GnssInfo& g) { g.receiverVersion = "3.13"; })},
      {"value from CDATA", Doc("<GNSSDATA><Version><![CDATA[6.<31>]]></Version></GNSSDATA>"), 1,
       only([](GnssInfo& g) { g.gnssDataVersion = "6.<31>"; })},
      {"value from a comment", Doc("<GNSSDATA><Version><!--6.32--></Version></GNSSDATA>"), 1,
       only([](GnssInfo& g) { g.gnssDataVersion = "6.32"; })},
      {"first child an element", Doc("<GNSSDATA><Version><b>6</b>.33</Version></GNSSDATA>"), 1, {}},
      {"value is the first child only", Doc("<GNSSDATA><Version>6.<b>3</b>4</Version></GNSSDATA>"),
       1, only([](GnssInfo& g) { g.gnssDataVersion = "6."; })},
      {"text not trimmed", Doc("<GNSSDATA><Version> 6.29 </Version></GNSSDATA>"), 1,
       only([](GnssInfo& g) { g.gnssDataVersion = " 6.29 "; })},
      {"white space between elements is no node",
       Doc("\n  <KorvaneCFGUpdate>\n    <Version>\n      3.13</Version>\n    <Url>u</Url>\n"
           "  </KorvaneCFGUpdate>\n"),
       1, only([](GnssInfo& g) {
         // The line break and six spaces inside Version belong to its text and are kept, while
         // those between the elements are passed over. FileName is absent, so it stays empty.
         g.cfgUpdate = {"\n      3.13", "u", ""};
       })},
      {"names match with case",
       Doc("<gnssdata><Version>1</Version></gnssdata>"
           "<Antenna><version>2</version></Antenna>"),
       1,
       {}},
      {"version-only items ignore Url",
       Doc("<Antenna><Url>u</Url><FileName>f</FileName><Version>6.30</Version></Antenna>"), 1,
       only([](GnssInfo& g) { g.antennaVersion = "6.30"; })},
      {"other child names are skipped",
       Doc("<JSIM_ANT><Note>n</Note><Url>u</Url><Size>1</Size><FileName>J.001</FileName></"
           "JSIM_ANT>"),
       1, only([](GnssInfo& g) {
         // Note and Size do not end the walk, unlike the stray text in the UPDATE row: the Url and
         // FileName after them are still read. No Version is given, so the first field is empty.
         g.jsimAnt = {"", "u", "J.001"};
       })},
      {"character references",
       Doc("<GNSSDATA><Version>6&#46;29 &amp; &#x2460;</Version></GNSSDATA>"), 1,
       only([](GnssInfo& g) { g.gnssDataVersion = Cp932("6.29 & ①"); })},
      {"character code page 932 lacks",
       Doc("<GNSSDATA><Version>6.29 \xF0\x9F\x98\x80!</Version></GNSSDATA>"), 1,
       only([](GnssInfo& g) { g.gnssDataVersion = "6.29 ?!"; })},
  };
  for (const Case& c : cases) {
    GnssInfo got = Filled();
    std::string why;
    EXPECT_EQ(Take(ReadGnssInfoBytes(c.xml), got, &why), c.result) << c.name << ": " << why;
    EXPECT_TRUE(SameInfo(got, c.want)) << c.name;
  }
}

// The name is what follows the last '/', '\' or drive colon: "D:\Data\JSIM_ANT.001" gives
// "JSIM_ANT.001". Nothing follows the slash in "data/", and ".." names no file, so both give an
// empty string.
TEST(GnssInfoReader, KeepsOnlyTheLastNameComponentOfFileName) {
  struct Case {
    const char* name;
    const char* value;
    std::string want;
  } cases[] = {
      {"plain name", "JSIM_ANT.001", "JSIM_ANT.001"},
      {"parent references, Windows style", "..\\..\\Windows\\System32\\evil.dll", "evil.dll"},
      {"absolute path", "/etc/cron.d/job", "job"},
      {"drive", "C:evil.exe", "evil.exe"},
      {"drive and folder", "D:\\Data\\JSIM_ANT.001", "JSIM_ANT.001"},
      {"only a parent reference", "..", ""},
      {"folder only", "data/", ""},
      {"two-byte characters", "データ\\位相表.001", Cp932("位相表.001")},
  };
  for (const Case& c : cases) {
    GnssInfo got;
    // The value goes into the document unescaped, so a new row must not contain '<' or '&'.
    const std::string xml =
        Doc(std::string("<UPDATE><FileName>") + c.value + "</FileName></UPDATE>");
    ASSERT_EQ(Take(ReadGnssInfoBytes(xml), got), 1) << c.name;
    EXPECT_EQ(got.antUpdate.fileName, c.want) << c.name;
  }
}

// Before, libxml2's own 10 MB limit on one text node refused a catalogue that the 16 MiB cap
// admits, and the dialog then said no catalogue could be fetched.
TEST(GnssInfoReader, OnlyTheSizeCapBoundsALongTextNode) {
  // One row lies above the parser's limit and below the reader's cap, the other above both, so the
  // two limits cannot be mistaken for each other.
  struct Case {
    const char* name;
    size_t textBytes;  // one text node of this many bytes before the items
    int32_t result;
  } cases[] = {
      {"a text node of 11 MB within the cap", 11'000'000, 1},
      {"a text node that takes the file over the cap", update::kMaxCatalogueBytes, 0},
  };
  const testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Notes in Japanese, which the parser hands on in pieces that make one text node.
    std::string text;
    while (text.size() < c.textBytes) text += "アンテナデータの更新内容です。\n";
    // Each line of the notes has 45 bytes of UTF-8 and a line break, so the loop overshoots
    // textBytes by at most 45: for 11,000,000 it stops at 11,000,026. The antenna item comes last,
    // so reading it proves that the parser got past the long node.
    const std::string xml =
        Doc("<Notes>" + text + "</Notes><Antenna><Version>6.30</Version></Antenna>");
    // Guards the table itself: if the cap changes so that a row no longer falls on the side it is
    // meant for, the test stops here instead of checking something else.
    ASSERT_EQ(xml.size() <= update::kMaxCatalogueBytes, c.result == 1);
    const std::string path = dir.File("GnssInfo.xml");
    testsupport::WriteFile(path, xml);
    GnssInfo got;
    std::string why;
    // The same document goes through both entry points, since the cap has to hold for a file as
    // well as for bytes already in memory.
    for (platform::Result<GnssInfo> r : {ReadGnssInfo(path), ReadGnssInfoBytes(xml)}) {
      EXPECT_EQ(Take(std::move(r), got, &why), c.result) << why;
      EXPECT_EQ(got.antennaVersion, c.result == 1 ? "6.30" : "");
      if (c.result == 0) {
        // The reason is checked for refusals alone. Take leaves why untouched on success.
        EXPECT_NE(why.find("larger than a catalogue can be"), std::string::npos) << why;
      }
    }
  }
}
