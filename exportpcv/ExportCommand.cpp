#include "exportpcv/ExportCommand.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "exportpcv/AuxHelper.h"
#include "exportpcv/ExportFileIo.h"
#include "exportpcv/FolderDelivery.h"
#include "exportpcv/PcvFile.h"
#include "exportpcv/StageFolder.h"
#include "model/AntennaStore.h"
#include "model/ConfigFolders.h"
#include "model/FixedText.h"
#include "model/VendorKey.h"
#include "platform/Cp932.h"
#include "platform/Translate.h"

namespace exportpcv {

namespace {

constexpr const char* kProgressMessage = "位相補正データエクスポート中";

// The vendor table keys whose files go with an antenna of the vendor's own catalogue.
constexpr int kTableKeys[] = {9, 10, 11, 18};  // PhaseCorr, NGSCorr, IFECorr, GraphicsFile
constexpr int kVendorTypeLimit = 10000;

std::vector<uint8_t> ExportedMarks(const model::AntennaTables& t) {
  std::vector<uint8_t> marks;
  marks.reserve(t.jsimRecords.size());
  for (const model::JsimPcvRecord& e : t.jsimRecords) marks.push_back(e.exported);
  return marks;
}

// Puts the marks of before back; returns true when one changed. The export does not add or
// remove entries, so the indexes still match.
bool RestoreMarks(model::AntennaTables& t, const std::vector<uint8_t>& before) {
  bool bChanged = false;
  for (size_t i = 0; i < t.jsimRecords.size() && i < before.size(); ++i) {
    if (t.jsimRecords[i].exported != before[i]) {
      t.jsimRecords[i].exported = before[i];
      bChanged = true;
    }
  }
  if (bChanged) t.dirty |= model::kDirtyJsim;
  return bChanged;
}

template <class Record>
bool SameRecords(const std::vector<Record>& a, const std::vector<Record>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Record)) == 0);
}

// The dirty bits of what differs between the tables before and after the export's writes (the
// marks put back): the export marks every table it may change, but a repeated export changes
// nothing, and its save then writes nothing.
uint32_t ChangedTables(const model::AntennaTables& before, const model::AntennaTables& after) {
  uint32_t changed = 0;
  if (!SameRecords(before.antennas, after.antennas)) changed |= model::kDirtyAntennas;
  if (!SameRecords(before.links, after.links)) changed |= model::kDirtyLinks;
  if (!SameRecords(before.jsimRecords, after.jsimRecords) ||
      std::memcmp(before.versions, after.versions, sizeof before.versions) != 0) {
    changed |= model::kDirtyJsim;
  }
  return changed;
}

std::string NameOf(const model::AntennaRecord& a) {
  return platform::Cp932ToUtf8(model::FieldText(a.rinexName));
}

}  // namespace

void ExportWarnings::Add(const std::string& text) {
  if (text.empty()) return;
  if (!strWarnings.empty()) strWarnings.append("; ");
  strWarnings.append(text);
  warnings.push_back(text);
}

void ExportWarnings::Add(const ExportWarnings& more) {
  for (const std::string& text : more.warnings) Add(text);
}

platform::Result<ExportWarnings> ExportAntenna(model::AntCorrState& s, ExportFolder& folder,
                                               const platform::IniFile& vendorIni,
                                               AntennaIniWriter& ini, model::AntennaRecord& antenna,
                                               const PcvIndex* index) {
  platform::Result<ExportWarnings> result = ExportWarnings{};
  const int type = antenna.type;
  if (type < kVendorTypeLimit) {
    const std::string section(model::FieldText(antenna.sectionName));
    for (int key : kTableKeys) {
      char file[256];
      if (!model::ReadVendorKey(key, section.c_str(), file, sizeof file, vendorIni)) continue;
      // A name that would lead out of either folder cannot be a table file of the vendor's.
      if (!IsPlainFileName(file)) {
        if (result.ok()) {
          result->Add("the vendor table file \"" + platform::Cp932ToUtf8(file) + "\" (" +
                      model::AntennaKeyName(key) + " of " + platform::Cp932ToUtf8(section) +
                      ") is not copied: it is no plain file name");
        }
        continue;
      }
      const platform::Result<CopyOutcome> copied =
          folder.Copy(std::string(s.configDir) + "/" + file, file);
      if (!copied.ok() && result.ok()) result = platform::Fail(copied.message());
    }
  }
  if (antenna.pcvRegistered == 1) {
    const platform::Result<PcvWrite> written = WritePcvFile(s, antenna, folder, index);
    if (!written.ok() && result.ok()) {
      result =
          platform::Fail(written.message().empty()
                             ? platform::Tr("cannot write the PCV table of %1", NameOf(antenna))
                             : written.message());
    }
    // Its antenna.ini section names the file all the same; the user has to hear of it.
    if (written.ok() && *written == PcvWrite::kNoEntry && result.ok()) {
      result->Add(platform::Tr(
          "the antenna %1 (type %2) names the PCV table %3, but no phase-characteristic entry is "
          "linked to it: no PCV table file is written for it, and its antenna.ini entry points "
          "at no file",
          NameOf(antenna), std::to_string(type),
          platform::Cp932ToUtf8(PcvFileName(model::FieldText(antenna.pcvTable)).strName)));
    }
  }
  ini.WriteAntennaSection(antenna);
  s.dirty |= model::kDirtyAntennas | model::kDirtyJsim;
  return result;
}

platform::Result<ExportWarnings> WriteExportFiles(model::AntCorrState& s, ExportFolder& folder,
                                                  host::IProgress& progress) {
  std::vector<model::AntennaRecord> sorted = s.antennas;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const model::AntennaRecord& a, const model::AntennaRecord& b) {
                     const int16_t ta = a.type;
                     const int16_t tb = b.type;
                     return ta < tb;
                   });

  const platform::IniFile vendorIni(s.antennaIni);
  SyncVendorAntennas(s, vendorIni, sorted, 0);
  // Built in memory and written by the folder like the other files.
  AntennaIniWriter ini("");
  ini.WriteIniHeader(s, sorted);

  const PcvIndex index(s);
  platform::Result<ExportWarnings> result = ExportWarnings{};
  for (const std::string& w : index.FileNames().Warnings()) result->Add(w);
  const int total = static_cast<int>(sorted.size());
  progress.BeginPhase(total, kProgressMessage);
  for (int i = 0; i < total; ++i) {
    progress.SetPos(i + 1);
    platform::Result<ExportWarnings> step =
        ExportAntenna(s, folder, vendorIni, ini, sorted[static_cast<size_t>(i)], &index);
    if (!step.ok() && result.ok()) result = step;
    if (step.ok() && result.ok()) result->Add(*step);
  }
  // An old antenna.ini marked read-only is replaced all the same, and the new one stays
  // writable.
  if (const platform::Result<WriteOutcome> written =
          folder.Write("antenna.ini", ini.Bytes(), platform::ModeRule::kKeepOldWritable);
      !written.ok() && result.ok()) {
    result = platform::Fail(written.message());
  }
  return result;
}

// What holds at each step of ExportPcv. "Marks" are the exported marks of the entries
// (jsimRecords[i].exported, in the tables and in the store) and the export mark (slot 9 with
// its store record, staged path only); "custom" is the custom folder, "stage" the fresh
// BinderTemp/CustomConfig.XXXXXX, "next" the hidden .CustomConfig.export-* beside custom
// that a legacy export fills. Whatever step fails or is killed, custom holds either its old
// content or the whole new one, and the stored marks never claim files that custom lacks.
// What that needs is order, not flushes: every file complete before the one switch, the
// switch before the marks are saved. No file is flushed on its own (a flush of each made the
// export pay the disk for thousands of files); a power cut may lose an export the store
// already marks, as it always could (the store itself is flushed by its saves).
//
//  1. Checks (office software present, an antenna with a phase table, the question). Nothing
//     is written, nothing changes in the tables; cancelling returns here with kCancelled.
//  2. Target. Legacy: the delivery lock of custom's parent is taken (held to the switch or the
//     abort) and what interrupted deliveries left is cleared; next is made only at the first
//     file to write. Staged: stage is made (mode 0700, locked); the stage folders of earlier
//     runs that nobody holds are removed. Failure: step 4 then step 5a; custom untouched,
//     nothing beside it, no stage.
//  3. Files. Each of antenna.ini, the PCV table files and the vendor's table files is first
//     compared with custom's file of its name; one that custom already holds as the export
//     would leave it (bytes and bits, no link) is left out and counts as written. The others
//     are written once each into next or stage (created, written, closed under the folder's
//     descriptor); custom is untouched. Legacy: a vendor table file custom has is never
//     copied, and once a file was written, next gets links of custom's other entries. The
//     tables get the vendor's antennas brought up to date and the marks of the entries whose
//     file was written or left out. A file that cannot be written: the others are still
//     written, then step 4 and 5a.
//  4. Save. The marks in the tables are put back as they were before step 3; the store gets
//     everything else the export changed (one transaction; nothing when it changed nothing).
//     The marks as written are kept aside. A failed save is only noted in the detail:
//     dirty stays non-zero and the store keeps its previous content; the export goes on.
//  5a. After a failure of step 2 or 3: next and stage are removed; custom as it was, the stored
//     marks as before; kFailed.
//  5b. Delivery. Nothing written (every file held): nothing is delivered, custom and its parent
//     stay as they are, stage is removed, no helper is started. Legacy: next is switched in for
//     custom at once (one exchanging rename; two renames where the file system has none,
//     repaired by the next delivery if cut between them), custom's other files are the same
//     files afterwards, the old content is removed; a failed switch leaves custom as it was
//     and next removed (kFailed). Staged: the helper compares stage with custom again, links
//     custom's other entries into stage and switches stage itself in (where both lie on one
//     file system and custom's owner can be kept; else it moves or copies what differs into
//     a next folder of its own beside custom and switches that); stage is gone only when the
//     switch is done; the export judges by stage being gone. Not started (missing, refused,
//     launcher exit 126/127): custom untouched, kNotStarted. Started but stage still there:
//     kFailed; custom untouched, except when the helper switched and then could not remove
//     what stands under stage's name: custom then has the new files while the marks stay
//     unsaved (they under-claim, never over-claim). Stage is removed either way. A killed
//     export or helper leaves stage (removed by the next export once unlocked) or hidden
//     folders beside custom (removed or put back by the next delivery).
//  6. Marks. Delivered: the marks as written return to the tables. When step 4 saved, the
//     marks that changed and the export mark go into the store in one transaction and
//     dirty becomes 0; when either save failed, the store keeps its old marks, the tables
//     keep the new ones with dirty non-zero (the next save writes them), and the detail
//     says so. kFinished, with the detail as its warnings.
//     A kill between the delivery and this save leaves the new files with the old marks.
//     A file left out in step 3 was in custom when compared and is in it after the switch:
//     next links it (legacy, under the delivery lock), the helper links what custom holds
//     (staged); only a writer other than the export could change it in between, as it could
//     after any delivery.
bool HasExportData(const model::AntennaTables& t) {
  return std::any_of(t.antennas.begin(), t.antennas.end(),
                     [](const model::AntennaRecord& a) { return a.pcvRegistered == 1; });
}

platform::Result<ExportDone, ExportCode> ExportPcv(model::AntCorrState& s,
                                                   host::IProgress& progress) {
  // What failed, where and why, and the warnings: the message of a failure, else the warnings.
  ExportWarnings detail;
  const std::string& detailText = detail.strWarnings;
  if (s.vendorPresent != 1) {
    detail.Add(model::DescribeConfigFolders(s));
    return platform::Fail(ExportCode::kNotInstalled, detailText);
  }
  if (!HasExportData(s)) return platform::Fail(ExportCode::kNoData, detailText);

  const bool bLegacy = s.legacyOs == 1;
  const std::string custom = s.customDir;
  const std::vector<uint8_t> marksBefore = ExportedMarks(s);

  // The files never go into the custom folder one by one: on a legacy platform they are
  // written into the folder's next content beside it and switched in at once; otherwise into
  // a fresh staging folder that the helper delivers the same way. Either way each file is
  // first compared with the custom folder's, and only what differs is written: replacing
  // thousands of unchanged files would cost the file system as much as the first export.
  FolderDelivery delivery;
  StageFolder stage;
  std::optional<ExportFolder> folder;
  int customFd = -1;  // the staged path's view of the custom folder, for the comparisons
  progress.Show();
  platform::Result<ExportWarnings> written = ExportWarnings{};
  if (bLegacy) {
    // Under the delivery lock from here to the switch; the next content is made beside the
    // folder only when a file differs, and then holds the folder's other entries as well.
    if (platform::Result<> prepared = delivery.Prepare(custom); prepared.ok()) {
      folder.emplace(
          [&delivery]() -> platform::Result<ExportFolder::Target> {
            if (platform::Result<> made = delivery.MakeNext(); !made.ok()) {
              return std::move(made).error();
            }
            return ExportFolder::Target{delivery.NextFd(), delivery.NextPath()};
          },
          delivery.FolderFd(), custom, ExportFolder::Held::kCarried);
    } else {
      written = std::move(prepared).error();
    }
  } else {
    const std::string stageDir = s.stageDir;
    const size_t slash = stageDir.rfind('/');
    const std::string binderTemp = slash == std::string::npos ? "." : stageDir.substr(0, slash);
    const std::string name = slash == std::string::npos ? stageDir : stageDir.substr(slash + 1);
    if (platform::Result<> made = stage.Make(binderTemp, name); made.ok()) {
      // A custom folder that is missing or cannot be read holds nothing to compare with.
      customFd = open(custom.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      folder.emplace(ExportFolder::Target{stage.Fd(), stage.Path()}, customFd, custom,
                     ExportFolder::Held::kReplaced);
    } else {
      written = std::move(made).error();
    }
  }
  // What the tables held before the files were written, to tell what the export changed.
  const model::AntennaTables before = s;
  if (written.ok()) written = WriteExportFiles(s, *folder, progress);
  // On a legacy platform the next content gets the folder's other entries now, so that a
  // folder it cannot carry fails the export before anything is saved.
  if (bLegacy && written.ok() && folder->Changed()) {
    if (platform::Result<> linked = delivery.LinkRest(); !linked.ok()) {
      written = std::move(linked).error();
    }
    // What killed writes of antenna.ini left in the folder does not go along with a new one.
    if (written.ok()) platform::RemoveDeadTemporariesOf(delivery.NextFd(), "antenna.ini");
  }
  if (customFd >= 0) close(customFd);
  progress.Hide();
  // Nothing to deliver: every file is in the custom folder as the export would leave it.
  const bool bDeliver = folder.has_value() && folder->Changed();

  // The marks wait until the files have reached the custom folder: until then the office
  // software has the earlier export (or none). What else the export changed is saved now.
  const std::vector<uint8_t> marksWritten = ExportedMarks(s);
  RestoreMarks(s, marksBefore);
  s.dirty = before.dirty | ChangedTables(before, s);
  // The failure, or what was written otherwise than asked.
  if (written.ok()) {
    detail.Add(*written);
  } else {
    detail.Add(written.message());
  }
  const platform::Result<void, model::SaveFault> saved = model::SaveStore(s, "ExpPcvFile");
  // Nothing left unsaved: the store took it all and only the version file failed, which the
  // message says in full.
  if (!saved) {
    detail.Add(s.dirty == 0
                   ? saved.message()
                   : platform::Tr("the antenna data could not be saved: %1", saved.message()));
  }
  // Tables the store did not take (a full disk, or a store another program saved meanwhile)
  // are not delivered either: the office software would get data the store does not hold.
  const bool bTablesUnsaved = !saved && s.dirty != 0;
  if (bTablesUnsaved && written.ok()) {
    detail.Add(platform::Tr("nothing was delivered into %1", custom));
    written = platform::Fail(platform::Tr("the antenna data were not saved"));
  }

  if (!written.ok()) {
    delivery.Abort();
    stage.Remove();
    return platform::Fail(ExportCode::kFailed, detailText);
  }

  if (bLegacy) {
    if (!bDeliver) {
      delivery.Abort();
    } else if (const platform::Result<> switched = delivery.Commit(); !switched.ok()) {
      detail.Add(switched.message());
      return platform::Fail(ExportCode::kFailed, detailText);
    }
  } else if (!bDeliver) {
    // Nothing staged but what the custom folder holds: no helper (nor its elevation) needed.
    stage.Remove();
  } else {
    std::optional<ExportCode> failure;
    const platform::Result<AuxRun> run = RunAuxHelper(s.ws, stage.Path(), custom);
    if (!run) {
      detail.Add(run.message());
      failure = ExportCode::kNotStarted;
    }
    // The helper removes the staging folder when it has delivered everything; a folder still
    // there, even empty, means the custom folder did not get it.
    if (stage.Exists()) {
      if (run) {
        detail.Add(
            run->strHow.empty()
                ? platform::Tr("the files could not be moved into %1", custom)
                : platform::Tr("the files could not be moved into %1 (%2)", custom, run->strHow));
        failure = ExportCode::kFailed;
      }
      stage.Remove();
    }
    if (failure) return platform::Fail(*failure, detailText);
  }

  // Delivered: the marks and the export mark (staged path only) go into the store together.
  // A store that did not take the export's other changes does not get the entries alone
  // either; the marks then wait in the tables for the next save.
  // The invariant is one-sided on purpose: the marks never say exported over a folder that
  // does not hold the export, but a kill between the switch above and this save leaves the
  // folder wholly new with the marks unsaved. That is the safe side: the next export simply
  // writes and delivers the same files again.
  const bool bStoreCurrent = s.dirty == 0;
  RestoreMarks(s, marksWritten);
  // The store holds the tables as they were before the files were written; marks that did not
  // change need not be written again (a repeated export), only the export mark.
  const bool bMarksChanged = marksWritten != marksBefore;
  if (!bStoreCurrent) {
    detail.Add(platform::Tr("the export marks were not saved either"));
  } else if (const platform::Result<void, model::SaveFault> marked =
                 bMarksChanged ? model::SavePcvExportMarks(s, !bLegacy)
                 : bLegacy     ? platform::Result<void, model::SaveFault>()
                               : model::MarkPcvExport(s);
             marked) {
    s.dirty = 0;
  } else {
    detail.Add(platform::Tr("the export marks could not be saved: %1", marked.message()));
  }
  // The text stays the finished message; what the user should still hear of (an antenna whose
  // PCV table was not written, a file written under another name) is in its details.
  return ExportDone{ExportOutcome::kFinished, detail.strWarnings, detail.warnings};
}

}  // namespace exportpcv
