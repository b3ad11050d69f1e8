// The export of the demo workspace after an import of the sample phase-characteristic file,
// read back by an independent ini reader (Python's configparser).
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "ExportFixture.h"
#include "exportpcv/ExportCommand.h"
#include "exportpcv/PcvFile.h"
#include "importpcv/JsimImport.h"
#include "platform/Cp932.h"
#include "platform/Process.h"
#include "support/FixturePaths.h"
#include "support/RecordingProgress.h"
#include "support/ScriptedMessageBox.h"

using namespace exportpcvtest;

namespace {

// Reads an ini file with configparser (strict: a section or key given twice is an error) and
// writes {"sections": [...], "keys": {section: [[key, value], ...]}} to out.
const char* const kReader = R"(import configparser, json, sys
p = configparser.ConfigParser(interpolation=None, strict=True, delimiters=('=',),
                              comment_prefixes=(';',), inline_comment_prefixes=None)
p.optionxform = str
with open(sys.argv[1], encoding='cp932', newline='') as f:
    p.read_file(f)
out = {'sections': p.sections(), 'keys': {s: [[k, v] for k, v in p.items(s)] for s in p.sections()}}
with open(sys.argv[2], 'w', encoding='utf-8') as f:
    json.dump(out, f)
)";

// Record fields hold CP932 bytes while the reader's JSON is UTF-8, so each field is converted
// before the two are compared.
std::string Utf8(std::string_view cp932) { return platform::Cp932ToUtf8(cp932); }

}  // namespace

// Expected values are taken from s after the export, not before, because exporting can give a
// vendor antenna a new section name. The ASSERT steps build on one another: a failed setup, import
// or export ends the test before anything is compared.
TEST(DemoExport, AntennaIniReadsBackWithAnIndependentReader) {
  testsupport::TempDir d;
  const std::string root = d.File("zelto");
  const platform::Result<platform::ProgramEnd> init = platform::SpawnAndWait(
      {testsupport::ProgramsDir() + "/antcorrcfg", "init-workspace", "--root", root});
  ASSERT_TRUE(init.ok() && init->exitCode == 0) << (init.ok() ? init->waitError : init.message());

  model::AntCorrState s;
  s.ws.root = root;
  testsupport::ScriptedMessageBox mb;
  ASSERT_TRUE(model::InitConfigPaths(s).found.ok());
  // The export refuses to run when this is 0, so a workspace set up wrongly shows here rather than
  // as an export error.
  ASSERT_EQ(s.vendorPresent, 1);
  ASSERT_TRUE(model::LoadStore(s, model::StoreSource::Working).ok());
  importpcv::ImportState st;
  const importpcv::ImportResult imported =
      importpcv::ImportJsimSilent(s, st, testsupport::SamplePath("JSIM_ANT.001"));
  ASSERT_TRUE(imported.ok()) << imported.message();
  testsupport::RecordingProgress progress;
  const platform::Result<exportpcv::ExportDone, exportpcv::ExportCode> exported =
      exportpcv::ExportPcv(s, progress);
  ASSERT_TRUE(exported.ok()) << exported.message();
  // ok() is also true for a cancelled export, so the outcome needs its own check.
  ASSERT_EQ(exported->outcome, exportpcv::ExportOutcome::kFinished);

  const std::string custom = s.customDir;
  testsupport::WriteFile(d.File("read.py"), kReader);
  const platform::Result<platform::ProgramEnd> read = platform::SpawnAndWait(
      {"python3", d.File("read.py"), custom + "/antenna.ini", d.File("ini.json")});
  // The strict parser raises on a repeated section or key, which ends Python with a nonzero exit
  // code and fails here.
  ASSERT_TRUE(read.ok() && read->exitCode == 0)
      << "configparser refused the file " << (read.ok() ? read->waitError : read.message());
  const nlohmann::json ini = nlohmann::json::parse(testsupport::ReadFile(d.File("ini.json")));

  // The antennas in the order they are written, and which of them own their section alone.
  std::vector<model::AntennaRecord> sorted = s.antennas;
  // Types compare as signed 16-bit numbers, so -2 (65534 if unsigned) comes before 7. The stable
  // sort keeps table order among equal types, which the Ant numbering below relies on.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    const int16_t ta = a.type;
    const int16_t tb = b.type;
    return ta < tb;
  });
  std::vector<std::string> sections = {"AntDatabaseInfo", "PhaseCorrTables", "AntennaGroup",
                                       "Custom", "FieldNav"};
  std::map<std::string, int> owners;
  // Antennas with the same section name share one section, listed where the name first occurs. The
  // final count tells later checks whether a section belongs to one antenna: two antennas named X
  // give one section and owners[X] == 2.
  for (const auto& a : sorted) {
    const std::string name = Utf8(model::FieldText(a.sectionName));
    if (owners[name]++ == 0) sections.push_back(name);
  }
  EXPECT_EQ(ini["sections"].get<std::vector<std::string>>(), sections);

  using Keys = std::vector<std::vector<std::string>>;
  // A missing section gives an empty list, so the comparison fails normally; operator[] on a const
  // json must not be given an absent key.
  const auto keys = [&](const std::string& section) {
    return ini["keys"].contains(section) ? ini["keys"][section].get<Keys>() : Keys{};
  };
  EXPECT_EQ(keys("AntDatabaseInfo"),
            (Keys{{"Version", std::string(model::FieldText(s.Slot(1).version)) + "J"},
                  {"Language", "JAP"}}));
  // configparser keeps the quotes and commas as part of the value, so they appear in the expected
  // text.
  EXPECT_EQ(keys("PhaseCorrTables"),
            (Keys{{"Set4", "PCV,PCVCorrTable,\"日本国内向けPCV, " +
                               Utf8(model::FieldText(s.Slot(3).name)) + "\""},
                  {"Active", "Set4"}}));
  EXPECT_EQ(keys("AntennaGroup"), (Keys{{"Group1", "Custom"}, {"Group2", "FieldNav"}}));
  for (const char* group : {"Custom", "FieldNav"}) {
    Keys expected{{"Name", group}, {"ReadOnly", std::string(group) == "Custom" ? "0" : "1"}};
    // Numbering starts at 1 and counts antennas, not sections: two that share a section still get
    // an Ant entry each.
    for (size_t i = 0; i < sorted.size(); ++i) {
      expected.push_back({"Ant" + std::to_string(i + 1),
                          Utf8(model::FieldText(sorted[i].sectionName)) +
                              ",default=" + std::to_string(sorted[i].standardPosition)});
    }
    EXPECT_EQ(keys(group), expected) << group;
  }

  int pcvFiles = 0;
  for (const auto& a : sorted) {
    const std::string section = Utf8(model::FieldText(a.sectionName));
    SCOPED_TRACE(section);
    std::map<std::string, std::string> values;
    std::vector<std::string> names;
    // The map serves lookups by key, while names keeps the file order that the map would lose.
    for (const auto& kv : keys(section)) {
      values[kv[0]] = kv[1];
      names.push_back(kv[0]);
    }
    // A shared section can't be checked against a single record, so its keys are skipped.
    if (owners[section] == 1) {
      // The documented key order, MeasMethod only for the positions in use.
      std::vector<std::string> order = {"Name",       "DCName",   "Manufacturer", "Class",
                                        "PartNumber", "CharCode", "DCID",         "Type"};
      // At most five positions are written: a positionCount of 2 gives MeasMethod0 and
      // MeasMethod1, and 7 stops at MeasMethod4.
      for (int i = 0; i < std::min<int>(a.positionCount, 5); ++i) {
        order.push_back("MeasMethod" + std::to_string(i));
      }
      for (const char* k : {"RINEXMethod", "RINEXName", "PhaseCorrTable", "NGSCorrTable",
                            "IFECorrTable", "PCVCorrTable", "Freq", "GraphicsFile"}) {
        order.push_back(k);
      }
      EXPECT_EQ(names, order);
      EXPECT_EQ(values["Type"], std::to_string(a.type));
      EXPECT_EQ(values["RINEXName"], Utf8(model::FieldText(a.rinexName)));
      EXPECT_EQ(values["RINEXMethod"], std::to_string(a.standardPosition));
    }
    if (a.pcvRegistered == 1 && owners[section] == 1) {
      // The name stays in CP932 for opening the file and is converted only for the comparison with
      // the ini value.
      const std::string file = exportpcv::PcvFileName(model::FieldText(a.pcvTable)).strName;
      EXPECT_EQ(values["PCVCorrTable"], Utf8(file));
      const std::string text = testsupport::ReadFile(custom + "/" + file);
      // This counts newline characters, so an unterminated last line would not be included.
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 23) << file;
      EXPECT_TRUE(values["Freq"] == "1" || values["Freq"] == "2") << values["Freq"];
      ++pcvFiles;
    }
  }
  EXPECT_GT(pcvFiles, 0) << "the sample file gives antennas with PCV tables";
  // Equality also requires that no imported antenna was skipped above for sharing its section. The
  // check before it keeps 0 == 0 from passing.
  EXPECT_EQ(pcvFiles, imported->antennasAdded + imported->antennasUpdated);
}
