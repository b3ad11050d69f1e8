/*
 * Tests of the step that merges the entries of a JSIM file into the antenna table. Most cases
 * write or pick an input file, run ImportJsimSilent on a workspace's state, then compare antennas,
 * links and version slots, either in that state or in one reloaded from the store. The type number
 * of a new antenna comes from a vendor record that has one, otherwise from one of two counters:
 * K-V entries count from 20001, all others from 10001 or above the largest type present. The
 * exhausted-range test calls the reader and MergeJsimEntries directly on a state held in memory.
 * The last test checks the two text conversions, maker code to manufacturer and antenna name to
 * file name, on their own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>

#include "ImportFixture.h"
#include "importpcv/JsimImport.h"
#include "importpcv/JsimReader.h"

using namespace importpcv;
using importpcvtest::Fixture;
using importpcvtest::ImportWorkspace;
using importpcvtest::JsimEntry;
using importpcvtest::JsimText;
using importpcvtest::Text;
using testsupport::StoreContent;

namespace {

// Spelled as escaped bytes so that the comparison with the stored field does not depend on the
// encoding this source is compiled in.
const char kBottomFace[] = "\xB1\xDD\xC3\xC5\x92\xEA\x96\xCA";  // ｱﾝﾃﾅ底面

// Every record made here carries the code "KN". An antenna showing "KN" therefore took it from its
// vendor record, and an empty code shows that it was not copied.
model::VendorAntennaRecord Vendor(int type, const std::string& rinexName,
                                  const std::string& section, const std::string& name) {
  auto v = model::ZeroRecord<model::VendorAntennaRecord>();
  v.type = static_cast<int16_t>(type);
  model::SetFieldText(v.rinexName, rinexName);
  model::SetFieldText(v.charCode, "KN");
  model::SetFieldText(v.sectionName, section);
  model::SetFieldText(v.name, name);
  return v;
}

// Returns the first antenna with exactly this name, or null when there is none. The pointer goes
// into s.antennas, so it is valid only until that vector changes.
const model::AntennaRecord* Named(const model::AntCorrState& s, const std::string& name) {
  for (const model::AntennaRecord& a : s.antennas) {
    if (Text(a.rinexName) == name) return &a;
  }
  return nullptr;
}

}  // namespace

TEST(JsimImport, NewAntennasAreCompletedAndNumbered) {
  // One vendor record has a usable type, the other has type 0, which stands for no type.
  ImportWorkspace w(
      StoreContent()
          .Add(model::kTypeVendor, Vendor(55, "KNOWN-1", "Known section", "Known name"))
          .Add(model::kTypeVendor, Vendor(0, "KNOWN-0", "Zero section", "Zero name")));
  // K-V and other makers alternate so that a shared counter would show: AAA, BBB, KNOWN-0 and A
  // B.1/C must get 10001 to 10004 without gaps, while KV-1 and KV-2 get 20001 and 20002. KNOWN-1
  // takes 55 from its vendor record and uses up no number.
  const std::string path = w.File("new.001", JsimText({{"AAA", "SOK"},
                                                       {"KV-1", "K-V"},
                                                       {"KNOWN-1", "LEI"},
                                                       {"BBB", "XYZ"},
                                                       {"KV-2", "K-V"},
                                                       {"KNOWN-0", "KOI"},
                                                       {"A B.1/C", "SEP"}}));
  const ImportResult r = ImportJsimSilent(w.state, w.st, path);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->antennasAdded, 7);
  EXPECT_EQ(r->antennasUpdated, 0);
  EXPECT_EQ(r->Summary(false),
            "7 entries read, 7 antennas added, 0 antennas updated, 7 links added");

  // What each new antenna must hold, in entry order. XYZ is no known maker code, so it becomes the
  // manufacturer as it stands. KNOWN-0 takes section and name from its vendor record but not the
  // code "KN".
  struct Row {
    const char* name;
    int type;
    const char* manufacturer;
    const char* section;
    const char* product;
    const char* charCode;
    const char* pcvTable;
  } rows[] = {
      {"AAA", 10001, "Sokkia", "AAA", "AAA", "", "AAA.pcv"},
      {"KV-1", 20001, "Korvane", "KV-1", "KV-1", "", "KV-1.pcv"},
      {"KNOWN-1", 55, "Leica", "Known section", "Known name", "KN", "KNOWN-1.pcv"},
      {"BBB", 10002, "XYZ", "BBB", "BBB", "", "BBB.pcv"},
      {"KV-2", 20002, "Korvane", "KV-2", "KV-2", "", "KV-2.pcv"},
      // Known to the catalogue without a type: its names, but numbered by the counter.
      {"KNOWN-0", 10003, "Koizumi", "Zero section", "Zero name", "", "KNOWN-0.pcv"},
      {"A B.1/C", 10004, "Septentrio", "A B.1/C", "A B.1/C", "", "A_B1C.pcv"},
  };
  // What was saved is what a new load gives.
  const model::AntCorrState saved = w.Reloaded();
  ASSERT_EQ(saved.antennas.size(), std::size(rows));
  ASSERT_EQ(saved.links.size(), std::size(rows));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const model::AntennaRecord* a = Named(saved, row.name);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(static_cast<int>(a->type), row.type);
    EXPECT_EQ(Text(a->manufacturer), row.manufacturer);
    EXPECT_EQ(Text(a->sectionName), row.section);
    EXPECT_EQ(Text(a->name), row.product);
    EXPECT_EQ(Text(a->charCode), row.charCode);
    EXPECT_EQ(Text(a->pcvTable), row.pcvTable);
    EXPECT_EQ(Text(a->pcvVersion), "20200401");
    EXPECT_EQ(Text(a->detailName), "GENERATED ANTENNA");
    EXPECT_EQ(static_cast<int>(a->pcvRegistered), 1);
    EXPECT_EQ(static_cast<int>(a->positionCount), 1);
    EXPECT_EQ(Text(a->positions[0].name), kBottomFace);
    // The link's name field is 20 bytes with no room guaranteed for a terminator, so it is
    // compared as raw bytes, padding included, and not as text.
    char name20[20] = {};
    std::memcpy(name20, a->rinexName, 20);
    bool linked = false;
    for (const model::JsimLinkRecord& l : saved.links) {
      if (std::memcmp(l.rinexName, name20, 20) == 0) linked = l.type == a->type;
    }
    EXPECT_TRUE(linked) << "the link carries the antenna's type and name";
  }
  EXPECT_EQ(Text(saved.Slot(8).name), "PCVimport");
  EXPECT_EQ(Text(saved.Slot(8).version), "2");
  EXPECT_EQ(Text(saved.Slot(3).version), "1.02");
}

// The antenna is found by its name: it keeps type 3 and its manufacturer, although the entry has a
// maker code of its own, while description, PCV file and version come from the entry.
TEST(JsimImport, ExistingAntennaTakesTheEntryAndSecondImportAddsNothing) {
  model::AntennaRecord existing = testsupport::Antenna(3, "ABC-100");
  model::SetFieldText(existing.detailName, "old description");
  model::SetFieldText(existing.manufacturer, "Mine");
  ImportWorkspace w(StoreContent().Add(model::kTypeAntenna, existing));
  const std::string path = Fixture("worked_example.001");

  ImportResult r = ImportJsimSilent(w.state, w.st, path);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->antennasAdded, 0);
  EXPECT_EQ(r->antennasUpdated, 1);
  ASSERT_EQ(w.state.antennas.size(), 1u);
  const model::AntennaRecord& a = w.state.antennas[0];
  EXPECT_EQ(static_cast<int>(a.type), 3);
  EXPECT_EQ(Text(a.pcvTable), "ABC-100.pcv");
  EXPECT_EQ(Text(a.pcvVersion), "20200401");
  EXPECT_EQ(Text(a.detailName), "EXAMPLE GEODETIC ANTENNA");
  EXPECT_EQ(Text(a.manufacturer), "Mine") << "an existing antenna keeps its other fields";

  // Export marks, once saved, survive a second import of the same file.
  w.state.jsimRecords[0].exported = 1;
  // Writing to the record directly sets no dirty bit, so the JSIM table is marked by hand before
  // saving.
  w.state.dirty |= model::kDirtyJsim;
  ASSERT_TRUE(model::SaveStore(w.state, "test").ok());
  // The second import starts from a reloaded state and a fresh ImportState, so the export mark can
  // only have come through the store.
  model::AntCorrState again = w.Reloaded();
  ImportState st;
  r = ImportJsimSilent(again, st, path);
  ASSERT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(r->antennasAdded, 0);
  EXPECT_EQ(r->linksAdded, 0);
  const model::AntCorrState saved = w.Reloaded();
  EXPECT_EQ(saved.antennas.size(), 1u);
  EXPECT_EQ(saved.links.size(), 1u);
  ASSERT_EQ(saved.jsimRecords.size(), 1u);
  EXPECT_EQ(static_cast<int>(saved.jsimRecords[0].exported), 1);
}

// The link names type 9 and antenna GONE, and the table holds neither. The import must make a new
// antenna and point the same link at it: the link count stays 1.
TEST(JsimImport, LinkOfADeletedAntennaGetsANewOne) {
  model::JsimLinkRecord link = testsupport::Link(9, "ABC-100");
  model::SetRawField(link.rinexName, 20, "GONE");
  ImportWorkspace w(StoreContent()
                        .Add(model::kTypeAntenna, testsupport::Antenna(4, "OTHER"))
                        .Add(model::kTypeLink, link));
  ASSERT_TRUE(ImportJsimSilent(w.state, w.st, Fixture("worked_example.001")).ok());
  ASSERT_EQ(w.state.antennas.size(), 2u);
  // The sorted refill after the import puts ABC-100 before OTHER.
  EXPECT_EQ(Text(w.state.antennas[0].rinexName), "ABC-100");
  EXPECT_EQ(static_cast<int>(w.state.antennas[0].type), 10001);
  ASSERT_EQ(w.state.links.size(), 1u);
  EXPECT_EQ(static_cast<int>(w.state.links[0].type), 10001);
  // Only the 7 characters of ABC-100 are taken, because the field is a fixed 20 bytes.
  EXPECT_EQ(std::string(w.state.links[0].rinexName, 7), "ABC-100");
}

// Worked case: with 32767, 10001 and 10003 in use, N1 finds nothing above 32767, restarts at
// 10001, which is taken, and gets 10002. N2 skips 10003 and gets 10004. N3 is K-V and gets 20001.
// With only 20001 in use, N1 gets 20002 as the number after the largest type, so N2's K-V counter
// must pass both and gives 20003.
TEST(JsimImport, NewNumbersNeverRepeatAType) {
  struct Case {
    const char* name;
    std::vector<int> types;  // of the antennas already in the table
    std::vector<JsimEntry> entries;
    std::vector<int> expected;  // types of the new antennas in entry order; 0: none made
  } cases[] = {
      {"ordinary counter starts at the largest type", {12, 10500}, {{"N1", "SOK"}}, {10501}},
      {"below 10000 the counter starts at 10000", {9999}, {{"N1", "SOK"}}, {10001}},
      // Before, the K-V counter gave 20001 again although an antenna had that type.
      {"K-V counter skips types in use",
       {20001, 20003},
       {{"N1", "K-V"}, {"N2", "K-V"}},
       {20002, 20004}},
      {"the two counters never meet", {20001}, {{"N1", "SOK"}, {"N2", "K-V"}}, {20002, 20003}},
      // Before, a counter that passed 32767 gave up: the antenna was dropped with a warning
      // that every number was in use, although 10001 on were free.
      {"past 32767 the counter takes the free numbers from its range's start",
       {32767, 10001, 10003},
       {{"N1", "SOK"}, {"N2", "SOK"}, {"N3", "K-V"}},
       {10002, 10004, 20001}},
      {"the K-V counter, too, goes on from 20001", {20000, 20001}, {{"N1", "K-V"}}, {20002}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoreContent content;
    for (int t : c.types)
      content.Add(model::kTypeAntenna, testsupport::Antenna(t, "OLD" + std::to_string(t)));
    ImportWorkspace w(content);
    const ImportResult r = ImportJsimSilent(w.state, w.st, w.File("n.001", JsimText(c.entries)));
    ASSERT_TRUE(r.ok()) << r.message();
    for (size_t k = 0; k < c.entries.size(); ++k) {
      const model::AntennaRecord* a = Named(w.state, c.entries[k].name);
      // A missing antenna counts as type 0, which matches the 0 used in the expected list.
      EXPECT_EQ(a ? a->type : 0, c.expected[k]) << c.entries[k].name;
    }
    const bool anyMissing = std::count(c.expected.begin(), c.expected.end(), 0) > 0;
    EXPECT_EQ(r->warnings.size(), anyMissing ? 1u : 0u);
  }
}

// A warning, and no antenna, only when every number of the counter's range is in use.
TEST(JsimImport, NoAntennaOnlyWhenTheWholeRangeIsInUse) {
  struct Case {
    const char* name;
    int firstUsed;              // antennas have every type from here to 32767
    std::vector<int> expected;  // types of the new antennas SOK-1, KV-1, SOK-2; 0: none made
    std::vector<std::string> warnings;
  } cases[] = {
      {"every K-V number in use",
       20001,
       {10001, 0, 10002},
       {"KV-1: no antenna made, because every type number from 20001 to 32767 is in use"}},
      {"every number in use",
       10001,
       {0, 0, 0},
       {"SOK-1: no antenna made, because every type number from 10001 to 32767 is in use",
        "KV-1: no antenna made, because every type number from 20001 to 32767 is in use",
        "SOK-2: no antenna made, because every type number from 10001 to 32767 is in use"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model::AntCorrState s;
    // The counter is an int because it must reach 32768 to end the loop, which a 16-bit type could
    // not hold.
    for (int t = c.firstUsed; t <= 32767; ++t) {
      s.antennas.push_back(testsupport::Antenna(t, "USED" + std::to_string(t)));
    }
    const std::string file = JsimText({{"SOK-1", "SOK"}, {"KV-1", "K-V"}, {"SOK-2", "SOK"}});
    ImportResult r = importpcvtest::ReadJsimText(s, file);
    ASSERT_TRUE(r.ok()) << r.message();
    // Taken after the read and before the merge, so the difference checked below counts only
    // antennas made by the merge.
    const size_t before = s.antennas.size();
    s.LinkAntennas();
    MergeJsimEntries(s, *r);
    const char* names[] = {"SOK-1", "KV-1", "SOK-2"};
    size_t made = 0;
    for (size_t k = 0; k < 3; ++k) {
      const model::AntennaRecord* a = Named(s, names[k]);
      EXPECT_EQ(a ? a->type : 0, c.expected[k]) << names[k];
      made += a != nullptr;
    }
    EXPECT_EQ(s.antennas.size(), before + made);
    // Compares the whole list in order: there is one warning for each entry left without an
    // antenna, so a full range is reported again for SOK-2 after SOK-1.
    EXPECT_EQ(importpcv::WarningTexts(r->warnings), c.warnings);
  }
}

// Makers: only a full match with a known code is translated, so "KV" stays "KV" although "K-V"
// becomes Korvane. File names: a blank becomes an underscore, dots and slashes are dropped, then
// ".pcv" is added, so "ABC 1.0/X" gives "ABC_10X.pcv".
TEST(JsimImport, MakerAndPcvFileNames) {
  struct Case {
    const char* code;
    const char* manufacturer;
  } makers[] = {{"LEI", "Leica"},
                {"K-V", "Korvane"},
                {"NGP", "Nippon GPS Sol."},
                {"KOI", "Koizumi"},
                {"SEP", "Septentrio"},
                {"XYZ", "XYZ"},
                {"KV", "KV"},
                {"", ""}};
  for (const Case& c : makers) {
    char code[4] = {};
    model::SetFieldText(code, c.code);
    char manufacturer[33];
    // Filled with 'x' so that a missing terminator, or an empty code that leaves the output
    // untouched, makes the comparison fail.
    std::memset(manufacturer, 'x', sizeof manufacturer);
    MakerName(code, manufacturer);
    EXPECT_EQ(Text(manufacturer), c.manufacturer) << c.code;
  }
  struct Name {
    const char* jsimName;
    const char* file;
  } names[] = {{"ABC 1.0/X", "ABC_10X.pcv"},
               {"../../etc/passwd", "etcpasswd.pcv"},
               {"TRM41249.00     NONE", "TRM4124900_____NONE.pcv"},
               {"12345678901234567890", "12345678901234567890.pcv"}};
  for (const Name& n : names) {
    // Room for 20 characters and the terminator; the last row uses all 20.
    char jsimName[21] = {};
    model::SetFieldText(jsimName, n.jsimName);
    // Left uninitialised, so MakePcvFileName has to write the terminator itself.
    char pcvTable[33];
    MakePcvFileName(jsimName, pcvTable);
    EXPECT_EQ(Text(pcvTable), n.file) << n.jsimName;
  }
}
