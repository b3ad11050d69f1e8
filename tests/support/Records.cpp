/*
 * Builds model records for tests, and moves whole record lists into and out of store files. The
 * builders fill a few fields of a zeroed record and return it by value; callers collect the
 * results in a StoreContent as raw bytes, which MakeStore writes to a new store. StoreRecords
 * reads such a file back as the same kind of list, grouped by record type, and SameRecords
 * compares two lists byte by byte.
 */
#include "support/Records.h"

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "model/AntennaTables.h"
#include "model/FixedText.h"
#include "model/RecordStore.h"

namespace testsupport {

// Not inlined: GCC 12 at -O3 otherwise follows a temporary name into the field copy and warns
// falsely (-Warray-bounds) that the copy reads past the string's own buffer.
[[gnu::noinline]] model::AntennaRecord Antenna(int type, const std::string& name) {
  // StoreContent keeps a record's raw bytes, so fields not set below reach the store as well;
  // starting from ZeroRecord gives them a known value.
  auto a = model::ZeroRecord<model::AntennaRecord>();
  a.type = static_cast<int16_t>(type);
  model::SetFieldText(a.rinexName, name);
  model::SetFieldText(a.name, name + " product");
  a.positionCount = 1;
  // The factor is 1/16, which a double holds exactly, so tests can compare heights with ==: type 3
  // gives 0.1875.
  a.positions[0].height = 0.0625 * type;
  model::SetFieldText(a.positions[0].name, kBottom);
  a.freq = 2;
  return a;
}

model::MeasurePosition Position(double radius, double height, double slope, const char* name) {
  model::MeasurePosition p{};
  p.radius = radius;
  p.height = height;
  p.slope = slope;
  model::SetFieldText(p.name, name);
  return p;
}

// Unlike Antenna, this uses rinexName unchanged as the product name too, and leaves freq as
// ZeroRecord gives it. The type is narrowed to 16 bits, so it must lie within -32768 to 32767.
model::AntennaRecord MakeAntenna(int type, const std::string& rinexName, const std::string& section,
                                 const std::string& manufacturer) {
  auto a = model::ZeroRecord<model::AntennaRecord>();
  a.type = static_cast<int16_t>(type);
  model::SetFieldText(a.rinexName, rinexName);
  model::SetFieldText(a.name, rinexName);
  model::SetFieldText(a.sectionName, section);
  model::SetFieldText(a.manufacturer, manufacturer);
  a.positionCount = 1;
  a.positions[0] = Position(0.1, 0.0, 0.2, kBottom);
  return a;
}

// The section repeats rinexName and the manufacturer is MakeAntenna's default; the registered flag
// and the table name are set together.
model::AntennaRecord MakePcvAntenna(int type, const std::string& rinexName,
                                    const std::string& pcvTable) {
  model::AntennaRecord a = MakeAntenna(type, rinexName, rinexName);
  a.pcvRegistered = 1;
  model::SetFieldText(a.pcvTable, pcvTable);
  return a;
}

model::JsimLinkRecord Link(int type, const std::string& jsimName) {
  auto l = model::ZeroRecord<model::JsimLinkRecord>();
  l.type = static_cast<int16_t>(type);
  model::SetFieldText(l.jsimName, jsimName);
  return l;
}

model::JsimLinkRecord LinkOf(const model::AntennaRecord& a, const std::string& jsimName) {
  auto l = model::ZeroRecord<model::JsimLinkRecord>();
  l.type = a.type;
  // Copies the whole field, including the bytes after the text, so that the link's name equals the
  // antenna's byte for byte.
  std::memcpy(l.rinexName, a.rinexName, sizeof l.rinexName);
  model::SetFieldText(l.jsimName, jsimName);
  return l;
}

model::JsimPcvRecord Entry(uint32_t serial, const std::string& jsimName,
                           const std::string& description) {
  auto e = model::ZeroRecord<model::JsimPcvRecord>();
  e.serial = serial;
  model::SetFieldText(e.jsimName, jsimName);
  model::SetFieldText(e.description, description);
  // Makes the values differ from serial to serial at each index: serial 2 gives 2.0, 2.5 and so on
  // up to 12.5 at index 21. The L2 values stay as ZeroRecord leaves them.
  for (int i = 0; i < 22; ++i) e.l1[i] = serial + i * 0.5;
  return e;
}

model::JsimPcvRecord WorkedEntry() {
  auto e = model::ZeroRecord<model::JsimPcvRecord>();
  e.serial = 1;
  model::SetFieldText(e.jsimName, "ABC-100");
  model::SetFieldText(e.makerCode, "SOK");
  model::SetFieldText(e.description, "EXAMPLE GEODETIC ANTENNA");
  model::SetFieldText(e.sourceCode, "XYZ");
  e.number = 1;
  model::SetFieldText(e.version, "20200401");
  const double l1[22] = {0.6, -0.4, 64.3, 0.0, 0.5, 1.0,  1.4,  1.7,  1.9,  2.0,  1.9,
                         1.7, 1.4,  1.0,  0.6, 0.2, -0.2, -0.5, -0.8, -1.0, -1.1, -1.2};
  const double l2[22] = {0.3, 0.2, 60.1, 0.0, 0.4,  0.8,  1.1,  1.3,  1.4,  1.4,  1.3,
                         1.1, 0.8, 0.5,  0.2, -0.1, -0.4, -0.6, -0.8, -0.9, -1.0, -1.0};
  // One index serves both tables, so each L1 value keeps its L2 partner: index 2 holds 64.3 and
  // 60.1.
  for (int i = 0; i < 22; ++i) {
    e.l1[i] = l1[i];
    e.l2[i] = l2[i];
  }
  return e;
}

model::VersionSlot Version(int kind, const std::string& name, const std::string& ver) {
  auto v = model::ZeroRecord<model::VersionSlot>();
  model::SetSlot(v, kind, name, ver);
  return v;
}

// Fills the slot by hand instead of through Version, because its version field carries two texts.
model::VersionSlot WorkedJsimSlot() {
  auto s = model::ZeroRecord<model::VersionSlot>();
  s.kind = 3;
  model::SetFieldText(s.name, "JSIM_ANT.001");
  model::SetFieldText(s.version, "1.02");
  // The date shares the field with "1.02", whose four characters end before byte 6. Its eight
  // digits leave one of the 9 bytes for a terminator.
  model::SetFieldText(s.version + 6, 9, "20200401");
  return s;
}

namespace {

// Puts the records in one after another, in the order of content, within a single transaction.
void FillStore(const std::string& path, const StoreContent& content) {
  model::RecordStore store;
  store.db_open(path, model::RecordStore::Mode::ReadWrite);
  store.BeginTransaction();
  for (const auto& [type, bytes] : content.records) {
    store.db_fillnew(type, bytes.data(), bytes.size());
  }
  store.Commit();
}

}  // namespace

void MakeStore(const std::string& path, const StoreContent& content) {
  // The folder has to exist before the store file can be created in it.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  if (platform::Result<> made = model::RecordStore::Create(path); !made) {
    throw std::runtime_error(made.message());
  }
  FillStore(path, content);
}

Records StoreRecords(const std::string& path) {
  Records out;
  model::RecordStore store;
  // Read-write, as the load opens it, so that an interrupted save is rolled back first.
  if (!store.db_open(path, model::RecordStore::Mode::ReadWrite)) return out;
  // Walks one type's key after another, so the result is grouped by type even when the records
  // were added in mixed order.
  for (int key : {0, 1000, 2000, 3000, 4000}) {
    const size_t sizes[] = {827, 236, 48, 435, 82};
    // The key's thousands pick the record size: key 2000 takes sizes[2], 48 bytes. A changed
    // record layout needs its number changed here too.
    const size_t size = sizes[key / 1000];
    // Any result other than 0 ends this key's records, and the walk goes on with the next key.
    for (int rc = store.db_keyfrst(key); rc == 0; rc = store.db_keynext(key)) {
      std::string bytes(size, '\0');
      // A record that cannot be read at the expected size still takes its place in the list, so
      // the count stays right and the marker shows up in a comparison.
      if (!store.db_recread(bytes.data(), size)) bytes = "<bad size>";
      out.emplace_back(model::RecordTypeOfKey(key), bytes);
    }
  }
  return out;
}

// Checks the lengths first, so that the loop can index b by a's positions. Each pair is compared
// by type and bytes, and the message names only the position and the types.
testing::AssertionResult SameRecords(const Records& a, const Records& b) {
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

}  // namespace testsupport
