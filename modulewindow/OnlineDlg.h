// The online update dialog COnlineDlg (template 2705): the installed versions beside the
// latest of the update catalogue, coloured where they differ, and the commands that act on
// them — download the configuration installer, update the phase-characteristic and antenna
// update data in one step — with a question before closing while updates are outstanding. It
// closes at once, unseen, when its own catalogue cannot be fetched or read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Result.h"
#include "modulewindow/InfDispDlg.h"
#include "update/ComparedItems.h"
#include "update/OnlineDataUpdate.h"

namespace modulewindow {

class COnlineDlg : public CInfDispDlg {
 public:
  explicit COnlineDlg(CMainDlg* pMainDlg);
  ~COnlineDlg() override;

  int OnInitDialog() override;
  bool OnCommand(int id) override;
  // The close check: the list of outstanding updates and the question, then the base closes.
  void OnOK() override;

  // This dialog's catalogue, fetched on a worker thread; the dialog closes when it fails.
  void FetchCatalogue();
  // Compares the seven items with this dialog's catalogue and fills the latest column.
  void RefreshStatus();
  // The base's refresh, then items 0, 4 and 5 anew with the latest product row and the line.
  void RefreshInstalled() override;

  // Downloads the configuration installer to a file the user chooses, then opens its folder.
  void OnDownload();
  // Downloads the two data files, restores the pristine store, imports both silently and
  // exports silently.
  void OnUpdate();
  // The automatic update through the suite's antenna-data update library (its stand-in answers
  // from the items this dialog finds older than the catalogue); the tables and both status
  // columns are read anew unless nothing was outdated.
  void OnAutoUpdate();

  // The derived tests of the flags.
  bool IsOlder(int item) const { return m_bDiffers[item] != 0 && m_bNewer[item] == 0; }
  bool IsConfigurationOutstanding() const { return IsOlder(0) || IsOlder(5) || IsOlder(4); }
  bool IsAntennaDataOutstanding() const { return IsOlder(1) || IsOlder(6); }
  bool IsOnlinePartialMismatch() const { return m_bDiffers[0] == 0 && (IsOlder(5) || IsOlder(4)); }
  // The outstanding items of the close check, one a line; empty when none.
  std::string OutstandingList() const;

  // How the folder of a downloaded installer is opened: xdg-open started with an argument
  // vector (platform::SpawnDetached); a test records the call instead.
  using FolderOpener = std::function<platform::Result<>(const std::vector<std::string>&)>;
  void SetFolderOpener(FolderOpener opener) { m_fnOpenFolder = std::move(opener); }
  // Whether the dialog takes input (it is disabled while it downloads).
  bool IsEnabled() const;

  int32_t m_bDiffers[update::kComparedItemCount] = {};
  int32_t m_bNewer[update::kComparedItemCount] = {};

 protected:
  void ApplyColors() override;

 private:
  void SetEnabled(bool bOn);
  // Items i of flags from a comparison with this dialog's catalogue.
  void TakeItems(std::initializer_list<int> items);
  // The shown latest version of the catalogue, or "-" without one.
  std::string Latest(const std::string& cp932) const;
  // Runs the downloads of work on a worker thread and waits for them with the progress window
  // (RunWorker); fileNameNow gives the name of the file now downloading (empty when none).
  template <class T>
  T RunDownloads(std::function<T()> work, const std::function<std::string()>& fileNameNow);
  // The data update's steps once both files are here (update::ApplyDataUpdate): both files
  // read and checked, restore, the two silent imports, the guarded silent export and its
  // message. A file that cannot be read or would be refused stops it before anything changes;
  // a step whose save fails stops it, saying what the update had already done.
  void ApplyDownloadedData(const update::DataDownloads& files);

  update::CatalogueFetch m_online;  // this dialog's own catalogue
  std::string m_strCfgUpdatePath;   // where the installer is saved (chosen by the user)
  FolderOpener m_fnOpenFolder;
};

}  // namespace modulewindow
