// The machine registry stand-in: a registry.reg file in the Windows .reg export format
// ("Windows Registry Editor Version 5.00", [HKEY_LOCAL_MACHINE\...] keys, "name"="text" values
// with \\ and \" escapes), UTF-8. Key and value names compare without regard to ASCII case;
// keys and values keep file order for enumeration. Paths given to this class are relative to
// HKEY_LOCAL_MACHINE and separated by backslashes ("Software\\Korvane\\Share").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct RegValue {
  bool isText = false;  // a "name"="text" value; other kinds keep their raw text
  std::string data;     // the unescaped text, or the raw data after '=' for other kinds
};

class RegistryFile {
 public:
  RegistryFile();
  ~RegistryFile();
  RegistryFile(RegistryFile&&) noexcept;
  RegistryFile& operator=(RegistryFile&&) noexcept;

  // Reads the file. A missing file is an empty registry (true). A file without the header
  // line, or one that cannot be read, gives false with *error naming the file and the cause.
  bool Load(const std::string& path, std::string* error);
  // Rewrites the file atomically (the path given to Load). False with *error on failure.
  bool Save(std::string* error) const;
  const std::string& Path() const;

  bool KeyExists(std::string_view key) const;
  // Creates the key (and its missing parents) when missing. Returns false for an empty path.
  bool CreateKey(std::string_view key);
  // The value, or nothing when the key or value is missing.
  std::optional<RegValue> QueryValue(std::string_view key, std::string_view name) const;
  // Sets a text value, creating the key when missing.
  bool SetTextValue(std::string_view key, std::string_view name, std::string_view text);
  // The name of the index-th direct subkey in file order, or nothing past the end.
  std::optional<std::string> EnumKey(std::string_view key, size_t index) const;
  // The name and value of the index-th value of the key in file order.
  std::optional<std::pair<std::string, RegValue>> EnumValue(std::string_view key,
                                                            size_t index) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_pImpl;
};

}  // namespace platform
