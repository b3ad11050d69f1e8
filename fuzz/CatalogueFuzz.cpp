// Feeds arbitrary bytes to the catalogue reader: it must return 0 or 1 and never crash, leak,
// hang on entity expansion or reach for another file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update/CompareVersion.h"
#include "update/GnssInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  update::GnssInfo info;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const int32_t r = update::ReadGnssInfoBytes(info, bytes);
  if (r != 0 && r != 1) __builtin_trap();
  if (r == 1) {
    // Whatever was read must stay comparable and a safe file name.
    update::CompareVersion(info.jsimAnt.version.c_str(), info.antennaVersion.c_str());
    for (const std::string* name :
         {&info.jsimAnt.fileName, &info.antUpdate.fileName, &info.cfgUpdate.fileName}) {
      if (name->find('/') != std::string::npos || *name == ".." || *name == ".") __builtin_trap();
    }
  }
  return 0;
}
