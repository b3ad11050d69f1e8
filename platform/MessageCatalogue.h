// A compiled message catalogue (a gettext .mo file) read into memory, for a lookup in one
// language whatever the process's locale. Singular messages without context only: the system's
// texts use neither plural forms nor contexts.
#pragma once

#include <string>

#include "platform/Result.h"

namespace platform {

class MessageCatalogue {
 public:
  MessageCatalogue() = default;  // an empty catalogue: every text stays as it is

  // Reads the catalogue at path; an error names the file and what is wrong with it.
  static Result<MessageCatalogue> Load(const std::string& path);

  // The translation of msgid, or nullptr where the catalogue has none (or an empty one).
  const char* Find(const char* msgid) const;

 private:
  std::string bytes_;
  std::uint32_t count_ = 0;
  std::uint32_t originals_ = 0;     // offset of the (length, offset) table of the message ids
  std::uint32_t translations_ = 0;  // offset of the table of their translations
  bool swapped_ = false;            // written on a machine of the other byte order

  std::uint32_t Word(std::uint32_t at) const;
  const char* StringAt(std::uint32_t table, std::uint32_t index) const;
};

// The folder of message catalogues beside the program or module that holds this code
// ("<folder>/ja/LC_MESSAGES/antcorrcfg.mo" below it), found from its own folder: the build
// tree's share/locale, or the installed one; empty when none is found.
std::string CatalogueFolder();

}  // namespace platform
