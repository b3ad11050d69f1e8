// The progress seam of long operations (the export): the desktop's progress dialog, a bar on
// the terminal for the command line and a recorder for tests each stand behind IProgress.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace host {

class IProgress {
 public:
  virtual ~IProgress() = default;
  // Shows or hides the progress window; the owner shows it for the length of the operation.
  virtual void Show() {}
  virtual void Hide() {}
  // Starts a phase with a new message (UTF-8) and the range 1..total. The position is not
  // reset; the caller sets positions only when total is at least 1.
  virtual void BeginPhase(int total, const std::string& message) = 0;
  // Moves to position within the current range (1..total).
  virtual void SetPos(int position) = 0;
};

// The percentage a position stands for: position / total x 100, truncated toward zero; 0 for
// a total below 1 (no range yet).
int ProgressPercent(int position, int total);

// Draws "message  NN % [#####.....]" on one terminal line, redrawn in place and only when the
// percentage changes, so that ten thousand steps cost a hundred redraws. Draws nothing when the
// stream is not a terminal (output piped into a file or another program). Does not own stream.
class TerminalProgress : public IProgress {
 public:
  explicit TerminalProgress(std::FILE* stream);
  // For tests and forced output: bDraw decides instead of the terminal check.
  TerminalProgress(std::FILE* stream, bool bDraw);

  void Show() override;
  void Hide() override;
  void BeginPhase(int total, const std::string& message) override;
  void SetPos(int position) override;

 private:
  void Draw(int percent);

  std::FILE* stream_;
  bool draw_;
  bool lineOpen_ = false;  // a bar line is on the screen without its line end
  int total_ = 0;
  int shownPercent_ = -1;  // the percentage last drawn; -1 none in this phase
  std::string message_;
};

}  // namespace host
