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
class CRecordingProgress : public host::IProgress {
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

  const std::vector<Event>& Events() const { return m_events; }

 private:
  void Record(Event event) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_events.push_back(std::move(event));
  }

  std::mutex m_mutex;  // guards the list against a worker's report
  std::vector<Event> m_events;
};

}  // namespace testsupport
