#include "update/RemoveOnSignal.h"

#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace update {

namespace {

constexpr int kSlotCount = 16;
constexpr size_t kPathBytes = 4096;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// A slot goes free -> filling -> armed -> free; the handler takes an armed one to removing and
// leaves it removed, so that a path is never rewritten while the handler reads it.
enum SlotState : int { kFree, kFilling, kArmed, kRemoving, kRemoved };

static_assert(std::atomic<int>::is_always_lock_free, "the handler needs lock-free atomics");

struct Slot {
  std::atomic<int> state{kFree};
  char path[kPathBytes] = {};
};

// Process-wide, as signal dispositions are: the handler can reach nothing else.
Slot g_slots[kSlotCount];
struct sigaction g_previous[kSignalCount];

extern "C" void OnTerminatingSignal(int sig) {
  const int savedErrno = errno;
  for (Slot& s : g_slots) {
    int armed = kArmed;
    if (s.state.compare_exchange_strong(armed, kRemoving)) {
      unlink(s.path);
      s.state.store(kRemoved);
    }
  }
  for (int i = 0; i < kSignalCount; ++i) {
    // The signal is blocked while this runs; raised again, it arrives under the earlier
    // disposition as soon as the handler returns.
    if (kSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
  }
  raise(sig);
  errno = savedErrno;
}

void InstallHandlers() {
  struct sigaction ours {};
  ours.sa_handler = OnTerminatingSignal;
  sigemptyset(&ours.sa_mask);
  for (int sig : kSignals) sigaddset(&ours.sa_mask, sig);
  ours.sa_flags = SA_RESTART;
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction current {};
    if (sigaction(kSignals[i], nullptr, &current) != 0) continue;
    const bool ignored = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN;
    if (ignored) continue;  // e.g. a program started in the background by a shell
    g_previous[i] = current;
    sigaction(kSignals[i], &ours, nullptr);
  }
}

}  // namespace

RemoveOnSignal::RemoveOnSignal(const std::string& path) {
  if (path.empty() || path.size() >= kPathBytes) return;
  static std::once_flag installed;
  std::call_once(installed, InstallHandlers);
  for (int i = 0; i < kSlotCount; ++i) {
    int expected = kFree;
    if (!g_slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
    g_slots[i].state.store(kArmed);
    slot_ = i;
    return;
  }
}

RemoveOnSignal::~RemoveOnSignal() {
  if (slot_ < 0) return;
  std::atomic<int>& state = g_slots[slot_].state;
  // A handler busy with this slot on another thread finishes first.
  while (state.load() == kRemoving) sched_yield();
  state.store(kFree);
}

}  // namespace update
