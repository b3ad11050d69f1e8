// Private-profile (ini) files with the semantics the module relies on: section and key names
// matched without regard to ASCII case (the second byte of a CP932 character is never folded),
// values trimmed and stripped of one pair of surrounding quotes when read by key, defaults,
// whole-section reads, section-name lists, key and section deletion, "\r\n" line ends.
// Bytes are never converted: CP932 text goes in and out untouched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileIo.h"

namespace platform {

// One key line of a section as read.
struct IniKeyLine {
  std::string_view name;   // trimmed
  std::string_view raw;    // the value trimmed, quotes kept, as a whole-section read gives it
  std::string_view value;  // as a read by key gives it: one pair of surrounding quotes stripped
  // Its line in the text the document was parsed from, counted from 1; 0 for a line written
  // since.
  int number = 0;
};

// The parsed, editable content of one ini file. Lines the parser does not understand
// (comments, garbage, blank lines) are kept and written back as they were.
class IniDocument {
 public:
  IniDocument();
  ~IniDocument();
  IniDocument(IniDocument&&) noexcept;
  IniDocument& operator=(IniDocument&&) noexcept;
  IniDocument(const IniDocument&);
  IniDocument& operator=(const IniDocument&);

  static IniDocument Parse(std::string_view bytes);
  // The file's bytes: untouched lines as read, new lines ending in "\r\n"; a last line that
  // lacked its line end gets "\r\n" once something follows it.
  std::string Serialize() const;

  // The value of the first matching key of the first matching section, trimmed of blanks and
  // tabs and stripped of one pair of matching surrounding quotes; nullptr when absent.
  const std::string* Find(std::string_view section, std::string_view key) const;
  bool HasSection(std::string_view section) const;
  // Section names in file order, as written in the file (trimmed); a name that heads two
  // sections is listed twice.
  std::vector<std::string> SectionNames() const;
  // Key names of the first matching section, in file order.
  std::vector<std::string> KeyNames(std::string_view section) const;
  // The lines of the first matching section as "key=value" (trimmed, quotes kept), comments
  // and blank lines left out; a line without '=' is given as its trimmed text.
  std::vector<std::string> SectionLines(std::string_view section) const;
  // The key lines of the first matching section in file order, repeated keys included: for
  // readers that say where in the file something stands. The views hold until the document
  // changes.
  std::vector<IniKeyLine> KeyLines(std::string_view section) const;

  // Per-key write semantics: an existing key is replaced in place; a new key goes after the
  // last key of its section; a new section is appended at the end of the file (no blank line
  // is put before it).
  void SetValue(std::string_view section, std::string_view key, std::string_view value);
  // Removes the first matching key line of the first matching section; the header and every
  // line up to the next header of the first matching section.
  void DeleteKey(std::string_view section, std::string_view key);
  void DeleteSection(std::string_view section);
  // What appending one "\r\n" to the file gives: a last line without its line end gets it,
  // otherwise an empty line is added at the end (in the last section, where later writes of
  // new keys to that section go before it).
  void AppendLineEnd();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A read-only parsed view of one file, so that many reads do not parse it again.
// A missing or unreadable file reads as an empty file (every read gives its default).
class IniFile {
 public:
  explicit IniFile(const std::string& path);

  bool Exists() const { return loaded_; }
  const IniDocument& Document() const { return doc_; }

  // GetPrivateProfileString by key: copies the value (or the default, trimmed of trailing
  // blanks) into buf of size chars, cut to size - 1 chars and zero-terminated. Returns the
  // number of chars copied, without the zero. size 0 copies nothing and returns 0.
  uint32_t GetString(std::string_view section, std::string_view key, std::string_view def,
                     char* buf, uint32_t size) const;
  std::string GetString(std::string_view section, std::string_view key, std::string_view def) const;
  int GetInt(std::string_view section, std::string_view key, int def) const;

  // GetPrivateProfileSection: "key=value\0key=value\0\0" into buf. Returns the chars copied
  // without the final zero; when buf is too small the list is cut at a whole line and the
  // result is size - 2.
  uint32_t GetSection(std::string_view section, char* buf, uint32_t size) const;
  // GetPrivateProfileSectionNames: "name\0name\0\0"; size - 2 when buf is too small.
  uint32_t GetSectionNames(char* buf, uint32_t size) const;

 private:
  IniDocument doc_;
  bool loaded_ = false;
};

// Applies many writes to one file in memory with exactly the per-key semantics of
// WriteProfileString and writes the file once, atomically, at Commit.
class IniBatchWriter {
 public:
  // Starts from the file's current content (a missing file starts empty).
  explicit IniBatchWriter(std::string path);

  void WriteString(std::string_view section, std::string_view key, std::string_view value) {
    doc_.SetValue(section, key, value);
  }
  void DeleteKey(std::string_view section, std::string_view key) { doc_.DeleteKey(section, key); }
  void DeleteSection(std::string_view section) { doc_.DeleteSection(section); }
  void AppendLineEnd() { doc_.AppendLineEnd(); }
  IniDocument& Document() { return doc_; }

  // Writes the file. On failure the error names the file and the cause; also an error (the
  // read's) when the file existed but could not be read, so that content never seen is never
  // dropped.
  Result<> Commit(unsigned newFileMode = 0644) const;
  // The same with the new file's bits and owner as options say (see WriteFileAtomic).
  Result<> Commit(const AtomicWriteOptions& options) const;
  // Commit, except that a file whose bytes would stay the same is left alone (its inode and
  // time kept) and a missing one is not created empty.
  Result<> CommitIfChanged() const;

 private:
  std::string path_;
  IniDocument doc_;
  std::string original_;  // the file's bytes when it was read
  bool existed = false;
  std::string loadError;  // why an existing file could not be read; empty when it could
};

// Single-call forms with the private-profile names; each reads (and for writes, rewrites) the
// file. key nullptr deletes the section; value nullptr deletes the key. Return false when the
// file cannot be written (or exists but cannot be read); a write that changes nothing leaves
// the file alone. For reads, section nullptr gives the section-name list and key nullptr the
// key-name list of the section, in the GetSectionNames format; def nullptr reads as "".
uint32_t GetPrivateProfileString(const char* section, const char* key, const char* def, char* buf,
                                 uint32_t size, const std::string& path);
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const std::string& path);

}  // namespace platform
