// Where the catalogue is fetched from: the update server's address (a setting) and the
// production or the test catalogue, chosen by AutoUpdate.ini of the host.
#pragma once

#include <string>

#include "host/Workspace.h"
#include "platform/Result.h"
#include "update/UrlPolicy.h"

namespace update {

inline constexpr const char* kCataloguePath = "/UpdateData/GNSSData/GnssInfo.xml";
inline constexpr const char* kTestCataloguePath = "/UpdateData/GNSSDataTEST/GnssInfo.xml";
inline constexpr const char* kCatalogueFileName = "GnssInfo.Xml";

// AutoUpdate.ini in the host's configuration folder (ZeltoIni::GetZeltoPath(0x10004)).
std::string AutoUpdateIniPath(const host::Workspace& ws);

// True when AutoUpdate.ini [DEBUG] TEST_SERVER is exactly 1; any other value, a missing key
// or file choose the production catalogue. Read anew at each call.
bool UseTestServer(const host::Workspace& ws);

// The catalogue URL: baseUrl (scheme, host and optional port; a trailing "/" is dropped)
// followed by the production or the test catalogue path. An empty baseUrl gives a URL
// without scheme, which every transfer refuses.
std::string CatalogueUrl(const std::string& baseUrl, bool test);

// Where a dialog keeps the downloaded catalogue: the host's temporary root folder (created
// when missing) followed by GnssInfo.Xml. Fails, naming the folder, when it cannot be created.
platform::Result<std::string> CatalogueFilePath(const host::Workspace& ws);

}  // namespace update
