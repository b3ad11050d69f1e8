// The transfers from the update server: fetching the catalogue and downloading the files it
// names, each a call that returns what it found or why it failed. The callers run them on
// worker threads of their own; the one thing a transfer shares while it runs is its progress
// counters, which the caller may read meanwhile.
#pragma once

#include <cstdint>
#include <string>

#include "host/HostSettings.h"
#include "host/Workspace.h"
#include "platform/Result.h"
#include "update/GnssInfo.h"
#include "update/HttpRequestSession.h"
#include "update/TransferResult.h"

namespace update {

// How to reach the update server; read-only while transfers run.
struct UpdateServerAccess {
  host::Workspace ws;             // AutoUpdate.ini lies in its configuration folder
  host::ModuleSettings settings;  // BaseUrl, User, Password, CaBundle (AntCorrCfg.ini)
};

// What a catalogue fetch found.
struct CatalogueFetch {
  std::string strUrl;       // the catalogue URL fetched (test or production, by AutoUpdate.ini)
  std::string strFinalUrl;  // where it ended after redirects, without credentials; empty when
                            // the fetch was refused before any traffic
  TransferResult transfer;  // the transfer; a success when the whole catalogue was received
  bool bRead = false;       // the catalogue was received and read into info
  GnssInfo info;            // the catalogue when bRead; empty otherwise
  // Why the transfer or the reading failed (the transfer's message, or why the catalogue
  // received cannot be read); empty when bRead.
  std::string strError;
};

// Largest data file (installer, JSIM_ANT.001, antenna update file) a download accepts.
inline constexpr uint64_t kMaxDownloadBytes = uint64_t{1} << 30;

// Fails when BaseUrl holds a user name or password itself ("http://u:p@host/"; the message
// shows the address without them and says to use User and Password), or when a user name or
// password is set but BaseUrl is plain http to a host that is not this machine: the password
// would travel in clear text (see CredentialsMayTravelTo).
platform::Result<> CheckServerAccess(const host::ModuleSettings& settings);

// Fetches the catalogue into memory: the test or production URL (AutoUpdate.ini, read now)
// with the update-server credentials, within the catalogue deadline of the settings and
// kMaxCatalogueBytes, on progress (may be null), and reads it when it was received. Settings
// that CheckServerAccess refuses give BadArgument without any traffic. Writes nothing.
CatalogueFetch FetchCatalogue(const UpdateServerAccess& server, TransferProgress* progress);

// The same through the file path (replaced; the caller deletes it afterwards, and a transfer
// that fails leaves none). While the fetch runs, the file is removed if the process is ended
// by SIGINT, SIGTERM or SIGHUP. A file that cannot be created or written fails with its
// file-error message (FileErrorOf).
CatalogueFetch FetchCatalogueFile(const UpdateServerAccess& server, const std::string& path,
                                  TransferProgress* progress);

// Downloads a data file the catalogue names: url to path with GET and the update-server
// credentials, within the download deadline of the settings and kMaxDownloadBytes, on progress
// (may be null). See CHttpRequestSession::Request for the result and its codes.
TransferResult DownloadFromServer(const UpdateServerAccess& server, const std::string& url,
                                  const std::string& path, TransferProgress* progress);

// folder + separator (when it does not end in one) + fileName's last name component; empty
// when that component is empty, so that no download can land on the folder itself.
std::string DownloadPath(const std::string& folder, const std::string& fileName);

}  // namespace update
