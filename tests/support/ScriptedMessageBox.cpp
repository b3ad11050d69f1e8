/*
 * Logs each box and takes the oldest scripted answer; Show passes through ShowDetails, so both
 * kinds share one log and one queue.
 */
#include "support/ScriptedMessageBox.h"

namespace testsupport {

int ScriptedMessageBox::Show(const std::string& text, unsigned flags) {
  return ShowDetails(text, {}, flags);
}

int ScriptedMessageBox::ShowDetails(const std::string& text, const std::string& details,
                                    unsigned flags) {
  const std::lock_guard<std::mutex> lock(mutex_);
  boxes_.push_back({text, flags, details});
  if (answers_.empty()) return host::DefaultAnswer(flags);
  const int answer = answers_.front();
  answers_.pop_front();
  return answer;
}

}  // namespace testsupport
