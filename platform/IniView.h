// A read-only view of an ini file's bytes that reads sections and keys as IniDocument reads
// them, copies nothing and keeps each line's number: for readers of large files that look values
// up and say where in the file something stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/IniText.h"
#include "platform/Result.h"

namespace platform {

class IniView {
 public:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  // The largest file a view reads: its offsets are 32-bit.
  static constexpr size_t kMaxBytes = 0xFFFFFFFFu;

  // One line of the file; offsets into the file's bytes.
  struct Line {
    uint32_t begin = 0;  // the line's bytes without its line end
    uint32_t len = 0;
    uint32_t nameBegin = 0;  // kKey: the key name, kHeader: the section name (trimmed)
    uint32_t nameLen = 0;
    uint32_t rawBegin = 0;  // kKey: the value trimmed, quotes kept
    uint32_t rawLen = 0;
    uint32_t number = 0;  // 1 for the file's first line
    IniLineKind kind = IniLineKind::kBlank;
    bool bLineEnd = true;  // false for a last line that lacks its line end
  };
  // One section: Lines()[header] is its header, the lines after it up to end belong to it.
  struct Section {
    size_t header = 0;
    size_t end = 0;
    size_t first = 0;  // the index of the first section of its name: its own when it is that one
  };

  // Splits bytes into lines at '\n' (a '\r' before it is part of the line end). Fails when
  // bytes are longer than kMaxBytes. The view points into bytes, which must outlive it.
  static Result<IniView> Parse(std::string_view bytes);

  const std::vector<Line>& Lines() const { return m_lines; }
  const std::vector<Section>& Sections() const { return m_sections; }

  std::string_view Text(const Line& ln) const { return m_bytes.substr(ln.begin, ln.len); }
  std::string_view Name(const Line& ln) const { return m_bytes.substr(ln.nameBegin, ln.nameLen); }
  std::string_view Raw(const Line& ln) const { return m_bytes.substr(ln.rawBegin, ln.rawLen); }
  // A key line's value as a read by key gives it (one pair of surrounding quotes stripped).
  std::string_view Value(const Line& ln) const { return IniKeyValue(Raw(ln)); }

  // The index in Sections() of the first section whose name matches name (trimmed, compared
  // without regard to ASCII case); kNone when there is none.
  size_t FindSection(std::string_view name) const;
  // The index in Lines() of the first key line of section whose name matches key (trimmed);
  // kNone when there is none. Walks the section's lines.
  size_t FindKey(size_t section, std::string_view key) const;
  // The value of the first matching key of the first matching section, as IniDocument::Find
  // gives it; nothing when absent.
  std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

 private:
  std::string_view m_bytes;
  std::vector<Line> m_lines;
  std::vector<Section> m_sections;
  // A section's name (as written) -> the first section of that name.
  std::unordered_map<std::string_view, size_t, IniNameHash, IniNameEqual> m_byName;
};

}  // namespace platform
