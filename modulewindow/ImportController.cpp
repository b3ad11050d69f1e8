#include "modulewindow/ImportController.h"

#include <optional>
#include <string>
#include <utility>

#include "importpcv/ImportDiff.h"
#include "importpcv/ImportWarning.h"
#include "importpcv/JsimImport.h"
#include "importpcv/JsimReader.h"
#include "importpcv/UpdateIniImport.h"
#include "model/ChangeNote.h"
#include "model/SortAntennas.h"
#include "modulewindow/ImportPicture.h"

namespace modulewindow {

namespace {

using importpcv::ImportResult;

// What the flow needs of one kind of file.
template <class File>
struct ImportKind {
  // The file dialog.
  const char* defaultExt;
  const char* initialFile;
  const char* filter;
  unsigned dialogFlags;
  std::string importpcv::ImportState::*chosen;  // where the window keeps the path chosen last
  // The engine's steps.
  platform::Result<File> (*read)(const std::string& path);
  platform::Result<> (*check)(const std::string& path, const File& file);
  importpcv::ImportDiff (*diff)(const File& file, const model::AntennaTables& t);
  ImportResult (*apply)(model::AntCorrState& s, File file);  // puts into the tables and saves
  // The picture beside the question (PNG bytes, empty for none); nullptr: the kind has none.
  std::string (*picture)(const File& file, const model::AntennaTables& t);
  // The window's texts: the question, the words above the reason of a refusal and above the
  // reason a file could not be read.
  const char* question;
  const char* refused;
  const char* unreadable;
  model::ListOrder order;  // of the antenna table once the file is in
  const char* command;     // the change as the history names it
};

constexpr ImportKind<importpcv::JsimFile> kJsim = {
    "001",
    "JSIM_ANT.001",
    "位相特性ﾌｧｲﾙ(*.001)|*.001|すべてのﾌｧｲﾙ(*.*)|*.*||",
    host::OFN_HIDEREADONLY | host::OFN_PATHMUSTEXIST,
    &importpcv::ImportState::pcvFilePath,
    importpcv::ReadJsimFile,
    importpcv::CheckJsimFile,
    importpcv::DiffJsimFile,
    [](model::AntCorrState& s, importpcv::JsimFile file) {
      return importpcv::LinkMergeSave(s, importpcv::ApplyJsimFile(std::move(file), s),
                                      "InpPcvFile-1", importpcv::ImportMode::kSave);
    },
    LargestChangePicture,
    "位相特性ファイルを取り込みます。よろしいですか？",
    "位相特性ファイルの取り込みを中止しました。\nアンテナデータは変更されていません。\n\n",
    "",
    model::ListOrder::kByName,
    "window import-jsim",
};

constexpr ImportKind<importpcv::UpdateIniFile> kUpdateIni = {
    "ini",
    "Update.ini",
    "更新ﾃﾞｰﾀﾌｧｲﾙ(*.ini)|*.ini|すべてのﾌｧｲﾙ(*.*)|*.*||",
    host::OFN_HIDEREADONLY | host::OFN_PATHMUSTEXIST | host::OFN_EXPLORER,
    &importpcv::ImportState::updateIniPath,
    importpcv::ReadUpdateIni,
    importpcv::CheckUpdateIni,
    importpcv::DiffUpdateIni,
    [](model::AntCorrState& s, importpcv::UpdateIniFile file) {
      return importpcv::LinkAndSave(s, importpcv::ApplyUpdateIni(std::move(file), s),
                                    "InpIniFile-1", importpcv::ImportMode::kSave);
    },
    nullptr,
    "更新データファイルからアンテナ情報を読み込みます。\nよろしいですか？",
    "更新データファイルの取り込みを中止しました。\nアンテナデータは変更されていません。\n\n",
    "更新データファイルを読み込めませんでした。\n",
    model::ListOrder::kTableOrder,
    "window import-update",
};

// The details of a box: the warnings as ShownWarnings gives them, one a line; empty when none.
std::string WarningDetails(const std::vector<importpcv::ImportWarning>& warnings) {
  return host::JoinDetails(importpcv::ShownWarnings(warnings));
}

// The outcome of the save that followed the read: r finished, or failed with kNotSaved. When
// the save failed after its commit (nothing left unsaved, only the version file not written),
// the data were saved, and the box says so instead of claiming that they were not.
void ShowOutcome(const model::AntCorrState& s, const ImportResult& r, host::IMessageBox& box) {
  constexpr const char* kFinished = "データ取り込みが終了しました！";
  // The read's warnings hold as much after a failed save as after a finished one.
  const std::string details = WarningDetails(r ? r->warnings : r.error().code.read.warnings);
  if (r.ok()) {
    box.ShowDetails(kFinished, details, host::MB_OK);
  } else if (s.dirty == 0) {
    box.ShowDetails(std::string(kFinished) + "\n" + r.message(), details,
                    host::MB_OK | host::MB_ICONEXCLAMATION);
  } else {
    box.ShowDetails("アンテナデータを保存できませんでした。\n" + r.message(), details,
                    host::MB_OK | host::MB_ICONSTOP);
  }
}

template <class File>
ImportResult RunImport(const ImportKind<File>& kind, model::AntCorrState& s,
                       importpcv::ImportState& st, host::IFileDialog& dialog,
                       host::IMessageBox& box, const std::function<void()>& refill) {
  std::string& path = st.*kind.chosen;
  path.clear();
  host::FileDialogSettings settings;
  settings.defaultExt = kind.defaultExt;
  settings.initialFile = kind.initialFile;
  settings.filter = kind.filter;
  settings.flags = kind.dialogFlags;
  const std::optional<std::string> chosen = dialog.ChooseOpenFile(settings);
  if (!chosen || chosen->empty()) return importpcv::CancelledImport();
  path = *chosen;

  // Reading touches no table.
  platform::Result<File> file = kind.read(path);
  if (file) {
    if (const platform::Result<> checked = kind.check(path, *file); !checked) {
      box.ShowDetails(kind.refused + checked.message(), WarningDetails(file->warnings),
                      host::MB_OK | host::MB_ICONSTOP);
      return importpcv::RefusedFile(importpcv::ReadReport(*file), checked.message());
    }
  }
  const std::string details = file ? host::JoinDetails(importpcv::DiffSummaryLines(
                                         path, kind.diff(*file, s), importpcv::kDiffItemsInBox))
                                   : std::string();
  const std::string picture = file && kind.picture ? kind.picture(*file, s) : std::string();
  if (box.ShowDetailsAndPicture(kind.question, details, picture,
                                host::MB_OKCANCEL | host::MB_ICONQUESTION) != host::IDOK) {
    return importpcv::CancelledImport();
  }
  // A file that cannot be read is told after the question, as always.
  if (!file) {
    ImportResult r = importpcv::UnreadableFile(std::move(file).error().message);
    box.Show(kind.unreadable + r.message(), host::MB_OK | host::MB_ICONSTOP);
    return r;
  }
  s.changeNotes.push_back(model::NoteFileChange(kind.command, path));
  ImportResult r = kind.apply(s, std::move(file).value());
  ShowOutcome(s, r, box);
  // Records were added or changed, saved or not: no row may keep pointing at a moved one.
  if (kind.order == model::ListOrder::kByName) model::SortAntennasByName(s.antennas);
  if (refill) refill();
  return r;
}

}  // namespace

ImportResult ImportJsim(model::AntCorrState& s, importpcv::ImportState& st,
                        host::IFileDialog& dialog, host::IMessageBox& box,
                        const std::function<void()>& refill) {
  return RunImport(kJsim, s, st, dialog, box, refill);
}

ImportResult ImportUpdateIni(model::AntCorrState& s, importpcv::ImportState& st,
                             host::IFileDialog& dialog, host::IMessageBox& box,
                             const std::function<void()>& refill) {
  return RunImport(kUpdateIni, s, st, dialog, box, refill);
}

}  // namespace modulewindow
