// A file dialog for tests: records every dialog and answers from a script.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/FileDialog.h"

namespace testsupport {

// Records every dialog and answers from a script: each Choose gives one path, each Cancel one
// cancellation; when the script is used up it cancels. Choose, Cancel and
// ChooseOpenFile may be called from any thread; read Dialogs once no other thread asks any more.
class ScriptedFileDialog : public host::IFileDialog {
 public:
  void Choose(std::string path) {
    const std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back({true, std::move(path)});
  }
  void Cancel() {
    const std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back({false, {}});
  }
  std::optional<std::string> ChooseOpenFile(const host::FileDialogSettings& settings) override;
  const std::vector<host::FileDialogSettings>& Dialogs() const { return dialogs_; }

 private:
  struct Answer {
    bool bChosen;
    std::string strPath;
  };
  std::mutex mutex_;  // guards both lists against a worker's dialog
  std::deque<Answer> answers_;
  std::vector<host::FileDialogSettings> dialogs_;
};

}  // namespace testsupport
