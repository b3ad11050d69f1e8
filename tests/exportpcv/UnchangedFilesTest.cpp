// A repeated export leaves the files the custom folder already holds byte for byte as they are:
// on both paths, the same file (inode) with its time, while a changed file is replaced and every
// entry is marked all the same.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "ExportFixture.h"
#include "exportpcv/ExportCommand.h"
#include "exportpcv/ExportFileIo.h"

using namespace exportpcv;
using namespace exportpcvtest;
using testsupport::ReadFile;

namespace {

class NoBoxes : public host::IMessageBox {
 public:
  int Show(const std::string&, unsigned) override { return host::IDOK; }
};

// The identity of a file as a reader of the folder sees it: the same file, unchanged.
struct FileId {
  ino_t ino = 0;
  int64_t mtimeSec = 0;
  int64_t mtimeNsec = 0;
  bool operator==(const FileId&) const = default;
};

std::map<std::string, FileId> Ids(const std::string& folder) {
  std::map<std::string, FileId> ids;
  for (const std::string& name : ExportWorkspace::Names(folder)) {
    struct stat st {};
    if (lstat((folder + "/" + name).c_str(), &st) != 0) continue;
    ids[name] = {st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
  }
  return ids;
}

int ExportedMark(const model::AntCorrState& s, const char* jsimName) {
  for (const auto& e : s.jsimRecords) {
    if (model::FieldText(e.jsimName) == jsimName) return e.exported;
  }
  return -1;
}

// Two imported antennas with their entries and the vendor antenna of type 7 (three vendor
// table files).
void OpenTwo(ExportWorkspace& w) {
  const model::AntennaRecord abc = MakePcvAntenna(10003, "ABC-100", "ABC-100.pcv");
  const model::AntennaRecord def = MakePcvAntenna(10004, "DEF-200", "DEF-200.pcv");
  model::AntennaRecord vendor = MakeAntenna(7, "KVNGA10", "old GA10", "Korvane");
  model::SetFieldText(vendor.charCode, "KA");
  model::JsimPcvRecord second = WorkedEntry();
  model::SetFieldText(second.jsimName, "DEF-200");
  second.serial = 2;
  w.Open({abc, def, vendor}, {LinkOf(abc, "ABC-100"), LinkOf(def, "DEF-200")},
         {WorkedEntry(), second});
}

}  // namespace

TEST(UnchangedFiles, RepeatedExportKeepsTheSameFilesAndReplacesChangedOnes) {
  struct Case {
    const char* name;
    bool bLegacy;
  };
  const Case cases[] = {{"direct into the next content", true},
                        {"staged through the helper", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExportWorkspace w(c.bLegacy);
    // On the staged path the launcher records what the helper was given.
    const std::string listing = w.root + "/staged.txt";
    if (!c.bLegacy) {
      w.HostSettings(
          false, w.Script("launcher.sh", "LC_ALL=C ls -A \"$2\" > '" + listing + "'\nexec \"$@\""));
    }
    OpenTwo(w);
    NoBoxes mb;
    const auto exported = ExportPcv(w.state, w.progress);
    ASSERT_TRUE(exported.ok()) << exported.message();
    const std::map<std::string, FileId> first = Ids(w.Custom());
    ASSERT_EQ(first.size(), 6u) << "two PCV tables, three vendor files, antenna.ini";
    const std::string abcBefore = ReadFile(w.Custom() + "/ABC-100.pcv");
    const std::string defBefore = ReadFile(w.Custom() + "/DEF-200.pcv");

    // One entry changes; both marks are cleared so that the second export must set them again.
    for (model::JsimPcvRecord& e : w.state.jsimRecords) {
      e.exported = 0;
      if (model::FieldText(e.jsimName) == "DEF-200") e.l1[3] += 1.5;
    }
    w.state.dirty |= model::kDirtyJsim;
    const auto again = ExportPcv(w.state, w.progress);
    ASSERT_TRUE(again.ok()) << again.message();
    const std::map<std::string, FileId> second = Ids(w.Custom());

    for (const char* kept : {"ABC-100.pcv", "DEF0007.tbl", "NGS0007.tbl", "ka.bmp"}) {
      EXPECT_EQ(second.at(kept), first.at(kept)) << kept << " is the same file, untouched";
    }
    EXPECT_EQ(ReadFile(w.Custom() + "/ABC-100.pcv"), abcBefore);
    EXPECT_NE(second.at("DEF-200.pcv").ino, first.at("DEF-200.pcv").ino) << "replaced";
    EXPECT_NE(ReadFile(w.Custom() + "/DEF-200.pcv"), defBefore);
    EXPECT_EQ(ExportWorkspace::Names(w.root + "/Vendor/Shared"),
              (std::vector<std::string>{"Config", "CustomConfig"}));

    const model::AntCorrState stored = w.Reloaded();
    EXPECT_EQ(ExportedMark(stored, "ABC-100"), 1) << "a kept file still counts as exported";
    EXPECT_EQ(ExportedMark(stored, "DEF-200"), 1);
    EXPECT_EQ(ExportedMark(w.state, "ABC-100"), 1);
    EXPECT_EQ(w.state.dirty, 0u);
    if (!c.bLegacy) {
      // Before, an antenna.ini of the same bytes went along and replaced the folder's.
      EXPECT_EQ(ReadFile(listing), "DEF-200.pcv\n") << "only what changed was staged";
    }
  }
}
