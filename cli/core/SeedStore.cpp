#include "cli/core/SeedStore.h"

#include <filesystem>

#include "cli/core/RecordJson.h"
#include "model/RecordStore.h"
#include "platform/FileIo.h"

namespace cli {

model::OpResult ReadTablesFile(const std::string& path, model::AntennaTables* t) {
  const platform::Result<std::string> text = platform::ReadWholeFile(path);
  if (!text) return model::OpResult::Fail(text.message());
  std::string error;
  const nlohmann::ordered_json j = nlohmann::ordered_json::parse(*text, nullptr, false);
  if (j.is_discarded()) return model::OpResult::Fail(path + ": not valid JSON");
  if (!TablesFromJson(j, t, &error)) return model::OpResult::Fail(path + ": " + error);
  return model::OpResult::Ok();
}

namespace {

template <class R>
bool AddAll(model::RecordStore& store, int type, const std::vector<R>& records) {
  for (const R& r : records) {
    if (!store.db_fillnew(type, &r, sizeof r)) return false;
  }
  return true;
}

}  // namespace

model::OpResult WriteStoreFile(const std::string& path, const model::AntennaTables& t) {
  std::string error;
  if (!model::RecordStore::Create(path, &error)) return model::OpResult::Fail(error);
  model::RecordStore store;
  bool ok = store.db_open(path, model::RecordStore::Mode::ReadWrite) && store.BeginTransaction() &&
            AddAll(store, model::kTypeAntenna, t.m_pAntennas) &&
            AddAll(store, model::kTypeVendor, t.m_pVendorAntennas) &&
            AddAll(store, model::kTypeLink, t.m_pLinks) &&
            AddAll(store, model::kTypeJsim, t.m_pJsimRecords);
  for (int i = 0; ok && i < model::kSlotCount; ++i) {
    if (model::SlotInUse(t.m_versions[i])) {
      ok = store.db_fillnew(model::kTypeVersion, &t.m_versions[i], sizeof t.m_versions[i]);
    }
  }
  ok = ok && store.Commit();
  if (!ok) {
    const std::string why = store.Error();
    store.db_close();
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return model::OpResult::Fail(why);
  }
  return model::OpResult::Ok();
}

}  // namespace cli
