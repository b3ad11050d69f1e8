#include "host/Utilities.h"

#include <filesystem>
#include <string>

#include "platform/Cp932.h"

namespace host {

namespace {

unsigned char Fold(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

}  // namespace

int Z_CompareString(std::string_view a, std::string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    const bool leadA = platform::IsCp932LeadByte(ca) && i + 1 < a.size();
    const bool leadB = platform::IsCp932LeadByte(cb) && j + 1 < b.size();
    if (leadA && leadB) {
      const int x = (ca << 8) | static_cast<unsigned char>(a[i + 1]);
      const int y = (cb << 8) | static_cast<unsigned char>(b[j + 1]);
      if (x != y) return x < y ? -1 : 1;
      i += 2;
      j += 2;
      continue;
    }
    const unsigned char fa = leadA ? ca : Fold(ca);
    const unsigned char fb = leadB ? cb : Fold(cb);
    if (fa != fb) return fa < fb ? -1 : 1;
    i += leadA ? 2 : 1;
    j += leadB ? 2 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  const int bytes = a.compare(b);
  return bytes < 0 ? -1 : (bytes > 0 ? 1 : 0);
}

bool Z_RemoveFolder(std::string_view path, std::string_view, bool) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(std::string(path)), ec);
  return !ec;
}

}  // namespace host
