/*
 * Tests the ANTEX export and import by running the command-line program on a workspace of its own
 * for each test or case. Exported files are read back by a small parser written here, so that a
 * mistake in the program's writer is not hidden by the same mistake in its reader. Imports are
 * checked through the JSON of the dump command, the exit code and the texts on stdout and stderr.
 * Where a command must change nothing, the bytes of the workspace's files are compared before and
 * after it.
 */
#include <gtest/gtest.h>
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

std::string Antex(const char* name) { return testsupport::FixturePath("import", name); }

// A workspace with the program bound to it: Run puts the workspace's root behind the caller's
// arguments, so the command name stays first.
struct AntexWorkspace : testsupport::ProgramWorkspace {
  CliRun Run(std::vector<std::string> args) const {
    args.insert(args.end(), {"--root", root});
    return RunCli(args);
  }
  // The ASSERT macros can only leave a void function, so a failed dump is recorded here and
  // parsing goes on; output that is not JSON then makes parse throw, which fails the test as well.
  nlohmann::json Dump() const {
    const CliRun r = Run({"dump"});
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
    return nlohmann::json::parse(r.out);
  }
  // The bytes of both data files in one string, for comparing the state before and after a
  // command.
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
  // The whole message is compared, since it has to lead the user to the value: file, entry,
  // frequency, elevation and amount. 12345.60 has eight characters, the full width of a
  // variation's field.
  EXPECT_EQ(r.err, "antcorrcfg: " + file +
                       ": not written: ABC-100: the L2 variation at elevation 5 of 12345.60 mm "
                       "does not fit the format's columns\n");
  EXPECT_NE(access(file.c_str(), F_OK), 0);

  // A file that holds what it can, in a folder that is a regular file.
  r = w.Run({"import-jsim", testsupport::FixturePath("import", "worked_example.001")});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const std::string notAFolder = w.dir.File("plain");
  testsupport::WriteFile(notAFolder, "a file where a folder is expected");
  const std::string inFile = notAFolder + "/out.atx";
  r = w.Run({"export-antex", inFile});
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_NE(r.err.find(inFile), std::string::npos) << r.err;
  // The file that stands where the folder should be keeps its content.
  EXPECT_EQ(testsupport::ReadFile(notAFolder), "a file where a folder is expected");
}

// The fixtures are real calibrations of an absolute calibration file, written out in the
// exchange format; the expected entries are those calibrations in elevation order, 0 to 90.
TEST(AntexCli, ReceiverCalibrationsBecomeEntries) {
  using V = std::vector<double>;
  // The lists have the dump's layout of 22 values: three offsets, then elevations 0 to 90 by 5. An
  // empty l1 is skipped just like an empty l2.
  struct Expected {
    const char* name;
    V l1;
    V l2;  // empty: not compared
  };
  // names follow the file on the command line and select antennas by type or serial number;
  // without any, the selection is left to the import. entries stand in the order in which the dump
  // must list them.
  struct Case {
    const char* name;
    const char* file;
    std::vector<std::string> names;
    std::vector<Expected> entries;
    std::vector<std::string> warnings;  // each found in stderr, which has no more lines
  };
  // Read as offsets 1, 0.1 and 74.5, then 0.0 at elevations 0 and 5, 3.9 at elevation 10, and so
  // on to 0.0 at elevation 90.
  const V kNone159L1 = {1,    0.1,  74.5, 0.0,  0.0,  3.9,  1,    -1,   -2.4, -3.2, -3.7,
                        -3.7, -3.7, -3.4, -2.8, -2.1, -1.4, -0.8, -0.3, 0.1,  0.2,  0.0};
  const V kNone159L2 = {0.4,  2.1,  89.8, 0.0,  0.0,  3.9,  1.4,  -0.7, -2.5, -3.9, -4.9,
                        -5.3, -5.4, -4.9, -4.2, -3.3, -2.4, -1.5, -0.8, -0.2, 0.1,  0.0};
  // An example of the interpolation on the 10-degree grid: AERAT2775_150 at elevation 25 is zenith
  // 65, between the grid's 60 and 70, and expects -0.85, the mean of -0.6 at elevation 30 and -1.1
  // at elevation 20.
  const Case cases[] = {
      {"NOAZI rows, a second calibration of a type left out",
       "antex_noazi.atx",
       {},
       {{"AERAT2775_159   NONE", kNone159L1, kNone159L2},
        {"AERAT2775_159   SPKE",
         {0.4,  0.1,  77.2, 0.0,  0.0,  3.4,  0.5,  -1.2, -2.2, -2.6, -2.7,
          -2.6, -2.4, -2.1, -1.6, -1.2, -0.9, -0.6, -0.5, -0.3, -0.2, 0.0},
         {}}},
       {"a second calibration of AERAT2775_159   NONE; only the first is imported"}},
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
      // 120 and 240 degrees; the row of 360 repeats the one of 0).
      {"azimuth rows averaged per zenith",
       "antex_azimuth.atx",
       {},
       {{"AERAT2775_150   NONE",
         {0.7,  0.4,  64.5, 0.0,  0.0, -1.5, -1.4, -1.1, -0.9, -0.6, -0.5,
          -0.4, -0.5, -0.3, -0.2, 0.2, 0.5,  0.7,  0.8,  0.9,  0.6,  0.0},
         {-0.1, -0.4, 61.2, 0.0, 0.0, -0.7, -1.1, -1.2, -1.2, -1.1, -0.9,
          -0.7, -0.4, 0.0,  0.2, 0.3, 0.3,  0.2,  0.0,  -0.2, -0.2, 0.0}}},
       {"AERAT2775_150   NONE: azimuth-dependent variations averaged per zenith"}},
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
       {"AERAT2775_160   NONE: the zenith grid 0.0 to 90.0 by 1.0 degrees interpolated",
        "AERAT2775_150   NONE: the zenith grid 0.0 to 80.0 by 10.0 degrees interpolated"}},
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
    // A new workspace for each case: the dump then holds the entries of this import alone, and
    // their count and positions can be checked directly.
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
        // The doubles must be equal exactly, so an averaged or interpolated value has to arrive as
        // the same double as the literal here.
        EXPECT_EQ(got["l1"].get<V>(), e.l1);
      }
      if (!e.l2.empty()) {
        EXPECT_EQ(got["l2"].get<V>(), e.l2);
      }
      // Merged as a phase-characteristic file's entry: an antenna of that name carries it.
      bool carried = false;
      for (const auto& a : dump["antennas"]) {
        if (a["rinexName"] == e.name) {
          // Assigned and not combined: if several antennas had this name, the last of them would
          // decide.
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
  // Makes a file of twelve antennas from the one of the fixture by repeating its block under
  // twelve names.
  AntexWorkspace w;
  const std::string one = testsupport::ReadFile(Antex("antex_azimuth.atx"));
  // The position just after the line END OF HEADER; what follows is the antenna's block.
  const size_t body = one.find('\n', one.find("END OF HEADER")) + 1;
  std::string many = one.substr(0, body);
  for (int i = 0; i < 12; ++i) {
    std::string antenna = one.substr(body);
    char name[21];
    // The name must be exactly 20 characters (7 + 2 + 7 blanks + 4, and the array has one more for
    // the terminator), so that the replacement leaves the record at 80 columns.
    std::snprintf(name, sizeof name, "AZIMUTH%02d       NONE", i);
    antenna.replace(antenna.find("AERAT2775_150   NONE"), 20, name);
    many += antenna;
  }
  const std::string file = w.dir.File("many.atx");
  testsupport::WriteFile(file, many);
  const CliRun r = w.Run({"import-antex", file, "--dry-run"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.out.find("12 entries read"), std::string::npos) << r.out;
  // Each block has 23 lines, so the type records stand at 5, 28, 51, 74 and so on. Three of the
  // twelve warnings are written out, and the other nine are counted with the first five of their
  // line numbers, 74 to 166.
  EXPECT_EQ(r.err,
            "antcorrcfg: warning: line 5: AZIMUTH00       NONE: azimuth-dependent variations "
            "averaged per zenith (the tables hold no azimuth)\n"
            "antcorrcfg: warning: line 28: AZIMUTH01       NONE: azimuth-dependent variations "
            "averaged per zenith (the tables hold no azimuth)\n"
            "antcorrcfg: warning: line 51: AZIMUTH02       NONE: azimuth-dependent variations "
            "averaged per zenith (the tables hold no azimuth)\n"
            "antcorrcfg: warning: ... and 9 more antennas with azimuth-dependent variations "
            "averaged per zenith (lines 74, 97, 120, 143, 166, ...)\n");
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
  // This snapshot serves the dry run and all failing cases below.
  const std::string before = w.Files();
  CliRun r = w.Run({"import-antex", Antex("antex_noazi.atx"), "--dry-run"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  // The demo's antennas know one of the two types already.
  EXPECT_NE(r.out.find("2 entries read, 1 antenna added, 1 antenna updated, 2 links added"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("dry run: nothing was saved"), std::string::npos) << r.out;
  EXPECT_EQ(w.Files(), before);

  // Each case must end with exit code 1, an empty stdout and a message that gives its cause.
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
       "2 satellite antennas skipped"},
  };
  // The cases share one workspace: each has to leave its files as they were, so the first snapshot
  // stays valid for the next.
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
