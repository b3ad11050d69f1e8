// One warning of an import, with its kind and where in the file it points, so that a list of
// thousands of warnings of one kind (every entry of a file once the type numbers have run out)
// can be shown as a few in full and a count, while the report keeps every one of them.
#pragma once

#include <string>
#include <vector>

namespace importpcv {

// What a warning is about. kOther is said a few times at most for a file; the others can be
// said once per entry, block or section, thousands of times.
enum class WarningKind {
  kOther,
  kNoTypeNumber,      // an entry got no antenna: every type number of its range is in use
  kLinesNotRead,      // continuation lines beyond the 7 of a block, or before the first block
  kNumbersDropped,    // an entry's numbers beyond the columns of a frequency
  kColumnIgnored,     // a column definition beyond the columns of a frequency, or of no elevation
  kSectionSkipped,    // an antenna section without Type or RINEXName, or with a bad Type
  kValueCut,          // a value cut to the length of its field
  kValueOutOfRange,   // a number outside its field's range, the field left unchanged
  kFewerNumbers,      // an entry or value with fewer numbers than its columns define
  kNotANumber,        // text where a number stands, read as the leading number it holds or 0
  kDuplicateName,     // an entry name, section or key given again
  kLineCut,           // a line cut short at a zero byte, a value cut at the key buffer's end
  kLineSkipped,       // a line of an update file that is neither a section nor a key
  kImplausible,       // an offset beyond 300 mm or a variation beyond 50 mm, read as it stands
  kAntennaNotRead,    // an ANTEX antenna left out: a record unreadable, no G01 or G02, a repeat
  kAzimuthAveraged,   // an ANTEX antenna's azimuth rows averaged per zenith: it has no NOAZI
  kAzimuthLeftOut,    // an ANTEX antenna's NOAZI rows taken, its azimuth rows left out
  kGridInterpolated,  // an ANTEX antenna's zenith grid put onto 5-degree steps
};

struct ImportWarning {
  WarningKind kind = WarningKind::kOther;
  int line = 0;       // the line of the file it names (the first of a run); 0 when none
  std::string place;  // when it names no line: the entry's name or "[SECTION]", UTF-8
  std::string text;   // the whole warning, UTF-8, naming the file and the line or section

  bool operator==(const ImportWarning&) const = default;
};

// A kind said more than this many times is shown summarised (ShownWarnings).
inline constexpr size_t kWarningsInFull = 10;
// How many of a summarised kind are shown in full, and how many places the count names.
inline constexpr size_t kSummarisedInFull = 3;
inline constexpr size_t kPlacesNamed = 5;

// The texts of the warnings, in order.
std::vector<std::string> WarningTexts(const std::vector<ImportWarning>& warnings);

// The warnings as they are shown to the user, one text each, in order: every warning of a kind
// said at most kWarningsInFull times in full; of a kind said more often the first
// kSummarisedInFull in full, then in their place one line counting the others and naming the
// lines (or entries, or sections) of the first kPlacesNamed of them ("... and 117,149 more
// entries given no antenna: ... (entries A, B, C, ...)"). kOther is never summarised.
std::vector<std::string> ShownWarnings(const std::vector<ImportWarning>& warnings);

}  // namespace importpcv
