// The management information dialog CInfDispDlg (template 2706): the installed versions of
// the configuration product, the antenna definitions, the phase-characteristic data and the
// antenna update data, and a red line when part of the installed configuration is older than
// the update catalogue while the product itself is current. It fetches the catalogue once
// when it opens and re-reads the installed versions every 2 seconds. It is also the base of
// the online update dialog, which inherits its members, its fetch and its refreshes.
#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <functional>
#include <memory>
#include <string>

#include "host/MessageBox.h"
#include "host/Workspace.h"
#include "host_qt/ZfxDialog.h"
#include "platform/Result.h"
#include "modulewindow/Resources.h"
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

  int OnInitDialog() override;
  void OnTimer(unsigned id) override;
  void OnDestroy() override;

  // Empties the installed product version, the catalogue-read mark and the six flags.
  void ResetStatus();
  // Fetches and reads the catalogue on a worker thread while this thread serves its events;
  // the waiting window appears only when the fetch outlasts the waiting threshold. The file
  // fetched is deleted afterwards; then the rows are filled and a file error is told.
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

  // Fetches the catalogue through CatalogueFilePath on a worker thread and serves this
  // thread's events until it has ended, with the waiting window after the threshold; the timer
  // refreshes nothing meanwhile. Deletes the fetched file. What the fetch found.
  update::CatalogueFetch FetchCatalogueFile();
  // Runs work on a worker thread and serves this thread's events until it has returned, as
  // WaitForWorkers; work's result. work must not touch this dialog but for m_progress.
  template <class T>
  T RunWorker(std::function<T()> work, bool waitingForm,
              const std::function<void(CLPrgDispDlg&)>& progress) {
    const QFuture<T> future = QtConcurrent::run(std::move(work));
    QFutureWatcher<T> watcher;  // its end event wakes the wait
    watcher.setFuture(future);
    WaitForWorkers([&future] { return !future.isFinished(); }, waitingForm, progress);
    return future.result();
  }
  // Serves this thread's events until running() is false: after the threshold a progress
  // window appears (in the waiting form when waitingForm, else progress() drives it each
  // pass); it is destroyed at the end.
  void WaitForWorkers(const std::function<bool()>& running, bool waitingForm,
                      const std::function<void(CLPrgDispDlg&)>& progress);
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

 private:
  update::CatalogueFetch m_catalogue;  // this dialog's catalogue
};

}  // namespace modulewindow
