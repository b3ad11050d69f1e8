/*
 * Exercises the record store on files in temporary folders: adding records, walking them by key,
 * deleting, and saving in transactions. Records are added under a type but walked under a key:
 * type 10000 is key 0, 10002 is key 2000, and 10004 answers to both 4000 and 4001. A file is made
 * with Create and then opened; db_keyfrst and db_keynext set the current record, which db_recread
 * and db_delete act on. Most checks go through Walk, which turns a key's records into a string.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "model/RecordStore.h"
#include "support/Records.h"
#include "support/TestSupport.h"

using model::RecordStore;

namespace {

// Expects records of one byte, as db_recread refuses a buffer of another size. Any nonzero result
// ends the walk, so an unknown key also gives an empty string and has to be tested on db_keyfrst
// itself.
std::string Walk(RecordStore& s, int key) {
  std::string out;
  for (int rc = s.db_keyfrst(key); rc == 0; rc = s.db_keynext(key)) {
    char c = 0;
    EXPECT_TRUE(s.db_recread(&c, 1)) << s.Error();
    out += c;
  }
  return out;
}

}  // namespace

TEST(RecordStore, WalksEachKeyInInsertionOrder) {
  testsupport::TempDir d;
  const platform::Result<> made = RecordStore::Create(d.File("s.mdb"));
  ASSERT_TRUE(made.ok()) << made.message();
  RecordStore s;
  ASSERT_TRUE(s.db_open(d.File("s.mdb"), RecordStore::Mode::ReadWrite)) << s.Error();
  // The types are interleaved, so the walks below show that order is kept within a type and that
  // no other type's records slip in.
  for (auto [type, c] : {std::pair{10000, 'a'},
                         {10002, 'x'},
                         {10000, 'b'},
                         {10004, 'v'},
                         {10000, 'c'},
                         {10002, 'y'}}) {
    ASSERT_TRUE(s.db_fillnew(type, &c, 1));
  }
  EXPECT_EQ(Walk(s, 0), "abc");
  EXPECT_EQ(Walk(s, 2000), "xy");
  EXPECT_EQ(Walk(s, 4000), "v");
  EXPECT_EQ(Walk(s, 4001), "v") << "keys 4000 and 4001 walk the same records";
  EXPECT_EQ(Walk(s, 1000), "");
  EXPECT_EQ(s.db_keyfrst(1234), -1) << "unknown key";
}

TEST(RecordStore, DeleteUntilEmptyRemovesOnlyThatKey) {
  testsupport::TempDir d;
  ASSERT_TRUE(RecordStore::Create(d.File("s.mdb")).ok());
  RecordStore s;
  ASSERT_TRUE(s.db_open(d.File("s.mdb"), RecordStore::Mode::ReadWrite));
  for (char c : std::string("abc")) s.db_fillnew(10000, &c, 1);
  const char v = 'v';
  s.db_fillnew(10004, &v, 1);
  while (s.db_keyfrst(0) == 0) ASSERT_TRUE(s.db_delete());
  EXPECT_EQ(Walk(s, 0), "");
  EXPECT_EQ(Walk(s, 4000), "v");
  // A walk continues past a deleted record.
  for (char c : std::string("pqr")) s.db_fillnew(10000, &c, 1);
  // The first record, p, is deleted while it is current; db_keynext must still find its way from
  // there to q.
  ASSERT_EQ(s.db_keyfrst(0), 0);
  ASSERT_TRUE(s.db_delete());
  ASSERT_EQ(s.db_keynext(0), 0);
  char c = 0;
  ASSERT_TRUE(s.db_recread(&c, 1));
  EXPECT_EQ(c, 'q');
}

TEST(RecordStore, OpeningNeverCreatesAFile) {
  testsupport::TempDir d;
  RecordStore s;
  // Asks for read-write access, the mode in which a database library might otherwise create the
  // file.
  EXPECT_FALSE(s.db_open(d.File("missing.mdb"), RecordStore::Mode::ReadWrite));
  EXPECT_FALSE(std::filesystem::exists(d.File("missing.mdb")));
  EXPECT_NE(s.Error().find("missing.mdb"), std::string::npos) << s.Error();
}

TEST(RecordStore, RefusesReadIntoBufferOfAnotherSize) {
  testsupport::TempDir d;
  ASSERT_TRUE(RecordStore::Create(d.File("s.mdb")).ok());
  RecordStore s;
  ASSERT_TRUE(s.db_open(d.File("s.mdb"), RecordStore::Mode::ReadWrite));
  const char rec[5] = {1, 2, 3, 4, 5};
  s.db_fillnew(10000, rec, sizeof rec);
  ASSERT_EQ(s.db_keyfrst(0), 0);
  // Filled with 9s so that a partial copy of the five-byte record would show.
  char small[4] = {9, 9, 9, 9};
  EXPECT_FALSE(s.db_recread(small, sizeof small));
  EXPECT_EQ(small[0], 9) << "buffer touched";
}

TEST(RecordStore, RollbackDiscardsTheSave) {
  testsupport::TempDir d;
  ASSERT_TRUE(RecordStore::Create(d.File("s.mdb")).ok());
  {
    // The inner scope destroys the store with its transaction still open, which has to act as a
    // rollback.
    RecordStore s;
    ASSERT_TRUE(s.db_open(d.File("s.mdb"), RecordStore::Mode::ReadWrite));
    ASSERT_TRUE(s.BeginTransaction());
    const char c = 'z';
    s.db_fillnew(10000, &c, 1);
  }  // closed without commit
  RecordStore s;
  ASSERT_TRUE(s.db_open(d.File("s.mdb"), RecordStore::Mode::ReadOnly));
  EXPECT_EQ(Walk(s, 0), "");
}

// Each type is numbered in its own block: records of one type walk, delete, save and roll back
// apart from the others, in the order they were added.
TEST(RecordStore, TypesWalkSaveAndRollBackApart) {
  testsupport::TempDir d;
  const std::string path = d.File("s.mdb");
  ASSERT_TRUE(RecordStore::Create(path).ok());
  RecordStore s;
  ASSERT_TRUE(s.db_open(path, RecordStore::Mode::ReadWrite)) << s.Error();
  // Records added one by one, outside a save.
  for (auto [type, ch] : {std::pair{10000, 'a'}, {10002, 'x'}, {10000, 'b'}, {10004, 'v'}}) {
    ASSERT_TRUE(s.db_fillnew(type, &ch, 1)) << s.Error();
  }
  // Two saves, each adding after what is there.
  for (const char* more : {"cd", "e"}) {
    ASSERT_TRUE(s.BeginTransaction());
    for (const char* p = more; *p; ++p) ASSERT_TRUE(s.db_fillnew(10000, p, 1));
    // The first save adds c, d and y, the second e and z, so with the single records key 0 walks
    // as abcde and key 2000 as xyz.
    const char y = *more == 'c' ? 'y' : 'z';
    ASSERT_TRUE(s.db_fillnew(10002, &y, 1));
    ASSERT_TRUE(s.Commit()) << s.Error();
  }
  EXPECT_EQ(Walk(s, 0), "abcde");
  EXPECT_EQ(Walk(s, 2000), "xyz");
  EXPECT_EQ(Walk(s, 4000), "v");
  // Counting takes the record type, whereas walking and DeleteAllOfKey take the key.
  EXPECT_EQ(s.CountOfType(10000), 5);
  // A save that replaces one type leaves the others, and a rolled-back one leaves all.
  ASSERT_TRUE(s.BeginTransaction());
  ASSERT_TRUE(s.DeleteAllOfKey(0));
  for (char ch : std::string("pq")) ASSERT_TRUE(s.db_fillnew(10000, &ch, 1));
  // The generation is written inside the save, so it is committed together with the records.
  ASSERT_TRUE(s.WriteGeneration(7));
  ASSERT_TRUE(s.Commit());
  ASSERT_TRUE(s.BeginTransaction());
  ASSERT_TRUE(s.DeleteAllOfKey(2000));
  const char w = 'w';
  ASSERT_TRUE(s.db_fillnew(10000, &w, 1));
  // Undoes a deletion and an addition in different types at once: xyz must come back and w must
  // vanish.
  s.Rollback();
  EXPECT_EQ(Walk(s, 0), "pq");
  EXPECT_EQ(Walk(s, 2000), "xyz");
  EXPECT_EQ(Walk(s, 4001), "v");
  // Still the 7 of the committed save, which the later rollback does not touch.
  EXPECT_EQ(s.ReadGeneration(), 7);
  // A walk continues past a deleted record.
  ASSERT_EQ(s.db_keyfrst(2000), 0);
  // Made outside a transaction, so it takes effect at once and the fresh connection below no
  // longer finds x.
  ASSERT_TRUE(s.db_delete());
  ASSERT_EQ(s.db_keynext(2000), 0);
  char ch = 0;
  ASSERT_TRUE(s.db_recread(&ch, 1));
  EXPECT_EQ(ch, 'y');
  s.db_close();
  // Read again by a fresh connection, read-only.
  RecordStore again;
  // Opened after the first store is closed, so what it walks was read from the file.
  ASSERT_TRUE(again.db_open(path, RecordStore::Mode::ReadOnly));
  EXPECT_EQ(Walk(again, 0), "pq");
  EXPECT_EQ(Walk(again, 2000), "yz");
}
