// A progress seam that may be driven from a worker: every call runs on the user-interface
// thread, where the progress window lives.
#pragma once

#include <string>

#include "host/Progress.h"

namespace host_qt {

// Forwards each call to target on the user-interface thread (at once when made there, else
// waited for while that thread pumps). Does not own target, which must outlive it.
class CUiThreadProgress : public host::IProgress {
 public:
  explicit CUiThreadProgress(host::IProgress* target) : m_pTarget(target) {}

  void Show() override;
  void Hide() override;
  void BeginPhase(int total, const std::string& message) override;
  void SetPos(int position) override;

 private:
  host::IProgress* m_pTarget;
};

}  // namespace host_qt
