// A worker thread as the update dialogs use one: started with a procedure, polled while the
// user-interface thread pumps its messages, waited for from any thread, joined when dropped.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

namespace update {

class CWorkerThread {
 public:
  CWorkerThread() = default;
  // Waits for a procedure still running.
  ~CWorkerThread();
  CWorkerThread(const CWorkerThread&) = delete;
  CWorkerThread& operator=(const CWorkerThread&) = delete;

  // Runs proc on a new thread; its return value becomes the exit code (-1 when it throws).
  // Returns false, starting nothing, while an earlier procedure still runs or when no thread
  // can be created.
  bool Start(std::function<int()> proc);
  // True from Start until the procedure has returned.
  bool IsRunning() const { return m_bRunning.load(); }
  // Blocks until the procedure has returned (at once when none runs); any thread may wait.
  void Wait() const { m_bRunning.wait(true); }
  // The procedure's result once it has returned.
  int ExitCode() const { return m_nExitCode.load(); }

 private:
  std::thread m_thread;
  std::atomic<bool> m_bRunning{false};
  std::atomic<int> m_nExitCode{0};
};

}  // namespace update
