// The check that a CP932 file name from a record or a vendor file stays inside its folder.
#include <gtest/gtest.h>

#include <string>

#include "exportpcv/ExportFileIo.h"

namespace {

// Before, every 0x5C byte was refused, also the second byte of ソ (0x83 0x5C), 表 and 予.
TEST(PlainFileName, WalksCp932CharactersAndRefusesOnlyRealSeparators) {
  struct Case {
    const char* name;
    std::string file;
    bool bPlain;
  } cases[] = {
      {"ascii", "DEF0007.tbl", true},
      {"ソ", "\x83\x5C.tbl", true},
      {"表 and 予 after ascii", "A\x95\x5C\x97\x5C.pcv", true},
      {"ソ at the end", "ANT\x83\x5C", true},
      {"lead byte from the upper range", "\xE0\x5C.bmp", true},
      {"lead byte alone at the end", "ANT\x83", true},
      {"backslash of its own", "sub\\DEF.tbl", false},
      {"backslash after ソ",
       "\x83\x5C\x5C"
       "DEF.tbl",
       false},
      {"backslash after a half-width kana (no lead byte)", "\xBF\x5C.tbl", false},
      {"slash", "sub/DEF.tbl", false},
      {"slash after a lead byte", "\x83/DEF.tbl", false},
      {"zero byte after a lead byte", std::string("\x83\0.tbl", 6), false},
      {"empty", "", false},
      {"dot", ".", false},
      {"dot dot", "..", false},
      {"dot dot with more is a name", "..tbl", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exportpcv::IsPlainFileName(c.file), c.bPlain) << c.name;
  }
}

}  // namespace
