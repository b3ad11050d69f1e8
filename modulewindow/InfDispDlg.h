// The management information dialog CInfDispDlg (template 2706): the installed versions of
// the configuration product, the antenna definitions, the phase-characteristic data and the
// antenna update data, and a red line when part of the installed configuration is older than
// the update catalogue while the product itself is current. It fetches the catalogue once
// when it opens and re-reads the installed versions every 2 seconds. It is also the base of
// the online update dialog, which inherits its members, its fetch and its refreshes.
#pragma once

#include <QFuture>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "host/MessageBox.h"
#include "host/Workspace.h"
#include "host_qt/BackgroundTask.h"
#include "host_qt/ZfxDialog.h"
#include "modulewindow/Resources.h"
#include "platform/Result.h"
#include "update/UpdateServer.h"

namespace modulewindow {

class CMainDlg;
class CLPrgDispDlg;

inline constexpr unsigned kRefreshTimer = 200;
inline constexpr unsigned kRefreshPeriodMs = 2000;
// How long a wait runs before its window appears.
inline constexpr int kWaitingThresholdMs = 500;
inline constexpr char kMsgPartialMismatch[] = "部分的にバージョンの一致しないファイルが存在します";

// Where the dialogs keep the catalogue while they read it: the host's temporary root folder
// (created when missing) followed by GnssInfo.Xml. Fails, naming the folder, when it cannot be
// created.
platform::Result<std::string> CatalogueFilePath(const host::Workspace& ws);

class CInfDispDlg : public host_qt::CZfxDialog {
 public:
  // pMainDlg: the main window whose tables and folders the dialog reads (may be nullptr: the
  // rows then stay as the template has them).
  explicit CInfDispDlg(CMainDlg* pMainDlg) : CInfDispDlg(pMainDlg, kInfoDialog) {}
  ~CInfDispDlg() override;

  // Starts the catalogue's fetch: the dialog appears once its rows are filled.
  int OnInitDialog() override;
  void OnTimer(unsigned id) override;
  void OnDestroy() override;

  // Empties the installed product version, the catalogue-read mark and the six flags.
  void ResetStatus();
  // Fetches and reads the catalogue on a worker thread; the waiting window appears only when
  // the fetch outlasts the waiting threshold. The file fetched is deleted afterwards; then the
  // rows are filled, a file error is told and the dialog goes on (CatalogueFetched).
  void FetchCatalogue();
  // Compares the installed versions with this dialog's catalogue and fills every row.
  void RefreshStatus();
  // Re-reads the installed versions; refreshes the product row and the status line.
  virtual void RefreshInstalled();
  // Non-zero when the status line shows its text.
  int IsPartialMismatch() const;

  // How long a fetch or a download runs before its window appears (kWaitingThresholdMs).
  void SetWaitingThreshold(int ms) { m_nWaitingThresholdMs = ms; }
  // How many waiting or progress windows this dialog has shown.
  int WaitingWindowsShown() const { return m_nWindowsShown; }
  // Whether no transfer of the dialog runs (its commands continue once theirs has ended).
  bool IsIdle() const { return !m_bWorking; }
  const update::CatalogueFetch& BaseCatalogue() const { return m_catalogue; }

  // The flags of the comparison, as the dialog holds them.
  int m_bCfgDiffers = 0;
  int m_bRxDiffers = 0;
  int m_bAntDiffers = 0;
  int m_bCfgNewer = 0;
  int m_bRxNewer = 0;
  int m_bAntNewer = 0;

 protected:
  CInfDispDlg(CMainDlg* pMainDlg, int templateId);

  // Fetches the catalogue through CatalogueFilePath on a worker thread, with the waiting window
  // after the threshold; the timer refreshes nothing meanwhile. Deletes the fetched file, then
  // gives what the fetch found to then.
  void FetchCatalogueFile(std::function<void(update::CatalogueFetch)> then);
  // Once the base's catalogue is here and the rows are filled: the base shows the dialog; the
  // online dialog fetches its own first.
  virtual void CatalogueFetched();
  // Runs work on a worker thread and then(result) on this thread once it has returned; nothing
  // waits meanwhile. After the threshold a progress window appears (in the waiting form when
  // waitingForm, else progress() drives it every tick); it goes before then runs. work must not
  // touch this dialog but for m_progress; one work runs at a time.
  template <class T>
  void RunWorker(std::function<T()> work, bool waitingForm,
                 std::function<void(CLPrgDispDlg&)> progress, std::function<void(T)> then) {
    BeginWait(waitingForm, std::move(progress));
    m_work = QFuture<void>(host_qt::RunInBackground<T>(Window(), std::move(work),
                                                       [this, then = std::move(then)](T result) {
                                                         EndWait();
                                                         then(std::move(result));
                                                       }));
  }
  // The closing commands wait while a transfer runs (the dialog is disabled meanwhile).
  void OnCancel() override;
  // Shows text with flags in a message box of this dialog; the answer.
  int Message(const std::string& text, unsigned flags);
  // The file-error message of a transfer that could not create or write its file, in a box with
  // the exclamation icon; nothing for any other result. Called once the worker has ended.
  void TellFileError(const update::TransferResult& r);
  // The colours of the rows (red status line).
  virtual void ApplyColors();
  // Applies a text colour (ColorRef) to a static control, on an opaque background.
  void SetTextColor(int id, unsigned color);
  // The version of slot kind k of the main window, CP932; empty without one.
  std::string SlotVersion(int kind) const;
  std::string SlotName(int kind) const;

  CMainDlg* m_pMainDlg;
  std::string m_strCfgUpdateInstalled;  // CP932; empty when the product is not installed
  update::UpdateServerAccess m_server;
  // The counters of this dialog's running transfer, which its progress window shows.
  update::TransferProgress m_progress;
  std::unique_ptr<host::IMessageBox> m_pMessageBox;
  // While a catalogue is being fetched, the timer refreshes no row: they are filled once it is
  // here.
  bool m_bFetching = false;
  // While the online data update changes the main window's tables (its export lets pending
  // events run), the timer leaves them alone.
  bool m_bUpdating = false;
  int m_nWaitingThresholdMs = kWaitingThresholdMs;
  int m_nWindowsShown = 0;
  bool m_bWorking = false;  // a worker of RunWorker runs

 private:
  void BeginWait(bool waitingForm, std::function<void(CLPrgDispDlg&)> progress);
  void EndWait();
  // The threshold has passed: the waiting or progress window appears.
  void ShowWaitWindow();

  QFuture<void> m_work;  // the running or last worker; the dialog waits for it before it goes
  QTimer m_threshold;    // single shot: the waiting window's appearance
  QTimer m_tick;         // drives the progress window while it is shown
  bool m_bWaitingForm = false;
  std::function<void(CLPrgDispDlg&)> m_fnProgress;
  std::unique_ptr<CLPrgDispDlg> m_pWaitWindow;
  update::CatalogueFetch m_catalogue;  // this dialog's catalogue
};

}  // namespace modulewindow
