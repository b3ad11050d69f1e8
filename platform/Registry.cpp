// The registry.reg reader, editor and writer. The file is held as blocks of lines: the part
// before the first key line, then one block per key line with the lines that follow it. Lines
// that are not understood (comments, garbage, over-long or malformed lines, keys under other
// hives) are kept as read and written back unchanged, so that nothing the user had is lost;
// they are only invisible to queries. Values that were not changed are also written back as
// read; only values set here are formatted anew.
#include "platform/Registry.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/FileIo.h"

namespace platform {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kHive = "HKEY_LOCAL_MACHINE";
constexpr std::string_view kLineEnd = "\r\n";

// Longer lines are kept but not parsed, and text values that would need a longer line are
// refused, so that every value this layer writes reads back.
constexpr size_t kMaxLineBytes = 65535;
// The limits Windows puts on a key name component and on a value name.
constexpr size_t kMaxKeyNameBytes = 255;
constexpr size_t kMaxValueNameBytes = 16383;

char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string FoldCase(std::string_view text) {
  std::string folded(text);
  for (char& c : folded) c = ToLowerAscii(c);
  return folded;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view TrimRight(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool HoldsZero(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// Splits a key path at its backslashes into *parts. False when a component is empty or too
// long, or the path holds a zero byte; an empty path gives no parts (the hive itself).
bool SplitKeyPath(std::string_view path, std::vector<std::string>* parts) {
  parts->clear();
  if (path.empty()) return true;
  if (HoldsZero(path)) return false;
  size_t start = 0;
  for (;;) {
    size_t end = path.find('\\', start);
    std::string_view part = path.substr(start, end == std::string_view::npos ? end : end - start);
    if (part.empty() || part.size() > kMaxKeyNameBytes) return false;
    parts->emplace_back(part);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// Reads a quoted text starting at text[*pos] == '"', undoing the \\ and \" escapes (any other
// backslash stands for itself, as a hand-edited path would mean it). Advances *pos past the
// closing quote. False when the quote is never closed.
bool ReadQuoted(std::string_view text, size_t* pos, std::string* out) {
  out->clear();
  size_t i = *pos + 1;
  while (i < text.size()) {
    char c = text[i];
    if (c == '"') {
      *pos = i + 1;
      return true;
    }
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
      out->push_back(text[i + 1]);
      i += 2;
      continue;
    }
    out->push_back(c);
    ++i;
  }
  return false;
}

std::string Quote(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.push_back('"');
  for (char c : text) {
    if (c == '\\' || c == '"') quoted.push_back('\\');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

// The value kinds other than text that a .reg export holds, and the deletion mark "-".
bool IsOtherKind(std::string_view data) {
  if (data == "-") return true;
  if (StartsWithNoCase(data, "dword:") || StartsWithNoCase(data, "hex:")) return true;
  if (StartsWithNoCase(data, "hex(")) {
    size_t close = data.find("):");
    if (close == std::string_view::npos || close <= 4) return false;
    for (char c : data.substr(4, close - 4)) {
      if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
  }
  return false;
}

struct Entry {
  bool isValue = false;   // a value line; otherwise a line kept as read
  bool isEdited = false;  // set here: formatted anew when written
  std::string name;       // the unescaped value name; "" for the default value
  RegValue value;
  std::string raw;  // the line(s) as read, joined by "\r\n"
};

struct Block {
  bool hasKeyLine = false;        // false only for the part before the first key line
  bool isAddressable = false;     // a well-formed key under HKEY_LOCAL_MACHINE
  std::string keyLine;            // the key line as read
  std::vector<std::string> path;  // components below HKEY_LOCAL_MACHINE
  std::vector<Entry> entries;
};

// Parses a value line (leading blanks removed) into *entry. False for a malformed line.
bool ParseValueLine(std::string_view line, Entry* entry) {
  if (line.size() > kMaxLineBytes || HoldsZero(line)) return false;
  size_t pos = 0;
  if (line.front() == '@') {
    entry->name.clear();
    pos = 1;
  } else if (line.front() == '"') {
    if (!ReadQuoted(line, &pos, &entry->name)) return false;
    if (entry->name.size() > kMaxValueNameBytes) return false;
  } else {
    return false;
  }
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  if (pos >= line.size() || line[pos] != '=') return false;
  std::string_view data = TrimLeft(line.substr(pos + 1));
  if (!data.empty() && data.front() == '"') {
    size_t end = 0;
    if (!ReadQuoted(data, &end, &entry->value.data)) return false;
    if (!TrimRight(data.substr(end)).empty()) return false;
    entry->value.isText = true;
  } else {
    data = TrimRight(data);
    if (!IsOtherKind(data)) return false;
    entry->value.isText = false;
    entry->value.data.assign(data);
  }
  entry->isValue = true;
  return true;
}

// Parses a key line ("[...]", blanks around it allowed) into *block.
void ParseKeyLine(std::string_view line, Block* block) {
  block->hasKeyLine = true;
  block->keyLine.assign(line);
  std::string_view text = TrimRight(TrimLeft(line));
  if (text.size() > kMaxLineBytes || text.size() < 2 || text.back() != ']') return;
  std::string_view path = text.substr(1, text.size() - 2);
  // "[-...]" (a deletion mark) and other hives stay unaddressable.
  if (!StartsWithNoCase(path, kHive)) return;
  std::string_view rest = path.substr(kHive.size());
  if (!rest.empty()) {
    if (rest.front() != '\\') return;
    rest.remove_prefix(1);
    if (rest.empty()) return;
  }
  block->isAddressable = SplitKeyPath(rest, &block->path);
}

// Splits bytes into lines at '\n', dropping one '\r' before it. A final line end does not
// start another line.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool EndsWithContinuation(std::string_view line) {
  line = TrimRight(line);
  return !line.empty() && line.back() == '\\';
}

}  // namespace

struct RegistryFile::Impl {
  std::string strPath;
  bool bBom = false;
  std::vector<Block> blocks;  // blocks[0]: the lines between the header and the first key

  void Reset() {
    strPath.clear();
    bBom = false;
    blocks.assign(1, Block{});
  }

  void Parse(const std::vector<std::string_view>& lines) {
    for (size_t i = 1; i < lines.size(); ++i) {
      std::string_view line = lines[i];
      std::string_view text = TrimLeft(line);
      if (!text.empty() && text.front() == '[') {
        // Even a malformed key line starts a block, so that the values under it are not
        // taken for values of the key before.
        blocks.emplace_back();
        ParseKeyLine(line, &blocks.back());
        continue;
      }
      Entry entry;
      entry.raw.assign(line);
      if (!text.empty() && ParseValueLine(text, &entry) && !entry.value.isText) {
        // hex data continues on the next lines after a trailing backslash.
        while (EndsWithContinuation(lines[i]) && i + 1 < lines.size()) {
          std::string_view next = lines[i + 1];
          std::string_view nextText = TrimLeft(next);
          if (nextText.empty() || nextText.front() == '[' || next.size() > kMaxLineBytes) break;
          ++i;
          entry.raw.append(kLineEnd).append(next);
          entry.value.data.append(kLineEnd).append(next);
        }
      }
      // Value lines before the first key belong to no key: kept, but not a value.
      if (!blocks.back().hasKeyLine) entry.isValue = false;
      if (!entry.isValue) {
        entry = Entry{};
        entry.raw.assign(line);
      }
      blocks.back().entries.push_back(std::move(entry));
    }
  }

  std::string Serialize() const {
    std::string out;
    if (bBom) out.append(kBom);
    out.append(kHeader).append(kLineEnd);
    for (const Block& block : blocks) {
      if (block.hasKeyLine) out.append(block.keyLine).append(kLineEnd);
      for (const Entry& entry : block.entries) {
        if (entry.isEdited) {
          out.append(entry.name.empty() ? std::string("@") : Quote(entry.name));
          out.push_back('=');
          out.append(Quote(entry.value.data));
        } else {
          out.append(entry.raw);
        }
        out.append(kLineEnd);
      }
    }
    return out;
  }

  static bool PathEquals(const std::vector<std::string>& a, const std::vector<std::string>& b,
                         size_t count) {
    for (size_t i = 0; i < count; ++i) {
      if (!EqualsNoCase(a[i], b[i])) return false;
    }
    return true;
  }

  static bool IsKey(const Block& block, const std::vector<std::string>& parts) {
    return block.isAddressable && block.path.size() == parts.size() &&
           PathEquals(block.path, parts, parts.size());
  }

  static bool IsBelow(const Block& block, const std::vector<std::string>& parts) {
    return block.isAddressable && block.path.size() > parts.size() &&
           PathEquals(block.path, parts, parts.size());
  }

  // A key exists when its own key line or the key line of a subkey is in the file.
  bool Exists(const std::vector<std::string>& parts) const {
    if (parts.empty()) return true;
    for (const Block& block : blocks) {
      if (IsKey(block, parts) || IsBelow(block, parts)) return true;
    }
    return false;
  }

  // The value that reading the file in order would leave: the last one of that name.
  Entry* FindValue(const std::vector<std::string>& parts, std::string_view name) {
    Entry* found = nullptr;
    for (Block& block : blocks) {
      if (!IsKey(block, parts)) continue;
      for (Entry& entry : block.entries) {
        if (entry.isValue && EqualsNoCase(entry.name, name)) found = &entry;
      }
    }
    return found;
  }

  bool LastLineIsBlank() const {
    const Block& last = blocks.back();
    if (!last.entries.empty()) {
      const Entry& entry = last.entries.back();
      return !entry.isValue && TrimLeft(entry.raw).empty();
    }
    return false;  // a key line, or the header itself: a blank line goes in between
  }

  // Appends a key line for exactly this key, set off by a blank line as an export is, and
  // followed by one, so that later keys are too.
  Block& AppendBlock(const std::vector<std::string>& parts) {
    if (!LastLineIsBlank()) blocks.back().entries.push_back(Entry{});
    Block block;
    block.hasKeyLine = true;
    block.isAddressable = true;
    block.path = parts;
    block.keyLine = "[" + std::string(kHive);
    for (const std::string& part : parts) block.keyLine.append("\\").append(part);
    block.keyLine.push_back(']');
    block.entries.push_back(Entry{});
    blocks.push_back(std::move(block));
    return blocks.back();
  }

  void CreateMissing(const std::vector<std::string>& parts) {
    std::vector<std::string> prefix;
    for (const std::string& part : parts) {
      prefix.push_back(part);
      if (!Exists(prefix)) AppendBlock(prefix);
    }
  }

  // The last block of the key, appended when the key has no key line of its own.
  Block& BlockFor(const std::vector<std::string>& parts) {
    for (size_t i = blocks.size(); i-- > 0;) {
      if (IsKey(blocks[i], parts)) return blocks[i];
    }
    CreateMissing(parts);
    for (size_t i = blocks.size(); i-- > 0;) {
      if (IsKey(blocks[i], parts)) return blocks[i];
    }
    return AppendBlock(parts);  // an implicit key: it existed through a subkey line only
  }
};

RegistryFile::RegistryFile() : impl_(std::make_unique<Impl>()) { impl_->Reset(); }
RegistryFile::~RegistryFile() = default;
RegistryFile::RegistryFile(RegistryFile&&) noexcept = default;
RegistryFile& RegistryFile::operator=(RegistryFile&&) noexcept = default;

Result<> RegistryFile::Load(const std::string& path) {
  impl_->Reset();
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
    impl_->strPath = path;
    impl_->blocks[0].entries.push_back(Entry{});  // the blank line after the header
    return {};
  }
  const Result<std::string> read = ReadWholeFile(path);
  if (!read) return Fail(read.message());
  const std::string& bytes = *read;

  std::vector<std::string_view> lines = SplitLines(bytes);
  std::string_view first = lines.empty() ? std::string_view() : lines[0];
  bool bBom = first.substr(0, kBom.size()) == kBom;
  if (bBom) first.remove_prefix(kBom.size());
  if (TrimRight(first) != kHeader) {
    return Fail(path + ": not a registry file: the first line is not \"" + std::string(kHeader) +
                "\"");
  }
  impl_->bBom = bBom;
  impl_->Parse(lines);
  impl_->strPath = path;
  return {};
}

Result<> RegistryFile::Save() const {
  if (impl_->strPath.empty()) return Fail("registry: no file loaded, nothing to save to");
  return WriteFileAtomic(impl_->strPath, impl_->Serialize());
}

const std::string& RegistryFile::Path() const { return impl_->strPath; }

bool RegistryFile::KeyExists(std::string_view key) const {
  std::vector<std::string> parts;
  return SplitKeyPath(key, &parts) && impl_->Exists(parts);
}

bool RegistryFile::CreateKey(std::string_view key) {
  std::vector<std::string> parts;
  if (!SplitKeyPath(key, &parts) || parts.empty()) return false;
  impl_->CreateMissing(parts);
  return true;
}

std::optional<RegValue> RegistryFile::QueryValue(std::string_view key,
                                                 std::string_view name) const {
  std::vector<std::string> parts;
  if (!SplitKeyPath(key, &parts)) return std::nullopt;
  const Entry* entry = impl_->FindValue(parts, name);
  if (entry == nullptr) return std::nullopt;
  return entry->value;
}

bool RegistryFile::SetTextValue(std::string_view key, std::string_view name,
                                std::string_view text) {
  std::vector<std::string> parts;
  if (!SplitKeyPath(key, &parts) || parts.empty()) return false;
  // A value must stay on one line and read back as it was set.
  for (std::string_view part : {name, text}) {
    if (part.find_first_of(std::string_view("\0\r\n", 3)) != std::string_view::npos) return false;
  }
  if (name.size() > kMaxValueNameBytes) return false;
  if (Quote(name).size() + 1 + Quote(text).size() > kMaxLineBytes) return false;

  if (Entry* entry = impl_->FindValue(parts, name)) {
    entry->value = RegValue{true, std::string(text)};
    entry->isEdited = true;  // keeps its place and the spelling of its name
    return true;
  }
  Block& block = impl_->BlockFor(parts);
  // At the end of the key: after its last value, so that the blank lines, comments and
  // malformed lines after it stay where they were (they set it off from the next key).
  size_t pos = block.entries.size();
  while (pos > 0 && !block.entries[pos - 1].isValue) --pos;
  Entry entry;
  entry.isValue = true;
  entry.isEdited = true;
  entry.name.assign(name);
  entry.value = RegValue{true, std::string(text)};
  block.entries.insert(block.entries.begin() + static_cast<std::ptrdiff_t>(pos), std::move(entry));
  return true;
}

std::optional<std::string> RegistryFile::EnumKey(std::string_view key, size_t index) const {
  std::vector<std::string> parts;
  if (!SplitKeyPath(key, &parts)) return std::nullopt;
  std::unordered_set<std::string> seen;
  for (const Block& block : impl_->blocks) {
    if (!Impl::IsBelow(block, parts)) continue;
    const std::string& child = block.path[parts.size()];
    if (!seen.insert(FoldCase(child)).second) continue;
    if (seen.size() == index + 1) return child;
  }
  return std::nullopt;
}

std::optional<std::pair<std::string, RegValue>> RegistryFile::EnumValue(std::string_view key,
                                                                        size_t index) const {
  std::vector<std::string> parts;
  if (!SplitKeyPath(key, &parts)) return std::nullopt;
  // Each name once, at its first place and in the spelling it has there, with the value the
  // last line of that name gives.
  std::vector<std::pair<const Entry*, const Entry*>> order;  // (first, last) per name
  std::unordered_map<std::string, size_t> slots;
  for (const Block& block : impl_->blocks) {
    if (!Impl::IsKey(block, parts)) continue;
    for (const Entry& entry : block.entries) {
      if (!entry.isValue) continue;
      auto [it, bNew] = slots.emplace(FoldCase(entry.name), order.size());
      if (bNew)
        order.emplace_back(&entry, &entry);
      else
        order[it->second].second = &entry;
    }
  }
  if (index >= order.size()) return std::nullopt;
  return std::make_pair(order[index].first->name, order[index].second->value);
}

}  // namespace platform
