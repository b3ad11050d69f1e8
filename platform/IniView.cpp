/*
 * Cuts ini text into a line table in one pass, then answers lookups from it. Parse classifies each
 * line and opens a section at each header; Find chains FindSection, a hash lookup, into FindKey, a
 * scan of that section's lines. Lines before the first header stay in the table but belong to no
 * section, so no key lookup reaches them.
 */
#include "platform/IniView.h"

#include <string>

namespace platform {

Result<IniView> IniView::Parse(std::string_view bytes) {
  if (bytes.size() > kMaxBytes) {
    return Fail("the ini text is longer than " + std::to_string(kMaxBytes) + " bytes; not read");
  }
  IniView view;
  // Set before the loop, since Name() reads header names through it.
  view.m_bytes = bytes;
  // A line takes at least a byte: most files have far fewer lines, but a reserve from a guess of
  // their length saves the copies of a growing table.
  view.m_lines.reserve(bytes.size() / 24 + 1);
  size_t pos = 0;
  uint32_t number = 0;
  while (pos < bytes.size()) {
    const size_t nl = bytes.find('\n', pos);
    size_t stop = bytes.size();
    size_t next = bytes.size();
    Line ln;
    ln.bLineEnd = nl != std::string_view::npos;
    if (ln.bLineEnd) {
      next = nl + 1;
      // Without nl > pos, a leading '\n' would read before the text.
      stop = nl > pos && bytes[nl - 1] == '\r' ? nl - 1 : nl;
    }
    const IniLineShape shape = ClassifyIniLine(bytes.substr(pos, stop - pos));
    ln.begin = static_cast<uint32_t>(pos);
    ln.len = static_cast<uint32_t>(stop - pos);
    // Shape offsets count from the line: in "[a]\nk=1" the value is at 2, stored as 4 + 2 = 6.
    ln.nameBegin = static_cast<uint32_t>(pos + shape.nameBegin);
    ln.nameLen = static_cast<uint32_t>(shape.nameLen);
    ln.rawBegin = static_cast<uint32_t>(pos + shape.rawBegin);
    ln.rawLen = static_cast<uint32_t>(shape.rawLen);
    ln.number = ++number;
    ln.kind = shape.kind;
    if (ln.kind == IniLineKind::kHeader) {
      if (!view.m_sections.empty()) view.m_sections.back().end = view.m_lines.size();
      // An existing entry stays: headers a, b, A get first 0, 1, 0.
      const size_t first =
          view.m_byName.try_emplace(view.Name(ln), view.m_sections.size()).first->second;
      view.m_sections.push_back({view.m_lines.size(), 0, first});
    }
    view.m_lines.push_back(ln);
    pos = next;
  }
  if (!view.m_sections.empty()) view.m_sections.back().end = view.m_lines.size();
  return view;
}

size_t IniView::FindSection(std::string_view name) const {
  const auto at = m_byName.find(TrimIniBlanks(name));
  return at == m_byName.end() ? kNone : at->second;
}

size_t IniView::FindKey(size_t section, std::string_view key) const {
  // Also catches kNone from a failed FindSection, as it is the largest size_t.
  if (section >= m_sections.size()) return kNone;
  key = TrimIniBlanks(key);
  const Section& s = m_sections[section];
  for (size_t i = s.header + 1; i < s.end; ++i) {
    const Line& ln = m_lines[i];
    if (ln.kind == IniLineKind::kKey && IniNamesMatch(Name(ln), key)) return i;
  }
  return kNone;
}

std::optional<std::string_view> IniView::Find(std::string_view section,
                                              std::string_view key) const {
  const size_t line = FindKey(FindSection(section), key);
  if (line == kNone) return std::nullopt;
  return Value(m_lines[line]);
}

}  // namespace platform
