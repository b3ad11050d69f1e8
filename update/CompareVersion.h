// The one rule by which every version test of the update sources orders version texts.
#pragma once

namespace update {

// Compares two zero-terminated CP932 version texts in natural order: runs of digits as
// numbers (6.29 is newer than 6.3, 2.10 newer than 2.9), letters without regard to case (A1
// equals a1), a text that is a prefix of the other is older (the empty text is older than any
// other). Returns negative when a is the older, 0 when both are equal under the rule, positive
// when a is the newer. A null pointer reads as the empty text.
int CompareVersion(const char* a, const char* b);

}  // namespace update
