// CP932 <-> UTF-8: the characters vendor files really hold (NEC extras, fullwidth tilde),
// invalid bytes replaced one by one (or refused by the strict conversion), refusals of what CP932
// cannot hold, and use from threads.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/Cp932.h"

namespace {

struct TextCase {
  const char* name;
  std::string cp932;
  std::string utf8;
};

std::string PrintName(const testing::TestParamInfo<TextCase>& info) { return info.param.name; }

class Cp932RoundTrip : public testing::TestWithParam<TextCase> {};

TEST_P(Cp932RoundTrip, ConvertsBothWays) {
  const TextCase& row = GetParam();
  EXPECT_EQ(platform::Cp932ToUtf8(row.cp932), row.utf8);
  const auto strict = platform::StrictCp932ToUtf8(row.cp932);
  EXPECT_TRUE(strict.ok());
  EXPECT_EQ(strict ? *strict : "stale", row.utf8);
  const auto back = platform::Utf8ToCp932(row.utf8);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, row.cp932);
}

std::string AllAscii() {
  std::string bytes;
  for (int b = 0; b < 0x80; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cp932, Cp932RoundTrip,
    testing::Values(TextCase{"Ascii", "ANT-1 v2.0", "ANT-1 v2.0"},
                    // 0x5C must stay a backslash (paths), not become a yen sign.
                    TextCase{"BackslashStaysBackslash", "C:\\Data", "C:\\Data"},
                    TextCase{"CircledDigitOne", "\x87\x40", "\u2460"},
                    TextCase{"FullwidthTilde", "\x81\x60", "\uFF5E"},
                    TextCase{"ParenthesizedKabushiki", "\x87\x8A", "\u3231"},
                    TextCase{"Kanji", "\x91\xAA\x97\xCA", "\u6E2C\u91CF"},
                    TextCase{"HalfwidthKatakana", "\xB1", "\uFF71"},
                    TextCase{"ZeroByteKept", std::string("a\0b", 3), std::string("a\0b", 3)},
                    TextCase{"Empty", "", ""},
                    // ASCII goes around the converter: it must read as the converter reads it.
                    TextCase{"EveryAsciiByte", AllAscii(), AllAscii()}),
    PrintName);

TEST(Cp932, ConvertsTextLongerThanOneBuffer) {
  std::string cp932;
  std::string utf8;
  for (int i = 0; i < 5000; ++i) {
    cp932 +=
        "\x87\x40"
        "A";
    utf8 +=
        "\u2460"
        "A";
  }
  EXPECT_EQ(platform::Cp932ToUtf8(cp932), utf8);
  const auto strict = platform::StrictCp932ToUtf8(cp932);
  EXPECT_TRUE(strict.ok());
  EXPECT_EQ(strict ? *strict : "", utf8);
  const auto back = platform::Utf8ToCp932(utf8);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, cp932);
}

class Cp932InvalidBytes : public testing::TestWithParam<TextCase> {};

// cp932 holds the invalid input, utf8 what it must read as.
TEST_P(Cp932InvalidBytes, BecomeOneReplacementEachAndConversionGoesOn) {
  EXPECT_EQ(platform::Cp932ToUtf8(GetParam().cp932), GetParam().utf8);
}

// The strict conversion stops at the first invalid sequence instead of replacing it: what
// came before it is all that the lenient result holds before its first replacement character.
TEST_P(Cp932InvalidBytes, AreRefusedByTheStrictConversionWhichKeepsWhatCameBefore) {
  const std::string& utf8 = GetParam().utf8;
  const auto strict = platform::StrictCp932ToUtf8(GetParam().cp932);
  EXPECT_FALSE(strict.ok());
  EXPECT_EQ(strict ? "stale" : strict.code().converted, utf8.substr(0, utf8.find("\uFFFD")));
}

INSTANTIATE_TEST_SUITE_P(
    Cp932, Cp932InvalidBytes,
    testing::Values(
        TextCase{"LeadByteAtEnd", "AB\x82", "AB\uFFFD"},
        // The trail byte is not valid after this lead: only the lead is lost, the 'A' stays.
        TextCase{"LeadByteBeforeInvalidTrail", "\x82\x41Z",
                 "\uFFFD"
                 "AZ"},
        TextCase{"LeadByteBeforeBlank", "\x81 x", "\uFFFD x"},
        TextCase{"UndefinedSingleBytes", "\x80\xA0\xFD\xFE\xFF", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        TextCase{"ValidAfterInvalid", "\xFF\x87\x40", "\uFFFD\u2460"},
        TextCase{"UnassignedPairThenValid", "\x82\x80\x82\xA0", "\uFFFD\uFFFD\u3042"}),
    PrintName);

struct BadUtf8Case {
  const char* name;
  std::string utf8;  // "OK" followed by the offending part
};

class Cp932Refusal : public testing::TestWithParam<BadUtf8Case> {};

TEST_P(Cp932Refusal, IsFalseAndKeepsWhatWasConvertedBefore) {
  const auto back = platform::Utf8ToCp932(GetParam().utf8);
  EXPECT_FALSE(back.ok());
  EXPECT_EQ(back ? "stale" : back.code().converted, "OK");
}

INSTANTIATE_TEST_SUITE_P(Cp932, Cp932Refusal,
                         testing::Values(BadUtf8Case{"LoneContinuationByte", "OK\x80"},
                                         BadUtf8Case{"CutSequence", "OK\xE3\x81"},
                                         BadUtf8Case{"OverlongSlash", "OK\xC0\xAF"},
                                         BadUtf8Case{"EncodedSurrogate", "OK\xED\xA0\x80"},
                                         BadUtf8Case{"BeyondUnicode", "OK\xF4\x90\x80\x80"},
                                         BadUtf8Case{"EmojiNotInCp932", "OK\U0001F600"},
                                         BadUtf8Case{"HangulNotInCp932", "OK\uD55C"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Cp932, GivesTheSameResultsFromManyThreadsAtOnce) {
  // Valid and invalid input interleaved: a shared conversion state would leak a half-read
  // character from one thread's input into another's output.
  const std::string cp932 = "\x87\x40\x82 \x81\x60\xFF\x91\xAA";
  const std::string expected = "\u2460\uFFFD \uFF5E\uFFFD\u6E2C";
  std::vector<std::thread> threads;
  std::vector<int> failures(8, 0);
  for (size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 2000; ++i) {
        if (platform::Cp932ToUtf8(cp932) != expected) ++failures[t];
        const auto back = platform::Utf8ToCp932("\u2460\uFF5E");
        if (!back || *back != "\x87\x40\x81\x60") {
          ++failures[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (size_t t = 0; t < failures.size(); ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
