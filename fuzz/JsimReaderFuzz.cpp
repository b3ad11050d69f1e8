// libFuzzer target: any bytes as a JSIM_ANT.001 file, read and put into tables that already
// hold antennas, links and entries, then linked and merged. Aborts when a record field loses its
// terminating zero, a column map entry leaves its range or a stored number is not finite.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "importpcv/JsimImport.h"
#include "importpcv/JsimReader.h"
#include "model/FixedText.h"

namespace {

model::AntCorrState StartingTables() {
  model::AntCorrState s;
  auto a = model::ZeroRecord<model::AntennaRecord>();
  a.type = 20001;
  model::SetFieldText(a.rinexName, "ABC-100");
  s.antennas.push_back(a);
  a.type = 32767;
  model::SetFieldText(a.rinexName, "LAST");
  s.antennas.push_back(a);
  auto l = model::ZeroRecord<model::JsimLinkRecord>();
  l.type = -3;
  model::SetFieldText(l.jsimName, "NEG");
  s.links.push_back(l);
  auto e = model::ZeroRecord<model::JsimPcvRecord>();
  model::SetFieldText(e.jsimName, "ABC-100");
  e.exported = 1;
  s.jsimRecords.push_back(e);
  auto v = model::ZeroRecord<model::VendorAntennaRecord>();
  v.type = 7;
  model::SetFieldText(v.rinexName, "KNOWN");
  s.vendorAntennas.push_back(v);
  model::SetSlot(s.Slot(3), 3, "JSIM_ANT.001", "1.02");
  return s;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  model::AntCorrState s = StartingTables();
  platform::Result<importpcv::JsimFile> read = importpcv::ReadJsimBytes(
      "fuzz.001", std::string_view(reinterpret_cast<const char*>(data), size));
  if (read) {
    importpcv::JsimFile& file = *read;
    for (int c = 0; c < importpcv::kColumnCount; ++c) {
      Check(file.l1Columns[c] >= importpcv::kIgnoredColumn && file.l1Columns[c] < 22);
      Check(file.l2Columns[c] >= importpcv::kIgnoredColumn && file.l2Columns[c] < 22);
    }
    importpcv::ImportReport r = importpcv::ApplyJsimFile(std::move(file), s);
    s.LinkAntennas();
    importpcv::MergeJsimEntries(s, r);
  } else {
    // A rejected file reaches no table.
    Check(s.jsimRecords.size() == 1 && s.links.size() == 1 && s.antennas.size() == 2);
  }
  for (const model::JsimPcvRecord& e : s.jsimRecords) {
    Check(e.jsimName[20] == 0 && e.makerCode[3] == 0 && e.description[38] == 0 &&
          e.sourceCode[3] == 0 && e.version[8] == 0);
    double l1[22];
    double l2[22];
    std::memcpy(l1, e.l1, sizeof l1);
    std::memcpy(l2, e.l2, sizeof l2);
    for (int i = 0; i < 22; ++i) Check(std::isfinite(l1[i]) && std::isfinite(l2[i]));
  }
  for (const model::AntennaRecord& a : s.antennas) {
    Check(a.rinexName[24] == 0 && a.pcvTable[32] == 0 && a.name[48] == 0 &&
          a.sectionName[40] == 0 && a.manufacturer[32] == 0 && a.detailName[142] == 0);
  }
  const model::VersionSlot& slot = s.Slot(3);
  Check(slot.name[64] == 0 && slot.version[5] == 0 && slot.version[14] == 0);
  return 0;
}
