/*
 * Compares the framework version a module claims with the loaded library's and returns a refusal
 * text on a mismatch or a missing claim.
 */
#include "host_qt/FrameworkVersion.h"

namespace host_qt {

// Compiled into the library, so it reports the library's number, not that of a caller's header.
int FrameworkVersion() { return kFrameworkVersion; }

platform::Result<> CheckModuleFramework(const int* claimed) {
  if (claimed == nullptr) {
    return platform::Fail(
        "the module does not say which framework version it was built against "
        "(this host's framework is version " +
        std::to_string(FrameworkVersion()) + ")");
  }
  if (*claimed != FrameworkVersion()) {
    return platform::Fail("the module was built against framework version " +
                          std::to_string(*claimed) + "; this host's framework is version " +
                          std::to_string(FrameworkVersion()));
  }
  return {};
}

}  // namespace host_qt
