/*
 * Turns phase-characteristic records into ANTEX text and puts that text into a file.
 * WriteAntexFile runs the steps in a fixed order: an empty table and then any number too wide for
 * its columns stop it before MakeAntex builds the text, and only a complete text goes to the
 * atomic write. MakeAntex first decides which entries are written and collects notes, then emits
 * the header, then one or more antenna blocks per entry. A block is either a kept calibration
 * repeated by KeptBlock or one generated from the packed record through NumbersAt and Frequency.
 * ShownNotes works apart from this, on the notes of a finished export.
 */
#include "exportpcv/AntexWriter.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "model/EntrySource.h"
#include "model/FixedText.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/Translate.h"

namespace exportpcv {

namespace {

constexpr size_t kLabelColumn = 60;

// One record: content padded (or cut) to 60 columns, then the label padded to 20.
void Record(std::string& out, std::string_view content, std::string_view label) {
  // Cutting the content first keeps the label at column 61 whatever the length of the content; the
  // resize to 80 below likewise cuts an overlong label, so the record width holds for any input.
  std::string line(content.substr(0, kLabelColumn));
  line.resize(kLabelColumn, ' ');
  line += label;
  line.resize(kLabelColumn + 20, ' ');
  out += line;
  out += '\n';
}

// Takes formats with up to three floating-point conversions. Arguments that the format does not
// use are evaluated and ignored by snprintf, so "%8.2f" may be passed with the defaults for b and
// c. Text beyond 95 characters is cut.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// Padded or cut to width columns.
std::string Field(std::string_view text, size_t width) {
  std::string f(text.substr(0, width));
  f.resize(width, ' ');
  return f;
}

// An entry version "20110325" as the format's date "25-MAR-11"; other texts as they are.
std::string AntexDate(std::string_view version) {
  static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                            "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  // The length and digit checks must come before the arithmetic: the substr positions and the
  // month calculation rely on eight digits.
  if (version.size() != 8) return std::string(version);
  for (const char c : version) {
    if (c < '0' || c > '9') return std::string(version);
  }
  const int month = (version[4] - '0') * 10 + (version[5] - '0');
  // Only the month is range-checked, because it indexes kMonths. For "20110325" the month is 3, so
  // kMonths[2] gives "MAR", with "25" taken from position 6 and "11" from position 2.
  if (month < 1 || month > 12) return std::string(version);
  return std::string(version.substr(6, 2)) + "-" + kMonths[month - 1] + "-" +
         std::string(version.substr(2, 2));
}

// A value of the format's F8.2 / F10.2 never shows "-0.00": a variation that rounds to zero
// is written as zero.
double NoNegativeZero(double mm) { return mm > -0.005 && mm < 0.005 ? 0.0 : mm; }

// The 22 numbers of a frequency (offsetof(JsimPcvRecord, l1) or l2), copied out of the packed
// record: a reference to its misaligned doubles is not allowed.
std::array<double, 22> NumbersAt(const model::JsimPcvRecord& e, size_t offset) {
  std::array<double, 22> n;
  // Copying bytes needs no alignment. The offset must leave room for 22 doubles inside the record,
  // as those of l1 and l2 do.
  std::memcpy(n.data(), reinterpret_cast<const char*>(&e) + offset, sizeof(double) * n.size());
  return n;
}

// Expects the north, east and up offsets at indexes 0 to 2 and 19 variations by rising elevation
// at 3 to 21. The format wants rising zenith, so the row is read backwards: j = 0 takes values[21]
// and j = 18 takes values[3].
void Frequency(std::string& out, const char* code, const std::array<double, 22>& values) {
  Record(out, std::string("   ") + code, "START OF FREQUENCY");
  Record(out,
         Format("%10.2f%10.2f%10.2f", NoNegativeZero(values[0]), NoNegativeZero(values[1]),
                NoNegativeZero(values[2])),
         "NORTH / EAST / UP");
  std::string row = "   NOAZI";
  // Zenith 5j is elevation 90 - 5j, held at index 3 + 18 - j.
  for (int j = 0; j <= 18; ++j) row += Format("%8.2f", NoNegativeZero(values[3 + 18 - j]));
  // The row is appended directly because Record would cut it at column 60: the 8-column head and
  // 19 values of 8 columns make 160.
  out += row;
  out += '\n';
  Record(out, std::string("   ") + code, "END OF FREQUENCY");
}

// Writes the values in the order they are held, without the reversal that Frequency does. The head
// has to fill 8 columns itself, as "   NOAZI" and an azimuth printed with "%8.1f" do, so that
// NOAZI and azimuth rows line up.
void Values(std::string& out, std::string head, const std::vector<double>& values) {
  for (const double v : values) head += Format("%8.2f", NoNegativeZero(v));
  out += head;
  out += '\n';
}

// A calibration kept whole, as it was read.
void KeptBlock(std::string& out, const model::KeptCalibration& k) {
  Record(out, "", "START OF ANTENNA");
  Record(out, Field(k.type, 20) + Field(k.serial, 20), "TYPE / SERIAL NO");
  char number[8];
  std::snprintf(number, sizeof number, "%6d", k.calibrated);
  // The parts add up to the full 60 content columns: 20 + 20 + 6 + 4 blanks + 10. A change to one
  // width moves the date or gets it cut.
  Record(out, Field(k.method, 20) + Field(k.agency, 20) + number + "    " + Field(k.date, 10),
         "METH / BY / # / DATE");
  Record(out, Format("  %6.1f", k.dazi), "DAZI");
  Record(out, Format("  %6.1f%6.1f%6.1f", k.zen1, k.zen2, k.dzen), "ZEN1 / ZEN2 / DZEN");
  std::snprintf(number, sizeof number, "%6zu", k.frequencies.size());
  Record(out, number, "# OF FREQUENCIES");
  // These three records are left out altogether when the calibration has no text for them, rather
  // than written blank.
  if (!k.validFrom.empty()) Record(out, k.validFrom, "VALID FROM");
  if (!k.validUntil.empty()) Record(out, k.validUntil, "VALID UNTIL");
  if (!k.sinexCode.empty()) Record(out, k.sinexCode, "SINEX CODE");
  for (const std::string& comment : k.comments) Record(out, comment, "COMMENT");
  for (const model::KeptFrequency& f : k.frequencies) {
    Record(out, "   " + f.code, "START OF FREQUENCY");
    Record(out,
           Format("%10.2f%10.2f%10.2f", NoNegativeZero(f.north), NoNegativeZero(f.east),
                  NoNegativeZero(f.up)),
           "NORTH / EAST / UP");
    if (!f.noazi.empty()) Values(out, "   NOAZI", f.noazi);
    // Stops at the shorter of the two lists, so a row without an azimuth, or an azimuth without a
    // row, is not written.
    for (size_t r = 0; r < f.rows.size() && r < f.azimuths.size(); ++r) {
      Values(out, Format("%8.1f", f.azimuths[r]), f.rows[r]);
    }
    Record(out, "   " + f.code, "END OF FREQUENCY");
  }
  Record(out, "", "END OF ANTENNA");
}

// The reference antenna that the kept calibrations of every entry written name alike; empty
// when an entry keeps none, or one names none or another.
std::string SharedReference(const std::vector<std::vector<const model::KeptCalibration*>>& keptOf) {
  std::string reference;
  for (const std::vector<const model::KeptCalibration*>& of : keptOf) {
    if (of.empty()) return {};
    for (const model::KeptCalibration* k : of) {
      // The first name found becomes the reference and each later one must equal it. Names A, A, B
      // therefore give an empty result, since the header has room for one reference only.
      if (k->refAntenna.empty() || (!reference.empty() && k->refAntenna != reference)) return {};
      reference = k->refAntenna;
    }
  }
  return reference;
}

bool FromAntex(const model::JsimPcvRecord& e) {
  const std::string_view source = model::FieldText(e.sourceCode);
  return source == model::kAntexAbsoluteSource || source == model::kAntexRelativeSource;
}

// A relative entry also satisfies FromAntex, so MakeAntex counts it among the entries from ANTEX
// files when it is written.
bool Relative(const model::JsimPcvRecord& e) {
  return model::FieldText(e.sourceCode) == model::kAntexRelativeSource;
}

std::string Utf8Name(const model::JsimPcvRecord& e) {
  return platform::Cp932ToUtf8(model::FieldText(e.jsimName));
}

// "19 entries" / "1 entry".
std::string Entries(size_t n) { return std::to_string(n) + (n == 1 ? " entry" : " entries"); }

// What the file cannot say of an entry of an ANTEX file: the records of its calibration that
// the entry keeps only as its description, or not at all.
std::string CalibrationNote(const model::JsimPcvRecord& e) {
  const std::string description = platform::Cp932ToUtf8(model::FieldText(e.description));
  std::string note = platform::Tr(
      "%1: written as CONVERTED by AntCorrCfg; the calibration's own method and agency "
      "(\"%2\"), validity and SINEX code are not kept",
      Utf8Name(e), description);
  const size_t serial = description.find("S/N ");
  // The note quotes the description from "S/N " to its end, so whatever follows the serial number
  // there appears too.
  if (serial != std::string::npos) {
    note += platform::Tr("; an individual calibration (%1), written as the type's",
                         description.substr(serial));
  }
  if (e.number == 255) note += platform::Tr("; 255 antennas calibrated may stand for more");
  return note;
}

}  // namespace

AntexExport MakeAntex(const std::vector<model::JsimPcvRecord>& entries,
                      const model::VersionSlot& source,
                      const std::vector<model::KeptCalibration>& kept) {
  AntexExport x;
  // Starts false for an empty list, which would otherwise count as all relative and give a header
  // of type R.
  bool allRelative = !entries.empty();
  for (const model::JsimPcvRecord& e : entries) allRelative = allRelative && Relative(e);
  std::vector<const model::JsimPcvRecord*> written;
  std::vector<std::vector<const model::KeptCalibration*>> keptOf;  // per entry written
  size_t fromPcvFile = 0;
  size_t fromAntex = 0;
  for (const model::JsimPcvRecord& e : entries) {
    // With entries relative, relative, absolute, allRelative is false: the first two only get a
    // note and the third alone is written. When all are relative, none is left out.
    if (Relative(e) && !allRelative) {
      x.notes.push_back({AntexNote::Kind::kRelativeLeftOut, Utf8Name(e),
                         platform::Tr("%1: not written: a calibration relative to a reference "
                                      "antenna, and the file's other entries are absolute (PCV "
                                      "TYPE A)",
                                      Utf8Name(e))});
      continue;
    }
    written.push_back(&e);
    // Pushed in step with written, so keptOf[i] belongs to written[i]. The continue above skips
    // both lists; adding to one alone would pair entries with the calibrations of others.
    keptOf.push_back(kept.empty() ? std::vector<const model::KeptCalibration*>()
                                  : model::CalibrationsOfEntry(kept, e));
    if (FromAntex(e)) {
      ++fromAntex;
      // Only an entry without a kept calibration needs this note: the others are written from
      // KeptBlock with their own method, agency and validity.
      if (keptOf.back().empty()) {
        x.notes.push_back({AntexNote::Kind::kCalibrationNotKept, Utf8Name(e), CalibrationNote(e)});
      }
    } else {
      ++fromPcvFile;
    }
  }
  const std::string refAntenna = allRelative ? SharedReference(keptOf) : std::string();
  // Reached when an entry has no kept calibration as well as when the kept ones name none or
  // differ. The header then has blanks in the reference columns.
  if (allRelative && refAntenna.empty()) {
    x.notes.push_back({AntexNote::Kind::kOther,
                       {},
                       platform::Tr("PCV TYPE / REFANT says R and names no reference antenna: "
                                    "the entries do not keep it")});
  }

  std::string& out = x.text;
  Record(out, Format("%8.1f", 1.4) + std::string(12, ' ') + "G", "ANTEX VERSION / SYST");
  // The type letter and 19 blanks fill the first 20 columns, which puts the reference antenna at
  // column 21.
  Record(out, allRelative ? "R" + std::string(19, ' ') + Field(refAntenna, 20) : "A",
         "PCV TYPE / REFANT");
  if (fromPcvFile > 0) {
    const std::string_view name = model::FieldText(source.name);
    const std::string_view version = model::FieldText(source.version);
    Record(out,
           Entries(fromPcvFile) + " from " +
               (name.empty() ? std::string("a phase-characteristic file")
                             : std::string(name) + " version " + std::string(version)),
           "COMMENT");
  }
  if (fromAntex > 0) {
    Record(out,
           Entries(fromAntex) + " from ANTEX files, " +
               (allRelative ? "relative calibrations" : "absolute calibrations"),
           "COMMENT");
  }
  Record(out, "", "END OF HEADER");
  for (size_t i = 0; i < written.size(); ++i) {
    const model::JsimPcvRecord* e = written[i];
    // An entry can have several kept calibrations, each written as an antenna block of its own.
    // x.antennas counts blocks, so it can exceed the number of entries written.
    if (!keptOf[i].empty()) {
      for (const model::KeptCalibration* k : keptOf[i]) KeptBlock(out, *k);
      x.antennas += keptOf[i].size();
      continue;
    }
    ++x.antennas;
    Record(out, "", "START OF ANTENNA");
    Record(out, Field(model::FieldText(e->jsimName), 20), "TYPE / SERIAL NO");
    char number[8];
    std::snprintf(number, sizeof number, "%6d", e->number);
    Record(out,
           Field("CONVERTED", 20) + Field("AntCorrCfg", 20) + number + "    " +
               Field(AntexDate(model::FieldText(e->version)), 10),
           "METH / BY / # / DATE");
    Record(out, Format("  %6.1f", 0.0), "DAZI");
    // This grid has to agree with the row that Frequency writes: 0 to 90 in steps of 5 is 19
    // values. The frequency count below likewise matches the two Frequency calls.
    Record(out, Format("  %6.1f%6.1f%6.1f", 0.0, 90.0, 5.0), "ZEN1 / ZEN2 / DZEN");
    Record(out, "     2", "# OF FREQUENCIES");
    Frequency(out, "G01", NumbersAt(*e, offsetof(model::JsimPcvRecord, l1)));
    Frequency(out, "G02", NumbersAt(*e, offsetof(model::JsimPcvRecord, l2)));
    Record(out, "", "END OF ANTENNA");
  }
  return x;
}

std::string AntexText(const std::vector<model::JsimPcvRecord>& entries,
                      const model::VersionSlot& source) {
  return MakeAntex(entries, source).text;
}

std::vector<std::string> ShownNotes(const std::vector<AntexNote>& notes) {
  constexpr size_t kInFull = 10;
  constexpr size_t kSummarisedInFull = 3;
  constexpr size_t kNamed = 5;
  // Grouped in a pass of its own because the summary line, placed after the third note of a kind,
  // already needs the total and the names of later notes.
  std::map<AntexNote::Kind, std::vector<const AntexNote*>> byKind;
  for (const AntexNote& n : notes) byKind[n.kind].push_back(&n);
  std::vector<std::string> shown;
  std::map<AntexNote::Kind, size_t> seen;
  for (const AntexNote& n : notes) {
    const std::vector<const AntexNote*>& ofKind = byKind[n.kind];
    if (n.kind == AntexNote::Kind::kOther || ofKind.size() <= kInFull) {
      shown.push_back(n.text);
      continue;
    }
    const size_t index = seen[n.kind]++;
    if (index < kSummarisedInFull) shown.push_back(n.text);
    // Passes once per kind, at its third note, so the summary stands right after the notes given
    // in full; later notes of that kind add nothing. With 14 of a kind, three are shown in full,
    // then one line says 11 more and names the fourth to the eighth.
    if (index + 1 != kSummarisedInFull) continue;
    std::string names;
    for (size_t k = kSummarisedInFull; k < ofKind.size(); ++k) {
      // A summarised kind has at least 11 notes, so index 8 exists and the list of names ends with
      // the dots.
      if (k == kSummarisedInFull + kNamed) {
        names += ", ...";
        break;
      }
      names += (names.empty() ? "" : ", ") + ofKind[k]->name;
    }
    const std::string more = std::to_string(ofKind.size() - kSummarisedInFull);
    shown.push_back(
        n.kind == AntexNote::Kind::kCalibrationNotKept
            ? platform::Tr("... and %1 more entries of ANTEX files written as CONVERTED "
                           "by AntCorrCfg (entries %2)",
                           more, names)
            : platform::Tr("... and %1 more entries relative to a reference antenna, "
                           "not written (entries %2)",
                           more, names));
  }
  return shown;
}

std::string AntexMisfit(const std::vector<model::JsimPcvRecord>& entries) {
  for (const model::JsimPcvRecord& e : entries) {
    for (const auto& [frequency, offset] : {std::pair{"L1", offsetof(model::JsimPcvRecord, l1)},
                                            {"L2", offsetof(model::JsimPcvRecord, l2)}}) {
      const std::array<double, 22> values = NumbersAt(e, offset);
      for (int k = 0; k < 22; ++k) {
        // Blank-led fields of 10 (offsets) and 8 columns (variations) with two decimals.
        const double limit = k < 3 ? kMaxOffsetMm : kMaxVariationMm;
        // Written as a test for lying inside the limits, so that a NaN, for which both comparisons
        // are false, is reported as well. A variation of 12345.6 would print as "12345.60", fill
        // all 8 columns and run into the number before it.
        if (values[k] > -limit && values[k] < limit) continue;
        static constexpr const char* kOffsets[] = {
            N_("%1: the %2 north offset of %3 mm does not fit the format's columns"),
            N_("%1: the %2 east offset of %3 mm does not fit the format's columns"),
            N_("%1: the %2 up offset of %3 mm does not fit the format's columns")};
        char value[48];
        std::snprintf(value, sizeof value, "%.2f", values[k]);
        const std::string name(model::FieldText(e.jsimName));
        if (k < 3) return platform::Tr(kOffsets[k], name, frequency, value);
        // The variations start at index 3 with elevation 0, so k = 3 reports 0 and k = 21 reports
        // 90 degrees.
        return platform::Tr(
            "%1: the %2 variation at elevation %3 of %4 mm does not fit the format's columns", name,
            frequency, std::to_string(5 * (k - 3)), value);
      }
    }
  }
  return {};
}

platform::Result<AntexExport> WriteAntexFile(const std::string& path, const model::AntennaTables& t,
                                             const std::vector<model::KeptCalibration>& kept) {
  if (t.jsimRecords.empty()) {
    return platform::Fail(
        platform::Tr("%1: not written: there are no phase-characteristic entries (import a "
                     "JSIM_ANT.001 file first)",
                     path));
  }
  // One number that does not fit refuses the whole file. Every record is checked, including a
  // relative one that MakeAntex would leave out.
  if (const std::string misfit = AntexMisfit(t.jsimRecords); !misfit.empty()) {
    return platform::Fail(platform::Tr("%1: not written: %2", path, misfit));
  }
  AntexExport x = MakeAntex(t.jsimRecords, t.Slot(model::kSlotJsim), kept);
  // The error names the file and the cause already.
  if (platform::Result<> written = platform::WriteFileAtomic(path, x.text); !written) {
    return platform::Fail(written.message());
  }
  // The text is dropped only after the write has used it; the caller gets the antenna count and
  // the notes.
  x.text.clear();
  return x;
}

}  // namespace exportpcv
