#include "importpcv/ImportDiff.h"

#include <algorithm>
#include <array>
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

namespace importpcv {

namespace {

using model::AntennaRecord;
using model::JsimPcvRecord;
using model::Name20Key;
using model::Name20KeyHash;

// A name field's first 20 bytes without trailing blanks, UTF-8 for the user.
std::string ShownName(const char* field, size_t width) {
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

double Rounded(double mm) { return std::round(mm * 10000.0) / 10000.0; }

FrequencyChange CompareFrequency(const std::array<double, 22>& now,
                                 const std::array<double, 22>& next) {
  FrequencyChange c;
  c.north = Rounded(next[0] - now[0]);
  c.east = Rounded(next[1] - now[1]);
  c.up = Rounded(next[2] - now[2]);
  for (int k = 3; k < 22; ++k) {
    const double d = Rounded(std::fabs(next[k] - now[k]));
    if (d > c.maxAbsPcv) c.maxAbsPcv = d;
  }
  return c;
}

bool SameNumbers(const JsimPcvRecord& a, const JsimPcvRecord& b) {
  for (const size_t offset : {offsetof(JsimPcvRecord, l1), offsetof(JsimPcvRecord, l2)}) {
    if (NumbersAt(a, offset) != NumbersAt(b, offset)) return false;
  }
  return true;
}

// The texts of an entry that an import carries into the tables, by the names the dump uses.
std::vector<std::string> ChangedEntryTexts(const JsimPcvRecord& now, const JsimPcvRecord& next) {
  std::vector<std::string> fields;
  const auto text = [&](const char* name, std::string_view a, std::string_view b) {
    if (a != b) fields.emplace_back(name);
  };
  text("makerCode", model::FieldText(now.makerCode), model::FieldText(next.makerCode));
  text("description", model::FieldText(now.description), model::FieldText(next.description));
  text("sourceCode", model::FieldText(now.sourceCode), model::FieldText(next.sourceCode));
  if (now.number != next.number) fields.emplace_back("number");
  text("version", model::FieldText(now.version), model::FieldText(next.version));
  return fields;
}

// The fields of an antenna that an update file can change, by the names the dump uses.
struct AntennaField {
  const char* name;
  size_t offset;
  size_t width;
};
#define ANTENNA_FIELD(f) \
  AntennaField { #f, offsetof(AntennaRecord, f), sizeof(AntennaRecord::f) }
const AntennaField kAntennaFields[] = {
    ANTENNA_FIELD(type),
    ANTENNA_FIELD(pcvRegistered),
    ANTENNA_FIELD(rinexName),
    ANTENNA_FIELD(detailName),
    ANTENNA_FIELD(name),
    ANTENNA_FIELD(sectionName),
    ANTENNA_FIELD(dcName),
    ANTENNA_FIELD(manufacturer),
    ANTENNA_FIELD(className),
    ANTENNA_FIELD(partNumber),
    ANTENNA_FIELD(charCode),
    ANTENNA_FIELD(dcId),
    ANTENNA_FIELD(defaultTable),
    ANTENNA_FIELD(defaultTableVersion),
    ANTENNA_FIELD(ngsTable),
    ANTENNA_FIELD(ngsTableVersion),
    ANTENNA_FIELD(ifeTable),
    ANTENNA_FIELD(ifeTableVersion),
    ANTENNA_FIELD(pcvTable),
    ANTENNA_FIELD(pcvVersion),
    ANTENNA_FIELD(standardPosition),
    ANTENNA_FIELD(positionCount),
    ANTENNA_FIELD(positions),
    ANTENNA_FIELD(graphicsFile),
};
#undef ANTENNA_FIELD

bool EndsWithIni(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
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
  return std::string(name) + " max |dPCV| " + pcv + " mm, dN " + Mm(f.north) + " dE " + Mm(f.east) +
         " dU " + Mm(f.up) + " mm";
}

// The first shown of names, ", " between them, then how many were left out.
std::string Names(const std::vector<std::string>& names, size_t shown = SIZE_MAX) {
  std::string all;
  for (size_t i = 0; i < names.size() && i < shown; ++i) all += (i == 0 ? "" : ", ") + names[i];
  if (names.size() > shown) all += ", ... and " + std::to_string(names.size() - shown) + " more";
  return all;
}

}  // namespace

ImportDiff DiffJsimFile(const JsimFile& file, const model::AntennaTables& t) {
  ImportDiff d;
  d.kind = DiffFileKind::kJsim;
  d.warnings = file.warnings;
  std::unordered_map<Name20Key, size_t, Name20KeyHash> installed;
  installed.reserve(t.jsimRecords.size());
  for (size_t k = 0; k < t.jsimRecords.size(); ++k) {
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
  after.LinkAntennas();
  d.warnings = std::move(applied.warnings);
  const size_t before = t.antennas.size();
  for (size_t i = 0; i < before; ++i) {
    const auto* a = reinterpret_cast<const unsigned char*>(&t.antennas[i]);
    const auto* b = reinterpret_cast<const unsigned char*>(&after.antennas[i]);
    DiffChange c;
    for (const AntennaField& f : kAntennaFields) {
      if (std::memcmp(a + f.offset, b + f.offset, f.width) != 0) c.fields.emplace_back(f.name);
    }
    if (c.fields.empty()) continue;
    c.name = ShownName(after.antennas[i].rinexName, sizeof(AntennaRecord::rinexName));
    d.changed.push_back(std::move(c));
  }
  for (size_t i = before; i < after.antennas.size(); ++i) {
    d.added.push_back(ShownName(after.antennas[i].rinexName, sizeof(AntennaRecord::rinexName)));
  }
  const int touched = static_cast<int>(d.added.size() + d.changed.size());
  const int sections = static_cast<int>(file.sections.size());
  d.unchanged = sections > touched ? sections - touched : 0;
  return d;
}

namespace {

// The comparison still shows what the file holds when the import refuses it; a warning, last,
// says that the import would not take it.
void WarnOfRefusal(const platform::Result<>& checked, ImportDiff& d) {
  if (checked) return;
  d.warnings.push_back({WarningKind::kOther, 0, {}, checked.message() + "; the import refuses it"});
}

}  // namespace

platform::Result<ImportDiff> DiffImportFile(const std::string& path,
                                            const model::AntennaTables& t) {
  platform::Result<std::string> bytes = ReadImportFile(path, kMaxJsimFileBytes);
  if (!bytes) return platform::Fail(bytes.message());
  const std::string_view first = FirstLine(*bytes);
  const bool jsimHeader = first.find("FILE=") != std::string_view::npos &&
                          first.find("VERSION=") != std::string_view::npos &&
                          first.find("LAST_UPDATE=") != std::string_view::npos;
  const bool iniLike = EndsWithIni(path) || OpensSection(*bytes);
  if (!jsimHeader && iniLike) {
    if (bytes->size() > kMaxUpdateIniBytes) {
      return platform::Fail("cannot read " + path + ": the file holds " +
                            std::to_string(bytes->size()) + " bytes, more than the " +
                            std::to_string(kMaxUpdateIniBytes) +
                            " an antenna update file may hold");
    }
    const UpdateIniFile file = ReadUpdateIniBytes(path, *bytes);
    ImportDiff d = DiffUpdateIni(file, t);
    WarnOfRefusal(CheckUpdateIni(path, file), d);
    return d;
  }
  if (!jsimHeader) {
    return platform::Fail(path +
                          ": neither a phase-characteristic file (line 1 lacks FILE=, VERSION= "
                          "or LAST_UPDATE=) nor an antenna update file (no .ini name and "
                          "no section at its start)");
  }
  platform::Result<JsimFile> file = ReadJsimBytes(path, *bytes);
  if (!file) return platform::Fail(file.message());
  ImportDiff d = DiffJsimFile(*file, t);
  WarnOfRefusal(CheckJsimFile(path, *file), d);
  return d;
}

std::vector<std::string> DiffSummaryLines(const std::string& path, const ImportDiff& d,
                                          size_t itemsShown) {
  const bool jsim = d.kind == DiffFileKind::kJsim;
  const size_t changedShown = std::min(d.changed.size(), itemsShown);
  std::vector<std::string> lines;
  lines.reserve(6 + changedShown);
  lines.push_back(path + ": " + (jsim ? "phase-characteristic file" : "antenna update file") +
                  " against the installed " + (jsim ? "phase-characteristic entries" : "antennas"));
  lines.push_back("added: " + std::to_string(d.added.size()) + (d.added.empty() ? "" : ": ") +
                  Names(d.added, itemsShown));
  lines.push_back("removed: " + std::to_string(d.removed.size()) + (d.removed.empty() ? "" : ": ") +
                  Names(d.removed, itemsShown));
  lines.push_back("changed: " + std::to_string(d.changed.size()));
  for (size_t i = 0; i < changedShown; ++i) {
    const DiffChange& c = d.changed[i];
    // Appended: GCC 12 at -O3 warns falsely of "x" + std::string.
    std::string line = "  ";
    line += c.name;
    line += ':';
    if (jsim) {
      line += ' ';
      line += FrequencyText("L1", c.l1);
      line += "; ";
      line += FrequencyText("L2", c.l2);
    }
    if (!c.fields.empty()) {
      line += jsim ? "; fields " : " fields ";
      line += Names(c.fields);
    }
    lines.push_back(std::move(line));
  }
  if (d.changed.size() > changedShown) {
    lines.push_back("  ... and " + std::to_string(d.changed.size() - changedShown) +
                    " more changed");
  }
  lines.push_back("unchanged: " + std::to_string(d.unchanged));
  return lines;
}

}  // namespace importpcv
