#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/FixturePaths.h"
#include "support/Programs.h"
#include "support/TestSupport.h"
#include "support/Workspace.h"

using testsupport::CliRun;
using testsupport::RunCli;

namespace {

std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

std::string Antex(const char* name) { return testsupport::FixturePath("importpcv", name); }

struct AntexWorkspace : testsupport::ProgramWorkspace {
  CliRun Run(std::vector<std::string> args) const {
    args.insert(args.end(), {"--root", root});
    return RunCli(args);
  }
  nlohmann::json Dump() const {
    const CliRun r = Run({"dump"});
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
    return nlohmann::json::parse(r.out);
  }
  // The store as one saved before the import kept calibrations whole: the entries alone, which
  // the export writes as the tables hold them.
  void ForgetKeptCalibrations() const {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Store().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DROP TABLE kept_frequency; DROP TABLE kept_calibration;", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  std::string Files() const {
    return testsupport::ReadFile(Store()) + "|" +
           testsupport::ReadFile(root + "/CommonData/GpsAntenna.imd");
  }
};

// A reader of the exchange format of its own, apart from the program's writer: records by
// their label in columns 61-80, numbers by the format's fixed fields.
struct ReadFrequency {
  // North, east and up offset; noazi below holds the variations in the order of the row, from the
  // smallest zenith angle on.
  double neu[3] = {};
  std::vector<double> noazi;
};
// The -1 defaults differ from the values the tests expect (0 for DAZI; 0, 90 and 5 for the grid),
// so a record missing from the file fails the comparison instead of passing as zero.
struct ReadAntenna {
  std::string type;
  std::string meth;
  double dazi = -1;
  double grid[3] = {-1, -1, -1};
  int frequencies = 0;
  // Keyed by the frequency code, such as "G01".
  std::map<std::string, ReadFrequency> freq;
};
struct ReadFile {
  std::vector<std::string> header;  // the header's records
  std::vector<ReadAntenna> antennas;
  std::vector<std::string> faults;  // records out of their columns
};

// first counts from 0, so the format's columns 3-8 are Field(line, 2, 6). A blank field reads as
// 0.
double Field(const std::string& line, size_t first, size_t width) {
  return std::strtod(line.substr(first, width).c_str(), nullptr);
}

// Goes through the text once, line by line: first the header, then records that fill the current
// antenna a and its current frequency fr. What does not fit the layout is noted in faults with its
// line number and reading continues, so a test can show the first fault.
ReadFile ReadAntexText(const std::string& text) {
  ReadFile f;
  std::istringstream in(text);
  std::string line;
  bool header = true;
  // Both pointers lead into f.antennas, which may move its elements when it grows; START OF
  // ANTENNA therefore sets a anew right after adding one.
  ReadAntenna* a = nullptr;
  ReadFrequency* fr = nullptr;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    // A NOAZI row has no label and no fixed length: 19 values of 8 columns after the 8 of its name
    // make 160 characters. It is exempt from the 80-column check and is recognised by its start.
    const bool noazi = line.compare(0, 8, "   NOAZI") == 0;
    if (!noazi && line.size() != 80) f.faults.push_back("line " + std::to_string(n) + " not 80");
    // Trailing blanks go, so that labels compare with their plain text. A line of 60 characters or
    // fewer has an empty label and, after the header, ends up among the unknown records.
    std::string label = line.size() > 60 ? line.substr(60) : "";
    while (!label.empty() && label.back() == ' ') label.pop_back();
    if (header) {
      // The END OF HEADER record is stored too, which makes it the last element of header.
      f.header.push_back(line);
      if (label == "END OF HEADER") header = false;
      continue;
    }
    // Outside a frequency a NOAZI row is not taken here and falls through to the unknown records.
    if (noazi && fr != nullptr) {
      // Only whole fields are read; characters left over at the end are reported by the next line
      // as a width fault.
      for (size_t c = 8; c + 8 <= line.size(); c += 8) fr->noazi.push_back(Field(line, c, 8));
      if ((line.size() - 8) % 8 != 0) f.faults.push_back("line " + std::to_string(n) + " width");
    } else if (label == "START OF ANTENNA") {
      f.antennas.emplace_back();
      a = &f.antennas.back();
    } else if (label == "TYPE / SERIAL NO") {
      a->type = line.substr(0, 20);
    } else if (label == "METH / BY / # / DATE") {
      a->meth = line.substr(0, 60);
    } else if (label == "DAZI") {
      a->dazi = Field(line, 2, 6);
    } else if (label == "ZEN1 / ZEN2 / DZEN") {
      for (int k = 0; k < 3; ++k) a->grid[k] = Field(line, 2 + 6 * k, 6);
    } else if (label == "# OF FREQUENCIES") {
      a->frequencies = static_cast<int>(Field(line, 0, 6));
    } else if (label == "START OF FREQUENCY") {
      // A code that comes twice in one antenna gets the same map element, and its second row is
      // appended to the first, so the check for 19 values notices it.
      fr = &a->freq[line.substr(3, 3)];
    } else if (label == "NORTH / EAST / UP") {
      for (int k = 0; k < 3; ++k) fr->neu[k] = Field(line, 10 * k, 10);
    } else if (label == "END OF FREQUENCY") {
      fr = nullptr;
    } else if (label == "END OF ANTENNA") {
      a = nullptr;
    } else {
      f.faults.push_back("line " + std::to_string(n) + ": unknown record " + label);
    }
  }
  return f;
}

// A value as the format's two decimals hold it.
double TwoDecimals(double mm) {
  // The rounded number of hundredths is whole, and dividing it by 100 gives the double nearest to
  // that decimal, the same one that strtod reads from the file's text. EXPECT_EQ can therefore
  // compare without a tolerance.
  const double r = std::round(mm * 100.0) / 100.0;
  // A small negative value such as -0.004 rounds to -0.0 and is returned as plain 0.0.
  return r == 0 ? 0.0 : r;
}

// The type field is 20 columns wide. name must not be longer, because the unsigned difference
// would wrap.
std::string Padded20(const std::string& name) { return name + std::string(20 - name.size(), ' '); }

}  // namespace

// Imports the sample, exports it and compares each antenna in the file with the entry at the same
// position of the dump, so the order counts as well as the values.
TEST(AntexCli, ExportedFileReadBackHoldsEveryValue) {
  AntexWorkspace w;
  CliRun r = w.Run({"import-jsim", testsupport::SamplePath("JSIM_ANT.001")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const std::string before = w.Files();
  const std::string file = w.dir.File("out.atx");
  r = w.Run({"export-antex", file});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.out, file + ": 19 antennas written\n");
  EXPECT_EQ(w.Files(), before);  // the export changes nothing in the workspace

  const ReadFile f = ReadAntexText(testsupport::ReadFile(file));
  // The message is evaluated only when the check fails, and then faults has a first element.
  EXPECT_TRUE(f.faults.empty()) << f.faults.front();
  ASSERT_GE(f.header.size(), 3u);
  // The version stands right-aligned in columns 1-8 and the system letter in column 21.
  EXPECT_EQ(f.header.front().substr(0, 21), "     1.4            G");
  // Header lines are stored unaltered, so a label is compared with its padding to 20 columns; this
  // one fills them exactly.
  EXPECT_EQ(f.header.front().substr(60), "ANTEX VERSION / SYST");
  // In ANTEX, A marks absolute phase-centre variations.
  EXPECT_EQ(f.header[1].substr(0, 1), "A");
  EXPECT_EQ(f.header[1].substr(60), "PCV TYPE / REFANT   ");
  EXPECT_EQ(f.header.back().substr(60), "END OF HEADER       ");

  const nlohmann::json entries = w.Dump()["jsimRecords"];
  ASSERT_EQ(f.antennas.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const nlohmann::json& e = entries[i];
    const ReadAntenna& a = f.antennas[i];
    SCOPED_TRACE(e["jsimName"].get<std::string>());
    EXPECT_EQ(a.type, Padded20(e["jsimName"]));
    EXPECT_EQ(a.meth.substr(0, 9), "CONVERTED");
    EXPECT_EQ(a.dazi, 0.0);
    EXPECT_EQ(a.grid[0], 0.0);
    EXPECT_EQ(a.grid[1], 90.0);
    EXPECT_EQ(a.grid[2], 5.0);
    EXPECT_EQ(a.frequencies, 2);
    ASSERT_EQ(a.freq.size(), 2u);
    for (const auto& [code, key] : {std::pair{"G01", "l1"}, {"G02", "l2"}}) {
      SCOPED_TRACE(code);
      // 22 values: the three offsets, then the variations from elevation 0 to 90 in steps of 5.
      const std::vector<double> l = e[key].get<std::vector<double>>();
      const ReadFrequency& fr = a.freq.at(code);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(fr.neu[k], TwoDecimals(l[k])) << "offset " << k;
      ASSERT_EQ(fr.noazi.size(), 19u);
      // Zenith 5j is elevation 90 - 5j.
      for (int j = 0; j <= 18; ++j) {
        // Zenith 0 (j = 0) takes l[21], the value of elevation 90; zenith 90 (j = 18) takes l[3],
        // that of elevation 0.
        EXPECT_EQ(fr.noazi[j], TwoDecimals(l[3 + 18 - j])) << "zenith " << 5 * j;
      }
    }
  }
}

// The exported file imported into another workspace gives the same entries again (the sample's
// values have one decimal, which the format's two hold exactly).
TEST(AntexCli, ExportedFileImportsAsTheSameEntries) {
  AntexWorkspace from;
  CliRun r = from.Run({"import-jsim", testsupport::SamplePath("JSIM_ANT.001")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const std::string file = from.dir.File("out.atx");
  r = from.Run({"export-antex", file});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);

  AntexWorkspace to;
  r = to.Run({"import-antex", file});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  // The exported grid is already the 5-degree one and has no azimuth rows, so no warning about
  // interpolating or averaging may appear.
  EXPECT_EQ(r.err, "");
  const nlohmann::json sent = from.Dump()["jsimRecords"];
  const nlohmann::json got = to.Dump()["jsimRecords"];
  ASSERT_EQ(got.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(sent[i]["jsimName"].get<std::string>());
    EXPECT_EQ(got[i]["jsimName"], sent[i]["jsimName"]);
    EXPECT_EQ(got[i]["number"], sent[i]["number"]);
    EXPECT_EQ(got[i]["l1"], sent[i]["l1"]);
    EXPECT_EQ(got[i]["l2"], sent[i]["l2"]);
  }
}

// Nothing has been imported into this workspace, so the export has no entries to write and must
// fail.
TEST(AntexCli, ExportWithoutEntriesWritesNothing) {
  AntexWorkspace w;
  const std::string file = w.dir.File("out.atx");
  const CliRun r = w.Run({"export-antex", file});
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_NE(r.err.find("no phase-characteristic entries"), std::string::npos) << r.err;
  EXPECT_NE(access(file.c_str(), F_OK), 0);  // not even an empty file
}

// Before, a number too wide for its columns would have run into its neighbour, and every
// reader of the file would have read other values from the row.
TEST(AntexCli, ExportFailsWithoutWritingWhereAFileCannotHoldTheEntries) {
  AntexWorkspace w;
  CliRun r =
      w.Run({"import-jsim", testsupport::FixturePath("cli", "variation_too_wide_for_antex.001")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const std::string file = w.dir.File("out.atx");
  r = w.Run({"export-antex", file});
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "antcorrcfg: " + file +
                       ": not written: ABC-100: the L2 variation at elevation 5 of 12345.60 mm "
                       "does not fit the format's columns\n");
  EXPECT_NE(access(file.c_str(), F_OK), 0);

  // A file that holds what it can, in a folder that is a regular file.
  r = w.Run({"import-jsim", testsupport::FixturePath("importpcv", "worked_example.001")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const std::string notAFolder = w.dir.File("plain");
  testsupport::WriteFile(notAFolder, "a file where a folder is expected");
  const std::string inFile = notAFolder + "/out.atx";
  r = w.Run({"export-antex", inFile});
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_NE(r.err.find(inFile), std::string::npos) << r.err;
  EXPECT_EQ(testsupport::ReadFile(notAFolder), "a file where a folder is expected");
}

// The fixtures are real calibrations of an absolute calibration file, written out in the
// exchange format; the expected entries are those calibrations in elevation order, 0 to 90.
TEST(AntexCli, ReceiverCalibrationsBecomeEntries) {
  using V = std::vector<double>;
  struct Expected {
    const char* name;
    V l1;
    V l2;                       // empty: not compared
    const char* description{};  // nullptr: not compared
  };
  struct Case {
    const char* name;
    const char* file;
    std::vector<std::string> names;
    std::vector<Expected> entries;
    std::vector<std::string> warnings;  // each found in stderr, which has no more lines
  };
  const V kNone159L1 = {1,    0.1,  74.5, 0.0,  0.0,  3.9,  1,    -1,   -2.4, -3.2, -3.7,
                        -3.7, -3.7, -3.4, -2.8, -2.1, -1.4, -0.8, -0.3, 0.1,  0.2,  0.0};
  const V kNone159L2 = {0.4,  2.1,  89.8, 0.0,  0.0,  3.9,  1.4,  -0.7, -2.5, -3.9, -4.9,
                        -5.3, -5.4, -4.9, -4.2, -3.3, -2.4, -1.5, -0.8, -0.2, 0.1,  0.0};
  // The type mean and an individual calibration of antex_serial_before_type_mean.atx.
  const V kMean159L1 = {1, 0.1,  74.5, -0.87, -0.34, 0.16, 0.62, 1.03, 1.37, 1.65, 1.86,
                        2, 2.06, 2.05, 1.97,  1.83,  1.62, 1.36, 1.06, 0.73, 0.37, 0};
  const V kUnit4711L1 = {1.1, 0.2,  75,   -0.71, -0.15, 0.38, 0.86, 1.29, 1.65, 1.94, 2.16,
                         2.3, 2.36, 2.34, 2.25,  2.09,  1.86, 1.58, 1.25, 0.89, 0.5,  0.1};
  const Case cases[] = {
      {"NOAZI rows, an individual calibration left out",
       "antex_noazi.atx",
       {},
       {{"AERAT2775_159   NONE", kNone159L1, kNone159L2, "ROBOT NGS"},
        {"AERAT2775_159   SPKE",
         {0.4,  0.1,  77.2, 0.0,  0.0,  3.4,  0.5,  -1.2, -2.2, -2.6, -2.7,
          -2.6, -2.4, -2.1, -1.6, -1.2, -0.9, -0.6, -0.5, -0.3, -0.2, 0.0},
         {}}},
       {"line 35: AERAT2775_159   NONE 12345: an individual calibration (S/N 12345); not "
        "made the entry, the type mean is the type's entry (name its serial number to take it "
        "instead)"}},
      // Before, the individual calibration that comes first became the type's entry, and the
      // type mean after it could not be imported at all.
      {"the type mean after an individual calibration is the type's entry",
       "antex_serial_before_type_mean.atx",
       {},
       {{"AERAT2775_159   NONE", kMean159L1, {}, "ROBOT Geo++ GmbH"},
        {"AERAT2775_159   SPKE", {}, {}}},
       {"line 5: AERAT2775_159   NONE 4711: an individual calibration (S/N 4711); not made the "
        "entry"}},
      {"the type named: its type mean",
       "antex_serial_before_type_mean.atx",
       {"AERAT2775_159   NONE"},
       {{"AERAT2775_159   NONE", kMean159L1, {}, "ROBOT Geo++ GmbH"}},
       {"AERAT2775_159   NONE 4711: an individual calibration (S/N 4711); not made the entry"}},
      {"a serial number named: its calibration is the type's entry",
       "antex_serial_before_type_mean.atx",
       {"4711"},
       {{"AERAT2775_159   NONE", kUnit4711L1, {}, "CHAMBER Test Lab S/N 4711"}},
       {}},
      {"the type and a serial number named: the serial number's calibration",
       "antex_serial_before_type_mean.atx",
       {"AERAT2775_159   NONE", "4711"},
       {{"AERAT2775_159   NONE", kUnit4711L1, {}, "CHAMBER Test Lab S/N 4711"}},
       {"line 20: AERAT2775_159   NONE: a second calibration of AERAT2775_159   NONE; not "
        "imported, the one of line 5 is the type's entry"}},
      {"an individual calibration named by its serial number",
       "antex_noazi.atx",
       {"12345"},
       {{"AERAT2775_159   NONE",
         {1.1,  0.2,  75,   0.5,  0.5,  4.4,  1.5,  -0.5, -1.9, -2.7, -3.2,
          -3.2, -3.2, -2.9, -2.3, -1.6, -0.9, -0.3, 0.2,  0.6,  0.7,  0.5},
         {0.5,  2.0,  90.1, 0.0,  0.0,  3.9,  1.4,  -0.7, -2.5, -3.9, -4.9,
          -5.3, -5.4, -4.9, -4.2, -3.3, -2.4, -1.5, -0.8, -0.2, 0.1,  0.0}}},
       {}},
      {"a type named, a name that names nothing",
       "antex_noazi.atx",
       {"AERAT2775_159   SPKE", "NOSUCH"},
       {{"AERAT2775_159   SPKE", {}, {}}},
       {"NOSUCH: no receiver antenna of this type or serial number"}},
      // The fixture's NOAZI rows stand 0.1 mm apart from the mean of its azimuth rows (of 0,
      // 120 and 240 degrees; the row of 360 repeats the one of 0). Before, the NOAZI rows were
      // thrown away for that mean.
      {"NOAZI rows taken where there are azimuth rows too",
       "antex_azimuth.atx",
       {},
       {{"AERAT2775_150   NONE",
         {0.7,  0.4,  64.5, 0.1,  0.1, -1.4, -1.3, -1,  -0.8, -0.5, -0.4,
          -0.3, -0.4, -0.2, -0.1, 0.3, 0.6,  0.8,  0.9, 1,    0.7,  0.1},
         {-0.1, -0.4, 61.2, 0.1, 0.1, -0.6, -1,  -1.1, -1.1, -1,   -0.8,
          -0.6, -0.3, 0.1,  0.3, 0.4, 0.4,  0.3, 0.1,  -0.1, -0.1, 0.1}}},
       {"line 5: AERAT2775_150   NONE: the NOAZI rows taken, the azimuth-dependent rows left out "
        "of the entry "
        "(an entry holds no azimuth)"}},
      {"azimuth rows averaged per zenith where there is no NOAZI row",
       "antex_azimuth_without_noazi.atx",
       {},
       {{"AERAT2775_150   NONE",
         {0.7,  0.4,  64.5, 0.0,  0.0, -1.5, -1.4, -1.1, -0.9, -0.6, -0.5,
          -0.4, -0.5, -0.3, -0.2, 0.2, 0.5,  0.7,  0.8,  0.9,  0.6,  0.0},
         {-0.1, -0.4, 61.2, 0.0, 0.0, -0.7, -1.1, -1.2, -1.2, -1.1, -0.9,
          -0.7, -0.4, 0.0,  0.2, 0.3, 0.3,  0.2,  0.0,  -0.2, -0.2, 0.0}}},
       {"line 5: AERAT2775_150   NONE: no NOAZI row for G01 and G02: the azimuth rows averaged "
        "per zenith (an entry holds no azimuth)"}},
      // On the 1-degree grid the values between the multiples of 5 degrees are 9.99; on the
      // 10-degree grid up to zenith 80 the 5-degree steps lie halfway and elevations 0 and 5
      // take the value of zenith 80.
      {"1-degree and 10-degree grids",
       "antex_coarse_and_fine_grids.atx",
       {},
       {{"AERAT2775_160   NONE",
         {-1,   2.3,  3.5,  0.0,  0.0,  6.2,  3.9, 2,   0.3, -1,  -2.1,
          -2.8, -3.1, -2.9, -2.3, -1.4, -0.3, 0.7, 1.5, 1.8, 1.4, 0.0},
         {}},
        {"AERAT2775_150   NONE",
         {0.7,  0.4,   64.5, -1.5,  -1.5, -1.5, -1.3, -1.1, -0.85, -0.6, -0.5,
          -0.4, -0.35, -0.3, -0.05, 0.2,  0.45, 0.7,  0.8,  0.9,   0.45, 0.0},
         {}}},
       {"AERAT2775_160   NONE: the zenith grid 0.0 to 90.0 by 1.0 degrees taken at its 5-degree "
        "steps",
        "AERAT2775_150   NONE: the zenith grid 0.0 to 80.0 by 10.0 degrees interpolated linearly "
        "onto 5-degree steps; elevations 0 to 5 (beyond the grid) take the value of its nearest "
        "end"}},
      {"satellite antennas and other frequencies skipped with a count",
       "antex_satellites.atx",
       {},
       {{"AERAT2775_42    NONE", {}, {-1.2, -4.3, 59.3, 0.0,  0.0,  -1.8, -1.9, -2,
                                      -2.4, -2.7, -3.1, -3.3, -3.5, -3.5, -3.5, -3.4,
                                      -3.3, -3.1, -2.7, -2.1, -1.2, 0.0}}},
       {"AERAT1675_120   SPKE: no G02 calibration; not imported",
        "2 satellite antennas skipped (BLOCK IIA G01, GLONASS-M R01)",
        "3 frequencies other than G01 and G02 skipped (E01, R01, E05)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AntexWorkspace w;
    std::vector<std::string> args = {"import-antex", Antex(c.file)};
    args.insert(args.end(), c.names.begin(), c.names.end());
    const CliRun r = w.Run(args);
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_NE(r.out.find(std::to_string(c.entries.size()) +
                         (c.entries.size() == 1 ? " entry read" : " entries read")),
              std::string::npos)
        << r.out;
    size_t lines = 0;
    for (const char ch : r.err) lines += ch == '\n' ? 1 : 0;
    EXPECT_EQ(lines, c.warnings.size()) << r.err;
    for (const std::string& warning : c.warnings) {
      EXPECT_NE(r.err.find(warning), std::string::npos) << warning << "\n" << r.err;
    }
    const nlohmann::json dump = w.Dump();
    ASSERT_EQ(dump["jsimRecords"].size(), c.entries.size());
    for (size_t i = 0; i < c.entries.size(); ++i) {
      const Expected& e = c.entries[i];
      const nlohmann::json& got = dump["jsimRecords"][i];
      SCOPED_TRACE(e.name);
      EXPECT_EQ(got["jsimName"], e.name);
      EXPECT_EQ(got["sourceCode"], "ATX");
      if (!e.l1.empty()) {
        EXPECT_EQ(got["l1"].get<V>(), e.l1);
      }
      if (!e.l2.empty()) {
        EXPECT_EQ(got["l2"].get<V>(), e.l2);
      }
      if (e.description != nullptr) {
        EXPECT_EQ(got["description"], e.description);
      }
      // Merged as a phase-characteristic file's entry: an antenna of that name carries it.
      bool carried = false;
      for (const auto& a : dump["antennas"]) {
        if (a["rinexName"] == e.name) {
          carried = a["pcvRegistered"] == 1 && a["pcvTable"] != "";
        }
      }
      EXPECT_TRUE(carried);
    }
  }
}

// A complete file of an analysis centre has hundreds of antennas with azimuth rows: their
// warnings are shown as a few and a count, as an import's repeated warnings are.
TEST(AntexCli, ManyAveragedAntennasAreSummarised) {
  AntexWorkspace w;
  const std::string one = testsupport::ReadFile(Antex("antex_azimuth_without_noazi.atx"));
  const size_t body = one.find('\n', one.find("END OF HEADER")) + 1;
  std::string many = one.substr(0, body);
  for (int i = 0; i < 12; ++i) {
    std::string antenna = one.substr(body);
    char name[21];
    std::snprintf(name, sizeof name, "AZIMUTH%02d       NONE", i);
    antenna.replace(antenna.find("AERAT2775_150   NONE"), 20, name);
    many += antenna;
  }
  const std::string file = w.dir.File("many.atx");
  testsupport::WriteFile(file, many);
  const CliRun r = w.Run({"import-antex", file, "--dry-run"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.out.find("12 entries read"), std::string::npos) << r.out;
  EXPECT_EQ(r.err,
            "antcorrcfg: warning: line 5: AZIMUTH00       NONE: no NOAZI row for G01 and G02: the "
            "azimuth rows averaged per zenith (an entry holds no azimuth)\n"
            "antcorrcfg: warning: line 26: AZIMUTH01       NONE: no NOAZI row for G01 and G02: "
            "the azimuth rows averaged per zenith (an entry holds no azimuth)\n"
            "antcorrcfg: warning: line 47: AZIMUTH02       NONE: no NOAZI row for G01 and G02: "
            "the azimuth rows averaged per zenith (an entry holds no azimuth)\n"
            "antcorrcfg: warning: ... and 9 more antennas without NOAZI rows, their "
            "azimuth-dependent variations averaged per zenith (lines 68, 89, 110, 131, 152, "
            "...)\n");
}

TEST(AntexCli, ImportKeepsTheInstalledEntriesAndReplacesThoseOfItsNames) {
  AntexWorkspace w;
  CliRun r = w.Run({"import-jsim", testsupport::SamplePath("JSIM_ANT.001")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const nlohmann::json before = w.Dump();

  r = w.Run({"import-antex", Antex("antex_noazi.atx")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const nlohmann::json after = w.Dump();
  // The fixture brings two types that the installed entries do not have. The loop below shows that
  // the installed ones keep their positions and L1 values.
  ASSERT_EQ(after["jsimRecords"].size(), before["jsimRecords"].size() + 2);
  for (size_t i = 0; i < before["jsimRecords"].size(); ++i) {
    EXPECT_EQ(after["jsimRecords"][i]["l1"], before["jsimRecords"][i]["l1"]) << i;
  }
  EXPECT_EQ(after["versions"][2], before["versions"][2]);  // the installed data's version

  // The same file again replaces its own entries: nothing is added.
  r = w.Run({"import-antex", Antex("antex_noazi.atx")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  // Before, every antenna of the installed entries counted as updated (21, not 2).
  EXPECT_NE(r.out.find("2 entries read, 0 antennas added, 2 antennas updated, 0 links added"),
            std::string::npos)
      << r.out;
  // The number of entries stays the same, so the second import replaced entries instead of
  // appending them.
  EXPECT_EQ(w.Dump()["jsimRecords"].size(), after["jsimRecords"].size());
}

TEST(AntexCli, DryRunAndUnreadableFilesChangeNothing) {
  AntexWorkspace w;
  const std::string before = w.Files();
  CliRun r = w.Run({"import-antex", Antex("antex_noazi.atx"), "--dry-run"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  // The demo's antennas know one of the two types already.
  EXPECT_NE(r.out.find("2 entries read, 1 antenna added, 1 antenna updated, 2 links added"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("dry run: nothing was saved"), std::string::npos) << r.out;
  EXPECT_EQ(w.Files(), before);

  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* cause;
  } cases[] = {
      {"not an ANTEX file",
       {"import-antex", testsupport::SamplePath("JSIM_ANT.001")},
       "not an ANTEX file"},
      {"missing file", {"import-antex", w.root + "/none.atx"}, "No such file or directory"},
      {"a folder", {"import-antex", w.root}, "a folder, not a regular file"},
      {"no antenna of the names",
       {"import-antex", Antex("antex_noazi.atx"), "NOSUCH"},
       "no receiver-antenna calibration with G01 and G02 of the names given"},
      {"satellite antennas only",
       {"import-antex", Antex("antex_satellites.atx"), "BLOCK IIA"},
       "1 satellite antenna skipped (BLOCK IIA G01)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r = w.Run(c.args);
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("antcorrcfg: nothing imported: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
    EXPECT_EQ(w.Files(), before);
  }
}

// An antenna whose records do not fit together is left out with one warning naming the line;
// the antennas around it are imported.
TEST(AntexCli, MalformedAntennasAreLeftOutNamingTheLine) {
  struct Case {
    const char* name;
    const char* file;
    std::vector<std::string> imported;
    const char* warning;  // the one line of stderr, after "antcorrcfg: warning: "
  } cases[] = {
      // Before, the rows of the first frequency were read with the second grid's size: a read
      // past the row (heap garbage imported and exported, or a crash).
      {"a grid given again after the first frequency",
       "antex_grid_after_frequency.atx",
       {"AERAT2775_159   NONE"},
       "line 19: ZEN1 / ZEN2 / DZEN after the frequency of line 11 (one grid holds for all "
       "frequencies of an antenna); the antenna of line 5 (AERAT2775_150   NONE) is not read"},
      // Before, a row of 17 values was read as the first 9 of a 10-degree grid.
      {"a NOAZI row longer than its grid",
       "antex_noazi_row_longer_than_grid.atx",
       {"AERAT2775_159   NONE", "AERAT2775_159   SPKE"},
       "line 28: the NOAZI row does not hold 9 numbers of 8 columns (the grid of line 24, zenith "
       "0.0 to 80.0 by 10.0) but 17; the antenna of line 20 (AERAT2775_150   NONE) is not read"},
      {"an azimuth row shorter than its grid",
       "antex_azimuth_row_shorter_than_grid.atx",
       {"AERAT2775_159   NONE"},
       "line 30: the row of azimuth 120.0 does not hold 19 numbers of 8 columns (the grid of line "
       "24, zenith 0.0 to 90.0 by 5.0) but 18; the antenna of line 20 (AERAT2775_150   NONE) is "
       "not read"},
      // Before, it said only that its last line was neither a record nor a variation row.
      {"a file cut inside an antenna",
       "antex_cut_inside_antenna.atx",
       {"AERAT2775_159   NONE"},
       "line 32: the file ends inside the antenna of line 20 (AERAT2775_150   NONE), before its "
       "END OF ANTENNA; its last line: the NOAZI row does not hold 19 numbers of 8 columns (the "
       "grid of line 24, zenith 0.0 to 90.0 by 5.0) but 8; the antenna is not read"},
      // Before, the block vanished without a word.
      {"a block without its START OF ANTENNA",
       "antex_no_start_of_antenna.atx",
       {"AERAT2775_159   NONE", "AERAT2775_159   SPKE"},
       "line 20: TYPE / SERIAL NO outside an antenna (no START OF ANTENNA before it); the lines "
       "up to the next START OF ANTENNA are not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AntexWorkspace w;
    const CliRun r = w.Run({"import-antex", Antex(c.file)});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_EQ(r.err, std::string("antcorrcfg: warning: ") + c.warning + "\n");
    std::vector<std::string> names;
    const nlohmann::json dump = w.Dump();
    for (const auto& e : dump["jsimRecords"]) names.push_back(e["jsimName"]);
    EXPECT_EQ(names, c.imported);
  }
}

// Before, the calibration agency ("ROBOT Geo++ GmbH") replaced the detailed names of the
// antennas that took an entry.
TEST(AntexCli, ImportKeepsTheNamesOfExistingAntennas) {
  AntexWorkspace w;
  CliRun r = w.Run({"import-jsim", testsupport::SamplePath("JSIM_ANT.001")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const auto detailNames = [&w] {
    std::map<std::string, std::string> names;
    const nlohmann::json dump = w.Dump();
    for (const auto& a : dump["antennas"]) names[a["rinexName"]] = a["detailName"];
    return names;
  };
  const std::map<std::string, std::string> before = detailNames();
  r = w.Run({"import-antex", testsupport::SamplePath("calibrations.atx")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.out.find("3 entries read, 1 antenna added, 2 antennas updated"), std::string::npos)
      << r.out;
  std::map<std::string, std::string> after = detailNames();
  // The phase-characteristic file's description stays, and the name of the installed data.
  EXPECT_EQ(after.at("LEIAT504GG      NONE"), "AT504 GG CHOKE RING");
  EXPECT_EQ(after.at("TPSCR_G3        NONE"), before.at("TPSCR_G3        NONE"));
  // A new antenna takes what the file says of it: its type.
  EXPECT_EQ(after.at("LEIAR25.R3      LEIT"), "LEIAR25.R3      LEIT");
  after.erase("LEIAR25.R3      LEIT");
  EXPECT_EQ(after, before);

  // On the data as installed, too: the detailed name of the antenna data is kept, also when a
  // later antenna update file links the antennas again (before, the link step put the
  // calibration's agency there).
  AntexWorkspace pristine;
  r = pristine.Run({"import-antex", testsupport::SamplePath("calibrations.atx")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  for (const bool bUpdated : {false, true}) {
    SCOPED_TRACE(bUpdated ? "after import-update" : "after import-antex");
    if (bUpdated) {
      r = pristine.Run({"import-update", testsupport::SamplePath("Update.ini")});
      ASSERT_EQ(r.exitCode, 0) << Describe(r);
    }
    const nlohmann::json installed = pristine.Dump();
    int seen = 0;
    for (const auto& a : installed["antennas"]) {
      if (a["rinexName"] == "LEIAT504GG      NONE") {
        ++seen;
        EXPECT_EQ(a["detailName"], "L1/L2 choke ring, DM-T style");
        EXPECT_EQ(a["pcvTable"], "LEIAT504GG______NONE.pcv");
      }
    }
    EXPECT_EQ(seen, 1);
  }
}

// The sample of the README: from the demo workspace after the import of the sample
// phase-characteristic file, a dry run of one of its antennas.
TEST(AntexCli, SampleFileImportsAsTheReadmeShows) {
  AntexWorkspace w;
  CliRun r = w.Run({"import-jsim", testsupport::SamplePath("JSIM_ANT.001")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const std::string before = w.Files();
  r = w.Run({"import-antex", "--dry-run", testsupport::SamplePath("calibrations.atx"),
             "LEIAR25.R3      LEIT"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.out, testsupport::SamplePath("calibrations.atx") +
                       ": 1 entry read, 1 antenna added, 0 antennas updated, 1 link added\n"
                       "dry run: nothing was saved\n");
  EXPECT_EQ(r.err, "antcorrcfg: warning: 1 frequency other than G01 and G02 skipped (R01)\n");
  EXPECT_EQ(w.Files(), before);

  // All of it: the type mean of TPSCR_G3 before the unit calibration ahead of it, the NOAZI
  // rows of the antenna with azimuth rows, the satellite antenna skipped.
  r = w.Run({"import-antex", "--dry-run", testsupport::SamplePath("calibrations.atx")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(
      r.err,
      "antcorrcfg: warning: line 7: LEIAT504GG      NONE: the NOAZI rows taken, the "
      "azimuth-dependent rows left out of the entry (an entry holds no azimuth)\n"
      "antcorrcfg: warning: line 48: TPSCR_G3        NONE 0617: an individual calibration "
      "(S/N 0617); not made the entry, the type mean is the type's entry (name its serial number "
      "to take it instead)\n"
      "antcorrcfg: warning: 1 satellite antenna skipped (BLOCK IIF G01)\n"
      "antcorrcfg: warning: 1 frequency other than G01 and G02 skipped (R01)\n");
}

// Before, PCV TYPE / REFANT said A for every entry, the header named only the installed
// phase-characteristic file, and 300 antennas calibrated came back as 44 (kept in a byte).
TEST(AntexCli, ExportSaysTrulyWhatItsEntriesAre) {
  AntexWorkspace w;
  CliRun r = w.Run({"import-jsim", testsupport::SamplePath("JSIM_ANT.001")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  r = w.Run({"import-antex", Antex("antex_300_calibrated.atx")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.err,
            "antcorrcfg: warning: line 5: AERAT2775_159   NONE: 300 antennas calibrated; the entry "
            "keeps 255, the most its count holds\n");
  r = w.Run({"import-antex", Antex("antex_relative.atx")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.err,
            "antcorrcfg: warning: the file's variations are relative to the reference antenna "
            "AOAD/M_T        NONE (PCV TYPE R); they are imported as they stand, with source code "
            "ATR; the entries do not keep the reference antenna, the calibrations kept whole do\n");
  std::map<std::string, nlohmann::json> entries;
  const nlohmann::json dump = w.Dump();
  for (const auto& e : dump["jsimRecords"]) entries[e["jsimName"]] = e;
  EXPECT_EQ(entries.at("AERAT2775_159   NONE")["number"], 255);
  EXPECT_EQ(entries.at("AERAT2775_159   NONE")["sourceCode"], "ATX");
  EXPECT_EQ(entries.at("AERAT2775_43    SPKE")["sourceCode"], "ATR");
  w.ForgetKeptCalibrations();

  const std::string file = w.dir.File("out.atx");
  r = w.Run({"export-antex", file});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.out, file + ": 20 antennas written\n");
  EXPECT_EQ(r.err,
            "antcorrcfg: warning: AERAT2775_159   NONE: written as CONVERTED by AntCorrCfg; the "
            "calibration's own method and agency (\"ROBOT Geo++ GmbH\"), validity and SINEX code "
            "are not kept; 255 antennas calibrated may stand for more\n"
            "antcorrcfg: warning: AERAT2775_43    SPKE: not written: a calibration relative to a "
            "reference antenna, and the file's other entries are absolute (PCV TYPE A)\n");
  ReadFile f = ReadAntexText(testsupport::ReadFile(file));
  ASSERT_EQ(f.header.size(), 5u);
  EXPECT_EQ(f.header[1].substr(0, 1), "A");
  EXPECT_EQ(f.header[2],
            "19 entries from JSIM_ANT.001 version 1.05                   COMMENT     "
            "        ");
  EXPECT_EQ(f.header[3],
            "1 entry from ANTEX files, absolute calibrations             COMMENT     "
            "        ");
  ASSERT_EQ(f.antennas.size(), 20u);
  EXPECT_EQ(f.antennas.back().type, "AERAT2775_159   NONE");
  EXPECT_EQ(f.antennas.back().meth.substr(40, 6), "   255");

  // Relative entries alone make a relative file.
  AntexWorkspace relative;
  r = relative.Run({"import-antex", Antex("antex_relative.atx")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  relative.ForgetKeptCalibrations();
  r = relative.Run({"export-antex", file});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.out, file + ": 1 antenna written\n");
  EXPECT_EQ(r.err,
            "antcorrcfg: warning: AERAT2775_43    SPKE: written as CONVERTED by AntCorrCfg; the "
            "calibration's own method and agency (\"FIELD NGS\"), validity and SINEX code are not "
            "kept\n"
            "antcorrcfg: warning: PCV TYPE / REFANT says R and names no reference antenna: the "
            "entries do not keep it\n");
  f = ReadAntexText(testsupport::ReadFile(file));
  ASSERT_EQ(f.header.size(), 4u);
  EXPECT_EQ(f.header[1].substr(0, 1), "R");
  EXPECT_EQ(f.header[2].substr(0, 60).find("1 entry from ANTEX files, relative calibrations"), 0u);
}

// In a store without the calibration kept whole, an individual calibration is written as its
// type's, and the export says so.
TEST(AntexCli, ExportNamesTheIndividualCalibrationItWritesAsTheTypes) {
  AntexWorkspace w;
  CliRun r = w.Run({"import-antex", Antex("antex_serial_before_type_mean.atx"), "4711"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  w.ForgetKeptCalibrations();
  const std::string file = w.dir.File("out.atx");
  r = w.Run({"export-antex", file});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.err,
            "antcorrcfg: warning: AERAT2775_159   NONE: written as CONVERTED by AntCorrCfg; the "
            "calibration's own method and agency (\"CHAMBER Test Lab S/N 4711\"), validity and "
            "SINEX code are not kept; an individual calibration (S/N 4711), written as the "
            "type's\n");
}

// Before, averaged and interpolated values kept four decimals, of which the export wrote two:
// the file imported again gave other entries.
TEST(AntexCli, ExportedCalibrationsImportAsTheSameEntries) {
  AntexWorkspace from;
  CliRun r = from.Run({"import-antex", Antex("antex_means_beyond_hundredths.atx")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  r = from.Run({"import-antex", Antex("antex_300_calibrated.atx")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  from.ForgetKeptCalibrations();
  const std::string file = from.dir.File("out.atx");
  r = from.Run({"export-antex", file});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);

  AntexWorkspace to;
  r = to.Run({"import-antex", file});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.err, "");
  const nlohmann::json sent = from.Dump()["jsimRecords"];
  const nlohmann::json got = to.Dump()["jsimRecords"];
  ASSERT_EQ(sent.size(), 3u);
  ASSERT_EQ(got.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(sent[i]["jsimName"].get<std::string>());
    for (const char* field :
         {"jsimName", "makerCode", "sourceCode", "number", "version", "l1", "l2"}) {
      EXPECT_EQ(got[i][field], sent[i][field]) << field;
    }
  }
}

namespace {

// A file as the independent reader of tests/support/antex_read.py reads it.
nlohmann::json ReadByTheOtherReader(const std::string& path) {
  const CliRun r = testsupport::RunInGroup(
      "/usr/bin/env", {"python3", testsupport::SourceDir() + "/tests/support/antex_read.py", path});
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  return r.exitCode == 0 ? nlohmann::json::parse(r.out) : nlohmann::json::object();
}

bool IsReceiver(const nlohmann::json& a) {
  const std::string type = a["type"];
  return a["svn"] == "" && type.rfind("BLOCK ", 0) != 0 && type.rfind("GLONASS", 0) != 0 &&
         type.rfind("GALILEO", 0) != 0;
}

}  // namespace

// Real calibrations (the IGS file igs05.atx): every receiver antenna of G01 and G02 imports
// with the file's offsets and NOAZI values (elevation 5k is zenith 90 - 5k; a grid ending at
// zenith 80 holds no elevation 0 or 5), and the export, read by another reader, holds the same.
TEST(AntexCli, IgsCalibrationsKeepTheirNumbersThroughImportAndExport) {
  const std::string igs = testsupport::FixturePath("cli", "igs05.atx");
  const nlohmann::json file = ReadByTheOtherReader(igs);
  ASSERT_EQ(file["antennas"].size(), 323u);
  AntexWorkspace w;
  CliRun r = w.Run({"import-antex", igs});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  std::map<std::string, nlohmann::json> entries;
  const nlohmann::json dump = w.Dump();
  for (const auto& e : dump["jsimRecords"]) entries[e["jsimName"]] = e;

  size_t receivers = 0;
  for (const auto& a : file["antennas"]) {
    const auto& f = a["frequencies"];
    if (!IsReceiver(a) || !f.contains("G01") || !f.contains("G02")) continue;
    ++receivers;
    SCOPED_TRACE(a["type"].get<std::string>());
    ASSERT_EQ(a["serial"], "");
    ASSERT_EQ(entries.count(a["type"]), 1u);
    const nlohmann::json& e = entries[a["type"]];
    const double zen1 = a["zen"][0];
    const double dzen = a["zen"][2];
    for (const auto& [code, key] : {std::pair{"G01", "l1"}, {"G02", "l2"}}) {
      SCOPED_TRACE(code);
      const std::vector<double> l = e[key].get<std::vector<double>>();
      const std::vector<double> neu = f[code]["neu"].get<std::vector<double>>();
      for (int k = 0; k < 3; ++k) EXPECT_EQ(l[k], neu[k]) << "offset " << k;
      const std::vector<double> noazi = f[code]["noazi"].get<std::vector<double>>();
      int compared = 0;
      for (size_t j = 0; j < noazi.size(); ++j) {
        const double zenith = zen1 + dzen * static_cast<double>(j);
        if (std::fmod(zenith, 5.0) != 0.0 || zenith > 90.0) continue;
        const int elevation = 90 - static_cast<int>(zenith);
        EXPECT_EQ(l[3 + elevation / 5], noazi[j]) << "zenith " << zenith;
        ++compared;
      }
      EXPECT_GE(compared, 17);
    }
  }
  EXPECT_EQ(receivers, 210u);
  EXPECT_EQ(entries.size(), receivers);

  // The entries as the tables hold them (KeptCalibrationCli has the calibrations kept whole).
  w.ForgetKeptCalibrations();
  const std::string out = w.dir.File("igs-out.atx");
  r = w.Run({"export-antex", out});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.out, out + ": 210 antennas written\n");
  const nlohmann::json back = ReadByTheOtherReader(out);
  ASSERT_EQ(back["antennas"].size(), receivers);
  EXPECT_EQ(back["pcvType"], "A");
  for (const auto& a : back["antennas"]) {
    SCOPED_TRACE(a["type"].get<std::string>());
    ASSERT_EQ(entries.count(a["type"]), 1u);
    const nlohmann::json& e = entries[a["type"]];
    for (const auto& [code, key] : {std::pair{"G01", "l1"}, {"G02", "l2"}}) {
      SCOPED_TRACE(code);
      const std::vector<double> l = e[key].get<std::vector<double>>();
      const std::vector<double> neu = a["frequencies"][code]["neu"].get<std::vector<double>>();
      const std::vector<double> noazi = a["frequencies"][code]["noazi"].get<std::vector<double>>();
      for (int k = 0; k < 3; ++k) EXPECT_EQ(neu[k], l[k]) << "offset " << k;
      ASSERT_EQ(noazi.size(), 19u);
      for (int j = 0; j <= 18; ++j) EXPECT_EQ(noazi[j], l[3 + 18 - j]) << "zenith " << 5 * j;
    }
  }
}
