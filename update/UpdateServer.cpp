#include "update/UpdateServer.h"

#include <utility>

#include "platform/Cp932.h"
#include "platform/Translate.h"
#include "update/CatalogueSource.h"
#include "update/RemoveOnSignal.h"
#include "update/UrlPolicy.h"

namespace update {

namespace {

// The settings of a data-file download.
TransferSettings DownloadSettingsOf(const UpdateServerAccess& server) {
  TransferSettings s;
  s.caBundle = server.settings.caBundle;
  s.deadlineMs = long{server.settings.downloadDeadline} * 1000;
  s.maxBodyBytes = kMaxDownloadBytes;
  return s;
}

// The settings of a catalogue fetch.
TransferSettings CatalogueSettingsOf(const UpdateServerAccess& server) {
  TransferSettings s = DownloadSettingsOf(server);
  s.deadlineMs = long{server.settings.catalogueDeadline} * 1000;
  s.maxBodyBytes = kMaxCatalogueBytes;
  return s;
}

// The fetch into memory (no path) or through the file path.
CatalogueFetch Fetch(const UpdateServerAccess& server, const std::string* path,
                     TransferProgress* progress) {
  const host::ModuleSettings& s = server.settings;
  CatalogueFetch fetch;
  fetch.strUrl = CatalogueUrl(s.baseUrl, UseTestServer(server.ws));
  const TransferSettings settings = CatalogueSettingsOf(server);
  // Where the catalogue was read, or why not.
  const auto take = [&fetch](platform::Result<GnssInfo> read) {
    fetch.bRead = read.ok();
    if (read) {
      fetch.info = std::move(read).value();
    } else {
      fetch.strError = read.message();
    }
  };
  if (platform::Result<> access = CheckServerAccess(s); !access) {
    fetch.transfer = TransferFail(TransferCode::BadArgument, access.message());
  } else if (path == nullptr) {
    TransferBody bytes = DownloadToMemory(settings, fetch.strUrl.c_str(), s.user.c_str(),
                                          s.password.c_str(), progress, &fetch.strFinalUrl);
    if (bytes) {
      take(ReadGnssInfoBytes(*bytes));
    } else {
      fetch.transfer = std::move(bytes).error();
    }
  } else {
    // The caller deletes the file after the fetch; until then a kill must not leave it.
    const RemoveOnSignal removeOnSignal(*path);
    fetch.transfer = DownloadFile(settings, fetch.strUrl.c_str(), s.user.c_str(),
                                  s.password.c_str(), path->c_str(), progress, &fetch.strFinalUrl);
    if (fetch.transfer) take(ReadGnssInfo(*path));
  }
  if (!fetch.transfer) fetch.strError = fetch.transfer.message();
  return fetch;
}

}  // namespace

platform::Result<> CheckServerAccess(const host::ModuleSettings& settings) {
  // The transfer library sends a user name and password written into the address on its own,
  // to any host and in clear text over http; they belong in User and Password, which the rule
  // below guards. The message shows the address without them.
  if (HasUserInfo(settings.baseUrl)) {
    return platform::Fail(
        platform::Tr("the update server address %1 is written with a user name or password in "
                     "it; take them out of the address and set User and Password instead",
                     UrlForDisplay(settings.baseUrl)));
  }
  if (settings.user.empty() && settings.password.empty()) return {};
  if (CredentialsMayTravelTo(settings.baseUrl)) return {};
  return platform::Fail(
      platform::Tr("the update server %1 is not https, and the user name and password would "
                   "travel in clear text; use an https:// address (plain http only for a server "
                   "on this machine)",
                   UrlForDisplay(settings.baseUrl)));
}

CatalogueFetch FetchCatalogue(const UpdateServerAccess& server, TransferProgress* progress) {
  return Fetch(server, nullptr, progress);
}

CatalogueFetch FetchCatalogueFile(const UpdateServerAccess& server, const std::string& path,
                                  TransferProgress* progress) {
  return Fetch(server, &path, progress);
}

TransferResult DownloadFromServer(const UpdateServerAccess& server, const std::string& url,
                                  const std::string& path, TransferProgress* progress) {
  const host::ModuleSettings& s = server.settings;
  return DownloadFile(DownloadSettingsOf(server), url.c_str(), s.user.c_str(), s.password.c_str(),
                      path.c_str(), progress);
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
