// Bounded copies into fixed text fields. The rest of a field after the text is zero-filled so
// that records written from it never carry stale bytes.
#include "platform/BoundedPath.h"

#include <cstring>
#include <string>

namespace platform {

namespace {

void Clear(char* dst, size_t size) {
  if (dst != nullptr && size > 0) std::memset(dst, 0, size);
}

bool HoldsZero(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace

bool CopyBounded(char* dst, size_t size, std::string_view text) {
  if (dst == nullptr || size == 0) return false;
  if (text.size() >= size || HoldsZero(text)) {
    Clear(dst, size);
    return false;
  }
  // memmove: the text may be a view into the field itself.
  std::memmove(dst, text.data(), text.size());
  std::memset(dst + text.size(), 0, size - text.size());
  return true;
}

bool JoinPathBounded(char* dst, size_t size, std::string_view base, std::string_view name) {
  if (dst == nullptr || size == 0) return false;
  bool bSeparator = !base.empty() && base.back() != kPathSeparator;
  size_t nLength = base.size() + (bSeparator ? 1 : 0) + name.size();
  if (nLength >= size || HoldsZero(base) || HoldsZero(name)) {
    Clear(dst, size);
    return false;
  }
  // Built apart first: base (or name) is often a view into dst, as in Join(sz, sz, "file").
  std::string joined;
  joined.reserve(nLength);
  joined.append(base);
  if (bSeparator) joined.push_back(kPathSeparator);
  joined.append(name);
  return CopyBounded(dst, size, joined);
}

}  // namespace platform
