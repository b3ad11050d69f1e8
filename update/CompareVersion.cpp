#include "update/CompareVersion.h"

#include "platform/Cp932.h"
#include "platform/NaturalCompare.h"

namespace update {

int CompareVersion(const char* a, const char* b) {
  // Compared as characters, not bytes, so that a two-byte character is never split.
  const int r = platform::NaturalCompare(platform::Cp932ToUtf8(a ? a : ""),
                                         platform::Cp932ToUtf8(b ? b : ""));
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

}  // namespace update
