/*
 * Turns positions within a phase into a bar redrawn on one terminal line. BeginPhase sets the
 * range and message, SetPos draws when the whole percentage changes, and Hide ends the line that
 * Draw left open.
 */
#include "host/Progress.h"

#include <unistd.h>

namespace host {

namespace {

constexpr int kBarWidth = 30;

}  // namespace

int ProgressPercent(int position, int total) {
  if (total < 1) return 0;
  // Dividing as double avoids the integer overflow that position * 100 could cause; 2 of 3 gives
  // 66.
  return static_cast<int>(static_cast<double>(position) / total * 100.0);
}

TerminalProgress::TerminalProgress(std::FILE* stream)
    : TerminalProgress(stream, stream != nullptr && isatty(fileno(stream)) == 1) {}

// A null stream turns drawing off, so lineOpen_ stays false and Hide never writes to it.
TerminalProgress::TerminalProgress(std::FILE* stream, bool bDraw)
    : stream_(stream), draw_(bDraw && stream != nullptr) {}

void TerminalProgress::Show() {}

void TerminalProgress::Hide() {
  // The next output starts on a line of its own instead of behind the bar.
  if (lineOpen_) {
    std::fputc('\n', stream_);
    std::fflush(stream_);
    lineOpen_ = false;
  }
}

void TerminalProgress::BeginPhase(int total, const std::string& message) {
  total_ = total;
  message_ = message;
  // SetPos clamps to 0..100, so -1 matches no percentage and the phase's first SetPos always
  // draws.
  shownPercent_ = -1;
}

void TerminalProgress::SetPos(int position) {
  int percent = ProgressPercent(position, total_);
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  if (percent == shownPercent_) return;
  shownPercent_ = percent;
  Draw(percent);
}

void TerminalProgress::Draw(int percent) {
  if (!draw_) return;
  char bar[kBarWidth + 1];
  // Rounds down, so 99 % fills 29 of 30 cells and only 100 % fills the bar.
  const int filled = percent * kBarWidth / 100;
  for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kBarWidth] = '\0';
  // Carriage return and erase-to-end redraw the same line.
  std::fprintf(stream_, "\r%s %3d %% [%s]\033[K", message_.c_str(), percent, bar);
  std::fflush(stream_);
  lineOpen_ = true;
}

}  // namespace host
