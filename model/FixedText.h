// Reading and writing the fixed-width, zero-terminated text fields of the records.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace model {

// The text of a field up to its first zero byte (or the whole field when it has none).
inline std::string_view FieldText(const char* field, size_t width) {
  const void* zero = std::memchr(field, 0, width);
  return {field, zero ? static_cast<size_t>(static_cast<const char*>(zero) - field) : width};
}
template <size_t N>
std::string_view FieldText(const char (&field)[N]) {
  return FieldText(field, N);
}

// Sets a field to text cut to width - 1 bytes (at a byte, as the records always have been),
// padded with zero bytes so the last byte stays zero.
inline void SetFieldText(char* field, size_t width, std::string_view text) {
  if (width == 0) return;
  const size_t n = text.size() < width - 1 ? text.size() : width - 1;
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), n);
}
template <size_t N>
void SetFieldText(char (&field)[N], std::string_view text) {
  SetFieldText(field, N, text);
}

// Fills a raw field of exactly width bytes with text, zero-padded, not terminated when the
// text fills it (the link's 20-byte antenna name).
inline void SetRawField(char* field, size_t width, std::string_view text) {
  const size_t n = text.size() < width ? text.size() : width;
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), n);
}

// Whether two names are the same antenna: their first 20 bytes compared as fixed fields.
inline bool SameName20(const char* a, const char* b) { return std::memcmp(a, b, 20) == 0; }

}  // namespace model
