#include "support/ScriptedFileDialog.h"

#include <utility>

namespace testsupport {

std::optional<std::string> ScriptedFileDialog::ChooseOpenFile(
    const host::FileDialogSettings& settings) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_dialogs.push_back(settings);
  if (m_answers.empty()) return std::nullopt;
  Answer answer = std::move(m_answers.front());
  m_answers.pop_front();
  if (!answer.bChosen) return std::nullopt;
  return std::move(answer.strPath);
}

}  // namespace testsupport
