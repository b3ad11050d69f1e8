#include "importpcv/AntexReader.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "importpcv/ImportFile.h"
#include "importpcv/ImportText.h"
#include "platform/Translate.h"

namespace importpcv {

namespace {

constexpr size_t kLabelColumn = 60;  // labels stand in columns 61-80
constexpr size_t kValueWidth = 8;    // each variation value, and the azimuth of a row
constexpr int kMaxZeniths = 181;     // a grid finer than half a degree is no calibration
// No calibration number comes near this (a kilometre, in millimetres); below it, sums and
// means of a few hundred rows stay finite.
constexpr double kLargestNumber = 1e9;

std::string_view Columns(std::string_view line, size_t first, size_t width) {
  if (first >= line.size()) return {};
  return line.substr(first, width);
}

// A text field: its columns up to a zero byte, which no name holds, so that an entry's name
// is the text that any reader of its field sees.
std::string_view TextColumns(std::string_view line, size_t first, size_t width) {
  const std::string_view field = Columns(line, first, width);
  return field.substr(0, field.find('\0'));
}

std::string_view Label(std::string_view line) {
  return TrimTrailingBlanks(Columns(line, kLabelColumn, 20));
}

// A number of a fixed field, blanks on either side allowed; none for an empty field, text that
// is not a whole decimal number, or a magnitude beyond kLargestNumber.
std::optional<double> Number(std::string_view field) {
  field = TrimBlanks(field);
  if (field.empty()) return std::nullopt;
  if (field.front() == '+') field.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (ec != std::errc() || end != field.data() + field.size() ||
      !(std::fabs(value) <= kLargestNumber)) {
    return std::nullopt;
  }
  return value;
}

// The lines of the content: each without its line feed and a carriage return before it.
class Lines {
 public:
  explicit Lines(std::string_view bytes) : rest_(bytes) {}
  bool Next(std::string_view* line) {
    if (rest_.empty()) return false;
    const size_t end = rest_.find('\n');
    *line = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    ++line_;
    return true;
  }
  int Number() const { return line_; }
  // Whether the line last given was the file's last.
  bool AtEnd() const { return rest_.empty(); }

 private:
  std::string_view rest_;
  int line_ = 0;
};

// Why an antenna is left out, and where.
struct Fault {
  int line;
  std::string why;
  bool restart = false;   // the fault's line is the START OF ANTENNA of the next antenna
  bool fileEnds = false;  // the file ends inside the antenna: at the fault's line, or before
};

// The records of an antenna's own (not of its frequencies), which a frequency cannot hold.
bool IsAntennaRecord(std::string_view label) {
  for (const char* record :
       {"TYPE / SERIAL NO", "METH / BY / # / DATE", "DAZI", "ZEN1 / ZEN2 / DZEN",
        "# OF FREQUENCIES", "VALID FROM", "VALID UNTIL", "SINEX CODE", "START OF FREQUENCY",
        "START OF FREQ RMS", "END OF FREQ RMS", "END OF HEADER"}) {
    if (label == record) return true;
  }
  return false;
}

// How many fields of 8 columns the row holds from column first on: its text up to the last
// non-blank column, a part of a field counted as one.
int FieldCount(std::string_view line, size_t first) {
  const std::string_view text = TrimTrailingBlanks(line);
  if (text.size() <= first) return 0;
  return static_cast<int>((text.size() - first + kValueWidth - 1) / kValueWidth);
}

std::string Degrees(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Reads the values of a row from column first on: exactly the grid's count of fields of 8
// columns, each a number. Gives why not, naming the row as what, or nothing when it is read.
std::optional<std::string> RowValues(std::string_view line, const AntexAntenna& a,
                                     const std::string& what, std::vector<double>* values) {
  const int count = a.ZenithCount();
  const int fields = FieldCount(line, kValueWidth);
  if (fields != count) {
    return platform::Tr(
        "%1 does not hold %2 numbers of 8 columns (the grid of line %3, zenith %4 to %5 by %6) "
        "but %7",
        what, std::to_string(count), std::to_string(a.gridLine), Degrees(a.zen1), Degrees(a.zen2),
        Degrees(a.dzen), std::to_string(fields));
  }
  values->clear();
  for (int z = 0; z < count; ++z) {
    const std::optional<double> v =
        Number(Columns(line, kValueWidth + z * kValueWidth, kValueWidth));
    if (!v) {
      return platform::Tr(
          "%1 does not hold %2 numbers of 8 columns (its value %3 is no number of a calibration)",
          what, std::to_string(count), std::to_string(z + 1));
    }
    values->push_back(*v);
  }
  return std::nullopt;
}

// Reads one antenna, its START OF ANTENNA just read; stops after its END OF ANTENNA. A fault
// leaves the rest of the antenna to be passed over by the caller.
std::optional<Fault> ReadAntenna(Lines& lines, AntexAntenna* a) {
  a->line = lines.Number();
  AntexFrequency* freq = nullptr;
  bool inRms = false;
  bool gridRead = false;
  std::string_view line;
  // A fault of a record or row: when it is the file's last line, the file ends inside the
  // antenna, which is what the message then says first.
  const auto bad = [&lines](std::string why) {
    return Fault{lines.Number(), std::move(why), false, lines.AtEnd()};
  };
  while (lines.Next(&line)) {
    const int n = lines.Number();
    const std::string_view label = Label(line);
    if (label == "END OF ANTENNA") {
      if (freq != nullptr) {
        return Fault{n, platform::Tr("%1 inside the frequency of line %2 (no END OF FREQUENCY "
                                     "before it)",
                                     "END OF ANTENNA", std::to_string(freq->line))};
      }
      return std::nullopt;
    }
    if (label == "START OF ANTENNA")
      return Fault{n, platform::Tr("START OF ANTENNA before END OF ANTENNA"), true};
    if (inRms) {
      inRms = label != "END OF FREQ RMS";
      continue;
    }
    if (freq != nullptr) {
      if (label == "END OF FREQUENCY") {
        if (freq->noazi.empty() && freq->rows.empty()) {
          return bad(platform::Tr("frequency %1 has no variation row", freq->code));
        }
        freq = nullptr;
        continue;
      }
      if (label == "COMMENT") continue;
      if (IsAntennaRecord(label)) {
        return bad(
            platform::Tr("%1 inside the frequency of line %2 (no END OF FREQUENCY "
                         "before it)",
                         label, std::to_string(freq->line)));
      }
      if (label == "NORTH / EAST / UP") {
        const std::optional<double> north = Number(Columns(line, 0, 10));
        const std::optional<double> east = Number(Columns(line, 10, 10));
        const std::optional<double> up = Number(Columns(line, 20, 10));
        if (!north || !east || !up)
          return bad(platform::Tr("NORTH / EAST / UP holds no three numbers"));
        freq->north = *north;
        freq->east = *east;
        freq->up = *up;
        continue;
      }
      std::vector<double> values;
      if (TrimBlanks(Columns(line, 0, kValueWidth)) == "NOAZI") {
        if (std::optional<std::string> why =
                RowValues(line, *a, platform::Tr("the NOAZI row"), &values)) {
          return bad(std::move(*why));
        }
        freq->noazi = std::move(values);
        continue;
      }
      const std::optional<double> azimuth = Number(Columns(line, 0, kValueWidth));
      if (!azimuth) {
        return bad(platform::Tr("neither a record nor a variation row of %1 numbers",
                                std::to_string(a->ZenithCount())));
      }
      if (a->dazi <= 0) {
        return bad(platform::Tr("a row of azimuth %1 where DAZI is 0 (NOAZI rows only)",
                                Degrees(*azimuth)));
      }
      if (std::optional<std::string> why = RowValues(
              line, *a, platform::Tr("the row of azimuth %1", Degrees(*azimuth)), &values)) {
        return bad(std::move(*why));
      }
      freq->azimuths.push_back(*azimuth);
      freq->rows.push_back(std::move(values));
      continue;
    }
    // The rows already read are on the grid they were read under: a grid given after them
    // would leave them shorter or longer than it.
    if ((label == "DAZI" || label == "ZEN1 / ZEN2 / DZEN") && !a->frequencies.empty()) {
      return bad(
          platform::Tr("%1 after the frequency of line %2 (one grid holds for all "
                       "frequencies of an antenna)",
                       label, std::to_string(a->frequencies.front().line)));
    }
    if (label == "TYPE / SERIAL NO") {
      a->type = std::string(TrimTrailingBlanks(TextColumns(line, 0, 20)));
      a->serial = std::string(TrimBlanks(TextColumns(line, 20, 20)));
      a->svnCode = std::string(TrimBlanks(TextColumns(line, 40, 10)));
    } else if (label == "METH / BY / # / DATE") {
      a->method = std::string(TrimBlanks(TextColumns(line, 0, 20)));
      a->agency = std::string(TrimBlanks(TextColumns(line, 20, 20)));
      a->calibrated = static_cast<int>(Number(Columns(line, 40, 6)).value_or(0));
      a->date = std::string(TrimBlanks(TextColumns(line, 50, 10)));
    } else if (label == "DAZI") {
      const std::optional<double> dazi = Number(Columns(line, 2, 6));
      if (!dazi || *dazi < 0 || *dazi > 360)
        return bad(platform::Tr("DAZI is no step of 0 to 360"));
      a->dazi = *dazi;
    } else if (label == "ZEN1 / ZEN2 / DZEN") {
      const std::optional<double> z1 = Number(Columns(line, 2, 6));
      const std::optional<double> z2 = Number(Columns(line, 8, 6));
      const std::optional<double> dz = Number(Columns(line, 14, 6));
      if (!z1 || !z2 || !dz || *dz <= 0 || *z1 < 0 || *z2 > 180 || *z2 < *z1) {
        return bad(platform::Tr("ZEN1 / ZEN2 / DZEN is no grid of equal steps"));
      }
      a->zen1 = *z1;
      a->zen2 = *z2;
      a->dzen = *dz;
      a->gridLine = n;
      if (a->ZenithCount() > kMaxZeniths)
        return bad(platform::Tr("the zenith grid has too many steps"));
      gridRead = true;
    } else if (label == "START OF FREQUENCY") {
      if (!gridRead) return bad(platform::Tr("START OF FREQUENCY before ZEN1 / ZEN2 / DZEN"));
      AntexFrequency f;
      f.code = std::string(TrimBlanks(Columns(line, 3, 3)));
      // "G 1" as the format's A1,I2 may write it is G01.
      if (f.code.size() == 3 && f.code[1] == ' ') f.code[1] = '0';
      f.line = n;
      a->frequencies.push_back(std::move(f));
      freq = &a->frequencies.back();
    } else if (label == "START OF FREQ RMS") {
      inRms = true;
    } else if (label == "VALID FROM") {
      a->validFrom = std::string(TrimTrailingBlanks(TextColumns(line, 0, 43)));
    } else if (label == "VALID UNTIL") {
      a->validUntil = std::string(TrimTrailingBlanks(TextColumns(line, 0, 43)));
    } else if (label == "SINEX CODE") {
      a->sinexCode = std::string(TrimBlanks(TextColumns(line, 0, 10)));
    } else if (label == "COMMENT") {
      a->comments.emplace_back(TrimTrailingBlanks(TextColumns(line, 0, kLabelColumn)));
    }
    // # OF FREQUENCIES is the count of the frequencies read.
  }
  return Fault{lines.Number(), "", false, true};
}

// The warning of an antenna left out.
std::string NotRead(const Fault& fault, const AntexAntenna& a) {
  const std::string line = std::to_string(fault.line);
  const std::string start = std::to_string(a.line);
  const std::string name = a.type.empty() ? "" : " (" + a.type + ")";
  if (!fault.fileEnds) {
    return platform::Tr("line %1: %2; the antenna of line %3%4 is not read", line, fault.why, start,
                        name);
  }
  // A file cut short: what matters first is that the antenna has no end.
  if (fault.why.empty()) {
    return platform::Tr(
        "line %1: the file ends inside the antenna of line %2%3, before its END "
        "OF ANTENNA; the antenna is not read",
        line, start, name);
  }
  return platform::Tr(
      "line %1: the file ends inside the antenna of line %2%3, before its END OF "
      "ANTENNA; its last line: %4; the antenna is not read",
      line, start, name, fault.why);
}

// Where the reading stands between two antennas.
enum class Between {
  kExpectingAntenna,  // after the header or an END OF ANTENNA
  kPassingOverFault,  // the rest of an antenna left out, up to its END OF ANTENNA
  kPassingOverStray,  // lines outside any antenna, already warned of, up to a START OF ANTENNA
};

}  // namespace

bool AntexAntenna::IsSatellite() const {
  if (!svnCode.empty()) return true;
  for (const char* block : {"BLOCK ", "GLONASS", "GALILEO", "BEIDOU", "QZSS", "IRNSS"}) {
    if (type.starts_with(block)) return true;
  }
  return false;
}

int AntexAntenna::ZenithCount() const {
  if (dzen <= 0) return 0;
  return static_cast<int>(std::floor((zen2 - zen1) / dzen + 1e-6)) + 1;
}

platform::Result<AntexFile> ReadAntexBytes(const std::string& path, std::string_view bytes) {
  AntexFile file;
  Lines lines(bytes);
  std::string_view line;
  if (!lines.Next(&line) || Label(line) != "ANTEX VERSION / SYST") {
    return platform::Fail(
        platform::Tr("%1: not an ANTEX file: line 1 is no ANTEX VERSION / SYST record", path));
  }
  const std::optional<double> version = Number(Columns(line, 0, 8));
  if (!version || *version < 1.0 || *version >= 2.0) {
    return platform::Fail(platform::Tr("%1: line 1: ANTEX version %2 is not read, only 1.x", path,
                                       TrimBlanks(Columns(line, 0, 8))));
  }
  const std::string_view syst = Columns(line, 20, 1);
  file.system = syst.empty() ? ' ' : syst.front();
  bool headerEnded = false;
  while (lines.Next(&line)) {
    const std::string_view label = Label(line);
    if (label == "PCV TYPE / REFANT" && !line.empty()) {
      file.pcvType = line.front();
      file.refAntenna = std::string(TrimTrailingBlanks(TextColumns(line, 20, 20)));
    }
    if (label == "END OF HEADER") {
      headerEnded = true;
      break;
    }
  }
  if (!headerEnded)
    return platform::Fail(platform::Tr("%1: not an ANTEX file: no END OF HEADER", path));

  Between state = Between::kExpectingAntenna;
  bool started = false;  // a fault's line began the next antenna
  while (started || lines.Next(&line)) {
    const std::string_view label = Label(line);
    if (!started && label != "START OF ANTENNA") {
      if (state == Between::kPassingOverFault) {
        if (label == "END OF ANTENNA") state = Between::kExpectingAntenna;
      } else if (state == Between::kExpectingAntenna && !TrimBlanks(line).empty() &&
                 label != "COMMENT") {
        // A row's columns 61-80 hold numbers, not a label.
        const bool record = IsAntennaRecord(label) || label == "END OF ANTENNA" ||
                            label == "END OF FREQUENCY" || label == "NORTH / EAST / UP";
        const std::string what = record ? std::string(label) : platform::Tr("a line");
        file.warnings.push_back({WarningKind::kAntennaNotRead,
                                 lines.Number(),
                                 {},
                                 platform::Tr("line %1: %2 outside an antenna (no START OF "
                                              "ANTENNA before it); the lines up to the next "
                                              "START OF ANTENNA are not read",
                                              std::to_string(lines.Number()), what)});
        state = Between::kPassingOverStray;
      }
      continue;
    }
    started = false;
    state = Between::kExpectingAntenna;
    AntexAntenna a;
    if (const std::optional<Fault> fault = ReadAntenna(lines, &a)) {
      file.warnings.push_back({WarningKind::kAntennaNotRead, fault->line, {}, NotRead(*fault, a)});
      // The rest of the antenna is passed over up to its END OF ANTENNA or the next START OF
      // ANTENNA.
      started = fault->restart;
      state = Between::kPassingOverFault;
      continue;
    }
    file.antennas.push_back(std::move(a));
  }
  return file;
}

platform::Result<AntexFile> ReadAntexFile(const std::string& path) {
  platform::Result<std::string> bytes = ReadImportFile(path, kMaxAntexFileBytes);
  if (!bytes) return platform::Fail(bytes.message());
  return ReadAntexBytes(path, *bytes);
}

}  // namespace importpcv
