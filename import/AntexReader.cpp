#include "import/AntexReader.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

#include "import/ImportFile.h"
#include "import/ImportText.h"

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
  explicit Lines(std::string_view bytes) : m_rest(bytes) {}
  bool Next(std::string_view* line) {
    if (m_rest.empty()) return false;
    const size_t end = m_rest.find('\n');
    *line = m_rest.substr(0, end);
    m_rest.remove_prefix(end == std::string_view::npos ? m_rest.size() : end + 1);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    ++m_nLine;
    return true;
  }
  int Number() const { return m_nLine; }

 private:
  std::string_view m_rest;
  int m_nLine = 0;
};

// Why an antenna is left out, and where.
struct Fault {
  int line;
  std::string why;
  bool restart = false;  // the fault's line is the START OF ANTENNA of the next antenna
};

// Reads the values of a row from column first on, count fields of 8 columns.
bool RowValues(std::string_view line, size_t first, int count, std::vector<double>* values) {
  values->clear();
  for (int z = 0; z < count; ++z) {
    const std::optional<double> v = Number(Columns(line, first + z * kValueWidth, kValueWidth));
    if (!v) return false;
    values->push_back(*v);
  }
  return true;
}

// Reads one antenna, its START OF ANTENNA just read; stops after its END OF ANTENNA. A fault
// leaves the rest of the antenna to be passed over by the caller.
std::optional<Fault> ReadAntenna(Lines& lines, AntexAntenna* a) {
  a->line = lines.Number();
  AntexFrequency* freq = nullptr;
  bool inRms = false;
  bool gridRead = false;
  std::string_view line;
  while (lines.Next(&line)) {
    const int n = lines.Number();
    const std::string_view label = Label(line);
    if (label == "END OF ANTENNA") {
      if (freq != nullptr) return Fault{n, "END OF ANTENNA inside a frequency"};
      return std::nullopt;
    }
    if (label == "START OF ANTENNA")
      return Fault{n, "START OF ANTENNA before END OF ANTENNA", true};
    if (inRms) {
      inRms = label != "END OF FREQ RMS";
      continue;
    }
    if (freq != nullptr) {
      if (label == "END OF FREQUENCY") {
        if (static_cast<int>(freq->noazi.size()) != a->ZenithCount() && freq->rows.empty()) {
          return Fault{n, "frequency " + freq->code + " has no variation row"};
        }
        freq = nullptr;
        continue;
      }
      if (label == "NORTH / EAST / UP") {
        const std::optional<double> north = Number(Columns(line, 0, 10));
        const std::optional<double> east = Number(Columns(line, 10, 10));
        const std::optional<double> up = Number(Columns(line, 20, 10));
        if (!north || !east || !up) return Fault{n, "NORTH / EAST / UP holds no three numbers"};
        freq->north = *north;
        freq->east = *east;
        freq->up = *up;
        continue;
      }
      std::vector<double> values;
      if (TrimBlanks(Columns(line, 0, kValueWidth)) == "NOAZI") {
        if (!RowValues(line, kValueWidth, a->ZenithCount(), &values)) {
          return Fault{n, "the NOAZI row does not hold " + std::to_string(a->ZenithCount()) +
                              " numbers of 8 columns"};
        }
        freq->noazi = std::move(values);
        continue;
      }
      const std::optional<double> azimuth = Number(Columns(line, 0, kValueWidth));
      if (!azimuth || a->dazi <= 0 || !RowValues(line, kValueWidth, a->ZenithCount(), &values)) {
        return Fault{n, "neither a record nor a variation row of " +
                            std::to_string(a->ZenithCount()) + " numbers"};
      }
      freq->azimuths.push_back(*azimuth);
      freq->rows.push_back(std::move(values));
      continue;
    }
    if (label == "TYPE / SERIAL NO") {
      a->type = std::string(TrimTrailingBlanks(Columns(line, 0, 20)));
      a->serial = std::string(TrimBlanks(Columns(line, 20, 20)));
      a->svnCode = std::string(TrimBlanks(Columns(line, 40, 10)));
    } else if (label == "METH / BY / # / DATE") {
      a->method = std::string(TrimBlanks(Columns(line, 0, 20)));
      a->agency = std::string(TrimBlanks(Columns(line, 20, 20)));
      a->calibrated = static_cast<int>(Number(Columns(line, 40, 6)).value_or(0));
      a->date = std::string(TrimBlanks(Columns(line, 50, 10)));
    } else if (label == "DAZI") {
      const std::optional<double> dazi = Number(Columns(line, 2, 6));
      if (!dazi || *dazi < 0 || *dazi > 360) return Fault{n, "DAZI is no step of 0 to 360"};
      a->dazi = *dazi;
    } else if (label == "ZEN1 / ZEN2 / DZEN") {
      const std::optional<double> z1 = Number(Columns(line, 2, 6));
      const std::optional<double> z2 = Number(Columns(line, 8, 6));
      const std::optional<double> dz = Number(Columns(line, 14, 6));
      if (!z1 || !z2 || !dz || *dz <= 0 || *z1 < 0 || *z2 > 180 || *z2 < *z1) {
        return Fault{n, "ZEN1 / ZEN2 / DZEN is no grid of equal steps"};
      }
      a->zen1 = *z1;
      a->zen2 = *z2;
      a->dzen = *dz;
      if (a->ZenithCount() > kMaxZeniths) return Fault{n, "the zenith grid has too many steps"};
      gridRead = true;
    } else if (label == "START OF FREQUENCY") {
      if (!gridRead) return Fault{n, "START OF FREQUENCY before ZEN1 / ZEN2 / DZEN"};
      AntexFrequency f;
      f.code = std::string(TrimBlanks(Columns(line, 3, 3)));
      // "G 1" as the format's A1,I2 may write it is G01.
      if (f.code.size() == 3 && f.code[1] == ' ') f.code[1] = '0';
      f.line = n;
      a->frequencies.push_back(std::move(f));
      freq = &a->frequencies.back();
    } else if (label == "START OF FREQ RMS") {
      inRms = true;
    }
    // Other records (# OF FREQUENCIES, VALID FROM / UNTIL, SINEX CODE, COMMENT) say nothing
    // the tables hold.
  }
  return Fault{lines.Number(), "the file ends before END OF ANTENNA"};
}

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
    return platform::Fail(path + ": not an ANTEX file: line 1 is no ANTEX VERSION / SYST record");
  }
  const std::optional<double> version = Number(Columns(line, 0, 8));
  if (!version || *version < 1.0 || *version >= 2.0) {
    return platform::Fail(path + ": line 1: ANTEX version " +
                          std::string(TrimBlanks(Columns(line, 0, 8))) + " is not read, only 1.x");
  }
  const std::string_view syst = Columns(line, 20, 1);
  file.system = syst.empty() ? ' ' : syst.front();
  bool headerEnded = false;
  while (lines.Next(&line)) {
    const std::string_view label = Label(line);
    if (label == "PCV TYPE / REFANT" && !line.empty()) file.pcvType = line.front();
    if (label == "END OF HEADER") {
      headerEnded = true;
      break;
    }
  }
  if (!headerEnded) return platform::Fail(path + ": not an ANTEX file: no END OF HEADER");

  bool started = false;  // a fault's line began the next antenna
  while (started || lines.Next(&line)) {
    if (!started && Label(line) != "START OF ANTENNA") continue;
    started = false;
    AntexAntenna a;
    if (const std::optional<Fault> fault = ReadAntenna(lines, &a)) {
      const std::string name = a.type.empty() ? "" : " (" + a.type + ")";
      file.warnings.push_back({WarningKind::kAntennaNotRead,
                               fault->line,
                               {},
                               "line " + std::to_string(fault->line) + ": " + fault->why +
                                   "; the antenna of line " + std::to_string(a.line) + name +
                                   " is not read"});
      // The rest of the antenna is passed over up to the next START OF ANTENNA.
      started = fault->restart;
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
