// The reader of phase-characteristic files (JSIM_ANT.001): turns the file into the table of
// phase-characteristic entries, fills version slot 3 from its header line and gives every
// entry a link. It changes no antenna; bringing the entries into the antennas is the merge.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "import/ImportFile.h"
#include "import/ImportResult.h"
#include "import/ImportState.h"
#include "model/AntCorrState.h"

namespace importpcv {

inline constexpr int kMaxLineLength = 127;  // characters a line of the file may hold
inline constexpr int kBlockLines = 8;       // a start line and at most 7 continuation lines
inline constexpr int kValueCount = 22;      // three offsets, then PCV at 0, 5, ... 90 degrees

// One block of the file: its lines, cleared to zero bytes before each block is collected, and
// the file's line number of each (for the warnings).
struct JsimBlock {
  char m_szLines[kBlockLines][kMaxLineLength + 1];
  int m_nLineNumbers[kBlockLines];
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
  explicit JsimLineReader(std::string_view bytes) : m_window(bytes) {}
  // Lines of an opened file, which must stay open while the reader lives.
  explicit JsimLineReader(ImportFile& file);

  // kLine with *line viewing the next line (valid until the next call); kEnd after the last
  // line; kTooLong for a line of more than 127 characters, which ends the reading (every later
  // call gives kEnd); kError when the file could not be read further (Error() says why; every
  // later call gives kEnd).
  Status Next(std::string_view* line);
  // The number, counted from 1, of the line that the last Next gave or stopped at.
  int LineNumber() const { return m_nLine; }
  // Why the last Next gave kError ("cannot read PATH: cause"); empty when it did not.
  const std::string& Error() const { return m_strError; }

 private:
  // Makes m_window hold further bytes of the file; false at its end or on an error.
  bool Fill();

  ImportFile* m_pFile = nullptr;
  std::vector<char> m_buffer;  // the piece of the file that m_window views
  std::string_view m_window;   // bytes not yet taken
  std::string m_strLine;       // the line being put together
  std::string m_strError;
  bool m_bDone = false;
  int m_nLine = 0;
};

// Reads line 1 into slot 3 (kind 3, the FILE= value as name, the VERSION= value in bytes 0-5
// and the LAST_UPDATE= value in bytes 6-14 of version). Returns 1 when the line held all
// three keys. Returns 0 when the line cannot be read (empty file, line too long, a read error:
// the slot is then unchanged) or lacks a key: slot 3 then already holds what the line gave.
// *why, when given, says which (UTF-8, without the file name; a read error's text as
// JsimLineReader::Error gives it).
int ReadJsimHeader(JsimLineReader& lines, model::AntennaTables& t, std::string* why);

// Reads the bracketed column names of the title lines among the n lines of a
// column-definition block into st's column maps. Warnings (naming the line) go to warnings
// when given.
void ReadColumnTitles(const JsimBlock& block, int n, ImportState& st,
                      std::vector<std::string>* warnings);

// Appends the entry of an entry block of n lines: the fields of its start line, the numbers
// of its value lines through the column maps. Sets value 4 in m_dwDirty.
void AddJsimEntry(const JsimBlock& block, int n, model::AntennaTables& t, const ImportState& st,
                  std::vector<std::string>* warnings);

// Stores the numbers of count lines of block from line first (counted from 1; lines past the
// block read as empty) into target through map: the k-th number goes to target[map[k - 1]].
// Returns how many numbers had no column (beyond the 25 columns) and were dropped.
int ReadValueLines(const JsimBlock& block, int count, int first, const int32_t (&map)[kColumnCount],
                   double (&target)[kValueCount]);

// Gives every entry whose 20-byte name has no link a new link (type 0, no antenna name) at the
// end of the link table; sets value 2 in m_dwDirty when it adds one. Returns the links added.
int AddMissingLinks(model::AntennaTables& t);

// Reads the file named by st.m_strPcvFilePath. On success (ok, fileRead) the entry table is
// replaced by the file's entries, slot 3 holds the header's values, the column maps what the
// file defined, every entry has a link, and the export marks of the previous entries are
// carried over when the version is unchanged; entriesRead and linksAdded count. A line too long
// to read ends the reading there (stoppedAtLine, with a warning); what was read before it is
// kept. A file that cannot be opened, is no regular file, holds more than kMaxJsimFileBytes,
// cannot be read to its end, is empty, or whose line 1 is too long or lacks a key fails (!ok,
// message naming the file and the cause) and leaves the tables, slot 3 included, and the maps
// as they were.
ImportResult ReadJsimFile(model::AntCorrState& s, ImportState& st);

// ReadJsimFile on the file's content already in memory; st.m_strPcvFilePath only names the
// file in the messages.
ImportResult ReadJsimBytes(model::AntCorrState& s, ImportState& st, std::string_view bytes);

// What both do, on the lines of a reader that has given none yet: a read error part-way
// (kError) fails as a file that cannot be read does, with everything as it was before.
ImportResult ReadJsimLines(model::AntCorrState& s, ImportState& st, JsimLineReader& lines);

}  // namespace importpcv
