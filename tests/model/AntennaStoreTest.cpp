/*
 * Checks that the antenna store, an SQLite file, survives loading, saving, restoring and export
 * marking without losing or mixing data. MakeStore writes known records, LoadStore fills an
 * AntCorrState from them, the dirty flags choose what SaveStore writes, and StoreRecords reads the
 * result back for comparison. A state built by hand needs its workspace and a call of
 * SearchFolders before its first load. A generation number, kept both in the store and in the
 * state, reveals that someone else has saved since the load. The version file beside the store is
 * derived from the version slots and is checked along with it.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>
#include <thread>

#include "model/AntennaStore.h"
#include "model/FixedText.h"
#include "model/RecordStore.h"
#include "model/SortAntennas.h"
#include "platform/PrivateProfile.h"
#include "support/Child.h"
#include "support/KillTally.h"
#include "support/Records.h"
#include "support/Workspace.h"

using namespace model;
using namespace testsupport;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// A record filled with bytes from a seed, every byte meaningful, so that any change shows.
template <class R>
R Noise(unsigned seed) {
  // The bytes are written straight over the record, so R must be a plain record without pointers
  // or members that own anything. Equal seeds give equal bytes, which lets a test build the
  // expected record again instead of keeping a copy. Number fields may hold any bit pattern, NaN
  // included, so such records are compared as bytes.
  R r;
  std::mt19937 gen(seed);
  auto* p = reinterpret_cast<unsigned char*>(&r);
  for (size_t i = 0; i < sizeof r; ++i) p[i] = static_cast<unsigned char>(gen());
  return r;
}

StoreContent SampleContent(int antennas) {
  StoreContent c;
  for (int i = 0; i < antennas; ++i) {
    // The index is the seed. Vendor and JSIM records use 100, 200 and 201, so the small samples
    // used here never hold two records made from one seed.
    AntennaRecord a = Noise<AntennaRecord>(static_cast<unsigned>(i));
    a.linked = 0;  // the load clears it, so only a clear one survives the round trip unchanged
    c.Add(kTypeAntenna, a);
  }
  c.Add(kTypeVendor, Noise<VendorAntennaRecord>(100));
  c.Add(kTypeLink, Link(1, "AAA")).Add(kTypeLink, Link(2, "BBB"));
  c.Add(kTypeJsim, Noise<JsimPcvRecord>(200)).Add(kTypeJsim, Noise<JsimPcvRecord>(201));
  c.Add(kTypeVersion, Version(1, "ANTENNA", "1.05"));
  VersionSlot jsim = Version(3, "JSIM_ANT.001", "1.2");
  // The text "1.2" ends at its zero byte at offset 3, and the date fills offsets 6 to 13. Reading
  // the field as text therefore gives "1.2", while a byte comparison also covers the date.
  std::memcpy(jsim.version + 6, "20240401", 8);  // the date of issue follows the version
  c.Add(kTypeVersion, jsim);
  c.Add(kTypeVersion, Version(4, "UPDATE.INI", "3.10"));
  c.Add(kTypeVersion, Version(8, "PCVimport", "2"));
  return c;
}

std::string Text(const VersionSlot& s) { return std::string(FieldText(s.version)); }

}  // namespace

// Before, a load made before the folder search left slots 5-7 empty without a word, and the
// search made afterwards emptied the loaded tables again.
TEST(AntennaStore, LoadRefusesBeforeTheFolderSearch) {
  // The stores differ in size, three antennas against two, so the count after a load tells which
  // of them was read.
  Workspace w;
  MakeStore(w.Working(), SampleContent(3));
  MakeStore(w.Pristine(), SampleContent(2));
  struct Case {
    const char* name;
    StoreSource source;
    std::string path;
  };
  const Case cases[] = {{"working store", StoreSource::Working, w.Working()},
                        {"pristine store", StoreSource::Pristine, w.Pristine()}};
  for (const Case& c : cases) {
    AntCorrState fresh;
    // Copying the workspace does not copy the result of the folder search, which is what puts this
    // state into the condition under test.
    fresh.ws = w.state.ws;
    // A marker row: a refused load that had already emptied the tables would lose it.
    fresh.antennas.push_back(Antenna(1, "KEPT"));
    const auto r = LoadStore(fresh, c.source);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.message(), c.path +
                               ": not loaded, because the office software's configuration "
                               "folders were not looked for first")
        << c.name;
    EXPECT_EQ(fresh.antennas.size(), 1u) << c.name << ": the tables are left as they were";
    // A refusal is not a damaged store, so the flag for a failed load must stay down.
    EXPECT_FALSE(fresh.loadFailed) << c.name;
    // Reloading and restoring are held to the same condition, so neither can be used to get round
    // it.
    EXPECT_FALSE(ReloadStore(fresh).ok()) << c.name;
    EXPECT_FALSE(RestoreStore(fresh).ok()) << c.name;

    // The same state becomes usable after the search, so the refusal leaves nothing behind that
    // would block a later load.
    SearchFolders(fresh);
    const auto loaded = LoadStore(fresh, c.source);
    ASSERT_TRUE(loaded.ok()) << c.name << ": " << loaded.message();
    EXPECT_EQ(fresh.antennas.size(), c.source == StoreSource::Working ? 3u : 2u) << c.name;
  }
}

TEST(AntennaStore, LoadSaveLoadKeepsEveryByte) {
  Workspace w;
  MakeStore(w.Working(), SampleContent(5));
  const auto before = StoreRecords(w.Working());

  ASSERT_TRUE(LoadStore(w.state, StoreSource::Working).ok());
  ASSERT_EQ(w.state.antennas.size(), 5u);
  // Nothing was changed, but all flags are raised so that each table is really written again. With
  // no flag set the save would leave the store as it is and the comparison would prove nothing.
  w.state.dirty = kDirtyAll;
  ASSERT_TRUE(SaveStore(w.state, "test").ok());
  EXPECT_EQ(w.state.dirty, 0u);

  // A second state with its own folder search, so the comparison uses what was stored and not what
  // the first state still has in memory.
  AntCorrState again;
  again.ws = w.state.ws;
  SearchFolders(again);
  ASSERT_TRUE(LoadStore(again, StoreSource::Working).ok());
  for (size_t i = 0; i < 5; ++i) {
    // 827 is the size of a stored antenna record; a record of 826 bytes is rejected in the tests
    // further down.
    EXPECT_EQ(0, std::memcmp(&again.antennas[i], &w.state.antennas[i], 827)) << i;
  }
  // Links are sorted at load; the sample is already in order, so the whole store must match.
  EXPECT_TRUE(SameRecords(StoreRecords(w.Working()), before));
}

TEST(AntennaStore, SaveWithNothingDirtyChangesNothing) {
  Workspace w;
  MakeStore(w.Working(), SampleContent(2));
  ASSERT_TRUE(LoadStore(w.state, StoreSource::Working).ok());
  // Both files are captured after the load, because the load itself may write the version file.
  const std::string bytes = ReadFile(w.Working());
  const std::string imd = ReadFile(w.Imd());
  w.state.antennas.clear();  // not marked dirty, so not written
  ASSERT_TRUE(SaveStore(w.state, "test").ok());
  EXPECT_EQ(ReadFile(w.Working()), bytes);
  EXPECT_EQ(ReadFile(w.Imd()), imd);
}

TEST(AntennaStore, RestoreTakesPristineDataButKeepsWorkingCatalogue) {
  Workspace w;
  // The pristine vendor record comes from seed 100 and the working one from seed 555, so the
  // survivor can be told by its bytes.
  StoreContent pristine = SampleContent(3);
  MakeStore(w.Pristine(), pristine);
  StoreContent working;
  working.Add(kTypeAntenna, Antenna(99, "EDITED"));
  working.Add(kTypeVendor, Noise<VendorAntennaRecord>(555));
  // This mark exists in the working store alone and must be gone afterwards: apart from the vendor
  // catalogue, nothing of the working store is kept.
  working.Add(kTypeVersion, Version(9, "PCVexport", "2"));
  MakeStore(w.Working(), working);

  ASSERT_TRUE(LoadStore(w.state, StoreSource::Working).ok());
  ASSERT_TRUE(RestoreStore(w.state).ok());

  auto records = StoreRecords(w.Working());
  auto expected = StoreRecords(w.Pristine());
  // The pristine antennas, in the name order that the restore's refill gives them.
  std::vector<model::AntennaRecord> antennas;
  // The stored bytes are copied into real records because the sort needs their names.
  for (const auto& [type, bytes] : expected) {
    if (type != kTypeAntenna) continue;
    antennas.emplace_back();
    std::memcpy(&antennas.back(), bytes.data(), sizeof(model::AntennaRecord));
  }
  model::SortAntennasByName(antennas);
  size_t nextAntenna = 0;
  // The sorted antennas go back into the places the antennas had before, so records of other types
  // keep their positions in the expected list.
  for (auto& [type, bytes] : expected) {
    if (type != kTypeAntenna) continue;
    bytes.assign(reinterpret_cast<const char*>(&antennas[nextAntenna++]),
                 sizeof(model::AntennaRecord));
  }
  // The working store's vendor record stays; everything else is the pristine data.
  std::vector<std::pair<int, std::string>> vendor;
  // Erasing gives back the iterator of the next record, so the loop steps forward itself only when
  // nothing was erased. Otherwise it would skip a record or run past the end.
  for (auto it = expected.begin(); it != expected.end();) {
    if (it->first == kTypeVendor)
      it = expected.erase(it);
    else
      ++it;
  }
  for (auto it = records.begin(); it != records.end();) {
    if (it->first == kTypeVendor) {
      vendor.push_back(*it);
      it = records.erase(it);
    } else
      ++it;
  }
  EXPECT_TRUE(SameRecords(records, expected));
  // One record means that the pristine vendor record was not added beside the working one.
  ASSERT_EQ(vendor.size(), 1u);
  const VendorAntennaRecord v = Noise<VendorAntennaRecord>(555);
  EXPECT_EQ(vendor[0].second, std::string(reinterpret_cast<const char*>(&v), sizeof v));
}

TEST(AntennaStore, VersionSlotsFromStoredRecords) {
  struct Case {
    const char* name;
    std::vector<VersionSlot> stored;
    // Lists the slots to look at and not the whole state, so a case can name just the ones it is
    // about.
    std::vector<std::pair<int, std::string>> expected;  // slot kind, version
  };
  std::vector<VersionSlot> many;
  // Nine records of kind 9 carry the versions "0" to "8", and a kind 3 record comes tenth. The
  // slot must end with "8" because the last one wins, and "2.0" shows that reading did not stop
  // before the tenth record.
  for (int i = 0; i < 9; ++i) many.push_back(Version(9, "PCVexport", std::to_string(i)));
  many.push_back(Version(3, "JSIM_ANT.001", "2.0"));
  const Case cases[] = {
      {"no version records", {}, {{1, ""}, {3, ""}, {4, ""}, {8, ""}, {9, ""}}},
      {"later kind 3 wins",
       {Version(3, "JSIM_ANT.001", "1.0"), Version(3, "JSIM_ANT.001", "1.1")},
       {{3, "1.1"}}},
      {"kind 2 and 10 stay empty",
       {Version(2, "X", "7"), Version(10, "Y", "8"), Version(11, "Z", "9"), Version(1, "A", "1")},
       {{2, ""}, {10, ""}, {1, "1"}}},
      {"more than six records", many, {{9, "8"}, {3, "2.0"}}},
  };
  for (const Case& c : cases) {
    Workspace w;
    StoreContent content;
    // The records go in exactly as listed, also those of kinds 2, 10 and 11. These must neither
    // fill a slot nor make the load fail.
    for (const VersionSlot& v : c.stored) content.Add(kTypeVersion, v);
    MakeStore(w.Working(), content);
    ASSERT_TRUE(LoadStore(w.state, StoreSource::Working).ok()) << c.name;
    for (const auto& [kind, version] : c.expected) {
      EXPECT_EQ(Text(w.state.Slot(kind)), version) << c.name << " slot " << kind;
      // An empty version text is not enough: the slot must also count as unused, since other code
      // asks SlotInUse.
      if (version.empty()) {
        EXPECT_FALSE(SlotInUse(w.state.Slot(kind))) << c.name << kind;
      }
    }
  }
}

TEST(AntennaStore, LoadWritesVersionFileWithEmptyValues) {
  Workspace w;
  MakeStore(w.Working(), {});
  ASSERT_TRUE(LoadStore(w.state, StoreSource::Working).ok());
  const platform::IniFile imd(w.Imd());
  ASSERT_TRUE(imd.Exists());
  for (const char* section : {"ANTENNA", "JSIM_ANT", "UPDATE", "PCVIMP", "PCVEXP"}) {
    // Find tells a missing key (null) from an empty value, and the file must hold the key with an
    // empty value even though the store has no records.
    ASSERT_NE(imd.Document().Find(section, "Version"), nullptr) << section;
    EXPECT_EQ(*imd.Document().Find(section, "Version"), "") << section;
  }
}

TEST(AntennaStore, VersionFileHoldsJsimVersionWithoutDate) {
  Workspace w;
  MakeStore(w.Working(), SampleContent(0));
  ASSERT_TRUE(LoadStore(w.state, StoreSource::Working).ok());
  // This flag makes the save handle the version records, although no slot was changed since the
  // load.
  w.state.dirty = kDirtyJsim;
  ASSERT_TRUE(SaveStore(w.state, "test").ok());
  const platform::IniFile imd(w.Imd());
  // The stored field also holds the date 20240401 after the version, and none of it may reach the
  // file. The default "-" would show that the key is missing.
  EXPECT_EQ(imd.GetString("JSIM_ANT", "Version", "-"), "1.2");
  EXPECT_EQ(imd.GetString("ANTENNA", "Version", "-"), "1.05");
  EXPECT_EQ(imd.GetString("PCVIMP", "Version", "-"), "2");
}

TEST(AntennaStore, VendorIniVersionsFillSlotsFiveToSeven) {
  // In CP932 the byte 0x4A is the letter J on its own but can also be the second byte of a
  // character. For 7.0, 83 4A, 1J the cut must come at the last J, which keeps the two-byte
  // character and the 1. The literals are split because a hex escape would otherwise take in the
  // following digit 1.
  struct Case {
    const char* name;
    std::string ini;
    std::string expected;
  } cases[] = {
      {"J and after cut", "[AntDatabaseInfo]\r\nVersion=6.29J\r\n", "6.29"},
      {"J in the middle", "[AntDatabaseInfo]\r\nVersion=6.2J9x\r\n", "6.2"},
      {"question mark leaves slot", "[AntDatabaseInfo]\r\nVersion=?1\r\n", "old"},
      {"missing key leaves slot", "[Other]\r\nVersion=1\r\n", "old"},
      {"cut to 14", "[AntDatabaseInfo]\r\nVersion=123456789012345678\r\n", "12345678901234"},
      {"J as second byte of a character is no cut",
       "[AntDatabaseInfo]\r\nVersion=7.0\x83\x4A"
       "1J\r\n",
       "7.0\x83\x4A"
       "1"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir d;
    WriteFile(d.File("antenna.ini"), c.ini);
    // The slot starts with "old", so a value that is skipped can be told from one that was read as
    // empty.
    VersionSlot slot = Version(6, "", "old");
    ReadIniVersionInto(d.File("antenna.ini"), "AntDatabaseInfo", slot);
    EXPECT_EQ(Text(slot), c.expected) << c.name;
  }
}

TEST(AntennaStore, MarkPcvExportNeedsAnImport) {
  Workspace w;
  StoreContent c;
  c.Add(kTypeVersion, Version(1, "ANTENNA", "1"));
  MakeStore(w.Working(), c);
  ASSERT_TRUE(LoadStore(w.state, StoreSource::Working).ok());
  const auto before = StoreRecords(w.Working());
  // Without an import mark the call succeeds but writes nothing: there is nothing to report on,
  // and that is no error.
  ASSERT_TRUE(MarkPcvExport(w.state).ok());
  EXPECT_TRUE(SameRecords(StoreRecords(w.Working()), before));
  EXPECT_FALSE(SlotInUse(w.state.Slot(kSlotPcvExport)));

  // With the import marked, two exports add two records to the one stored at the start, which
  // makes three.
  MarkPcvImport(w.state);
  ASSERT_TRUE(MarkPcvExport(w.state).ok());
  ASSERT_TRUE(MarkPcvExport(w.state).ok());
  auto after = StoreRecords(w.Working());
  EXPECT_EQ(after.size(), before.size() + 2) << "each export adds a mark";
  EXPECT_EQ(platform::IniFile(w.Imd()).GetString("PCVEXP", "Version", "-"), "2");
}

// A failing save must not lose the changes: the flags stay so that closing still asks.
TEST(AntennaStore, FailedSaveKeepsDirtyFlagsAndNamesTheStore) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; the path is handed
    // to them.
    void (*breakIt)(const std::string& working);
  } cases[] = {
      {"store missing", [](const std::string& p) { std::filesystem::remove(p); }},
      {"store is a folder",
       [](const std::string& p) {
         std::filesystem::remove(p);
         std::filesystem::create_directory(p);
       }},
      {"not a database", [](const std::string& p) { WriteFile(p, std::string(4096, 'x')); }},
  };
  for (const Case& c : cases) {
    Workspace w;
    MakeStore(w.Working(), SampleContent(2));
    ASSERT_TRUE(LoadStore(w.state, StoreSource::Working).ok());
    // The store is broken after a good load, so the failure must come from the save and not from
    // an earlier refusal to load.
    c.breakIt(w.Working());
    // Two flags are set so that a save that cleared just one of them on its way to the error would
    // be caught.
    w.state.dirty = kDirtyAntennas | kDirtyJsim;
    const auto r = SaveStore(w.state, "test");
    EXPECT_FALSE(r.ok()) << c.name;
    // The code exists only on a failed result, and EXPECT does not stop the test, so it is asked
    // for behind this check.
    if (!r.ok()) {
      EXPECT_EQ(r.code(), SaveFault::NotSaved) << c.name;
    }
    EXPECT_NE(r.message().find("GpsAntenna.mdb"), std::string::npos)
        << c.name << ": " << r.message();
    EXPECT_EQ(w.state.dirty, kDirtyAntennas | kDirtyJsim) << c.name;
  }
}

TEST(AntennaStore, DiskFullDuringSaveKeepsOldContentAndFlags) {
  Workspace w;
  MakeStore(w.Working(), SampleContent(3));
  ASSERT_TRUE(LoadStore(w.state, StoreSource::Working).ok());
  const auto before = StoreRecords(w.Working());
  // 2000 records of 827 bytes are about 1.6 million bytes, far more than the 65536 the child may
  // write.
  for (int i = 0; i < 2000; ++i) w.state.antennas.push_back(Antenna(i + 1, "BIG"));
  w.state.dirty = kDirtyAntennas;

  // The save runs in a child process so that the size limit does not stay on the test itself. The
  // state changed there is the child's copy, hence the flags are judged inside the child and
  // reported through its exit code.
  const testsupport::ChildOutcome child =
      testsupport::RunInChild({.fileSizeLimit = 64 * 1024}, [&](std::string&) {
        const auto r = SaveStore(w.state, "test");
        return !r.ok() && w.state.dirty == kDirtyAntennas ? 0 : 1;
      });
  EXPECT_EQ(child.exitCode, 0) << "the save did not report the full disk or cleared the flags";
  // Read by the parent, outside the limit: the records written before the limit was hit must have
  // been undone.
  EXPECT_TRUE(SameRecords(StoreRecords(w.Working()), before));
}

TEST(AntennaStore, BadStoreIsReportedAndForbidsSaving) {
  struct Case {
    const char* name;
    void (*make)(const std::string& working);
  } cases[] = {
      {"missing", [](const std::string&) {}},
      {"not a database", [](const std::string& p) { WriteFile(p, "Standard Jet DB\0garbage"); }},
      {"empty database without records table",
       [](const std::string& p) {
         // A valid SQLite file that has no table of records: opening it works, so the load has to
         // notice the missing table itself.
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
      {"truncated",
       [](const std::string& p) {
         // Forty antennas take up many pages, so cutting the file in half removes data and not
         // just unused space.
         MakeStore(p, SampleContent(40));
         std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
       }},
      {"record of the wrong size",
       [](const std::string& p) {
         // One good antenna precedes the one that is a byte short. The tables must stay empty, so
         // a load does not hand over the part it could read.
         StoreContent c = SampleContent(1);
         c.records.emplace_back(kTypeAntenna, std::string(826, 'a'));
         MakeStore(p, c);
       }},
  };
  for (const Case& c : cases) {
    Workspace w;
    c.make(w.Working());
    const std::string before = ReadFile(w.Working());
    const auto loaded = LoadStore(w.state, StoreSource::Working);
    EXPECT_FALSE(loaded.ok()) << c.name;
    EXPECT_NE(loaded.message().find("GpsAntenna.mdb"), std::string::npos) << c.name;
    EXPECT_TRUE(w.state.antennas.empty()) << c.name;
    // The state now holds empty tables with all flags raised, the combination that would wipe the
    // store if the save went ahead.
    w.state.dirty = kDirtyAll;
    EXPECT_FALSE(SaveStore(w.state, "test").ok()) << c.name << ": an empty table replaced the data";
    EXPECT_EQ(ReadFile(w.Working()), before) << c.name;
    EXPECT_FALSE(RestoreStore(w.state).ok()) << c.name << " (no pristine store)";
  }
}

TEST(AntennaStore, LockedStoreIsWaitedFor) {
  Workspace w;
  MakeStore(w.Working(), SampleContent(1));
  ASSERT_TRUE(LoadStore(w.state, StoreSource::Working).ok());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(w.Working().c_str(), &other), SQLITE_OK);
  // An exclusive transaction on a second connection keeps the other connections out until it ends.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The lock is released from another thread because SaveStore blocks this one. The save must keep
  // trying for longer than the 700 milliseconds to succeed.
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  w.state.dirty = kDirtyAntennas;
  const auto r = SaveStore(w.state, "test");
  // Joined before the connection is closed, because the thread still uses it.
  release.join();
  sqlite3_close(other);
  EXPECT_TRUE(r.ok()) << r.message();
  EXPECT_EQ(w.state.dirty, 0u);
}

// A save cut short by SIGKILL must leave either the old or the new tables, never a mix.
TEST(AntennaStore, KilledSaveLeavesOldOrNewRecords) {
  Workspace w;
  // The generation name is written into the antennas, the link, the JSIM entry and the version, so
  // tables from two different saves can be recognised by unequal names.
  auto generation = [](int g) {
    StoreContent c;
    for (int i = 0; i < 300; ++i) {
      AntennaRecord a = Antenna(i + 1, "GEN" + std::to_string(g));
      c.Add(kTypeAntenna, a);
    }
    c.Add(kTypeLink, Link(g, "GEN" + std::to_string(g)));
    c.Add(kTypeJsim, Entry(static_cast<uint32_t>(g), "GEN" + std::to_string(g), "d"));
    c.Add(kTypeVersion, Version(1, "ANTENNA", "GEN" + std::to_string(g)));
    return c;
  };
  MakeStore(w.Working(), generation(0));
  std::mt19937 gen(42);
  testsupport::KillTally tally;
  std::string before = "GEN0";
  for (int round = 0; tally.Due(40, 160); ++round) {
    // The child loads and saves without end until it is killed. It leaves through _exit on an
    // error, so that the test framework copied into it does not run its own ending.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Each save writes the generation other than the one it loaded, so that any save that
      // ends changes what the store holds.
      for (;;) {
        AntCorrState s;
        s.ws = w.state.ws;
        SearchFolders(s);
        if (!LoadStore(s, StoreSource::Working).ok()) _exit(3);
        // The first save turns GEN0 into GEN1, and later ones alternate between GEN2 and GEN1.
        const std::string name = FieldText(s.Slot(1).version) == "GEN1" ? "GEN2" : "GEN1";
        for (AntennaRecord& a : s.antennas) SetFieldText(a.rinexName, name);
        for (JsimLinkRecord& l : s.links) SetFieldText(l.jsimName, name);
        for (JsimPcvRecord& e : s.jsimRecords) SetFieldText(e.jsimName, name);
        SetFieldText(s.Slot(1).version, name);
        s.dirty = kDirtyAll;
        if (!SaveStore(s, "test").ok()) _exit(4);
      }
    }
    // A random wait below 40 milliseconds makes the kill land at different points of a load or
    // save.
    std::this_thread::sleep_for(std::chrono::microseconds(gen() % 40000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // The child has no normal way out, so an exit of its own means that a load (3) or a save (4)
    // failed.
    ASSERT_TRUE(WIFSIGNALED(status)) << "saver ended early with " << WEXITSTATUS(status);

    AntCorrState s;
    s.ws = w.state.ws;
    SearchFolders(s);
    // This load is also the first to open the store after the kill, so it is where SQLite undoes a
    // half-finished transaction from its journal.
    const auto r = LoadStore(s, StoreSource::Working);
    ASSERT_TRUE(r.ok()) << "round " << round << ": " << r.message();
    ASSERT_EQ(s.antennas.size(), 300u) << round;
    // The version slot gives the name that the other tables must agree with; which of the
    // generations it is does not matter.
    const std::string name(FieldText(s.Slot(1).version));
    for (const AntennaRecord& a : s.antennas) ASSERT_EQ(FieldText(a.rinexName), name) << round;
    ASSERT_EQ(s.links.size(), 1u);
    ASSERT_EQ(FieldText(s.links[0].jsimName), name) << round;
    ASSERT_EQ(FieldText(s.jsimRecords.at(0).jsimName), name) << round;
    // Counts whether the round left the old name or a new one. Two saves within one round lead
    // back to the old name (GEN1, GEN2, GEN1) and count as unchanged.
    tally.Add(name == before, name != before);
    before = name;
  }
  // Both outcomes must have been seen, or the kills never fell on both sides of a finished save
  // and the rounds prove little.
  EXPECT_TRUE(tally.BothOccurred());
}

namespace {

// A working store at generation 0 with two antennas, and a state loaded from it.
struct LoadedPair {
  Workspace w;
  // Plays the other program: it shares the workspace and has loaded the same generation, but keeps
  // its own tables and flags.
  AntCorrState other;
  LoadedPair() {
    MakeStore(w.Working(), SampleContent(2));
    // Needed by the case in which the other side restores. Four antennas against two make the
    // replaced data easy to tell.
    MakeStore(w.Pristine(), SampleContent(4));
    other.ws = w.state.ws;
    SearchFolders(other);
    // ASSERT cannot be used in a constructor, because it returns from the function, so a failed
    // load is only recorded here.
    EXPECT_TRUE(LoadStore(w.state, StoreSource::Working).ok());
    EXPECT_TRUE(LoadStore(other, StoreSource::Working).ok());
  }
};

// Gives -2 when the store cannot be opened, which differs from the -1 a state holds when its
// tables did not come from the working store.
int64_t StoredGeneration(const std::string& path) {
  RecordStore store;
  if (!store.db_open(path, RecordStore::Mode::ReadOnly)) return -2;
  return store.ReadGeneration();
}

}  // namespace

// Before, a window that kept its tables overwrote whatever another program had saved since.
TEST(AntennaStore, SaveRefusedWhenAnotherProgramSavedSinceTheLoad) {
  struct Case {
    const char* name;
    // An ASSERT inside one of these functions leaves that function alone and the test goes on with
    // the comparison below.
    void (*otherDoes)(AntCorrState& other);
    // Whether the store's generation has moved on. Loading, or saving with no flag set, does not
    // advance it, so the last two cases must let the save through.
    bool refused;
  } cases[] = {
      {"other saved its antennas",
       [](AntCorrState& o) {
         o.antennas.push_back(Antenna(77, "OTHER"));
         o.dirty = kDirtyAntennas;
         ASSERT_TRUE(SaveStore(o, "test").ok());
       },
       true},
      {"other saved twice",
       [](AntCorrState& o) {
         o.dirty = kDirtyLinks;
         ASSERT_TRUE(SaveStore(o, "test").ok());
         o.dirty = kDirtyJsim;
         ASSERT_TRUE(SaveStore(o, "test").ok());
       },
       true},
      {"other restored the pristine data",
       [](AntCorrState& o) { ASSERT_TRUE(RestoreStore(o).ok()); }, true},
      {"other saved with nothing changed",
       [](AntCorrState& o) { ASSERT_TRUE(SaveStore(o, "test").ok()); }, false},
      {"other only loaded",
       [](AntCorrState& o) { ASSERT_TRUE(LoadStore(o, StoreSource::Working).ok()); }, false},
  };
  for (const Case& c : cases) {
    LoadedPair p;
    c.otherDoes(p.other);
    // Taken after the other side has finished, because this is the content a refused save must
    // leave in place.
    const auto stored = StoreRecords(p.w.Working());
    p.w.state.antennas.push_back(Antenna(55, "MINE"));
    p.w.state.dirty = kDirtyAntennas;
    const auto r = SaveStore(p.w.state, "test");
    if (!c.refused) {
      EXPECT_TRUE(r.ok()) << c.name << ": " << r.message();
      EXPECT_FALSE(p.w.state.storeMoved) << c.name;
      continue;
    }
    EXPECT_FALSE(r.ok()) << c.name;
    if (!r.ok()) {
      EXPECT_EQ(r.code(), SaveFault::StoreMoved) << c.name;
    }
    EXPECT_TRUE(p.w.state.storeMoved) << c.name;
    EXPECT_NE(r.message().find("another program saved"), std::string::npos)
        << c.name << r.message();
    EXPECT_NE(r.message().find("reload"), std::string::npos) << c.name << ": " << r.message();
    // The flags stay up so that the user's own changes still count as unsaved after the refusal.
    EXPECT_EQ(p.w.state.dirty, kDirtyAntennas) << c.name << ": the changes must stay unsaved";
    EXPECT_TRUE(SameRecords(StoreRecords(p.w.Working()), stored)) << c.name;

    // After the reload offered, the next save goes through.
    ASSERT_TRUE(ReloadStore(p.w.state).ok()) << c.name;
    EXPECT_FALSE(p.w.state.storeMoved) << c.name;
    p.w.state.antennas.push_back(Antenna(56, "MINE AGAIN"));
    p.w.state.dirty = kDirtyAntennas;
    const auto again = SaveStore(p.w.state, "test");
    EXPECT_TRUE(again.ok()) << c.name << ": " << again.message();
  }
}

// Before, the export's marks replaced every stored entry whatever another program had saved
// since the load, bringing the old entries back.
TEST(AntennaStore, ExportMarksRefusedWhenAnotherProgramSavedSinceTheLoad) {
  LoadedPair p;
  p.other.antennas.push_back(Antenna(77, "OTHER"));
  // The other side saves the JSIM entries as well, since these are what the export marks would
  // write over.
  p.other.dirty = kDirtyAntennas | kDirtyJsim;
  ASSERT_TRUE(SaveStore(p.other, "test").ok());
  const auto stored = StoreRecords(p.w.Working());

  // The marks are saved by a path of their own, so the check for a moved store has to be made here
  // as well as in SaveStore.
  const auto r = SavePcvExportMarks(p.w.state, true);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(p.w.state.storeMoved);
  EXPECT_NE(r.message().find("another program saved"), std::string::npos) << r.message();
  EXPECT_TRUE(SameRecords(StoreRecords(p.w.Working()), stored));

  // Loaded again, the marks go through and leave the generation where the next save expects.
  ASSERT_TRUE(ReloadStore(p.w.state).ok());
  const auto again = SavePcvExportMarks(p.w.state, true);
  EXPECT_TRUE(again.ok()) << again.message();
  // If the marks advanced the store's generation but not the state's, the next save of the same
  // window would be refused by its own earlier write.
  EXPECT_EQ(StoredGeneration(p.w.Working()), p.w.state.storeGeneration);
}

TEST(AntennaStore, GenerationReadAtLoadAndAdvancedByEachSave) {
  Workspace w;
  MakeStore(w.Working(), SampleContent(1));
  EXPECT_EQ(StoredGeneration(w.Working()), 0) << "a store no save has written is generation 0";
  ASSERT_TRUE(LoadStore(w.state, StoreSource::Working).ok());
  EXPECT_EQ(w.state.storeGeneration, 0);
  // Each save advances the generation by one in the store and in the state alike, so one window
  // can save again and again without reloading.
  for (int64_t n = 1; n <= 3; ++n) {
    w.state.dirty = kDirtyAntennas;
    ASSERT_TRUE(SaveStore(w.state, "test").ok());
    EXPECT_EQ(w.state.storeGeneration, n);
    EXPECT_EQ(StoredGeneration(w.Working()), n);
  }
  // The pristine data are no load of the working store.
  MakeStore(w.Pristine(), SampleContent(1));
  // A state filled from the pristine store gets -1, so its tables are not taken for those of a
  // generation of the working store.
  ASSERT_TRUE(LoadStore(w.state, StoreSource::Pristine).ok());
  EXPECT_EQ(w.state.storeGeneration, -1);
  // A save that fails keeps the store's generation.
  AntCorrState moved;
  moved.ws = w.state.ws;
  SearchFolders(moved);
  ASSERT_TRUE(LoadStore(moved, StoreSource::Working).ok());
  // The store stands at 3. Putting the state back to 1 imitates a window that missed two saves.
  moved.storeGeneration = 1;
  moved.dirty = kDirtyAntennas;
  EXPECT_FALSE(SaveStore(moved, "test").ok());
  // Still 3: a refused save must not advance the number, or other windows would be refused
  // although nothing had changed.
  EXPECT_EQ(StoredGeneration(w.Working()), 3);
}

// Before, every load rewrote GpsAntenna.imd, so a read-only listing wrote in the workspace.
TEST(AntennaStore, LoadThatWritesNothingLeavesTheVersionFileAlone) {
  struct Case {
    const char* name;
    const char* imd;  // nullptr: no version file
  } cases[] = {
      {"no version file", nullptr},
      {"version file differing from the store", "[ANTENNA]\r\nVersion=stale\r\n"},
  };
  for (const Case& c : cases) {
    Workspace w;
    MakeStore(w.Working(), SampleContent(1));
    if (c.imd) WriteFile(w.Imd(), c.imd);
    namespace fs = std::filesystem;
    // The time is recorded as well as the content, because rewriting the same bytes would pass a
    // comparison of content alone.
    const auto before = c.imd ? fs::last_write_time(w.Imd()) : fs::file_time_type{};
    const std::string bytes = ReadFile(w.Working());
    // This mode must still fill the state completely. The version 1.05 comes from the store even
    // where the version file says "stale".
    ASSERT_TRUE(LoadStore(w.state, StoreSource::Working, LoadMode::WriteNothing).ok()) << c.name;
    EXPECT_EQ(w.state.antennas.size(), 1u) << c.name;
    EXPECT_EQ(Text(w.state.Slot(1)), "1.05") << c.name;
    // Compares presence with the starting condition, so a file that was not there must not have
    // been created.
    EXPECT_EQ(fs::exists(w.Imd()), c.imd != nullptr) << c.name;
    if (c.imd) {
      EXPECT_EQ(ReadFile(w.Imd()), c.imd) << c.name;
      EXPECT_EQ(fs::last_write_time(w.Imd()), before) << c.name;
    }
    EXPECT_EQ(ReadFile(w.Working()), bytes) << c.name;
    // The window's load keeps rewriting it.
    ASSERT_TRUE(LoadStore(w.state, StoreSource::Working).ok()) << c.name;
    EXPECT_EQ(platform::IniFile(w.Imd()).GetString("ANTENNA", "Version", "-"), "1.05") << c.name;
  }
}

// Before, every load rewrote and flushed GpsAntenna.imd, also when nothing in it changed.
TEST(AntennaStore, LoadRewritesTheVersionFileOnlyWhenItChanges) {
  struct Case {
    const char* name;
    void (*between)(Workspace& w);  // what happens between the two loads
    bool bRewritten;
    const char* antennaVersion;  // the ANTENNA version the file holds after the second load
  } cases[] = {
      {"nothing", [](Workspace&) {}, false, "1.05"},
      {"a slot changed in the store",
       [](Workspace& w) {
         // The store is changed directly and not through SaveStore, which would bring the version
         // file up to date itself and leave the second load nothing to do.
         RecordStore store;
         ASSERT_TRUE(store.db_open(w.Working(), RecordStore::Mode::ReadWrite));
         ASSERT_TRUE(store.BeginTransaction());
         // The old version records are removed first, in the same transaction, so that the two new
         // ones replace them and do not just follow them.
         ASSERT_TRUE(store.DeleteAllOfKey(kKeyVersionDelete));
         for (const VersionSlot& slot :
              {Version(1, "ANTENNA", "2.00"), Version(3, "JSIM_ANT.001", "1.2")}) {
           ASSERT_TRUE(store.db_fillnew(kTypeVersion, &slot, sizeof slot));
         }
         ASSERT_TRUE(store.Commit());
       },
       true, "2.00"},
      {"the file edited by hand",
       [](Workspace& w) { WriteFile(w.Imd(), "[ANTENNA]\r\nVersion=stale\r\n"); }, true, "1.05"},
      {"the file removed", [](Workspace& w) { std::filesystem::remove(w.Imd()); }, true, "1.05"},
  };
  for (const Case& c : cases) {
    Workspace w;
    MakeStore(w.Working(), SampleContent(1));
    ASSERT_TRUE(LoadStore(w.state, StoreSource::Working).ok()) << c.name;
    c.between(w);
    struct stat before {};
    const bool bThere = stat(w.Imd().c_str(), &before) == 0;
    ASSERT_TRUE(LoadStore(w.state, StoreSource::Working).ok()) << c.name;
    struct stat after {};
    ASSERT_EQ(stat(w.Imd().c_str(), &after), 0) << c.name;
    // A file replaced by a new one gets another inode, and one rewritten in place gets another
    // time, so equal values of both mean that it was not written. A file that was missing before
    // the load counts as rewritten.
    const bool bSame = bThere && after.st_ino == before.st_ino &&
                       after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
                       after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
    EXPECT_EQ(!bSame, c.bRewritten) << c.name;
    const platform::IniFile imd(w.Imd());
    EXPECT_EQ(imd.GetString("ANTENNA", "Version", "-"), c.antennaVersion) << c.name;
    EXPECT_EQ(imd.GetString("JSIM_ANT", "Version", "-"), "1.2") << c.name;
    // A slot that is not in use must still have its key in the file after a rewrite.
    EXPECT_NE(imd.Document().Find("PCVEXP", "Version"), nullptr) << c.name;
  }
}

// Before, the failure read "not saved: the antenna data were saved, ...".
TEST(AntennaStore, VersionFileFailingAfterTheSaveSaysTheDataWereSaved) {
  Workspace w;
  MakeStore(w.Working(), SampleContent(1));
  ASSERT_TRUE(LoadStore(w.state, StoreSource::Working).ok());
  std::filesystem::remove(w.Imd());
  std::filesystem::create_directory(w.Imd());  // the version file cannot be replaced
  // One antenna was stored and one is added here, so the two found at the end prove that the data
  // reached the store.
  w.state.antennas.push_back(Antenna(9, "SAVED"));
  w.state.dirty = kDirtyAntennas | kDirtyJsim;
  const auto r = SaveStore(w.state, "test");
  EXPECT_FALSE(r.ok());
  if (!r.ok()) {
    // A code of its own lets the caller tell this from a save that stored nothing, where the flags
    // stay up.
    EXPECT_EQ(r.code(), SaveFault::VersionFileNotWritten);
  }
  // Searching backwards from position 0 can match at the start only, so this checks how the
  // message begins.
  EXPECT_EQ(r.message().rfind("the antenna data were saved in " + w.Working() +
                                  ", but the version file could not be written: ",
                              0),
            0u)
      << r.message();
  EXPECT_NE(r.message().find("GpsAntenna.imd"), std::string::npos) << r.message();
  EXPECT_EQ(r.message().find("not saved"), std::string::npos) << r.message();
  EXPECT_EQ(w.state.dirty, 0u) << "the store holds the changes";
  AntCorrState again;
  again.ws = w.state.ws;
  SearchFolders(again);
  // An ordinary load would try to write the version file, whose place is still taken by the
  // folder; this mode leaves it alone.
  ASSERT_TRUE(LoadStore(again, StoreSource::Working, LoadMode::WriteNothing).ok());
  EXPECT_EQ(again.antennas.size(), 2u);
}

namespace {

// A pristine store of four antennas and a working store broken as a case says.
struct DamagedCase {
  const char* name;
  void (*damage)(const std::string& working);
  bool catalogueCarried;  // the working store's own vendor record survives
  bool backup;            // something was kept
};

// Finds the stores that were moved aside by the mark in their file names. The names are sorted
// because a folder is listed in no fixed order.
std::vector<std::string> DamagedNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string n = e.path().filename().string();
    if (n.find(".damaged-") != std::string::npos) names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Before, a restore first loaded the working store and gave up when it could not.
TEST(AntennaStore, RestoreRebuildsAWorkingStoreThatDoesNotLoad) {
  // The catalogue is carried over when its own records can be read. A short antenna record does
  // not prevent that, while a short vendor record, or a file that is missing or no database, does.
  const DamagedCase cases[] = {
      {"missing", [](const std::string& p) { std::filesystem::remove(p); }, false, false},
      {"not a database", [](const std::string& p) { WriteFile(p, "Standard Jet DB\n"); }, false,
       true},
      {"antenna record of the wrong size",
       [](const std::string& p) {
         RecordStore s;
         s.db_open(p, RecordStore::Mode::ReadWrite);
         s.db_fillnew(kTypeAntenna, std::string(826, 'a').data(), 826);
       },
       true, true},
      {"vendor record of the wrong size",
       [](const std::string& p) {
         RecordStore s;
         s.db_open(p, RecordStore::Mode::ReadWrite);
         s.db_fillnew(kTypeVendor, std::string(235, 'v').data(), 235);
       },
       false, true},
  };
  for (const DamagedCase& c : cases) {
    Workspace w;
    MakeStore(w.Pristine(), SampleContent(4));
    // The sample already holds a vendor record from seed 100 and the one added next comes from
    // seed 555. A carried catalogue therefore has two records, and the pristine one has one.
    StoreContent working = SampleContent(1);
    working.Add(kTypeVendor, Noise<VendorAntennaRecord>(555));
    MakeStore(w.Working(), working);
    c.damage(w.Working());
    // The bytes are read after the damage, because the backup must match the damaged file and not
    // the store as it was made.
    const bool existed = std::filesystem::exists(w.Working());
    const std::string damagedBytes = existed ? ReadFile(w.Working()) : "";
    // Makes sure that the case really cannot be loaded, and leaves the state as it is after a
    // failed load, from which the restore must recover.
    ASSERT_FALSE(LoadStore(w.state, StoreSource::Working).ok()) << c.name;

    std::string backup;
    const auto r = RestoreStore(w.state);
    ASSERT_TRUE(r.ok()) << c.name << ": " << r.message();
    backup = r->strBackupPath;
    EXPECT_EQ(w.state.dirty, 0u) << c.name;
    EXPECT_FALSE(w.state.loadFailed) << c.name;
    const std::string folder = w.dir.File("CommonData");
    if (c.backup) {
      ASSERT_FALSE(backup.empty()) << c.name;
      // The note meant for the user has to name the place where the damaged file was put.
      EXPECT_NE(r->strNote.find(backup), std::string::npos) << c.name << ": " << r->strNote;
      EXPECT_EQ(ReadFile(backup), damagedBytes) << c.name << ": the damaged file is kept whole";
    } else {
      EXPECT_TRUE(backup.empty()) << c.name;
    }
    EXPECT_EQ(DamagedNames(folder).size(), c.backup ? 1u : 0u) << c.name;

    AntCorrState after;
    after.ws = w.state.ws;
    SearchFolders(after);
    const auto loaded = LoadStore(after, StoreSource::Working);
    ASSERT_TRUE(loaded.ok()) << c.name << ": " << loaded.message();
    EXPECT_EQ(after.antennas.size(), 4u) << c.name;
    EXPECT_EQ(after.jsimRecords.size(), 2u) << c.name;
    EXPECT_EQ(Text(after.Slot(1)), "1.05") << c.name;
    const VendorAntennaRecord own = Noise<VendorAntennaRecord>(555);
    const VendorAntennaRecord pristine = Noise<VendorAntennaRecord>(100);
    ASSERT_EQ(after.vendorAntennas.size(), c.catalogueCarried ? 2u : 1u) << c.name;
    // The last record is compared because it is where the two outcomes differ: seed 555 comes last
    // in a carried catalogue, and seed 100 is alone in the pristine one.
    EXPECT_EQ(0, std::memcmp(&after.vendorAntennas.back(), c.catalogueCarried ? &own : &pristine,
                             sizeof own))
        << c.name;
    // The restoring state may save at once: its generation is the new store's.
    w.state.dirty = kDirtyAntennas;
    // If the restore left the old generation in the state, this save would be refused as if
    // another program had written.
    EXPECT_TRUE(SaveStore(w.state, "test").ok()) << c.name;
    // Looks for names that begin with a dot, the form of temporary files that a finished restore
    // should have moved or removed.
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
      EXPECT_EQ(e.path().filename().string().rfind(".", 0), std::string::npos)
          << c.name << ": left behind " << e.path();
    }
  }
}

TEST(AntennaStore, RestoreNeverReplacesAnEarlierBackupAndTakesTheJournalAlong) {
  Workspace w;
  MakeStore(w.Pristine(), SampleContent(2));
  // Earlier backups under every name this second and the next ones could give.
  std::vector<std::string> planted;
  const std::time_t now = std::time(nullptr);
  // From one second before now to 30 seconds after it makes 32 names, so the restore finds its
  // name taken even if the clock moves on in the meantime.
  for (std::time_t t = now - 1; t <= now + 30; ++t) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    planted.push_back(w.Working() + ".damaged-" + stamp);
    WriteFile(planted.back(), "earlier backup " + std::to_string(t));
  }
  WriteFile(w.Working(), "damaged store");
  // SQLite keeps the undo data of an unfinished transaction in a file of this name beside the
  // store.
  WriteFile(w.Working() + "-journal", "its journal");

  std::string backup;
  const auto r = RestoreStore(w.state);
  ASSERT_TRUE(r.ok()) << r.message();
  backup = r->strBackupPath;
  for (size_t i = 0; i < planted.size(); ++i) {
    // planted[i] was written for the second now - 1 + i, so each earlier backup can be checked for
    // its own content.
    EXPECT_EQ(ReadFile(planted[i]), "earlier backup " + std::to_string(now - 1 + i)) << planted[i];
  }
  // As the plain name is taken, the backup gets the suffix -2 and the earlier file stays.
  EXPECT_EQ(backup.substr(backup.size() - 2), "-2") << backup;
  EXPECT_EQ(ReadFile(backup), "damaged store");
  EXPECT_EQ(ReadFile(backup + "-journal"), "its journal") << "the journal goes with its store";
  EXPECT_FALSE(std::filesystem::exists(w.Working() + "-journal"))
      << "a stale journal would be applied to the new store";
  AntCorrState after;
  after.ws = w.state.ws;
  SearchFolders(after);
  ASSERT_TRUE(LoadStore(after, StoreSource::Working).ok());
  EXPECT_EQ(after.antennas.size(), 2u);
}

// A store that another program holds locked is in use, not damaged: it is never moved aside.
TEST(AntennaStore, RestoreLeavesABusyStoreAlone) {
  Workspace w;
  MakeStore(w.Pristine(), SampleContent(2));
  MakeStore(w.Working(), SampleContent(1));
  const std::string before = ReadFile(w.Working());
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(w.Working().c_str(), &other), SQLITE_OK);
  // Unlike the lock in LockedStoreIsWaitedFor, this one is held until the restore has returned, so
  // waiting cannot help and the restore must give up.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::string backup;
  const auto r = RestoreStore(w.state);
  if (r.ok()) backup = r->strBackupPath;
  // The lock goes first and the checks follow, so the connection is closed whatever they find.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.message().find("in use"), std::string::npos) << r.message();
  EXPECT_TRUE(backup.empty());
  // No copy may have been put aside either: a locked store is whole, and moving it would take it
  // away from the program using it.
  EXPECT_TRUE(DamagedNames(w.dir.File("CommonData")).empty());
  EXPECT_EQ(ReadFile(w.Working()), before);
}
