/*
 * Checks the progress bar's percentage arithmetic and its terminal output, the latter by running
 * one whole phase against a temporary stream and comparing the bytes read back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "host/Progress.h"

namespace {

// What a progress bar wrote into a temporary stream.
std::string Drawn(bool bDraw, int total, int positions) {
  std::FILE* f = std::tmpfile();
  {
    // The inner scope destroys the bar before the stream it holds is rewound, read and closed.
    host::TerminalProgress bar(f, bDraw);
    bar.Show();
    bar.BeginPhase(total, "exporting");
    for (int i = 1; i <= positions; ++i) bar.SetPos(i);
    bar.Hide();
  }
  std::string text;
  std::rewind(f);
  for (int ch; (ch = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(ch));
  std::fclose(f);
  return text;
}

}  // namespace

TEST(Progress, PercentTruncatesAndNeedsARange) {
  struct Case {
    // 2 of 3 is 66.7 and must give 66, not 67; a total of 0 or below gives 0.
    int position, total, percent;
  } cases[] = {{1, 3, 33}, {1, 1, 100}, {2, 3, 66}, {7, 7, 100}, {0, 0, 0}, {5, -1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(host::ProgressPercent(c.position, c.total), c.percent)
        << c.position << "/" << c.total;
  }
}

TEST(Progress, TerminalBarRedrawsOnlyWhenThePercentChanges) {
  // With 10000 steps, positions 100 to 199 all truncate to 1 %, so 99 of those 100 calls must draw
  // nothing.
  const std::string text = Drawn(true, 10000, 10000);
  // 0 % .. 100 %: one redraw per percentage, then the line end of Hide.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 101);
  EXPECT_NE(text.find("exporting 100 % [##############################]"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(Drawn(false, 10, 10), "") << "nothing on a stream that is no terminal";
}
