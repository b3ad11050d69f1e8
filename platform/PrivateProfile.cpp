// The private-profile ini layer. A document is kept as the lines before the first section and
// a list of sections, each with its own lines and an index of its folded key names, so that a
// write touches only its section and the many writes of an export stay cheap.
#include "platform/PrivateProfile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <utility>

#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/IniText.h"

namespace platform {
namespace {

enum class LineEnd : unsigned char { kNone, kLf, kCrLf };
using LineKind = IniLineKind;

// One line of the file as read, with what the reader sees in it.
struct Line {
  std::string text;      // the line's bytes without its line end
  std::string value;     // kKey: the value read by key (trimmed, one pair of quotes stripped)
  size_t nameBegin = 0;  // kKey: the key name, kHeader: the section name (trimmed, in text)
  size_t nameLen = 0;
  size_t rawBegin = 0;  // kKey: the value trimmed, quotes kept (in text)
  size_t rawLen = 0;
  int number = 0;  // its line in the text parsed, counted from 1; 0 for a line written since
  LineEnd end = LineEnd::kCrLf;
  LineKind kind = LineKind::kBlank;

  std::string_view Name() const { return std::string_view(text).substr(nameBegin, nameLen); }
  std::string_view Raw() const { return std::string_view(text).substr(rawBegin, rawLen); }
};

struct Section {
  Line header;
  std::vector<Line> lines;                       // every line up to the next header
  std::unordered_map<std::string, size_t> keys;  // folded key name -> first line holding it
  size_t keyEnd = 0;  // one past the last key line: where a new key is put
  bool bDeleted = false;
};

std::string_view Trim(std::string_view s) { return TrimIniBlanks(s); }
std::string Fold(std::string_view s) { return FoldIniName(s); }
bool FoldsTo(std::string_view name, std::string_view folded) {
  return IniNameFoldsTo(name, folded);
}

// Reads one line the way the private-profile functions see it.
Line Classify(std::string text, LineEnd end) {
  Line ln;
  ln.text = std::move(text);
  ln.end = end;
  const IniLineShape shape = ClassifyIniLine(ln.text);
  ln.kind = shape.kind;
  ln.nameBegin = shape.nameBegin;
  ln.nameLen = shape.nameLen;
  ln.rawBegin = shape.rawBegin;
  ln.rawLen = shape.rawLen;
  if (ln.kind == LineKind::kKey) ln.value.assign(IniKeyValue(ln.Raw()));
  return ln;
}

// True when the line holds only what a re-read of the written file would see the same way.
bool IsSingleLine(const Line& ln) {
  return std::none_of(ln.text.begin(), ln.text.end(),
                      [](char c) { return c == '\r' || c == '\n'; });
}

bool IsKeyLineFor(const Line& ln, std::string_view foldedKey) {
  return ln.kind == LineKind::kKey && IsSingleLine(ln) && FoldsTo(ln.Name(), foldedKey);
}

void AppendLine(std::string* out, const Line& ln) {
  out->append(ln.text);
  if (ln.end == LineEnd::kCrLf) {
    out->append("\r\n");
  } else if (ln.end == LineEnd::kLf) {
    out->push_back('\n');
  }
}

void IndexKeys(Section* s) {
  s->keys.clear();
  s->keyEnd = 0;
  for (size_t i = 0; i < s->lines.size(); ++i) {
    const Line& ln = s->lines[i];
    if (ln.kind != LineKind::kKey) continue;
    s->keys.emplace(Fold(ln.Name()), i);  // emplace keeps the first line of a repeated key
    s->keyEnd = i + 1;
  }
}

// Copies items as "item\0item\0\0" into buf of size chars; a list too long for buf is cut
// after the last whole item that fits and gives size - 2.
uint32_t CopyList(const std::vector<std::string>& items, char* buf, uint32_t size) {
  if (buf == nullptr || size == 0) return 0;
  if (size == 1) {
    // Too small even for the empty list; size - 2 would wrap around.
    buf[0] = '\0';
    return 0;
  }
  size_t used = 0;
  bool bCut = false;
  for (const std::string& item : items) {
    // The item, its zero and the list's final zero must all fit.
    if (item.size() + 2 > size - used) {
      bCut = true;
      break;
    }
    std::memcpy(buf + used, item.data(), item.size());
    used += item.size();
    buf[used++] = '\0';
  }
  buf[used] = '\0';
  if (used == 0) buf[1] = '\0';
  return bCut ? size - 2 : static_cast<uint32_t>(used);
}

std::string_view TrimTrailingSpaces(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Reads the file that a write is about to replace. A missing file is empty, and so is a link in
// the file's place, which the write replaces without reading what it points at; a file that
// exists but cannot be read is an error, since rewriting it would drop what it holds.
Result<FileToReplace> LoadForWrite(const std::string& path) { return ReadFileToReplace(path); }

// The document's content for reading. A moved-from document has none and reads as empty.
template <class T>
const T& ReadView(const std::unique_ptr<T>& p) {
  static const T kEmpty;
  return p ? *p : kEmpty;
}

}  // namespace

struct IniDocument::Impl {
  std::vector<Line> prelude;     // lines before the first section: they belong to none
  std::deque<Section> sections;  // deleted ones stay as markers until they reach the end
  std::unordered_map<std::string, std::vector<size_t>> byName;  // folded name -> live indexes

  // Reads bytes into the document; bNumbered gives each line its number in them.
  void Load(std::string_view bytes, bool bNumbered) {
    size_t pos = 0;
    int number = 0;
    while (pos < bytes.size()) {
      const size_t nl = bytes.find('\n', pos);
      size_t stop = bytes.size();
      size_t next = bytes.size();
      LineEnd end = LineEnd::kNone;
      if (nl != std::string_view::npos) {
        next = nl + 1;
        if (nl > pos && bytes[nl - 1] == '\r') {
          stop = nl - 1;
          end = LineEnd::kCrLf;
        } else {
          stop = nl;
          end = LineEnd::kLf;
        }
      }
      Line ln = Classify(std::string(bytes.substr(pos, stop - pos)), end);
      ++number;
      if (bNumbered) ln.number = number;
      if (ln.kind == LineKind::kHeader) {
        sections.emplace_back().header = std::move(ln);
      } else if (sections.empty()) {
        prelude.push_back(std::move(ln));
      } else {
        sections.back().lines.push_back(std::move(ln));
      }
      pos = next;
    }
    for (size_t i = 0; i < sections.size(); ++i) {
      IndexKeys(&sections[i]);
      byName[Fold(sections[i].header.Name())].push_back(i);
    }
  }

  std::string Serialize() const {
    std::string out;
    for (const Line& ln : prelude) AppendLine(&out, ln);
    for (const Section& s : sections) {
      if (s.bDeleted) continue;
      AppendLine(&out, s.header);
      for (const Line& ln : s.lines) AppendLine(&out, ln);
    }
    return out;
  }

  // Builds the document again from its own bytes. Used after a write whose text would read
  // back differently from what was asked (a line end inside a value, a key name holding '=',
  // a section name holding ']'), so that later writes see exactly what a re-read file gives.
  void Reload() {
    const std::string bytes = Serialize();
    prelude.clear();
    sections.clear();
    byName.clear();
    // Its lines no longer stand where the text first read had them.
    Load(bytes, false);
  }

  const Section* FindSection(std::string_view name) const {
    auto it = byName.find(Fold(Trim(name)));
    return it == byName.end() ? nullptr : &sections[it->second.front()];
  }
  Section* FindSection(std::string_view name) {
    auto it = byName.find(Fold(Trim(name)));
    return it == byName.end() ? nullptr : &sections[it->second.front()];
  }

  // The last line of the file; deleted sections never sit at the end of the list.
  Line* LastLine() {
    if (!sections.empty()) {
      Section& s = sections.back();
      return s.lines.empty() ? &s.header : &s.lines.back();
    }
    return prelude.empty() ? nullptr : &prelude.back();
  }

  // Something is about to follow ln: a last line that lacked its line end gets one now, so
  // that it keeps it even if what follows is deleted again (as a rewritten file would).
  static void EndLine(Line* ln) {
    if (ln != nullptr && ln->end == LineEnd::kNone) ln->end = LineEnd::kCrLf;
  }

  void SetValue(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view sectionName = Trim(section);
    const std::string_view keyName = Trim(key);
    const std::string foldedSection = Fold(sectionName);
    const std::string foldedKey = Fold(keyName);
    auto it = byName.find(foldedSection);
    if (it == byName.end()) {
      EndLine(LastLine());
      Section s;
      s.header = Classify("[" + std::string(sectionName) + "]", LineEnd::kCrLf);
      s.lines.push_back(Classify(std::string(keyName) + "=" + std::string(value), LineEnd::kCrLf));
      const bool bSame = s.header.kind == LineKind::kHeader && IsSingleLine(s.header) &&
                         FoldsTo(s.header.Name(), foldedSection) &&
                         IsKeyLineFor(s.lines.front(), foldedKey);
      sections.push_back(std::move(s));
      if (!bSame) {
        Reload();
        return;
      }
      IndexKeys(&sections.back());
      byName[foldedSection].push_back(sections.size() - 1);
      return;
    }
    Section& s = sections[it->second.front()];
    auto kit = s.keys.find(foldedKey);
    if (kit != s.keys.end()) {
      // Replaced in place: the key keeps the spelling the file gave it, the line its line end.
      Line& old = s.lines[kit->second];
      Line ln = Classify(std::string(old.Name()) + "=" + std::string(value), old.end);
      const bool bSame = IsKeyLineFor(ln, foldedKey);
      old = std::move(ln);
      if (!bSame) Reload();
      return;
    }
    const size_t at = s.keyEnd;
    EndLine(at == 0 ? &s.header : &s.lines[at - 1]);
    Line ln = Classify(std::string(keyName) + "=" + std::string(value), LineEnd::kCrLf);
    const bool bSame = IsKeyLineFor(ln, foldedKey);
    // Only the blank lines and comments after the section's last key move.
    s.lines.insert(s.lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(ln));
    if (!bSame) {
      Reload();
      return;
    }
    s.keys.emplace(foldedKey, at);
    s.keyEnd = at + 1;
  }

  void DeleteKey(std::string_view section, std::string_view key) {
    Section* s = FindSection(section);
    if (s == nullptr) return;
    auto kit = s->keys.find(Fold(Trim(key)));
    if (kit == s->keys.end()) return;
    s->lines.erase(s->lines.begin() + static_cast<std::ptrdiff_t>(kit->second));
    IndexKeys(s);
  }

  void DeleteSection(std::string_view section) {
    auto it = byName.find(Fold(Trim(section)));
    if (it == byName.end()) return;
    const size_t index = it->second.front();
    it->second.erase(it->second.begin());
    if (it->second.empty()) byName.erase(it);
    // A marker rather than an erase keeps the other sections' indexes valid.
    sections[index] = Section();
    sections[index].bDeleted = true;
    while (!sections.empty() && sections.back().bDeleted) sections.pop_back();
  }

  void AppendLineEnd() {
    Line* last = LastLine();
    if (last != nullptr && last->end == LineEnd::kNone) {
      last->end = LineEnd::kCrLf;
      return;
    }
    // The key index stays: a blank line is no key, and keyEnd already lies before it.
    Line blank = Classify(std::string(), LineEnd::kCrLf);
    if (sections.empty()) {
      prelude.push_back(std::move(blank));
    } else {
      sections.back().lines.push_back(std::move(blank));
    }
  }
};

IniDocument::IniDocument() : impl_(std::make_unique<Impl>()) {}
IniDocument::~IniDocument() = default;
IniDocument::IniDocument(IniDocument&&) noexcept = default;
IniDocument& IniDocument::operator=(IniDocument&&) noexcept = default;
IniDocument::IniDocument(const IniDocument& other)
    : impl_(other.impl_ ? std::make_unique<Impl>(*other.impl_) : std::make_unique<Impl>()) {}
IniDocument& IniDocument::operator=(const IniDocument& other) {
  if (this != &other) {
    impl_ = other.impl_ ? std::make_unique<Impl>(*other.impl_) : std::make_unique<Impl>();
  }
  return *this;
}

IniDocument IniDocument::Parse(std::string_view bytes) {
  IniDocument doc;
  doc.impl_->Load(bytes, true);
  return doc;
}

std::string IniDocument::Serialize() const { return ReadView(impl_).Serialize(); }

const std::string* IniDocument::Find(std::string_view section, std::string_view key) const {
  const Section* s = ReadView(impl_).FindSection(section);
  if (s == nullptr) return nullptr;
  auto kit = s->keys.find(Fold(Trim(key)));
  return kit == s->keys.end() ? nullptr : &s->lines[kit->second].value;
}

bool IniDocument::HasSection(std::string_view section) const {
  return ReadView(impl_).FindSection(section) != nullptr;
}

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  for (const Section& s : ReadView(impl_).sections) {
    if (!s.bDeleted) names.emplace_back(s.header.Name());
  }
  return names;
}

std::vector<std::string> IniDocument::KeyNames(std::string_view section) const {
  std::vector<std::string> names;
  const Section* s = ReadView(impl_).FindSection(section);
  if (s == nullptr) return names;
  for (const Line& ln : s->lines) {
    if (ln.kind == LineKind::kKey) names.emplace_back(ln.Name());
  }
  return names;
}

std::vector<std::string> IniDocument::SectionLines(std::string_view section) const {
  std::vector<std::string> lines;
  const Section* s = ReadView(impl_).FindSection(section);
  if (s == nullptr) return lines;
  for (const Line& ln : s->lines) {
    if (ln.kind == LineKind::kKey) {
      std::string item(ln.Name());
      item.push_back('=');
      item.append(ln.Raw());
      lines.push_back(std::move(item));
    } else if (ln.kind == LineKind::kText) {
      // A line without '=' is no key, but a whole-section read still gives it.
      lines.emplace_back(Trim(ln.text));
    }
  }
  return lines;
}

std::vector<IniKeyLine> IniDocument::KeyLines(std::string_view section) const {
  std::vector<IniKeyLine> lines;
  const Section* s = ReadView(impl_).FindSection(section);
  if (s == nullptr) return lines;
  for (const Line& ln : s->lines) {
    if (ln.kind == LineKind::kKey) lines.push_back({ln.Name(), ln.Raw(), ln.value, ln.number});
  }
  return lines;
}

void IniDocument::SetValue(std::string_view section, std::string_view key, std::string_view value) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  impl_->SetValue(section, key, value);
}

void IniDocument::DeleteKey(std::string_view section, std::string_view key) {
  if (impl_) impl_->DeleteKey(section, key);
}

void IniDocument::DeleteSection(std::string_view section) {
  if (impl_) impl_->DeleteSection(section);
}

void IniDocument::AppendLineEnd() {
  if (!impl_) impl_ = std::make_unique<Impl>();
  impl_->AppendLineEnd();
}

IniFile::IniFile(const std::string& path) {
  const Result<std::string> bytes = ReadWholeFile(path);
  loaded_ = bytes.ok();
  if (loaded_) doc_ = IniDocument::Parse(*bytes);
}

uint32_t IniFile::GetString(std::string_view section, std::string_view key, std::string_view def,
                            char* buf, uint32_t size) const {
  if (buf == nullptr || size == 0) return 0;
  const std::string* found = doc_.Find(section, key);
  const std::string_view v = found != nullptr ? std::string_view(*found) : TrimTrailingSpaces(def);
  const size_t n = std::min<size_t>(v.size(), size - 1);
  std::memcpy(buf, v.data(), n);
  buf[n] = '\0';
  return static_cast<uint32_t>(n);
}

std::string IniFile::GetString(std::string_view section, std::string_view key,
                               std::string_view def) const {
  const std::string* found = doc_.Find(section, key);
  return found != nullptr ? *found : std::string(TrimTrailingSpaces(def));
}

int IniFile::GetInt(std::string_view section, std::string_view key, int def) const {
  // Leading decimal digits with an optional sign, as the private-profile functions read them;
  // a value without digits is 0, a value out of range is clamped.
  const std::string* found = doc_.Find(section, key);
  if (found == nullptr || found->empty()) return def;
  const std::string& v = *found;
  size_t i = 0;
  bool bNegative = false;
  if (v[i] == '+' || v[i] == '-') {
    bNegative = v[i] == '-';
    ++i;
  }
  long long n = 0;
  for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
    n = std::min<long long>(n * 10 + (v[i] - '0'), static_cast<long long>(INT_MAX) + 1);
  }
  if (bNegative) n = -n;
  return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

uint32_t IniFile::GetSection(std::string_view section, char* buf, uint32_t size) const {
  return CopyList(doc_.SectionLines(section), buf, size);
}

uint32_t IniFile::GetSectionNames(char* buf, uint32_t size) const {
  return CopyList(doc_.SectionNames(), buf, size);
}

IniBatchWriter::IniBatchWriter(std::string path) : path_(std::move(path)) {
  Result<FileToReplace> old = LoadForWrite(path_);
  if (old) {
    original_ = std::move(old->bytes);
    existed = old->existed;
    doc_ = IniDocument::Parse(original_);
  } else {
    loadError = old.message();
  }
}

Result<> IniBatchWriter::Commit(unsigned newFileMode) const {
  AtomicWriteOptions options;
  options.newFileMode = newFileMode;
  return Commit(options);
}

Result<> IniBatchWriter::Commit(const AtomicWriteOptions& options) const {
  if (!loadError.empty()) return Fail(loadError);
  return WriteFileAtomic(path_, doc_.Serialize(), options);
}

Result<> IniBatchWriter::CommitIfChanged() const {
  if (!loadError.empty()) return Fail(loadError);
  const std::string out = doc_.Serialize();
  if (out == original_ && (existed || out.empty())) return {};
  return WriteFileAtomic(path_, out, AtomicWriteOptions{});
}

uint32_t GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf,
                                 uint32_t size, const std::string& path) {
  IniFile file(path);
  if (section == nullptr) return file.GetSectionNames(buf, size);
  if (key == nullptr) return CopyList(file.Document().KeyNames(section), buf, size);
  return file.GetString(section, key, def != nullptr ? def : "", buf, size);
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& path) {
  if (section == nullptr) return false;
  const Result<FileToReplace> old = LoadForWrite(path);
  if (!old) return false;
  const std::string& bytes = old->bytes;
  const bool bExisted = old->existed;
  IniDocument doc = IniDocument::Parse(bytes);
  if (key == nullptr) {
    doc.DeleteSection(section);
  } else if (value == nullptr) {
    doc.DeleteKey(section, key);
  } else {
    doc.SetValue(section, key, value);
  }
  const std::string out = doc.Serialize();
  // Nothing changed (a delete of what is not there, a value written again): the file and its
  // time stay as they were, and a missing file is not created empty.
  if (out == bytes && (bExisted || out.empty())) return true;
  return WriteFileAtomic(path, out).ok();
}

}  // namespace platform
