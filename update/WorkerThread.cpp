#include "update/WorkerThread.h"

#include <system_error>
#include <utility>

namespace update {

CWorkerThread::~CWorkerThread() {
  if (m_thread.joinable()) m_thread.join();
}

bool CWorkerThread::Start(std::function<int()> proc) {
  if (m_bRunning.load()) return false;
  if (m_thread.joinable()) m_thread.join();
  m_bRunning = true;
  try {
    m_thread = std::thread([this, proc = std::move(proc)] {
      int code = -1;
      try {
        code = proc();
      } catch (...) {
        // No exception leaves a worker; the exit code says it failed.
      }
      m_nExitCode = code;
      m_bRunning = false;
      m_bRunning.notify_all();
    });
  } catch (const std::system_error&) {
    m_bRunning = false;
    m_bRunning.notify_all();
    return false;
  }
  return true;
}

}  // namespace update
