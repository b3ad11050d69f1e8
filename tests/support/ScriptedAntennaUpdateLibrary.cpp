/*
 * Plays the update library from preset fields while logging each call. The two update calls note
 * the folder and the control's switches as they are at that moment, since either may have changed
 * by the time a test looks.
 */
#include "support/ScriptedAntennaUpdateLibrary.h"

#include <sys/stat.h>

#include <utility>

namespace testsupport {

namespace {

// A null path counts as no folder; stat follows links, so a link to a folder counts as one.
bool IsFolder(const char* path) {
  struct stat st {};
  return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A call without arguments to record.
ScriptedAntennaUpdateLibrary::Call Named(const char* name) {
  ScriptedAntennaUpdateLibrary::Call call;
  call.name = name;
  return call;
}

}  // namespace

// The lock covers this append only; CallNames and Calls read without it, so the worker must have
// finished by then.
void ScriptedAntennaUpdateLibrary::Record(Call call) {
  const std::lock_guard<std::mutex> lock(mutex_);
  calls_.push_back(std::move(call));
}

std::string ScriptedAntennaUpdateLibrary::CallNames() const {
  std::string names;
  for (const Call& c : calls_) names += (names.empty() ? "" : ",") + c.name;
  return names;
}

int ScriptedAntennaUpdateLibrary::IsOldQDSJSL(std::string& text) {
  text.clear();
  Record(Named("IsOldQDSJSL"));
  return oldQdsJsl_;
}

int ScriptedAntennaUpdateLibrary::IsGnssAntennaNotFix() {
  Record(Named("IsGnssAntennaNotFix"));
  return notFix_;
}

int ScriptedAntennaUpdateLibrary::IsGnssAntennaUpdate(host::CAutoUpdateCtrl* pCtrl,
                                                      const char* workFolder, int& nFirst,
                                                      int& nSecond) {
  // The values follow the order of Call's fields. A null control is recorded as -1 for both
  // numbers, a null folder as an empty text.
  Record({"IsGnssAntennaUpdate", workFolder ? workFolder : "", pCtrl ? pCtrl->testServer_ : -1,
          pCtrl ? pCtrl->systemKind_ : -1, IsFolder(workFolder)});
  nFirst = 0;
  nSecond = 0;
  return updateAvailable_;
}

int ScriptedAntennaUpdateLibrary::GnssAntennaUpdate(host::CAutoUpdateCtrl* pCtrl,
                                                    const char* workFolder, int& stopFlag,
                                                    int& reasonCode) {
  Record({"GnssAntennaUpdate", workFolder ? workFolder : "", pCtrl ? pCtrl->testServer_ : -1,
          pCtrl ? pCtrl->systemKind_ : -1, IsFolder(workFolder)});
  // Only result 0 hands back the two numbers; with the default result 1 the caller's variables
  // stay untouched.
  if (updateResult_ == 0) {
    stopFlag = stopFlag_;
    reasonCode = reasonCode_;
  }
  return updateResult_;
}

}  // namespace testsupport
