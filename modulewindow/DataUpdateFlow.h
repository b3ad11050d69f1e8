// What the online update dialog says around the engine's data update (update/OnlineDataUpdate):
// the question before it, the message when a download is refused or fails, the stop messages
// of the steps after the downloads and the finished message. Runs on the user-interface thread.
#pragma once

#include <functional>

#include "host/MessageBox.h"
#include "host/Progress.h"
#include "model/AntCorrState.h"
#include "platform/Result.h"
#include "update/OnlineDataUpdate.h"

namespace modulewindow {

// The messages (UTF-8).
inline constexpr const char* kConfigurationFirstMessage =
    "「Korvane GPS Configuration Update」を先に行って下さい。";
inline constexpr const char* kDataUpdateQuestion =
    "「位相特性データ」「アンテナ更新データ」を更新します。\nよろしいですか？";
inline constexpr const char* kNewerDataQuestion =
    "より新しいバージョンのデータが\n既にインストールされています。\n更新してよろしいですか？";
inline constexpr const char* kJsimNotDownloaded =
    "「位相特性データ」がダウンロードできませんでした。";
inline constexpr const char* kAntUpdateNotDownloaded =
    "「アンテナ更新データ」がダウンロードできませんでした。";
inline constexpr const char* kReadingAbandoned = "データ読込を中止しました。";
inline constexpr const char* kDataUpdateFinished =
    "「位相特性データ」「アンテナ更新データ」の\n更新が完了しました。";

// Shows the message or question of the gate (the information icon for kConfigurationFirst).
// True when the update is to go on: an OK to the question.
bool AskDataUpdate(update::DataUpdateGate gate, host::IMessageBox& box);

// The message of a download that was refused or did not complete (the stop icon): the
// phase-characteristic data's for kJsimDownload, else the antenna update data's.
void TellDownloadFailed(update::DataUpdateStep step, host::IMessageBox& box);

// update::ApplyDataUpdate on s, then its message: after refresh (may be empty) the finished
// message with the warnings of every step in its details, or the stop message of the step
// that stopped it, saying what the update had already done. The engine's result unchanged.
platform::Result<update::DataUpdateDone, update::DataUpdateStop> ApplyDataUpdateAndTell(
    model::AntCorrState& s, const update::GnssInfo& catalogue, const update::DataDownloads& files,
    host::IMessageBox& box, host::IProgress& progress, const std::function<void()>& refresh = {},
    update::IDataUpdateSteps* steps = nullptr);

}  // namespace modulewindow
