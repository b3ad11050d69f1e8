// The measurement-position names of the antenna update file as the records keep them:
// full-width katakana written as their half-width forms, and the two long names of the
// antenna's bottom replaced by the one name the processing knows.
#pragma once

#include <string>
#include <string_view>

namespace importpcv {

// The half-width form (one or two bytes, JIS X 0201) of the full-width katakana 0x83 second,
// or nullptr when second is not one of the 81 that have one (from ァ 0x83 0x40 to ヴ 0x83 0x94;
// ヮ, ヰ and ヱ have none, nor do ヵ and ヶ after ヴ).
const char* HalfWidthKatakana(unsigned char second);

// Converts CP932 text character by character: the prolonged sound mark ー (0x81 0x5B) becomes
// ｰ (0xB0), each full-width katakana with a half-width form becomes that form (voiced and
// semi-voiced ones as the base form followed by ﾞ or ﾟ); every other character, two-byte
// characters whose second byte happens to be 0x81 or 0x83 included, is copied unchanged.
std::string ToHalfWidthKatakana(std::string_view cp932);

// The name stored for a measurement-position value's name piece: leading double quotes
// skipped, cut at the next double quote, converted to half-width katakana, and "ｱﾝﾃﾅﾏｳﾝﾄの底部"
// or "ｱﾝﾃﾅの底部" replaced by "ｱﾝﾃﾅ底面".
std::string PositionName(std::string_view piece);

}  // namespace importpcv
