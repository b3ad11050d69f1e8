/*
 * Applies the import to a separate set of tables, finds the entry that differs most from the
 * installed one, and draws both sides as one chart in PNG bytes.
 */
#include "modulewindow/ImportPicture.h"

#include <optional>

#include "importpcv/AntennaEntryChange.h"
#include "plot/ComparisonChart.h"

namespace modulewindow {

std::string LargestChangePicture(const importpcv::JsimFile& file, const model::AntennaTables& t) {
  const model::AntennaTables after = importpcv::TablesAfterImport(file, t);
  const std::optional<importpcv::AntennaEntryChange> largest =
      importpcv::LargestEntryChange(t, after);
  if (!largest) return {};
  plot::PcvComparison c;
  c.antenna = largest->name;
  c.installed = plot::SideOf(&*largest->installed);
  c.file = plot::SideOf(&*largest->imported);
  platform::Result<std::string> png =
      plot::ComparisonPng(c, QSize(kImportPictureWidth, kImportPictureHeight));
  // A failed drawing gives the same empty string as no change.
  return png ? std::move(png).value() : std::string();
}

}  // namespace modulewindow
