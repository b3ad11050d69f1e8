// Natural-order comparison of texts, the stand-in for the shell's logical string comparison:
// runs of decimal digits compare as numbers, ASCII letters without regard to case.
#pragma once

#include <string_view>

namespace platform {

// Compares two UTF-8 texts from the left. At each position:
//  - where both texts have a run of ASCII digits, the runs compare by their numeric value
//    (any length, leading zeros ignored: "01" and "1" are equal), so "29" orders after "3";
//  - otherwise one character each is compared: first by class (punctuation and other ASCII
//    symbols, then digits, then ASCII letters, then every other character), then within the
//    class by code point, ASCII letters folded to lower case.
// Where one text is a prefix of the other under this rule, the shorter orders first; an
// empty text orders before any other. A byte that does not start a valid UTF-8 sequence is
// taken as one character of its own (after every valid character).
// Returns negative, 0 or positive as a orders before, with or after b.
int NaturalCompare(std::string_view a, std::string_view b);

}  // namespace platform
