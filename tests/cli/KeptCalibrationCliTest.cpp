// Calibrations kept whole through the real program: import-antex keeps every receiver
// calibration of an entry's type beside the entry, export-antex writes them as they were read
// (read back by the tests' own ANTEX reader, tests/support/antex_read.py), an entry without one
// is written as before, and plot --polar draws a kept azimuth-dependent pattern.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <cstddef>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/FixturePaths.h"
#include "support/Programs.h"
#include "support/TestSupport.h"
#include "support/Workspace.h"

using testsupport::CliRun;

namespace {

std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

std::string ImportFixture(const char* name) { return testsupport::FixturePath("importpcv", name); }
std::string CliFixture(const char* name) { return testsupport::FixturePath("cli", name); }

// The drawing runs offscreen without a display.
const testsupport::CliOptions kNoDisplay{{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="}};

struct KeptWorkspace : testsupport::ProgramWorkspace {
  testsupport::TempDir out;
  CliRun Run(std::vector<std::string> args) const {
    args.insert(args.end(), {"--root", root});
    return testsupport::RunCli(args, kNoDisplay);
  }
  void MustRun(std::vector<std::string> args) const {
    const CliRun r = Run(std::move(args));
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
  }
  // The ANTEX file export-antex writes.
  std::string Export(const char* name) const {
    const std::string file = out.File(name);
    const CliRun r = Run({"export-antex", file});
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
    return file;
  }
};

// A file as the independent reader reads it.
nlohmann::json ReadByTheOtherReader(const std::string& path) {
  const CliRun r = testsupport::RunInGroup(
      "/usr/bin/env", {"python3", testsupport::SourceDir() + "/tests/support/antex_read.py", path});
  EXPECT_EQ(r.exitCode, 0) << Describe(r);
  return r.exitCode == 0 ? nlohmann::json::parse(r.out) : nlohmann::json::object();
}

bool IsReceiver(const nlohmann::json& a) {
  const std::string type = a["type"];
  for (const char* block : {"BLOCK ", "GLONASS", "GALILEO", "BEIDOU", "QZSS", "IRNSS"}) {
    if (type.rfind(block, 0) == 0) return false;
  }
  return a["svn"] == "";
}

std::string KeyOf(const nlohmann::json& a) {
  return a["type"].get<std::string>() + "|" + a["serial"].get<std::string>();
}

// The antennas of a read file by type and serial number.
std::map<std::string, nlohmann::json> ByName(const nlohmann::json& file) {
  std::map<std::string, nlohmann::json> by;
  for (const auto& a : file["antennas"]) by[KeyOf(a)] = a;
  return by;
}

// Every field the reader gives of an antenna but the line it starts on.
void ExpectSameCalibration(const nlohmann::json& got, const nlohmann::json& want) {
  for (const char* field :
       {"type", "serial", "svn", "method", "agency", "calibrated", "date", "dazi", "zen",
        "frequencyCount", "validFrom", "validUntil", "sinex", "comments", "frequencies"}) {
    EXPECT_EQ(got[field], want[field]) << field;
  }
}

// The records from START OF ANTENNA to END OF ANTENNA of each antenna, by its type and serial.
std::map<std::string, std::string> Blocks(const std::string& text) {
  std::map<std::string, std::string> blocks;
  std::string block;
  std::string name;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end - at + 1);
    at = end == std::string::npos ? text.size() : end + 1;
    const std::string label = line.size() > 60 ? line.substr(60) : "";
    if (label.rfind("START OF ANTENNA", 0) == 0) block.clear();
    block += line;
    if (label.rfind("TYPE / SERIAL NO", 0) == 0) name = line.substr(0, 40);
    if (label.rfind("END OF ANTENNA", 0) == 0) blocks[name] = block;
  }
  return blocks;
}

}  // namespace

// The IGS file through import-antex and export-antex: every receiver calibration that made an
// entry comes back with every record the reader knows equal to the original, and so does a
// second import of the export.
TEST(KeptCalibrationCli, IgsFileComesBackFieldByField) {
  const std::string igs = CliFixture("igs05.atx");
  const nlohmann::json original = ReadByTheOtherReader(igs);
  KeptWorkspace w;
  w.MustRun({"import-antex", igs});
  const std::string exported = w.Export("igs-out.atx");
  const nlohmann::json back = ReadByTheOtherReader(exported);
  std::map<std::string, nlohmann::json> written = ByName(back);

  size_t compared = 0;
  size_t withAzimuthRows = 0;
  for (const auto& a : original["antennas"]) {
    const auto& f = a["frequencies"];
    if (!IsReceiver(a) || !f.contains("G01") || !f.contains("G02")) continue;
    SCOPED_TRACE(KeyOf(a));
    ASSERT_EQ(written.count(KeyOf(a)), 1u);
    ExpectSameCalibration(written[KeyOf(a)], a);
    withAzimuthRows += !f["G01"]["azimuths"].empty();
    ++compared;
  }
  EXPECT_EQ(compared, 210u);
  EXPECT_GT(withAzimuthRows, 50u);
  EXPECT_EQ(back["antennas"].size(), compared);
  EXPECT_EQ(back["pcvType"], "A");

  // The export imported again keeps the same calibrations.
  KeptWorkspace again;
  again.MustRun({"import-antex", exported});
  const nlohmann::json twice = ReadByTheOtherReader(again.Export("igs-twice.atx"));
  EXPECT_EQ(twice["antennas"].size(), compared);
  std::map<std::string, nlohmann::json> second = ByName(twice);
  for (const auto& [key, a] : written) {
    SCOPED_TRACE(key);
    ASSERT_EQ(second.count(key), 1u);
    ExpectSameCalibration(second[key], a);
  }
}

// The individual calibration of a type is kept beside its type mean, whichever of them is the
// entry, and both are written; the entry is what it was before.
TEST(KeptCalibrationCli, IndividualCalibrationsAreKeptBesideTheTypeMean) {
  const std::string file = ImportFixture("antex_serial_before_type_mean.atx");
  const std::map<std::string, nlohmann::json> original = ByName(ReadByTheOtherReader(file));
  const struct {
    const char* name;
    std::vector<std::string> names;  // the import's names
    std::set<std::string> written;   // type|serial of the antennas written
  } cases[] = {
      {"TypeMeanIsTheEntry",
       {},
       {"AERAT2775_159   NONE|4711", "AERAT2775_159   NONE|", "AERAT2775_159   SPKE|"}},
      {"SerialIsTheEntry", {"4711"}, {"AERAT2775_159   NONE|4711", "AERAT2775_159   NONE|"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeptWorkspace w;
    std::vector<std::string> args = {"import-antex", file};
    args.insert(args.end(), c.names.begin(), c.names.end());
    w.MustRun(args);
    const std::string out = w.out.File("out.atx");
    const CliRun r = w.Run({"export-antex", out});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    // Kept calibrations are written as they are: nothing to warn of.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, out + ": " + std::to_string(c.written.size()) + " antennas written\n");
    const std::map<std::string, nlohmann::json> back = ByName(ReadByTheOtherReader(out));
    std::set<std::string> keys;
    for (const auto& [key, a] : back) {
      keys.insert(key);
      SCOPED_TRACE(key);
      ExpectSameCalibration(a, original.at(key));
    }
    EXPECT_EQ(keys, c.written);
  }
}

// An entry with no kept calibration is written byte for byte as before (the file below is what
// the program wrote before it kept calibrations), also beside entries that keep one; an entry
// that another import replaced is no longer written as the calibration it replaced.
TEST(KeptCalibrationCli, EntriesWithoutAKeptCalibrationAreWrittenAsBefore) {
  const std::string before = testsupport::ReadFile(CliFixture("jsim_sample_as_antex.atx"));
  const std::string sample = testsupport::SamplePath("JSIM_ANT.001");
  KeptWorkspace w;
  w.MustRun({"import-jsim", sample});
  EXPECT_EQ(testsupport::ReadFile(w.Export("jsim.atx")), before);

  w.MustRun({"import-antex", ImportFixture("antex_azimuth.atx")});
  const std::map<std::string, std::string> blocks =
      Blocks(testsupport::ReadFile(w.Export("both.atx")));
  const std::map<std::string, std::string> beforeBlocks = Blocks(before);
  ASSERT_EQ(beforeBlocks.size(), 19u);
  for (const auto& [name, block] : beforeBlocks) {
    SCOPED_TRACE(name);
    ASSERT_EQ(blocks.count(name), 1u);
    EXPECT_EQ(blocks.at(name), block);
  }
  const std::string kept = blocks.at(std::string("AERAT2775_150   NONE") + std::string(20, ' '));
  EXPECT_NE(kept.find("   120.0"), std::string::npos) << kept;  // its azimuth rows

  // Kept for LEIAX1202GG, then replaced by the JSIM file's entry of that name: before, the
  // export would have written the calibration the entry no longer is.
  KeptWorkspace replaced;
  replaced.MustRun({"import-antex", CliFixture("kept_then_replaced.atx")});
  replaced.MustRun({"import-jsim", sample});
  EXPECT_EQ(testsupport::ReadFile(replaced.Export("replaced.atx")), before);
}

namespace {

// How many distinct colours the picture holds; 0 when it cannot be read.
size_t Colours(const std::string& png, QSize* size) {
  const QImage image(QString::fromStdString(png));
  *size = image.size();
  std::set<unsigned> colours;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
  }
  return colours.size();
}

}  // namespace

TEST(KeptCalibrationCli, PlotPolarDrawsTheKeptPattern) {
  KeptWorkspace w;
  w.MustRun({"import-antex", ImportFixture("antex_azimuth.atx")});
  const struct {
    const char* name;
    std::vector<std::string> size;
    int width, height;
  } cases[] = {{"DefaultSize", {}, 800, 600},
               {"GivenSize", {"--width", "500", "--height", "300"}, 500, 300}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string png = w.out.File(std::string(c.name) + ".png");
    std::vector<std::string> args = {"plot", "AERAT2775_150", "--polar", "--png", png};
    args.insert(args.end(), c.size.begin(), c.size.end());
    const CliRun r = w.Run(args);
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_EQ(r.out, png + ": the azimuth-dependent PCV of AERAT2775_150   NONE, " +
                         std::to_string(c.width) + "x" + std::to_string(c.height) + " pixels\n");
    QSize size;
    // The discs' colour ramps, the grid and the texts: far more than a blank picture's few.
    EXPECT_GT(Colours(png, &size), 100u);
    EXPECT_EQ(size, QSize(c.width, c.height));
  }
}

TEST(KeptCalibrationCli, PlotPolarWithoutAKeptPatternSaysSo) {
  const std::string sample = testsupport::SamplePath("JSIM_ANT.001");
  const struct {
    const char* name;
    std::vector<std::vector<std::string>> imports;
    const char* antenna;
  } cases[] = {{"NoaziRowsOnly",
                {{"import-antex", ImportFixture("antex_noazi.atx")}},
                "AERAT2775_159   NONE"},
               {"PhaseCharacteristicFile", {{"import-jsim", sample}}, "LEIAX1202GG     NONE"},
               // The pattern kept for an entry that a later import replaced is not the entry's.
               {"EntryReplacedSince",
                {{"import-antex", CliFixture("kept_then_replaced.atx")}, {"import-jsim", sample}},
                "LEIAX1202GG     NONE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeptWorkspace w;
    for (const std::vector<std::string>& import : c.imports) w.MustRun(import);
    const std::string png = w.out.File("polar.png");
    const CliRun r = w.Run({"plot", c.antenna, "--polar", "--png", png});
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_EQ(r.err,
              std::string("antcorrcfg: plot: antenna \"") + c.antenna +
                  "\" has no azimuth-dependent pattern (its entry keeps no ANTEX "
                  "calibration with azimuth rows; import-antex keeps them); nothing drawn\n");
    EXPECT_FALSE(std::filesystem::exists(png));
  }
}

// Relative calibrations kept whole name their reference antenna again, as their file did.
TEST(KeptCalibrationCli, RelativeCalibrationsNameTheirReferenceAntenna) {
  const std::string file = ImportFixture("antex_relative.atx");
  const nlohmann::json original = ReadByTheOtherReader(file);
  KeptWorkspace w;
  w.MustRun({"import-antex", file});
  const std::string out = w.out.File("relative.atx");
  const CliRun r = w.Run({"export-antex", out});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.err, "");
  const nlohmann::json back = ReadByTheOtherReader(out);
  EXPECT_EQ(back["pcvType"], "R");
  EXPECT_EQ(back["refAntenna"], original["refAntenna"]);
  EXPECT_EQ(back["refAntenna"], "AOAD/M_T        NONE");
  ASSERT_EQ(back["antennas"].size(), 1u);
  ExpectSameCalibration(back["antennas"][0], original["antennas"][0]);
}

// The calibrations are saved in the entries' transaction: where they cannot be kept (a table of
// that name that is not theirs), the entries are not saved either.
TEST(KeptCalibrationCli, EntriesAreNotSavedWithoutTheirCalibrations) {
  KeptWorkspace w;
  w.MustRun({"import-jsim", testsupport::SamplePath("JSIM_ANT.001")});
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(w.Store().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db, "CREATE TABLE kept_calibration(other INTEGER)", nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
  const std::string before = testsupport::ReadFile(w.Store());

  const CliRun r = w.Run({"import-antex", ImportFixture("antex_azimuth.atx")});
  EXPECT_NE(r.exitCode, 0) << Describe(r);
  EXPECT_NE(r.err.find("the imported data were not saved: " + w.Store() +
                       ": the tables of the kept calibrations cannot be made"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(testsupport::ReadFile(w.Store()), before);
}
