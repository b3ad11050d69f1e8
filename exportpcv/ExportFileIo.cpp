/*
 * Screens a CP932 file name, byte by byte, for anything that would act as a path.
 */
#include "exportpcv/ExportFileIo.h"

#include "platform/Cp932.h"

namespace exportpcv {

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  // The explicit length 2 keeps the zero byte in the searched set.
  if (name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (platform::IsCp932LeadByte(static_cast<unsigned char>(name[i]))) {
      // A lead byte that ends the name just ends the loop.
      ++i;
      continue;
    }
    if (name[i] == '\\') return false;
  }
  return true;
}

}  // namespace exportpcv
