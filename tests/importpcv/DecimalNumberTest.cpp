// The decimal numbers of the import files: what ReadDecimalNumber accepts and refuses, and that
// every number of the shapes the files hold reads as exactly the double strtod gives.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "importpcv/ImportText.h"

using importpcv::ReadDecimalField;
using importpcv::ReadDecimalNumber;

namespace {

uint64_t Bits(double v) {
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// Which text is read and which is refused, and the exact double each gives; -0.0 is told apart
// from 0.0.
TEST(DecimalNumber, AcceptsOnlyTheDecimalForm) {
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kMinSubnormal = std::numeric_limits<double>::denorm_min();
  const struct Case {
    const char* name;
    std::string text;
    double value;
  } cases[] = {
      {"empty", "", 0.0},
      {"blanks only", " \t ", 0.0},
      {"sign only", "-", 0.0},
      {"point only", ".", 0.0},
      {"signed point", "-.", 0.0},
      {"two signs", "+-1", 0.0},
      {"sign then blank", "- 1", 0.0},
      {"letters", "abc", 0.0},
      {"infinity", "inf", 0.0},
      {"signed infinity", "-infinity", 0.0},
      {"not a number", "nan", 0.0},
      {"hexadecimal reads its 0 only", "0x1p3", 0.0},
      {"exponent without digits before it", ".e5", 0.0},
      {"whole", "42", 42.0},
      {"plus sign", "+42", 42.0},
      {"leading white space", " \t\n\v\f\r7.5", 7.5},
      {"no leading digit", ".5", 0.5},
      {"negative without leading digit", "-.25", -0.25},
      {"trailing point", "3.", 3.0},
      {"negative trailing point", "-3.", -3.0},
      {"format shape", "-0.4", -0.4},
      {"format offset", "64.3", 64.3},
      {"zero", "0", 0.0},
      {"negative zero", "-0", -0.0},
      {"negative zero with point", "-0.0", -0.0},
      {"negative zero without leading digit", "-.0", -0.0},
      {"negative zero with a large exponent", "-0e999", -0.0},
      {"zero with a huge exponent", "0e99999999999999999999", 0.0},
      {"exponent", "1.5e3", 1500.0},
      {"capital exponent", "1.5E3", 1500.0},
      {"negative exponent", "25e-2", 0.25},
      {"plus exponent", "2.5e+2", 250.0},
      {"exponent with many leading zeros", "1e0000000000000000000000005", 1e5},
      {"exponent without digits is not read", "1.5e", 1.5},
      {"signed exponent without digits is not read", "1.5e+", 1.5},
      {"exponent then letter is not read", "1.5e-x", 1.5},
      {"trailing letters", "2.75abc", 2.75},
      {"second point ends the number", "1.2.3", 1.2},
      {"comma ends the number", "1,5", 1.0},
      {"many leading zeros", "00000000000000000000000000001.5", 1.5},
      {"nineteen digits", "1234567890123456789", 1234567890123456789.0},
      {"twenty-five digits", "1234567890123456789012345", 1234567890123456789012345.0},
      {"long fraction", "0." + std::string(98, '0') + "1", 1e-99},
      {"2 to the 53 plus 1 rounds to even", "9007199254740993", 9007199254740992.0},
      {"halfway case rounds to even", "9007199254740993.0000000000", 9007199254740992.0},
      {"just over halfway rounds up", "9007199254740993.0000000001", 9007199254740994.0},
      {"ten to the 22", "1e22", 1e22},
      {"ten to the 23", "1e23", 1e23},
      {"ten to the minus 22", "1e-22", 1e-22},
      {"largest double", "1.7976931348623157e308", kMax},
      {"beyond the largest double", "1.8e308", 0.0},
      {"far beyond the largest double", "-1e400", 0.0},
      {"smallest normal", "2.2250738585072014e-308", std::numeric_limits<double>::min()},
      {"subnormal", "4.9406564584124654e-324", kMinSubnormal},
      {"rounds to zero", "1e-400", 0.0},
      {"negative rounds to zero", "-1e-400", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double got = ReadDecimalNumber(c.text);
    EXPECT_EQ(Bits(got), Bits(c.value)) << "read " << got << ", expected " << c.value;
  }
}

// A field of a line of numbers ends at its first blank, and reads as ReadDecimalNumber reads the
// field alone, whatever follows the blank.
TEST(DecimalNumber, FieldEndsAtItsFirstBlank) {
  const struct Case {
    const char* name;
    std::string text;
    double value;
    size_t length;
  } cases[] = {
      {"empty", "", 0.0, 0},
      {"a blank first", " 5", 0.0, 0},
      {"last field of the line", "1.5", 1.5, 3},
      {"followed by another", "1.5 2", 1.5, 3},
      {"negative", "-0.4 7", -0.4, 4},
      {"negative zero", "-0 1", -0.0, 2},
      {"no leading digit", ".5  6", 0.5, 2},
      {"exponent", "25e-2 1", 0.25, 5},
      {"exponent without digits before the blank", "1e 5", 1.0, 2},
      {"signed exponent without digits", "1e- 5", 1.0, 3},
      {"a tab before the number is skipped as white space", "\t5 6", 5.0, 2},
      {"a tab after the number is part of the field", "5\t6 7", 5.0, 3},
      {"trailing letters are part of the field", "2.75abc 9", 2.75, 7},
      {"second point", "1.2.3 4", 1.2, 5},
      {"not a number", "abc 1", 0.0, 3},
      {"twenty-five digits", "1234567890123456789012345 1", 1234567890123456789012345.0, 25},
      {"beyond the largest double", "1.8e308 1", 0.0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t length = 99;
    const double got = ReadDecimalField(c.text, &length);
    EXPECT_EQ(Bits(got), Bits(c.value)) << "read " << got << ", expected " << c.value;
    EXPECT_EQ(length, c.length);
  }
}

// The shapes of the numbers of the files, drawn from a fixed seed so that every run reads the
// same texts: a sign or none, white space, digits before and after a point (either side may be
// missing, not both), zeros, runs of up to 30 digits, and exponents of either case and sign up to
// beyond the range of a double.
class NumberTexts {
 public:
  // Sets t to the next text (a buffer reused between texts).
  void Next(std::string& t) {
    t.clear();
    if (Pick(16) == 0) t += Pick(2) == 0 ? " " : "\t";
    switch (Pick(4)) {
      case 0:
        t += '-';
        break;
      case 1:
        if (Pick(4) == 0) t += '+';
        break;
      default:
        break;
    }
    const int shape = static_cast<int>(Pick(8));
    if (shape < 4) {
      // As the files write them: a few digits, a point, one to four decimals.
      Digits(t, 1 + Pick(4), shape == 0);
      t += '.';
      Digits(t, 1 + Pick(4), false);
      return;
    }
    const bool leading = Pick(5) != 0;
    const bool point = Pick(4) != 0;
    const bool fraction = point && (!leading || Pick(4) != 0);
    if (leading) Digits(t, Length(), Pick(6) == 0);
    if (point) t += '.';
    if (fraction) Digits(t, Length(), Pick(6) == 0);
    if (!leading && !fraction) t += '0';
    if (Pick(3) == 0) {
      t += Pick(2) == 0 ? 'e' : 'E';
      const uint64_t sign = Pick(3);
      if (sign == 1) t += '-';
      if (sign == 2) t += '+';
      // Mostly small exponents, some up to 999.
      t += std::to_string(Pick(4) == 0 ? Pick(1000) : Pick(30));
    }
  }

 private:
  uint64_t Pick(uint64_t n) { return random_() % n; }
  // Mostly short runs, some up to 30 digits.
  uint64_t Length() { return Pick(4) == 0 ? 1 + Pick(30) : 1 + Pick(8); }
  // n digits; zeros only, or leading zeros, when zeros says so.
  void Digits(std::string& t, uint64_t n, bool zeros) {
    const uint64_t zeroRun = zeros ? (Pick(2) == 0 ? n : Pick(n + 1)) : 0;
    for (uint64_t i = 0; i < n; ++i) {
      t += i < zeroRun ? '0' : static_cast<char>('0' + Pick(10));
    }
  }

  std::mt19937_64 random_{20240401};
};

// Whether the text holds a digit other than 0 before its exponent.
bool HasNonzeroDigit(const std::string& text) {
  for (const char c : text) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

TEST(DecimalNumber, ReadsAsStrtodBitForBit) {
  NumberTexts texts;
  constexpr int kCount = 3000000;
  int mismatches = 0;
  std::string text;
  for (int i = 0; i < kCount; ++i) {
    texts.Next(text);
    double expected = std::strtod(text.c_str(), nullptr);
    // Beyond the range of a double, or so small it rounds to zero: 0 by the contract.
    if (std::isinf(expected) || (expected == 0.0 && HasNonzeroDigit(text))) expected = 0.0;
    const double got = ReadDecimalNumber(text);
    if (Bits(got) != Bits(expected) && ++mismatches <= 20) {
      ADD_FAILURE() << "\"" << text << "\" read as " << got << " (bits " << std::hex << Bits(got)
                    << "), strtod gives " << expected << " (bits " << Bits(expected) << ")";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// A field followed by what may come after it on a line reads as the field alone does.
TEST(DecimalNumber, FieldReadsAsTheNumberAlone) {
  NumberTexts texts;
  const std::string kAfter[] = {"", " ", " 1.5", "  -2", "x 3", "e 4", "e+ 5", ".5 6", "\t 7"};
  constexpr int kCount = 1000000;
  int mismatches = 0;
  std::string text;
  for (int i = 0; i < kCount; ++i) {
    texts.Next(text);
    const std::string line = text + kAfter[static_cast<size_t>(i) % std::size(kAfter)];
    const size_t blank = line.find(' ');
    const std::string field = line.substr(0, blank);
    const double expected = ReadDecimalNumber(field);
    size_t length = 0;
    const double got = ReadDecimalField(line, &length);
    if ((Bits(got) != Bits(expected) || length != field.size()) && ++mismatches <= 20) {
      ADD_FAILURE() << "\"" << line << "\" read as " << got << " over " << length
                    << " bytes; the field \"" << field << "\" reads as " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
