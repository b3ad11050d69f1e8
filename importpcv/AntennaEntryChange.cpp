/*
 * Compares an antenna's installed entry with the one an import would leave. TablesAfterImport runs
 * the import on a copy of the tables. EntryChangeOf then looks up one antenna by the same index in
 * both tables, and LargestEntryChange scans the indexes they share for the biggest difference.
 */
#include "importpcv/AntennaEntryChange.h"

#include <array>
#include <cstring>
#include <utility>

#include "importpcv/ImportDiff.h"
#include "importpcv/JsimImport.h"
#include "model/FixedText.h"
#include "model/PcvEntry.h"
#include "platform/Cp932.h"

namespace importpcv {

namespace {

std::optional<model::JsimPcvRecord> EntryOf(const model::AntennaTables& t,
                                            const model::AntennaRecord& antenna) {
  const int k = model::FindPcvEntry(t, antenna);
  // Tested before the cast, which would turn a negative result into a huge index.
  if (k < 0) return std::nullopt;
  return t.jsimRecords[static_cast<size_t>(k)];
}

// A frequency row copied out of the packed record.
std::array<double, 22> Row(const double* packed) {
  std::array<double, 22> row;
  // Copied bytewise because a double in a packed record may be misaligned; packed must point at 22
  // doubles.
  std::memcpy(row.data(), packed, sizeof(double) * row.size());
  return row;
}

double Largest(const model::JsimPcvRecord& a, const model::JsimPcvRecord& b) {
  const double l1 = LargestChange(CompareFrequency(Row(a.l1), Row(b.l1)));
  const double l2 = LargestChange(CompareFrequency(Row(a.l2), Row(b.l2)));
  return l1 > l2 ? l1 : l2;
}

}  // namespace

model::AntennaTables TablesAfterImport(const JsimFile& file, const model::AntennaTables& t) {
  model::AntennaTables after = t;
  // The merge needs this report and runs after linking; the report is then dropped.
  ImportReport r = ApplyJsimFile(file, after);
  after.LinkAntennas();
  MergeJsimEntries(after, r);
  return after;
}

AntennaEntryChange EntryChangeOf(const model::AntennaTables& before,
                                 const model::AntennaTables& after, size_t antenna) {
  AntennaEntryChange c;
  c.antenna = antenna;
  // Unchecked: antenna must be below after.antennas.size().
  const model::AntennaRecord& a = after.antennas[antenna];
  c.name = platform::Cp932ToUtf8(model::FieldText(a.rinexName, 20));
  if (antenna < before.antennas.size()) c.installed = EntryOf(before, before.antennas[antenna]);
  c.imported = EntryOf(after, a);
  if (c.installed && c.imported) c.largestChange = Largest(*c.installed, *c.imported);
  return c;
}

std::optional<AntennaEntryChange> LargestEntryChange(const model::AntennaTables& before,
                                                     const model::AntennaTables& after) {
  std::optional<AntennaEntryChange> largest;
  for (size_t i = 0; i < before.antennas.size() && i < after.antennas.size(); ++i) {
    AntennaEntryChange c = EntryChangeOf(before, after, i);
    // Strictly greater keeps the first of equals: changes 0, 1.2, 1.2 give index 1. An entry
    // missing on either side counts 0 and is passed over.
    if (c.largestChange > 0 && (!largest || c.largestChange > largest->largestChange))
      largest = std::move(c);
  }
  return largest;
}

}  // namespace importpcv
