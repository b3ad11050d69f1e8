/*
 * Puts the data update's questions and results into message boxes. AskDataUpdate turns the gate
 * into a go or no-go, and ApplyDataUpdateAndTell runs the engine and shows either the finished
 * message or, through TellStop, the message of the stop. The stop messages are put together from
 * the cause, the store or folder concerned and StateMessage, which tells the user how far the
 * update came. The stop texts read the state after the engine has returned, so they show the
 * versions the slots hold by then.
 */
#include "modulewindow/DataUpdateFlow.h"

#include <cstring>
#include <string>

#include "model/FixedText.h"
#include "platform/Cp932.h"

namespace modulewindow {

namespace {

using update::DataUpdateLanded;
using update::DataUpdateStop;
using update::DataUpdateStopKind;

constexpr const char* kNotInstalledExport =
    "ＱＦＳ/ＱＤＳがインストールされていません。\nエクスポートを中止します。";
constexpr const char* kNotInstalledStopped =
    "ＱＦＳ/ＱＤＳがインストールされていません。\n処理を中断しました。";
constexpr const char* kNoDataToExport = "エクスポートするデータが存在しません。";
constexpr const char* kExportInterrupted =
    "データ出力が中断されました。\n再度、位相特性情報を出力してください。";
constexpr const char* kExportFailed =
    "データ出力に失敗しました。\nカスタムフォルダへのアクセス許可を確認してください。\n\n[";
constexpr const char* kNotSavedStop =
    "「位相特性データ」「アンテナ更新データ」の更新を中止しました。\nアンテナデータを保存できませ"
    "んでした。\n\n[";

// The version of slot kind as installed, as the messages show it.
std::string VersionShown(const model::AntCorrState& s, int kind) {
  // The version is stored in CP932 and the messages are UTF-8, so it is converted before it is
  // joined to them. An empty version is replaced so that the message does not show bare brackets.
  const std::string utf8 = platform::Cp932ToUtf8(model::FieldText(s.Slot(kind).version));
  return utf8.empty() ? std::string("(no version)") : utf8;
}

// What a stop leaves in the workspace, by how far the update came.
std::string StateMessage(DataUpdateLanded landed, const model::AntCorrState& s) {
  const std::string antUpdate =
      "「アンテナ更新データ」(" + VersionShown(s, model::kSlotUpdate) + ")";
  const std::string jsim = "「位相特性データ」(" + VersionShown(s, model::kSlotJsim) + ")";
  constexpr const char* kReset =
      "アンテナデータは既にインストール時のデータに戻されています（それまでの変更は失われまし"
      "た）。\n";
  constexpr const char* kRerun = "\n原因を取り除いてから「更新」をもう一度実行すると復旧します。";
  // Without a default case, a compiler that warns about switches can point out an enumerator added
  // later; the return after the switch covers a value that matches no case.
  switch (landed) {
    case DataUpdateLanded::kNothing:
      return "アンテナデータは変更されていません。";
    // From here on each text starts with kReset, because the earlier changes are lost as soon as
    // the reset has landed, and ends with the advice to run the update again.
    case DataUpdateLanded::kReset:
      return std::string(kReset) + "ダウンロードしたデータは取り込まれていません。" + kRerun;
    case DataUpdateLanded::kUpdate:
      return std::string(kReset) + antUpdate +
             "は取り込まれましたが、「位相特性データ」は取り込ま" + "れていません。" + kRerun;
    case DataUpdateLanded::kBoth:
      return std::string(kReset) + antUpdate + "と" + jsim +
             "は取り込まれましたが、カスタムフォルダへは出力されていません。" + kRerun;
  }
  return "";
}

// The stop message of the export (stop.kind kVendorAbsent or kExportFailed), with what the
// update had done before it.
void TellExportStop(const DataUpdateStop& stop, const model::AntCorrState& s,
                    host::IMessageBox& box) {
  // Fixed to kBoth instead of stop.landed, as that text is the one saying both data sets are in
  // but nothing was written to the custom folder.
  const std::string state = "\n\n" + StateMessage(DataUpdateLanded::kBoth, s);
  if (stop.kind == DataUpdateStopKind::kVendorAbsent) {
    // Two boxes follow each other: the first gives the reason the export is refused, the second
    // says that processing was broken off and carries the state.
    box.Show(kNotInstalledExport, host::MB_OK | host::MB_ICONEXCLAMATION);
    box.Show(kNotInstalledStopped + state, host::MB_OK | host::MB_ICONEXCLAMATION);
    return;
  }
  switch (stop.exportCode) {
    case exportpcv::ExportCode::kNoData:
      box.Show(kNoDataToExport + state, host::MB_OK | host::MB_ICONEXCLAMATION);
      return;
    case exportpcv::ExportCode::kNotStarted:
      box.Show(kExportInterrupted + state, host::MB_OK | host::MB_ICONEXCLAMATION);
      return;
    case exportpcv::ExportCode::kFailed: {
      // The folder is held in CP932; the message is UTF-8.
      std::string text(kExportFailed);
      // strnlen bounds the read to the array, so a folder name that fills customDir without a
      // terminator does not run past it.
      text += platform::Cp932ToUtf8(
          std::string(s.customDir, ::strnlen(s.customDir, sizeof s.customDir)));
      // Closes the bracket that kExportFailed ends with: the folder /data/pcv is shown as
      // [/data/pcv].
      text += "]";
      box.Show(text + state, host::MB_OK | host::MB_ICONSTOP);
      return;
    }
    case exportpcv::ExportCode::kNotInstalled:
      box.Show(kNotInstalledStopped + state, host::MB_OK | host::MB_ICONEXCLAMATION);
      return;
  }
}

void TellStop(const DataUpdateStop& stop, const model::AntCorrState& s, host::IMessageBox& box) {
  switch (stop.kind) {
    case DataUpdateStopKind::kUnreadable: {
      // Any step other than kJsimDownload is named as the antenna update data, the same split
      // TellDownloadFailed makes.
      const char* item = stop.step == update::DataUpdateStep::kJsimDownload
                             ? "「位相特性データ」"
                             : "「アンテナ更新データ」";
      box.Show(std::string(kReadingAbandoned) + "\nダウンロードした" + item +
                   "を取り込めないため、アンテナデータは変更されていません。\n\n" + stop.strCause,
               host::MB_OK | host::MB_ICONEXCLAMATION);
      return;
    }
    case DataUpdateStopKind::kNotSaved:
      // strStore goes inside the bracket opened at the end of kNotSavedStop. The state is added
      // only when bReloaded is set, as StateMessage quotes versions from s; otherwise the text
      // ends at the bracket.
      box.Show(kNotSavedStop + stop.strStore + "]" +
                   (stop.bReloaded ? "\n\n" + StateMessage(stop.landed, s) : ""),
               host::MB_OK | host::MB_ICONSTOP);
      return;
    case DataUpdateStopKind::kImportFailed:
      box.Show(std::string(kReadingAbandoned) + "\n\n" + StateMessage(stop.landed, s) + "\n\n" +
                   stop.strCause,
               host::MB_OK | host::MB_ICONEXCLAMATION);
      return;
    // Both kinds belong to the export, and TellExportStop tells them apart again by stop.kind
    // before it looks at exportCode.
    case DataUpdateStopKind::kVendorAbsent:
    case DataUpdateStopKind::kExportFailed:
      TellExportStop(stop, s, box);
      return;
  }
}

}  // namespace

bool AskDataUpdate(update::DataUpdateGate gate, host::IMessageBox& box) {
  switch (gate) {
    case update::DataUpdateGate::kConfigurationFirst:
      box.Show(kConfigurationFirstMessage, host::MB_OK | host::MB_ICONINFORMATION);
      return false;
    case update::DataUpdateGate::kAsk:
      return box.Show(kDataUpdateQuestion, host::MB_OKCANCEL | host::MB_ICONQUESTION) == host::IDOK;
    case update::DataUpdateGate::kAskNewerInstalled:
      // MB_DEFBUTTON2 makes Cancel the default button, so pressing Enter straight away does not
      // replace newer data with older. The plain question above leaves OK as the default.
      return box.Show(kNewerDataQuestion, host::MB_OKCANCEL | host::MB_ICONQUESTION |
                                              host::MB_DEFBUTTON2) == host::IDOK;
  }
  return false;
}

void TellDownloadFailed(update::DataUpdateStep step, host::IMessageBox& box) {
  box.Show(
      step == update::DataUpdateStep::kJsimDownload ? kJsimNotDownloaded : kAntUpdateNotDownloaded,
      host::MB_OK | host::MB_ICONSTOP);
}

platform::Result<update::DataUpdateDone, DataUpdateStop> ApplyDataUpdateAndTell(
    model::AntCorrState& s, const update::GnssInfo& catalogue, const update::DataDownloads& files,
    host::IMessageBox& box, host::IProgress& progress, const std::function<void()>& refresh,
    update::IDataUpdateSteps* steps) {
  platform::Result<update::DataUpdateDone, DataUpdateStop> r =
      update::ApplyDataUpdate(s, catalogue, files, progress, steps);
  if (!r) {
    // The result is passed on after the message, so a caller can still examine the error but need
    // not show it again.
    TellStop(r.error().code, s, box);
    return r;
  }
  // Runs before the finished box, so what refresh updates is already current when the user reads
  // the message.
  if (refresh) refresh();
  // What the steps warned of (the export's antennas without their PCV tables among them) goes
  // into the finished message's details; its text stays the same.
  box.ShowDetails(kDataUpdateFinished, host::JoinDetails(r->warnings, host::kDetailLinesInBox),
                  host::MB_OK | host::MB_ICONINFORMATION);
  return r;
}

}  // namespace modulewindow
