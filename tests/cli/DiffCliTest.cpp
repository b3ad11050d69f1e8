#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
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

std::string Fixture(const char* name) { return testsupport::FixturePath("cli", name); }

// A demo workspace whose installed entries are those of diff_installed.001: DIFFA, DIFFB and
// DIFFC. diff_new.001 drops DIFFA, changes DIFFB (L1 north +0.3, up -1.2, 45 degrees 1.4 to
// 2.1; L2 east -0.5, 0 degrees 0.0 to -0.4; a new version), keeps DIFFC and adds DIFFD.
struct DiffWorkspace : testsupport::ProgramWorkspace {
  DiffWorkspace() {
    const CliRun r = Run({"import-jsim", Fixture("diff_installed.001")});
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
  }
  CliRun Run(std::vector<std::string> args) const {
    args.insert(args.end(), {"--root", root});
    return RunCli(args);
  }
  // What a diff must leave alone: the store and the version file, byte for byte.
  std::string Files() const {
    return testsupport::ReadFile(Store()) + "|" +
           testsupport::ReadFile(root + "/CommonData/GpsAntenna.imd");
  }
};

}  // namespace

TEST(DiffCli, PhaseCharacteristicFileAgainstInstalledEntriesAsText) {
  DiffWorkspace w;
  const std::string before = w.Files();
  const std::string file = Fixture("diff_new.001");
  const CliRun r = w.Run({"diff", file});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, file +
                       ": phase-characteristic file against the installed phase-characteristic "
                       "entries\n"
                       "added: 1: DIFFD\n"
                       "removed: 1: DIFFA\n"
                       "changed: 1\n"
                       "  DIFFB           NONE\n"
                       "    L1 offsets (mm): north 1.00 -> 1.30 (+0.30), east 0.00 -> 0.00 "
                       "(+0.00), up 70.00 -> 68.80 (-1.20)\n"
                       "    L1 PCV: largest change at 45 deg: 1.40 -> 2.10 mm (+0.70)\n"
                       "    L2 offsets (mm): north 0.50 -> 0.50 (+0.00), east 0.50 -> 0.00 "
                       "(-0.50), up 65.00 -> 65.00 (+0.00)\n"
                       "    L2 PCV: largest change at 0 deg: 0.00 -> -0.40 mm (-0.40)\n"
                       "    version: \"20200401\" -> \"20210401\"\n"
                       "unchanged: 1\n");
  EXPECT_EQ(w.Files(), before);
}

TEST(DiffCli, PhaseCharacteristicFileAgainstInstalledEntriesAsJson) {
  DiffWorkspace w;
  const std::string before = w.Files();
  const std::string file = Fixture("diff_new.001");
  const CliRun r = w.Run({"diff", file, "--json"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const nlohmann::json d = nlohmann::json::parse(r.out);
  EXPECT_EQ(d["file"], file);
  EXPECT_EQ(d["kind"], "jsim");
  EXPECT_EQ(d["added"], nlohmann::json::array({"DIFFD"}));
  EXPECT_EQ(d["removed"], nlohmann::json::array({"DIFFA"}));
  EXPECT_EQ(d["unchanged"], 1);
  ASSERT_EQ(d["changed"].size(), 1u) << r.out;
  const nlohmann::json& c = d["changed"][0];
  EXPECT_EQ(c["name"], "DIFFB           NONE");
  EXPECT_EQ(c["fields"], nlohmann::json::array({"version"}));
  struct Value {
    const char* frequency;
    const char* key;
    double mm;
  } values[] = {
      {"l1", "maxAbsPcv", 0.7}, {"l1", "north", 0.3}, {"l1", "east", 0.0},  {"l1", "up", -1.2},
      {"l2", "maxAbsPcv", 0.4}, {"l2", "north", 0.0}, {"l2", "east", -0.5}, {"l2", "up", 0.0},
  };
  for (const Value& v : values) {
    SCOPED_TRACE(std::string(v.frequency) + " " + v.key);
    EXPECT_EQ(c[v.frequency][v.key].get<double>(), v.mm);
  }
  // The values on both sides, as the two files hold them.
  const struct {
    const char* name;
    const char* pointer;
    double mm;
  } sides[] = {
      {"changed L1 north offset, installed", "/l1/old/north", 1.0},
      {"changed L1 north offset, file", "/l1/new/north", 1.3},
      {"changed L1 up offset, installed", "/l1/old/up", 70.0},
      {"changed L1 up offset, file", "/l1/new/up", 68.8},
      {"unchanged L1 east offset, installed", "/l1/old/east", 0.0},
      {"unchanged L1 east offset, file", "/l1/new/east", 0.0},
      {"changed L2 east offset, installed", "/l2/old/east", 0.5},
      {"changed L2 east offset, file", "/l2/new/east", 0.0},
      {"unchanged L2 up offset, installed", "/l2/old/up", 65.0},
      {"unchanged L2 up offset, file", "/l2/new/up", 65.0},
      {"L1 variation's largest change: its elevation", "/l1/largestPcvChange/elevation", 45},
      {"L1 variation's largest change, installed", "/l1/largestPcvChange/old", 1.4},
      {"L1 variation's largest change, file", "/l1/largestPcvChange/new", 2.1},
      {"L2 variation's largest change at the lowest elevation", "/l2/largestPcvChange/elevation",
       0},
      {"L2 variation's largest change, installed", "/l2/largestPcvChange/old", 0.0},
      {"L2 variation's largest change, file", "/l2/largestPcvChange/new", -0.4},
  };
  for (const auto& v : sides) {
    SCOPED_TRACE(v.name);
    const nlohmann::json& value = c.at(nlohmann::json::json_pointer(v.pointer));
    EXPECT_EQ(value.get<double>(), v.mm) << value;
  }
  EXPECT_EQ(c["changes"], nlohmann::json::parse(R"([{"field": "version", "old": "20200401",
                                                     "new": "20210401"}])"));
  EXPECT_EQ(w.Files(), before);
}

// A changed entry whose variations stay: no elevation is named.
TEST(DiffCli, EntryWhoseVariationsStayNamesNoElevation) {
  DiffWorkspace w;
  const CliRun r = w.Run({"diff", Fixture("diff_offsets_only.001"), "--json"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const nlohmann::json d = nlohmann::json::parse(r.out);
  ASSERT_EQ(d["changed"].size(), 1u) << r.out;
  const nlohmann::json& c = d["changed"][0];
  EXPECT_EQ(c["name"], "DIFFC");
  EXPECT_EQ(c["l1"]["largestPcvChange"], nullptr);
  EXPECT_EQ(c["l1"]["maxAbsPcv"], 0.0);
  EXPECT_EQ(c["l1"]["old"]["up"], 55.5);
  EXPECT_EQ(c["l1"]["new"]["up"], 56.0);
  EXPECT_EQ(c["changes"], nlohmann::json::array());
  const CliRun text = w.Run({"diff", Fixture("diff_offsets_only.001")});
  EXPECT_NE(text.out.find("    L1 PCV: unchanged\n"), std::string::npos) << text.out;
}

TEST(DiffCli, SameFileChangesNothing) {
  DiffWorkspace w;
  const CliRun r = w.Run({"diff", Fixture("diff_installed.001"), "--json"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const nlohmann::json d = nlohmann::json::parse(r.out);
  EXPECT_EQ(d["added"].size(), 0u);
  EXPECT_EQ(d["removed"].size(), 0u);
  EXPECT_EQ(d["changed"].size(), 0u);
  EXPECT_EQ(d["unchanged"], 3);
}

TEST(DiffCli, UpdateFileAgainstTheAntennas) {
  DiffWorkspace w;
  const std::string before = w.Files();
  const CliRun r = w.Run({"diff", testsupport::SamplePath("Update.ini"), "--json"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const nlohmann::json d = nlohmann::json::parse(r.out);
  EXPECT_EQ(d["kind"], "update");
  EXPECT_EQ(d["removed"].size(), 0u);
  // What the import then reports: as many antennas added and updated as the diff named.
  const size_t added = d["added"].size();
  const size_t changed = d["changed"].size();
  EXPECT_EQ(added + changed + d["unchanged"].get<size_t>(), 5u) << r.out;
  for (const auto& c : d["changed"]) EXPECT_FALSE(c["fields"].empty()) << r.out;
  EXPECT_EQ(w.Files(), before);

  const CliRun imported = w.Run({"import-update", testsupport::SamplePath("Update.ini")});
  ASSERT_EQ(imported.exitCode, 0) << Describe(imported);
  EXPECT_NE(imported.out.find(std::to_string(added) + " antenna"), std::string::npos)
      << imported.out;
  const CliRun again = w.Run({"diff", testsupport::SamplePath("Update.ini"), "--json"});
  ASSERT_EQ(again.exitCode, 0) << Describe(again);
  const nlohmann::json d2 = nlohmann::json::parse(again.out);
  EXPECT_EQ(d2["added"].size(), 0u) << again.out;
  EXPECT_EQ(d2["changed"].size(), 0u) << again.out;
  EXPECT_EQ(d2["unchanged"], 5);
}

// Each field an update file changes, with the installed and the file's value.
TEST(DiffCli, UpdateFileNamesEachChangedFieldWithBothValues) {
  DiffWorkspace w;
  const std::string before = w.Files();
  const std::string file = Fixture("diff_update.ini");
  const CliRun r = w.Run({"diff", file, "--json"});
  ASSERT_EQ(r.exitCode, 0) << Describe(r);
  const nlohmann::json d = nlohmann::json::parse(r.out);
  EXPECT_EQ(d["kind"], "update");
  EXPECT_EQ(d["added"], nlohmann::json::array({"DIFFNEW         NONE"}));
  EXPECT_EQ(d["removed"].size(), 0u);
  EXPECT_EQ(d["unchanged"], 0);
  ASSERT_EQ(d["changed"].size(), 1u) << r.out;
  const nlohmann::json& c = d["changed"][0];
  EXPECT_EQ(c["name"], "SOK600          NONE");
  EXPECT_EQ(c["fields"], nlohmann::json::array({"manufacturer", "dcId", "positions"}));
  const std::string positions =
      "ｱﾝﾃﾅ底面 0.16/0.0371/0.191; ﾉｯﾁ 0.08/%s/0.204; ARP "
      "0.09/0.0617/0.217; ｽﾗﾝﾄ基準 0.1/0.074/0.23; ﾄﾞｰﾑ下端 "
      "0.11/0.0863/0.1";
  const auto withHeight = [&](const std::string& height) {
    std::string text = positions;
    return text.replace(text.find("%s"), 2, height);
  };
  const struct {
    const char* name;
    std::string old;
    std::string now;
  } fields[] = {
      {"manufacturer", "Sokkia", "Sokkia Topcon"},
      {"dcId", "118", "119"},
      {"positions", withHeight("0.0494"), withHeight("0.05")},
  };
  ASSERT_EQ(c["changes"].size(), std::size(fields)) << r.out;
  for (size_t i = 0; i < std::size(fields); ++i) {
    SCOPED_TRACE(fields[i].name);
    EXPECT_EQ(c["changes"][i]["field"], fields[i].name);
    EXPECT_EQ(c["changes"][i]["old"], fields[i].old);
    EXPECT_EQ(c["changes"][i]["new"], fields[i].now);
  }
  EXPECT_FALSE(c.contains("l1"));

  const CliRun text = w.Run({"diff", file});
  ASSERT_EQ(text.exitCode, 0) << Describe(text);
  EXPECT_NE(text.out.find("changed: 1\n"
                          "  SOK600          NONE\n"
                          "    manufacturer: \"Sokkia\" -> \"Sokkia Topcon\"\n"
                          "    dcId: \"118\" -> \"119\"\n"
                          "    positions: \"" +
                          withHeight("0.0494") + "\" -> \"" + withHeight("0.05") +
                          "\"\n"
                          "unchanged: 0\n"),
            std::string::npos)
      << text.out;
  EXPECT_EQ(w.Files(), before);
}

TEST(DiffCli, FilesThatCannotBeComparedExitOne) {
  DiffWorkspace w;
  const std::string before = w.Files();
  struct Case {
    const char* name;
    std::string file;
    const char* cause;
  } cases[] = {
      {"missing file", w.root + "/none.001", "No such file or directory"},
      {"neither kind", testsupport::FixturePath("importpcv", "antex_noazi.atx"),
       "neither a phase-characteristic file"},
      {"a folder", w.root, "a folder, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = w.Run({"diff", c.file});
    EXPECT_EQ(r.exitCode, 1) << Describe(r);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("antcorrcfg: nothing compared: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.cause), std::string::npos) << r.err;
  }
  EXPECT_EQ(w.Files(), before);
}

namespace {

// The width and height a PNG file's header gives; 0 x 0 for bytes that are no PNG.
std::pair<uint32_t, uint32_t> PngSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
  const auto word = [&](size_t at) {
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = (v << 8) | static_cast<unsigned char>(bytes[at + k]);
    return v;
  };
  return {word(16), word(20)};
}

}  // namespace

// diff --plot draws an antenna whose entry the file changes, one it brings and one whose entry
// it drops; the workspace stays as it was.
TEST(DiffCli, PlotDrawsTheInstalledAndTheFilesCurvesAsAPng) {
  DiffWorkspace w;
  const std::string before = w.Files();
  const std::string file = Fixture("diff_new.001");
  for (const char* name : {"DIFFB NONE", "DIFFD", "DIFFA"}) {
    SCOPED_TRACE(name);
    const std::string png = w.dir.File("diff.png");
    const CliRun r = w.Run({"diff", "--plot", name, file, "--png", png});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
    EXPECT_NE(r.out.find(png + ": the PCV of "), std::string::npos) << r.out;
    EXPECT_EQ(PngSize(testsupport::ReadFile(png)), std::make_pair(800u, 600u));
    std::filesystem::remove(png);
  }
  EXPECT_EQ(w.Files(), before);
}

TEST(DiffCli, PlotThatCannotDrawWritesNothing) {
  DiffWorkspace w;
  const std::string png = w.dir.File("none.png");
  const struct {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* says;
  } cases[] = {
      {"an antenna update file holds no curves",
       {"diff", "--plot", "DIFFB NONE", testsupport::SamplePath("Update.ini"), "--png", png},
       1,
       "is an antenna update file"},
      {"an antenna neither installed nor brought",
       {"diff", "--plot", "NOPE", Fixture("diff_new.001"), "--png", png},
       1,
       "no antenna named \"NOPE\""},
      {"an antenna without an entry on either side",
       {"diff", "--plot", "SOK600", Fixture("diff_new.001"), "--png", png},
       1,
       "has no PCV entry, neither installed nor after the import"},
      {"--plot without --png",
       {"diff", "--plot", "DIFFB NONE", Fixture("diff_new.001")},
       2,
       "--plot requires --png"},
      {"--plot with --json",
       {"diff", "--plot", "DIFFB NONE", Fixture("diff_new.001"), "--png", png, "--json"},
       2,
       "excludes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun r = w.Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << Describe(r);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(png));
  }
}
