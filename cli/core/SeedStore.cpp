/*
 * Loads antenna tables from a JSON file and builds a store file from such tables. The tables in
 * memory are the only link between the two halves, so a caller can read first and touch the disk
 * only once the whole text has proved usable.
 */
#include "cli/core/SeedStore.h"

#include <filesystem>

#include "cli/core/RecordJson.h"
#include "model/RecordStore.h"
#include "platform/FileIo.h"

namespace cli {

platform::Result<model::AntennaTables> ReadTablesFile(const std::string& path) {
  const platform::Result<std::string> text = platform::ReadWholeFile(path);
  if (!text) return platform::Fail(text.message());
  // The false turns exceptions off: a syntax error yields a discarded value, tested next.
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(*text, nullptr, false);
  if (j.is_discarded()) return platform::Fail(path + ": not valid JSON");
  platform::Result<model::AntennaTables> t = TablesFromJson(j);
  if (!t) return platform::Fail(path + ": " + t.message());
  return t;
}

namespace {

// R must be the struct that type stands for, because the record goes in as its raw bytes. An empty
// table counts as success.
template <class R>
bool AddAll(model::RecordStore& store, int type, const std::vector<R>& records) {
  for (const R& r : records) {
    if (!store.db_fillnew(type, &r, sizeof r)) return false;
  }
  return true;
}

}  // namespace

platform::Result<> WriteStoreFile(const std::string& path, const model::AntennaTables& t) {
  // Returns before the clean-up below, so a file that already stood at path is not removed.
  if (platform::Result<> made = model::RecordStore::Create(path); !made) return made;
  model::RecordStore store;
  bool ok = store.db_open(path, model::RecordStore::Mode::ReadWrite) && store.BeginTransaction() &&
            AddAll(store, model::kTypeAntenna, t.antennas) &&
            AddAll(store, model::kTypeVendor, t.vendorAntennas) &&
            AddAll(store, model::kTypeLink, t.links) &&
            AddAll(store, model::kTypeJsim, t.jsimRecords);
  for (int i = 0; ok && i < model::kSlotCount; ++i) {
    if (model::SlotInUse(t.versions[i])) {
      ok = store.db_fillnew(model::kTypeVersion, &t.versions[i], sizeof t.versions[i]);
    }
  }
  ok = ok && store.Commit();
  if (!ok) {
    // The text is fetched before closing, and ec keeps a failed removal from replacing it.
    const std::string why = store.Error();
    store.db_close();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return platform::Fail(why);
  }
  return {};
}

}  // namespace cli
