/*
 * Runs the antenna.ini writer and checks its output in two ways: as whole bytes against a fixture
 * or the other write mode, and as single keys read back through the ini reader. Writing follows
 * one path, header first, then a section for each antenna, then Commit, whose result tells whether
 * the file got written. The header step also changes the tables it is given. The last two tests go
 * the opposite way, taking names and a version from a vendor file into the tables and a copy of
 * the antennas.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>

#include "ExportFixture.h"
#include "exportpcv/AntennaIniWriter.h"

using namespace exportpcv;
using namespace exportpcvtest;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// Slot 7 stays unset here, so a version found in it after a write can only have come from the
// header step.
model::AntennaTables HeaderTables() {
  model::AntennaTables t;
  t.Slot(1) = testsupport::Version(1, "ANTENNA", "6.29");
  t.Slot(3) = WorkedJsimSlot();
  return t;
}

// The three antennas of the layout fixture: A and C share the section S1.
std::vector<model::AntennaRecord> SharedSectionAntennas() {
  // A and C meet in S1 with different contents, one position against two and another phase table,
  // so the second pass finds keys of the first already set. B between them makes the writer return
  // to a section after another one was written.
  model::AntennaRecord a = MakeAntenna(10001, "A-ANT", "S1", "Maker A");
  a.pcvRegistered = 1;
  model::SetFieldText(a.pcvTable, "JSIM0001,L1/L2");

  model::AntennaRecord b = MakeAntenna(10002, "B-ANT", "S2", "Maker B");
  model::SetFieldText(b.dcName, "BDC");
  model::SetFieldText(b.className, "GNSS");
  model::SetFieldText(b.partNumber, "PN-B");
  model::SetFieldText(b.charCode, "KB");
  b.dcId = 5;
  model::SetFieldText(b.defaultTable, "DEF.tbl");
  model::SetFieldText(b.ngsTable, "NGS.tbl");
  model::SetFieldText(b.ifeTable, "IFE.tbl");
  model::SetFieldText(b.graphicsFile, "b.bmp");
  model::SetFieldText(b.pcvTable, "XYZ.pcv");  // not registered: written empty
  b.freq = 2;
  b.standardPosition = 1;
  // The count decides which positions are valid: entry 3 below is filled with 9s but lies past a
  // count of 3, so it must not reach the file.
  b.positionCount = 3;
  b.positions[0] = Position(0.1, 0.123456, 0.3, "P0");
  b.positions[1] = Position(0.2, 0.123456, 0.4, "P1");
  b.positions[2] = Position(0.25, -0.001, 0.45, "P2");
  b.positions[3] = Position(9, 9, 9, "unused");

  model::AntennaRecord c = MakeAntenna(10003, "C-ANT", "S1", "Maker C");
  c.pcvRegistered = 1;
  model::SetFieldText(c.pcvTable, "C.pcv");
  c.freq = 1;
  c.positionCount = 2;
  c.positions[0] = Position(0.3, 0.05, 0.35, kBottom);
  c.positions[1] = Position(0.31, 0.06, 0.36, kNotch);
  return {a, b, c};
}

// t is not const because WriteIniHeader fills slot 7 in it. A failed Commit is reported with
// EXPECT, since ASSERT can only leave a function that returns void.
std::string WriteIni(const std::string& path, model::AntennaTables& t,
                     const std::vector<model::AntennaRecord>& antennas,
                     AntennaIniWriter::Mode mode) {
  AntennaIniWriter w(path, mode);
  w.WriteIniHeader(t, antennas);
  for (const auto& a : antennas) w.WriteAntennaSection(a);
  const platform::Result<> committed = w.Commit();
  EXPECT_TRUE(committed.ok()) << committed.message();
  return ReadFile(path);
}

}  // namespace

// The batch text is compared with the fixture and the per-key text with the batch text, which ties
// both modes to the same bytes. The second run starts with slot 7 already filled by the first and
// must still give the same file.
TEST(AntennaIniWriter, LayoutWithSharedSectionMatchesFixtureAndPerKeyWrites) {
  TempDir d;
  model::AntennaTables t = HeaderTables();
  const auto antennas = SharedSectionAntennas();
  const std::string batch =
      WriteIni(d.File("batch.ini"), t, antennas, AntennaIniWriter::Mode::kBatch);
  const std::string perKey =
      WriteIni(d.File("perkey.ini"), t, antennas, AntennaIniWriter::Mode::kPerKey);
  EXPECT_EQ(batch, ReadFile(Data("shared_section_antenna.ini")));
  EXPECT_EQ(batch, perKey);
  EXPECT_EQ(std::string(t.Slot(7).version), "6.29") << "slot 7 takes the version of slot 1";
}

// Many antennas with few section names, varied position counts and empty texts: the one-write
// form must give the bytes of the per-key writes.
TEST(AntennaIniWriter, BatchEqualsPerKeyWritesForMixedTables) {
  // The fixed seed makes a failure repeatable, as each run of the same build draws the same
  // tables.
  std::mt19937 rng(20200401);
  // Each per-key write rewrites the file with a flush to disk: keep the tables small.
  for (int round = 0; round < 3; ++round) {
    std::vector<model::AntennaRecord> antennas;
    // Gives 4, 9 and 14 antennas. Four section names and the empty one make five possible values,
    // so from 9 antennas on at least two must share a section name.
    const int count = 4 + round * 5;
    for (int i = 0; i < count; ++i) {
      const std::string section = "SEC" + std::to_string(rng() % 4);
      model::AntennaRecord a =
          MakeAntenna(static_cast<int>(rng() % 30000), "ANT" + std::to_string(i),
                      rng() % 5 == 0 ? std::string() : section);
      // The count (0 to 5) and the standard position (0 to 4) are drawn independently, so a
      // standard position past the last valid entry can occur, such as 3 with a count of 2.
      a.positionCount = static_cast<uint8_t>(rng() % 6);
      a.standardPosition = static_cast<uint8_t>(rng() % 5);
      // All five entries are filled whatever the count, and heights have up to five decimals, so
      // both modes must agree on where to stop and how to round.
      for (int p = 0; p < 5; ++p)
        a.positions[p] = Position(p * 0.01, static_cast<double>(rng() % 100000) / 1e5, 0.1, "x");
      a.pcvRegistered = static_cast<uint8_t>(rng() % 2);
      // Appends: GCC 12 at -O3 warns falsely (-Wrestrict) on "T" + std::string.
      model::SetFieldText(a.pcvTable, std::string("T").append(std::to_string(i)).append(",L1"));
      // Gives -1, 0 or 1. The inner cast comes before the subtraction because rng() is unsigned
      // and 0 - 1 would wrap there.
      a.dcId = static_cast<int16_t>(static_cast<int>(rng() % 3) - 1);
      a.freq = static_cast<uint8_t>(rng() % 3);
      antennas.push_back(a);
    }
    TempDir d;
    model::AntennaTables t = HeaderTables();
    const std::string batch =
        WriteIni(d.File("b.ini"), t, antennas, AntennaIniWriter::Mode::kBatch);
    const std::string perKey =
        WriteIni(d.File("p.ini"), t, antennas, AntennaIniWriter::Mode::kPerKey);
    EXPECT_EQ(batch, perKey) << "round " << round;
  }
}

TEST(AntennaIniWriter, KeyValues) {
  TempDir d;
  model::AntennaTables t = HeaderTables();
  model::AntennaRecord a = MakeAntenna(-3, "NEG", "NEG");
  a.pcvRegistered = 1;
  // The text before the comma becomes a file name with .pcv added, so this is written as
  // JSIM0001.pcv; PLAIN.pcv below has no comma and is written as it is.
  model::SetFieldText(a.pcvTable, "JSIM0001,L1/L2");
  a.freq = 0;
  // The height is rounded before it is printed with five decimals: 0.123456 is expected as
  // 0.12350, where a plain five-decimal print would give 0.12346.
  a.positions[0] = Position(0.1, 0.123456, 0.2, kBottom);
  model::AntennaRecord b = MakeAntenna(12, "PLAIN", "PLAIN");
  b.pcvRegistered = 1;
  model::SetFieldText(b.pcvTable, "PLAIN.pcv");
  b.dcId = 1;
  // MakeAntenna has filled positions[0], so only the count of 0 can keep MeasMethod0 out of this
  // section.
  b.positionCount = 0;
  WriteIni(d.File("antenna.ini"), t, {a, b}, AntennaIniWriter::Mode::kBatch);
  const platform::IniFile ini(d.File("antenna.ini"));

  struct Case {
    const char* section;
    const char* key;
    const char* value;  // nullptr: the key is not written
  } cases[] = {
      {"NEG", "Type", "-3"},
      {"NEG", "PCVCorrTable", "JSIM0001.pcv"},
      {"NEG", "Freq", "1"},
      {"NEG", "DCID", ""},
      {"NEG", "MeasMethod0", "0.10000,0.12350,0.20000,\"\xB1\xDD\xC3\xC5\x92\xEA\x96\xCA\""},
      {"NEG", "MeasMethod1", nullptr},
      {"PLAIN", "PCVCorrTable", "PLAIN.pcv"},
      {"PLAIN", "DCID", "1"},
      {"PLAIN", "MeasMethod0", nullptr},
      {"Custom", "Ant1", "NEG,default=0"},
      {"FieldNav", "ReadOnly", "1"},
  };
  for (const Case& c : cases) {
    const std::string* v = ini.Document().Find(c.section, c.key);
    if (c.value == nullptr) {
      EXPECT_EQ(v, nullptr) << c.section << "/" << c.key;
    } else {
      // ASSERT leaves the test here, because the next check dereferences v.
      ASSERT_NE(v, nullptr) << c.section << "/" << c.key;
      // The reader strips one pair of surrounding quotes; MeasMethod starts with a digit.
      EXPECT_EQ(*v, c.value) << c.section << "/" << c.key;
    }
  }
}

TEST(AntennaIniWriter, ReplacesAReadOnlyFileAndReportsAFileThatCannotBeWritten) {
  TempDir d;
  model::AntennaTables t = HeaderTables();
  const std::string path = d.File("antenna.ini");
  testsupport::WriteFile(path, "[Old]\r\nKey=1\r\n");
  chmod(path.c_str(), 0444);
  const std::string text =
      WriteIni(path, t, {MakeAntenna(1, "N", "N")}, AntennaIniWriter::Mode::kBatch);
  // No old section may survive: the file is written anew, not merged with what stood there.
  EXPECT_EQ(text.find("[Old]"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u) << "the new file stays writable";

  // A regular file where the folder is expected.
  testsupport::WriteFile(d.File("file"), "x");
  // A path that runs through a regular file fails for root too, whereas missing permission bits
  // would not stop root.
  AntennaIniWriter w(d.File("file") + "/antenna.ini");
  w.WriteIniHeader(t, {});
  const platform::Result<> committed = w.Commit();
  ASSERT_FALSE(committed.ok());
  EXPECT_NE(committed.message().find(d.File("file")), std::string::npos) << committed.message();
}

TEST(SyncVendorAntennas, RenamesKorvaneAntennasByCharCode) {
  const platform::IniFile vendor(Data("vendor_antenna.ini"));
  model::AntennaTables t;
  model::AntennaRecord ga10 = MakeAntenna(7, "KVNGA10", "old GA10", "Korvane");
  model::SetFieldText(ga10.charCode, "KA");
  model::AntennaRecord rx40 = MakeAntenna(27, "KVNRX40", "old RX40", "Korvane Japan");
  model::SetFieldText(rx40.charCode, "KD");
  model::SetFieldText(rx40.dcName, "kept DC");
  model::AntennaRecord leica = MakeAntenna(31, "LEIAX1202", "old Leica", "Leica");
  model::SetFieldText(leica.charCode, "LA");
  // Ahead of GA10: a CharCode that only begins like the vendor's is no match.
  model::AntennaRecord prefix = MakeAntenna(8, "KVNK", "old K", "Korvane");
  model::SetFieldText(prefix.charCode, "K");
  // Korvane's CharCode on an antenna of another maker is no match either.
  model::AntennaRecord other = MakeAntenna(9, "OTHERKA", "old other", "Other");
  model::SetFieldText(other.charCode, "KA");
  t.antennas = {ga10, rx40, leica, prefix, other};
  // Moves the last two to the front, giving prefix, other, ga10, rx40, leica. The indexes in the
  // cases below refer to this order, so ga10 is 2 and leica is 4.
  std::rotate(t.antennas.begin(), t.antennas.begin() + 3, t.antennas.end());
  // Taken before the sync, so the copy starts with the old names and the loop below shows that
  // both lists are renamed.
  std::vector<model::AntennaRecord> copy = t.antennas;

  SyncVendorAntennas(t, vendor, copy, 0);

  struct Case {
    size_t index;
    const char* section;
    const char* name;
    const char* dcName;
  } cases[] = {
      {2, "Korvane GA10", "GA10", "GA10 DC"},
      {3, "Korvane RX40 Japan", "RX40", "kept DC"},  // Name under its misspelt key, no DCName
      {4, "old Leica", "LEIAX1202", ""},             // never touched
      {0, "old K", "KVNK", ""},
      {1, "old other", "OTHERKA", ""},
  };
  for (const Case& c : cases) {
    for (const auto* a : {&copy[c.index], &t.antennas[c.index]}) {
      EXPECT_EQ(model::FieldText(a->sectionName), c.section) << c.index;
      EXPECT_EQ(model::FieldText(a->name), c.name) << c.index;
      EXPECT_EQ(model::FieldText(a->dcName), c.dcName) << c.index;
    }
  }
  EXPECT_EQ(std::string(t.Slot(1).version), "6.31");
  EXPECT_EQ(t.dirty, model::kDirtyAntennas | model::kDirtyJsim);
}

// A vendor file that does not exist behaves like one without a version: slot 1 keeps 6.29 and no
// dirty flag is set.
TEST(SyncVendorAntennas, VendorFileWithoutVersionKeepsSlotAndFlag) {
  for (const char* file : {"vendor_without_version.ini", "no_such_file.ini"}) {
    const platform::IniFile vendor(Data(file));
    model::AntennaTables t;
    t.Slot(1) = testsupport::Version(1, "ANTENNA", "6.29");
    std::vector<model::AntennaRecord> copy;
    SyncVendorAntennas(t, vendor, copy, 0);
    EXPECT_EQ(std::string(t.Slot(1).version), "6.29") << file;
    EXPECT_EQ(t.dirty, 0u) << file;
  }
}
