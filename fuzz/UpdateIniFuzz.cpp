// libFuzzer target: any bytes as an antenna update file, read and put into tables that already hold
// antennas and a catalogue. Aborts when a record field loses its terminating zero or a count
// leaves its range.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "importpcv/UpdateIniImport.h"
#include "model/FixedText.h"

namespace {

model::AntCorrState StartingTables() {
  model::AntCorrState s;
  auto a = model::ZeroRecord<model::AntennaRecord>();
  a.type = 5;
  model::SetFieldText(a.rinexName, "A");
  s.antennas.push_back(a);
  a.type = 20001;
  model::SetFieldText(a.rinexName, "H");
  s.antennas.push_back(a);
  auto v = model::ZeroRecord<model::VendorAntennaRecord>();
  v.type = 5;
  model::SetFieldText(v.name, "Catalogue five");
  s.vendorAntennas.push_back(v);
  return s;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  model::AntCorrState s = StartingTables();
  importpcv::UpdateIniFile file = importpcv::ReadUpdateIniBytes(
      "fuzz.ini", std::string_view(reinterpret_cast<const char*>(data), size));
  for (const importpcv::UpdateIniSection& section : file.sections) {
    Check(section.keys[8].has_value());
  }
  const importpcv::ImportReport r = importpcv::ApplyUpdateIni(std::move(file), s);
  Check(r.status == importpcv::ImportStatus::kFinished);
  for (const model::AntennaRecord& a : s.antennas) {
    Check(a.rinexName[24] == 0 && a.name[48] == 0 && a.detailName[142] == 0 &&
          a.sectionName[40] == 0 && a.dcName[32] == 0 && a.charCode[2] == 0 &&
          a.graphicsFile[24] == 0 && a.ngsTable[20] == 0);
    Check(a.positionCount <= 5 && a.standardPosition <= 4);
    for (const model::MeasurePosition& p : a.positions) Check(p.name[32] == 0);
  }
  Check(s.Slot(4).version[14] == 0);
  return 0;
}
