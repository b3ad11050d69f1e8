// The tables of the kept calibrations in a real store: written inside a save's transaction,
// read back whole, replaced per entry, absent in a store made before them, refused when
// damaged.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "model/CalibrationStore.h"
#include "model/RecordStore.h"
#include "support/TestSupport.h"

using model::KeptCalibration;
using model::RecordStore;

namespace {

// Builds a calibration with a distinct value in nearly every field, so that a swapped column shows
// up. The up offset is the caller's, which lets calibrations of the same entry be told apart.
KeptCalibration Calibration(const std::string& entry, const std::string& serial, double up) {
  KeptCalibration k;
  k.entryName = entry;
  k.entryPrint = std::string("print\0of " + entry, 14);
  // An empty serial marks the calibration of the entry itself; one with a serial, such as 4711, is
  // a further calibration under the same entry name.
  k.isEntry = serial.empty();
  k.position = 3;
  k.pcvType = 'R';
  k.refAntenna = "AOAD/M_T        NONE";
  k.type = entry;
  k.serial = serial;
  k.method = "ROBOT";
  k.agency = "Geo++ GmbH";
  k.calibrated = 7;
  k.date = "15-APR-05";
  k.dazi = 180;
  k.zen1 = 0;
  k.zen2 = 90;
  // The steps must agree with the grids below: azimuths 0 to 360 by 180 make three rows, and
  // zeniths 0 to 90 by 45 make three values in each row.
  k.dzen = 45;
  k.validFrom = "  2006    11     5     0     0    0.0000000";
  k.sinexCode = "IGS05_1627";
  k.comments = {"first comment", "", "third"};
  // The first and last rows are equal because azimuth 360 is azimuth 0 again. R01 has no noazi
  // values, so an empty list must survive the round trip too.
  k.frequencies = {
      {"G01", 1.5, -0.25, up, {0, 1, 2}, {0, 180, 360}, {{0, 1, 2}, {0, -1, -2}, {0, 1, 2}}},
      {"R01", 0, 0, up + 1, {}, {0, 180, 360}, {{1, 2, 3}, {4, 5, 6}, {1, 2, 3}}}};
  return k;
}

void ExpectSame(const KeptCalibration& got, const KeptCalibration& want) {
  EXPECT_EQ(got.entryName, want.entryName);
  EXPECT_EQ(got.entryPrint, want.entryPrint);
  EXPECT_EQ(got.isEntry, want.isEntry);
  EXPECT_EQ(got.position, want.position);
  EXPECT_EQ(got.pcvType, want.pcvType);
  EXPECT_EQ(got.refAntenna, want.refAntenna);
  EXPECT_EQ(got.serial, want.serial);
  EXPECT_EQ(got.method, want.method);
  EXPECT_EQ(got.agency, want.agency);
  EXPECT_EQ(got.calibrated, want.calibrated);
  EXPECT_EQ(got.date, want.date);
  EXPECT_EQ(got.dazi, want.dazi);
  EXPECT_EQ(got.zen2, want.zen2);
  EXPECT_EQ(got.dzen, want.dzen);
  EXPECT_EQ(got.validFrom, want.validFrom);
  EXPECT_EQ(got.validUntil, want.validUntil);
  EXPECT_EQ(got.sinexCode, want.sinexCode);
  EXPECT_EQ(got.comments, want.comments);
  // A different count ends the comparison here, since the loop indexes both lists by the same f.
  ASSERT_EQ(got.frequencies.size(), want.frequencies.size());
  for (size_t f = 0; f < got.frequencies.size(); ++f) {
    SCOPED_TRACE(want.frequencies[f].code);
    EXPECT_EQ(got.frequencies[f].code, want.frequencies[f].code);
    EXPECT_EQ(got.frequencies[f].north, want.frequencies[f].north);
    EXPECT_EQ(got.frequencies[f].east, want.frequencies[f].east);
    EXPECT_EQ(got.frequencies[f].up, want.frequencies[f].up);
    EXPECT_EQ(got.frequencies[f].noazi, want.frequencies[f].noazi);
    EXPECT_EQ(got.frequencies[f].azimuths, want.frequencies[f].azimuths);
    EXPECT_EQ(got.frequencies[f].rows, want.frequencies[f].rows);
  }
}

struct StoreFixture {
  // Declared before path, because members are initialized in this order and path is built from
  // dir.
  testsupport::TempDir dir;
  std::string path = dir.File("GpsAntenna.mdb");
  StoreFixture() { EXPECT_TRUE(RecordStore::Create(path).ok()); }
  // Writes kept in one transaction, committed or rolled back.
  void Write(const std::vector<KeptCalibration>& kept, bool commit = true) const {
    RecordStore store;
    // A failed ASSERT leaves only Write, not the calling test, which runs on with the failure
    // recorded.
    ASSERT_TRUE(store.db_open(path, RecordStore::Mode::ReadWrite)) << store.Error();
    ASSERT_TRUE(store.BeginTransaction()) << store.Error();
    const platform::Result<> written = model::WriteKeptCalibrations(store, kept);
    ASSERT_TRUE(written.ok()) << written.message();
    if (commit) {
      ASSERT_TRUE(store.Commit()) << store.Error();
    } else {
      // The rows were already written successfully at this point, so what a later Read finds
      // depends on the rollback alone.
      store.Rollback();
    }
  }
  // Goes through the path rather than the writing store, so it sees what reached the file. ASSERT
  // needs a void function, hence EXPECT and an empty list on failure.
  std::vector<KeptCalibration> Read() const {
    platform::Result<std::vector<KeptCalibration>> read = model::ReadKeptCalibrations(path);
    EXPECT_TRUE(read.ok()) << read.message();
    return read.ok() ? read.value() : std::vector<KeptCalibration>();
  }
};

}  // namespace

// Walks one store through three saves; each step relies on the rows left by the one before.
TEST(CalibrationStore, KeepsEveryFieldAndReplacesPerEntry) {
  StoreFixture s;
  EXPECT_TRUE(s.Read().empty());  // a store made before the tables keeps none
  const KeptCalibration mean = Calibration("AERAT2775_159   NONE", "", 74.5);
  // Shares its entry name with mean and differs by serial and up, so the store holds three
  // calibrations of two entries.
  const KeptCalibration single = Calibration("AERAT2775_159   NONE", "4711", 75.0);
  const KeptCalibration other = Calibration("LEIAX1202GG     NONE", "", 60.0);
  s.Write({mean, single, other});
  std::vector<KeptCalibration> read = s.Read();
  ASSERT_EQ(read.size(), 3u);
  ExpectSame(read[0], mean);
  ExpectSame(read[1], single);
  ExpectSame(read[2], other);

  // A later import of the first entry replaces both of its calibrations, and only those.
  const KeptCalibration renewed = Calibration("AERAT2775_159   NONE", "", 80.0);
  // This save holds one calibration of the entry where the store has two, so single must go
  // although nothing new takes its serial: 3 - 2 + 1 = 2.
  s.Write({renewed});
  read = s.Read();
  ASSERT_EQ(read.size(), 2u);
  // The untouched entry now comes first, as the replaced one is read back after it. These checks
  // depend on that order.
  ExpectSame(read[0], other);
  ExpectSame(read[1], renewed);

  // A save rolled back keeps nothing of its calibrations.
  s.Write({Calibration("TPSCR_G3        NONE", "", 1.0)}, false);
  EXPECT_EQ(s.Read().size(), 2u);
}

// Spoils one stored grid behind the model's back and expects the whole read to fail, rather than
// to return the calibration without its bad frequency.
TEST(CalibrationStore, ADamagedRowIsRefusedNamingTheCalibration) {
  StoreFixture s;
  s.Write({Calibration("AERAT2775_159   NONE", "", 74.5)});
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(s.path.c_str(), &db), SQLITE_OK);
  // Two bytes cannot hold the nine values of a three by three grid. Only G01 is changed, so the
  // message must single it out from the intact R01. Outside a transaction SQLite commits the
  // UPDATE by itself.
  ASSERT_EQ(sqlite3_exec(db, "UPDATE kept_frequency SET rows = x'0001' WHERE code = 'G01'", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  // Closed before the read, so that this connection holds nothing on the file when the model opens
  // it.
  sqlite3_close(db);
  const platform::Result<std::vector<KeptCalibration>> read = model::ReadKeptCalibrations(s.path);
  ASSERT_FALSE(read.ok());
  // The full text is compared: the store's path, the entry name with its inner blanks, and the
  // frequency code, which together let a user find the bad row.
  EXPECT_EQ(read.message(), s.path +
                                ": the kept calibration AERAT2775_159   NONE is damaged (frequency "
                                "G01 does not fit its grid)");
}
