// Joining and copying texts into fixed-width, zero-terminated fields. Nothing is ever written
// past a field: a text that does not fit is refused (the field is then left empty) rather than
// cut, because a cut path would name another file.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

inline constexpr char kPathSeparator = '/';

// Copies text into dst (size bytes, the last one always zero). Returns false, leaving dst
// empty, when text and its zero do not fit or text holds a zero byte.
bool CopyBounded(char* dst, size_t size, std::string_view text);

// dst = base + separator + name (no separator added when base is empty or already ends in
// one). Returns false, leaving dst empty, when the result does not fit.
bool JoinPathBounded(char* dst, size_t size, std::string_view base, std::string_view name);

template <size_t N>
bool CopyBounded(char (&dst)[N], std::string_view text) {
  return CopyBounded(dst, N, text);
}
template <size_t N>
bool JoinPathBounded(char (&dst)[N], std::string_view base, std::string_view name) {
  return JoinPathBounded(dst, N, base, name);
}

}  // namespace platform
