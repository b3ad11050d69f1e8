#include "importpcv/UpdateIniImport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "importpcv/HalfWidthKana.h"
#include "importpcv/ImportFile.h"
#include "importpcv/ImportText.h"
#include "model/AntennaStore.h"
#include "model/FixedText.h"
#include "model/VendorKey.h"
#include "platform/Cp932.h"
#include "platform/IniText.h"
#include "platform/PrivateProfile.h"
#include "platform/Translate.h"

namespace importpcv {

namespace {

using model::AntennaKeyName;
using model::AntennaRecord;

constexpr int kHighType = 20000;  // from here on an antenna is also found by its name
constexpr uint32_t kKeyBuffer = 256;
constexpr int kKeyType = 0;
constexpr int kKeyRinexName = 8;
constexpr int kKeyMeasMethod0 = 13;

std::string Utf8(std::string_view cp932) { return platform::Cp932ToUtf8(cp932); }

// A number as short as it reads.
std::string ShortNumber(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Finds the antenna of a section as the walk through the table would: the first record whose
// type equals T or whose type is 20000 or more and whose name equals R. Records change type and
// name while the file is read, so each is taken out of the index before it changes and put
// back after.
class AntennaIndex {
 public:
  explicit AntennaIndex(const std::vector<AntennaRecord>& antennas) : antennas_(antennas) {
    for (size_t i = 0; i < antennas.size(); ++i) Add(i);
  }
  // Index of the antenna, or the table's size when there is none.
  size_t Find(int type, std::string_view rinexName) const {
    size_t best = antennas_.size();
    if (const auto t = byType_.find(type); t != byType_.end() && !t->second.empty()) {
      best = std::min(best, *t->second.begin());
    }
    if (const auto n = highByName_.find(std::string(rinexName));
        n != highByName_.end() && !n->second.empty()) {
      best = std::min(best, *n->second.begin());
    }
    return best;
  }
  void Add(size_t i) {
    const AntennaRecord& a = antennas_[i];
    byType_[a.type].insert(i);
    if (a.type >= kHighType) highByName_[std::string(model::FieldText(a.rinexName))].insert(i);
  }
  void Remove(size_t i) {
    const AntennaRecord& a = antennas_[i];
    byType_[a.type].erase(i);
    if (a.type >= kHighType) highByName_[std::string(model::FieldText(a.rinexName))].erase(i);
  }

 private:
  const std::vector<AntennaRecord>& antennas_;
  std::unordered_map<int, std::set<size_t>> byType_;
  std::unordered_map<std::string, std::set<size_t>> highByName_;
};

using platform::IniDocument;
using platform::IniKeyLine;
// Names as the ini reading compares them: trimmed, ASCII letters without regard to case.
using IniNameSet =
    std::unordered_set<std::string_view, platform::IniNameHash, platform::IniNameEqual>;

// The first line of each key name of one section, for telling the keys given again; a short
// section is searched, a long one hashed.
class KeyNames {
 public:
  // The line of the first key named as key (compared as the ini reading compares names); 0,
  // with key remembered at number, when it is the first.
  int FirstLine(std::string_view key, int number) {
    if (byName_.empty()) {
      for (const auto& [name, line] : list_) {
        if (platform::IniNamesMatch(name, key)) return line;
      }
      list_.emplace_back(key, number);
      if (list_.size() > kListed) byName_.insert(list_.begin(), list_.end());
      return 0;
    }
    const auto [at, added] = byName_.try_emplace(key, number);
    return added ? 0 : at->second;
  }
  void Clear() {
    list_.clear();
    if (!byName_.empty()) byName_ = {};
  }

 private:
  static constexpr size_t kListed = 16;
  std::vector<std::pair<std::string_view, int>> list_;
  std::unordered_map<std::string_view, int, platform::IniNameHash, platform::IniNameEqual> byName_;
};

// The lines the ini reading passes over, found in one walk along the file's lines, each split as
// that reading splits it: sections and keys given again (only the first is read), lines that
// are neither a section nor a key=value line.
class IniLines {
 public:
  IniLines(std::string_view bytes, const std::string& path, std::vector<ImportWarning>* warnings) {
    // The line of the first header of each section name.
    std::unordered_map<std::string_view, int, platform::IniNameHash, platform::IniNameEqual>
        firstHeader;
    std::string_view section;  // the name of the section the lines belong to
    bool repeated = false;     // the current section is a second one of its name: never read
    bool inSection = false;
    KeyNames keys;  // of the current section
    int number = 0;
    for (size_t pos = 0; pos < bytes.size();) {
      const size_t nl = bytes.find('\n', pos);
      const size_t end = nl == std::string_view::npos ? bytes.size() : nl;
      std::string_view line = bytes.substr(pos, end - pos);
      pos = end + 1;
      // A '\r' before the line end, or at the end of a last line without one, is no part of it.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      ++number;
      const std::string_view t = TrimBlanks(line);
      if (t.empty() || t.front() == ';') continue;
      if (t.front() == '[') {
        const size_t close = ClosingBracket(t);
        const std::string_view name = TrimBlanks(t.substr(1, close - 1));
        inSection = true;
        keys.Clear();
        section = name;
        const auto [first, added] = firstHeader.try_emplace(name, number);
        repeated = !added;
        if (repeated && warnings) {
          warnings->push_back({WarningKind::kDuplicateName, number, "[" + Utf8(name) + "]",
                               platform::Tr("%1: line %2: the section [%3] is given again "
                                            "(first at line %4); its keys are not read",
                                            path, std::to_string(number), Utf8(name),
                                            std::to_string(first->second))});
        }
        continue;
      }
      const size_t eq = t.find('=');
      if (eq == std::string_view::npos || !inSection) {
        if (warnings) {
          warnings->push_back({WarningKind::kLineSkipped,
                               number,
                               {},
                               inSection ? platform::Tr("%1: line %2: \"%3\" is neither a "
                                                        "[section] nor a key=value line; not read",
                                                        path, std::to_string(number), Utf8(t))
                                         : platform::Tr("%1: line %2: \"%3\" is a key before "
                                                        "the first section; not read",
                                                        path, std::to_string(number), Utf8(t))});
        }
        continue;
      }
      if (repeated) continue;
      const std::string_view key = TrimBlanks(t.substr(0, eq));
      const int first = keys.FirstLine(key, number);
      if (first != 0) {
        repeatedKeys_.push_back(
            {WarningKind::kDuplicateName,
             number,
             {},
             platform::Tr("%1: line %2: the key %3 is given again in its "
                          "section (first at line %4); not read",
                          path, std::to_string(number), Utf8(key), std::to_string(first))});
        repeatedKeySections_.push_back(section);
      }
    }
  }
  // Warns of the keys given again in a section read by key (not [AntennaGroup] or a group
  // section, whose lines are all read in turn, repeated keys included); readWhole names those.
  void WarnRepeatedKeys(const IniNameSet& readWhole, std::vector<ImportWarning>* warnings) const {
    for (size_t i = 0; i < repeatedKeys_.size(); ++i) {
      if (readWhole.count(repeatedKeySections_[i]) == 0) warnings->push_back(repeatedKeys_[i]);
    }
  }

 private:
  // Where a section header's name ends: its ']' (not the second byte of a two-byte
  // character), or the end of the line.
  static size_t ClosingBracket(std::string_view t) {
    size_t j = 1;
    while (j < t.size()) {
      const unsigned char b = static_cast<unsigned char>(t[j]);
      if (b == ']') return j;
      j += platform::IsCp932LeadByte(b) ? 2 : 1;
    }
    return t.size();
  }

  std::vector<ImportWarning> repeatedKeys_;
  std::vector<std::string_view> repeatedKeySections_;  // the name of the section of each
};

// The vendor keys of one section as a read by key finds them: the value of the first line of each
// key and of its misspelt alternative, and the line of each key (0 where the section has none).
struct SectionKeys {
  std::optional<std::string_view> primary[model::kAntennaKeyCount];
  std::optional<std::string_view> alternative[model::kAntennaKeyCount];
  int line[model::kAntennaKeyCount] = {};

  SectionKeys() = default;
  // One walk over the key lines of a section.
  explicit SectionKeys(const std::vector<IniKeyLine>& lines) {
    for (const IniKeyLine& ln : lines) {
      for (const KeySpelling& k : Spellings()) {
        if (k.name.size() != ln.name.size() || !platform::IniNamesMatch(ln.name, k.name)) continue;
        std::optional<std::string_view>& at = k.bAlternative ? alternative[k.key] : primary[k.key];
        if (!at) {
          at = ln.value;
          if (!k.bAlternative) line[k.key] = ln.number;
        }
        break;  // the spellings differ from each other, so no other one matches
      }
    }
  }

 private:
  struct KeySpelling {
    std::string_view name;
    int key;
    bool bAlternative;
  };
  // Every vendor key's name and its misspelt alternatives, measured once.
  static const std::vector<KeySpelling>& Spellings() {
    static const std::vector<KeySpelling> spellings = [] {
      std::vector<KeySpelling> all;
      for (int k = 0; k < model::kAntennaKeyCount; ++k) {
        all.push_back({AntennaKeyName(k), k, false});
        if (const char* other = model::AlternativeKeyName(k)) all.push_back({other, k, true});
      }
      return all;
    }();
    return spellings;
  }
};

// The vendor keys of each section read by key. A section that a second name leads to is kept,
// so that many names of one long section do not walk it once each.
class SectionKeyTable {
 public:
  explicit SectionKeyTable(const IniDocument& doc) : doc_(doc) {}
  SectionKeys Of(std::string_view section) {
    std::string folded = platform::FoldIniName(platform::TrimIniBlanks(section));
    if (const auto at = kept_.find(folded); at != kept_.end()) return at->second;
    const SectionKeys keys(doc_.KeyLines(section));
    if (!seen_.insert(folded).second) kept_.emplace(std::move(folded), keys);
    return keys;
  }

 private:
  const IniDocument& doc_;
  std::unordered_set<std::string> seen_;  // folded names of the sections walked
  std::unordered_map<std::string, SectionKeys> kept_;
};

// Where the warnings about one section go; nowhere when out is null. The texts naming the
// section are made only for a warning.
struct SectionWarnings {
  std::vector<ImportWarning>* out = nullptr;
  const std::string* path = nullptr;  // the file
  std::string_view name;              // the section's name (CP932)
  const SectionKeys* keys = nullptr;  // where the section's keys stand

  std::string Bracketed() const { return "[" + Utf8(name) + "]"; }
  void Warn(WarningKind kind, const std::string& text) const {
    if (!out) return;
    std::string section = Bracketed();
    std::string message = platform::Tr("%1: section %2: %3", *path, section, text);
    out->push_back({kind, 0, std::move(section), std::move(message)});
  }
  // The line of the vendor key named key in the section; 0 when it has none.
  int KeyLine(const char* key) const {
    if (!keys) return 0;
    for (int k = 0; k < model::kAntennaKeyCount; ++k) {
      if (std::string_view(AntennaKeyName(k)) == key) return keys->line[k];
    }
    return 0;
  }
  // A warning about one key, naming its line when it is known.
  void WarnKey(WarningKind kind, const char* key, const std::string& text) const {
    if (!out) return;
    const int line = KeyLine(key);
    if (line == 0) {
      Warn(kind, text);
      return;
    }
    std::string section = Bracketed();
    std::string message =
        platform::Tr("%1: line %2: section %3: %4", *path, std::to_string(line), section, text);
    out->push_back({kind, line, std::move(section), std::move(message)});
  }
  // Stores a present key's text into a field, with a warning when it had to be cut.
  template <size_t N>
  void Text(std::string_view key, const std::string& value, char (&field)[N]) const {
    if (!SetFieldCp932(field, value)) {
      Warn(WarningKind::kValueCut,
           platform::Tr("%1 is longer than %2 bytes; cut", key, std::to_string(N - 1)));
    }
  }
  // A whole number for a field of the range [lo, hi]; false (with a warning) outside it.
  bool Number(const char* key, const std::string& value, int64_t lo, int64_t hi,
              int64_t* result) const {
    const int64_t n = ReadWholeNumber(value);
    if (n < lo || n > hi) {
      const bool type = std::string_view(key) == "Type";
      Warn(type ? WarningKind::kSectionSkipped : WarningKind::kValueOutOfRange,
           type ? platform::Tr("%1=%2 is outside %3 to %4; the antenna is skipped", key,
                               Utf8(value), std::to_string(lo), std::to_string(hi))
                : platform::Tr("%1=%2 is outside %3 to %4; left unchanged", key, Utf8(value),
                               std::to_string(lo), std::to_string(hi)));
      return false;
    }
    *result = n;
    return true;
  }
};

// Stores what a section's keys give into its antenna a: every present key overwrites the field
// it names, the position count follows the named positions, the section's name is kept. What
// had to be cut or was out of range is reported to warnings; which depends on the values
// alone, so the reader learns it by storing into a record of its own.
void StoreSection(const UpdateIniSection& section, AntennaRecord& a, bool isNew,
                  const SectionWarnings& warnings) {
  a.type = section.type;
  for (int key = 1; key <= 18; ++key) {
    if (!section.keys[key]) continue;
    const std::string& value = *section.keys[key];
    const char* keyName = AntennaKeyName(key);
    int64_t n = 0;
    switch (key) {
      case 1:
        warnings.Text(keyName, value, a.name);
        // An existing antenna keeps its detailed name; a new one starts from the product name.
        if (isNew) SetFieldCp932(a.detailName, value);
        break;
      case 2:
        warnings.Text(keyName, value, a.dcName);
        break;
      case 3:
        warnings.Text(keyName, value, a.manufacturer);
        break;
      case 4:
        warnings.Text(keyName, value, a.className);
        break;
      case 5:
        warnings.Text(keyName, value, a.partNumber);
        break;
      case 6:
        warnings.Text(keyName, value, a.charCode);
        break;
      case 7:
        if (warnings.Number(keyName, value, std::numeric_limits<int16_t>::min(),
                            std::numeric_limits<int16_t>::max(), &n)) {
          a.dcId = static_cast<int16_t>(n);
        }
        break;
      case 8:
        warnings.Text(keyName, value, a.rinexName);
        break;
      case 9:
        warnings.Text(keyName, value, a.defaultTable);
        break;
      case 10:
        warnings.Text(keyName, value, a.ngsTable);
        break;
      case 11:
        warnings.Text(keyName, value, a.ifeTable);
        break;
      case 12:
        // The index of the standard position among the five.
        if (warnings.Number(keyName, value, 0, 4, &n)) {
          a.standardPosition = static_cast<uint8_t>(n);
        }
        break;
      case 18:
        warnings.Text(keyName, value, a.graphicsFile);
        break;
      default:
        if (!ReadMeasurePosition(value, a.positions[key - kKeyMeasMethod0])) {
          warnings.Warn(
              WarningKind::kValueCut,
              platform::Tr("%1: the position name is longer than 32 bytes; cut", keyName));
        }
        break;
    }
  }
  a.positionCount = 0;
  for (int p = 0; p < 5; ++p) {
    if (a.positions[p].name[0] != 0) a.positionCount = static_cast<uint8_t>(p + 1);
  }
  warnings.Text(platform::Tr("the section name"), section.name, a.sectionName);
}

// GetPrivateProfileString on a key's value as found: the value (or def, without its trailing
// blanks, when there is none) copied into buffer of size chars, cut to size - 1 chars and
// zero-terminated.
void ReadProfileValue(const std::optional<std::string_view>& found, std::string_view def,
                      char* buffer, size_t size) {
  std::string_view value = def;
  if (found) {
    value = *found;
  } else {
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
  }
  const size_t n = std::min<size_t>(value.size(), size - 1);
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
}

// The vendor key read on the key lines of one section: true when the key's value is neither
// empty nor begins with "?", else the same for its misspelt alternative; buffer (kKeyBuffer
// chars) then holds what was read last.
bool ReadKey(const SectionKeys& keys, int key, char* buffer) {
  const auto readOne = [&](const std::optional<std::string_view>& found) {
    ReadProfileValue(found, "?", buffer, kKeyBuffer);
    return buffer[0] != '?' && buffer[0] != 0;
  };
  if (readOne(keys.primary[key])) return true;
  return model::AlternativeKeyName(key) && readOne(keys.alternative[key]);
}

// Reads the antenna section name, whose keys stand where keys say, into *section; false (with a
// warning) when it lacks its Type or RINEXName or its Type is outside 16 bits. A value cut to
// the key buffer is told by the whole value of the key where named says.
bool ReadSection(const SectionKeys& keys, const SectionKeys& named, std::string_view name,
                 const SectionWarnings& warnings, UpdateIniSection* section) {
  char value[kKeyBuffer];
  if (!ReadKey(keys, kKeyType, value)) {
    warnings.Warn(WarningKind::kSectionSkipped, platform::Tr("no Type; the antenna is skipped"));
    return false;
  }
  if (!IsWholeText(value)) {
    warnings.WarnKey(WarningKind::kNotANumber, "Type",
                     platform::Tr("%1=%2 is not a whole number; read as %3", "Type", Utf8(value),
                                  std::to_string(ReadWholeNumber(value))));
  }
  int64_t type = 0;
  if (!warnings.Number("Type", value, std::numeric_limits<int16_t>::min(),
                       std::numeric_limits<int16_t>::max(), &type)) {
    return false;
  }
  if (!ReadKey(keys, kKeyRinexName, value)) {
    warnings.Warn(WarningKind::kSectionSkipped,
                  platform::Tr("no RINEXName; the antenna is skipped"));
    return false;
  }
  section->name = name;
  section->type = static_cast<int16_t>(type);
  for (int key = 1; key <= 18; ++key) {
    if (!ReadKey(keys, key, value)) continue;
    section->keys[key] = value;
    // The key buffer holds what every reader of these files has read of a value; the rest of a
    // longer one is lost.
    const std::optional<std::string_view>& whole = named.primary[key];
    if (whole && whole->size() > section->keys[key]->size()) {
      warnings.WarnKey(WarningKind::kLineCut, AntennaKeyName(key),
                       platform::Tr("%1 is longer than %2 bytes; only its first %3 are read",
                                    AntennaKeyName(key), std::to_string(kKeyBuffer - 1),
                                    std::to_string(section->keys[key]->size())));
    }
  }
  return true;
}

// Warns about the numbers of a section's keys that are not what the keys expect: text where a
// whole or decimal number stands, a measurement position with fewer than its three numbers.
void CheckNumbers(const UpdateIniSection& section, const SectionWarnings& warnings) {
  for (const int key : {7, 12}) {
    if (!section.keys[key] || IsWholeText(*section.keys[key])) continue;
    const char* keyName = AntennaKeyName(key);
    warnings.WarnKey(
        WarningKind::kNotANumber, keyName,
        platform::Tr("%1=%2 is not a whole number; read as %3", keyName, Utf8(*section.keys[key]),
                     std::to_string(ReadWholeNumber(*section.keys[key]))));
  }
  for (int key = kKeyMeasMethod0; key < kKeyMeasMethod0 + 5; ++key) {
    if (!section.keys[key]) continue;
    const char* keyName = AntennaKeyName(key);
    std::string_view value = *section.keys[key];
    int numbers = 0;
    for (size_t comma = value.find(','); comma != std::string_view::npos && numbers < 3;
         comma = value.find(',')) {
      const std::string_view piece = TrimBlanks(value.substr(0, comma));
      if (!IsDecimalText(piece)) {
        static constexpr const char* kWhat[] = {N_("radius"), N_("height"), N_("slope")};
        warnings.WarnKey(WarningKind::kNotANumber, keyName,
                         platform::Tr("%1: its %2 \"%3\" is not a number; read as %4", keyName,
                                      platform::Tr(kWhat[numbers]), Utf8(piece),
                                      ShortNumber(ReadDecimalNumber(piece))));
      }
      ++numbers;
      value.remove_prefix(comma + 1);
    }
    if (numbers < 3) {
      warnings.WarnKey(WarningKind::kFewerNumbers, keyName,
                       platform::Tr("%1 has %2 of its 3 numbers (radius, height, slope); the "
                                    "others keep their values",
                                    keyName, std::to_string(numbers)));
    }
  }
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool ReadMeasurePosition(std::string_view value, model::MeasurePosition& position) {
  int piece = 0;
  for (size_t comma = value.find(','); comma != std::string_view::npos; comma = value.find(',')) {
    const double number = ReadDecimalNumber(value.substr(0, comma));
    if (piece == 0) position.radius = number;
    if (piece == 1) position.height = number;
    if (piece == 2) position.slope = number;
    ++piece;
    value.remove_prefix(comma + 1);
  }
  if (value.empty()) return true;
  return SetFieldCp932(position.name, PositionName(value));
}

platform::Result<UpdateIniFile> ReadUpdateIni(const std::string& path) {
  // A file that cannot be read must not pass for an empty one: that would record an empty
  // update version and report a finished import.
  platform::Result<std::string> bytes = ReadImportFile(path, kMaxUpdateIniBytes);
  if (!bytes) return std::move(bytes).error();
  return ReadUpdateIniBytes(path, *bytes);
}

UpdateIniFile ReadUpdateIniBytes(const std::string& path, std::string_view bytes) {
  UpdateIniFile file;
  const IniDocument doc = IniDocument::Parse(bytes);
  const IniLines lines(bytes, path, &file.warnings);

  char version[255];
  const std::string* found = doc.Find("AntDatabaseInfo", "Version");
  ReadProfileValue(found ? std::optional<std::string_view>(*found) : std::nullopt, "?", version,
                   sizeof version);
  std::string_view text = version;
  if (StartsWith(text, "?")) text = text.substr(0, 0);
  file.version = platform::CutAtAsciiChar(text, 'J');

  if (!doc.HasSection("AntennaGroup")) {
    file.warnings.push_back({WarningKind::kOther,
                             0,
                             {},
                             platform::Tr("%1: no [AntennaGroup] section; no antenna read", path)});
  }
  // A whole-section read gives every key line, repeated keys included, as "key=value" (the value
  // trimmed, quotes kept); lines without '=' are passed over.
  const std::vector<IniKeyLine> groupLines = doc.KeyLines("AntennaGroup");
  IniNameSet readWhole = {"AntennaGroup"};
  std::vector<std::string_view> groups;
  for (const IniKeyLine& ln : groupLines) {
    if (StartsWith(ln.name, "Group") && StartsWith(ln.raw, "Update")) groups.push_back(ln.raw);
  }

  // The sections are read whole, however long: no antenna of a long group is lost.
  std::vector<std::string_view> names;
  std::unordered_set<std::string_view> seen;
  for (const std::string_view group : groups) {
    readWhole.insert(platform::TrimIniBlanks(group));
    for (const IniKeyLine& ln : doc.KeyLines(group)) {
      if (!StartsWith(ln.name, "Ant")) continue;
      // Blanks around the name would only make a second name of the same section.
      const std::string_view name = TrimBlanks(ln.raw.substr(0, ln.raw.find(',')));
      if (!name.empty() && seen.insert(name).second) names.push_back(name);
    }
  }
  lines.WarnRepeatedKeys(readWhole, &file.warnings);

  SectionKeyTable keyTable(doc);
  file.sections.reserve(names.size());
  for (const std::string_view name : names) {
    // The keys are read by the name as a zero-terminated text gives it, the whole values and
    // the lines named in warnings by the name itself: they differ for a name with a zero byte.
    const std::string_view cName = name.substr(0, name.find('\0'));
    const SectionKeys keys = keyTable.Of(cName);
    const SectionKeys named = cName.size() == name.size() ? keys : keyTable.Of(name);
    const SectionWarnings warnings{&file.warnings, &path, name, &named};
    UpdateIniSection section;
    if (!ReadSection(keys, named, name, warnings, &section)) continue;
    CheckNumbers(section, warnings);
    AntennaRecord scratch = model::ZeroRecord<AntennaRecord>();
    StoreSection(section, scratch, true, warnings);
    file.sections.push_back(std::move(section));
  }
  return file;
}

platform::Result<> CheckUpdateIni(const std::string& path, const UpdateIniFile& file) {
  if (!file.version.empty() || !file.sections.empty()) return {};
  // The first line the reading passed over points at what stands there instead (a page's
  // first tag, say).
  int line = 0;
  for (const ImportWarning& w : file.warnings) {
    if (w.kind == WarningKind::kLineSkipped && w.line > 0) {
      line = w.line;
      break;
    }
  }
  if (line > 0) {
    return platform::Fail(platform::Tr(
        "%1: not an antenna update file: it holds neither a Version in [AntDatabaseInfo] nor an "
        "antenna section named through [AntennaGroup], and its line %2 is no ini line; importing "
        "it would only clear the update version",
        path, std::to_string(line)));
  }
  return platform::Fail(platform::Tr(
      "%1: not an antenna update file: it holds neither a Version in [AntDatabaseInfo] nor an "
      "antenna section named through [AntennaGroup]; importing it would only clear the update "
      "version",
      path));
}

ImportReport ApplyUpdateIni(UpdateIniFile file, model::AntennaTables& t) {
  ImportReport r;
  model::SetSlot(t.Slot(model::kSlotUpdate), model::kSlotUpdate, "Update.ini", file.version);
  t.dirty |= model::kDirtyJsim;
  r.warnings = std::move(file.warnings);

  AntennaIndex index(t.antennas);
  std::unordered_map<int, size_t> vendorByType;  // first catalogue record of each type
  for (size_t v = 0; v < t.vendorAntennas.size(); ++v) {
    vendorByType.emplace(t.vendorAntennas[v].type, v);
  }
  std::unordered_set<size_t> updated;
  const SectionWarnings silent;  // the reader reported what the sections give already
  for (size_t k = 0; k < file.sections.size(); ++k) {
    const UpdateIniSection& section = file.sections[k];
    const size_t i = index.Find(section.type, *section.keys[kKeyRinexName]);
    const bool isNew = i == t.antennas.size();
    if (isNew) {
      // Room for every section still to come, once: a file of new antennas would otherwise
      // copy the growing table many times over, and one of updates never asks for it.
      if (t.antennas.size() == t.antennas.capacity()) {
        t.antennas.reserve(t.antennas.size() + file.sections.size() - k);
      }
      t.antennas.push_back(model::ZeroRecord<AntennaRecord>());
    } else {
      index.Remove(i);
    }
    AntennaRecord& a = t.antennas[i];
    StoreSection(section, a, isNew, silent);
    if (const auto v = vendorByType.find(a.type); v != vendorByType.end()) {
      const model::VendorAntennaRecord& known = t.vendorAntennas[v->second];
      SetFieldCp932(a.name, model::FieldText(known.name));
      SetFieldCp932(a.defaultTableVersion, model::FieldText(known.defaultTableVersion));
      SetFieldCp932(a.ngsTableVersion, model::FieldText(known.ngsTableVersion));
      SetFieldCp932(a.ifeTableVersion, model::FieldText(known.ifeTableVersion));
    }
    t.dirty |= model::kDirtyAntennas;
    index.Add(i);
    ++r.entriesRead;
    if (isNew) {
      ++r.antennasAdded;
    } else if (updated.insert(i).second) {
      ++r.antennasUpdated;
    }
  }
  return r;
}

ImportReport ReadReport(const UpdateIniFile& file) {
  ImportReport r;
  r.entriesRead = static_cast<int>(file.sections.size());
  r.warnings = file.warnings;
  return r;
}

ImportResult LinkAndSave(model::AntCorrState& s, ImportReport r, const char* operation,
                         ImportMode mode) {
  s.LinkAntennas();
  if (mode == ImportMode::kDryRun) return r;
  const platform::Result<void, model::SaveFault> saved = model::SaveStore(s, operation);
  if (!saved) {
    return platform::Fail(ImportFailure{ImportError::kNotSaved, std::move(r)}, saved.message());
  }
  return r;
}

ImportResult ImportUpdateIniSilent(model::AntCorrState& s, ImportState& st, const std::string& path,
                                   ImportMode mode) {
  st.updateIniPath = path;
  platform::Result<UpdateIniFile> file = ReadUpdateIni(path);
  if (!file) return UnreadableFile(std::move(file).error().message);
  return ImportUpdateIniSilent(s, st, path, std::move(file).value(), mode);
}

ImportResult ImportUpdateIniSilent(model::AntCorrState& s, ImportState& st, const std::string& path,
                                   UpdateIniFile file, ImportMode mode) {
  st.updateIniPath = path;
  const platform::Result<> checked = CheckUpdateIni(path, file);
  if (!checked && mode == ImportMode::kSave) {
    return RefusedFile(ReadReport(file), checked.message());
  }
  ImportResult r = LinkAndSave(s, ApplyUpdateIni(std::move(file), s), "InpIniFile-2", mode);
  // A dry run shows what the import would have read and merged, and fails as it would.
  if (!checked && r) return RefusedFile(std::move(r).value(), checked.message());
  return r;
}

}  // namespace importpcv
