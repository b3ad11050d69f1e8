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

int CSettingsAntennaUpdateLibrary::Value(const char* key, int def) const {
  // The settings are opened for each value, so no answer is kept in this class between calls.
  const platform::IniFile ini(m_ws.HostSettingsPath());
  return ini.GetInt(kSection, key, def);
}

int CSettingsAntennaUpdateLibrary::IsOldQDSJSL(std::string& text) {
  text.clear();
  return Value("OldQdsJsl", 0);
}

int CSettingsAntennaUpdateLibrary::IsGnssAntennaNotFix() { return Value("NotFix", 0); }

int CSettingsAntennaUpdateLibrary::IsGnssAntennaUpdate(CAutoUpdateCtrl*, const char*, int& nFirst,
                                                       int& nSecond) {
  nFirst = 0;
  nSecond = 0;
  return Value("UpdateAvailable", 0);
}

int CSettingsAntennaUpdateLibrary::GnssAntennaUpdate(CAutoUpdateCtrl*, const char*, int& stopFlag,
                                                     int& reasonCode) {
  const int result = Value("UpdateResult", 1);
  if (result == 0) {
    stopFlag = Value("StopFlag", 0);
    // The caller's own value is the default, so a missing ReasonCode key leaves it unchanged,
    // while a missing StopFlag gives 0. Without an UpdateResult key the result is 1 and neither is
    // touched.
    reasonCode = Value("ReasonCode", reasonCode);
  }
  return result;
}

void CScriptedAntennaUpdateLibrary::Record(Call call) {
  // The lock lets calls be recorded from several threads without damaging the list.
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_calls.push_back(std::move(call));
}

std::string CScriptedAntennaUpdateLibrary::CallNames() const {
  std::string names;
  // Joins the names in call order with commas and no blanks, as in
  // "IsOldQDSJSL,IsGnssAntennaNotFix"; no calls give an empty string.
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
  // A null folder is recorded as an empty string and a null control as -1 in both numbers. Whether
  // the folder exists is checked now, so the record still holds if the folder is removed after the
  // call.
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
