// The suite's antenna-data update library for tests: answers from its fields and records
// every call.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "host/AntennaUpdateLibrary.h"

namespace testsupport {

// Answers from its fields and records every call, The calls may come from any
// thread; read Calls once no other thread calls any more.
class ScriptedAntennaUpdateLibrary : public host::IAntennaUpdateLibrary {
 public:
  struct Call {
    std::string name;            // "IsOldQDSJSL", "IsGnssAntennaNotFix", ...
    std::string workFolder;      // the update calls: the folder passed
    int testServer = -1;         // the update calls: the control's switch at the call
    int systemKind = -1;         // the update calls: the control's system kind
    bool folderExisted = false;  // the update calls: the folder was there at the call
  };

  int oldQdsJsl_ = 0;
  int notFix_ = 0;
  int updateAvailable_ = 0;
  int updateResult_ = 1;
  int stopFlag_ = 0;    // given back when updateResult_ is 0
  int reasonCode_ = 6;  // given back when updateResult_ is 0

  int IsOldQDSJSL(std::string& text) override;
  int IsGnssAntennaNotFix() override;
  int IsGnssAntennaUpdate(host::CAutoUpdateCtrl* pCtrl, const char* workFolder, int& nFirst,
                          int& nSecond) override;
  int GnssAntennaUpdate(host::CAutoUpdateCtrl* pCtrl, const char* workFolder, int& stopFlag,
                        int& reasonCode) override;

  const std::vector<Call>& Calls() const { return calls_; }
  // The names of the calls made, in order, "," between them.
  std::string CallNames() const;

 private:
  void Record(Call call);

  std::mutex mutex_;  // guards the list against a call from another thread
  std::vector<Call> calls_;
};

}  // namespace testsupport
