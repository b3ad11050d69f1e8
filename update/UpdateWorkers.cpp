#include "update/UpdateWorkers.h"

#include "platform/Cp932.h"
#include "update/CatalogueSource.h"

namespace update {

namespace {

TransferSettings SettingsOf(const UpdateServerAccess* server) {
  TransferSettings s;
  if (server) {
    s.m_strCaBundle = server->m_settings.m_strCaBundle;
    s.m_pMessageBox = server->m_pMessageBox;
  }
  return s;
}

// One file download of the online dialog into *result.
void DownloadItem(OnlineMembers& dlg, const GnssInfoItem& item, const std::string& path,
                  TransferResult* result) {
  // Copies of their own: the dialog's strings are not touched while the thread runs.
  const std::string url = item.url;
  const std::string out = path;
  const host::ModuleSettings& s = dlg.m_pServer->m_settings;
  *result =
      dlg.DownloadFile(url.c_str(), s.m_strUser.c_str(), s.m_strPassword.c_str(), out.c_str());
}

}  // namespace

TransferResult CatalogueMembers::DownloadFile(const char* url, const char* user,
                                              const char* password, const char* outputPath,
                                              std::string* why) {
  return update::DownloadFile(SettingsOf(m_pServer), url, user, password, outputPath, this, why);
}

int GnssInfoThreadProc(CatalogueMembers& dlg) {
  const std::string path = dlg.m_strGnssInfoPath;
  dlg.m_strFetchError.clear();
  if (!dlg.m_pServer) {
    dlg.m_nFetchResult = kTransferBadArgument;
    dlg.m_strFetchError = "no update server given";
  } else {
    const UpdateServerAccess& server = *dlg.m_pServer;
    dlg.m_strCatalogueUrl =
        CatalogueUrl(server.m_settings.m_strBaseUrl, UseTestServer(server.m_ws));
    dlg.m_nFetchResult = dlg.DownloadFile(
        dlg.m_strCatalogueUrl.c_str(), server.m_settings.m_strUser.c_str(),
        server.m_settings.m_strPassword.c_str(), path.c_str(), &dlg.m_strFetchError);
    if (dlg.m_nFetchResult == kTransferOk) {
      dlg.m_bGnssInfoRead = ReadGnssInfo(dlg.m_gnssInfo, path, &dlg.m_strFetchError);
    }
  }
  if (dlg.m_fnRefreshStatus) dlg.m_fnRefreshStatus();
  return 0;
}

int CfgUpdateDownloadThreadProc(OnlineMembers& dlg) {
  if (dlg.m_bGnssInfoRead == 0 || !dlg.m_pServer) return 0;
  DownloadItem(dlg, dlg.m_gnssInfo.cfgUpdate, dlg.m_strCfgUpdatePath, &dlg.m_nCfgUpdateResult);
  return 0;
}

int JsimDownloadThreadProc(OnlineMembers& dlg) {
  if (dlg.m_bGnssInfoRead == 0 || !dlg.m_pServer) return 0;
  DownloadItem(dlg, dlg.m_gnssInfo.jsimAnt, dlg.m_strJsimPath, &dlg.m_nJsimResult);
  return 0;
}

int AntUpdateDownloadThreadProc(OnlineMembers& dlg) {
  if (dlg.m_bGnssInfoRead == 0 || !dlg.m_pServer) return 0;
  // The two downloads share one pair of counters, so they run one after the other.
  dlg.m_hJsimThread.Wait();
  if (dlg.m_nJsimResult != kTransferOk) return 0;
  DownloadItem(dlg, dlg.m_gnssInfo.antUpdate, dlg.m_strAntUpdatePath, &dlg.m_nAntUpdateResult);
  return 0;
}

std::string DownloadPath(const std::string& folder, const std::string& fileName) {
  // fileName is CP932; its last component is found in UTF-8, where '\' is always a separator.
  std::string name;
  if (!platform::Utf8ToCp932(LastNameComponent(platform::Cp932ToUtf8(fileName)), &name) ||
      name.empty()) {
    return {};
  }
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace update
