#include "import/AntexImport.h"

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

#include "import/ImportText.h"
#include "import/JsimImport.h"
#include "model/FixedText.h"
#include "model/NameKey.h"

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

// The variations of one frequency on the antenna's own zenith grid: the NOAZI row, or the mean
// of the azimuth rows. The row of 360 degrees repeats the one of 0 and is left out, unless the
// rows hold no other.
std::vector<double> ZenithValues(const AntexAntenna& a, const AntexFrequency& f) {
  if (f.rows.empty()) return f.noazi;
  bool below360 = false;
  for (const double azimuth : f.azimuths) below360 = below360 || azimuth < 360.0;
  std::vector<double> sum(static_cast<size_t>(a.ZenithCount()), 0.0);
  int count = 0;
  for (size_t r = 0; r < f.rows.size(); ++r) {
    if (below360 && f.azimuths[r] >= 360.0) continue;
    for (size_t z = 0; z < sum.size(); ++z) sum[z] += f.rows[r][z];
    ++count;
  }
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
  const size_t i = static_cast<size_t>(std::floor(at));
  const double w = at - static_cast<double>(i);
  if (w < 1e-9) return values[i];
  return values[i] + w * (values[i + 1] - values[i]);
}

bool StandardGrid(const AntexAntenna& a) {
  return a.zen1 == 0.0 && a.dzen == 5.0 && a.zen2 >= 90.0;
}

// Values of two decimals interpolated or averaged come out as 1.2999999...; the files state
// tenths or hundredths of a millimetre, so a ten-thousandth is far below what they say.
double Tidy(double mm) { return std::round(mm * 10000.0) / 10000.0; }

// Fills the 22 numbers of a frequency of e (offsetof(JsimPcvRecord, l1) or l2), written into
// the packed record by copy.
void FillFrequency(const AntexAntenna& a, const AntexFrequency& f, JsimPcvRecord& e,
                   size_t offset) {
  std::array<double, 22> target;
  target[0] = f.north;
  target[1] = f.east;
  target[2] = f.up;
  const std::vector<double> values = ZenithValues(a, f);
  for (int k = 0; k < kElevations; ++k) {
    // Elevation 5k is zenith 90 - 5k.
    const double v = AtZenith(a, values, 90.0 - 5.0 * k);
    target[3 + k] = StandardGrid(a) && f.rows.empty() ? v : Tidy(v);
  }
  std::memcpy(reinterpret_cast<char*>(&e) + offset, target.data(), sizeof(double) * target.size());
}

std::string Where(const AntexAntenna& a) {
  return "line " + std::to_string(a.line) + ": " + a.type +
         (a.serial.empty() ? "" : " " + a.serial);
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

}  // namespace

AntexEntries AntexToEntries(const AntexFile& file, const std::vector<std::string>& names) {
  AntexEntries out;
  out.warnings = file.warnings;
  if (file.pcvType == 'R') {
    out.warnings.push_back({WarningKind::kOther,
                            0,
                            {},
                            "the file's variations are relative to a reference antenna (PCV "
                            "TYPE R); they are imported as they stand"});
  }
  std::vector<bool> nameUsed(names.size(), false);
  std::unordered_set<model::Name20Key, model::Name20KeyHash> taken;
  std::vector<std::string> satellites;
  std::vector<std::string> otherFrequencies;
  int otherFrequencyCount = 0;
  for (const AntexAntenna& a : file.antennas) {
    if (a.IsSatellite()) {
      satellites.push_back(a.type + (a.serial.empty() ? "" : " " + a.serial));
      continue;
    }
    if (!names.empty()) {
      bool named = false;
      for (size_t n = 0; n < names.size(); ++n) {
        const std::string_view want = TrimTrailingBlanks(names[n]);
        if (want == a.type || (!a.serial.empty() && want == a.serial)) {
          named = true;
          nameUsed[n] = true;
        }
      }
      if (!named) continue;
    }
    const AntexFrequency* l1 = nullptr;
    const AntexFrequency* l2 = nullptr;
    for (const AntexFrequency& f : a.frequencies) {
      if (f.code == "G01" && l1 == nullptr) {
        l1 = &f;
      } else if (f.code == "G02" && l2 == nullptr) {
        l2 = &f;
      } else {
        ++otherFrequencyCount;
        if (std::find(otherFrequencies.begin(), otherFrequencies.end(), f.code) ==
            otherFrequencies.end()) {
          otherFrequencies.push_back(f.code);
        }
      }
    }
    if (l1 == nullptr || l2 == nullptr) {
      out.warnings.push_back(
          {WarningKind::kAntennaNotRead,
           a.line,
           {},
           Where(a) + ": no " + (l1 == nullptr ? "G01" : "G02") + " calibration; not imported"});
      continue;
    }
    JsimPcvRecord e = model::ZeroRecord<JsimPcvRecord>();
    model::SetFieldText(e.jsimName, a.type);
    if (!taken.insert(model::Name20Key(e.jsimName)).second) {
      out.warnings.push_back({WarningKind::kAntennaNotRead,
                              a.line,
                              {},
                              Where(a) + ": a second calibration of " + a.type +
                                  "; only the first is imported (name one by its serial number "
                                  "to take it)"});
      continue;
    }
    model::SetFieldText(e.makerCode, std::string_view(a.type).substr(0, 3));
    std::string description = a.method;
    if (!a.agency.empty()) description += (description.empty() ? "" : " ") + a.agency;
    if (!a.serial.empty()) description += (description.empty() ? "S/N " : " S/N ") + a.serial;
    SetFieldCp932(e.description, description);
    model::SetFieldText(e.sourceCode, "ATX");
    e.number = static_cast<uint8_t>(a.calibrated & 0xFF);
    model::SetFieldText(e.version, DateVersion(a.date));
    FillFrequency(a, *l1, e, offsetof(JsimPcvRecord, l1));
    FillFrequency(a, *l2, e, offsetof(JsimPcvRecord, l2));
    if (!l1->rows.empty() || !l2->rows.empty()) {
      out.warnings.push_back({WarningKind::kAzimuthAveraged,
                              a.line,
                              {},
                              Where(a) + ": azimuth-dependent variations averaged per zenith (the "
                                         "tables hold no azimuth)"});
    }
    if (!StandardGrid(a)) {
      char grid[96];
      std::snprintf(grid, sizeof grid, "%.1f to %.1f by %.1f", a.zen1, a.zen2, a.dzen);
      out.warnings.push_back({WarningKind::kGridInterpolated,
                              a.line,
                              {},
                              Where(a) + ": the zenith grid " + grid +
                                  " degrees interpolated linearly to 0 to 90 by 5 (an elevation "
                                  "beyond the grid takes its nearest end's value)"});
    }
    e.serial = static_cast<uint32_t>(out.entries.size() + 1);
    out.entries.push_back(e);
  }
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
  for (const JsimPcvRecord& installed : s.m_pJsimRecords) {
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
  for (JsimPcvRecord& entry : s.m_pJsimRecords) {
    if (fromFile.count(model::Name20Key(entry.jsimName)) != 0) entry.exported = 0;
  }
  applied.entriesRead = static_cast<int>(converted.entries.size());
  const size_t antennasBefore = s.m_pAntennas.size();
  ImportResult r = LinkMergeSave(s, std::move(applied), "InpAntex-2", mode);
  // The merge renews every linked antenna's table reference, also those of the entries that
  // stayed as they were; the report counts the antennas that took one of the file's entries.
  std::unordered_set<std::string> tables;
  for (const JsimPcvRecord& e : converted.entries) {
    char table[33];
    MakePcvFileName(e.jsimName, table);
    tables.emplace(model::FieldText(table));
  }
  int updated = 0;
  for (size_t i = 0; i < antennasBefore && i < s.m_pAntennas.size(); ++i) {
    updated += tables.count(std::string(model::FieldText(s.m_pAntennas[i].pcvTable))) != 0;
  }
  if (r) {
    r.value().antennasUpdated = updated;
  } else {
    platform::Error<ImportFailure> failure = std::move(r).error();
    failure.code.read.antennasUpdated = updated;
    r = std::move(failure);
  }
  s.RefillList(model::ListOrder::kByName);
  return r;
}

}  // namespace importpcv
