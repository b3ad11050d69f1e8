// A progress report for tests: records every call.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/Progress.h"

namespace testsupport {

// Records every call. The calls may come from any thread; read Events once no other
// thread reports any more.
class RecordingProgress : public host::IProgress {
 public:
  struct Event {
    enum Kind { kShow, kHide, kBegin, kPos } kind;
    int value;            // kBegin: the total; kPos: the position; else 0
    std::string message;  // kBegin: the message
  };

  void Show() override { Record({Event::kShow, 0, {}}); }
  void Hide() override { Record({Event::kHide, 0, {}}); }
  void BeginPhase(int total, const std::string& message) override {
    Record({Event::kBegin, total, message});
  }
  void SetPos(int position) override { Record({Event::kPos, position, {}}); }

  const std::vector<Event>& Events() const { return events_; }

 private:
  void Record(Event event) {
    const std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
  }

  std::mutex mutex_;  // guards the list against a worker's report
  std::vector<Event> events_;
};

}  // namespace testsupport
