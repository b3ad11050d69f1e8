/*
 * Compares a phase-characteristic file or an antenna update file with the installed antenna tables
 * and reports what an import would add, change or leave alone; the tables passed in stay
 * untouched. ReadComparedFile decides from the content and the path which kind of file it has, and
 * DiffImportFile hands the result to the comparison for that kind. Phase-characteristic entries
 * are matched by their 20-byte name keys, while an update file is applied to a copy of the tables
 * and the antenna records are then compared field by field. A file that can be read but fails its
 * import check is still compared, its refusal travelling as text until it becomes the last
 * warning. DiffSummaryLines turns the finished comparison into lines for the user.
 */
#include "importpcv/ImportDiff.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "importpcv/ImportFile.h"
#include "importpcv/ImportText.h"
#include "importpcv/JsimImport.h"
#include "model/FixedText.h"
#include "model/NameKey.h"
#include "platform/Cp932.h"
#include "platform/Translate.h"

namespace importpcv {

namespace {

using model::AntennaRecord;
using model::JsimPcvRecord;
using model::Name20Key;
using model::Name20KeyHash;

// A name field's first 20 bytes without trailing blanks, UTF-8 for the user.
std::string ShownName(const char* field, size_t width) {
  // The smaller of the two widths is taken, so that a field narrower than 20 bytes is not read
  // past its end.
  const std::string_view text = model::FieldText(field, width < 20 ? width : 20);
  return platform::Cp932ToUtf8(TrimTrailingBlanks(text));
}

// The 22 numbers of a frequency (offsetof(JsimPcvRecord, l1) or l2), copied out of the packed
// record: a reference to its misaligned doubles is not allowed.
std::array<double, 22> NumbersAt(const model::JsimPcvRecord& e, size_t offset) {
  std::array<double, 22> n;
  std::memcpy(n.data(), reinterpret_cast<const char*>(&e) + offset, sizeof(double) * n.size());
  return n;
}

// Rounds to four decimals, which removes the binary noise of a subtraction: 1.1 - 1.0 gives
// 0.10000000000000009 and becomes 0.1. A difference below 0.00005 becomes 0.
double Rounded(double mm) { return std::round(mm * 10000.0) / 10000.0; }

// Compares the doubles exactly, without the rounding CompareFrequency applies. A NaN is unequal
// even to itself, so an entry holding one counts as changed.
bool SameNumbers(const JsimPcvRecord& a, const JsimPcvRecord& b) {
  for (const size_t offset : {offsetof(JsimPcvRecord, l1), offsetof(JsimPcvRecord, l2)}) {
    if (NumbersAt(a, offset) != NumbersAt(b, offset)) return false;
  }
  return true;
}

std::string Utf8Text(std::string_view cp932) { return platform::Cp932ToUtf8(cp932); }

// The texts of an entry that an import carries into the tables, by the names the dump uses.
std::vector<FieldChange> ChangedEntryTexts(const JsimPcvRecord& now, const JsimPcvRecord& next) {
  std::vector<FieldChange> fields;
  // The texts are compared as stored and converted to UTF-8 only when they differ.
  const auto text = [&](const char* name, std::string_view a, std::string_view b) {
    if (a != b) fields.push_back({name, Utf8Text(a), Utf8Text(b)});
  };
  text("makerCode", model::FieldText(now.makerCode), model::FieldText(next.makerCode));
  text("description", model::FieldText(now.description), model::FieldText(next.description));
  text("sourceCode", model::FieldText(now.sourceCode), model::FieldText(next.sourceCode));
  if (now.number != next.number) {
    fields.push_back({"number", std::to_string(now.number), std::to_string(next.number)});
  }
  text("version", model::FieldText(now.version), model::FieldText(next.version));
  return fields;
}

// A number in its shortest form that reads back as the same double.
std::string ExactNumber(double v) {
  // The shortest form of a double takes at most 24 characters, such as -2.2250738585072014e-308,
  // so to_chars cannot run out of room here and its error code is not looked at.
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, v).ptr;
  return std::string(text, end);
}

// Copies a value out of the record's bytes, so the offset need not be aligned for T. The caller
// must name the type the field really has; nothing here checks it against the field's width.
template <class T>
T ValueAt(const unsigned char* record, size_t offset) {
  T v;
  std::memcpy(&v, record + offset, sizeof v);
  return v;
}

// How a field of an antenna is stored, for its value as text.
enum class FieldKind { kText, kInt16, kByte, kPositions };

// The fields of an antenna that an update file can change, by the names the dump uses.
struct AntennaField {
  const char* name;
  FieldKind kind;
  size_t offset;
  size_t width;
};
// Name, offset and width all come from the one member named, so they cannot drift apart. The kind
// is given by hand and must fit the member: kInt16 reads two bytes, kByte one.
#define ANTENNA_FIELD(f, kind) \
  AntennaField { #f, kind, offsetof(AntennaRecord, f), sizeof(AntennaRecord::f) }
constexpr FieldKind kText = FieldKind::kText;
// DiffUpdateIni looks at these fields and no others: a change to a member not listed here goes
// unreported. The order of the table is the order in which the changed fields of an antenna are
// listed.
const AntennaField kAntennaFields[] = {
    ANTENNA_FIELD(type, FieldKind::kInt16),
    ANTENNA_FIELD(pcvRegistered, FieldKind::kByte),
    ANTENNA_FIELD(rinexName, kText),
    ANTENNA_FIELD(detailName, kText),
    ANTENNA_FIELD(name, kText),
    ANTENNA_FIELD(sectionName, kText),
    ANTENNA_FIELD(dcName, kText),
    ANTENNA_FIELD(manufacturer, kText),
    ANTENNA_FIELD(className, kText),
    ANTENNA_FIELD(partNumber, kText),
    ANTENNA_FIELD(charCode, kText),
    ANTENNA_FIELD(dcId, FieldKind::kInt16),
    ANTENNA_FIELD(defaultTable, kText),
    ANTENNA_FIELD(defaultTableVersion, kText),
    ANTENNA_FIELD(ngsTable, kText),
    ANTENNA_FIELD(ngsTableVersion, kText),
    ANTENNA_FIELD(ifeTable, kText),
    ANTENNA_FIELD(ifeTableVersion, kText),
    ANTENNA_FIELD(pcvTable, kText),
    ANTENNA_FIELD(pcvVersion, kText),
    ANTENNA_FIELD(standardPosition, FieldKind::kByte),
    ANTENNA_FIELD(positionCount, FieldKind::kByte),
    ANTENNA_FIELD(positions, FieldKind::kPositions),
    ANTENNA_FIELD(graphicsFile, kText),
};
#undef ANTENNA_FIELD

// The positions an antenna counts (at most the five it holds), "; " between them.
std::string PositionsText(const unsigned char* record) {
  constexpr size_t kHeld = sizeof(AntennaRecord::positions) / sizeof(model::MeasurePosition);
  // Capping the stored count keeps the loop inside the array: a count byte of 200 still reads five
  // positions.
  const size_t count =
      std::min<size_t>(ValueAt<uint8_t>(record, offsetof(AntennaRecord, positionCount)), kHeld);
  std::string text;
  for (size_t k = 0; k < count; ++k) {
    // Offset of position k from the start of the record; the member offsets below are added to it.
    const size_t at = offsetof(AntennaRecord, positions) + k * sizeof(model::MeasurePosition);
    const auto number = [&](size_t member) {
      return ExactNumber(ValueAt<double>(record, at + member));
    };
    if (k > 0) text += "; ";
    text += Utf8Text(model::FieldText(
        reinterpret_cast<const char*>(record + at + offsetof(model::MeasurePosition, name)),
        sizeof(model::MeasurePosition::name)));
    text += ' ';
    text += number(offsetof(model::MeasurePosition, radius));
    text += '/';
    text += number(offsetof(model::MeasurePosition, height));
    text += '/';
    text += number(offsetof(model::MeasurePosition, slope));
  }
  return text;
}

// Gives the text of one field for the before and after columns. For kPositions the field's own
// offset is not used, because PositionsText also needs the count stored elsewhere in the record.
std::string FieldValue(const unsigned char* record, const AntennaField& f) {
  switch (f.kind) {
    case FieldKind::kInt16:
      return std::to_string(ValueAt<int16_t>(record, f.offset));
    case FieldKind::kByte:
      return std::to_string(ValueAt<uint8_t>(record, f.offset));
    case FieldKind::kPositions:
      return PositionsText(record);
    case FieldKind::kText:
      break;
  }
  return Utf8Text(model::FieldText(reinterpret_cast<const char*>(record + f.offset), f.width));
}

bool EndsWithIni(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  // Lowers ASCII letters by hand, so the result does not depend on the locale: ".INI" and ".Ini"
  // match too.
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".ini";
}

// Line 1 of the content, without a carriage return before its line feed.
std::string_view FirstLine(std::string_view bytes) {
  std::string_view line = bytes.substr(0, bytes.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// Whether the first line that is neither empty nor a comment opens an ini section.
bool OpensSection(std::string_view bytes) {
  while (!bytes.empty()) {
    // The line feed is searched for in the untrimmed bytes, since the line from FirstLine may have
    // lost a carriage return and blanks and its length no longer tells where the next line starts.
    const size_t end = bytes.find('\n');
    const std::string_view line = TrimBlanks(FirstLine(bytes));
    if (!line.empty() && !line.starts_with(';')) return line.starts_with('[');
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return false;
}

// A change in mm with its sign, two decimals; a negative zero reads as +0.00.
std::string Mm(double mm) {
  char text[32];
  std::snprintf(text, sizeof text, "%+.2f", mm == 0 ? 0.0 : mm);
  return text;
}

std::string FrequencyText(const char* name, const FrequencyChange& f) {
  char pcv[32];
  std::snprintf(pcv, sizeof pcv, "%.2f", f.maxAbsPcv);
  return platform::Tr("%1 max |dPCV| %2 mm, dN %3 dE %4 dU %5 mm", name, pcv, Mm(f.north),
                      Mm(f.east), Mm(f.up));
}

// The first shown of names, ", " between them, then how many were left out.
std::string Names(const std::vector<std::string>& names, size_t shown = SIZE_MAX) {
  // With five names and shown 2 the result is "A, B, ... and 3 more"; with the default shown, all
  // names are listed.
  std::string all;
  for (size_t i = 0; i < names.size() && i < shown; ++i) all += (i == 0 ? "" : ", ") + names[i];
  if (names.size() > shown) {
    all = platform::Tr("%1, ... and %2 more", all, std::to_string(names.size() - shown));
  }
  return all;
}

}  // namespace

// The 22 numbers are the north, east and up offsets at indexes 0 to 2, then 19 variation values at
// 3 to 21 for elevations 0 to 90 degrees in steps of 5. The offset changes keep their sign, after
// minus before; of the variations, the one with the largest absolute change is kept with its
// elevation and both values.
FrequencyChange CompareFrequency(const std::array<double, 22>& before,
                                 const std::array<double, 22>& after) {
  FrequencyChange c;
  c.before = {before[0], before[1], before[2]};
  c.after = {after[0], after[1], after[2]};
  c.north = Rounded(after[0] - before[0]);
  c.east = Rounded(after[1] - before[1]);
  c.up = Rounded(after[2] - before[2]);
  for (int k = 3; k < 22; ++k) {
    const double d = Rounded(std::fabs(after[k] - before[k]));
    // Strictly greater, so among equal changes the lowest elevation is kept: 0.3 at both k = 5 and
    // k = 9 reports (5 - 3) * 5 = 10 degrees. A NaN difference never passes this test.
    if (d > c.maxAbsPcv) {
      c.maxAbsPcv = d;
      c.largestPcvElevation = (k - 3) * 5;
      c.pcvBefore = before[k];
      c.pcvAfter = after[k];
    }
  }
  return c;
}

// The offsets are signed and need fabs; maxAbsPcv is already a magnitude.
double LargestChange(const FrequencyChange& f) {
  return std::max({f.maxAbsPcv, std::fabs(f.north), std::fabs(f.east), std::fabs(f.up)});
}

// Every distinct name ends up in exactly one place: added when only the file has it, removed when
// only the tables have it, and otherwise changed or counted as unchanged.
ImportDiff DiffJsimFile(const JsimFile& file, const model::AntennaTables& t) {
  ImportDiff d;
  d.kind = DiffFileKind::kJsim;
  d.warnings = file.warnings;
  std::unordered_map<Name20Key, size_t, Name20KeyHash> installed;
  installed.reserve(t.jsimRecords.size());
  for (size_t k = 0; k < t.jsimRecords.size(); ++k) {
    // emplace leaves an existing key alone, so when the tables hold a name twice the first record
    // is the one compared.
    installed.emplace(Name20Key(t.jsimRecords[k].jsimName), k);
  }
  std::unordered_set<Name20Key, Name20KeyHash> inFile;
  inFile.reserve(file.entries.size());
  for (const JsimPcvRecord& next : file.entries) {
    // A second entry of a name is never reached through a link: the first one is compared.
    if (!inFile.insert(Name20Key(next.jsimName)).second) continue;
    const auto it = installed.find(Name20Key(next.jsimName));
    if (it == installed.end()) {
      d.added.push_back(ShownName(next.jsimName, sizeof next.jsimName));
      continue;
    }
    const JsimPcvRecord& now = t.jsimRecords[it->second];
    DiffChange c;
    c.fields = ChangedEntryTexts(now, next);
    // Because SameNumbers is exact, an entry whose numbers differ by less than 0.00005 is listed
    // as changed although its rounded differences are all 0. An entry with only a text change
    // still gets its l1 and l2 filled below.
    if (c.fields.empty() && SameNumbers(now, next)) {
      ++d.unchanged;
      continue;
    }
    c.name = ShownName(next.jsimName, sizeof next.jsimName);
    c.l1 = CompareFrequency(NumbersAt(now, offsetof(JsimPcvRecord, l1)),
                            NumbersAt(next, offsetof(JsimPcvRecord, l1)));
    c.l2 = CompareFrequency(NumbersAt(now, offsetof(JsimPcvRecord, l2)),
                            NumbersAt(next, offsetof(JsimPcvRecord, l2)));
    d.changed.push_back(std::move(c));
  }
  // Keeps a name that the tables hold more than once from being listed as removed more than once.
  std::unordered_set<Name20Key, Name20KeyHash> seen;
  for (const JsimPcvRecord& now : t.jsimRecords) {
    const Name20Key key(now.jsimName);
    if (inFile.count(key) != 0 || !seen.insert(key).second) continue;
    d.removed.push_back(ShownName(now.jsimName, sizeof now.jsimName));
  }
  return d;
}

ImportDiff DiffUpdateIni(const UpdateIniFile& file, const model::AntennaTables& t) {
  ImportDiff d;
  d.kind = DiffFileKind::kUpdateIni;
  // The import itself on a copy, so that the antennas found and the fields changed are
  // exactly the import's; the copy's report holds the file's warnings.
  model::AntennaTables after = t;
  ImportReport applied = ApplyUpdateIni(file, after);
  // Linked before the comparison, so that whatever linking sets in the compared fields of the copy
  // shows up as a change as well.
  after.LinkAntennas();
  d.warnings = std::move(applied.warnings);
  // Records are paired by index. This relies on the import and the linking leaving the installed
  // antennas in their places and appending new ones behind them; those from index before on are
  // the added ones.
  const size_t before = t.antennas.size();
  for (size_t i = 0; i < before; ++i) {
    const auto* a = reinterpret_cast<const unsigned char*>(&t.antennas[i]);
    const auto* b = reinterpret_cast<const unsigned char*>(&after.antennas[i]);
    DiffChange c;
    for (const AntennaField& f : kAntennaFields) {
      // The raw bytes decide whether a field changed; its two texts are made only after that.
      if (std::memcmp(a + f.offset, b + f.offset, f.width) != 0) {
        c.fields.push_back({f.name, FieldValue(a, f), FieldValue(b, f)});
      }
    }
    if (c.fields.empty()) continue;
    // The name is taken after the import, so an antenna whose rinexName changes is listed under
    // its new one.
    c.name = ShownName(after.antennas[i].rinexName, sizeof(AntennaRecord::rinexName));
    d.changed.push_back(std::move(c));
  }
  for (size_t i = before; i < after.antennas.size(); ++i) {
    d.added.push_back(ShownName(after.antennas[i].rinexName, sizeof(AntennaRecord::rinexName)));
  }
  // An update file has no list of unchanged antennas, so the count is derived: 10 sections with 2
  // antennas added and 3 changed give 5. When more antennas are touched than there are sections,
  // the count is 0 rather than negative.
  const int touched = static_cast<int>(d.added.size() + d.changed.size());
  const int sections = static_cast<int>(file.sections.size());
  d.unchanged = sections > touched ? sections - touched : 0;
  return d;
}

platform::Result<ComparedFile> ReadComparedFile(const std::string& path) {
  // The kind is known only once the content is in memory, so the limit for phase-characteristic
  // files applies to both kinds here, and the one for update files is checked below.
  platform::Result<std::string> bytes = ReadImportFile(path, kMaxJsimFileBytes);
  if (!bytes) return platform::Fail(bytes.message());
  const std::string_view first = FirstLine(*bytes);
  const bool jsimHeader = first.find("FILE=") != std::string_view::npos &&
                          first.find("VERSION=") != std::string_view::npos &&
                          first.find("LAST_UPDATE=") != std::string_view::npos;
  const bool iniLike = EndsWithIni(path) || OpensSection(*bytes);
  ComparedFile read;
  if (!jsimHeader && iniLike) {
    if (bytes->size() > kMaxUpdateIniBytes) {
      return platform::Fail(
          platform::Tr("cannot read %1: the file holds %2 bytes, more than the "
                       "%3 an antenna update file may hold",
                       path, std::to_string(bytes->size()), std::to_string(kMaxUpdateIniBytes)));
    }
    read.kind = DiffFileKind::kUpdateIni;
    read.updateIni = ReadUpdateIniBytes(path, *bytes);
    // A failed check is kept as text instead of failing the read, so that the caller can still
    // compare the content.
    if (const platform::Result<> checked = CheckUpdateIni(path, read.updateIni); !checked)
      read.refusal = checked.message();
    return read;
  }
  if (!jsimHeader) {
    return platform::Fail(platform::Tr(
        "%1: neither a phase-characteristic file (line 1 lacks FILE=, VERSION= or LAST_UPDATE=) "
        "nor an antenna update file (no .ini name and no section at its start)",
        path));
  }
  // Content that cannot be parsed ends the read with an error, unlike a failed CheckJsimFile,
  // which only fills the refusal.
  platform::Result<JsimFile> file = ReadJsimBytes(path, *bytes);
  if (!file) return platform::Fail(file.message());
  read.kind = DiffFileKind::kJsim;
  read.jsim = std::move(file).value();
  if (const platform::Result<> checked = CheckJsimFile(path, read.jsim); !checked)
    read.refusal = checked.message();
  return read;
}

platform::Result<ImportDiff> DiffImportFile(const std::string& path,
                                            const model::AntennaTables& t) {
  platform::Result<ComparedFile> read = ReadComparedFile(path);
  if (!read) return platform::Fail(read.message());
  ImportDiff d = read->kind == DiffFileKind::kJsim ? DiffJsimFile(read->jsim, t)
                                                   : DiffUpdateIni(read->updateIni, t);
  // The comparison still shows what the file holds when the import refuses it; a warning,
  // last, says that the import would not take it.
  if (!read->refusal.empty()) {
    d.warnings.push_back(
        {WarningKind::kOther, 0, {}, platform::Tr("%1; the import refuses it", read->refusal)});
  }
  return d;
}

// itemsShown limits the added, removed and changed lists separately, while the counts stay
// complete. The field names of a changed item are not limited. The warnings of the comparison are
// not among the lines; a caller has to show them itself.
std::vector<std::string> DiffSummaryLines(const std::string& path, const ImportDiff& d,
                                          size_t itemsShown) {
  const bool jsim = d.kind == DiffFileKind::kJsim;
  const size_t changedShown = std::min(d.changed.size(), itemsShown);
  std::vector<std::string> lines;
  // Six lines besides the items: the heading, added, removed, changed, the line for changes not
  // shown, and unchanged.
  lines.reserve(6 + changedShown);
  lines.push_back(
      jsim ? platform::Tr("%1: phase-characteristic file against the installed "
                          "phase-characteristic entries",
                          path)
           : platform::Tr("%1: antenna update file against the installed antennas", path));
  // An empty list uses the format without a name part, giving "added: 0", and a filled one gives
  // "added: 2: A, B".
  const auto counted = [itemsShown](const char* none, const char* some,
                                    const std::vector<std::string>& names) {
    const std::string n = std::to_string(names.size());
    return names.empty() ? platform::Tr(none, n) : platform::Tr(some, n, Names(names, itemsShown));
  };
  lines.push_back(counted(N_("added: %1"), N_("added: %1: %2"), d.added));
  lines.push_back(counted(N_("removed: %1"), N_("removed: %1: %2"), d.removed));
  lines.push_back(platform::Tr("changed: %1", std::to_string(d.changed.size())));
  for (size_t i = 0; i < changedShown; ++i) {
    const DiffChange& c = d.changed[i];
    // Appended: GCC 12 at -O3 warns falsely of "x" + std::string.
    std::string line = "  ";
    line += c.name;
    line += ':';
    // Only phase-characteristic changes carry frequency numbers; for an update file the field
    // names follow the colon directly.
    if (jsim) {
      line += ' ';
      line += FrequencyText("L1", c.l1);
      line += "; ";
      line += FrequencyText("L2", c.l2);
    }
    if (!c.fields.empty()) {
      std::vector<std::string> names;
      for (const FieldChange& f : c.fields) names.push_back(f.field);
      line += jsim ? platform::Tr("; fields %1", Names(names))
                   : platform::Tr(" fields %1", Names(names));
    }
    lines.push_back(std::move(line));
  }
  if (d.changed.size() > changedShown) {
    lines.push_back(
        platform::Tr("  ... and %1 more changed", std::to_string(d.changed.size() - changedShown)));
  }
  lines.push_back(platform::Tr("unchanged: %1", std::to_string(d.unchanged)));
  return lines;
}

}  // namespace importpcv
