#include "host/AntennaUpdateLibrary.h"

#include <sys/stat.h>

#include "platform/PrivateProfile.h"

namespace host {

namespace {

bool IsFolder(const char* path) {
  struct stat st {};
  return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A call without arguments to record.
CScriptedAntennaUpdateLibrary::Call Named(const char* name) {
  CScriptedAntennaUpdateLibrary::Call call;
  call.name = name;
  return call;
}

}  // namespace

std::optional<int> CSettingsAntennaUpdateLibrary::Setting(const char* key) const {
  const platform::IniFile ini(m_ws.HostSettingsPath());
  if (ini.GetString(kSection, key, "").empty()) return std::nullopt;
  return ini.GetInt(kSection, key, 0);
}

int CSettingsAntennaUpdateLibrary::IsOldQDSJSL(std::string& text) {
  text.clear();
  return Setting("OldQdsJsl").value_or(0);
}

int CSettingsAntennaUpdateLibrary::IsGnssAntennaNotFix() { return Setting("NotFix").value_or(0); }

int CSettingsAntennaUpdateLibrary::IsGnssAntennaUpdate(CAutoUpdateCtrl*, const char*, int& nFirst,
                                                       int& nSecond) {
  nFirst = 0;
  nSecond = 0;
  if (const std::optional<int> set = Setting("UpdateAvailable")) return *set;
  return Outdated().Any() ? 1 : 0;
}

int CSettingsAntennaUpdateLibrary::GnssAntennaUpdate(CAutoUpdateCtrl*, const char*, int& stopFlag,
                                                     int& reasonCode) {
  if (const std::optional<int> set = Setting("UpdateResult")) {
    if (*set == 0) {
      stopFlag = Setting("StopFlag").value_or(0);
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

void CScriptedAntennaUpdateLibrary::Record(Call call) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_calls.push_back(std::move(call));
}

std::string CScriptedAntennaUpdateLibrary::CallNames() const {
  std::string names;
  for (const Call& c : m_calls) names += (names.empty() ? "" : ",") + c.name;
  return names;
}

int CScriptedAntennaUpdateLibrary::IsOldQDSJSL(std::string& text) {
  text.clear();
  Record(Named("IsOldQDSJSL"));
  return m_nOldQdsJsl;
}

int CScriptedAntennaUpdateLibrary::IsGnssAntennaNotFix() {
  Record(Named("IsGnssAntennaNotFix"));
  return m_nNotFix;
}

int CScriptedAntennaUpdateLibrary::IsGnssAntennaUpdate(CAutoUpdateCtrl* pCtrl,
                                                       const char* workFolder, int& nFirst,
                                                       int& nSecond) {
  Record({"IsGnssAntennaUpdate", workFolder ? workFolder : "", pCtrl ? pCtrl->m_nTestServer : -1,
          pCtrl ? pCtrl->m_nSystemKind : -1, IsFolder(workFolder)});
  nFirst = 0;
  nSecond = 0;
  return m_nUpdateAvailable;
}

int CScriptedAntennaUpdateLibrary::GnssAntennaUpdate(CAutoUpdateCtrl* pCtrl, const char* workFolder,
                                                     int& stopFlag, int& reasonCode) {
  Record({"GnssAntennaUpdate", workFolder ? workFolder : "", pCtrl ? pCtrl->m_nTestServer : -1,
          pCtrl ? pCtrl->m_nSystemKind : -1, IsFolder(workFolder)});
  if (m_nUpdateResult == 0) {
    stopFlag = m_nStopFlag;
    reasonCode = m_nReasonCode;
  }
  return m_nUpdateResult;
}

}  // namespace host
