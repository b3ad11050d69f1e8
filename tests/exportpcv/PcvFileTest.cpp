#include <gtest/gtest.h>

#include <algorithm>

#include "ExportFixture.h"
#include "exportpcv/PcvFile.h"
#include "importpcv/JsimImport.h"
#include "platform/Cp932.h"

using namespace exportpcv;
using namespace exportpcvtest;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// What a WritePcvFile call did, as one text that holds the message of a failure.
std::string Outcome(const platform::Result<PcvWrite>& r) {
  if (!r.ok()) return "failed: " + r.message();
  return *r == PcvWrite::kWritten ? "written" : "no entry";
}

// Tables holding one antenna (standard height 0.0345 m), its link and the worked entry.
struct PcvTables {
  model::AntennaTables t;
  model::AntennaRecord antenna = MakePcvAntenna(10003, "ABC-100", "ABC-100.pcv");

  PcvTables() {
    antenna.positions[0] = Position(0.1, 0.0345, 0.2, kBottom);
    t.antennas.push_back(antenna);
    t.links.push_back(LinkOf(antenna, "ABC-100"));
    t.jsimRecords.push_back(WorkedEntry());
    t.Slot(model::kSlotJsim) = WorkedJsimSlot();
  }
  model::JsimPcvRecord& Entry() { return t.jsimRecords[0]; }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

}  // namespace

TEST(PcvFile, WorkedExampleByteForByte) {
  TempDir stage;
  PcvTables f;
  ASSERT_EQ(Outcome(WritePcvFile(f.t, f.antenna, stage.Path().string())), "written");
  EXPECT_EQ(ReadFile(stage.File("ABC-100.pcv")), ReadFile(Data("worked_example_ABC-100.pcv")));
  EXPECT_EQ(static_cast<int>(f.antenna.freq), 2) << "L2 north offset 0.3";
  EXPECT_EQ(static_cast<int>(f.Entry().exported), 1);
  EXPECT_EQ(static_cast<int>(f.t.antennas[0].freq), 0) << "only the working copy changes";
}

// The same bytes from the entry and version slot that the real import of the example file
// leaves, so that the writer and the reader agree on where each field lies.
TEST(PcvFile, WorkedExampleAfterTheImportOfItsFile) {
  ExportWorkspace w;
  w.Open({}, {}, {});
  importpcv::ImportState st;
  const importpcv::ImportResult imported =
      importpcv::ImportJsimSilent(w.state, st, Data("worked_example.001"));
  ASSERT_TRUE(imported.ok()) << imported.message();
  ASSERT_EQ(w.state.antennas.size(), 1u);
  model::AntennaRecord antenna = w.state.antennas[0];

  // As imported, the standard height is 0: the up values are written unchanged.
  TempDir asImported;
  ASSERT_EQ(Outcome(WritePcvFile(w.state, antenna, asImported.Path().string())), "written");
  const std::vector<std::string> lines = Lines(ReadFile(asImported.File("ABC-100.pcv")));
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[4], "L1NominalOffset =         0.6  -0.4  64.3");
  EXPECT_EQ(lines[5], "L2NominalOffset =         0.3   0.2  60.1");

  TempDir stage;
  model::MeasurePosition standard = antenna.positions[antenna.standardPosition];
  standard.height = 0.0345;
  antenna.positions[antenna.standardPosition] = standard;
  ASSERT_EQ(Outcome(WritePcvFile(w.state, antenna, stage.Path().string())), "written");
  EXPECT_EQ(ReadFile(stage.File("ABC-100.pcv")), ReadFile(Data("worked_example_ABC-100.pcv")));
  EXPECT_EQ(static_cast<int>(antenna.freq), 2);
  ASSERT_EQ(w.state.jsimRecords.size(), 1u);
  EXPECT_EQ(static_cast<int>(w.state.jsimRecords[0].exported), 1);
}

TEST(PcvFile, FileNameFromThePcvTable) {
  struct Case {
    const char* pcvTable;
    const char* name;
    bool bFromComma;
  } cases[] = {
      {"ABC,1", "ABC.pcv", true},
      {"ABC.pcv", "ABC.pcv", false},
      {"JSIM0001,L1/L2", "JSIM0001.pcv", true},
      {"A,B,C", "A.pcv", true},
  };
  for (const Case& c : cases) {
    const PcvName name = PcvFileName(c.pcvTable);
    EXPECT_EQ(name.bFromComma, c.bFromComma) << c.pcvTable;
    EXPECT_EQ(name.strName, c.name) << c.pcvTable;
  }
}

TEST(PcvFile, OffsetsFrequencyAndColumns) {
  struct Case {
    const char* name;
    double l1North, l1East, l1Up, l2North, firstVariation;
    int line;  // 1-based line to check
    const char* text;
    int freq;
  } cases[] = {
      {"L2 north 0 makes one frequency", 0.6, -0.4, 64.3, 0.0, 0.0, 6,
       "L2NominalOffset =         0.0   0.2  25.6", 1},
      {"L2 north 0.1 makes two", 0.6, -0.4, 64.3, 0.1, 0.0, 6,
       "L2NominalOffset =         0.1   0.2  25.6", 2},
      {"L2 north -0.1 makes two", 0.6, -0.4, 64.3, -0.1, 0.0, 6,
       "L2NominalOffset =        -0.1   0.2  25.6", 2},
      {"zero L1 offsets stay zero whatever the height", 0.0, 0.0, 0.0, 0.3, 0.0, 5,
       "L1NominalOffset =         0.0   0.0   0.0", 2},
      {"a wide variation shifts its line by one column", 0.6, -0.4, 64.3, 0.3, -1234.5, 19,
       "-1234.5   0.5   1.0   1.4   1.7   1.9   2.0   1.9   1.7   1.4", 2},
  };
  for (const Case& c : cases) {
    TempDir stage;
    PcvTables f;
    f.Entry().l1[0] = c.l1North;
    f.Entry().l1[1] = c.l1East;
    f.Entry().l1[2] = c.l1Up;
    f.Entry().l2[0] = c.l2North;
    f.Entry().l1[3] = c.firstVariation;
    ASSERT_EQ(Outcome(WritePcvFile(f.t, f.antenna, stage.Path().string())), "written") << c.name;
    const std::vector<std::string> lines = Lines(ReadFile(stage.File("ABC-100.pcv")));
    ASSERT_EQ(lines.size(), 23u) << c.name;
    EXPECT_EQ(lines[static_cast<size_t>(c.line - 1)], c.text) << c.name;
    EXPECT_EQ(static_cast<int>(f.antenna.freq), c.freq) << c.name;
  }
}

TEST(PcvFile, EmptyJsimSlotLeavesTheHeaderValuesEmpty) {
  PcvTables f;
  const std::string text =
      FormatPcvFile(f.antenna, f.Entry(), model::ZeroRecord<model::VersionSlot>());
  EXPECT_EQ(Lines(text)[0], ";GSI converted from FILE= VERSION= LAST_UPDATE=");
}

TEST(PcvFile, NoLinkOrNoEntryWritesNothingAndChangesNothing) {
  struct Case {
    const char* name;
    void (*change)(PcvTables&);
  } cases[] = {
      {"link of another type", [](PcvTables& f) { f.t.links[0].type = 10004; }},
      {"link of another name", [](PcvTables& f) { f.t.links[0].rinexName[0] = 'X'; }},
      {"link naming no entry",
       [](PcvTables& f) { model::SetFieldText(f.Entry().jsimName, "OTHER"); }},
  };
  for (const Case& c : cases) {
    for (bool bIndexed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (bIndexed ? ", indexed" : ", walked"));
      TempDir stage;
      PcvTables f;
      f.antenna.freq = 0;
      c.change(f);
      const PcvIndex index(f.t);
      EXPECT_EQ(
          Outcome(WritePcvFile(f.t, f.antenna, stage.Path().string(), bIndexed ? &index : nullptr)),
          "no entry");
      EXPECT_TRUE(fs::is_empty(stage.Path()));
      EXPECT_EQ(static_cast<int>(f.antenna.freq), 0);
      EXPECT_EQ(static_cast<int>(f.Entry().exported), 0);
    }
  }
}

TEST(PcvFile, FirstLinkAndFirstEntryDecide) {
  for (bool bIndexed : {false, true}) {
    SCOPED_TRACE(bIndexed ? "indexed" : "walked");
    PcvTables f;
    // A first link of the same antenna that names no entry hides the second one.
    model::JsimLinkRecord first = f.t.links[0];
    model::SetFieldText(first.jsimName, "NO-ENTRY");
    f.t.links.insert(f.t.links.begin(), first);
    TempDir stage;
    PcvIndex index(f.t);
    EXPECT_EQ(
        Outcome(WritePcvFile(f.t, f.antenna, stage.Path().string(), bIndexed ? &index : nullptr)),
        "no entry");

    // Of two entries of one name the first is written and marked.
    f.t.links.erase(f.t.links.begin());
    model::JsimPcvRecord second = WorkedEntry();
    second.l2[0] = 0.0;
    f.t.jsimRecords.push_back(second);
    index = PcvIndex(f.t);
    EXPECT_EQ(
        Outcome(WritePcvFile(f.t, f.antenna, stage.Path().string(), bIndexed ? &index : nullptr)),
        "written");
    EXPECT_EQ(static_cast<int>(f.t.jsimRecords[0].exported), 1);
    EXPECT_EQ(static_cast<int>(f.t.jsimRecords[1].exported), 0);
    EXPECT_EQ(static_cast<int>(f.antenna.freq), 2);
  }
}

// Before, a file that could not be written still counted as exported.
TEST(PcvFile, FileThatCannotBeWrittenIsReportedAndNotMarked) {
  struct Case {
    const char* name;
    const char* pcvTable;
    bool bFolderIsFile;  // a regular file where the folder is expected
  } cases[] = {
      {"folder is a regular file", "ABC-100.pcv", true},
      {"name leading out of the folder", "../outside,L1", false},
      {"name with a folder in it", "sub/ABC.pcv", false},
  };
  for (const Case& c : cases) {
    TempDir d;
    const std::string folder = d.File("stage");
    if (c.bFolderIsFile) {
      testsupport::WriteFile(folder, "not a folder");
    } else {
      fs::create_directories(folder + "/sub");
    }
    PcvTables f;
    model::SetFieldText(f.antenna.pcvTable, c.pcvTable);
    const platform::Result<PcvWrite> result = WritePcvFile(f.t, f.antenna, folder);
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_FALSE(result.message().empty()) << c.name;
    EXPECT_EQ(static_cast<int>(f.Entry().exported), 0) << c.name;
    EXPECT_EQ(static_cast<int>(f.antenna.freq), 0) << c.name;
    EXPECT_FALSE(fs::exists(d.File("outside.pcv"))) << c.name;
    EXPECT_FALSE(fs::exists(folder + "/sub/ABC.pcv")) << c.name;
  }
}

namespace {

// One antenna of a naming case: its RINEX name, the entry it links to, its pcvTable and the
// height of its standard position; file is the PCV table file it must end up with.
struct NamedAntenna {
  std::string rinexName;
  std::string entry;
  std::string pcvTable;
  double height;
  std::string file;
};

// Tables of the antennas in the given order, each with its link; one entry per distinct entry
// name, each with offsets of its own so that no two entries' files are alike.
model::AntennaTables NamingTables(const std::vector<NamedAntenna>& antennas) {
  model::AntennaTables t;
  t.Slot(model::kSlotJsim) = WorkedJsimSlot();
  int type = 10001;
  for (const NamedAntenna& n : antennas) {
    model::AntennaRecord a = MakePcvAntenna(type++, n.rinexName, n.pcvTable);
    a.positions[0] = Position(0.1, n.height, 0.2, kBottom);
    t.antennas.push_back(a);
    t.links.push_back(LinkOf(a, n.entry));
    const bool bKnown = std::any_of(
        t.jsimRecords.begin(), t.jsimRecords.end(),
        [&](const model::JsimPcvRecord& e) { return model::FieldText(e.jsimName) == n.entry; });
    if (bKnown) continue;
    model::JsimPcvRecord e = WorkedEntry();
    model::SetFieldText(e.jsimName, n.entry);
    e.l1[0] = static_cast<double>(t.jsimRecords.size() + 1);
    t.jsimRecords.push_back(e);
  }
  return t;
}

const model::JsimPcvRecord& EntryOf(const model::AntennaTables& t, const std::string& name) {
  for (const model::JsimPcvRecord& e : t.jsimRecords) {
    if (model::FieldText(e.jsimName) == name) return e;
  }
  ADD_FAILURE() << "no entry " << name;
  return t.jsimRecords.front();
}

}  // namespace

// Before, names that the import's leaving out of "/" and "." (and its blanks written as "_")
// made equal gave one file: the antenna written last overwrote the other's corrections.
TEST(PcvFileNames, EveryAntennaGetsAFileHoldingExactlyItsCorrections) {
  const std::string so = "\x83\x5C";  // ソ
  // Built by appends: GCC 12 at -O3 warns falsely on "A" + std::string.
  std::string longStem = "A";
  for (int i = 0; i < 13; ++i) longStem += so;
  // 27 bytes: the "~2" of a 32-byte name cuts it after 12 characters
  struct Case {
    const char* name;
    std::vector<NamedAntenna> antennas;
    size_t warnings;
  } cases[] = {
      {"a dot left out: the unaltered name keeps the file",
       {{"ABC.1", "ABC.1", "ABC1.pcv", 0, "ABC1~2.pcv"},
        {"ABC1", "ABC1", "ABC1.pcv", 0, "ABC1.pcv"}},
       1},
      {"a blank written as underscore",
       {{"X Y", "X Y", "X_Y.pcv", 0, "X_Y~2.pcv"}, {"X_Y", "X_Y", "X_Y.pcv", 0, "X_Y.pcv"}},
       1},
      {"three names, the altered ones in the order of their entry names",
       {{"AB.1", "AB.1", "AB1.pcv", 0, "AB1~3.pcv"},
        {"A/B1", "A/B1", "AB1.pcv", 0, "AB1~2.pcv"},
        {"AB1", "AB1", "AB1.pcv", 0, "AB1.pcv"}},
       2},
      {"no unaltered name: the first entry name keeps it",
       {{"AB.", "AB.", "AB.pcv", 0, "AB~2.pcv"}, {"A.B", "A.B", "AB.pcv", 0, "AB.pcv"}},
       1},
      {"names differing only in letter case are one name",
       {{"abc1", "abc1", "abc1.pcv", 0, "abc1~2.pcv"}, {"ABC1", "ABC1", "ABC1.pcv", 0, "ABC1.pcv"}},
       1},
      {"a suffixed name claimed by another entry is passed over",
       {{"ABC.1", "ABC.1", "ABC1.pcv", 0, "ABC1~3.pcv"},
        {"ABC1~2", "ABC1~2", "ABC1~2.pcv", 0, "ABC1~2.pcv"},
        {"ABC1", "ABC1", "ABC1.pcv", 0, "ABC1.pcv"}},
       1},
      {"one entry at two standard heights: two files",
       {{"ANT-LOW", "ABC-100", "ABC-100.pcv", 0.0, "ABC-100~2.pcv"},
        {"ANT-HIGH", "ABC-100", "ABC-100.pcv", 0.0345, "ABC-100.pcv"}},
       1},
      {"one entry at one height: one shared file",
       {{"ANT-A", "ABC-100", "ABC-100.pcv", 0.0345, "ABC-100.pcv"},
        {"ANT-B", "ABC-100", "ABC-100.pcv", 0.0345, "ABC-100.pcv"}},
       0},
      {"the antenna list's own name is never a PCV table file's",
       {{"ODD", "ODD", "Antenna.ini", 0, "Antenna~2.ini"}},
       1},
      {"a long name is cut at a character to fit a pcvTable",
       {{"ENTRY-A", "ENTRY-A", longStem + ".pcv", 0, longStem + ".pcv"},
        {"ENTRY-B", "ENTRY-B", longStem + ".pcv", 0, longStem.substr(0, 25) + "~2.pcv"}},
       1},
      {"0x5C second bytes and no collision: names unchanged",
       {{"ANT" + so, "ANT" + so, "ANT" + so + ".pcv", 0, "ANT" + so + ".pcv"},
        {"ANT", "ANT", "ANT.pcv", 0, "ANT.pcv"}},
       0},
  };
  for (const Case& c : cases) {
    // The names may not depend on the order of the antennas: each case runs both ways.
    for (bool bReversed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (bReversed ? ", antennas reversed" : ""));
      std::vector<NamedAntenna> antennas = c.antennas;
      if (bReversed) std::reverse(antennas.begin(), antennas.end());
      model::AntennaTables t = NamingTables(antennas);
      const PcvIndex index(t);
      EXPECT_EQ(index.FileNames().Warnings().size(), c.warnings);
      TempDir stage;
      std::vector<std::string> written;
      for (size_t i = 0; i < antennas.size(); ++i) {
        model::AntennaRecord copy = t.antennas[i];
        ASSERT_EQ(Outcome(WritePcvFile(t, copy, stage.Path().string(), &index)), "written");
        // The antenna.ini section is written from the copy: its pcvTable names the file.
        const std::string file = PcvFileName(model::FieldText(copy.pcvTable)).strName;
        EXPECT_EQ(file, antennas[i].file) << antennas[i].rinexName;
        written.push_back(file);
      }
      // Read back only after all are written: a later file must not have replaced one.
      for (size_t i = 0; i < antennas.size(); ++i) {
        EXPECT_EQ(
            ReadFile(stage.File(written[i])),
            FormatPcvFile(t.antennas[i], EntryOf(t, antennas[i].entry), t.Slot(model::kSlotJsim)))
            << antennas[i].rinexName << " in " << written[i];
        EXPECT_EQ(model::FieldText(t.antennas[i].pcvTable), antennas[i].pcvTable)
            << "the tables keep their pcvTable";
      }
    }
  }
}

TEST(PcvFileNames, WarningNamesBothAntennasAndTheNewNameInUtf8) {
  const std::string so = "\x83\x5C";  // ソ
  model::AntennaTables t =
      NamingTables({{"A" + so + ".1", "A" + so + ".1", "A" + so + "1.pcv", 0, ""},
                    {"A" + so + "1", "A" + so + "1", "A" + so + "1.pcv", 0, ""}});
  const PcvIndex index(t);
  ASSERT_EQ(index.FileNames().Warnings().size(), 1u);
  EXPECT_EQ(index.FileNames().Warnings()[0],
            "the PCV table file of Aソ.1 is written as Aソ1~2.pcv: Aソ1.pcv holds the corrections "
            "of Aソ1");
}

// Before, any 0x5C byte was refused, also the second byte of ソ: the whole export failed.
TEST(PcvFile, NamesWithSecondBytes5CAreWrittenAndRefusalsAreShownInUtf8) {
  struct Case {
    const char* name;
    std::string pcvTable;
    bool bFolderIsFile;
    const char* file;   // written, or nullptr
    const char* error;  // UTF-8 text the error holds, or nullptr
  } cases[] = {
      {"ソ表予", "A\x83\x5C\x95\x5C\x97\x5C.pcv", false, "A\x83\x5C\x95\x5C\x97\x5C.pcv", nullptr},
      {"backslash of its own after ソ",
       "A\x83\x5C\x5C"
       "B.pcv",
       false, nullptr, "its name \"Aソ\\B.pcv\" is not a plain file name"},
      {"folder that cannot be written", "\x83\x5C.pcv", true, nullptr,
       "cannot write the PCV table file ソ.pcv of ABC-100 in "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    const std::string folder = d.File("stage");
    if (c.bFolderIsFile) {
      testsupport::WriteFile(folder, "not a folder");
    } else {
      fs::create_directories(folder);
    }
    PcvTables f;
    model::SetFieldText(f.antenna.pcvTable, c.pcvTable);
    model::SetFieldText(f.t.antennas[0].pcvTable, c.pcvTable);
    const platform::Result<PcvWrite> result = WritePcvFile(f.t, f.antenna, folder);
    if (c.file != nullptr) {
      EXPECT_EQ(Outcome(result), "written");
      EXPECT_EQ(ReadFile(folder + "/" + c.file),
                FormatPcvFile(f.antenna, f.Entry(), f.t.Slot(model::kSlotJsim)));
      continue;
    }
    ASSERT_FALSE(result.ok());
    const std::string& error = result.message();
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_TRUE(platform::Utf8ToCp932(error).ok()) << "not UTF-8: " << error;
    EXPECT_EQ(static_cast<int>(f.Entry().exported), 0);
  }
}
