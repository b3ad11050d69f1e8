/*
 * Computes percentages and draws a progress bar on one terminal line. BeginPhase sets the range
 * and message, SetPos redraws when the clamped percentage changes, and Hide ends an open bar line.
 */
#include "host/Progress.h"

#include <unistd.h>

namespace host {

namespace {

constexpr int kBarWidth = 30;

}  // namespace

int ProgressPercent(int position, int total) {
  if (total < 1) return 0;
  // Dividing as double first avoids the int overflow that position * 100 could cause; 1 of 3 gives
  // 33.
  return static_cast<int>(static_cast<double>(position) / total * 100.0);
}

CTerminalProgress::CTerminalProgress(std::FILE* stream)
    : CTerminalProgress(stream, stream != nullptr && isatty(fileno(stream)) == 1) {}

// A null stream turns drawing off, so m_bLineOpen stays false and Hide never writes to it.
CTerminalProgress::CTerminalProgress(std::FILE* stream, bool bDraw)
    : m_pStream(stream), m_bDraw(bDraw && stream != nullptr) {}

void CTerminalProgress::Show() {}

void CTerminalProgress::Hide() {
  // The next output starts on a line of its own instead of behind the bar.
  if (m_bLineOpen) {
    std::fputc('\n', m_pStream);
    std::fflush(m_pStream);
    m_bLineOpen = false;
  }
}

void CTerminalProgress::BeginPhase(int total, const std::string& message) {
  m_nTotal = total;
  m_strMessage = message;
  // -1 lies outside the clamped range, so the phase's first SetPos draws even at an unchanged
  // percentage.
  m_nShownPercent = -1;
}

void CTerminalProgress::SetPos(int position) {
  int percent = ProgressPercent(position, m_nTotal);
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  if (percent == m_nShownPercent) return;
  m_nShownPercent = percent;
  Draw(percent);
}

void CTerminalProgress::Draw(int percent) {
  if (!m_bDraw) return;
  char bar[kBarWidth + 1];
  // Integer division rounds down: 50 fills 15 places, 99 fills 29, and only 100 fills all 30.
  const int filled = percent * kBarWidth / 100;
  for (int i = 0; i < kBarWidth; ++i) bar[i] = i < filled ? '#' : '.';
  bar[kBarWidth] = '\0';
  // Carriage return and erase-to-end redraw the same line.
  std::fprintf(m_pStream, "\r%s %3d %% [%s]\033[K", m_strMessage.c_str(), percent, bar);
  std::fflush(m_pStream);
  m_bLineOpen = true;
}

}  // namespace host
