#include "host/MessageBox.h"

#include <cstdio>

namespace host {

int DefaultAnswer(unsigned flags) {
  const unsigned buttons = flags & 0xF;
  const bool second = (flags & MB_DEFBUTTON2) != 0;
  if (buttons == MB_OKCANCEL) return second ? IDCANCEL : IDOK;
  if (buttons == MB_YESNO) return second ? IDNO : IDYES;
  return IDOK;
}

int ConsoleMessageBox::Show(const std::string& text, unsigned flags) {
  std::fprintf(stderr, "%s\n", text.c_str());
  return DefaultAnswer(flags);
}

int ScriptedMessageBox::Show(const std::string& text, unsigned flags) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_boxes.push_back({text, flags});
  if (m_answers.empty()) return DefaultAnswer(flags);
  const int answer = m_answers.front();
  m_answers.pop_front();
  return answer;
}

}  // namespace host
