// The machine registry stand-in: a registry.reg file in the Windows .reg export format
// ("Windows Registry Editor Version 5.00", [HKEY_LOCAL_MACHINE\...] keys, "name"="text" values
// with \\ and \" escapes), UTF-8. Key and value names compare without regard to ASCII case;
// keys and values keep file order for enumeration. Paths given to this class are relative to
// HKEY_LOCAL_MACHINE and separated by backslashes ("Software\\Korvane\\Share"); a path with an
// empty component (a doubled, leading or trailing backslash) names no key, "" names the hive.
// Lines of the file that are not understood are invisible to queries but written back as read.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace platform {

struct RegValue {
  bool isText = false;  // a "name"="text" value; other kinds keep their raw text
  std::string data;     // the unescaped text, or the raw data after '=' for other kinds
                        // (a value continued over lines keeps them, joined by "\r\n")
};

class RegistryFile {
 public:
  RegistryFile();
  ~RegistryFile();
  RegistryFile(RegistryFile&&) noexcept;
  RegistryFile& operator=(RegistryFile&&) noexcept;

  // Reads the file. A missing file is an empty registry (a success). A file without the
  // header line, or one that cannot be read, gives an error naming the file and the cause; the
  // registry is then empty and bound to no file, so that Save cannot overwrite the file.
  Result<> Load(const std::string& path);
  // Rewrites the file atomically (the path given to Load). An error naming the file and the
  // cause on failure, and when no file was loaded.
  Result<> Save() const;
  const std::string& Path() const;

  bool KeyExists(std::string_view key) const;
  // Creates the key (and its missing parents) when missing. Returns false for an empty path.
  bool CreateKey(std::string_view key);
  // The value, or nothing when the key or value is missing.
  std::optional<RegValue> QueryValue(std::string_view key, std::string_view name) const;
  // Sets a text value, creating the key when missing: an existing value is replaced in place,
  // a new one goes after the last value of its key, a new key at the end of the file. Returns
  // false, changing nothing, for the empty path, and for a name or text that holds a line break
  // or a zero byte or would not fit one line of 64 KiB.
  bool SetTextValue(std::string_view key, std::string_view name, std::string_view text);
  // The name of the index-th direct subkey in file order, or nothing past the end.
  std::optional<std::string> EnumKey(std::string_view key, size_t index) const;
  // The name and value of the index-th value of the key in file order.
  std::optional<std::pair<std::string, RegValue>> EnumValue(std::string_view key,
                                                            size_t index) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
