#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ImportFixture.h"
#include "import/JsimImport.h"
#include "import/UpdateIniImport.h"
#include "model/AntennaStore.h"

using namespace importpcv;
using importtest::Fixture;
using importtest::ImportWorkspace;

namespace {

using ImportCall =
    std::function<ImportResult(ImportWorkspace&, host::IFileDialog&, host::IMessageBox&)>;

}  // namespace

// Before, a version file that could not be written after the store had taken the import was
// shown as "the antenna data could not be saved", followed by a text saying they were.
TEST(ImportOutcome, VersionFileFailingAfterTheSaveSaysTheImportFinished) {
  struct Case {
    const char* name;
    const char* file;
    ImportCall run;
  } cases[] = {
      {"phase-characteristic file", "worked_example.001",
       [](ImportWorkspace& w, host::IFileDialog& d, host::IMessageBox& b) {
         return ImportJsim(w.state, w.st, d, b);
       }},
      {"antenna update file", "update_groups.ini",
       [](ImportWorkspace& w, host::IFileDialog& d, host::IMessageBox& b) {
         return ImportUpdateIni(w.state, w.st, d, b);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportWorkspace w;
    // A folder where the version file belongs: the store saves, the version file cannot follow.
    const std::string imd = model::VersionFilePath(w.state.m_ws);
    std::filesystem::remove(imd);
    std::filesystem::create_directory(imd);
    host::ScriptedFileDialog dialog;
    dialog.Choose(Fixture(c.file));
    host::ScriptedMessageBox box;
    box.Answer(host::IDOK);

    const ImportResult r = c.run(w, dialog, box);

    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(importtest::FailedAt(r, ImportError::kNotSaved));
    EXPECT_EQ(w.state.m_dwDirty, 0u) << "the store took every change";
    ASSERT_EQ(box.Boxes().size(), 2u);
    const host::ScriptedMessageBox::Shown& last = box.Boxes()[1];
    EXPECT_EQ(last.text.rfind("データ取り込みが終了しました！\n", 0), 0u) << last.text;
    EXPECT_NE(last.text.find("were saved"), std::string::npos) << last.text;
    EXPECT_EQ(last.text.find("保存できませんでした"), std::string::npos) << last.text;
    EXPECT_EQ(last.flags, host::MB_OK | host::MB_ICONEXCLAMATION);
    EXPECT_FALSE(w.Reloaded().m_pAntennas.empty());
  }
}
