#include "platform/NaturalCompare.h"

#include <cstddef>
#include <cstdint>

namespace platform {

namespace {

constexpr uint32_t kInvalidBase = 0x110000;  // invalid bytes order after every code point

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Decodes one character at s[i], advancing i. Overlong forms, surrogates and values past
// U+10FFFF count as invalid, one byte each.
uint32_t Decode(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  size_t len = 0;
  uint32_t cp = 0;
  uint32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1Fu, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0Fu, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07u, min = 0x10000;
  }
  if (len == 0 || i + len > s.size()) {
    ++i;
    return kInvalidBase + b0;
  }
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return kInvalidBase + b0;
    }
    cp = (cp << 6) | (b & 0x3Fu);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kInvalidBase + b0;
  }
  i += len;
  return cp;
}

// Ordering class of a character that is not part of a digit run compared as a number.
int ClassOf(uint32_t c) {
  if (c < 0x80) {
    if (IsDigit(static_cast<unsigned char>(c))) return 1;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return 2;
    return 0;
  }
  return 3;
}

uint32_t Fold(uint32_t c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Compares the digit runs a[ia..) and b[ib..) by value, advancing both past their runs.
int CompareNumbers(std::string_view a, size_t& ia, std::string_view b, size_t& ib) {
  // Leading zeros carry no value.
  while (ia < a.size() && a[ia] == '0') ++ia;
  while (ib < b.size() && b[ib] == '0') ++ib;
  const size_t sa = ia;
  const size_t sb = ib;
  while (ia < a.size() && IsDigit(static_cast<unsigned char>(a[ia]))) ++ia;
  while (ib < b.size() && IsDigit(static_cast<unsigned char>(b[ib]))) ++ib;
  const size_t la = ia - sa;
  const size_t lb = ib - sb;
  if (la != lb) return la < lb ? -1 : 1;
  const int c = a.substr(sa, la).compare(b.substr(sb, lb));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int NaturalCompare(std::string_view a, std::string_view b) {
  size_t ia = 0;
  size_t ib = 0;
  while (ia < a.size() && ib < b.size()) {
    if (IsDigit(static_cast<unsigned char>(a[ia])) && IsDigit(static_cast<unsigned char>(b[ib]))) {
      const int c = CompareNumbers(a, ia, b, ib);
      if (c != 0) return c;
      continue;
    }
    const uint32_t ca = Decode(a, ia);
    const uint32_t cb = Decode(b, ib);
    const int ka = ClassOf(ca);
    const int kb = ClassOf(cb);
    if (ka != kb) return ka < kb ? -1 : 1;
    const uint32_t fa = Fold(ca);
    const uint32_t fb = Fold(cb);
    if (fa != fb) return fa < fb ? -1 : 1;
  }
  if (ia < a.size()) return 1;
  if (ib < b.size()) return -1;
  return 0;
}

}  // namespace platform
