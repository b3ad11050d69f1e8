// The outcomes of a test's rounds of kills: each round must leave the data wholly as before or
// wholly as the killed run makes them, and over the rounds both must occur, or the kill moments
// missed one of them and the test no longer covers it.
#pragma once

#include <gtest/gtest.h>

namespace testsupport {

struct KillTally {
  int nRounds = 0;
  int nOld = 0;  // rounds that left the data as before
  int nNew = 0;  // rounds that left the data as the killed run makes them

  // Another round is due: fewer than minRounds ran, or one outcome has not occurred yet and
  // fewer than maxRounds ran (the kill moments are random; a few more rounds find the other).
  bool Due(int minRounds, int maxRounds) const {
    return nRounds < minRounds || ((nOld == 0 || nNew == 0) && nRounds < maxRounds);
  }

  void Add(bool bOld, bool bNew) {
    ++nRounds;
    nOld += bOld ? 1 : 0;
    nNew += bNew ? 1 : 0;
  }

  testing::AssertionResult BothOccurred() const {
    if (nOld > 0 && nNew > 0) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "in " << nRounds << " rounds the kills left the data as before " << nOld
           << " times and as the killed run makes them " << nNew
           << " times: the kill moments missed one outcome";
  }
};

}  // namespace testsupport
