// Builds the bytes of a new ini file by per-key writes with exactly the semantics of
// IniDocument::SetValue and AppendLineEnd on an empty document, for writers of large files
// whose writes almost all land at the file's end (a new section, a new key of the last
// section). Those cost only the appended text; the first write that lands anywhere else (a
// section or key written before, a name or value that would read back otherwise) reads the
// text so far into an IniDocument, which takes that write and every later one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/IniText.h"
#include "platform/PrivateProfile.h"

namespace platform {

class IniAppender {
 public:
  void SetValue(std::string_view section, std::string_view key, std::string_view value);
  void AppendLineEnd();
  // The file's bytes, as IniDocument::Serialize gives them.
  std::string Bytes() const;

 private:
  // Moves the text into the document, which takes the writes from here on.
  IniDocument& Document();
  // Whether the last section has a key of this name.
  bool HasKey(std::string_view name) const;
  // Notes the key line written at offset at, its name len bytes long.
  void AddKey(size_t at, size_t len);
  // The name of the key line at offset at.
  std::string_view KeyAt(size_t at) const;

  // The keys of a section up to which a scan finds a key faster than a lookup.
  static constexpr size_t kFewKeys = 32;

  using NameSet = std::unordered_set<std::string, IniNameHash, IniNameEqual>;

  std::string text_;
  std::optional<IniDocument> doc_;
  NameSet sections_;  // the names of the sections written, as written (trimmed)
  std::string last_;  // the last section's name
  // The last section's key lines (offsets into text_, which only grows after them), and their
  // names once there are more than kFewKeys.
  std::vector<size_t> lastKeyLines_;
  NameSet lastKeys_;
  size_t blanksAfter_ = 0;  // blank lines after the last section's last key
};

}  // namespace platform
