#include "platform/IniText.h"

#include <cstdint>

#include "platform/Cp932.h"

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Shrinks [*begin, *begin + *len) of text past blanks and tabs on both sides.
void TrimRange(std::string_view text, size_t* begin, size_t* len) {
  size_t b = *begin;
  size_t e = *begin + *len;
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  *begin = b;
  *len = e - b;
}

char Lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

}  // namespace

IniLineShape ClassifyIniLine(std::string_view t) {
  IniLineShape shape;
  size_t i = 0;
  while (i < t.size() && IsBlank(t[i])) ++i;
  if (i == t.size()) {
    shape.kind = IniLineKind::kBlank;
    return shape;
  }
  if (t[i] == ';') {
    shape.kind = IniLineKind::kComment;
    return shape;
  }
  if (t[i] == '[') {
    // A ']' that is the second byte of a CP932 character does not close the name. A header
    // without its ']' names the rest of the line.
    size_t j = i + 1;
    size_t close = t.size();
    while (j < t.size()) {
      const unsigned char b = static_cast<unsigned char>(t[j]);
      if (b == ']') {
        close = j;
        break;
      }
      j += IsCp932LeadByte(b) ? 2 : 1;
    }
    shape.kind = IniLineKind::kHeader;
    shape.nameBegin = i + 1;
    shape.nameLen = close - (i + 1);
    TrimRange(t, &shape.nameBegin, &shape.nameLen);
    return shape;
  }
  const size_t eq = t.find('=', i);
  if (eq == std::string_view::npos) {
    shape.kind = IniLineKind::kText;
    return shape;
  }
  shape.kind = IniLineKind::kKey;
  shape.nameBegin = i;
  shape.nameLen = eq - i;
  TrimRange(t, &shape.nameBegin, &shape.nameLen);
  shape.rawBegin = eq + 1;
  shape.rawLen = t.size() - (eq + 1);
  TrimRange(t, &shape.rawBegin, &shape.rawLen);
  return shape;
}

std::string_view IniKeyValue(std::string_view v) {
  if (v.size() >= 2 && v.front() == v.back() && (v.front() == '"' || v.front() == '\'')) {
    v = v.substr(1, v.size() - 2);
  }
  return v;
}

std::string_view TrimIniBlanks(std::string_view s) {
  size_t begin = 0;
  size_t len = s.size();
  TrimRange(s, &begin, &len);
  return s.substr(begin, len);
}

std::string FoldIniName(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(out[i]);
    if (IsCp932LeadByte(b)) {
      ++i;
      continue;
    }
    out[i] = Lowered(out[i]);
  }
  return out;
}

bool IniNameFoldsTo(std::string_view name, std::string_view folded) {
  if (name.size() != folded.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(name[i]);
    if (IsCp932LeadByte(b)) {
      if (name[i] != folded[i]) return false;
      if (++i < name.size() && name[i] != folded[i]) return false;
      continue;
    }
    if (Lowered(name[i]) != folded[i]) return false;
  }
  return true;
}

bool IniNamesMatch(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Both walk the same bytes in step: where they agree on a lead byte they agree on the next
  // byte's role too; where they differ, a lead byte (never a letter) cannot match.
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]);
    if (IsCp932LeadByte(x)) {
      if (a[i] != b[i]) return false;
      if (++i < a.size() && a[i] != b[i]) return false;
      continue;
    }
    if (Lowered(a[i]) != Lowered(b[i])) return false;
  }
  return true;
}

size_t IniNameHash::operator()(std::string_view name) const {
  // FNV-1a over the folded bytes.
  uint64_t h = 14695981039346656037ull;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(name[i]);
    h = (h ^ static_cast<unsigned char>(Lowered(name[i]))) * 1099511628211ull;
    if (IsCp932LeadByte(b) && i + 1 < name.size()) {
      ++i;
      h = (h ^ static_cast<unsigned char>(name[i])) * 1099511628211ull;
    }
  }
  return static_cast<size_t>(h);
}

}  // namespace platform
