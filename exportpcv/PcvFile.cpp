#include "exportpcv/PcvFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "exportpcv/ExportFileIo.h"
#include "exportpcv/ExportNames.h"
#include "exportpcv/NoFollowTree.h"
#include "exportpcv/NumberText.h"
#include "model/FixedText.h"
#include "platform/Cp932.h"
#include "platform/Translate.h"

namespace exportpcv {

namespace {

constexpr const char* kLineEnd = "\r\n";

bool IsZero(double v) { return v > -1e-20 && v < 1e-20; }

void AppendLine(std::string* out, std::string_view text) {
  out->append(text);
  out->append(kLineEnd);
}

// "%6.1lf" for each of values[first..last], one directly after the other, as one line.
void AppendValueLine(std::string* out, const double* values, int first, int last) {
  for (int i = first; i <= last; ++i) AppendFixed(out, values[i], 6, 1);
  out->append(kLineEnd);
}

// Line 5 or 6: the key text with the frequency digit, then north, east and up.
void AppendOffsetLine(std::string* out, int frequency, const double* values,
                      double standardHeight) {
  std::string key = "L_NominalOffset =      ";
  key[1] = static_cast<char>('0' + frequency);
  out->append(key);
  const double north = values[0];
  const double east = values[1];
  double up = values[2];
  // An entry without offsets stays without offsets, whatever the antenna's height.
  if (!(IsZero(north) && IsZero(east) && IsZero(up))) up -= 1000.0 * standardHeight;
  AppendFixed(out, north, 6, 1);
  AppendFixed(out, east, 6, 1);
  AppendFixed(out, up, 6, 1);
  out->append(kLineEnd);
}

std::string Text(std::string_view field) { return std::string(field); }

}  // namespace

PcvName PcvFileName(std::string_view pcvTable) {
  PcvName name;
  const size_t comma = pcvTable.find(',');
  if (comma == std::string_view::npos) {
    name.strName.assign(pcvTable);
    return name;
  }
  name.strName.assign(pcvTable.substr(0, comma));
  name.strName.push_back('.');
  name.strName.append(kPcvExtension);
  name.bFromComma = true;
  return name;
}

std::string FormatPcvFile(const model::AntennaRecord& antenna, const model::JsimPcvRecord& entry,
                          const model::VersionSlot& jsimSlot) {
  std::string out;
  out.reserve(1100);
  // The slot's version holds the file's version from byte 0 and its date of issue from byte 6;
  // each is read as far as its first zero within the field.
  const std::string version = Text(model::FieldText(jsimSlot.version, sizeof jsimSlot.version));
  const std::string issued =
      Text(model::FieldText(jsimSlot.version + 6, sizeof jsimSlot.version - 6));
  out.append(";GSI converted from FILE=");
  out.append(model::FieldText(jsimSlot.name));
  out.append(" VERSION=");
  out.append(version);
  out.append(" LAST_UPDATE=");
  out.append(issued);
  out.append(kLineEnd);

  // The entry's line of the phase-characteristic file.
  const std::string jsimName = Text(model::FieldText(entry.jsimName));
  const std::string maker = Text(model::FieldText(entry.makerCode));
  const std::string description = Text(model::FieldText(entry.description));
  const std::string source = Text(model::FieldText(entry.sourceCode));
  const std::string entryVersion = Text(model::FieldText(entry.version));
  char line[160];
  std::snprintf(line, sizeof line, ";%-20s%3s %-38s%3s (%3d) %8s", jsimName.c_str(), maker.c_str(),
                description.c_str(), source.c_str(), static_cast<int>(entry.number),
                entryVersion.c_str());
  AppendLine(&out, line);
  AppendLine(&out, ";");
  AppendLine(&out, ";Mean phase center (mm) North  East    Up");

  // Copies by value: the record is packed, its doubles unaligned.
  double standardHeight = 0.0;
  const unsigned standard = antenna.standardPosition;
  if (standard < 5) standardHeight = antenna.positions[standard].height;
  double l1[22];
  double l2[22];
  std::memcpy(l1, reinterpret_cast<const char*>(&entry) + offsetof(model::JsimPcvRecord, l1),
              sizeof l1);
  std::memcpy(l2, reinterpret_cast<const char*>(&entry) + offsetof(model::JsimPcvRecord, l2),
              sizeof l2);
  AppendOffsetLine(&out, 1, l1, standardHeight);
  AppendOffsetLine(&out, 2, l2, standardHeight);
  AppendLine(&out, "");
  AppendLine(&out, ";Elevation range (deg)  Start  Stop  Step");
  AppendLine(&out, "ElevationRange =            0    90     5");
  AppendLine(&out, "");
  AppendLine(&out, ";Azimuth step size (deg)");
  AppendLine(&out, "AzimuthStep = 0");
  AppendLine(&out, "");
  AppendLine(&out, ";Azimuth/elevation corrections (mm)");
  AppendLine(&out, "");
  AppendLine(&out, "AZ=0");
  AppendLine(&out, "");
  AppendLine(&out, ";L1");
  AppendValueLine(&out, l1, 3, 12);   // 0 to 45 degrees
  AppendValueLine(&out, l1, 13, 21);  // 50 to 90 degrees
  AppendLine(&out, ";L2");
  AppendValueLine(&out, l2, 3, 12);
  AppendValueLine(&out, l2, 13, 21);
  return out;
}

namespace {

std::array<char, 22> LinkKeyOf(int16_t type, const char* name20) {
  std::array<char, 22> key{};
  std::memcpy(key.data(), &type, 2);
  std::memcpy(key.data() + 2, name20, 20);
  return key;
}

std::array<char, 20> EntryKeyOf(const char* name20) {
  std::array<char, 20> key{};
  std::memcpy(key.data(), name20, 20);
  return key;
}

}  // namespace

PcvIndex::PcvIndex(const model::AntennaTables& t) {
  links_.reserve(t.links.size());
  for (size_t i = 0; i < t.links.size(); ++i) {
    const model::JsimLinkRecord& l = t.links[i];
    // emplace keeps the first of equal keys, as the walk through the table finds it.
    links_.emplace(LinkKeyOf(l.type, l.rinexName), static_cast<int>(i));
  }
  entries_.reserve(t.jsimRecords.size());
  for (size_t i = 0; i < t.jsimRecords.size(); ++i) {
    entries_.emplace(EntryKeyOf(t.jsimRecords[i].jsimName), static_cast<int>(i));
  }

  // Every file the export of these tables writes claims its name; the names are chosen once,
  // from all of them, so that no file depends on which antenna is written first.
  std::vector<PcvFileClaim> claims;
  std::vector<size_t> entryOf(t.antennas.size());
  for (size_t i = 0; i < t.antennas.size(); ++i) {
    const model::AntennaRecord& a = t.antennas[i];
    if (a.pcvRegistered != 1) continue;
    const int link = FindLink(a.type, a.rinexName);
    if (link < 0) continue;
    const int entry = FindEntry(t.links[static_cast<size_t>(link)].jsimName);
    if (entry < 0) continue;
    entryOf[i] = static_cast<size_t>(entry);
    PcvFileClaim c;
    c.strName = PcvFileName(model::FieldText(a.pcvTable)).strName;
    c.strEntry = Text(model::FieldText(t.jsimRecords[entryOf[i]].jsimName));
    c.strAntenna = Text(model::FieldText(a.rinexName));
    c.nId = i;
    claims.push_back(std::move(c));
  }
  names.Choose(claims, [&t, &entryOf](size_t i) {
    return FormatPcvFile(t.antennas[i], t.jsimRecords[entryOf[i]], t.Slot(model::kSlotJsim));
  });
}

int PcvIndex::FindLink(int16_t type, const char* rinexName20) const {
  const auto it = links_.find(LinkKeyOf(type, rinexName20));
  return it == links_.end() ? -1 : it->second;
}

int PcvIndex::FindEntry(const char* jsimName20) const {
  const auto it = entries_.find(EntryKeyOf(jsimName20));
  return it == entries_.end() ? -1 : it->second;
}

platform::Result<PcvWrite> WritePcvFile(model::AntennaTables& t, model::AntennaRecord& antenna,
                                        ExportFolder& folder, const PcvIndex* index) {
  std::optional<PcvIndex> local;
  if (index == nullptr) index = &local.emplace(t);
  const int linkIndex = index->FindLink(antenna.type, antenna.rinexName);
  if (linkIndex < 0) return PcvWrite::kNoEntry;
  const model::JsimLinkRecord& link = t.links[static_cast<size_t>(linkIndex)];
  const int entryIndex = index->FindEntry(link.jsimName);
  if (entryIndex < 0) return PcvWrite::kNoEntry;
  model::JsimPcvRecord* entry = &t.jsimRecords[static_cast<size_t>(entryIndex)];

  const std::string claimed = PcvFileName(model::FieldText(antenna.pcvTable)).strName;
  const std::string antennaName = platform::Cp932ToUtf8(model::FieldText(antenna.rinexName));
  // The name comes from the phase-characteristic file: it may not reach outside the folder.
  if (!IsPlainFileName(claimed)) {
    return platform::Fail(
        platform::Tr("cannot write the PCV table of %1: its name \"%2\" is not a plain file name",
                     antennaName, platform::Cp932ToUtf8(claimed)));
  }
  const std::string bytes = FormatPcvFile(antenna, *entry, t.Slot(model::kSlotJsim));
  const std::string name = index->FileNames().NameOf(claimed, bytes);
  const platform::Result<WriteOutcome> written = folder.Write(name, bytes);
  if (!written.ok()) {
    // The folder's message names the path with the CP932 name as it is on disk; this one
    // names the file readably, with the folder's cause alone.
    return platform::Fail(platform::Tr("cannot write the PCV table file %1 of %2 in %3: %4",
                                       platform::Cp932ToUtf8(name), antennaName, folder.Where(),
                                       folder.FailureCause()));
  }

  const double l2North = entry->l2[0];
  antenna.freq = IsZero(l2North) ? 1 : 2;
  if (name != claimed) model::SetFieldText(antenna.pcvTable, name);
  entry->exported = 1;
  return *written == WriteOutcome::kKept ? PcvWrite::kKept : PcvWrite::kWritten;
}

platform::Result<PcvWrite> WritePcvFile(model::AntennaTables& t, model::AntennaRecord& antenna,
                                        const std::string& folder, const PcvIndex* index,
                                        const std::string* heldFolder) {
  // The folder is opened when the file is written, so that one that cannot be opened fails
  // the write with its cause, as a write by path would.
  const int heldFd =
      heldFolder == nullptr ? -1 : open(heldFolder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int folderFd = -1;
  ExportFolder target(
      [&folder, &folderFd]() -> platform::Result<ExportFolder::Target> {
        folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd < 0) {
          return platform::Fail(ErrnoText(errno));
        }
        return ExportFolder::Target{folderFd, folder};
      },
      heldFd, heldFolder == nullptr ? folder : *heldFolder, ExportFolder::Held::kReplaced);
  platform::Result<PcvWrite> written = WritePcvFile(t, antenna, target, index);
  if (folderFd >= 0) close(folderFd);
  if (heldFd >= 0) close(heldFd);
  return written;
}

}  // namespace exportpcv
