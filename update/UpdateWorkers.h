// The worker-thread procedures of the update dialogs — the catalogue fetch and the three file
// downloads — and the plain members they write, which the management information dialog and
// the online update dialog each own (and the command line uses as they are).
//
// Threads: the dialog sets the members, starts a procedure on a CWorkerThread with itself as
// the argument and reads the members after the thread has ended; only the progress counters
// are read while it runs. No locks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/HostSettings.h"
#include "host/Workspace.h"
#include "platform/Result.h"
#include "update/GnssInfo.h"
#include "update/HttpRequestSession.h"
#include "update/TransferResult.h"
#include "update/WorkerThread.h"

namespace update {

// How to reach the update server; read-only while workers run.
struct UpdateServerAccess {
  host::Workspace m_ws;             // AutoUpdate.ini lies in its configuration folder
  host::ModuleSettings m_settings;  // BaseUrl, User, Password, CaBundle (AntCorrCfg.ini)
};

// What a dialog that fetches the catalogue owns. The progress counters m_nContentLength and
// m_nReceived come from TransferProgress.
struct CatalogueMembers : TransferProgress {
  const UpdateServerAccess* m_pServer = nullptr;  // not owned; set before any thread starts
  GnssInfo m_gnssInfo;
  bool m_bGnssInfoRead = false;   // true when the catalogue was read
  TransferResult m_fetchResult;   // result of downloading the catalogue; a success at first
  std::string m_strGnssInfoPath;  // where the catalogue is stored; formed by the dialog
  // Set by a caller that must write nothing (the command line): the catalogue is fetched into
  // memory and m_strGnssInfoPath is not used.
  bool m_bInMemory = false;
  std::function<void()> m_fnRefreshStatus;  // the dialog's status refresh, run on the worker
  std::string m_strCatalogueUrl;            // the URL last fetched
  std::string m_strFinalUrl;                // where it ended after redirects, without credentials
  // Why the last fetch or read failed (the fetch's message, or why the catalogue fetched
  // cannot be read); for the command line.
  std::string m_strFetchError;

  // Downloads a data file: url to outputPath with GET on this object's progress counters,
  // within the download deadline of the settings and kMaxDownloadBytes (see
  // CHttpRequestSession::Request for the result and its codes).
  TransferResult DownloadFile(const char* url, const char* user, const char* password,
                              const char* outputPath);
};

// What the online update dialog owns besides its catalogue members.
struct OnlineMembers : CatalogueMembers {
  // Results of the three downloads; a success at first.
  TransferResult m_cfgUpdateResult;
  TransferResult m_jsimResult;
  TransferResult m_antUpdateResult;
  std::string m_strCfgUpdatePath;  // where the installer is saved (chosen by the user)
  std::string m_strJsimPath;       // temporary root + jsimAnt.fileName
  std::string m_strAntUpdatePath;  // temporary root + antUpdate.fileName
  // Last, so that they are joined before anything they write is destroyed.
  CWorkerThread m_hJsimThread;       // runs JsimDownloadThreadProc
  CWorkerThread m_hAntUpdateThread;  // runs AntUpdateDownloadThreadProc
};

// Largest data file (installer, JSIM_ANT.001, antenna update file) a download accepts.
inline constexpr uint64_t kMaxDownloadBytes = uint64_t{1} << 30;

// Fails when BaseUrl holds a user name or password itself ("http://u:p@host/"; the message
// shows the address without them and says to use User and Password), or when a user name or
// password is set but BaseUrl is plain http to a host that is not this machine: the password
// would travel in clear text (see CredentialsMayTravelTo).
platform::Result<> CheckServerAccess(const host::ModuleSettings& settings);

// Fetches the catalogue: the test or production URL (AutoUpdate.ini, read now) to a copy of
// m_strGnssInfoPath (or into memory, m_bInMemory) with the update-server credentials into
// m_fetchResult (its message also into m_strFetchError), within the catalogue deadline of the
// settings and kMaxCatalogueBytes; only when that is a success reads it into m_gnssInfo and
// m_bGnssInfoRead (otherwise both keep what the dialog set; a failed read empties m_gnssInfo
// and says why in m_strFetchError). Settings that CheckServerAccess refuses give BadArgument
// without any traffic. While it
// runs, the catalogue file is removed if the process is ended by SIGINT, SIGTERM or SIGHUP.
// Then calls m_fnRefreshStatus, whatever happened. Returns 0.
int GnssInfoThreadProc(CatalogueMembers& dlg);

// Each runs only when m_bGnssInfoRead is true (else returns at once, leaving its result
// member as the dialog set it), copies the item's URL and the path and downloads with the
// update-server credentials into its result member. Return 0.
int CfgUpdateDownloadThreadProc(OnlineMembers& dlg);  // cfgUpdate.url -> m_strCfgUpdatePath
int JsimDownloadThreadProc(OnlineMembers& dlg);       // jsimAnt.url -> m_strJsimPath
// Also waits for m_hJsimThread to end and runs only when m_jsimResult is then a success.
int AntUpdateDownloadThreadProc(OnlineMembers& dlg);  // antUpdate.url -> m_strAntUpdatePath

// folder + separator (when it does not end in one) + fileName's last name component; empty
// when that component is empty, so that no download can land on the folder itself.
std::string DownloadPath(const std::string& folder, const std::string& fileName);

}  // namespace update
