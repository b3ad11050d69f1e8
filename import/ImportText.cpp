/*
 * Turns text from the import files into numbers and fixed-width record fields. Bad input does not
 * stop an import here: a number that cannot be read comes back as 0, and text that is too long is
 * cut. The number readers take the numeric start of the text and ignore the rest, so a caller that
 * must tell a bad number from a real 0 also needs IsDecimalText or IsWholeText. SetFieldCp932 cuts
 * through CutCp932, which keeps two-byte characters whole.
 */
#include "import/ImportText.h"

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

}  // namespace

// Reading stops at the first character that is no digit: " -12abc" gives -12, and text without a
// leading number gives 0. The magnitude is at most kMax, so the negation at the end cannot
// overflow.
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
  // from_chars takes no plus sign, so the sign is consumed here. The check that follows then turns
  // away a second sign, as in "+-5".
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Only the decimal form: from_chars would also take "inf" and "nan".
  if (i >= text.size() || !(text[i] == '.' || IsDigit(text[i]))) return 0.0;
  double value = 0.0;
  const char* first = text.data() + i;
  const auto [ptr, ec] =
      std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
  // A number beyond the range of double, such as 1e999, sets ec and gives 0 instead of infinity.
  if (ec != std::errc() || ptr == first || !std::isfinite(value)) return 0.0;
  return negative ? -value : value;
}

double ReadDecimalField(std::string_view text, size_t* length, bool* wellFormed) {
  // Without a blank the whole text is the field. "1.5x 2" gives length 4 and value 1.5, with
  // wellFormed false.
  const std::string_view field = text.substr(0, text.find(' '));
  *length = field.size();
  if (wellFormed) *wellFormed = IsDecimalText(field);
  return ReadDecimalNumber(field);
}

bool IsDecimalText(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  }
  // Digits on one side of the point are enough: "5." and ".5" pass, "." does not.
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
    // A two-byte character that would straddle the limit is left out whole: with max 3, two such
    // characters are cut to 2 bytes, not 3.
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
  // Clearing the full width removes the old text's tail and supplies the final zero byte, as kept
  // is at most width - 1 bytes long. It also means that text must not view this same field.
  std::memset(field, 0, width);
  if (!kept.empty()) std::memcpy(field, kept.data(), kept.size());
  return kept.size() == text.size();
}

}  // namespace importpcv
