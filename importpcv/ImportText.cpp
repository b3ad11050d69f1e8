#include "importpcv/ImportText.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "platform/Cp932.h"

namespace importpcv {

namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxExactPower = 22;
constexpr uint64_t kMaxExactInteger = uint64_t{1} << 53;
constexpr int kMaxMantissaDigits = 19;  // every 19-digit number fits into 64 bits

// The number without its sign at [p, end): digits, a point, digits, an exponent, as from_chars
// reads them. Sets *value and returns true when its significant digits are a whole number that
// a double holds exactly and its power of ten is one too: one multiply or divide of two exact
// doubles is then correctly rounded, the same double from_chars and strtod give. Returns false
// for everything else (more digits, large exponents, no digits), which from_chars reads. On
// true, *stop is where the number's text ended.
bool ReadShortDecimal(const char* p, const char* end, double* value, const char** stop) {
#if FLT_EVAL_METHOD != 0
  // Arithmetic in a wider format rounds twice: exact only through from_chars.
  return false;
#endif
  uint64_t mantissa = 0;
  int digits = 0;  // significant digits in mantissa: leading zeros do not count
  int scale = 0;   // the power of ten mantissa is to be scaled by
  const char* start = p;
  for (; p < end && IsDigit(*p); ++p) {
    mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    digits += mantissa != 0;
    if (digits > kMaxMantissaDigits) return false;
  }
  bool any = p != start;
  if (p < end && *p == '.') {
    start = ++p;
    for (; p < end && IsDigit(*p); ++p) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
      digits += mantissa != 0;
      if (digits > kMaxMantissaDigits) return false;
      --scale;
    }
    any = any || p != start;
  }
  if (!any) return false;
  // An exponent counts only with a digit; "1e" and "1e+" are read as 1.
  if (p < end && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
    if (q < end && IsDigit(*q)) {
      int exponent = 0;
      for (; q < end && IsDigit(*q); ++q) {
        if (exponent > 9999) return false;
        exponent = exponent * 10 + (*q - '0');
      }
      scale += negative ? -exponent : exponent;
      p = q;
    }
  }
  *stop = p;
  if (mantissa == 0) {
    *value = 0.0;
    return true;
  }
  if (mantissa > kMaxExactInteger || scale < -kMaxExactPower || scale > kMaxExactPower) {
    return false;
  }
  const double m = static_cast<double>(mantissa);
  *value = scale < 0 ? m / kExactPowersOfTen[-scale] : m * kExactPowersOfTen[scale];
  return true;
}

}  // namespace

int64_t ReadWholeNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // Held at the end of the range instead of overflowing: a number that long is garbage
    // anyway, and every caller range-checks what it gets.
    value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
  }
  return negative ? -value : value;
}

double ReadDecimalNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size()) {
    // Without a branch: the signs of the numbers of a file follow no pattern.
    negative = text[i] == '-';
    i += negative || text[i] == '+';
  }
  // Only the decimal form: from_chars would also take "inf" and "nan".
  if (i >= text.size() || !(text[i] == '.' || (text[i] >= '0' && text[i] <= '9'))) return 0.0;
  double value = 0.0;
  const char* first = text.data() + i;
  const char* end = text.data() + text.size();
  // Nearly every number of the files has a few digits and a short or no exponent.
  const char* stop = nullptr;
  if (!ReadShortDecimal(first, end, &value, &stop)) {
    const auto [ptr, ec] = std::from_chars(first, end, value, std::chars_format::general);
    if (ec != std::errc() || ptr == first || !std::isfinite(value)) return 0.0;
  }
  // value is not negative here, so this is -value for a negative number, without a branch.
  return std::copysign(value, negative ? -1.0 : 1.0);
}

namespace {

// The field of nearly every number of the files at [p, end): a sign or none, digits, a point and
// digits (either part may be missing, not both), at most 19 digits in all, then a blank or the
// end. Its digits, leading zeros included, then make a whole number that fits into 64 bits, and
// one divide by an exact power of ten is correctly rounded when that number is an exact double.
// Sets *value and *stop (the blank or end) and returns true for such a field; false for any
// other, which the general reading takes.
bool ReadPlainField(const char* p, const char* end, double* value, const char** stop) {
#if FLT_EVAL_METHOD != 0
  return false;
#endif
  const bool negative = *p == '-';
  p += negative || *p == '+';
  uint64_t mantissa = 0;
  const char* digits = p;
  for (; p < end && IsDigit(*p); ++p) mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
  ptrdiff_t count = p - digits;
  if (p < end && *p == '.') {
    digits = ++p;
    for (; p < end && IsDigit(*p); ++p) {
      mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
    }
  } else {
    digits = p;
  }
  const ptrdiff_t fraction = p - digits;
  count += fraction;
  if (count == 0 || count > kMaxMantissaDigits || mantissa > kMaxExactInteger) return false;
  if (p < end && *p != ' ') return false;
  // A fraction of at most 19 digits is within the exact powers of ten.
  const double m = static_cast<double>(mantissa) / kExactPowersOfTen[fraction];
  *value = std::copysign(m, negative ? -1.0 : 1.0);
  *stop = p;
  return true;
}

}  // namespace

double ReadDecimalField(std::string_view text, size_t* length, bool* wellFormed) {
  if (wellFormed) *wellFormed = true;
  const char* p = text.data();
  const char* end = p + text.size();
  if (p < end) {
    const char* stop = nullptr;
    double plain = 0.0;
    if (ReadPlainField(p, end, &plain, &stop)) {
      *length = static_cast<size_t>(stop - p);
      return plain;
    }
    // A sign or none, then a number the short path reads, ending at a blank or at the end of
    // the text: its bytes are then read once more only.
    const bool negative = *p == '-';
    const char* first = p + (negative || *p == '+');
    double value = 0.0;
    if (first < end && (*first == '.' || IsDigit(*first)) &&
        ReadShortDecimal(first, end, &value, &stop) && (stop == end || *stop == ' ')) {
      *length = static_cast<size_t>(stop - p);
      return std::copysign(value, negative ? -1.0 : 1.0);
    }
  }
  const size_t blank = text.find(' ');
  *length = blank == std::string_view::npos ? text.size() : blank;
  if (wellFormed) *wellFormed = IsDecimalText(text.substr(0, *length));
  return ReadDecimalNumber(text.substr(0, *length));
}

bool IsDecimalText(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  }
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t first = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == first) return false;
  }
  return i == text.size();
}

bool IsWholeText(std::string_view text) {
  text = TrimBlanks(text);
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return false;
  }
  return true;
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string_view CutCp932(std::string_view text, size_t max) {
  if (text.size() <= max) return text;
  size_t i = 0;
  while (i < max) {
    const size_t step = platform::IsCp932LeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i + step > max) break;
    i += step;
  }
  return text.substr(0, i);
}

bool SetFieldCp932(char* field, size_t width, std::string_view text) {
  if (width == 0) return text.empty();
  // A zero byte ends a field's text; what follows it could never be read back.
  const size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  const std::string_view kept = CutCp932(text, width - 1);
  std::memset(field, 0, width);
  if (!kept.empty()) std::memcpy(field, kept.data(), kept.size());
  return kept.size() == text.size();
}

}  // namespace importpcv
