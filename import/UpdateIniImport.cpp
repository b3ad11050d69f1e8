/*
 * Brings the antennas of an update file into the antenna table and saves the store. Both commands
 * run the same path: the file is loaded and parsed, the update version goes into its slot, the
 * group sections yield a list of distinct antenna section names, and UpdateReader applies these
 * one by one. Linking and saving come only after a successful read, and the list is refilled last.
 * An ImportResult gathers counts and warnings along the way; bad values in a section give
 * warnings, while an unreadable file or a failed save clears ok.
 */
#include "import/UpdateIniImport.h"

#include <limits>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "import/HalfWidthKana.h"
#include "import/ImportFile.h"
#include "import/ImportOutcome.h"
#include "import/ImportText.h"
#include "model/AntennaStore.h"
#include "model/FixedText.h"
#include "model/VendorKey.h"
#include "platform/Cp932.h"
#include "platform/PrivateProfile.h"

namespace importpcv {

namespace {

using model::AntennaKeyName;
using model::AntennaRecord;
using model::ReadProfileText;
using model::ReadVendorKey;

constexpr int kHighType = 20000;  // from here on an antenna is also found by its name
constexpr uint32_t kKeyBuffer = 256;
constexpr int kKeyType = 0;
constexpr int kKeyRinexName = 8;
// The measurement positions have keys 13 to 17, so key 15 fills positions[2].
constexpr int kKeyMeasMethod0 = 13;

std::string Utf8(std::string_view cp932) { return platform::Cp932ToUtf8(cp932); }

// Finds the antenna of a section as the walk through the table would: the first record whose
// type equals T or whose type is 20000 or more and whose name equals R. Records change type and
// name while the file is read, so each is taken out of the index before it changes and put
// back after.
class AntennaIndex {
 public:
  // Holds the table by reference and stores record numbers, not pointers, so the index stays
  // usable when push_back moves the records.
  explicit AntennaIndex(const std::vector<AntennaRecord>& antennas) : m_antennas(antennas) {
    for (size_t i = 0; i < antennas.size(); ++i) Add(i);
  }
  // Index of the antenna, or the table's size when there is none.
  size_t Find(int type, std::string_view rinexName) const {
    // The sets are ordered, so begin() is the lowest record number. With a type match at record 7
    // and a name match at record 3 the result is 3, as a walk from the start would find.
    size_t best = m_antennas.size();
    if (const auto t = m_byType.find(type); t != m_byType.end() && !t->second.empty()) {
      best = std::min(best, *t->second.begin());
    }
    if (const auto n = m_highByName.find(std::string(rinexName));
        n != m_highByName.end() && !n->second.empty()) {
      best = std::min(best, *n->second.begin());
    }
    return best;
  }
  void Add(size_t i) {
    const AntennaRecord& a = m_antennas[i];
    m_byType[a.type].insert(i);
    if (a.type >= kHighType) m_highByName[std::string(model::FieldText(a.rinexName))].insert(i);
  }
  // Looks the entry up by the type and name the record holds now. Called after either has changed,
  // it would miss the old entry, and Find would go on returning the record for its former type or
  // name.
  void Remove(size_t i) {
    const AntennaRecord& a = m_antennas[i];
    m_byType[a.type].erase(i);
    if (a.type >= kHighType) m_highByName[std::string(model::FieldText(a.rinexName))].erase(i);
  }

 private:
  const std::vector<AntennaRecord>& m_antennas;
  std::unordered_map<int, std::set<size_t>> m_byType;
  std::unordered_map<std::string, std::set<size_t>> m_highByName;
};

// What one read works with.
struct UpdateReader {
  model::AntCorrState& s;
  const platform::IniDocument& ini;
  const std::string& path;
  ImportResult& r;
  AntennaIndex index;
  std::unordered_map<int, size_t> vendorByType;  // first catalogue record of each type
  std::unordered_set<size_t> updated;

  UpdateReader(model::AntCorrState& state, const platform::IniDocument& file, const std::string& p,
               ImportResult& result)
      : s(state), ini(file), path(p), r(result), index(state.m_pAntennas) {
    for (size_t v = 0; v < s.m_pVendorAntennas.size(); ++v) {
      // emplace leaves an existing entry alone, so a type that occurs twice in the catalogue keeps
      // its first record.
      vendorByType.emplace(s.m_pVendorAntennas[v].type, v);
    }
  }

  std::string Where(const std::string& section) const {
    return path + ": section [" + Utf8(section) + "]: ";
  }

  // Stores a present key's text into a field, with a warning when it had to be cut.
  template <size_t N>
  void Text(const std::string& section, const char* key, const char* value, char (&field)[N]) {
    if (!SetFieldCp932(field, value)) {
      r.Warn(Where(section) + key + " is longer than " + std::to_string(N - 1) + " bytes; cut");
    }
  }

  // A whole number for a field of the range [lo, hi]; false (with a warning) outside it.
  bool Number(const std::string& section, const char* key, const char* value, int64_t lo,
              int64_t hi, int64_t* out) {
    // Text without a number reads as 0 and passes when 0 lies in the range. On failure *out is not
    // written.
    const int64_t n = ReadWholeNumber(value);
    if (n < lo || n > hi) {
      r.Warn(Where(section) + key + "=" + Utf8(value) + " is outside " + std::to_string(lo) +
             " to " + std::to_string(hi) + "; " +
             (std::string_view(key) == "Type" ? "the antenna is skipped" : "left unchanged"));
      return false;
    }
    *out = n;
    return true;
  }

  void ReadAntenna(const std::string& section);
};

// Applies one antenna section. Type and RINEXName are checked before the table or the index is
// touched, so a skipped section leaves no trace but its warning. From index.Remove on there is no
// early return, which guarantees that the record is put back into the index at the end.
void UpdateReader::ReadAntenna(const std::string& section) {
  char value[kKeyBuffer];
  const char* name = section.c_str();
  if (!ReadVendorKey(kKeyType, name, value, kKeyBuffer, ini)) {
    r.Warn(Where(section) + "no Type; the antenna is skipped");
    return;
  }
  int64_t type = 0;
  if (!Number(section, "Type", value, std::numeric_limits<int16_t>::min(),
              std::numeric_limits<int16_t>::max(), &type)) {
    return;
  }
  if (!ReadVendorKey(kKeyRinexName, name, value, kKeyBuffer, ini)) {
    r.Warn(Where(section) + "no RINEXName; the antenna is skipped");
    return;
  }
  // The buffer now holds the RINEX name; the type was converted before the buffer was used again.
  size_t i = index.Find(static_cast<int>(type), value);
  const bool isNew = i == s.m_pAntennas.size();
  if (isNew) {
    s.m_pAntennas.push_back(model::ZeroRecord<AntennaRecord>());
  } else {
    index.Remove(i);
  }
  // Taken only after the push_back above, which may move the records and would leave an earlier
  // reference dangling.
  AntennaRecord& a = s.m_pAntennas[i];
  a.type = static_cast<int16_t>(type);

  // A key that is absent leaves its field alone: an existing antenna keeps the old value, a new
  // one the zeros of ZeroRecord. Key 0, the type, is already stored.
  for (int key = 1; key <= 18; ++key) {
    if (!ReadVendorKey(key, name, value, kKeyBuffer, ini)) continue;
    const char* keyName = AntennaKeyName(key);
    int64_t n = 0;
    switch (key) {
      case 1:
        Text(section, keyName, value, a.name);
        // An existing antenna keeps its detailed name; a new one starts from the product name.
        if (isNew) SetFieldCp932(a.detailName, value);
        break;
      case 2:
        Text(section, keyName, value, a.dcName);
        break;
      case 3:
        Text(section, keyName, value, a.manufacturer);
        break;
      case 4:
        Text(section, keyName, value, a.className);
        break;
      case 5:
        Text(section, keyName, value, a.partNumber);
        break;
      case 6:
        Text(section, keyName, value, a.charCode);
        break;
      case 7:
        if (Number(section, keyName, value, std::numeric_limits<int16_t>::min(),
                   std::numeric_limits<int16_t>::max(), &n)) {
          a.dcId = static_cast<int16_t>(n);
        }
        break;
      case 8:
        Text(section, keyName, value, a.rinexName);
        break;
      case 9:
        Text(section, keyName, value, a.defaultTable);
        break;
      case 10:
        Text(section, keyName, value, a.ngsTable);
        break;
      case 11:
        Text(section, keyName, value, a.ifeTable);
        break;
      case 12:
        // The index of the standard position among the five.
        if (Number(section, keyName, value, 0, 4, &n)) a.standardPosition = static_cast<uint8_t>(n);
        break;
      case 18:
        Text(section, keyName, value, a.graphicsFile);
        break;
      default:
        if (!ReadMeasurePosition(value, a.positions[key - kKeyMeasMethod0])) {
          r.Warn(Where(section) + keyName + ": the position name is longer than 32 bytes; cut");
        }
        break;
    }
  }
  // The count reaches to the last named position and is not the number of names: names at
  // positions 0 and 2 only give 3. It is worked out from the record, so positions kept from before
  // the import count too.
  a.positionCount = 0;
  for (int p = 0; p < 5; ++p) {
    if (a.positions[p].name[0] != 0) a.positionCount = static_cast<uint8_t>(p + 1);
  }
  Text(section, "the section name", name, a.sectionName);

  // Runs after the keys so that the catalogue wins: for a known type its product name replaces the
  // one from the file. The detailed name of a new antenna still comes from the file's product
  // name.
  if (const auto v = vendorByType.find(a.type); v != vendorByType.end()) {
    const model::VendorAntennaRecord& known = s.m_pVendorAntennas[v->second];
    SetFieldCp932(a.name, model::FieldText(known.name));
    SetFieldCp932(a.defaultTableVersion, model::FieldText(known.defaultTableVersion));
    SetFieldCp932(a.ngsTableVersion, model::FieldText(known.ngsTableVersion));
    SetFieldCp932(a.ifeTableVersion, model::FieldText(known.ifeTableVersion));
  }
  s.m_dwDirty |= model::kDirtyAntennas;
  // Only now are type and name final, so that later sections of the same file can find this
  // antenna, a newly added one included.
  index.Add(i);
  ++r.entriesRead;
  // Several sections may hit the same record; the set counts it as updated once. A record added by
  // one section and matched by a later one counts under both headings.
  if (isNew) {
    ++r.antennasAdded;
  } else if (updated.insert(i).second) {
    ++r.antennasUpdated;
  }
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr stops at the end of the text, so a text shorter than the prefix compares unequal. Case
  // matters.
  return text.substr(0, prefix.size()) == prefix;
}

// The value of a "key=value" line: the text after its first '='; false when it has none.
bool ValueOf(std::string_view line, std::string_view* value) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  *value = line.substr(eq + 1);
  return true;
}

}  // namespace

// An empty piece differs from a missing one: ",0.05,0,ARP" sets radius to 0, height to 0.05 and
// slope to 0. A value without any comma is all name and leaves the three numbers alone.
bool ReadMeasurePosition(std::string_view value, model::MeasurePosition& position) {
  int piece = 0;
  for (size_t comma = value.find(','); comma != std::string_view::npos; comma = value.find(',')) {
    const double number = ReadDecimalNumber(value.substr(0, comma));
    if (piece == 0) position.radius = number;
    if (piece == 1) position.height = number;
    if (piece == 2) position.slope = number;
    ++piece;
    value.remove_prefix(comma + 1);
  }
  // Nothing after the last comma: the old name stays, and nothing was cut.
  if (value.empty()) return true;
  return SetFieldCp932(position.name, PositionName(value));
}

ImportResult ReadUpdateIni(model::AntCorrState& s, const std::string& path) {
  // A file that cannot be read must not pass for an empty one: that would record an empty
  // update version and report a finished import.
  std::string bytes;
  std::string error;
  if (!ReadImportFile(path, kMaxUpdateIniBytes, &bytes, &error)) {
    ImportResult r;
    r.ok = false;
    r.message = error;
    return r;
  }
  return ReadUpdateIniBytes(s, path, bytes);
}

ImportResult ReadUpdateIniBytes(model::AntCorrState& s, const std::string& path,
                                std::string_view bytes) {
  ImportResult r;
  const platform::IniDocument doc = platform::IniDocument::Parse(bytes);

  char version[255];
  ReadProfileText(doc, "AntDatabaseInfo", "Version", "?", version, sizeof version);
  std::string_view text = version;
  // "?" is the default for a missing Version, so it is stored as an empty version. Otherwise
  // "3.2J5" becomes "3.2".
  if (StartsWith(text, "?")) text = text.substr(0, 0);
  text = platform::CutAtAsciiChar(text, 'J');
  model::SetSlot(s.Slot(model::kSlotUpdate), model::kSlotUpdate, "Update.ini", text);
  // Set even when no antenna follows, because the slot has changed by now.
  s.m_dwDirty |= model::kDirtyJsim;
  r.fileRead = true;

  if (!doc.HasSection("AntennaGroup")) {
    r.Warn(path + ": no [AntennaGroup] section; no antenna read");
  }
  std::vector<std::string> groups;
  for (const std::string& line : doc.SectionLines("AntennaGroup")) {
    std::string_view value;
    // "Group1=UpdateA" adds the section name "UpdateA"; a line whose key or value begins otherwise
    // is passed over.
    if (!StartsWith(line, "Group") || !ValueOf(line, &value)) continue;
    if (StartsWith(value, "Update")) groups.emplace_back(value);
  }

  // The sections are read whole, however long: no antenna of a long group is lost.
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const std::string& group : groups) {
    for (const std::string& line : doc.SectionLines(group)) {
      std::string_view value;
      if (!StartsWith(line, "Ant") || !ValueOf(line, &value)) continue;
      // Blanks around the name would only make a second name of the same section.
      const std::string_view name = TrimBlanks(value.substr(0, value.find(',')));
      if (name.empty()) continue;
      // A section named by several groups is read once, at its first place in the order. The order
      // matters, since an earlier section can add or rename the antenna that a later one matches.
      if (seen.emplace(name).second) names.emplace_back(name);
    }
  }

  // Indexes the antennas as they stand before the first section. The reader keeps references to
  // doc, path and r, which must outlive it.
  UpdateReader reader(s, doc, path, r);
  for (const std::string& name : names) reader.ReadAntenna(name);
  return r;
}

int ChooseUpdateIni(ImportState& st, host::IFileDialog& dialog) {
  // Cleared first, so that a cancelled dialog cannot leave the previous choice behind.
  st.m_strUpdateIniPath.clear();
  host::FileDialogSettings settings;
  settings.m_strDefaultExt = "ini";
  settings.m_strInitialFile = "Update.ini";
  settings.m_strFilter = "更新ﾃﾞｰﾀﾌｧｲﾙ(*.ini)|*.ini|すべてのﾌｧｲﾙ(*.*)|*.*||";
  settings.m_dwFlags = host::OFN_HIDEREADONLY | host::OFN_PATHMUSTEXIST | host::OFN_EXPLORER;
  std::string path;
  if (!dialog.ChooseOpenFile(settings, &path) || path.empty()) return 0;
  st.m_strUpdateIniPath = path;
  return 1;
}

namespace {

// Links before saving, so that the store is written from the linked state. A failed save changes
// only ok and message: fileRead stays true and the tables keep what was read.
void LinkAndSave(model::AntCorrState& s, ImportResult& r, const char* operation) {
  s.LinkAntennas();
  const model::OpResult saved = model::SaveStore(s, operation);
  if (!saved.ok) {
    r.ok = false;
    r.message = saved.message;
  }
}

}  // namespace

ImportResult ImportUpdateIni(model::AntCorrState& s, ImportState& st, host::IFileDialog& dialog,
                             host::IMessageBox& box) {
  ImportResult r;
  if (ChooseUpdateIni(st, dialog) == 0) {
    // ok is still true here, so a caller must look at cancelled before taking the result for a
    // finished import.
    r.cancelled = true;
    return r;
  }
  if (box.Show("更新データファイルからアンテナ情報を読み込みます。\nよろしいですか？",
               host::MB_OKCANCEL | host::MB_ICONQUESTION) != host::IDOK) {
    r.cancelled = true;
    return r;
  }
  r = ReadUpdateIni(s, st.m_strUpdateIniPath);
  // Nothing was read into the tables, so linking, saving and the refill are skipped.
  if (!r.ok) {
    box.Show("更新データファイルを読み込めませんでした。\n" + r.message,
             host::MB_OK | host::MB_ICONSTOP);
    return r;
  }
  LinkAndSave(s, r, "InpIniFile-1");
  ShowImportOutcome(s, r, box);
  // Also runs after a failed save, as the tables in memory hold the new antennas either way.
  s.RefillList(0);
  return r;
}

ImportResult ImportUpdateIniSilent(model::AntCorrState& s, ImportState& st,
                                   const std::string& path) {
  st.m_strUpdateIniPath = path;
  ImportResult r = ReadUpdateIni(s, path);
  // Returns with fileRead still false, which is how a caller tells this failure from a failed
  // save.
  if (!r.ok) return r;
  LinkAndSave(s, r, "InpIniFile-2");
  s.RefillList(0);
  return r;
}

}  // namespace importpcv
