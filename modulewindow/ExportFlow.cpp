/*
 * Wraps the engine's export in its dialogue with the user. RunExport lets AskExport settle the
 * matter beforehand; if that gives no result, it runs ExportPcv and passes the outcome to
 * TellExport. The caller gets the same kind of result whichever of them ended the run.
 */
#include "modulewindow/ExportFlow.h"

#include <string>

namespace modulewindow {

namespace {

constexpr const char* kMsgNoData = "エクスポートするデータが存在しません。";
constexpr const char* kMsgConfirm = "位相特性情報を出力します。\nよろしいですか？";
constexpr const char* kMsgInterrupted =
    "データ出力が中断されました。\n再度、位相特性情報を出力してください。";
constexpr const char* kMsgFailed =
    "データ出力に失敗しました。\nカスタムフォルダへのアクセス許可を確認してください。\n\n[";
constexpr const char* kMsgFinished = "データ出力が終了しました！";

}  // namespace

// An empty optional means go on with the export; a value is the final result, whose message, if it
// has one, has already been shown.
std::optional<ExportResult> AskExport(const model::AntCorrState& s, host::IMessageBox& mb) {
  using exportpcv::ExportCode;
  // When vendorPresent is not 1, neither box here appears and the engine is left to give its own
  // result.
  if (s.vendorPresent == 1 && !exportpcv::HasExportData(s)) {
    mb.Show(kMsgNoData, host::MB_OK | host::MB_ICONEXCLAMATION);
    return ExportResult(platform::Fail(ExportCode::kNoData, std::string()));
  }
  if (s.vendorPresent == 1 &&
      mb.Show(kMsgConfirm, host::MB_OKCANCEL | host::MB_ICONQUESTION) != host::IDOK) {
    // A cancel is returned as a success value with the outcome kCancelled, so callers must look at
    // the outcome and not just test the result.
    return ExportResult(exportpcv::ExportDone{exportpcv::ExportOutcome::kCancelled, {}, {}});
  }
  return std::nullopt;
}

void TellExport(const ExportResult& r, const model::AntCorrState& s, host::IMessageBox& mb) {
  using exportpcv::ExportCode;
  if (r) {
    // A cancel does not get this far from RunExport, which returns it early, so no finished
    // message follows it.
    mb.ShowDetails(kMsgFinished, host::JoinDetails(r->warnings, host::kDetailLinesInBox),
                   host::MB_OK);
    return;
  }
  switch (r.code()) {
    case ExportCode::kNoData:
      mb.Show(kMsgNoData, host::MB_OK | host::MB_ICONEXCLAMATION);
      break;
    case ExportCode::kNotStarted:
      mb.Show(kMsgInterrupted, host::MB_OK | host::MB_ICONEXCLAMATION);
      break;
    case ExportCode::kFailed:
      // The box's own text names the folder; its details say what failed there and why.
      mb.ShowDetails(std::string(kMsgFailed) + s.customDir + "]", r.message(),
                     host::MB_OK | host::MB_ICONSTOP);
      break;
    case ExportCode::kNotInstalled:
      // The window checks for the office software before; the engine says it without a box.
      break;
  }
}

ExportResult RunExport(model::AntCorrState& s, host::IMessageBox& mb, host::IProgress& progress) {
  if (std::optional<ExportResult> early = AskExport(s, mb)) return std::move(*early);
  ExportResult r = exportpcv::ExportPcv(s, progress);
  TellExport(r, s, mb);
  return r;
}

}  // namespace modulewindow
