/*
 * Logs each request's settings, then takes the oldest scripted answer, under one lock.
 */
#include "support/ScriptedFileDialog.h"

#include <utility>

namespace testsupport {

std::optional<std::string> ScriptedFileDialog::ChooseOpenFile(
    const host::FileDialogSettings& settings) {
  const std::lock_guard<std::mutex> lock(mutex_);
  dialogs_.push_back(settings);
  if (answers_.empty()) return std::nullopt;
  Answer answer = std::move(answers_.front());
  // Removed before the check below, so a scripted cancellation is used up too.
  answers_.pop_front();
  if (!answer.bChosen) return std::nullopt;
  return std::move(answer.strPath);
}

}  // namespace testsupport
