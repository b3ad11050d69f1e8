#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "model/AntennaStore.h"
#include "model/StoreFixture.h"
#include "platform/PrivateProfile.h"

using namespace model;
using namespace modeltest;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// A record filled with bytes from a seed, every byte meaningful, so that any change shows.
template <class R>
R Noise(unsigned seed) {
  R r;
  std::mt19937 gen(seed);
  auto* p = reinterpret_cast<unsigned char*>(&r);
  for (size_t i = 0; i < sizeof r; ++i) p[i] = static_cast<unsigned char>(gen());
  return r;
}

StoreContent SampleContent(int antennas) {
  StoreContent c;
  for (int i = 0; i < antennas; ++i) {
    AntennaRecord a = Noise<AntennaRecord>(static_cast<unsigned>(i));
    a.linked = 0;  // the load clears it, so only a clear one survives the round trip unchanged
    c.Add(kTypeAntenna, a);
  }
  c.Add(kTypeVendor, Noise<VendorAntennaRecord>(100));
  c.Add(kTypeLink, Link(1, "AAA")).Add(kTypeLink, Link(2, "BBB"));
  c.Add(kTypeJsim, Noise<JsimPcvRecord>(200)).Add(kTypeJsim, Noise<JsimPcvRecord>(201));
  c.Add(kTypeVersion, Version(1, "ANTENNA", "1.05"));
  VersionSlot jsim = Version(3, "JSIM_ANT.001", "1.2");
  std::memcpy(jsim.version + 6, "20240401", 8);  // the date of issue follows the version
  c.Add(kTypeVersion, jsim);
  c.Add(kTypeVersion, Version(4, "UPDATE.INI", "3.10"));
  c.Add(kTypeVersion, Version(8, "PCVimport", "2"));
  return c;
}

std::string Text(const VersionSlot& s) { return std::string(FieldText(s.version)); }

}  // namespace

TEST(AntennaStore, LoadSaveLoadKeepsEveryByte) {
  Workspace w;
  MakeStore(w.Working(), SampleContent(5));
  const auto before = StoreRecords(w.Working());

  ASSERT_TRUE(LoadStore(w.state, 0).ok);
  ASSERT_EQ(w.state.m_pAntennas.size(), 5u);
  w.state.m_dwDirty = kDirtyAll;
  ASSERT_TRUE(SaveStore(w.state, "test").ok);
  EXPECT_EQ(w.state.m_dwDirty, 0u);

  AntCorrState again;
  again.m_ws = w.state.m_ws;
  ASSERT_TRUE(LoadStore(again, 0).ok);
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(0, std::memcmp(&again.m_pAntennas[i], &w.state.m_pAntennas[i], 827)) << i;
  }
  // Links are sorted at load; the sample is already in order, so the whole store must match.
  EXPECT_TRUE(SameRecords(StoreRecords(w.Working()), before));
}

TEST(AntennaStore, SaveWithNothingDirtyChangesNothing) {
  Workspace w;
  MakeStore(w.Working(), SampleContent(2));
  ASSERT_TRUE(LoadStore(w.state, 0).ok);
  const std::string bytes = ReadFile(w.Working());
  const std::string imd = ReadFile(w.Imd());
  w.state.m_pAntennas.clear();  // not marked dirty, so not written
  ASSERT_TRUE(SaveStore(w.state, "test").ok);
  EXPECT_EQ(ReadFile(w.Working()), bytes);
  EXPECT_EQ(ReadFile(w.Imd()), imd);
}

TEST(AntennaStore, RestoreTakesPristineDataButKeepsWorkingCatalogue) {
  Workspace w;
  StoreContent pristine = SampleContent(3);
  MakeStore(w.Pristine(), pristine);
  StoreContent working;
  working.Add(kTypeAntenna, Antenna(99, "EDITED"));
  working.Add(kTypeVendor, Noise<VendorAntennaRecord>(555));
  working.Add(kTypeVersion, Version(9, "PCVexport", "2"));
  MakeStore(w.Working(), working);

  ASSERT_TRUE(LoadStore(w.state, 0).ok);
  ASSERT_TRUE(RestoreStore(w.state).ok);

  auto records = StoreRecords(w.Working());
  auto expected = StoreRecords(w.Pristine());
  // The working store's vendor record stays; everything else is the pristine data.
  std::vector<std::pair<int, std::string>> vendor;
  for (auto it = expected.begin(); it != expected.end();) {
    if (it->first == kTypeVendor) it = expected.erase(it); else ++it;
  }
  for (auto it = records.begin(); it != records.end();) {
    if (it->first == kTypeVendor) { vendor.push_back(*it); it = records.erase(it); } else ++it;
  }
  EXPECT_TRUE(SameRecords(records, expected));
  ASSERT_EQ(vendor.size(), 1u);
  const VendorAntennaRecord v = Noise<VendorAntennaRecord>(555);
  EXPECT_EQ(vendor[0].second, std::string(reinterpret_cast<const char*>(&v), sizeof v));
}

TEST(AntennaStore, VersionSlotsFromStoredRecords) {
  struct Case {
    const char* name;
    std::vector<VersionSlot> stored;
    std::vector<std::pair<int, std::string>> expected;  // slot kind, version
  };
  std::vector<VersionSlot> many;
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
    for (const VersionSlot& v : c.stored) content.Add(kTypeVersion, v);
    MakeStore(w.Working(), content);
    ASSERT_TRUE(LoadStore(w.state, 0).ok) << c.name;
    for (const auto& [kind, version] : c.expected) {
      EXPECT_EQ(Text(w.state.Slot(kind)), version) << c.name << " slot " << kind;
      if (version.empty()) {
        EXPECT_FALSE(SlotInUse(w.state.Slot(kind))) << c.name << kind;
      }
    }
  }
}

TEST(AntennaStore, LoadWritesVersionFileWithEmptyValues) {
  Workspace w;
  MakeStore(w.Working(), {});
  ASSERT_TRUE(LoadStore(w.state, 0).ok);
  const platform::IniFile imd(w.Imd());
  ASSERT_TRUE(imd.Exists());
  for (const char* section : {"ANTENNA", "JSIM_ANT", "UPDATE", "PCVIMP", "PCVEXP"}) {
    ASSERT_NE(imd.Document().Find(section, "Version"), nullptr) << section;
    EXPECT_EQ(*imd.Document().Find(section, "Version"), "") << section;
  }
}

TEST(AntennaStore, VersionFileHoldsJsimVersionWithoutDate) {
  Workspace w;
  MakeStore(w.Working(), SampleContent(0));
  ASSERT_TRUE(LoadStore(w.state, 0).ok);
  w.state.m_dwDirty = kDirtyJsim;
  ASSERT_TRUE(SaveStore(w.state, "test").ok);
  const platform::IniFile imd(w.Imd());
  EXPECT_EQ(imd.GetString("JSIM_ANT", "Version", "-"), "1.2");
  EXPECT_EQ(imd.GetString("ANTENNA", "Version", "-"), "1.05");
  EXPECT_EQ(imd.GetString("PCVIMP", "Version", "-"), "2");
}

TEST(AntennaStore, VendorIniVersionsFillSlotsFiveToSeven) {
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
       "[AntDatabaseInfo]\r\nVersion=7.0\x83\x4A" "1J\r\n", "7.0\x83\x4A" "1"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir d;
    WriteFile(d.File("antenna.ini"), c.ini);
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
  ASSERT_TRUE(LoadStore(w.state, 0).ok);
  const auto before = StoreRecords(w.Working());
  ASSERT_TRUE(MarkPcvExport(w.state).ok);
  EXPECT_TRUE(SameRecords(StoreRecords(w.Working()), before));
  EXPECT_FALSE(SlotInUse(w.state.Slot(kSlotPcvExport)));

  MarkPcvImport(w.state);
  ASSERT_TRUE(MarkPcvExport(w.state).ok);
  ASSERT_TRUE(MarkPcvExport(w.state).ok);
  auto after = StoreRecords(w.Working());
  EXPECT_EQ(after.size(), before.size() + 2) << "each export adds a mark";
  EXPECT_EQ(platform::IniFile(w.Imd()).GetString("PCVEXP", "Version", "-"), "2");
}

// A failing save must not lose the changes: the flags stay so that closing still asks.
TEST(AntennaStore, FailedSaveKeepsDirtyFlagsAndNamesTheStore) {
  struct Case {
    const char* name;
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
    ASSERT_TRUE(LoadStore(w.state, 0).ok);
    c.breakIt(w.Working());
    w.state.m_dwDirty = kDirtyAntennas | kDirtyJsim;
    const OpResult r = SaveStore(w.state, "test");
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.message.find("GpsAntenna.mdb"), std::string::npos) << c.name << ": " << r.message;
    EXPECT_EQ(w.state.m_dwDirty, kDirtyAntennas | kDirtyJsim) << c.name;
  }
}

TEST(AntennaStore, DiskFullDuringSaveKeepsOldContentAndFlags) {
  Workspace w;
  MakeStore(w.Working(), SampleContent(3));
  ASSERT_TRUE(LoadStore(w.state, 0).ok);
  const auto before = StoreRecords(w.Working());
  for (int i = 0; i < 2000; ++i) w.state.m_pAntennas.push_back(Antenna(i + 1, "BIG"));
  w.state.m_dwDirty = kDirtyAntennas;

  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &lim);
    const OpResult r = SaveStore(w.state, "test");
    _exit(!r.ok && w.state.m_dwDirty == kDirtyAntennas ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the save did not report the full disk or cleared the flags";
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
         sqlite3* db = nullptr;
         sqlite3_open(p.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
      {"truncated",
       [](const std::string& p) {
         MakeStore(p, SampleContent(40));
         std::filesystem::resize_file(p, std::filesystem::file_size(p) / 2);
       }},
      {"record of the wrong size",
       [](const std::string& p) {
         StoreContent c = SampleContent(1);
         c.records.emplace_back(kTypeAntenna, std::string(826, 'a'));
         MakeStore(p, c);
       }},
  };
  for (const Case& c : cases) {
    Workspace w;
    c.make(w.Working());
    const std::string before = ReadFile(w.Working());
    const OpResult loaded = LoadStore(w.state, 0);
    EXPECT_FALSE(loaded.ok) << c.name;
    EXPECT_NE(loaded.message.find("GpsAntenna.mdb"), std::string::npos) << c.name;
    EXPECT_TRUE(w.state.m_pAntennas.empty()) << c.name;
    w.state.m_dwDirty = kDirtyAll;
    EXPECT_FALSE(SaveStore(w.state, "test").ok) << c.name << ": an empty table replaced the data";
    EXPECT_EQ(ReadFile(w.Working()), before) << c.name;
    EXPECT_FALSE(RestoreStore(w.state).ok) << c.name << " (no pristine store)";
  }
}

TEST(AntennaStore, LockedStoreIsWaitedFor) {
  Workspace w;
  MakeStore(w.Working(), SampleContent(1));
  ASSERT_TRUE(LoadStore(w.state, 0).ok);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(w.Working().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  w.state.m_dwDirty = kDirtyAntennas;
  const OpResult r = SaveStore(w.state, "test");
  release.join();
  sqlite3_close(other);
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(w.state.m_dwDirty, 0u);
}

// A save cut short by SIGKILL must leave either the old or the new tables, never a mix.
TEST(AntennaStore, KilledSaveLeavesOldOrNewRecords) {
  Workspace w;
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
  for (int round = 0; round < 40; ++round) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int g = 1;; g = g % 2 + 1) {
        AntCorrState s;
        s.m_ws = w.state.m_ws;
        if (!LoadStore(s, 0).ok) _exit(3);
        const std::string name = "GEN" + std::to_string(g);
        for (AntennaRecord& a : s.m_pAntennas) SetFieldText(a.rinexName, name);
        for (JsimLinkRecord& l : s.m_pLinks) SetFieldText(l.jsimName, name);
        for (JsimPcvRecord& e : s.m_pJsimRecords) SetFieldText(e.jsimName, name);
        SetFieldText(s.Slot(1).version, name);
        s.m_dwDirty = kDirtyAll;
        if (!SaveStore(s, "test").ok) _exit(4);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(gen() % 40000));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "saver ended early with " << WEXITSTATUS(status);

    AntCorrState s;
    s.m_ws = w.state.m_ws;
    const OpResult r = LoadStore(s, 0);
    ASSERT_TRUE(r.ok) << "round " << round << ": " << r.message;
    ASSERT_EQ(s.m_pAntennas.size(), 300u) << round;
    const std::string name(FieldText(s.Slot(1).version));
    for (const AntennaRecord& a : s.m_pAntennas) ASSERT_EQ(FieldText(a.rinexName), name) << round;
    ASSERT_EQ(s.m_pLinks.size(), 1u);
    ASSERT_EQ(FieldText(s.m_pLinks[0].jsimName), name) << round;
    ASSERT_EQ(FieldText(s.m_pJsimRecords.at(0).jsimName), name) << round;
  }
}
