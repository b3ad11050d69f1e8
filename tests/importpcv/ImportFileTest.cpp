#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ImportFixture.h"
#include "importpcv/ImportFile.h"
#include "importpcv/JsimReader.h"

using namespace importpcv;
using importpcvtest::SpecialFiles;

namespace {

// What a line reader gives, up to its end: "line TEXT" for each line, then "end", "too long" or
// "error".
std::vector<std::string> AllLines(JsimLineReader& lines) {
  std::vector<std::string> out;
  for (;;) {
    std::string_view line;
    switch (lines.Next(&line)) {
      case JsimLineReader::Status::kLine:
        out.push_back("line " + std::string(line));
        continue;
      case JsimLineReader::Status::kEnd:
        out.push_back("end");
        break;
      case JsimLineReader::Status::kTooLong:
        out.push_back("too long");
        break;
      case JsimLineReader::Status::kError:
        out.push_back("error");
        break;
    }
    return out;
  }
}

// As AllLines, but a line too long gives "too long " and its first ten bytes, and the reading
// goes on past it.
std::vector<std::string> LinesPastLongOnes(JsimLineReader& lines) {
  std::vector<std::string> out;
  for (;;) {
    std::string_view line;
    switch (lines.Next(&line)) {
      case JsimLineReader::Status::kLine:
        out.push_back("line " + std::string(line));
        continue;
      case JsimLineReader::Status::kTooLong:
        out.push_back("too long " + std::string(lines.LongLineHead().substr(0, 10)) + " at " +
                      std::to_string(lines.LineNumber()));
        if (!lines.SkipLongLine()) out.push_back("error");
        continue;
      case JsimLineReader::Status::kEnd:
        out.push_back("end");
        break;
      case JsimLineReader::Status::kError:
        out.push_back("error");
        break;
    }
    return out;
  }
}

// Appends to the file in place, so that a descriptor already open on it sees the bytes.
void Append(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

}  // namespace

TEST(ImportFile, RefusesWhatIsNotARegularFile) {
  const SpecialFiles files;
  struct Case {
    const char* name;
    std::string path;
    const char* cause;
  } cases[] = {
      {"a FIFO without a writer", files.fifo, "a FIFO, not a regular file"},
      {"a link to a FIFO", files.linkToFifo, "a FIFO, not a regular file"},
      {"a folder", files.dir.Path().string(), "a folder, not a regular file"},
      {"/dev/zero", "/dev/zero", "a character device, not a regular file"},
      {"/dev/null", "/dev/null", "a character device, not a regular file"},
      {"a socket", files.socket, "No such device or address"},
      {"a missing file", files.dir.File("none.001"), "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ImportFile file;
    const platform::Result<> opened = file.Open(c.path, 1000);
    ASSERT_FALSE(opened.ok());
    EXPECT_EQ(opened.message(), "cannot read " + c.path + ": " + c.cause);
    char buffer[16];
    EXPECT_FALSE(file.Read(buffer, sizeof buffer).ok()) << "a refused file reads nothing";
  }
}

TEST(ImportFile, SizeLimit) {
  testsupport::TempDir dir;
  struct Case {
    const char* name;
    long long size;
    uint64_t limit;
    const char* cause;  // empty: the file is read
  } cases[] = {
      {"at the limit", 1000, 1000, ""},
      {"one byte over", 1001, 1000,
       "the file holds 1001 bytes, more than the 1000 bytes an import "
       "file may hold"},
      {"a sparse file of 3 GiB", 3LL << 30, kMaxJsimFileBytes,
       "the file holds 3221225472 bytes, more than the 64 MiB an import file may hold"},
      {"an empty file", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("sized");
    testsupport::WriteFile(path, "");
    ASSERT_EQ(truncate(path.c_str(), c.size), 0) << std::strerror(errno);
    const platform::Result<std::string> read = ReadImportFile(path, c.limit);
    if (*c.cause == 0) {
      ASSERT_TRUE(read.ok()) << read.message();
      EXPECT_EQ(read->size(), static_cast<size_t>(c.size));
    } else {
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.message(), "cannot read " + path + ": " + c.cause);
    }
  }
}

// A file may grow between the size check and the end of the reading; the limit holds for what
// is read, too.
TEST(ImportFile, FileGrowingPastTheLimitWhileReadFails) {
  testsupport::TempDir dir;
  const std::string path = dir.File("growing");
  testsupport::WriteFile(path, std::string(100, 'a'));
  ImportFile file;
  const platform::Result<> opened = file.Open(path, 150);
  ASSERT_TRUE(opened.ok()) << opened.message();
  Append(path, std::string(100, 'b'));
  char buffer[64];
  size_t total = 0;
  platform::Result<size_t> n = size_t{0};
  while ((n = file.Read(buffer, sizeof buffer)) && *n > 0) total += *n;
  ASSERT_FALSE(n.ok());
  EXPECT_LE(total, 150u);
  EXPECT_EQ(n.message(), "cannot read " + path +
                             ": the file grew past the 150 bytes an import file may "
                             "hold");
}

// The reader of an opened file takes its bytes in pieces of 64 KiB; lines across the pieces
// must read as the same lines the file's whole content gives.
TEST(JsimLineReader, FileAndMemoryGiveTheSameLines) {
  using namespace std::string_literals;
  std::string acrossPieces;
  for (int i = 0; acrossPieces.size() < 200000; ++i) {
    acrossPieces += std::string(static_cast<size_t>(60 + i % 67), static_cast<char>('A' + i % 26));
    acrossPieces += i % 3 == 0 ? "\r\n" : "\n";
  }
  std::string longAtBoundary(65536 - 10, 'x');
  for (size_t i = 99; i < longAtBoundary.size(); i += 100) longAtBoundary[i] = '\n';
  longAtBoundary += std::string(200, 'L') + "\nNOT READ\n";
  std::string crAtBoundary(65535 - 127, '\n');
  crAtBoundary += std::string(127, 'C') + "\r\nLAST";
  // Zero bytes in some lines among many without, one in a line that crosses a piece boundary
  // on either side of it: each line's text ends at its own first zero byte only.
  std::string zerosHereAndThere;
  std::vector<std::string> zerosExpected;
  for (int i = 0; zerosHereAndThere.size() < 140000; ++i) {
    std::string text(static_cast<size_t>(40 + i % 50), static_cast<char>('a' + i % 26));
    const size_t at = zerosHereAndThere.size();
    const size_t boundary = (at / 65536 + 1) * 65536;  // where the next piece begins
    if (at + text.size() >= boundary) {
      // Before the boundary at the first one, on it at the second.
      const size_t first = boundary - at;
      text[boundary == 65536 ? first - 1 : std::min(first, text.size() - 1)] = '\0';
    }
    if (i % 9 == 0) text[static_cast<size_t>(i % 30)] = '\0';
    zerosHereAndThere += text + (i % 5 == 0 ? "\r\n" : "\n");
    zerosExpected.push_back("line " + text.substr(0, text.find('\0')));
  }
  zerosExpected.push_back("end");
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> expected;  // empty: only the two compared
  } cases[] = {
      {"line feeds and carriage returns",
       "one\r\ntwo\n\nthree\r\r\nfour\r",
       {"line one", "line two", "line ", "line three\r", "line four", "end"}},
      {"127 characters and a carriage return",
       std::string(127, 'a') + "\r\nnext\n",
       {"line " + std::string(127, 'a'), "line next", "end"}},
      {"128 characters end the reading",
       "first\n" + std::string(128, 'a') + "\nnever\n",
       {"line first", "too long"}},
      {"a zero byte ends the line's text", "ab\0cd\nef"s, {"line ab", "line ef", "end"}},
      {"nothing at all", "", {"end"}},
      {"zeros without a line feed", std::string(100000, '\0'), {"too long"}},
      {"lines across the pieces", acrossPieces, {}},
      {"a long line across a piece boundary", longAtBoundary, {}},
      {"a carriage return at a piece boundary", crAtBoundary, {}},
      {"zero bytes here and there", zerosHereAndThere, zerosExpected},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("lines.001");
    testsupport::WriteFile(path, c.bytes);
    ImportFile file;
    const platform::Result<> opened = file.Open(path, kMaxJsimFileBytes);
    ASSERT_TRUE(opened.ok()) << opened.message();
    JsimLineReader fromFile(file);
    JsimLineReader fromMemory(c.bytes);
    const auto fileLines = AllLines(fromFile);
    const auto memoryLines = AllLines(fromMemory);
    EXPECT_EQ(fileLines, memoryLines);
    EXPECT_EQ(fromFile.LineNumber(), fromMemory.LineNumber());
    if (!c.expected.empty()) {
      EXPECT_EQ(memoryLines, c.expected);
    }
    // After the end, or a line too long, the reader gives only the end.
    std::string_view line;
    EXPECT_EQ(fromFile.Next(&line), JsimLineReader::Status::kEnd);
    EXPECT_EQ(fromMemory.Next(&line), JsimLineReader::Status::kEnd);
  }
  // The long line at the piece boundary is where reading ends; what comes after is not read.
  JsimLineReader lines(longAtBoundary);
  EXPECT_EQ(AllLines(lines).back(), "too long");
}

// The lines after a line too long are looked through for the entries they hold: past it,
// the reader gives them numbered on, the same from a file read in pieces as from memory.
TEST(JsimLineReader, GoesOnPastALongLineWhenAsked) {
  using namespace std::string_literals;
  // A long line that begins in one piece of the file and ends in the next.
  std::string acrossPieces(65536 - 20, 'x');
  for (size_t i = 99; i < acrossPieces.size(); i += 100) acrossPieces[i] = '\n';
  acrossPieces.back() = '\n';
  acrossPieces += "START " + std::string(200000, 'L') + "\nAFTER\n";
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> expected;  // the last lines; empty: only the two compared
  } cases[] = {
      {"128 characters and a line feed",
       "first\n" + std::string(128, 'a') + "\nnext\n",
       {"line first", "too long aaaaaaaaaa at 2", "line next", "end"}},
      {"a line far too long",
       "ABC " + std::string(5000, 'b') + "\r\nnext\n\nlast",
       {"too long ABC bbbbbb at 1", "line next", "line ", "line last", "end"}},
      {"two long lines in a row",
       std::string(300, 'c') + "\n" + std::string(129, 'd') + "\r\nend\n",
       {"too long cccccccccc at 1", "too long dddddddddd at 2", "line end", "end"}},
      {"a long last line without a line feed",
       "one\n" + std::string(400, 'e'),
       {"line one", "too long eeeeeeeeee at 2", "end"}},
      {"a zero byte ends the head",
       "AB\0"s + std::string(200, 'f') + "\nx\n",
       {"too long AB at 1", "line x", "end"}},
      {"a long line across a piece boundary",
       acrossPieces,
       {"too long START LLLL at 657", "line AFTER", "end"}},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("lines.001");
    testsupport::WriteFile(path, c.bytes);
    ImportFile file;
    const platform::Result<> opened = file.Open(path, kMaxJsimFileBytes);
    ASSERT_TRUE(opened.ok()) << opened.message();
    JsimLineReader fromFile(file);
    JsimLineReader fromMemory(c.bytes);
    const auto fileLines = LinesPastLongOnes(fromFile);
    const auto memoryLines = LinesPastLongOnes(fromMemory);
    EXPECT_EQ(fileLines, memoryLines);
    ASSERT_GE(memoryLines.size(), c.expected.size());
    EXPECT_EQ(std::vector<std::string>(
                  memoryLines.end() - static_cast<ptrdiff_t>(c.expected.size()), memoryLines.end()),
              c.expected);
  }
}

// Before, a read that failed part-way had to put back every table it had changed; now the
// reading builds a value apart, and a failure must leave both the tables and that value as
// they were.
TEST(JsimReader, ReadErrorPartWayLeavesEverythingAsItWas) {
  importpcvtest::ImportWorkspace w;
  JsimFile previous;
  ASSERT_TRUE(
      importpcvtest::ReadJsim(w.state, importpcvtest::Fixture("worked_example.001"), &previous)
          .ok());
  w.state.jsimRecords[0].exported = 1;
  w.state.dirty = 0;
  const model::AntCorrState before = w.state;

  // A new version of many entries, opened with room for its first 64 KiB and a little more:
  // the reader takes that first piece whole, and the reading fails at the next one, after the
  // header and many entries have been read.
  std::vector<importpcvtest::JsimEntry> entries;
  for (int i = 0; i < 400; ++i) entries.push_back({"NEW-" + std::to_string(i)});
  const std::string bytes = importpcvtest::JsimText(entries, "2.00");
  const size_t room = 65536 + 10;
  ASSERT_GT(bytes.size(), 2 * room);
  const std::string path = w.File("growing.001", bytes.substr(0, room));
  ImportFile file;
  const platform::Result<> opened = file.Open(path, room);
  ASSERT_TRUE(opened.ok()) << opened.message();
  Append(path, bytes.substr(room));
  JsimLineReader lines(file);
  JsimFile read = previous;
  platform::Result<JsimFile> failed = ReadJsimLines(path, lines);
  EXPECT_FALSE(failed.ok());
  const ImportResult r = importpcvtest::ApplyRead(std::move(failed), w.state, nullptr);

  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(importpcvtest::FailedAt(r, ImportError::kUnreadable));
  EXPECT_NE(r.message().find("grew past"), std::string::npos) << r.message();
  EXPECT_EQ(0, std::memcmp(&w.state.Slot(3), &before.Slot(3), sizeof(model::VersionSlot)));
  ASSERT_EQ(w.state.jsimRecords.size(), 1u);
  EXPECT_EQ(0, std::memcmp(&w.state.jsimRecords[0], &before.jsimRecords[0],
                           sizeof(model::JsimPcvRecord)));
  EXPECT_EQ(w.state.links.size(), before.links.size());
  EXPECT_EQ(0, std::memcmp(read.l1Columns, previous.l1Columns, sizeof previous.l1Columns));
  EXPECT_EQ(0, std::memcmp(read.l2Columns, previous.l2Columns, sizeof previous.l2Columns));
  EXPECT_EQ(0, std::memcmp(&read.header, &previous.header, sizeof previous.header));
  EXPECT_EQ(read.entries.size(), previous.entries.size());
  EXPECT_EQ(w.state.dirty, 0u);
}
