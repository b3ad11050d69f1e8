/*
 * Runs a procedure on a worker thread that wakes the user-interface thread when it ends, and
 * builds on that a sleeper which its destructor can end early.
 */
#include "shell/WorkerWait.h"

#include <chrono>
#include <utility>

#include "host_qt/UiThread.h"

namespace shell {

bool StartWaking(update::CWorkerThread& thread, std::function<int()> proc) {
  return thread.Start([proc = std::move(proc)] {
    int code = -1;
    try {
      code = proc();
    } catch (...) {
      // No exception leaves a worker; the exit code says it failed.
    }
    host_qt::WakeUiThread();
    return code;
  });
}

CSleeper::CSleeper(int thresholdMs) {
  const auto limit = std::chrono::milliseconds(thresholdMs < 0 ? 0 : thresholdMs);
  (void)StartWaking(m_thread, [this, limit] {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is also tested before sleeping, so a cancel set before the thread gets here is
    // not missed.
    m_cv.wait_for(lock, limit, [this] { return m_bCancelled; });
    return 0;
  });
}

CSleeper::~CSleeper() {
  {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_bCancelled = true;
  }
  m_cv.notify_all();
  m_thread.Wait();
}

}  // namespace shell
