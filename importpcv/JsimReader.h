// The reader of phase-characteristic files (JSIM_ANT.001): turns the file's bytes into a
// JsimFile value (its header, column maps, entries and warnings) and touches no table; the
// import puts that value into the tables and merges it into the antennas.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "importpcv/ImportFile.h"
#include "importpcv/ImportWarning.h"
#include "model/Records.h"
#include "platform/Result.h"

namespace importpcv {

inline constexpr int kMaxLineLength = 127;  // characters a line of the file may hold

// Columns one frequency of a phase-characteristic file can define.
inline constexpr int kColumnCount = 25;
// A map entry of a column whose numbers are dropped: its bracketed number names no elevation
// from 0 to 90 degrees (only -4 to 94 round to one).
inline constexpr int32_t kIgnoredColumn = -1;

// What one phase-characteristic file holds, as read; nothing of it is in a table yet.
struct JsimFile {
  // Slot 3 as line 1 gives it: kind 3, the FILE= value as name, the VERSION= value in bytes
  // 0-5 and the LAST_UPDATE= value in bytes 6-14 of version.
  model::VersionSlot header = {};
  // The column maps that the last column-definition block left: entry c is the index into
  // JsimPcvRecord.l1 / l2 (0-21) that column c + 1 fills, or kIgnoredColumn.
  int32_t l1Columns[kColumnCount] = {};
  int32_t l2Columns[kColumnCount] = {};
  // How many columns of each frequency the column-definition blocks defined (the most any of
  // them did): an entry is expected to give that many numbers.
  int l1Defined = 0;
  int l2Defined = 0;
  // The entries in file order, numbered (serial) from 1, without export marks.
  std::vector<model::JsimPcvRecord> entries;
  // Each naming the file and the line; the one saying where reading stopped is last.
  std::vector<ImportWarning> warnings;
  int stoppedAtLine = 0;  // a line too long to read ended the reading here; 0 when none did
  // The entries that the rest of the file holds past the stop and that were therefore not
  // read: the start lines of entry blocks from stoppedAtLine on (that line included); 0 when
  // reading did not stop. An import that took the file would remove them from the tables.
  int entriesNotRead = 0;
  int firstEntryNotRead = 0;  // the line of the first of them; 0 when there is none
};

// The lines of a file, from its content in memory or from an opened import file read in
// pieces, as the text-mode reading of the file sees them: a line ends at a line feed or at the
// end of the file (a last line without its line feed is a line like any other); a carriage
// return before the line feed, or at the very end, is no part of it; a zero byte ends the
// line's text. No more than a line's worth of the file is held at a time, so that a file
// without line feeds ends at its first 129 bytes.
class JsimLineReader {
 public:
  enum class Status { kLine, kEnd, kTooLong, kError };
  // Lines of bytes, which must live while the reader does.
  explicit JsimLineReader(std::string_view bytes);
  // Lines of an opened file, which must stay open while the reader lives.
  explicit JsimLineReader(ImportFile& file);

  // kLine with *line viewing the next line (valid until the next call); kEnd after the last
  // line; kTooLong for a line of more than 127 characters, which ends the reading (every later
  // call gives kEnd, unless SkipLongLine goes on past it); kError when the file could not be
  // read further (Error() says why; every later call gives kEnd).
  Status Next(std::string_view* line);
  // After Next gave kTooLong: the start of that line, up to 128 bytes and never past a zero
  // byte, enough to tell what kind of line it is. Empty before any line was too long.
  std::string_view LongLineHead() const { return longHead_; }
  // After Next gave kTooLong: passes over the rest of that line, so that Next gives the lines
  // after it, numbered on, for a look at what the reading left. False when the file could not
  // be read further (Error() says why; Next then gives kEnd).
  bool SkipLongLine();
  // The number, counted from 1, of the line that the last Next gave or stopped at.
  int LineNumber() const { return lineNumber_; }
  // Whether the line that the last Next gave was cut short at a zero byte.
  bool LineCut() const { return cut_; }
  // Why the last Next gave kError ("cannot read PATH: cause"); empty when it did not.
  const std::string& Error() const { return error_; }

 private:
  // Makes window_ hold further bytes of the file; false at its end or on an error.
  bool Fill();
  // Points zero_ at the first zero byte of window_, or at its end when it has none.
  void FindZero();
  Status Finish(std::string_view text, const char* zero, std::string_view* line);
  // Ends the reading at a line too long, whose first bytes text views (zero: its first zero
  // byte, or past what text views); bPending when the rest of it is still to come.
  Status TooLong(std::string_view text, const char* zero, bool bPending);

  ImportFile* file_ = nullptr;
  std::vector<char> buffer_;  // the piece of the file that window_ views
  std::string_view window_;   // bytes not yet taken
  // The first zero byte of window_ or after it in the same piece, or the piece's end: found
  // once per piece instead of once per line.
  const char* zero_ = nullptr;
  std::string line_;  // the line being put together
  std::string error_;
  std::string longHead_;  // the start of the line that was too long
  // The rest of that line, up to its line feed, is still to come in the file.
  bool longPending_ = false;
  bool done_ = false;
  bool cut_ = false;
  int lineNumber_ = 0;
};

// Reads the file at path: line 1 into the header, the column-definition blocks into the
// column maps (each block overwrites the columns it defines; the maps start as zeros), every
// other block into an entry. A line too long to read ends the reading there (stoppedAtLine,
// with a warning); what was read before it is kept, and the rest of the file is only looked
// through for the entries it still holds (entriesNotRead). Fails (naming the file and the cause,
// UTF-8) when the file cannot be opened, is no regular file, holds more than
// kMaxJsimFileBytes, cannot be read to its end, is empty, or its line 1 is too long or lacks
// one of FILE=, VERSION=, LAST_UPDATE=. Touches no table.
platform::Result<JsimFile> ReadJsimFile(const std::string& path);

// ReadJsimFile on the file's content already in memory; path only names the file in the
// messages.
platform::Result<JsimFile> ReadJsimBytes(const std::string& path, std::string_view bytes);

// What both do, on the lines of a reader that has given none yet: a read error part-way
// (kError) fails as a file that cannot be read does.
platform::Result<JsimFile> ReadJsimLines(const std::string& path, JsimLineReader& lines);

}  // namespace importpcv
