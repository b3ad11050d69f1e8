// How one line of a private-profile (ini) file reads and how its names compare: the ini document
// reads its lines so, and readers that look through a file's lines themselves (to say where
// something stands) compare names alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class IniLineKind : unsigned char { kBlank, kComment, kHeader, kKey, kText };

// What one line (its bytes without the line end) holds. Ranges are offsets into the line.
struct IniLineShape {
  IniLineKind kind = IniLineKind::kBlank;
  size_t nameBegin = 0;  // kKey: the key name, kHeader: the section name (trimmed)
  size_t nameLen = 0;
  size_t rawBegin = 0;  // kKey: the value trimmed, quotes kept
  size_t rawLen = 0;
};

// Reads one line the way the private-profile functions see it: blank, a comment (first
// non-blank ';'), a section header (first non-blank '['; the name ends at a ']' that is not the
// second byte of a CP932 character, or at the line's end), a key (holding '=') or other text.
// Names and values are trimmed of blanks and tabs.
IniLineShape ClassifyIniLine(std::string_view text);

// The value a read by key gives for the raw (trimmed) value: one pair of matching surrounding
// quotes (" or ') stripped.
std::string_view IniKeyValue(std::string_view raw);

// Text without blanks and tabs on either side.
std::string_view TrimIniBlanks(std::string_view text);

// The form in which names are compared: ASCII letters lowered. The byte after a CP932 lead
// byte belongs to that character and is kept even when it looks like an ASCII letter.
std::string FoldIniName(std::string_view name);
// True when name folds to folded, without building the folded copy.
bool IniNameFoldsTo(std::string_view name, std::string_view folded);
// True when both names fold to the same form.
bool IniNamesMatch(std::string_view a, std::string_view b);

// Hash and equality of names as they are compared, for containers keyed by unfolded names.
struct IniNameHash {
  using is_transparent = void;  // looks up by string_view without a copy
  size_t operator()(std::string_view name) const;
};
struct IniNameEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return IniNamesMatch(a, b); }
};

}  // namespace platform
