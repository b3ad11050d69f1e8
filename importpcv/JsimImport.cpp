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

// A counter of type numbers for new antennas, over the range m_nFirst + 1 to 32767.
struct TypeCounter {
  int m_nFirst;
  int m_nLast;                // the number taken last (or where the counter starts)
  bool m_bExhausted = false;  // every number of the range is in use: a merge only adds

  // The next number that no antenna has yet: after the last one taken, then from the range's
  // start once 32767 has been passed. 0 when every number of the range is in use.
  int Take(const std::unordered_set<int>& used) {
    for (int tries = 0; !m_bExhausted && tries < kLastType - m_nFirst; ++tries) {
      m_nLast = m_nLast >= kLastType ? m_nFirst + 1 : m_nLast + 1;
      if (used.count(m_nLast) == 0) return m_nLast;
    }
    m_bExhausted = true;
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
    entryByName.reserve(t.m_pJsimRecords.size());
    for (size_t k = 0; k < t.m_pJsimRecords.size(); ++k) {
      entryByName.emplace(Name20Key(t.m_pJsimRecords[k].jsimName), k);
    }
    antennaByTypeName.reserve(t.m_pAntennas.size() + t.m_pLinks.size());
    for (size_t i = 0; i < t.m_pAntennas.size(); ++i) AddAntenna(t.m_pAntennas[i], i);
    vendorByName.reserve(t.m_pVendorAntennas.size());
    for (size_t v = 0; v < t.m_pVendorAntennas.size(); ++v) {
      vendorByName.emplace(Name20Key(t.m_pVendorAntennas[v].rinexName), v);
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
  linked.reserve(t.m_pLinks.size() + t.m_pJsimRecords.size());
  for (const JsimLinkRecord& link : t.m_pLinks) linked.insert(Name20Key(link.jsimName));
  int added = 0;
  for (const JsimPcvRecord& entry : t.m_pJsimRecords) {
    if (!linked.insert(Name20Key(entry.jsimName)).second) continue;
    JsimLinkRecord link = model::ZeroRecord<JsimLinkRecord>();
    std::memcpy(link.jsimName, entry.jsimName, 20);
    t.m_pLinks.push_back(link);
    t.m_dwDirty |= model::kDirtyLinks;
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

  std::vector<JsimPcvRecord> previous = std::move(t.m_pJsimRecords);
  t.m_pJsimRecords = std::move(file.entries);
  r.linksAdded = AddMissingLinks(t);
  if (sameVersion) {
    std::unordered_map<Name20Key, uint8_t, Name20KeyHash> marks;
    marks.reserve(previous.size());
    for (const JsimPcvRecord& old : previous) marks.emplace(Name20Key(old.jsimName), old.exported);
    for (JsimPcvRecord& entry : t.m_pJsimRecords) {
      const auto it = marks.find(Name20Key(entry.jsimName));
      if (it != marks.end()) entry.exported = it->second;
    }
  }
  // The entry table and slot 3 were replaced, also when the file held no entry: the save
  // must write them, or the store would keep the previous file's entries.
  t.m_dwDirty |= model::kDirtyJsim;

  r.entriesRead = static_cast<int>(t.m_pJsimRecords.size());
  r.stoppedAtLine = file.stoppedAtLine;
  r.warnings = std::move(file.warnings);
  return r;
}

void MergeJsimEntries(model::AntennaTables& t, ImportReport& result) {
  MergeIndex index(t);
  TypeCounter ordinary{kFirstOrdinaryType, kFirstOrdinaryType};
  for (const AntennaRecord& a : t.m_pAntennas) {
    ordinary.m_nLast = std::max<int>(ordinary.m_nLast, a.type);
  }
  TypeCounter kv{kFirstKvType, kFirstKvType};
  std::vector<bool> updated(t.m_pAntennas.size(), false);

  for (JsimLinkRecord& link : t.m_pLinks) {
    const auto e = index.entryByName.find(Name20Key(link.jsimName));
    if (e == index.entryByName.end()) continue;  // a link without an entry stays as it is
    const JsimPcvRecord& entry = t.m_pJsimRecords[e->second];

    size_t antennaIndex = t.m_pAntennas.size();
    if (link.type != 0) {
      // A negative type, too, names an antenna: only 0 means that the link has none.
      const auto a = index.antennaByTypeName.find(TypeNameKey(link.type, link.rinexName));
      if (a != index.antennaByTypeName.end()) {
        antennaIndex = a->second;
      } else {
        link.type = 0;  // its antenna has been deleted since
      }
    }

    if (antennaIndex == t.m_pAntennas.size()) {
      AntennaRecord a = model::ZeroRecord<AntennaRecord>();
      model::SetFieldText(a.rinexName, model::FieldText(entry.jsimName));
      a.pcvRegistered = 1;
      a.positionCount = 1;
      model::SetFieldText(a.positions[0].name, kBottomFace);
      model::SetFieldText(a.detailName, model::FieldText(entry.description));
      const auto v = index.vendorByName.find(Name20Key(a.rinexName));
      if (v != index.vendorByName.end()) {
        const VendorAntennaRecord& known = t.m_pVendorAntennas[v->second];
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
          result.Warn({WarningKind::kNoTypeNumber, 0, name,
                       name + ": no antenna made, because every type number from " +
                           std::to_string(counter.m_nFirst + 1) + " to " +
                           std::to_string(kLastType) + " is in use"});
          continue;
        }
        a.type = static_cast<int16_t>(number);
      }
      t.m_pAntennas.push_back(a);
      antennaIndex = t.m_pAntennas.size() - 1;
      index.AddAntenna(t.m_pAntennas[antennaIndex], antennaIndex);
      ++result.antennasAdded;
    } else if (antennaIndex < updated.size() && !updated[antennaIndex]) {
      updated[antennaIndex] = true;
      ++result.antennasUpdated;
    }

    AntennaRecord& antenna = t.m_pAntennas[antennaIndex];
    MakePcvFileName(entry.jsimName, antenna.pcvTable);
    model::SetFieldText(antenna.pcvVersion, model::FieldText(entry.version));
    t.m_dwDirty |= model::kDirtyAntennas;
    link.type = antenna.type;
    std::memcpy(link.rinexName, antenna.rinexName, 20);
    t.m_dwDirty |= model::kDirtyLinks;
  }
}

namespace {

std::string Count(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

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
    return platform::Fail(
        path + ": line " + std::to_string(file.stoppedAtLine) +
        ": reading stopped at this line, which is longer than " + std::to_string(kMaxLineLength) +
        " characters, before " + Count(file.entriesNotRead, "entry", "entries") +
        " that the rest of the file holds (" + (one ? "at" : "the first at") + " line " +
        std::to_string(file.firstEntryNotRead) + "); importing the file would remove " +
        (one ? "it" : "them") + " unread");
  }
  if (file.entries.empty()) {
    return platform::Fail(path + ": " +
                          (file.stoppedAtLine > 0
                               ? "no entry was read before reading stopped at line " +
                                     std::to_string(file.stoppedAtLine)
                               : std::string("no entry follows the header at line 1")) +
                          "; importing the file would empty the entry table");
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
  st.m_strPcvFilePath = path;
  platform::Result<JsimFile> file = ReadJsimFile(path);
  if (!file) return UnreadableFile(std::move(file).error().message);
  return ImportJsimSilent(s, st, path, std::move(file).value(), mode);
}

ImportResult ImportJsimSilent(model::AntCorrState& s, ImportState& st, const std::string& path,
                              JsimFile file, ImportMode mode) {
  st.m_strPcvFilePath = path;
  const platform::Result<> checked = CheckJsimFile(path, file);
  if (!checked && mode == ImportMode::kSave) {
    return RefusedFile(ReadReport(file), checked.message());
  }
  ImportResult r = LinkMergeSave(s, ApplyJsimFile(std::move(file), s), "InpPcvFile-2", mode);
  // After the save, as the window's import does: the next save writes the table in this order.
  model::SortAntennasByName(s.m_pAntennas);
  // A dry run shows what the import would have read and merged, and fails as it would.
  if (!checked && r) return RefusedFile(std::move(r).value(), checked.message());
  return r;
}

}  // namespace importpcv
