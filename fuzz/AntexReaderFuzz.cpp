// libFuzzer target: any bytes as an ANTEX file, read and turned into entries (all antennas,
// and those of one serial number), then written out again and read back. Aborts when an entry
// field loses its terminating zero, a number is not finite, what the writer gives cannot be
// read again, or reading it again gives other entries (names, offsets and variations). Under
// the sanitizers a read past a variation row aborts as well.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "exportpcv/AntexWriter.h"
#include "importpcv/AntexImport.h"
#include "importpcv/AntexReader.h"
#include "model/FixedText.h"
#include "model/Records.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckEntries(const std::vector<model::JsimPcvRecord>& entries) {
  for (const model::JsimPcvRecord& e : entries) {
    Check(e.jsimName[20] == 0 && e.makerCode[3] == 0 && e.description[38] == 0 &&
          e.sourceCode[3] == 0 && e.version[8] == 0);
    double l1[22];
    double l2[22];
    std::memcpy(l1, e.l1, sizeof l1);
    std::memcpy(l2, e.l2, sizeof l2);
    for (int i = 0; i < 22; ++i) Check(std::isfinite(l1[i]) && std::isfinite(l2[i]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const platform::Result<importpcv::AntexFile> read = importpcv::ReadAntexBytes(
      "fuzz.atx", std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read) return 0;
  for (const std::vector<std::string>& names :
       {std::vector<std::string>{}, std::vector<std::string>{"12345"}}) {
    const importpcv::AntexEntries entries = importpcv::AntexToEntries(*read, names);
    CheckEntries(entries.entries);
    if (!exportpcv::AntexMisfit(entries.entries).empty()) continue;
    const exportpcv::AntexExport written =
        exportpcv::MakeAntex(entries.entries, model::VersionSlot{});
    const platform::Result<importpcv::AntexFile> again =
        importpcv::ReadAntexBytes("again.atx", written.text);
    Check(again.ok() && again->warnings.empty());
    // The entries of one file share its PCV type: the writer leaves none out, and the round
    // trip gives each back to the hundredth of a millimetre that both sides keep.
    Check(written.antennas == entries.entries.size());
    const importpcv::AntexEntries back = importpcv::AntexToEntries(*again, {});
    Check(back.entries.size() == entries.entries.size());
    for (size_t k = 0; k < back.entries.size() && k < entries.entries.size(); ++k) {
      const model::JsimPcvRecord& a = entries.entries[k];
      const model::JsimPcvRecord& b = back.entries[k];
      // The numbers compared as bytes, from l1 to the end of l2, never through a pointer to
      // the packed doubles.
      constexpr size_t kFirst = offsetof(model::JsimPcvRecord, l1);
      Check(model::FieldText(a.jsimName) == model::FieldText(b.jsimName) &&
            std::memcmp(reinterpret_cast<const char*>(&a) + kFirst,
                        reinterpret_cast<const char*>(&b) + kFirst,
                        sizeof(model::JsimPcvRecord) - kFirst) == 0);
    }
  }
  return 0;
}
