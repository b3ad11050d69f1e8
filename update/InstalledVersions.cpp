/*
 * Collects installed versions from two places: the product version comes back as the return value,
 * while the receiver and vendor antenna versions go into slots of the state passed in.
 */
#include "update/InstalledVersions.h"

#include "model/AntennaStore.h"
#include "platform/Registry.h"
#include "update/UninstallInfo.h"

namespace update {

std::string GetInstalledVersions(model::AntCorrState& main) {
  std::string cfgUpdateInstalled;
  platform::RegistryFile reg;
  // A registry that cannot be read lists no installed product.
  if (reg.Load(main.m_ws.RegistryPath())) {
    CUninstallInfo info(reg);
    info.Search();
    if (info.m_bFound) cfgUpdateInstalled = info.m_strVersion;
  }
  // Both ini reads run even when the registry could not be loaded.
  model::ReadIniVersionInto(main.m_szReceiverIni, "RxDatabaseInfo",
                            main.Slot(model::kSlotReceiverIni));
  model::ReadIniVersionInto(main.m_szAntennaIni, "AntDatabaseInfo",
                            main.Slot(model::kSlotVendorAntennaIni));
  return cfgUpdateInstalled;
}

}  // namespace update
