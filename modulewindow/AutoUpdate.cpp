/*
 * Runs one automatic update by driving the library's control through its checks, the question and
 * the update itself. The checks decide between the up-to-date message and the question; every path
 * past the question, a cancel included, reloads the store and then refreshes the status. The
 * result is gathered in one AutoUpdateRun along the way, and the work folder is removed last on
 * each path.
 */
#include "modulewindow/AutoUpdate.h"

#include <sys/stat.h>

#include <memory>

#include "host/Utilities.h"
#include "model/AntennaStore.h"
#include "update/CatalogueSource.h"

namespace modulewindow {

namespace {

// The system kind the module passes to the control.
constexpr int kSystemKind = 0;

}  // namespace

const char* AutoUpdateReasonMessage(int reasonCode) {
  switch (reasonCode) {
    case 1:
      return "Korvane GPS Configuration Update の\n バージョンが登録できませんでした。";
    case 2:
      return "Korvane GPS Configuration Update の\n バージョンが古いままです。";
    case 3:
      return "Korvane GPS Configuration Update の\n 一部のファイルが古いままです。";
    case 4:
      return "より新しい Korvane GPS Configuration Update が\nインストールされているため更新できま"
             "せん。";
    case 5:
      return "一部のファイルが古いままです。";
    default:
      return nullptr;
  }
}

std::string AutoUpdateWorkFolder(const host::Workspace& ws) {
  return host::ZeltoIni(ws).GetZeltoTempRootPath() + "/IKKATU/";
}

AutoUpdateRun RunAutoUpdate(model::AntCorrState& s, host::IAntennaUpdateLibrary& library,
                            void* pOwner, host::IMessageBox& box,
                            const std::function<void()>& fnRefreshStatus) {
  AutoUpdateRun run;
  std::unique_ptr<host::CAutoUpdateCtrl> ctrl = library.CreateCtrl(pOwner, kSystemKind);
  ctrl->testServer_ = update::UseTestServer(s.ws) ? 1 : 0;

  run.strWorkFolder = AutoUpdateWorkFolder(s.ws);
  // Drops the final separator: a path ending in /IKKATU/ becomes one ending in /IKKATU. The
  // library gets the form with the separator, while mkdir and Z_RemoveFolder get this one.
  const std::string folder = run.strWorkFolder.substr(0, run.strWorkFolder.size() - 1);
  // The temporary root may be missing in a young workspace; a failure is the library's to meet.
  ::mkdir(host::ZeltoIni(s.ws).GetZeltoTempRootPath().c_str(), 0755);
  ::mkdir(folder.c_str(), 0755);

  // Stays 0 when IsOldQDSJSL gives anything but 0, and then available alone decides whether there
  // is something to update.
  int notFixed = 0;
  std::string oldText;
  if (library.IsOldQDSJSL(oldText) == 0) notFixed = library.IsGnssAntennaNotFix();
  int first = 0;
  int second = 0;
  const int available =
      library.IsGnssAntennaUpdate(ctrl.get(), run.strWorkFolder.c_str(), first, second);

  // Both must be 0 to count as up to date: notFixed 1 with available 0 still leads to the
  // question.
  if (notFixed == 0 && available == 0) {
    box.Show(kAutoUpToDate, host::MB_OK | host::MB_ICONINFORMATION);
    run.outcome = AutoUpdateOutcome::kUpToDate;
  } else {
    if (box.Show(kAutoQuestion, host::MB_OKCANCEL | host::MB_ICONQUESTION) != host::IDOK) {
      run.outcome = AutoUpdateOutcome::kCancelled;
    } else {
      int stopFlag = 0;
      // Lies outside 1 to 5, so if the library fails without setting a reason,
      // AutoUpdateReasonMessage gives null and no box appears.
      int reasonCode = 6;
      const int done =
          library.GnssAntennaUpdate(ctrl.get(), run.strWorkFolder.c_str(), stopFlag, reasonCode);
      // Kept before the outcome is known, so a finished or stopped run carries the library's code
      // too.
      run.nReasonCode = reasonCode;
      if (done != 0) {
        run.outcome = AutoUpdateOutcome::kFinished;
        box.Show(kAutoFinished, host::MB_OK | host::MB_ICONINFORMATION);
      } else if (stopFlag == 0) {
        run.outcome = AutoUpdateOutcome::kStopped;
        box.Show(kAutoStopped, host::MB_OK | host::MB_ICONEXCLAMATION);
      } else {
        run.outcome = AutoUpdateOutcome::kFailed;
        if (const char* text = AutoUpdateReasonMessage(reasonCode)) {
          box.Show(text, host::MB_OK | host::MB_ICONSTOP);
        }
      }
    }
    // The library may have replaced the working store, whatever it reported.
    const platform::Result<model::StoreLoad> reload = model::ReloadStore(s);
    if (reload) {
      s.dirty = 0;  // the tables are what the store holds now
    } else {
      run.strReloadError = reload.message();
      box.Show("アンテナデータを読み込めませんでした。\n\n" + reload.message(),
               host::MB_OK | host::MB_ICONSTOP);
    }
    // Comes after the reload so that the refresh sees the tables as reloaded; it also runs when
    // the reload failed.
    if (fnRefreshStatus) fnRefreshStatus();
  }
  host::Z_RemoveFolder(folder, "*.*", true);
  return run;
}

}  // namespace modulewindow
