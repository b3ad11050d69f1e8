#include "importpcv/AntexImport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "importpcv/ImportText.h"
#include "importpcv/JsimImport.h"
#include "model/EntrySource.h"
#include "model/FixedText.h"
#include "model/NameKey.h"
#include "model/SortAntennas.h"

namespace importpcv {

namespace {

using model::JsimPcvRecord;

constexpr int kElevations = 19;  // 0, 5, ... 90 degrees

// "25-MAR-11" as "20110325"; any other text cut to the field.
std::string DateVersion(const std::string& date) {
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  if (date.size() == 9 && date[2] == '-' && date[6] == '-') {
    const std::string month = date.substr(3, 3);
    for (int m = 0; m < 12; ++m) {
      if (month != kMonths[m]) continue;
      const int yy = static_cast<int>(ReadWholeNumber(date.substr(7, 2)));
      const int dd = static_cast<int>(ReadWholeNumber(date.substr(0, 2)));
      // Two-digit years: the format began in the 1990s.
      const int year = yy < 80 ? 2000 + yy : 1900 + yy;
      char text[16];
      std::snprintf(text, sizeof text, "%04d%02d%02d", year, m + 1, dd);
      return text;
    }
  }
  return date;
}

// The variations of one frequency on the antenna's own zenith grid: the NOAZI row, the
// azimuth-independent pattern of every ANTEX calibration; only where the frequency has none,
// the mean of its azimuth rows. The row of 360 degrees repeats the one of 0 and is left out,
// unless the rows hold no other. Empty when a row does not fit the grid.
std::vector<double> ZenithValues(const AntexAntenna& a, const AntexFrequency& f) {
  const size_t zeniths = static_cast<size_t>(a.ZenithCount());
  if (!f.noazi.empty()) return f.noazi.size() == zeniths ? f.noazi : std::vector<double>();
  bool below360 = false;
  for (const double azimuth : f.azimuths) below360 = below360 || azimuth < 360.0;
  std::vector<double> sum(zeniths, 0.0);
  int count = 0;
  for (size_t r = 0; r < f.rows.size(); ++r) {
    if (f.rows[r].size() != zeniths) return {};
    if (below360 && f.azimuths[r] >= 360.0) continue;
    for (size_t z = 0; z < zeniths; ++z) sum[z] += f.rows[r][z];
    ++count;
  }
  if (count == 0) return {};
  for (double& v : sum) v /= count;
  return sum;
}

// The value at zenith z (degrees) on the grid: linear between its two neighbours, the nearest
// end's value beyond the grid.
double AtZenith(const AntexAntenna& a, const std::vector<double>& values, double z) {
  if (z <= a.zen1) return values.front();
  const double last = a.zen1 + a.dzen * static_cast<double>(values.size() - 1);
  if (z >= last) return values.back();
  const double at = (z - a.zen1) / a.dzen;
  const size_t i = std::min(static_cast<size_t>(std::floor(at)), values.size() - 1);
  const double w = at - static_cast<double>(i);
  if (w < 1e-9 || i + 1 == values.size()) return values[i];
  return values[i] + w * (values[i + 1] - values[i]);
}

// The last zenith of the grid (ZEN2, or the last step below it).
double LastZenith(const AntexAntenna& a) { return a.zen1 + a.dzen * (a.ZenithCount() - 1); }

// Whether each of the zeniths 0, 5, ... 90 that lies on the grid's span is one of its steps.
bool StepsOnFives(const AntexAntenna& a) {
  for (int k = 0; k < kElevations; ++k) {
    const double z = 5.0 * k;
    if (z < a.zen1 || z > LastZenith(a)) continue;
    const double at = (z - a.zen1) / a.dzen;
    if (std::fabs(at - std::round(at)) > 1e-6) return false;
  }
  return true;
}

// The values are kept to hundredths of a millimetre, as the format states them, so that an
// interpolated or averaged value is what an export of it writes, and a value read is itself.
double Hundredths(double mm) {
  const double v = std::round(mm * 100.0) / 100.0;
  return v == 0.0 ? 0.0 : v;
}

// Fills the 22 numbers of a frequency of e (offsetof(JsimPcvRecord, l1) or l2), written into
// the packed record by copy. False when a row does not fit the grid (nothing written then).
bool FillFrequency(const AntexAntenna& a, const AntexFrequency& f, JsimPcvRecord& e,
                   size_t offset) {
  const std::vector<double> values = ZenithValues(a, f);
  if (values.empty()) return false;
  std::array<double, 22> target;
  target[0] = Hundredths(f.north);
  target[1] = Hundredths(f.east);
  target[2] = Hundredths(f.up);
  for (int k = 0; k < kElevations; ++k) {
    // Elevation 5k is zenith 90 - 5k.
    target[3 + k] = Hundredths(AtZenith(a, values, 90.0 - 5.0 * k));
  }
  std::memcpy(reinterpret_cast<char*>(&e) + offset, target.data(), sizeof(double) * target.size());
  return true;
}

std::string Where(const AntexAntenna& a) {
  return "line " + std::to_string(a.line) + ": " + a.type +
         (a.serial.empty() ? "" : " " + a.serial);
}

// "G01", "G02" or "G01 and G02": the frequencies of the pair for which test holds.
template <class Test>
std::string Which(const AntexFrequency& l1, const AntexFrequency& l2, Test test) {
  if (test(l1) && test(l2)) return "G01 and G02";
  return test(l1) ? "G01" : "G02";
}

// "a" or "a to b".
std::string Span(int a, int b) {
  return a == b ? std::to_string(a) : std::to_string(a) + " to " + std::to_string(b);
}

// The warning of a grid other than 0 to 90 by 5: its steps taken at 5 degrees or interpolated
// onto them, and the elevations beyond the grid, which take its nearest end's value; empty for
// that grid.
std::string GridWarning(const AntexAntenna& a) {
  const bool onFives = StepsOnFives(a);
  std::vector<std::string> beyond;
  if (LastZenith(a) < 90.0 - 1e-6) {
    const int highest = static_cast<int>(std::ceil(90.0 - LastZenith(a) - 1e-6)) - 1;
    beyond.push_back(Span(0, highest / 5 * 5));
  }
  if (a.zen1 > 1e-6) {
    const int lowest = static_cast<int>(std::floor(90.0 - a.zen1 + 1e-6)) + 1;
    beyond.push_back(Span((lowest + 4) / 5 * 5, 90));
  }
  const bool finer = a.dzen < 5.0 - 1e-6;
  if (onFives && !finer && beyond.empty()) return {};
  char grid[96];
  std::snprintf(grid, sizeof grid, "%.1f to %.1f by %.1f", a.zen1, a.zen2, a.dzen);
  std::string text = Where(a) + ": the zenith grid " + grid + " degrees";
  if (!onFives) {
    text += " interpolated linearly onto 5-degree steps";
  } else if (finer) {
    text += " taken at its 5-degree steps";
  }
  if (!beyond.empty()) {
    text += std::string(!onFives || finer ? ";" : "") + " elevations " + beyond[0] +
            (beyond.size() > 1 ? " and " + beyond[1] : "") +
            " (beyond the grid) take the value of its nearest end";
  }
  return text;
}

// "ROBOT Geo++ GmbH S/N 12345": the calibration's method and agency, cut so that the serial
// number of an individual calibration always fits whole into the 38 characters.
std::string Description(const AntexAntenna& a) {
  const std::string serial = a.serial.empty() ? "" : "S/N " + a.serial;
  std::string head = a.method;
  if (!a.agency.empty()) head += (head.empty() ? "" : " ") + a.agency;
  constexpr size_t kWidth = sizeof(JsimPcvRecord::description) - 1;
  const size_t room = serial.empty() ? kWidth : kWidth - std::min(kWidth, serial.size() + 1);
  head = std::string(TrimTrailingBlanks(CutCp932(head, room)));
  if (head.empty()) return serial;
  return serial.empty() ? head : head + " " + serial;
}

// The first kPlacesNamed texts, then "..." for the others: a complete file names hundreds of
// satellites.
std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i == kPlacesNamed) return all + ", ...";
    all += (all.empty() ? "" : ", ") + texts[i];
  }
  return all;
}

// The G01 and G02 frequencies of an antenna (the first of each); the others are counted.
struct Pair {
  const AntexFrequency* l1 = nullptr;
  const AntexFrequency* l2 = nullptr;
};

Pair FrequencyPair(const AntexAntenna& a) {
  Pair p;
  for (const AntexFrequency& f : a.frequencies) {
    if (f.code == "G01" && p.l1 == nullptr) p.l1 = &f;
    if (f.code == "G02" && p.l2 == nullptr) p.l2 = &f;
  }
  return p;
}

// Why an antenna that was asked for is chosen as its type's entry: a calibration of a serial
// number named comes before the type mean.
enum class Choice { kNone, kTypeMean, kNamedSerial };

}  // namespace

AntexEntries AntexToEntries(const AntexFile& file, const std::vector<std::string>& names) {
  AntexEntries out;
  out.warnings = file.warnings;
  const bool relative = file.pcvType == 'R';
  if (relative) {
    out.warnings.push_back(
        {WarningKind::kOther,
         0,
         {},
         "the file's variations are relative to " +
             (file.refAntenna.empty() ? std::string("a reference antenna")
                                      : "the reference antenna " + file.refAntenna) +
             " (PCV TYPE R); they are imported as they stand, with source code " +
             std::string(model::kAntexRelativeSource) +
             "; the entries do not keep the reference antenna, the calibrations kept whole do"});
  }
  std::vector<bool> nameUsed(names.size(), false);
  const auto named = [&names, &nameUsed](std::string_view text) {
    bool any = false;
    for (size_t n = 0; n < names.size(); ++n) {
      if (!text.empty() && TrimTrailingBlanks(names[n]) == text) {
        nameUsed[n] = true;
        any = true;
      }
    }
    return any;
  };

  // First the choice of one calibration per type, then the conversion of those chosen in file
  // order, so that a calibration passed over says nothing of its rows.
  // The warnings of single antennas, shown in the order of their lines.
  std::vector<ImportWarning> perAntenna;
  std::vector<std::string> satellites;
  std::vector<std::string> otherFrequencies;
  int otherFrequencyCount = 0;
  std::vector<Pair> pairs(file.antennas.size());
  std::vector<Choice> choice(file.antennas.size(), Choice::kNone);
  std::unordered_map<model::Name20Key, size_t, model::Name20KeyHash> chosenOfType;
  for (size_t i = 0; i < file.antennas.size(); ++i) {
    const AntexAntenna& a = file.antennas[i];
    if (a.IsSatellite()) {
      // Said of all, or of those named: they are no receiver antenna, so their names stay
      // names of none.
      bool asked = names.empty();
      for (const std::string& n : names) {
        const std::string_view want = TrimTrailingBlanks(n);
        asked = asked || want == a.type || (!a.serial.empty() && want == a.serial);
      }
      if (asked) satellites.push_back(a.type + (a.serial.empty() ? "" : " " + a.serial));
      continue;
    }
    const bool byType = names.empty() || named(a.type);
    const bool bySerial = !names.empty() && !a.serial.empty() && named(a.serial);
    if (!byType && !bySerial) continue;
    if (!a.serial.empty() && !bySerial) {
      perAntenna.push_back({WarningKind::kAntennaNotRead,
                            a.line,
                            {},
                            Where(a) + ": an individual calibration (S/N " + a.serial +
                                "); not made the entry, the type mean is the type's entry (name "
                                "its serial number to take it instead)"});
      continue;
    }
    const Pair p = FrequencyPair(a);
    if (p.l1 == nullptr || p.l2 == nullptr) {
      perAntenna.push_back(
          {WarningKind::kAntennaNotRead,
           a.line,
           {},
           Where(a) + ": no " + (p.l1 == nullptr ? "G01" : "G02") + " calibration; not imported"});
      continue;
    }
    pairs[i] = p;
    choice[i] = bySerial ? Choice::kNamedSerial : Choice::kTypeMean;
    char name[21];
    model::SetFieldText(name, a.type);
    const auto [it, first] = chosenOfType.emplace(model::Name20Key(name), i);
    if (first) continue;
    // One entry per type: a named serial number's calibration before the type mean, else the
    // first in the file.
    size_t left = i;
    if (choice[i] > choice[it->second]) std::swap(left, it->second);
    const AntexAntenna& kept = file.antennas[it->second];
    const AntexAntenna& other = file.antennas[left];
    perAntenna.push_back({WarningKind::kAntennaNotRead,
                          other.line,
                          {},
                          Where(other) + ": a second calibration of " + other.type +
                              "; not imported, the one of line " + std::to_string(kept.line) +
                              " is the type's entry"});
    choice[left] = Choice::kNone;
  }

  for (size_t i = 0; i < file.antennas.size(); ++i) {
    if (choice[i] == Choice::kNone) continue;
    const AntexAntenna& a = file.antennas[i];
    const AntexFrequency& l1 = *pairs[i].l1;
    const AntexFrequency& l2 = *pairs[i].l2;
    for (const AntexFrequency& f : a.frequencies) {
      if (&f == &l1 || &f == &l2) continue;
      ++otherFrequencyCount;
      if (std::find(otherFrequencies.begin(), otherFrequencies.end(), f.code) ==
          otherFrequencies.end()) {
        otherFrequencies.push_back(f.code);
      }
    }
    JsimPcvRecord e = model::ZeroRecord<JsimPcvRecord>();
    model::SetFieldText(e.jsimName, a.type);
    if (!FillFrequency(a, l1, e, offsetof(JsimPcvRecord, l1)) ||
        !FillFrequency(a, l2, e, offsetof(JsimPcvRecord, l2))) {
      // The reader gives only rows that fit their grid; an antenna built otherwise is refused
      // rather than read past a row.
      perAntenna.push_back({WarningKind::kAntennaNotRead,
                            a.line,
                            {},
                            Where(a) + ": a variation row does not fit the zenith grid; not "
                                       "imported"});
      continue;
    }
    model::SetFieldText(e.makerCode, std::string_view(a.type).substr(0, 3));
    SetFieldCp932(e.description, Description(a));
    model::SetFieldText(e.sourceCode,
                        relative ? model::kAntexRelativeSource : model::kAntexAbsoluteSource);
    // The count's byte holds up to 255: more are kept as 255, never wrapped.
    e.number = static_cast<uint8_t>(std::clamp(a.calibrated, 0, 255));
    if (a.calibrated > 255) {
      perAntenna.push_back({WarningKind::kValueCut,
                            a.line,
                            {},
                            Where(a) + ": " + std::to_string(a.calibrated) +
                                " antennas calibrated; the entry keeps 255, the most its count "
                                "holds"});
    }
    model::SetFieldText(e.version, DateVersion(a.date));
    const auto azimuthOnly = [](const AntexFrequency& f) {
      return f.noazi.empty() && !f.rows.empty();
    };
    const auto bothKinds = [](const AntexFrequency& f) {
      return !f.noazi.empty() && !f.rows.empty();
    };
    if (azimuthOnly(l1) || azimuthOnly(l2)) {
      perAntenna.push_back({WarningKind::kAzimuthAveraged,
                            a.line,
                            {},
                            Where(a) + ": no NOAZI row for " + Which(l1, l2, azimuthOnly) +
                                ": the azimuth rows averaged per zenith (an "
                                "entry holds no azimuth)"});
    }
    if (bothKinds(l1) || bothKinds(l2)) {
      perAntenna.push_back({WarningKind::kAzimuthLeftOut,
                            a.line,
                            {},
                            Where(a) + ": the NOAZI rows taken, the azimuth-dependent rows left "
                                       "out of the entry (an entry holds no azimuth)"});
    }
    if (const std::string grid = GridWarning(a); !grid.empty()) {
      perAntenna.push_back({WarningKind::kGridInterpolated, a.line, {}, grid});
    }
    e.serial = static_cast<uint32_t>(out.entries.size() + 1);
    out.entries.push_back(e);
    out.antennaOfEntry.push_back(i);
  }
  std::stable_sort(perAntenna.begin(), perAntenna.end(),
                   [](const ImportWarning& x, const ImportWarning& y) { return x.line < y.line; });
  out.warnings.insert(out.warnings.end(), perAntenna.begin(), perAntenna.end());
  if (!satellites.empty()) {
    out.warnings.push_back({WarningKind::kOther,
                            0,
                            {},
                            std::to_string(satellites.size()) + " satellite antenna" +
                                (satellites.size() == 1 ? "" : "s") + " skipped (" +
                                Joined(satellites) + ")"});
  }
  if (otherFrequencyCount > 0) {
    out.warnings.push_back({WarningKind::kOther,
                            0,
                            {},
                            std::to_string(otherFrequencyCount) + " frequenc" +
                                (otherFrequencyCount == 1 ? "y" : "ies") +
                                " other than G01 and G02 skipped (" + Joined(otherFrequencies) +
                                ")"});
  }
  for (size_t n = 0; n < names.size(); ++n) {
    if (!nameUsed[n]) {
      out.warnings.push_back({WarningKind::kOther, 0, names[n],
                              names[n] + ": no receiver antenna of this type or serial number"});
    }
  }
  return out;
}

std::vector<model::KeptCalibration> KeptCalibrationsOf(
    const AntexFile& file, const AntexEntries& converted,
    const std::vector<model::JsimPcvRecord>& entries) {
  std::unordered_map<model::Name20Key, std::string, model::Name20KeyHash> prints;
  for (const JsimPcvRecord& e : entries)
    prints.emplace(model::Name20Key(e.jsimName), model::EntryPrint(e));
  std::unordered_set<size_t> made(converted.antennaOfEntry.begin(), converted.antennaOfEntry.end());
  std::unordered_set<model::Name20Key, model::Name20KeyHash> ofImport;
  for (const JsimPcvRecord& e : converted.entries) ofImport.emplace(e.jsimName);
  std::vector<model::KeptCalibration> kept;
  for (size_t i = 0; i < file.antennas.size(); ++i) {
    const AntexAntenna& a = file.antennas[i];
    if (a.IsSatellite()) continue;
    char name[21];
    model::SetFieldText(name, a.type);
    const model::Name20Key key(name);
    const auto print = prints.find(key);
    if (ofImport.count(key) == 0 || print == prints.end()) continue;
    model::KeptCalibration k;
    k.entryName = std::string(model::FieldText(name));
    k.entryPrint = print->second;
    k.isEntry = made.count(i) != 0;
    k.position = static_cast<int>(i);
    k.pcvType = file.pcvType == 'R' ? 'R' : 'A';
    k.refAntenna = file.refAntenna;
    k.type = a.type;
    k.serial = a.serial;
    k.method = a.method;
    k.agency = a.agency;
    k.calibrated = a.calibrated;
    k.date = a.date;
    k.dazi = a.dazi;
    k.zen1 = a.zen1;
    k.zen2 = a.zen2;
    k.dzen = a.dzen;
    k.validFrom = a.validFrom;
    k.validUntil = a.validUntil;
    k.sinexCode = a.sinexCode;
    k.comments = a.comments;
    for (const AntexFrequency& f : a.frequencies) {
      k.frequencies.push_back({f.code, f.north, f.east, f.up, f.noazi, f.azimuths, f.rows});
    }
    kept.push_back(std::move(k));
  }
  return kept;
}

ImportResult ImportAntexSilent(model::AntCorrState& s, const std::string& path,
                               const std::vector<std::string>& names, ImportMode mode) {
  platform::Result<AntexFile> file = ReadAntexFile(path);
  if (!file) return UnreadableFile(file.message());
  AntexEntries converted = AntexToEntries(*file, names);
  if (converted.entries.empty()) {
    std::string why = path + ": no receiver-antenna calibration with G01 and G02" +
                      (names.empty() ? std::string() : " of the names given");
    for (const std::string& w : ShownWarnings(converted.warnings)) why += "; " + w;
    return UnreadableFile(why);
  }

  // The value the reader of a phase-characteristic file builds: the installed entries with
  // the file's in place of those of their names and the others after them, under the
  // installed header, so that the import keeps what it does not replace.
  JsimFile value;
  value.header = s.Slot(model::kSlotJsim);
  value.warnings = std::move(converted.warnings);
  std::unordered_map<model::Name20Key, size_t, model::Name20KeyHash> fromFile;
  for (size_t k = 0; k < converted.entries.size(); ++k) {
    fromFile.emplace(model::Name20Key(converted.entries[k].jsimName), k);
  }
  std::vector<bool> placed(converted.entries.size(), false);
  for (const JsimPcvRecord& installed : s.jsimRecords) {
    const auto it = fromFile.find(model::Name20Key(installed.jsimName));
    if (it == fromFile.end()) {
      value.entries.push_back(installed);
    } else if (!placed[it->second]) {
      placed[it->second] = true;
      value.entries.push_back(converted.entries[it->second]);
    }
  }
  for (size_t k = 0; k < converted.entries.size(); ++k) {
    if (!placed[k]) value.entries.push_back(converted.entries[k]);
  }
  for (size_t k = 0; k < value.entries.size(); ++k) {
    value.entries[k].serial = static_cast<uint32_t>(k + 1);
  }

  ImportReport applied = ApplyJsimFile(std::move(value), s);
  // The calibrations are new data: their tables must be exported again, whatever mark the
  // entry of their name had.
  for (JsimPcvRecord& entry : s.jsimRecords) {
    if (fromFile.count(model::Name20Key(entry.jsimName)) != 0) entry.exported = 0;
  }
  applied.entriesRead = static_cast<int>(converted.entries.size());
  const size_t antennasBefore = s.antennas.size();
  // Linking and merging give each antenna of an entry's name the entry's description as its
  // detailed name: a phase-characteristic file describes the antenna there, an ANTEX file only
  // the calibration (method, agency). So the antennas there were keep their names, and new
  // ones take what the file says of the antenna, its type.
  using DetailName = std::array<char, sizeof(model::AntennaRecord::detailName)>;
  std::vector<DetailName> kept(antennasBefore);
  for (size_t i = 0; i < antennasBefore; ++i) {
    std::memcpy(kept[i].data(), s.antennas[i].detailName, kept[i].size());
  }
  s.LinkAntennas();
  MergeJsimEntries(s, applied);
  for (size_t i = 0; i < s.antennas.size(); ++i) {
    model::AntennaRecord& a = s.antennas[i];
    if (i < antennasBefore) {
      std::memcpy(a.detailName, kept[i].data(), kept[i].size());
    } else if (fromFile.count(model::Name20Key(a.rinexName)) != 0) {
      model::SetFieldText(a.detailName, TrimTrailingBlanks(model::FieldText(a.rinexName)));
    }
  }
  s.keptToSave = KeptCalibrationsOf(*file, converted, s.jsimRecords);
  ImportResult r = MarkAndSave(s, std::move(applied), "InpAntex-2", mode);
  // Kept only by a save that took them; a dry run or a failed save leaves none to a later one.
  s.keptToSave.clear();
  // The merge renews every linked antenna's table reference, also those of the entries that
  // stayed as they were; the report counts the antennas that took one of the file's entries.
  std::unordered_set<std::string> tables;
  for (const JsimPcvRecord& e : converted.entries) {
    char table[33];
    MakePcvFileName(e.jsimName, table);
    tables.emplace(model::FieldText(table));
  }
  int updated = 0;
  for (size_t i = 0; i < antennasBefore && i < s.antennas.size(); ++i) {
    updated += tables.count(std::string(model::FieldText(s.antennas[i].pcvTable))) != 0;
  }
  if (r) {
    r.value().antennasUpdated = updated;
  } else {
    platform::Error<ImportFailure> failure = std::move(r).error();
    failure.code.read.antennasUpdated = updated;
    r = std::move(failure);
  }
  model::SortAntennasByName(s.antennas);
  return r;
}

}  // namespace importpcv
