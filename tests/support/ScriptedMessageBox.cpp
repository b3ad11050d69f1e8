#include "support/ScriptedMessageBox.h"

namespace testsupport {

int ScriptedMessageBox::Show(const std::string& text, unsigned flags) {
  return ShowDetails(text, {}, flags);
}

int ScriptedMessageBox::ShowDetails(const std::string& text, const std::string& details,
                                    unsigned flags) {
  return ShowDetailsAndPicture(text, details, {}, flags);
}

int ScriptedMessageBox::ShowDetailsAndPicture(const std::string& text, const std::string& details,
                                              const std::string& png, unsigned flags) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_boxes.push_back({text, flags, details, png});
  if (m_answers.empty()) return host::DefaultAnswer(flags);
  const int answer = m_answers.front();
  m_answers.pop_front();
  return answer;
}

}  // namespace testsupport
