// Carrying work from worker threads to the user-interface thread. Workers never touch widgets:
// a control update, message box or progress call asked for on a worker runs on the
// user-interface thread while the worker waits, as a sent window message would. The
// user-interface thread serves these calls in its event loop and in PumpMessages, which the
// dialogs call while they wait for their workers; it never blocks on a worker itself.
#pragma once

#include <functional>

namespace host_qt {

// True on the thread of the QApplication (the user-interface thread).
bool IsUiThread();

// Runs fn on the user-interface thread and returns when it has run: at once when called there,
// otherwise queued and waited for (served by the event loop or PumpMessages). Without an
// application fn runs on the calling thread (there are no widgets then); while the application
// is being torn down a worker's call is dropped, so that no widget is touched off its thread.
// Whatever fn refers to must live until the call returns: the user-interface thread keeps a
// dialog until the workers that update it have ended.
void RunOnUiThread(const std::function<void()>& fn);

// The value fn gives, computed on the user-interface thread.
template <typename T>
T CallOnUiThread(const std::function<T()>& fn) {
  T value{};
  RunOnUiThread([&] { value = fn(); });
  return value;
}

enum class PumpMode {
  kAll,               // user input too
  kExcludeUserInput,  // keys and clicks wait: no command of the user runs meanwhile
};

// Serves every pending event of the user-interface thread once, the calls carried from workers
// among them. For the loops of the user-interface thread that wait on workers (poll the
// worker, pump, poll again). Does nothing on another thread.
void PumpMessages(PumpMode mode = PumpMode::kAll);

// Serves the events of the user-interface thread until done() holds, sleeping in between until
// an event arrives, WakeUiThread is called or tickMs milliseconds have passed (so that a loop
// showing a worker's progress counters redraws them). done() is asked before every sleep.
// Returns at once on another thread.
void PumpUntil(const std::function<bool()>& done, int tickMs);

// Wakes a PumpUntil of the user-interface thread so that it asks done() again; for a worker
// that has just finished. Any thread.
void WakeUiThread();

}  // namespace host_qt
