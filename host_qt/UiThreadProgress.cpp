/*
 * Hands each progress call to m_pTarget through RunOnUiThread, so a worker's call returns after
 * the target has handled it, or is dropped during application shutdown.
 */
#include "host_qt/UiThreadProgress.h"

#include "host_qt/UiThread.h"

namespace host_qt {

void CUiThreadProgress::Show() {
  RunOnUiThread([&] { m_pTarget->Show(); });
}

void CUiThreadProgress::Hide() {
  RunOnUiThread([&] { m_pTarget->Hide(); });
}

void CUiThreadProgress::BeginPhase(int total, const std::string& message) {
  RunOnUiThread([&] { m_pTarget->BeginPhase(total, message); });
}

void CUiThreadProgress::SetPos(int position) {
  RunOnUiThread([&] { m_pTarget->SetPos(position); });
}

}  // namespace host_qt
