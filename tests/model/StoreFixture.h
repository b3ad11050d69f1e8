// A temporary workspace with a working and a pristine store, and record builders.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "host/MessageBox.h"
#include "model/AntCorrState.h"
#include "model/AntennaStore.h"
#include "model/ConfigFolders.h"
#include "model/FixedText.h"
#include "model/RecordStore.h"
#include "support/TestSupport.h"

namespace modeltest {

// Not inlined: GCC 12 at -O3 otherwise follows a temporary name into the field copy and warns
// falsely (-Warray-bounds) that the copy reads past the string's own buffer.
[[gnu::noinline]] inline model::AntennaRecord Antenna(int type, const std::string& name) {
  auto a = model::ZeroRecord<model::AntennaRecord>();
  a.type = static_cast<int16_t>(type);
  model::SetFieldText(a.rinexName, name);
  model::SetFieldText(a.name, name + " product");
  a.positionCount = 1;
  a.positions[0].height = 0.0625 * type;
  model::SetFieldText(a.positions[0].name, "\xB1\xDD\xC3\xC5\x92\xEA\x96\xCA");  // ｱﾝﾃﾅ底面
  a.freq = 2;
  return a;
}

inline model::JsimLinkRecord Link(int type, const std::string& jsimName) {
  auto l = model::ZeroRecord<model::JsimLinkRecord>();
  l.type = static_cast<int16_t>(type);
  model::SetFieldText(l.jsimName, jsimName);
  return l;
}

inline model::JsimPcvRecord Entry(uint32_t serial, const std::string& jsimName,
                                  const std::string& description) {
  auto e = model::ZeroRecord<model::JsimPcvRecord>();
  e.serial = serial;
  model::SetFieldText(e.jsimName, jsimName);
  model::SetFieldText(e.description, description);
  for (int i = 0; i < 22; ++i) e.l1[i] = serial + i * 0.5;
  return e;
}

inline model::VersionSlot Version(int kind, const std::string& name, const std::string& ver) {
  auto v = model::ZeroRecord<model::VersionSlot>();
  model::SetSlot(v, kind, name, ver);
  return v;
}

// A store file filled with records, each given as (type, bytes).
struct StoreContent {
  std::vector<std::pair<int, std::string>> records;
  template <class R>
  StoreContent& Add(int type, const R& r) {
    records.emplace_back(type, std::string(reinterpret_cast<const char*>(&r), sizeof r));
    return *this;
  }
};

inline void MakeStore(const std::string& path, const StoreContent& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  if (platform::Result<> made = model::RecordStore::Create(path); !made) {
    throw std::runtime_error(made.message());
  }
  model::RecordStore store;
  store.db_open(path, model::RecordStore::Mode::ReadWrite);
  store.BeginTransaction();
  for (const auto& [type, bytes] : content.records) {
    store.db_fillnew(type, bytes.data(), bytes.size());
  }
  store.Commit();
}

// Every record of a store as (type, bytes), in insertion order.
inline std::vector<std::pair<int, std::string>> StoreRecords(const std::string& path) {
  std::vector<std::pair<int, std::string>> out;
  model::RecordStore store;
  // Read-write, as the load opens it, so that an interrupted save is rolled back first.
  if (!store.db_open(path, model::RecordStore::Mode::ReadWrite)) return out;
  for (int key : {0, 1000, 2000, 3000, 4000}) {
    const size_t sizes[] = {827, 236, 48, 435, 82};
    const size_t size = sizes[key / 1000];
    for (int rc = store.db_keyfrst(key); rc == 0; rc = store.db_keynext(key)) {
      std::string bytes(size, '\0');
      if (!store.db_recread(bytes.data(), size)) bytes = "<bad size>";
      out.emplace_back(model::RecordTypeOfKey(key), bytes);
    }
  }
  return out;
}

using Records = std::vector<std::pair<int, std::string>>;

// Equal record lists, or which record differs first (without printing kilobytes of bytes).
inline testing::AssertionResult SameRecords(const Records& a, const Records& b) {
  if (a.size() != b.size()) {
    return testing::AssertionFailure() << a.size() << " records against " << b.size();
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) {
      return testing::AssertionFailure() << "record " << i << " (type " << a[i].first << " against "
                                         << b[i].first << ") differs";
    }
  }
  return testing::AssertionSuccess();
}

// Looks for the office software's folders for s, as opening a workspace does before the
// load; a workspace without a registry file has none, and a load then reads the store alone.
inline void SearchFolders(model::AntCorrState& s) {
  host::ScriptedMessageBox mb;
  static_cast<void>(model::InitConfigPaths(s, mb));
}

class Workspace {
 public:
  Workspace() {
    state.m_ws.m_strRoot = dir.Path().string();
    std::filesystem::create_directories(dir.Path() / "CommonData");
    std::filesystem::create_directories(dir.Path() / "SystemData" / "SysJkn");
    SearchFolders(state);
  }
  std::string Working() const { return model::WorkingStorePath(state.m_ws); }
  std::string Pristine() const { return model::PristineStorePath(state.m_ws); }
  std::string Imd() const { return model::VersionFilePath(state.m_ws); }

  testsupport::TempDir dir;
  model::AntCorrState state;
};

}  // namespace modeltest
