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

  using NameSet = std::unordered_set<std::string, IniNameHash, IniNameEqual>;

  std::string text_;
  std::optional<IniDocument> doc_;
  NameSet sections_;        // the names of the sections written, as written (trimmed)
  std::string last_;        // the last section's name
  NameSet lastKeys_;        // the key names of the last section
  size_t blanksAfter_ = 0;  // blank lines after the last section's last key
};

}  // namespace platform
