// The command line leaves the store as the window would: its changing commands sort the
// antenna table by name where the window's list refill sorts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "importpcv/ImportState.h"
#include "importpcv/JsimImport.h"
#include "importpcv/UpdateIniImport.h"
#include "model/AntennaStore.h"
#include "model/ConfigFolders.h"
#include "model/FixedText.h"
#include "model/SortAntennas.h"
#include "support/FixturePaths.h"
#include "support/Programs.h"
#include "support/Records.h"
#include "support/Workspace.h"

namespace {

using testsupport::Records;

constexpr int kAntennaType = 10000;

std::string Describe(const testsupport::CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

// The names of the stored antennas, in stored order.
std::vector<std::string> AntennaNames(const Records& records) {
  std::vector<std::string> names;
  for (const auto& [type, bytes] : records) {
    if (type != kAntennaType) continue;
    model::AntennaRecord a;
    std::memcpy(&a, bytes.data(), sizeof a);
    names.emplace_back(model::FieldText(a.rinexName));
  }
  return names;
}

// Rewrites the store at path with its antennas in reverse order, the rest as it was.
void ReverseAntennas(const std::string& path) {
  Records records = testsupport::StoreRecords(path);
  std::vector<size_t> at;
  for (size_t k = 0; k < records.size(); ++k) {
    if (records[k].first == kAntennaType) at.push_back(k);
  }
  for (size_t a = 0, b = at.size(); a + 1 < b; ++a, --b) {
    std::swap(records[at[a]], records[at[b - 1]]);
  }
  std::filesystem::remove(path);
  testsupport::StoreContent content;
  content.records = records;
  testsupport::MakeStore(path, content);
}

// A demo workspace whose working and pristine stores hold their antennas out of name order.
struct ReversedWorkspace : testsupport::ProgramWorkspace {
  ReversedWorkspace() {
    ReverseAntennas(Store());
    ReverseAntennas(root + "/SystemData/SysJkn/GpsAntenna.mdb");
  }
};

// The main window opened on root: folders found, working store loaded, its first fill sorted.
struct Window {
  model::AntCorrState s;
  importpcv::ImportState st;

  explicit Window(const std::string& root) {
    s.ws.root = root;
    static_cast<void>(model::InitConfigPaths(s));
    loaded = model::LoadStore(s, model::StoreSource::Working).ok();
    model::SortAntennasByName(s.antennas);
  }
  bool loaded = false;
};

struct CommandCase {
  const char* name;
  std::vector<const char*> commands;  // each run as its own program, and as its own window
};

class SortedRefillCli : public testing::TestWithParam<CommandCase> {};

// Before, the command line saved the table in the order it was loaded, the window in name
// order: the same import left two different stores.
TEST_P(SortedRefillCli, SavesWhatTheWindowSaves) {
  ReversedWorkspace byCli;
  ReversedWorkspace byWindow;
  const std::vector<std::string> reversed = AntennaNames(testsupport::StoreRecords(byCli.Store()));
  ASSERT_FALSE(std::is_sorted(reversed.begin(), reversed.end()));

  for (const char* command : GetParam().commands) {
    const std::string c = command;
    std::vector<std::string> args = {"--root", byCli.root, c};
    if (c == "import-jsim") args.push_back(testsupport::SamplePath("JSIM_ANT.001"));
    if (c == "import-update") args.push_back(testsupport::SamplePath("Update.ini"));
    const testsupport::CliRun run = testsupport::RunCli(args);
    ASSERT_EQ(run.exitCode, 0) << c << "\n" << Describe(run);

    if (c == "restore") {
      // The restore: the data as installed, the sorted fill, everything marked, the save.
      model::AntCorrState s;
      s.ws.root = byWindow.root;
      static_cast<void>(model::InitConfigPaths(s));
      ASSERT_TRUE(model::LoadStore(s, model::StoreSource::Pristine).ok());
      model::SortAntennasByName(s.antennas);
      s.dirty |= model::kDirtyAll;
      ASSERT_TRUE(model::SaveStore(s, "OnEditRestore").ok());
      continue;
    }
    Window w(byWindow.root);
    ASSERT_TRUE(w.loaded) << c;
    const importpcv::ImportResult r =
        c == "import-jsim"
            ? importpcv::ImportJsimSilent(w.s, w.st, testsupport::SamplePath("JSIM_ANT.001"))
            : importpcv::ImportUpdateIniSilent(w.s, w.st, testsupport::SamplePath("Update.ini"));
    ASSERT_TRUE(r.ok()) << c << ": " << r.message();
  }

  const Records cli = testsupport::StoreRecords(byCli.Store());
  EXPECT_TRUE(testsupport::SameRecords(cli, testsupport::StoreRecords(byWindow.Store())));
  // The antennas that were there before the commands now stand in name order.
  const std::vector<std::string> names = AntennaNames(cli);
  ASSERT_GE(names.size(), reversed.size());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.begin() + static_cast<long>(reversed.size())));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SortedRefillCli,
    testing::Values(CommandCase{"import_jsim", {"import-jsim"}},
                    CommandCase{"import_update", {"import-update"}},
                    CommandCase{"both_imports", {"import-jsim", "import-update"}},
                    CommandCase{"restore", {"restore"}},
                    CommandCase{"imports_then_restore",
                                {"import-jsim", "import-update", "restore"}}),
    [](const testing::TestParamInfo<CommandCase>& row) { return std::string(row.param.name); });

}  // namespace
