// What the update dialogs' waits are made of: worker threads that wake the user-interface
// thread when they end, and the sleeper whose end lets the waiting or progress window appear.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "update/WorkerThread.h"

namespace shell {

// How long a wait runs before its window appears.
inline constexpr int kWaitingThresholdMs = 500;

// Starts proc on thread; when proc has returned, the user-interface thread is woken so that
// its wait asks again. False when the thread could not be started.
bool StartWaking(update::CWorkerThread& thread, std::function<int()> proc);

// A thread that sleeps thresholdMs and ends, or ends at once when the object goes: a wait
// that ends early does not keep the sleeper.
class CSleeper {
 public:
  explicit CSleeper(int thresholdMs);
  ~CSleeper();
  CSleeper(const CSleeper&) = delete;
  CSleeper& operator=(const CSleeper&) = delete;

  bool IsRunning() const { return m_thread.IsRunning(); }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_bCancelled = false;
  update::CWorkerThread m_thread;  // last: joined before the rest goes
};

}  // namespace shell
