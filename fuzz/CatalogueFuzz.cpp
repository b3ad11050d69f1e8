// Feeds arbitrary bytes to the catalogue reader: it must read or refuse and never crash, leak,
// hang on entity expansion or reach for another file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "update/CompareVersion.h"
#include "update/GnssInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const platform::Result<update::GnssInfo> r = update::ReadGnssInfoBytes(bytes);
  if (!r && r.message().empty()) __builtin_trap();
  if (r) {
    const update::GnssInfo& info = *r;
    // Whatever was read must stay comparable and a safe file name.
    update::CompareVersion(info.jsimAnt.version.c_str(), info.antennaVersion.c_str());
    for (const std::string* name :
         {&info.jsimAnt.fileName, &info.antUpdate.fileName, &info.cfgUpdate.fileName}) {
      if (name->find('/') != std::string::npos || *name == ".." || *name == ".") __builtin_trap();
    }
  }
  return 0;
}
