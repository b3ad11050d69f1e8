// The automatic update of the online update dialog: asks the suite's antenna-data update
// library whether anything is outdated, asks the user, lets the library carry the update out
// and reports its outcome; then the working store is read anew, since the library may have
// replaced it. Runs on the user-interface thread; the library calls return when they are done.
#pragma once

#include <functional>
#include <string>

#include "host/AntennaUpdateLibrary.h"
#include "host/MessageBox.h"
#include "model/AntCorrState.h"

namespace modulewindow {

// The messages of the run (UTF-8).
inline constexpr const char* kAutoUpToDate = "全て最新の状態です。";
inline constexpr const char* kAutoQuestion = "自動更新を行います。\nよろしいですか？";
inline constexpr const char* kAutoFinished = "自動更新が完了しました。";
inline constexpr const char* kAutoStopped = "自動更新が中止されました。";

// The stop message of a failed update's reason code (1 to 5); null for any other code, which
// shows nothing.
const char* AutoUpdateReasonMessage(int reasonCode);

// How a run ended.
enum class AutoUpdateOutcome {
  kUpToDate,   // nothing outdated: the up-to-date message, no reload
  kCancelled,  // the user did not answer OK to the question; reloaded
  kFinished,   // the library carried the update out; reloaded
  kStopped,    // the library reports that the update was stopped; reloaded
  kFailed,     // the library reports a failure (reason code in nReasonCode); reloaded
};

struct AutoUpdateRun {
  AutoUpdateOutcome outcome = AutoUpdateOutcome::kUpToDate;
  int nReasonCode = 6;        // as the library left it (kFailed)
  std::string strWorkFolder;  // the work folder passed to the library, with its separator
  // Why the working store could not be read anew after the update (shown with the stop icon);
  // empty when it was, or when no reload was due.
  std::string strReloadError;
};

// The work folder of a run: the suite's temporary folder followed by IKKATU and a separator.
std::string AutoUpdateWorkFolder(const host::Workspace& ws);

// One run: a control owned by pOwner with system kind 0, its test-server switch 1 exactly when
// AutoUpdate.ini [DEBUG] TEST_SERVER is 1; the work folder created when missing (a folder
// that cannot be created is passed all the same, the library then says what it makes of it);
// IsOldQDSJSL, IsGnssAntennaNotFix (only when the first gave 0) and IsGnssAntennaUpdate.
// Nothing outdated: the up-to-date message. Else the question (OK, Cancel); on OK
// GnssAntennaUpdate with the stop flag 0 and the reason code 6, then its message: finished,
// stopped, or the reason code's stop message (none for a code outside 1 to 5). Unless nothing
// was outdated, ReloadStore on s, then fnRefreshStatus (may be empty): the dialogs' status
// refreshes; a reload that fails is shown with the stop icon naming the store. At the end
// the work folder is removed with its contents and the control deleted.
AutoUpdateRun RunAutoUpdate(model::AntCorrState& s, host::IAntennaUpdateLibrary& library,
                            void* pOwner, host::IMessageBox& box,
                            const std::function<void()>& fnRefreshStatus = {});

}  // namespace modulewindow
