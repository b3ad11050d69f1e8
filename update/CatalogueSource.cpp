/*
 * Works out where the update settings file lies, which catalogue URL applies and where its
 * download goes. CatalogueUrl does not read the ini itself, so a caller hands it UseTestServer's
 * answer.
 */
#include "update/CatalogueSource.h"

#include <filesystem>
#include <system_error>

#include "platform/FileIo.h"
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
  std::string base = baseUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + (test ? kTestCataloguePath : kCataloguePath);
}

platform::Result<std::string> CatalogueFilePath(const host::Workspace& ws) {
  const std::string folder = host::ZeltoIni(ws).GetZeltoTempRootPath();
  std::error_code ec;
  (void)platform::MakeFolders(folder, 0700);  // downloads are ours alone until applied
  // This test decides, not MakeFolders' result: an existing folder passes, and a failed query
  // reads as no folder.
  if (!std::filesystem::is_directory(folder, ec)) {
    return platform::Fail(folder + ": the folder for downloads cannot be created");
  }
  return folder + "/" + kCatalogueFileName;
}

}  // namespace update
