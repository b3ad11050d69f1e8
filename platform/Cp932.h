// Conversion between the code page 932 bytes that records and vendor files hold and the UTF-8
// text that the user interface and the command line show.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace platform {

// Converts CP932 bytes to UTF-8. Every byte sequence that is not valid CP932 becomes one
// U+FFFD per offending byte; the conversion never fails.
std::string Cp932ToUtf8(std::string_view cp932);

// The code of a refused conversion: the text converted before the first sequence that was
// refused (empty when the system has no CP932 conversion at all).
struct ConversionStop {
  std::string converted;
};

// Converts CP932 bytes to UTF-8, refusing what is not CP932: an error at the first byte
// sequence that is no CP932 character, a lead byte that ends the text included; for text that
// must be read as written or not at all, such as a catalogue that declares Shift_JIS.
Result<std::string, ConversionStop> StrictCp932ToUtf8(std::string_view cp932);

// Converts UTF-8 text to CP932. An error when the input is not valid UTF-8 or holds a
// character CP932 lacks.
Result<std::string, ConversionStop> Utf8ToCp932(std::string_view utf8);

// True when byte b starts a two-byte CP932 character.
constexpr bool IsCp932LeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The text before the first single-byte character c of CP932 text; a byte equal to c that is
// the second byte of a two-byte character (the J in 0x83 0x4A) does not count. The whole text
// when there is none. Version texts of the vendor's files are cut this way at their "J".
constexpr std::string_view CutAtAsciiChar(std::string_view cp932, char c) {
  for (size_t i = 0; i < cp932.size(); ++i) {
    if (IsCp932LeadByte(static_cast<unsigned char>(cp932[i]))) {
      ++i;
      continue;
    }
    if (cp932[i] == c) return cp932.substr(0, i);
  }
  return cp932;
}

// The length of the longest start of cp932 that is at most maxBytes long and does not end
// between the two bytes of a character.
constexpr size_t Cp932PrefixLength(std::string_view cp932, size_t maxBytes) {
  size_t i = 0;
  while (i < cp932.size()) {
    const size_t next =
        IsCp932LeadByte(static_cast<unsigned char>(cp932[i])) && i + 1 < cp932.size() ? i + 2
                                                                                      : i + 1;
    if (next > maxBytes) break;
    i = next;
  }
  return i;
}

// cp932 with its single-byte letters A-Z made lower case; the second byte of a two-byte
// character stays as it is (0x82 0x41 is not 0x82 0x61). Two names that fold alike name one
// file where names are compared without case, as the office software's platform does.
std::string FoldAsciiCase(std::string_view cp932);

}  // namespace platform
