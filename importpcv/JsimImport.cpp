#include "importpcv/JsimImport.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "importpcv/ImportText.h"
#include "importpcv/JsimReader.h"
#include "model/AntennaStore.h"
#include "model/FixedText.h"
#include "model/NameKey.h"
#include "model/SortAntennas.h"
#include "platform/Cp932.h"
#include "platform/Translate.h"

namespace importpcv {

namespace {

using model::AntennaRecord;
using model::JsimLinkRecord;
using model::JsimPcvRecord;
using model::VendorAntennaRecord;

// ｱﾝﾃﾅ底面: the bottom face of the antenna, the first measurement position of a new antenna.
constexpr std::string_view kBottomFace = "\xB1\xDD\xC3\xC5\x92\xEA\x96\xCA";

constexpr int kLastType = std::numeric_limits<int16_t>::max();

struct Maker {
  const char* code;
  const char* name;
};
constexpr Maker kMakers[] = {
    {"LEI", "Leica"},      {"K-V", "Korvane"}, {"NGP", "Nippon GPS Sol."},
    {"PTX", "Pentax"},     {"SOK", "Sokkia"},  {"TOP", "Topcon"},
    {"GSI", "GSI"},        {"KOI", "Koizumi"}, {"AER", "Aerosense"},
    {"SEP", "Septentrio"},
};

using model::Name20Key;
using model::Name20KeyHash;
using model::TypeNameKey;
using model::TypeNameKeyHash;

// A counter of type numbers for new antennas, over the range first + 1 to 32767.
struct TypeCounter {
  int first;
  int last;                // the number taken last (or where the counter starts)
  bool exhausted = false;  // every number of the range is in use: a merge only adds

  // The next number that no antenna has yet: after the last one taken, then from the range's
  // start once 32767 has been passed. 0 when every number of the range is in use.
  int Take(const std::unordered_set<int>& used) {
    for (int tries = 0; !exhausted && tries < kLastType - first; ++tries) {
      last = last >= kLastType ? first + 1 : last + 1;
      if (used.count(last) == 0) return last;
    }
    exhausted = true;
    return 0;
  }
};

std::string Utf8(std::string_view cp932) { return platform::Cp932ToUtf8(cp932); }

// The merge's look-ups, built once so that each link costs constant time; each keeps the
// first record of a key, as a search from the start of the table finds it.
struct MergeIndex {
  std::unordered_map<Name20Key, size_t, Name20KeyHash> entryByName;
  std::unordered_map<TypeNameKey, size_t, TypeNameKeyHash> antennaByTypeName;
  std::unordered_map<Name20Key, size_t, Name20KeyHash> vendorByName;
  std::unordered_set<int> usedTypes;

  explicit MergeIndex(const model::AntennaTables& t) {
    entryByName.reserve(t.jsimRecords.size());
    for (size_t k = 0; k < t.jsimRecords.size(); ++k) {
      entryByName.emplace(Name20Key(t.jsimRecords[k].jsimName), k);
    }
    antennaByTypeName.reserve(t.antennas.size() + t.links.size());
    for (size_t i = 0; i < t.antennas.size(); ++i) AddAntenna(t.antennas[i], i);
    vendorByName.reserve(t.vendorAntennas.size());
    for (size_t v = 0; v < t.vendorAntennas.size(); ++v) {
      vendorByName.emplace(Name20Key(t.vendorAntennas[v].rinexName), v);
    }
  }
  void AddAntenna(const AntennaRecord& a, size_t i) {
    antennaByTypeName.emplace(TypeNameKey(a.type, a.rinexName), i);
    usedTypes.insert(a.type);
  }
};

}  // namespace

void MakerName(const char* code, char (&manufacturer)[33]) {
  const std::string_view text = model::FieldText(code, 3);
  model::SetFieldText(manufacturer, text);
  for (const Maker& m : kMakers) {
    if (text == m.code) {
      model::SetFieldText(manufacturer, m.name);
      return;
    }
  }
}

void MakePcvFileName(const char* jsimName, char (&pcvTable)[33]) {
  std::string name;
  // Neither "/" nor "." can be the second byte of a two-byte character, so a byte walk is safe.
  for (const char c : model::FieldText(jsimName, 21)) {
    if (c == '/' || c == '.') continue;
    name.push_back(c == ' ' ? '_' : c);
  }
  name += ".pcv";
  model::SetFieldText(pcvTable, name);
}

namespace {

// Gives every entry whose 20-byte name has no link a new link; returns the links added.
int AddMissingLinks(model::AntennaTables& t) {
  // A set of the names that have a link instead of a search per entry; the links added are
  // entered as they are made, so that two entries of one name get one link.
  std::unordered_set<Name20Key, Name20KeyHash> linked;
  linked.reserve(t.links.size() + t.jsimRecords.size());
  for (const JsimLinkRecord& link : t.links) linked.insert(Name20Key(link.jsimName));
  int added = 0;
  for (const JsimPcvRecord& entry : t.jsimRecords) {
    if (!linked.insert(Name20Key(entry.jsimName)).second) continue;
    JsimLinkRecord link = model::ZeroRecord<JsimLinkRecord>();
    std::memcpy(link.jsimName, entry.jsimName, 20);
    t.links.push_back(link);
    t.dirty |= model::kDirtyLinks;
    ++added;
  }
  return added;
}

}  // namespace

ImportReport ApplyJsimFile(JsimFile file, model::AntennaTables& t) {
  ImportReport r;
  model::VersionSlot& slot = t.Slot(model::kSlotJsim);
  const bool sameVersion = model::FieldText(slot.version) == model::FieldText(file.header.version);
  slot.kind = file.header.kind;
  std::memcpy(slot.name, file.header.name, sizeof slot.name);
  std::memcpy(slot.version, file.header.version, sizeof slot.version);

  std::vector<JsimPcvRecord> previous = std::move(t.jsimRecords);
  t.jsimRecords = std::move(file.entries);
  r.linksAdded = AddMissingLinks(t);
  if (sameVersion) {
    std::unordered_map<Name20Key, uint8_t, Name20KeyHash> marks;
    marks.reserve(previous.size());
    for (const JsimPcvRecord& old : previous) marks.emplace(Name20Key(old.jsimName), old.exported);
    for (JsimPcvRecord& entry : t.jsimRecords) {
      const auto it = marks.find(Name20Key(entry.jsimName));
      if (it != marks.end()) entry.exported = it->second;
    }
  }
  // The entry table and slot 3 were replaced, also when the file held no entry: the save
  // must write them, or the store would keep the previous file's entries.
  t.dirty |= model::kDirtyJsim;

  r.entriesRead = static_cast<int>(t.jsimRecords.size());
  r.stoppedAtLine = file.stoppedAtLine;
  r.warnings = std::move(file.warnings);
  return r;
}

void MergeJsimEntries(model::AntennaTables& t, ImportReport& result) {
  MergeIndex index(t);
  TypeCounter ordinary{kFirstOrdinaryType, kFirstOrdinaryType};
  for (const AntennaRecord& a : t.antennas) {
    ordinary.last = std::max<int>(ordinary.last, a.type);
  }
  TypeCounter kv{kFirstKvType, kFirstKvType};
  std::vector<bool> updated(t.antennas.size(), false);

  for (JsimLinkRecord& link : t.links) {
    const auto e = index.entryByName.find(Name20Key(link.jsimName));
    if (e == index.entryByName.end()) continue;  // a link without an entry stays as it is
    const JsimPcvRecord& entry = t.jsimRecords[e->second];

    size_t antennaIndex = t.antennas.size();
    if (link.type != 0) {
      // A negative type, too, names an antenna: only 0 means that the link has none.
      const auto a = index.antennaByTypeName.find(TypeNameKey(link.type, link.rinexName));
      if (a != index.antennaByTypeName.end()) {
        antennaIndex = a->second;
      } else {
        link.type = 0;  // its antenna has been deleted since
      }
    }

    if (antennaIndex == t.antennas.size()) {
      AntennaRecord a = model::ZeroRecord<AntennaRecord>();
      model::SetFieldText(a.rinexName, model::FieldText(entry.jsimName));
      a.pcvRegistered = 1;
      a.positionCount = 1;
      model::SetFieldText(a.positions[0].name, kBottomFace);
      model::SetFieldText(a.detailName, model::FieldText(entry.description));
      const auto v = index.vendorByName.find(Name20Key(a.rinexName));
      if (v != index.vendorByName.end()) {
        const VendorAntennaRecord& known = t.vendorAntennas[v->second];
        if (known.type >= 1) {
          a.type = known.type;
          SetFieldCp932(a.charCode, model::FieldText(known.charCode));
        }
        SetFieldCp932(a.sectionName, model::FieldText(known.sectionName));
        SetFieldCp932(a.name, model::FieldText(known.name));
      } else {
        model::SetFieldText(a.name, model::FieldText(entry.jsimName));
        model::SetFieldText(a.sectionName, model::FieldText(entry.jsimName));
      }
      MakerName(entry.makerCode, a.manufacturer);
      if (a.type == 0) {
        const bool isKv = model::FieldText(entry.makerCode) == "K-V";
        TypeCounter& counter = isKv ? kv : ordinary;
        const int number = counter.Take(index.usedTypes);
        if (number == 0) {
          const std::string name = Utf8(model::FieldText(entry.jsimName));
          result.Warn(
              {WarningKind::kNoTypeNumber, 0, name,
               platform::Tr("%1: no antenna made, because every type number from %2 to "
                            "%3 is in use",
                            name, std::to_string(counter.first + 1), std::to_string(kLastType))});
          continue;
        }
        a.type = static_cast<int16_t>(number);
      }
      t.antennas.push_back(a);
      antennaIndex = t.antennas.size() - 1;
      index.AddAntenna(t.antennas[antennaIndex], antennaIndex);
      ++result.antennasAdded;
    } else if (antennaIndex < updated.size() && !updated[antennaIndex]) {
      updated[antennaIndex] = true;
      ++result.antennasUpdated;
    }

    AntennaRecord& antenna = t.antennas[antennaIndex];
    MakePcvFileName(entry.jsimName, antenna.pcvTable);
    model::SetFieldText(antenna.pcvVersion, model::FieldText(entry.version));
    t.dirty |= model::kDirtyAntennas;
    link.type = antenna.type;
    std::memcpy(link.rinexName, antenna.rinexName, 20);
    t.dirty |= model::kDirtyLinks;
  }
}

ImportReport ReadReport(const JsimFile& file) {
  ImportReport r;
  r.entriesRead = static_cast<int>(file.entries.size());
  r.stoppedAtLine = file.stoppedAtLine;
  r.warnings = file.warnings;
  return r;
}

platform::Result<> CheckJsimFile(const std::string& path, const JsimFile& file) {
  if (file.entriesNotRead > 0) {
    const bool one = file.entriesNotRead == 1;
    return platform::Fail(platform::Tr(
        one ? N_("%1: line %2: reading stopped at this line, which is longer than %3 characters, "
                 "before %4 entry that the rest of the file holds (at line %5); importing the "
                 "file would remove it unread")
            : N_("%1: line %2: reading stopped at this line, which is longer than %3 characters, "
                 "before %4 entries that the rest of the file holds (the first at line %5); "
                 "importing the file would remove them unread"),
        path, std::to_string(file.stoppedAtLine), std::to_string(kMaxLineLength),
        std::to_string(file.entriesNotRead), std::to_string(file.firstEntryNotRead)));
  }
  if (file.entries.empty()) {
    return platform::Fail(
        file.stoppedAtLine > 0
            ? platform::Tr("%1: no entry was read before reading stopped at line %2; importing "
                           "the file would empty the entry table",
                           path, std::to_string(file.stoppedAtLine))
            : platform::Tr("%1: no entry follows the header at line 1; importing the file would "
                           "empty the entry table",
                           path));
  }
  return {};
}

ImportResult LinkMergeSave(model::AntCorrState& s, ImportReport r, const char* operation,
                           ImportMode mode) {
  s.LinkAntennas();
  MergeJsimEntries(s, r);
  return MarkAndSave(s, std::move(r), operation, mode);
}

ImportResult MarkAndSave(model::AntCorrState& s, ImportReport r, const char* operation,
                         ImportMode mode) {
  model::MarkPcvImport(s);
  if (mode == ImportMode::kDryRun) return r;
  const platform::Result<void, model::SaveFault> saved = model::SaveStore(s, operation);
  if (!saved) {
    return platform::Fail(ImportFailure{ImportError::kNotSaved, std::move(r)}, saved.message());
  }
  return r;
}

ImportResult ImportJsimSilent(model::AntCorrState& s, ImportState& st, const std::string& path,
                              ImportMode mode) {
  st.pcvFilePath = path;
  platform::Result<JsimFile> file = ReadJsimFile(path);
  if (!file) return UnreadableFile(std::move(file).error().message);
  return ImportJsimSilent(s, st, path, std::move(file).value(), mode);
}

ImportResult ImportJsimSilent(model::AntCorrState& s, ImportState& st, const std::string& path,
                              JsimFile file, ImportMode mode) {
  st.pcvFilePath = path;
  const platform::Result<> checked = CheckJsimFile(path, file);
  if (!checked && mode == ImportMode::kSave) {
    return RefusedFile(ReadReport(file), checked.message());
  }
  ImportResult r = LinkMergeSave(s, ApplyJsimFile(std::move(file), s), "InpPcvFile-2", mode);
  // After the save, as the window's import does: the next save writes the table in this order.
  model::SortAntennasByName(s.antennas);
  // A dry run shows what the import would have read and merged, and fails as it would.
  if (!checked && r) return RefusedFile(std::move(r).value(), checked.message());
  return r;
}

}  // namespace importpcv
