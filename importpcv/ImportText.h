// The text conversions both import readers share: whole and decimal numbers read the way the
// files have always been read (leading digits, unreadable text as 0), blank trimming, and
// copying a text into a fixed record field without splitting a two-byte character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace importpcv {

// Leading blanks and tabs, an optional sign and the leading decimal digits, as a whole
// number; 0 when there are no digits. Values beyond the range of int64 are held at its ends.
int64_t ReadWholeNumber(std::string_view text);

// Leading white space, then a decimal number (sign, digits, decimal point, exponent) read
// without regard to the process locale; 0 when nothing can be read. Infinities, NaN,
// hexadecimal forms and values too large for a double read as 0, so that every value taken
// from a file is finite.
double ReadDecimalNumber(std::string_view text);

// The field that text begins with, up to its first blank (' ') or its end, read as
// ReadDecimalNumber reads it; *length is set to the field's length. Gives the same double as
// ReadDecimalNumber on the field, reading most fields in one pass. With wellFormed, it is set
// to whether the whole field is a decimal number (IsDecimalText), checked only off the fast
// paths, which read well-formed fields alone.
double ReadDecimalField(std::string_view text, size_t* length, bool* wellFormed = nullptr);

// Whether text is wholly a decimal number: a sign or none, digits with a point or none (at
// least one digit), then an exponent or none (e or E, a sign or none, digits).
bool IsDecimalText(std::string_view text);
// Whether text, without blanks and tabs on either side, is wholly a whole number: a sign or
// none, then at least one digit.
bool IsWholeText(std::string_view text);

// The text without its trailing blanks (only ' ').
std::string_view TrimTrailingBlanks(std::string_view text);
// The text without blanks and tabs on either side.
std::string_view TrimBlanks(std::string_view text);

// The longest start of CP932 text that fits into max bytes without splitting a two-byte
// character.
std::string_view CutCp932(std::string_view text, size_t max);

// Sets a zero-terminated field of width bytes to text, cut to width - 1 bytes at a character
// boundary and padded with zero bytes. Returns false when the text had to be cut.
bool SetFieldCp932(char* field, size_t width, std::string_view text);
template <size_t N>
bool SetFieldCp932(char (&field)[N], std::string_view text) {
  return SetFieldCp932(field, N, text);
}

}  // namespace importpcv
