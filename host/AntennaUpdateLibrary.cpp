/*
 * Answers the update calls in two steps: a value set in the settings file wins, and without one
 * the answer comes from asking what is outdated. Both sources are consulted anew at each call, so
 * a changed setting takes effect at once.
 */
#include "host/AntennaUpdateLibrary.h"

#include "platform/PrivateProfile.h"

namespace host {

std::optional<int> SettingsAntennaUpdateLibrary::Setting(const char* key) const {
  const platform::IniFile ini(ws_.HostSettingsPath());
  // GetInt alone would give 0 for a missing key, which could not be told from a key set to 0.
  if (ini.GetString(kSection, key, "").empty()) return std::nullopt;
  return ini.GetInt(kSection, key, 0);
}

int SettingsAntennaUpdateLibrary::IsOldQDSJSL(std::string& text) {
  text.clear();
  return Setting("OldQdsJsl").value_or(0);
}

int SettingsAntennaUpdateLibrary::IsGnssAntennaNotFix() { return Setting("NotFix").value_or(0); }

int SettingsAntennaUpdateLibrary::IsGnssAntennaUpdate(CAutoUpdateCtrl*, const char*, int& nFirst,
                                                      int& nSecond) {
  nFirst = 0;
  nSecond = 0;
  // A key set to 0 still counts as an answer and hides outdated data.
  if (const std::optional<int> set = Setting("UpdateAvailable")) return *set;
  return Outdated().Any() ? 1 : 0;
}

int SettingsAntennaUpdateLibrary::GnssAntennaUpdate(CAutoUpdateCtrl*, const char*, int& stopFlag,
                                                    int& reasonCode) {
  if (const std::optional<int> set = Setting("UpdateResult")) {
    if (*set == 0) {
      stopFlag = Setting("StopFlag").value_or(0);
      // Without the key the caller's preset stays in place.
      reasonCode = Setting("ReasonCode").value_or(reasonCode);
    }
    return *set;
  }
  // Nothing is installed here: what was outdated stays so, and the update has failed.
  const OutdatedData outdated = Outdated();
  if (!outdated.Any()) return 1;
  stopFlag = 1;
  reasonCode = outdated.bProduct ? 2 : outdated.bProductFiles ? 3 : 5;
  return 0;
}

}  // namespace host
