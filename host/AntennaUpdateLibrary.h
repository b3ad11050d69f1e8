// The suite's antenna-data update library and its automatic-update control, as the module
// calls them: the five calls of the library and the control object with its test-server
// switch. The library's own work (what it fetches and installs) is outside the module; here
// it stands behind IAntennaUpdateLibrary, answered on a workstation from what the online
// update dialog finds outdated (Zelto.ini may script any answer), and in the tests by the
// scripted library of tests/support.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/Workspace.h"

namespace host {

// The automatic-update control, created for one run. Its owner window and system kind are
// kept for the library; testServer_ is set by the module before the update calls and
// honoured by them (1: the test server, else the production server).
class CAutoUpdateCtrl {
 public:
  CAutoUpdateCtrl(void* pOwner, int nSystemKind) : owner_(pOwner), systemKind_(nSystemKind) {}
  virtual ~CAutoUpdateCtrl() = default;
  CAutoUpdateCtrl(const CAutoUpdateCtrl&) = delete;
  CAutoUpdateCtrl& operator=(const CAutoUpdateCtrl&) = delete;

  void* owner_;
  int systemKind_;
  int testServer_ = 0;
};

// The five calls. Each returns non-zero for "yes" as the module reads it.
class IAntennaUpdateLibrary {
 public:
  virtual ~IAntennaUpdateLibrary() = default;
  // A new control for one run; the caller owns it.
  virtual std::unique_ptr<CAutoUpdateCtrl> CreateCtrl(void* pOwner, int nSystemKind) {
    return std::make_unique<CAutoUpdateCtrl>(pOwner, nSystemKind);
  }
  // Non-zero: the installed office software is an old one, for which the not-fixed test is
  // skipped. text (out) is written by the library and not read by the module.
  virtual int IsOldQDSJSL(std::string& text) = 0;
  // Non-zero: an update is to be offered even when IsGnssAntennaUpdate finds none.
  virtual int IsGnssAntennaNotFix() = 0;
  // Non-zero: an update is available. workFolder ends in a separator; the two integers (out)
  // are not examined by the module.
  virtual int IsGnssAntennaUpdate(CAutoUpdateCtrl* pCtrl, const char* workFolder, int& nFirst,
                                  int& nSecond) = 0;
  // Carries the update out. Non-zero: done. On 0: stopFlag 0 means the user stopped it;
  // stopFlag non-zero means it failed, with reasonCode 1 to 5 (the caller presets 0 and 6).
  virtual int GnssAntennaUpdate(CAutoUpdateCtrl* pCtrl, const char* workFolder, int& stopFlag,
                                int& reasonCode) = 0;
};

// What is older than the update catalogue, as the online update dialog compares the installed
// versions with it (the items it shows in red and lists in its close check).
struct OutdatedData {
  bool bProduct = false;       // the configuration product itself
  bool bProductFiles = false;  // the office software's receiver.ini or antenna.ini
  bool bData = false;          // the antenna data, phase-characteristic or antenna update data

  bool Any() const { return bProduct || bProductFiles || bData; }
};

// The stand-in of a workstation. It installs nothing, so it answers from the comparison that
// fnOutdated gives (asked at each call): an update is available exactly when something is
// outdated, and carrying it out leaves that outdated, which it reports as a failure with the
// reason code of what stays old (2 the product, 3 its files, 5 the data, in that order); with
// nothing outdated the update is done. A key set in Zelto.ini [AntennaUpdate] (read at each
// call) gives that answer instead, so that every branch can be tried on a workstation:
//   OldQdsJsl=0        IsOldQDSJSL (default 0)
//   NotFix=0           IsGnssAntennaNotFix (default 0)
//   UpdateAvailable=0  IsGnssAntennaUpdate
//   UpdateResult=1     GnssAntennaUpdate's result
//   StopFlag=0         the stop flag it gives back when UpdateResult is 0 (default 0)
//   ReasonCode=6       the reason code it gives back when UpdateResult is 0 (default: as
//                      preset)
class SettingsAntennaUpdateLibrary : public IAntennaUpdateLibrary {
 public:
  SettingsAntennaUpdateLibrary(Workspace ws, std::function<OutdatedData()> fnOutdated)
      : ws_(std::move(ws)), outdated_(std::move(fnOutdated)) {}

  int IsOldQDSJSL(std::string& text) override;
  int IsGnssAntennaNotFix() override;
  int IsGnssAntennaUpdate(CAutoUpdateCtrl* pCtrl, const char* workFolder, int& nFirst,
                          int& nSecond) override;
  int GnssAntennaUpdate(CAutoUpdateCtrl* pCtrl, const char* workFolder, int& stopFlag,
                        int& reasonCode) override;

  static constexpr const char* kSection = "AntennaUpdate";

 private:
  // The whole number of key in Zelto.ini [AntennaUpdate]; none when the key is missing or
  // empty.
  std::optional<int> Setting(const char* key) const;
  OutdatedData Outdated() const { return outdated_ ? outdated_() : OutdatedData{}; }

  Workspace ws_;
  std::function<OutdatedData()> outdated_;
};

}  // namespace host
