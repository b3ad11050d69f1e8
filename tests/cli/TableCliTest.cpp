// list and show through the real program: the list's header and columns, and the names a user
// types to show one antenna.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "model/RecordStore.h"
#include "platform/Cp932.h"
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

size_t Lines(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string Fixture(const char* name) { return testsupport::FixturePath("cli", name); }

// The line show prints for an antenna's type.
std::string TypeLine(int type) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%-22s %d\n", "type", type);
  return buf;
}

// A demo workspace made by the program itself.
struct TableWorkspace : testsupport::ProgramWorkspace {
  CliRun Run(std::vector<std::string> args) const {
    args.insert(args.end(), {"--root", root});
    return RunCli(args);
  }
  // The demo with the sample phase-characteristic file (PCV versions, a name with blanks
  // inside its model) and antennas sharing model names with the demo's.
  void ImportSharedModels() const {
    CliRun r = Run({"import-jsim", testsupport::SamplePath("JSIM_ANT.001")});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    r = Run({"import-update", Fixture("update_shared_model.ini")});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
  }
};

std::string Cp932(const std::string& utf8) {
  const auto out = platform::Utf8ToCp932(utf8);
  EXPECT_TRUE(out.ok()) << utf8;
  return out ? *out : std::string();
}

// Pads text with blanks to column at (a text past it gets one blank, so that a misplaced
// column never matches).
void PadTo(std::string& line, size_t at) {
  line.append(line.size() < at ? at - line.size() : 1, ' ');
}

}  // namespace

// A name the user types: the exact name wins, else model and radome with any blanks between,
// else the model alone when it names one antenna.
TEST(TableCli, ShowFindsTheAntennaANameNames) {
  TableWorkspace w;
  w.ImportSharedModels();
  struct Case {
    const char* name;
    const char* typed;
    int exitCode;
    int type;                       // the antenna shown, for exit 0
    std::vector<std::string> said;  // on stderr, for exit 1
  } cases[] = {
      {"ExactPaddedName", "KVNGA10         NONE", 0, 24, {}},
      // Two antennas have the model LEIAT504GG; one is named by it exactly.
      {"ExactNameWinsOverItsModel", "LEIAT504GG", 0, 401, {}},
      {"ModelAloneNamingOne", "KVNGA10", 0, 24, {}},
      {"ModelAndRadomeOneBlank", "LEIAT504GG LEIS", 0, 4, {}},
      {"ModelAndRadomeManyBlanks", "  LEIAT504GG   NONE ", 0, 3, {}},
      {"BlanksInsideTheModel", "XYZ  ANT   1.0/B", 0, 10006, {}},
      {"FullWidthModelName", "光波GA1", 0, 403, {}},
      {"ModelNamingSeveral",
       "SEPCHOKE_MC",
       1,
       0,
       {"\"SEPCHOKE_MC\" names 2 antennas", "\"SEPCHOKE_MC     NONE\"",
        "\"SEPCHOKE_MC     SPKE\""}},
      {"PrefixOfAModel", "SEPCHOKE", 1, 0, {"no antenna named \"SEPCHOKE\""}},
      {"WrongRadome", "KVNGA10 LEIS", 1, 0, {"no antenna named \"KVNGA10 LEIS\""}},
      {"RadomeAlone", "NONE", 1, 0, {"no antenna named \"NONE\""}},
      // 1.0/B does not stand in the radome's columns: "XYZ ANT" is no model name.
      {"WordsBeforeALastWordThatIsNoRadome", "XYZ ANT", 1, 0, {"no antenna named \"XYZ ANT\""}},
      {"OnlyBlanks", "   ", 1, 0, {"no antenna named"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = w.Run({"show", c.typed});
    ASSERT_EQ(r.exitCode, c.exitCode) << Describe(r);
    if (c.exitCode == 0) {
      EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), TypeLine(c.type)) << r.out;
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(Lines(r.err), 1u) << "one line says what is wrong: " << r.err;
      for (const std::string& text : c.said) {
        EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << r.err;
      }
    }
  }
}

// show LEIAT504GG found nothing before: only the padded name with its radome matched.
TEST(TableCli, ShowOfADemoModelWithTwoRadomesListsBoth) {
  TableWorkspace w;
  CliRun r = w.Run({"show", "LEIAT504GG"});
  EXPECT_EQ(r.exitCode, 1) << Describe(r);
  EXPECT_EQ(r.err,
            "antcorrcfg: show: \"LEIAT504GG\" names 2 antennas: \"LEIAT504GG      NONE\", "
            "\"LEIAT504GG      LEIS\"; give one of these names\n");

  // Each of the names offered shows its antenna.
  for (const char* offered : {"LEIAT504GG      NONE", "LEIAT504GG      LEIS"}) {
    r = w.Run({"show", offered});
    EXPECT_EQ(r.exitCode, 0) << offered << "\n" << Describe(r);
  }
}

// The list had no header row; the columns line up under it, counted in display columns, where
// a full-width character takes two.
TEST(TableCli, ListHasAHeaderAlignedWithItsColumns) {
  TableWorkspace w;
  w.ImportSharedModels();
  const CliRun list = w.Run({"list"});
  ASSERT_EQ(list.exitCode, 0) << Describe(list);
  const CliRun dump = w.Run({"dump"});
  ASSERT_EQ(dump.exitCode, 0) << Describe(dump);
  const nlohmann::json antennas = nlohmann::json::parse(dump.out)["antennas"];

  std::vector<std::string> lines;
  std::istringstream in(list.out);
  for (std::string line; std::getline(in, line);) lines.push_back(Cp932(line));
  ASSERT_EQ(lines.size(), antennas.size() + 1) << list.out;

  const std::string& header = lines.front();
  const size_t typeEnd = header.find("type") + 4;
  const size_t nameAt = header.find("RINEX name");
  const size_t makerAt = header.find("manufacturer");
  const size_t pcvAt = header.find("PCV version");
  ASSERT_TRUE(typeEnd < nameAt && nameAt < makerAt && makerAt < pcvAt && pcvAt != std::string::npos)
      << header;
  EXPECT_EQ(header.substr(pcvAt), "PCV version") << "nothing after the last column";

  bool sawWide = false;
  bool sawPcv = false;
  for (size_t k = 0; k < antennas.size(); ++k) {
    const nlohmann::json& a = antennas[k];
    const std::string type = std::to_string(a["type"].get<int>());
    const std::string maker = Cp932(a["manufacturer"].get<std::string>());
    const std::string pcv = a["pcvVersion"].get<std::string>();
    std::string expected(typeEnd > type.size() ? typeEnd - type.size() : 0, ' ');
    expected += type;
    PadTo(expected, nameAt);
    expected += Cp932(a["rinexName"].get<std::string>());
    PadTo(expected, makerAt);
    expected += maker;
    if (!pcv.empty()) {
      PadTo(expected, pcvAt);
      expected += pcv;
    }
    while (expected.back() == ' ') expected.pop_back();
    EXPECT_EQ(lines[k + 1], expected)
        << "row " << k + 1 << " as UTF-8: " << platform::Cp932ToUtf8(lines[k + 1]);
    sawWide = sawWide || maker.size() < a["manufacturer"].get<std::string>().size();
    sawPcv = sawPcv || !pcv.empty();
  }
  EXPECT_TRUE(sawWide) << "the rows hold a full-width manufacturer";
  EXPECT_TRUE(sawPcv) << "the rows fill the last column";
}

TEST(TableCli, ListOfAStoreWithoutAntennasIsItsHeader) {
  TableWorkspace w;
  {
    model::RecordStore store;
    ASSERT_TRUE(
        store.db_open(w.root + "/CommonData/GpsAntenna.mdb", model::RecordStore::Mode::ReadWrite));
    ASSERT_TRUE(store.DeleteAllOfKey(0));
  }
  const CliRun r = w.Run({"list"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.out, "type  RINEX name  manufacturer  PCV version\n");
}
