#include "update/UpdateWorkers.h"

#include <utility>

#include "platform/Cp932.h"
#include "update/CatalogueSource.h"
#include "update/RemoveOnSignal.h"
#include "update/UrlPolicy.h"

namespace update {

namespace {

// The settings of a data-file download.
TransferSettings SettingsOf(const UpdateServerAccess* server) {
  TransferSettings s;
  s.m_nDeadlineMs = long{host::kDefaultDownloadDeadline} * 1000;
  s.m_nMaxBodyBytes = kMaxDownloadBytes;
  if (server) {
    s.m_strCaBundle = server->m_settings.m_strCaBundle;
    s.m_nDeadlineMs = long{server->m_settings.m_nDownloadDeadline} * 1000;
  }
  return s;
}

// The settings of a catalogue fetch.
TransferSettings CatalogueSettingsOf(const UpdateServerAccess& server) {
  TransferSettings s = SettingsOf(&server);
  s.m_nDeadlineMs = long{server.m_settings.m_nCatalogueDeadline} * 1000;
  s.m_nMaxBodyBytes = kMaxCatalogueBytes;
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
                                              const char* password, const char* outputPath) {
  return update::DownloadFile(SettingsOf(m_pServer), url, user, password, outputPath, this);
}

platform::Result<> CheckServerAccess(const host::ModuleSettings& settings) {
  // The transfer library sends a user name and password written into the address on its own,
  // to any host and in clear text over http; they belong in User and Password, which the rule
  // below guards. The message shows the address without them.
  if (HasUserInfo(settings.m_strBaseUrl)) {
    return platform::Fail("the update server address " + UrlForDisplay(settings.m_strBaseUrl) +
                          " is written with a user name or password in it; take them out of "
                          "the address and set User and Password instead");
  }
  if (settings.m_strUser.empty() && settings.m_strPassword.empty()) return {};
  if (CredentialsMayTravelTo(settings.m_strBaseUrl)) return {};
  return platform::Fail("the update server " + UrlForDisplay(settings.m_strBaseUrl) +
                        " is not https, and the user name and password would travel in clear "
                        "text; use an https:// address (plain http only for a server on this "
                        "machine)");
}

int GnssInfoThreadProc(CatalogueMembers& dlg) {
  const std::string path = dlg.m_strGnssInfoPath;
  dlg.m_strFetchError.clear();
  dlg.m_strFinalUrl.clear();
  // Where the catalogue was read, or why not.
  const auto takeCatalogue = [&dlg](platform::Result<GnssInfo> read) {
    dlg.m_bGnssInfoRead = read.ok();
    if (read) {
      dlg.m_gnssInfo = std::move(read).value();
    } else {
      dlg.m_gnssInfo = GnssInfo{};
      dlg.m_strFetchError = read.message();
    }
  };
  if (!dlg.m_pServer) {
    dlg.m_fetchResult = TransferFail(TransferCode::BadArgument, "no update server given");
  } else {
    const UpdateServerAccess& server = *dlg.m_pServer;
    const host::ModuleSettings& s = server.m_settings;
    dlg.m_strCatalogueUrl = CatalogueUrl(s.m_strBaseUrl, UseTestServer(server.m_ws));
    const TransferSettings settings = CatalogueSettingsOf(server);
    if (platform::Result<> access = CheckServerAccess(s); !access) {
      dlg.m_fetchResult = TransferFail(TransferCode::BadArgument, access.message());
    } else if (dlg.m_bInMemory) {
      TransferBody bytes =
          DownloadToMemory(settings, dlg.m_strCatalogueUrl.c_str(), s.m_strUser.c_str(),
                           s.m_strPassword.c_str(), &dlg, &dlg.m_strFinalUrl);
      if (bytes) {
        dlg.m_fetchResult = TransferResult();
        takeCatalogue(ReadGnssInfoBytes(*bytes));
      } else {
        dlg.m_fetchResult = std::move(bytes).error();
      }
    } else {
      // The dialog deletes the file after this thread; until then a kill must not leave it.
      const CRemoveOnSignal removeOnSignal(path);
      dlg.m_fetchResult =
          update::DownloadFile(settings, dlg.m_strCatalogueUrl.c_str(), s.m_strUser.c_str(),
                               s.m_strPassword.c_str(), path.c_str(), &dlg, &dlg.m_strFinalUrl);
      if (dlg.m_fetchResult) takeCatalogue(ReadGnssInfo(path));
    }
  }
  if (!dlg.m_fetchResult) dlg.m_strFetchError = dlg.m_fetchResult.message();
  if (dlg.m_fnRefreshStatus) dlg.m_fnRefreshStatus();
  return 0;
}

int CfgUpdateDownloadThreadProc(OnlineMembers& dlg) {
  if (!dlg.m_bGnssInfoRead || !dlg.m_pServer) return 0;
  DownloadItem(dlg, dlg.m_gnssInfo.cfgUpdate, dlg.m_strCfgUpdatePath, &dlg.m_cfgUpdateResult);
  return 0;
}

int JsimDownloadThreadProc(OnlineMembers& dlg) {
  if (!dlg.m_bGnssInfoRead || !dlg.m_pServer) return 0;
  DownloadItem(dlg, dlg.m_gnssInfo.jsimAnt, dlg.m_strJsimPath, &dlg.m_jsimResult);
  return 0;
}

int AntUpdateDownloadThreadProc(OnlineMembers& dlg) {
  if (!dlg.m_bGnssInfoRead || !dlg.m_pServer) return 0;
  // The two downloads share one pair of counters, so they run one after the other.
  dlg.m_hJsimThread.Wait();
  if (!dlg.m_jsimResult) return 0;
  DownloadItem(dlg, dlg.m_gnssInfo.antUpdate, dlg.m_strAntUpdatePath, &dlg.m_antUpdateResult);
  return 0;
}

std::string DownloadPath(const std::string& folder, const std::string& fileName) {
  // fileName is CP932; its last component is found in UTF-8, where '\' is always a separator.
  const auto cp932 = platform::Utf8ToCp932(LastNameComponent(platform::Cp932ToUtf8(fileName)));
  if (!cp932 || cp932->empty()) {
    return {};
  }
  const std::string& name = *cp932;
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace update
