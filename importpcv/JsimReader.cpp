#include "importpcv/JsimReader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "importpcv/ImportText.h"
#include "model/AntennaTables.h"
#include "model/FixedText.h"
#include "model/NameKey.h"
#include "platform/Cp932.h"
#include "platform/Translate.h"

namespace importpcv {

JsimLineReader::JsimLineReader(std::string_view bytes) : window_(bytes) { FindZero(); }

JsimLineReader::JsimLineReader(ImportFile& file) : file_(&file), buffer_(65536) {}

void JsimLineReader::FindZero() {
  if (window_.empty()) {
    zero_ = window_.data();
    return;
  }
  const void* zero = std::memchr(window_.data(), 0, window_.size());
  zero_ = zero ? static_cast<const char*>(zero) : window_.data() + window_.size();
}

bool JsimLineReader::Fill() {
  if (file_ == nullptr) return false;
  platform::Result<size_t> n = file_->Read(buffer_.data(), buffer_.size());
  if (!n) {
    error_ = std::move(n).error().message;
    return false;
  }
  if (*n == 0) return false;
  window_ = std::string_view(buffer_.data(), *n);
  FindZero();
  return true;
}

// The text of a line as the reader gives it: without the carriage return before its line feed,
// and only up to a zero byte; kTooLong when it holds more than 127 characters.
JsimLineReader::Status JsimLineReader::Finish(std::string_view text, const char* zero,
                                              std::string_view* line) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  if (text.size() > static_cast<size_t>(kMaxLineLength)) {
    // The whole line has been taken already: nothing of it is left to pass over.
    return TooLong(text, zero, false);
  }
  // The line buffers are C texts: a zero byte ends what the reader sees of a line.
  cut_ = zero < text.data() + text.size();
  if (cut_) text = text.substr(0, static_cast<size_t>(zero - text.data()));
  *line = text;
  return Status::kLine;
}

JsimLineReader::Status JsimLineReader::TooLong(std::string_view text, const char* zero,
                                               bool bPending) {
  const size_t head =
      std::min<size_t>({text.size(), kMaxLineLength + 1,
                        static_cast<size_t>(std::max<ptrdiff_t>(zero - text.data(), 0))});
  longHead_.assign(text.data(), head);
  longPending_ = bPending;
  done_ = true;
  return Status::kTooLong;
}

bool JsimLineReader::SkipLongLine() {
  if (!error_.empty()) return false;
  while (longPending_) {
    const size_t nl = window_.find('\n');
    if (nl != std::string_view::npos) {
      window_.remove_prefix(nl + 1);
      if (zero_ < window_.data()) FindZero();
      longPending_ = false;
    } else {
      window_ = std::string_view();
      if (!Fill()) {
        longPending_ = false;
        if (!error_.empty()) return false;  // Next goes on giving the end
      }
    }
  }
  done_ = false;
  return true;
}

JsimLineReader::Status JsimLineReader::Next(std::string_view* line) {
  if (done_) return Status::kEnd;
  if (window_.empty() && !Fill()) {
    done_ = true;
    return error_.empty() ? Status::kEnd : Status::kError;
  }
  ++lineNumber_;
  // A line of 127 characters and its carriage return; a line that does not fit is too long
  // whatever follows, so no more of it is read.
  constexpr size_t kRoom = kMaxLineLength + 2;
  // Nearly every line lies whole in the bytes at hand: it is given as a view into them.
  if (const void* found = std::memchr(window_.data(), '\n', std::min(window_.size(), kRoom + 1))) {
    const size_t nl = static_cast<size_t>(static_cast<const char*>(found) - window_.data());
    const std::string_view text = window_.substr(0, nl);
    const char* zero = zero_;
    window_.remove_prefix(nl + 1);
    if (zero_ < window_.data()) FindZero();
    return Finish(text, zero, line);
  }
  if (window_.size() > kRoom) {
    return TooLong(window_.substr(0, kRoom), zero_, true);
  }
  // The line goes on in the next piece of the file (or ends with it): put together here.
  line_.clear();
  for (;;) {
    if (window_.empty() && !Fill()) {
      if (!error_.empty()) {
        done_ = true;
        return Status::kError;
      }
      break;  // the end of the file ends the last line
    }
    const size_t nl = window_.find('\n');
    const size_t take = nl == std::string_view::npos ? window_.size() : nl;
    if (take > kRoom - line_.size()) {
      line_.append(window_.data(), std::min(take, kRoom - line_.size()));
      const size_t zero = line_.find('\0');
      return TooLong(line_,
                     zero == std::string::npos ? line_.data() + line_.size() : line_.data() + zero,
                     true);
    }
    line_.append(window_.data(), take);
    if (nl != std::string_view::npos) {
      window_.remove_prefix(nl + 1);
      break;
    }
    window_ = std::string_view();
  }
  if (!window_.empty() && zero_ < window_.data()) FindZero();
  const size_t zero = line_.find('\0');
  return Finish(
      line_, zero == std::string::npos ? line_.data() + line_.size() : line_.data() + zero, line);
}

namespace {

using model::JsimPcvRecord;

inline constexpr int kBlockLines = 8;   // a start line and at most 7 continuation lines
inline constexpr int kValueCount = 22;  // three offsets, then PCV at 0, 5, ... 90 degrees

// One block of the file: its lines, each ended by a zero byte, and the file's line number of
// each (for the warnings). Of a block of n lines, the line after the last is kept empty: an
// even count of lines reads its second half one line further, as the empty line.
struct JsimBlock {
  char lines[kBlockLines][kMaxLineLength + 1];
  int lineNumbers[kBlockLines];
};

// The text of one line of a block: up to its first zero byte.
std::string_view BlockLine(const JsimBlock& block, int i) {
  // A line past the block reads as empty (a view into the block, never a null one).
  if (i < 0 || i >= kBlockLines) return std::string_view(block.lines[0], 0);
  return model::FieldText(block.lines[i], kMaxLineLength + 1);
}

// Columns [begin, begin + width) of a line (counted from 0), as far as the line reaches.
std::string_view Columns(std::string_view line, size_t begin, size_t width) {
  // An empty view into the line rather than a default one, whose data is no pointer at all.
  return line.substr(std::min(begin, line.size()), width);
}

// A start line begins with a byte above 32 taken as a signed 8-bit number: a printable ASCII
// character other than the blank.
bool IsStartLine(std::string_view line) {
  return !line.empty() && static_cast<signed char>(line[0]) > 32;
}

bool IsColumnDefinition(std::string_view startLine) {
  return startLine.substr(0, 10) == "ANTENNA ID";
}

enum class Title { kNone, kL1Offset, kL1Phase, kElevation, kL2Offset, kL2Phase };

// The title that begins at column 64 of a line, tested in this order.
Title TitleOf(std::string_view line) {
  if (line.size() < 63) return Title::kNone;
  const std::string_view rest = line.substr(63);
  static constexpr std::pair<std::string_view, Title> kTitles[] = {
      {"L1 Offset (mm)", Title::kL1Offset},  {"L1 Phase at", Title::kL1Phase},
      {"Elevation (mm)", Title::kElevation}, {"L2 Offset (mm)", Title::kL2Offset},
      {"L2 Phase at", Title::kL2Phase},
  };
  for (const auto& [text, title] : kTitles) {
    if (rest.substr(0, text.size()) == text) return title;
  }
  return Title::kNone;
}

// The map entry of a bracketed column name: 0, 1, 2 for the offsets, 3 + e / 5 for an
// elevation e. Names are read whole, however long. A number outside -4 to 94 would land
// outside the variations (or, from -19 to -5, on an offset), so its column is ignored.
int32_t EntryValue(const std::string& name) {
  if (name.rfind("north", 0) == 0) return 0;
  if (name.rfind("east", 0) == 0) return 1;
  if (name.rfind("up", 0) == 0) return 2;
  const int64_t e = ReadWholeNumber(name);
  if (e < -4 || e > 94) return kIgnoredColumn;
  return static_cast<int32_t>(e / 5 + 3);
}

// The warnings of one read, each text made once, whole: a file of repeated entries gives one
// for nearly every entry.
struct JsimWarnings {
  std::string path;
  std::vector<ImportWarning> list;
  // The duplicate-name text in the user's language, looked up once for the read.
  const char* duplicateText = platform::TranslatedText(
      N_("%1: line %2: the entry name %3 is given again (first at line %4); both are read"));

  // A warning of the line: text a marked text whose %1 is the file, %2 the line, %3 ... args.
  template <class... Args>
  void Add(WarningKind kind, int lineNumber, const char* text, const Args&... args) {
    list.push_back({kind, lineNumber, {}, platform::Tr(text, path, Number(lineNumber), args...)});
  }
  void AddDuplicate(int lineNumber, std::string_view name, int firstLine) {
    list.push_back({WarningKind::kDuplicateName,
                    lineNumber,
                    {},
                    platform::SubstituteArguments(
                        duplicateText, {path, Number(lineNumber), name, Number(firstLine)})});
  }
  static std::string Number(int n) { return std::to_string(n); }
};

template <class... Args>
void WarnTo(JsimWarnings* warnings, WarningKind kind, int lineNumber, const char* text,
            const Args&... args) {
  if (warnings) warnings->Add(kind, lineNumber, text, args...);
}

// A CP932 name as UTF-8: nearly every name is ASCII, which is both, and needs no copy.
std::string_view NameText(std::string_view cp932, std::string* converted) {
  for (const char c : cp932) {
    if (static_cast<unsigned char>(c) >= 0x80) return *converted = platform::Cp932ToUtf8(cp932);
  }
  return cp932;
}

// The block being collected while the lines are read.
struct Collector {
  JsimBlock block = {};
  int n = 0;

  void Start(std::string_view line, int lineNumber) {
    n = 0;
    Append(line, lineNumber);
  }
  void Append(std::string_view line, int lineNumber) {
    // A line holds at most kMaxLineLength bytes, so its zero byte always fits.
    std::memcpy(block.lines[n], line.data(), line.size());
    block.lines[n][line.size()] = '\0';
    block.lineNumbers[n] = lineNumber;
    ++n;
    if (n < kBlockLines) block.lines[n][0] = '\0';
  }
};

// Reads line 1 into header (see JsimFile::header). Returns 1 when the line held all three
// keys. Returns 0 when the line cannot be read (empty file, line too long, a read error) or
// lacks a key; *why then says which (UTF-8, without the file name; a read error's text as
// JsimLineReader::Error gives it).
int ReadJsimHeader(JsimLineReader& lines, model::VersionSlot& header, std::string* why) {
  std::string_view line;
  const JsimLineReader::Status status = lines.Next(&line);
  if (status != JsimLineReader::Status::kLine) {
    if (why) {
      *why =
          status == JsimLineReader::Status::kEnd ? platform::Tr("the file is empty")
          : status == JsimLineReader::Status::kError
              ? lines.Error()
              : platform::Tr("line 1 is longer than %1 characters", std::to_string(kMaxLineLength));
    }
    return 0;
  }
  model::VersionSlot& slot = header;
  std::memset(slot.name, 0, sizeof slot.name);
  std::memset(slot.version, 0, sizeof slot.version);
  slot.kind = static_cast<int16_t>(model::kSlotJsim);

  struct Key {
    std::string_view text;
    char* target;
    size_t area;  // bytes cleared before a value is copied, its zero included
    size_t max;   // characters taken at most
  };
  const Key keys[] = {
      {"FILE=", slot.name, sizeof slot.name, 64},
      {"VERSION=", slot.version, 6, 5},
      {"LAST_UPDATE=", slot.version + 6, 9, 8},
  };
  bool found[3] = {};
  for (size_t pos = 0; pos < line.size(); ++pos) {
    // Positions inside a value are tested too: a key found again later overwrites the value.
    for (size_t k = 0; k < 3; ++k) {
      if (line.substr(pos, keys[k].text.size()) != keys[k].text) continue;
      std::string_view value = line.substr(pos + keys[k].text.size());
      value = value.substr(0, std::min(value.find(' '), keys[k].max));
      std::memset(keys[k].target, 0, keys[k].area);
      std::memcpy(keys[k].target, value.data(), value.size());
      found[k] = true;
      break;
    }
  }
  if (found[0] && found[1] && found[2]) return 1;
  if (why) {
    std::string missing;
    for (size_t k = 0; k < 3; ++k) {
      if (found[k]) continue;
      if (!missing.empty()) missing += ", ";
      missing += keys[k].text;
    }
    *why = platform::Tr("not a JSIM_ANT file: line 1 lacks %1", missing);
  }
  return 0;
}

// Reads the bracketed column names of the title lines among the n lines of a
// column-definition block into file's column maps. Warnings (naming the line) go to warnings.
void ReadColumnTitles(const JsimBlock& block, int n, JsimFile& file, JsimWarnings* warnings) {
  int32_t* map = file.l1Columns;
  int* defined = &file.l1Defined;
  int column = 0;  // the next column of the current frequency, counted from 0
  // The name is one buffer for the whole block, cleared only by a '[': every ']' defines a
  // column, a stray one with the name last opened (or an empty name before any '[').
  std::string name;
  bool open = false;
  for (int i = 0; i < n && i < kBlockLines; ++i) {
    const std::string_view line = BlockLine(block, i);
    const Title title = TitleOf(line);
    if (title == Title::kNone) continue;
    if (title == Title::kL2Offset) {
      map = file.l2Columns;
      defined = &file.l2Defined;
      column = 0;
    }
    for (const char c : line) {
      if (c == ' ') continue;
      if (c == '[') {
        name.clear();
        open = true;
      } else if (c == ']') {
        open = false;
        if (column >= kColumnCount) {
          WarnTo(warnings, WarningKind::kColumnIgnored, block.lineNumbers[i],
                 N_("%1: line %2: the column [%3] is beyond the %4 columns of a frequency; "
                    "ignored"),
                 platform::Cp932ToUtf8(name), std::to_string(kColumnCount));
        } else {
          const int32_t value = EntryValue(name);
          if (value == kIgnoredColumn) {
            WarnTo(warnings, WarningKind::kColumnIgnored, block.lineNumbers[i],
                   N_("%1: line %2: the column [%3] names no elevation from 0 to 90 degrees; its "
                      "numbers are ignored"),
                   platform::Cp932ToUtf8(name));
          }
          map[column] = value;
        }
        ++column;
        *defined = std::max(*defined, std::min(column, kColumnCount));
      } else if (open) {
        name.push_back(c);
      }
    }
  }
}

// What the value lines of one frequency gave besides their numbers: how many numbers there
// were, and the first of the fields that were no number (a view into the block).
struct ValueScan {
  int numbers = 0;
  int notNumbers = 0;
  int firstBadLine = 0;
  std::string_view firstBad;
  double firstBadValue = 0.0;
};

// Stores the numbers of count lines of block from line first (counted from 1; lines past the
// block read as empty) into the kValueCount doubles at target (packed, as the record holds
// them) through map: the k-th number goes to the double map[k - 1]. Numbers beyond the 25
// columns are dropped; scan counts them all.
void ReadValueLines(const JsimBlock& block, int count, int first,
                    const int32_t (&map)[kColumnCount], char* target, ValueScan& scan) {
  int k = 1;
  for (int line = first; line < first + count; ++line) {
    std::string_view text = BlockLine(block, line - 1);
    // One walk along the line: blanks skipped, each number read where it starts, up to the
    // blank after it. Numbers are read whole, however long their text.
    for (;;) {
      size_t begin = 0;
      while (begin < text.size() && text[begin] == ' ') ++begin;
      if (begin == text.size()) break;
      text.remove_prefix(begin);
      size_t length = 0;
      bool wellFormed = true;
      const double value = ReadDecimalField(text, &length, &wellFormed);
      if (!wellFormed) {
        if (scan.notNumbers++ == 0) {
          scan.firstBadLine = block.lineNumbers[line - 1];
          scan.firstBad = text.substr(0, length);
          scan.firstBadValue = value;
        }
      }
      text.remove_prefix(length);
      if (k <= kColumnCount) {
        const int32_t index = map[k - 1];
        if (index >= 0 && index < kValueCount) {
          std::memcpy(target + static_cast<size_t>(index) * sizeof value, &value, sizeof value);
        }
      }
      ++k;
    }
  }
  scan.numbers = k - 1;
}

// Plausible bounds of what an entry holds, in millimetres.
constexpr double kMaxOffset = 300.0;
constexpr double kMaxVariation = 50.0;

// The name of value index i of a frequency: "north offset", ..., "variation at 45 degrees".
std::string ValueName(int i) {
  static constexpr const char* kOffsets[] = {N_("north offset"), N_("east offset"),
                                             N_("up offset")};
  if (i < 3) return platform::Tr(kOffsets[i]);
  return platform::Tr("variation at %1 degrees", std::to_string((i - 3) * 5));
}

std::string Millimetres(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.1f mm", v);
  return text;
}

// Warns about an entry's values beyond the plausible bounds: the first of them, and how many
// more there are.
void CheckBounds(const JsimPcvRecord& entry, const JsimBlock& block, JsimWarnings* warnings) {
  double values[2][kValueCount];
  std::memcpy(values[0], reinterpret_cast<const char*>(&entry) + offsetof(JsimPcvRecord, l1),
              sizeof values[0]);
  std::memcpy(values[1], reinterpret_cast<const char*>(&entry) + offsetof(JsimPcvRecord, l2),
              sizeof values[1]);
  // Counted without a branch per value: nearly every entry has none beyond.
  int beyond = 0;
  for (const auto& frequency : values) {
    for (int i = 0; i < 3; ++i) beyond += std::fabs(frequency[i]) > kMaxOffset;
    for (int i = 3; i < kValueCount; ++i) beyond += std::fabs(frequency[i]) > kMaxVariation;
  }
  if (beyond == 0) return;
  std::string first;
  for (int f = 0; f < 2 && first.empty(); ++f) {
    for (int i = 0; i < kValueCount; ++i) {
      const double bound = i < 3 ? kMaxOffset : kMaxVariation;
      if (!(std::fabs(values[f][i]) > bound)) continue;
      first = platform::Tr("%1 %2 %3 is beyond %4", f == 0 ? "L1" : "L2", ValueName(i),
                           Millimetres(values[f][i]), Millimetres(bound));
      break;
    }
  }
  const std::string name = platform::Cp932ToUtf8(model::FieldText(entry.jsimName));
  if (beyond == 1) {
    WarnTo(warnings, WarningKind::kImplausible, block.lineNumbers[0],
           N_("%1: line %2: the entry %3: its %4; read as it stands"), name, first);
  } else {
    WarnTo(warnings, WarningKind::kImplausible, block.lineNumbers[0],
           N_("%1: line %2: the entry %3: its %4 (and %5 more values beyond bounds); read as it "
              "stands"),
           name, first, std::to_string(beyond - 1));
  }
}

// Appends to file's entries the entry of an entry block of n lines: the fields of its start
// line, the numbers of its value lines through the column maps.
static_assert(std::is_trivially_default_constructible_v<JsimPcvRecord>,
              "a value-initialised entry is all zero bytes");

void AddJsimEntry(const JsimBlock& block, int n, JsimFile& file, JsimWarnings* warnings) {
  // Made in its place in the table, all bytes zero as ZeroRecord makes records
  // (value-initialised, which for a record is all zeros).
  const uint32_t serial = static_cast<uint32_t>(file.entries.size() + 1);
  JsimPcvRecord& entry = file.entries.emplace_back();
  entry.serial = serial;
  const std::string_view start = BlockLine(block, 0);
  model::SetFieldText(entry.jsimName, TrimTrailingBlanks(Columns(start, 0, 20)));
  model::SetFieldText(entry.makerCode, TrimTrailingBlanks(Columns(start, 20, 3)));
  model::SetFieldText(entry.description, TrimTrailingBlanks(Columns(start, 24, 37)));
  model::SetFieldText(entry.sourceCode, TrimTrailingBlanks(Columns(start, 62, 3)));
  // Only the low 8 bits of the number are kept, as the field has always held it.
  entry.number =
      static_cast<uint8_t>(ReadWholeNumber(TrimTrailingBlanks(Columns(start, 67, 3))) & 0xFF);
  model::SetFieldText(entry.version, TrimTrailingBlanks(Columns(start, 72, 8)));

  // Stored byte-wise: the record's doubles are packed.
  const int h = n / 2;
  ValueScan l1;
  ValueScan l2;
  ReadValueLines(block, h, 2, file.l1Columns,
                 reinterpret_cast<char*>(&entry) + offsetof(JsimPcvRecord, l1), l1);
  ReadValueLines(block, h, h + 2, file.l2Columns,
                 reinterpret_cast<char*>(&entry) + offsetof(JsimPcvRecord, l2), l2);
  if (warnings == nullptr) return;
  const int dropped =
      std::max(0, l1.numbers - kColumnCount) + std::max(0, l2.numbers - kColumnCount);
  const bool fewer = l1.numbers < file.l1Defined || l2.numbers < file.l2Defined;
  const auto name = [&] { return platform::Cp932ToUtf8(model::FieldText(entry.jsimName)); };
  if (fewer) {
    WarnTo(warnings, WarningKind::kFewerNumbers, block.lineNumbers[0],
           N_("%1: line %2: the entry %3 has %4 of the %5 numbers its L1 columns define and %6 of "
              "the %7 of L2; the missing ones stay 0"),
           name(), std::to_string(l1.numbers), std::to_string(file.l1Defined),
           std::to_string(l2.numbers), std::to_string(file.l2Defined));
  }
  for (const ValueScan* scan : {&l1, &l2}) {
    if (scan->notNumbers == 0) continue;
    char value[40];
    std::snprintf(value, sizeof value, "%g", scan->firstBadValue);
    if (scan->notNumbers == 1) {
      WarnTo(warnings, WarningKind::kNotANumber, scan->firstBadLine,
             N_("%1: line %2: the entry %3: \"%4\" stands where a number should; read as %5"),
             name(), platform::Cp932ToUtf8(scan->firstBad), value);
    } else {
      WarnTo(warnings, WarningKind::kNotANumber, scan->firstBadLine,
             N_("%1: line %2: the entry %3: \"%4\" stands where a number should; read as %5 "
                "(and %6 more on its %7 lines)"),
             name(), platform::Cp932ToUtf8(scan->firstBad), value,
             std::to_string(scan->notNumbers - 1), scan == &l1 ? "L1" : "L2");
    }
  }
  CheckBounds(entry, block, warnings);
  if (dropped > 0) {
    WarnTo(warnings, WarningKind::kNumbersDropped, block.lineNumbers[0],
           N_("%1: line %2: the entry %3 has %4 number(s) beyond the %5 columns of a frequency; "
              "dropped"),
           name(), std::to_string(dropped), std::to_string(kColumnCount));
  }
}

// Looks through the rest of a file whose reading stopped at a line too long, from that line on,
// for the start lines of entry blocks, and counts them into read. Only the kind of each line is
// looked at; nothing of it is kept. False when the file could not be read to its end.
bool CountEntriesNotRead(JsimLineReader& lines, JsimFile& read) {
  const auto look = [&read](std::string_view line, int number) {
    if (!IsStartLine(line) || IsColumnDefinition(line)) return;
    if (read.entriesNotRead++ == 0) read.firstEntryNotRead = number;
  };
  for (;;) {
    look(lines.LongLineHead(), lines.LineNumber());
    if (!lines.SkipLongLine()) return false;
    std::string_view line;
    JsimLineReader::Status status;
    while ((status = lines.Next(&line)) == JsimLineReader::Status::kLine) {
      look(line, lines.LineNumber());
    }
    if (status == JsimLineReader::Status::kEnd) return true;
    if (status == JsimLineReader::Status::kError) return false;
  }
}

}  // namespace

platform::Result<JsimFile> ReadJsimLines(const std::string& path, JsimLineReader& lines) {
  JsimFile read;
  std::string why;
  if (ReadJsimHeader(lines, read.header, &why) == 0) {
    // A read error's text names the file already.
    return platform::Fail(lines.Error().empty() ? platform::Tr("%1: %2", path, why) : why);
  }

  JsimWarnings warnings{path, {}};
  Collector c;
  bool collecting = false;
  int droppedFrom = 0;  // first of a run of dropped continuation lines
  int droppedCount = 0;
  const auto flushDropped = [&] {
    if (droppedCount == 0) return;
    if (droppedCount == 1) {
      warnings.Add(WarningKind::kLinesNotRead, droppedFrom,
                   N_("%1: line %2: continuation lines beyond the 7 of a block, or before the "
                      "first block; not read"));
    } else {
      warnings.Add(WarningKind::kLinesNotRead, droppedFrom,
                   N_("%1: lines %2 to %3: continuation lines beyond the 7 of a block, or before "
                      "the first block; not read"),
                   std::to_string(droppedFrom + droppedCount - 1));
    }
    droppedCount = 0;
  };
  // The line where each entry name was first given.
  std::unordered_map<model::Name20Key, int, model::Name20KeyHash> firstOfName;
  const auto finishBlock = [&] {
    if (!collecting) return;
    if (IsColumnDefinition(BlockLine(c.block, 0))) {
      ReadColumnTitles(c.block, c.n, read, &warnings);
      return;
    }
    AddJsimEntry(c.block, c.n, read, &warnings);
    const JsimPcvRecord& entry = read.entries.back();
    const auto [at, added] =
        firstOfName.try_emplace(model::Name20Key(entry.jsimName), c.block.lineNumbers[0]);
    if (!added) {
      std::string converted;
      warnings.AddDuplicate(c.block.lineNumbers[0],
                            NameText(model::FieldText(entry.jsimName), &converted), at->second);
    }
  };
  for (;;) {
    std::string_view line;
    const JsimLineReader::Status status = lines.Next(&line);
    if (status == JsimLineReader::Status::kEnd) break;
    if (status == JsimLineReader::Status::kError) {
      // Half a file is no file.
      return platform::Fail(lines.Error());
    }
    if (status == JsimLineReader::Status::kTooLong) {
      // Reading ends here as at the end of the file, but the lines not read are reported, and
      // the entries among them counted, so that the import can refuse to drop them unread.
      read.stoppedAtLine = lines.LineNumber();
      if (!CountEntriesNotRead(lines, read)) return platform::Fail(lines.Error());
      break;
    }
    if (lines.LineCut()) {
      WarnTo(&warnings, WarningKind::kLineCut, lines.LineNumber(),
             N_("%1: line %2: the line holds a zero byte; what follows it is not read"));
    }
    if (line.empty()) continue;
    if (IsStartLine(line)) {
      flushDropped();
      finishBlock();
      c.Start(line, lines.LineNumber());
      collecting = true;
    } else if (collecting && c.n < kBlockLines) {
      c.Append(line, lines.LineNumber());
    } else {
      if (droppedCount == 0) droppedFrom = lines.LineNumber();
      ++droppedCount;
    }
  }
  flushDropped();
  finishBlock();

  read.warnings = std::move(warnings.list);
  if (read.stoppedAtLine > 0) {
    read.warnings.push_back(
        {WarningKind::kOther,
         read.stoppedAtLine,
         {},
         platform::Tr("%1: reading stopped at line %2, which is longer than %3 "
                      "characters; it and the lines after it were not read",
                      path, std::to_string(read.stoppedAtLine), std::to_string(kMaxLineLength))});
  }
  return read;
}

platform::Result<JsimFile> ReadJsimFile(const std::string& path) {
  ImportFile input;
  if (platform::Result<> opened = input.Open(path, kMaxJsimFileBytes); !opened) {
    return std::move(opened).error();
  }
  JsimLineReader lines(input);
  return ReadJsimLines(path, lines);
}

platform::Result<JsimFile> ReadJsimBytes(const std::string& path, std::string_view bytes) {
  JsimLineReader lines(bytes);
  return ReadJsimLines(path, lines);
}

}  // namespace importpcv
