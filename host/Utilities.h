// Small services of the suite: text comparison for list sorting and folder removal.
#pragma once

#include <compare>
#include <cstdint>
#include <string_view>

namespace host {

// Compares two CP932 texts for sorting: ASCII letters without regard to case (two-byte
// characters compared whole, never folded), then by bytes so that the order is total.
// Negative, zero or positive.
int Z_CompareString(std::string_view a, std::string_view b);

// The first sixteen bytes of a text in the order of Z_CompareString, as two numbers that
// compare high word first.
struct CompareHead {
  std::uint64_t high = 0;  // bytes 0 to 7
  std::uint64_t low = 0;   // bytes 8 to 15
  friend auto operator<=>(const CompareHead&, const CompareHead&) = default;
};

// The head of text, for sorting many texts with one cheap comparison each: when the heads of
// two texts differ, the smaller head belongs to the text that Z_CompareString puts first;
// equal heads decide nothing. *pbDecides is set false for a text ending in a CP932 lead byte
// with no byte after it, whose head decides nothing either.
CompareHead Z_CompareStringHead(std::string_view text, bool* pbDecides);

// Removes the folder with all its contents. Symbolic links are removed, never followed: not
// inside the folder, and not in the folder's own place (a link there is removed, its target
// kept). pattern and subfolders are accepted for the callers' signature ("*.*", true). Returns
// false when path is empty or something could not be removed; a missing folder counts as
// removed.
bool Z_RemoveFolder(std::string_view path, std::string_view pattern, bool subfolders);

}  // namespace host
