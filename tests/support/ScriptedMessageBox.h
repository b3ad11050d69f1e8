// A message box for tests: records every box and answers from a script.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "host/MessageBox.h"

namespace testsupport {

// Records every box and answers from a script; when the script is used up it answers with
// the default button. Answer and Show may be called from any thread; read Boxes once
// no other thread shows boxes any more.
class ScriptedMessageBox : public host::IMessageBox {
 public:
  struct Shown {
    std::string text;
    unsigned flags;
    std::string details;  // what the details area held; empty for a box without one
  };
  void Answer(int answer) {
    const std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(answer);
  }
  int Show(const std::string& text, unsigned flags) override;
  int ShowDetails(const std::string& text, const std::string& details, unsigned flags) override;
  const std::vector<Shown>& Boxes() const { return boxes_; }

 private:
  std::mutex mutex_;  // guards both lists against a worker's box
  std::deque<int> answers_;
  std::vector<Shown> boxes_;
};

}  // namespace testsupport
