// Runs a piece of a test in a forked child under limits the test must not take on itself: a
// file-size limit (what a full disk does to a write) or the rights of nobody (a file that the
// user cannot read, even when the tests run as root).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace testsupport {

struct ChildLimits {
  long fileSizeLimit = 0;        // RLIMIT_FSIZE for the child, 0 for none
  bool bFileSizeSignal = false;  // SIGXFSZ at its default (a write past the limit kills, as in
                                 // a user's shell); else ignored so that the write fails
  bool bAsNobody = false;        // drop to nobody:nogroup without supplementary groups
};

constexpr uid_t kNobodyUid = 65534;
constexpr gid_t kNogroupGid = 65534;

// Puts limits on the calling process (meant for a freshly forked child); false when one could
// not be set.
bool ApplyChildLimits(const ChildLimits& limits);

struct ChildOutcome {
  int exitCode = -1;  // fn's return value; 128 + n when signal n ended the child; 126 when
                      // the limits could not be set
  std::string note;   // what fn wrote to its note (e.g. the error message it got)
};

// Forks, applies limits in the child, runs fn there and ends the child with fn's return value;
// what fn put into its note is passed back. fn must not return into the test (no assertions
// in it: report through the exit code and the note).
ChildOutcome RunInChild(const ChildLimits& limits, const std::function<int(std::string& note)>& fn);

}  // namespace testsupport
