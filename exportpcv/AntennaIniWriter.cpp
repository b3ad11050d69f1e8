#include "exportpcv/AntennaIniWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "exportpcv/ExportNames.h"
#include "exportpcv/NumberText.h"
#include "exportpcv/PcvFile.h"
#include "host/Rounding.h"
#include "model/FixedText.h"
#include "model/VendorKey.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"

namespace exportpcv {

namespace {

// The antenna groups: the writer uses the first two; the third is the group marked read-only,
// the fourth the group whose entries carry the standard position twice.
constexpr const char* kGroups[5] = {"Custom", "FieldNav", "FieldNav", "RINEX", "Survey"};
constexpr int kWrittenGroups = 2;

// The key indexes of an antenna section in the order they are written; -1 is PCVCorrTable.
constexpr int kKeyOrder[] = {1, 2, 3, 4, 5, 6, 7, 0, 13, 14, 15, 16, 17, 12, 8, 9, 10, 11, -1, 18};

constexpr const char* kVersionSection = "AntDatabaseInfo";
constexpr int kKeyDcName = 2;
constexpr int kKeyCharCode = 6;
constexpr size_t kVersionBuffer = 255;

std::string Text(std::string_view field) { return std::string(field); }

// Sets a CP932 text field, cut to the field at a character boundary so that no lead byte is
// left without its second byte (which would swallow the ']' of a section header).
template <size_t N>
void SetFieldCp932(char (&field)[N], std::string_view text) {
  size_t n = 0;
  while (n < text.size()) {
    const size_t step = platform::IsCp932LeadByte(static_cast<unsigned char>(text[n])) ? 2 : 1;
    if (n + step > N - 1 || n + step > text.size()) break;
    n += step;
  }
  model::SetFieldText(field, text.substr(0, n));
}

bool StartsWithKorvane(const model::AntennaRecord& a) {
  return model::FieldText(a.manufacturer).substr(0, 7) == "Korvane";
}

// "%7.5lf,%7.5lf,%7.5lf,\"%s\"" for a measurement position.
std::string MeasMethodValue(const model::MeasurePosition& p, double height) {
  std::string v;
  AppendFixed(&v, p.radius, 7, 5);
  v.push_back(',');
  AppendFixed(&v, height, 7, 5);
  v.push_back(',');
  AppendFixed(&v, p.slope, 7, 5);
  v.append(",\"");
  v.append(model::FieldText(p.name));
  v.push_back('"');
  return v;
}

}  // namespace

void SyncVendorAntennas(model::AntennaTables& t, const platform::IniFile& vendorIni,
                        std::vector<model::AntennaRecord>& antennas, int slotIndex) {
  char buf[kVersionBuffer];
  vendorIni.GetString(kVersionSection, "Version", "?", buf, sizeof buf);
  if (buf[0] != '?' && slotIndex >= 0 && slotIndex < model::kSlotCount) {
    const std::string_view version = platform::CutAtAsciiChar(buf, 'J');
    model::SetFieldText(t.versions[slotIndex].version, version);
    t.dirty |= model::kDirtyJsim;
  }

  // Every section name, however many: a long vendor file is no reason to skip the update.
  for (const std::string& section : vendorIni.Document().SectionNames()) {
    char charCode[kVersionBuffer];
    if (!model::ReadVendorKey(kKeyCharCode, section.c_str(), charCode, sizeof charCode,
                              vendorIni)) {
      continue;
    }
    model::AntennaRecord* copy = nullptr;
    for (model::AntennaRecord& a : antennas) {
      if (StartsWithKorvane(a) && model::FieldText(a.charCode) == charCode) {
        copy = &a;
        break;
      }
    }
    if (copy == nullptr) continue;
    SetFieldCp932(copy->sectionName, section);
    char value[kVersionBuffer];
    if (model::ReadVendorKey(model::kKeyName, section.c_str(), value, sizeof value, vendorIni)) {
      SetFieldCp932(copy->name, value);
    }
    if (model::ReadVendorKey(kKeyDcName, section.c_str(), value, sizeof value, vendorIni)) {
      SetFieldCp932(copy->dcName, value);
    }
    for (model::AntennaRecord& a : t.antennas) {
      if (a.type == copy->type &&
          model::FieldText(a.manufacturer) == model::FieldText(copy->manufacturer)) {
        std::memcpy(a.sectionName, copy->sectionName, sizeof a.sectionName);
        std::memcpy(a.name, copy->name, sizeof a.name);
        std::memcpy(a.dcName, copy->dcName, sizeof a.dcName);
        t.dirty |= model::kDirtyAntennas;
        break;
      }
    }
  }
}

AntennaIniWriter::AntennaIniWriter(std::string iniPath, Mode mode)
    : path_(std::move(iniPath)), mode_(mode) {
  // A file that is there but cannot be read is not replaced: what it holds was never seen.
  if (mode_ == Mode::kBatch && !path_.empty()) {
    if (const platform::Result<platform::FileToReplace> old = platform::ReadFileToReplace(path_);
        !old.ok()) {
      error_ = old.message();
    }
  }
}

void AntennaIniWriter::Put(std::string_view section, std::string_view key, std::string_view value) {
  if (mode_ == Mode::kBatch) {
    batch_.SetValue(section, key, value);
    return;
  }
  const std::string s(section);
  const std::string k(key);
  if (!platform::WritePrivateProfileString(s.c_str(), k.c_str(), std::string(value).c_str(),
                                           path_) &&
      error_.empty()) {
    error_ = "cannot write " + path_ + ": key " + k + " of section " + s;
  }
}

void AntennaIniWriter::AppendLineEnd() {
  if (mode_ == Mode::kBatch) {
    batch_.AppendLineEnd();
    return;
  }
  // Never through a link: the header step removed the old file, so a link here was planted.
  const int fd = open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  int err = fd < 0 ? errno : 0;
  if (fd >= 0) {
    const ssize_t n = write(fd, "\r\n", 2);
    if (n != 2) err = n < 0 ? errno : ENOSPC;
    if (close(fd) != 0 && err == 0) err = errno;
  }
  if (err != 0 && error_.empty()) {
    error_ = "cannot append to " + path_ + ": " + std::strerror(err);
  }
}

void AntennaIniWriter::WriteIniHeader(model::AntennaTables& t,
                                      const std::vector<model::AntennaRecord>& antennas) {
  if (mode_ == Mode::kBatch) {
    batch_ = platform::IniAppender();
  } else {
    unlink(path_.c_str());
  }
  std::memcpy(t.Slot(model::kSlotCustomAntennaIni).version, t.Slot(model::kSlotAntennaData).version,
              sizeof(model::VersionSlot::version));

  Put(kVersionSection, "Version",
      Text(model::FieldText(t.Slot(model::kSlotAntennaData).version)) + "J");
  Put(kVersionSection, "Language", "JAP");
  AppendLineEnd();

  // A constant of CP932 characters: its conversion is never refused.
  const auto cp932Group = platform::Utf8ToCp932(kPcvGroupName);
  const std::string group = cp932Group ? *cp932Group : std::string();
  const std::string set4 = std::string(kPcvKey) + "," + kPcvCorrTableKey + ",\"" + group + ", " +
                           Text(model::FieldText(t.Slot(model::kSlotJsim).name)) + "\"";
  Put("PhaseCorrTables", "Set4", set4);
  Put("PhaseCorrTables", "Active", "Set4");
  AppendLineEnd();

  for (int g = 0; g < kWrittenGroups; ++g) {
    Put("AntennaGroup", kGroupKeyPrefix + std::to_string(g + 1), kGroups[g]);
  }
  for (int g = 0; g < kWrittenGroups; ++g) {
    const std::string name = kGroups[g];
    AppendLineEnd();
    Put(name, "Name", name);
    Put(name, "ReadOnly", name == kGroups[2] ? "1" : "0");
    const bool bNumbered = name == kGroups[3];
    for (size_t i = 0; i < antennas.size(); ++i) {
      const model::AntennaRecord& a = antennas[i];
      const int standard = a.standardPosition;
      std::string entry = Text(model::FieldText(a.sectionName));
      // Appends rather than "literal" + string, which GCC 12 at -O3 warns on falsely.
      if (bNumbered) entry.append(",").append(std::to_string(standard));
      entry.append(",default=").append(std::to_string(standard));
      Put(name, kAntennaKeyPrefix + std::to_string(i + 1), entry);
    }
  }
}

void AntennaIniWriter::WriteAntennaSection(const model::AntennaRecord& a) {
  AppendLineEnd();
  const std::string section = Text(model::FieldText(a.sectionName));
  const int count = a.positionCount < 5 ? a.positionCount : 5;
  const int standard = a.standardPosition;
  for (int index : kKeyOrder) {
    const char* key = model::AntennaKeyName(index);
    switch (index) {
      case 0:
        Put(section, key, std::to_string(a.type));
        break;
      case 1:
        Put(section, key, model::FieldText(a.name));
        break;
      case 2:
        Put(section, key, model::FieldText(a.dcName));
        break;
      case 3:
        Put(section, key, model::FieldText(a.manufacturer));
        break;
      case 4:
        Put(section, key, model::FieldText(a.className));
        break;
      case 5:
        Put(section, key, model::FieldText(a.partNumber));
        break;
      case 6:
        Put(section, key, model::FieldText(a.charCode));
        break;
      case 7: {
        const int dcId = a.dcId;
        Put(section, key, dcId >= 1 ? std::to_string(dcId) : std::string());
        break;
      }
      case 8:
        Put(section, key, model::FieldText(a.rinexName));
        break;
      case 9:
        Put(section, key, model::FieldText(a.defaultTable));
        break;
      case 10:
        Put(section, key, model::FieldText(a.ngsTable));
        break;
      case 11:
        Put(section, key, model::FieldText(a.ifeTable));
        break;
      case 12:
        Put(section, key, std::to_string(standard));
        break;
      case 13:
      case 14:
      case 15:
      case 16:
      case 17: {
        const int i = index - 13;
        if (i >= count) break;  // no key at all beyond the positions in use
        const model::MeasurePosition p = a.positions[i];
        const double height = i == standard ? host::CmpMaru(p.height, 4, 0) : p.height;
        Put(section, key, MeasMethodValue(p, height));
        break;
      }
      case 18:
        Put(section, key, model::FieldText(a.graphicsFile));
        break;
      case -1: {
        std::string file;
        if (a.pcvRegistered == 1) file = PcvFileName(model::FieldText(a.pcvTable)).strName;
        Put(section, key, file);
        const int freq = a.freq;
        Put(section, "Freq", std::to_string(freq == 0 ? 1 : freq));
        break;
      }
      default:
        break;
    }
  }
}

platform::Result<> AntennaIniWriter::Commit() {
  if (mode_ == Mode::kPerKey) {
    if (!error_.empty()) return platform::Fail(error_);
    return {};
  }
  // An old file marked read-only is replaced all the same, and the new one stays writable; a
  // link in its place is replaced by a new file of 0644, and what it points at stays as it is.
  if (!error_.empty()) return platform::Fail(error_);
  platform::AtomicWriteOptions options;
  options.rule = platform::ModeRule::kKeepOldWritable;
  return platform::WriteFileAtomic(path_, batch_.Bytes(), options);
}

}  // namespace exportpcv
