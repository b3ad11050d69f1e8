/*
 * Builds the catalogue's URL from a base address and one of two fixed paths, and reads the switch
 * between them from an INI file.
 */
#include "update/CatalogueSource.h"

#include "platform/PrivateProfile.h"

namespace update {

std::string AutoUpdateIniPath(const host::Workspace& ws) {
  return host::ZeltoIni(ws).GetZeltoPath(host::ZeltoIni::kConfigFolder) + "/AutoUpdate.ini";
}

bool UseTestServer(const host::Workspace& ws) {
  const platform::IniFile ini(AutoUpdateIniPath(ws));
  return ini.GetInt("DEBUG", "TEST_SERVER", 0) == 1;
}

std::string CatalogueUrl(const std::string& baseUrl, bool test) {
  // All trailing slashes go, not just one, because the path brings its own.
  std::string base = baseUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + (test ? kTestCataloguePath : kCataloguePath);
}

}  // namespace update
