#include "importpcv/HalfWidthKana.h"

#include "platform/Cp932.h"

namespace importpcv {

namespace {

constexpr unsigned char kFirstKana = 0x40;
constexpr unsigned char kLastKana = 0x94;

// Indexed by the second byte minus 0x40.
constexpr const char* kHalfWidth[kLastKana - kFirstKana + 1] = {
    "\xA7",      // ァ 0x83 0x40
    "\xB1",      // ア 0x83 0x41
    "\xA8",      // ィ 0x83 0x42
    "\xB2",      // イ 0x83 0x43
    "\xA9",      // ゥ 0x83 0x44
    "\xB3",      // ウ 0x83 0x45
    "\xAA",      // ェ 0x83 0x46
    "\xB4",      // エ 0x83 0x47
    "\xAB",      // ォ 0x83 0x48
    "\xB5",      // オ 0x83 0x49
    "\xB6",      // カ 0x83 0x4A
    "\xB6\xDE",  // ガ 0x83 0x4B
    "\xB7",      // キ 0x83 0x4C
    "\xB7\xDE",  // ギ 0x83 0x4D
    "\xB8",      // ク 0x83 0x4E
    "\xB8\xDE",  // グ 0x83 0x4F
    "\xB9",      // ケ 0x83 0x50
    "\xB9\xDE",  // ゲ 0x83 0x51
    "\xBA",      // コ 0x83 0x52
    "\xBA\xDE",  // ゴ 0x83 0x53
    "\xBB",      // サ 0x83 0x54
    "\xBB\xDE",  // ザ 0x83 0x55
    "\xBC",      // シ 0x83 0x56
    "\xBC\xDE",  // ジ 0x83 0x57
    "\xBD",      // ス 0x83 0x58
    "\xBD\xDE",  // ズ 0x83 0x59
    "\xBE",      // セ 0x83 0x5A
    "\xBE\xDE",  // ゼ 0x83 0x5B
    "\xBF",      // ソ 0x83 0x5C
    "\xBF\xDE",  // ゾ 0x83 0x5D
    "\xC0",      // タ 0x83 0x5E
    "\xC0\xDE",  // ダ 0x83 0x5F
    "\xC1",      // チ 0x83 0x60
    "\xC1\xDE",  // ヂ 0x83 0x61
    "\xAF",      // ッ 0x83 0x62
    "\xC2",      // ツ 0x83 0x63
    "\xC2\xDE",  // ヅ 0x83 0x64
    "\xC3",      // テ 0x83 0x65
    "\xC3\xDE",  // デ 0x83 0x66
    "\xC4",      // ト 0x83 0x67
    "\xC4\xDE",  // ド 0x83 0x68
    "\xC5",      // ナ 0x83 0x69
    "\xC6",      // ニ 0x83 0x6A
    "\xC7",      // ヌ 0x83 0x6B
    "\xC8",      // ネ 0x83 0x6C
    "\xC9",      // ノ 0x83 0x6D
    "\xCA",      // ハ 0x83 0x6E
    "\xCA\xDE",  // バ 0x83 0x6F
    "\xCA\xDF",  // パ 0x83 0x70
    "\xCB",      // ヒ 0x83 0x71
    "\xCB\xDE",  // ビ 0x83 0x72
    "\xCB\xDF",  // ピ 0x83 0x73
    "\xCC",      // フ 0x83 0x74
    "\xCC\xDE",  // ブ 0x83 0x75
    "\xCC\xDF",  // プ 0x83 0x76
    "\xCD",      // ヘ 0x83 0x77
    "\xCD\xDE",  // ベ 0x83 0x78
    "\xCD\xDF",  // ペ 0x83 0x79
    "\xCE",      // ホ 0x83 0x7A
    "\xCE\xDE",  // ボ 0x83 0x7B
    "\xCE\xDF",  // ポ 0x83 0x7C
    "\xCF",      // マ 0x83 0x7D
    "\xD0",      // ミ 0x83 0x7E
    nullptr,     // 0x83 0x7F: no character
    "\xD1",      // ム 0x83 0x80
    "\xD2",      // メ 0x83 0x81
    "\xD3",      // モ 0x83 0x82
    "\xAC",      // ャ 0x83 0x83
    "\xD4",      // ヤ 0x83 0x84
    "\xAD",      // ュ 0x83 0x85
    "\xD5",      // ユ 0x83 0x86
    "\xAE",      // ョ 0x83 0x87
    "\xD6",      // ヨ 0x83 0x88
    "\xD7",      // ラ 0x83 0x89
    "\xD8",      // リ 0x83 0x8A
    "\xD9",      // ル 0x83 0x8B
    "\xDA",      // レ 0x83 0x8C
    "\xDB",      // ロ 0x83 0x8D
    nullptr,     // 0x83 0x8E: ヮ has no half-width form
    "\xDC",      // ワ 0x83 0x8F
    nullptr,     // 0x83 0x90: ヰ has no half-width form
    nullptr,     // 0x83 0x91: ヱ has no half-width form
    "\xA6",      // ヲ 0x83 0x92
    "\xDD",      // ン 0x83 0x93
    "\xB3\xDE",  // ヴ 0x83 0x94
};

}  // namespace

const char* HalfWidthKatakana(unsigned char second) {
  if (second < kFirstKana || second > kLastKana) return nullptr;
  return kHalfWidth[second - kFirstKana];
}

std::string ToHalfWidthKatakana(std::string_view cp932) {
  std::string out;
  out.reserve(cp932.size());
  for (size_t i = 0; i < cp932.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(cp932[i]);
    if (!platform::IsCp932LeadByte(b) || i + 1 >= cp932.size()) {
      out.push_back(cp932[i]);
      continue;
    }
    // Walking by characters, not bytes: the second byte of a kanji may be 0x81 or 0x83, and
    // must not be taken as the start of a katakana.
    const unsigned char second = static_cast<unsigned char>(cp932[i + 1]);
    const char* half = nullptr;
    if (b == 0x81 && second == 0x5B) {
      half = "\xB0";
    } else if (b == 0x83) {
      half = HalfWidthKatakana(second);
    }
    if (half) {
      out += half;
    } else {
      out.push_back(cp932[i]);
      out.push_back(cp932[i + 1]);
    }
    ++i;
  }
  return out;
}

std::string PositionName(std::string_view piece) {
  while (!piece.empty() && piece.front() == '"') piece.remove_prefix(1);
  piece = piece.substr(0, piece.find('"'));
  std::string name = ToHalfWidthKatakana(piece);
  // ｱﾝﾃﾅﾏｳﾝﾄの底部 and ｱﾝﾃﾅの底部 are the bottom face of the antenna under another name.
  if (name == "\xB1\xDD\xC3\xC5\xCF\xB3\xDD\xC4\x82\xCC\x92\xEA\x95\x94" ||
      name == "\xB1\xDD\xC3\xC5\x82\xCC\x92\xEA\x95\x94") {
    name = "\xB1\xDD\xC3\xC5\x92\xEA\x96\xCA";
  }
  return name;
}

}  // namespace importpcv
