/*
 * Collects the installed versions by two routes: the configuration product's is looked up in the
 * workspace registry and returned, while the receiver and antenna versions go straight into their
 * slots in main.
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
  if (reg.Load(main.ws.RegistryPath())) {
    CUninstallInfo info(reg);
    info.Search();
    if (info.found_) cfgUpdateInstalled = info.version_;
  }
  // Both ini reads stand outside the registry branch, so an unreadable registry does not keep the
  // slots from being refreshed.
  model::ReadIniVersionInto(main.receiverIni, "RxDatabaseInfo", main.Slot(model::kSlotReceiverIni));
  model::ReadIniVersionInto(main.antennaIni, "AntDatabaseInfo",
                            main.Slot(model::kSlotVendorAntennaIni));
  return cfgUpdateInstalled;
}

}  // namespace update
