// Where the catalogue is fetched from: the update server's address (a setting) and the
// production or the test catalogue, chosen by AutoUpdate.ini of the host.
#pragma once

#include <string>

#include "host/Workspace.h"
#include "update/UrlPolicy.h"

namespace update {

inline constexpr const char* kCataloguePath = "/UpdateData/GNSSData/GnssInfo.xml";
inline constexpr const char* kTestCataloguePath = "/UpdateData/GNSSDataTEST/GnssInfo.xml";

// AutoUpdate.ini in the host's configuration folder (ZeltoIni::GetZeltoPath(0x10004)).
std::string AutoUpdateIniPath(const host::Workspace& ws);

// True when AutoUpdate.ini [DEBUG] TEST_SERVER is exactly 1; any other value, a missing key
// or file choose the production catalogue. Read anew at each call.
bool UseTestServer(const host::Workspace& ws);

// The catalogue URL: baseUrl (scheme, host and optional port; a trailing "/" is dropped)
// followed by the production or the test catalogue path. An empty baseUrl gives a URL
// without scheme, which every transfer refuses.
std::string CatalogueUrl(const std::string& baseUrl, bool test);

}  // namespace update
