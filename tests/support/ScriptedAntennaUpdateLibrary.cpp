#include "support/ScriptedAntennaUpdateLibrary.h"

#include <sys/stat.h>

#include <utility>

namespace testsupport {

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

int CScriptedAntennaUpdateLibrary::IsGnssAntennaUpdate(host::CAutoUpdateCtrl* pCtrl,
                                                       const char* workFolder, int& nFirst,
                                                       int& nSecond) {
  Record({"IsGnssAntennaUpdate", workFolder ? workFolder : "", pCtrl ? pCtrl->m_nTestServer : -1,
          pCtrl ? pCtrl->m_nSystemKind : -1, IsFolder(workFolder)});
  nFirst = 0;
  nSecond = 0;
  return m_nUpdateAvailable;
}

int CScriptedAntennaUpdateLibrary::GnssAntennaUpdate(host::CAutoUpdateCtrl* pCtrl,
                                                     const char* workFolder, int& stopFlag,
                                                     int& reasonCode) {
  Record({"GnssAntennaUpdate", workFolder ? workFolder : "", pCtrl ? pCtrl->m_nTestServer : -1,
          pCtrl ? pCtrl->m_nSystemKind : -1, IsFolder(workFolder)});
  if (m_nUpdateResult == 0) {
    stopFlag = m_nStopFlag;
    reasonCode = m_nReasonCode;
  }
  return m_nUpdateResult;
}

}  // namespace testsupport
