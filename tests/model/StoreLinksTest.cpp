// Store files against links planted in their place and a umask that would take bits.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "model/RecordStore.h"
#include "support/TestSupport.h"

using model::RecordStore;

namespace {

// Before, a store made under umask 077 was 0600 and the suite's other users could not read it.
TEST(RecordStore, CreatesTheStoreReadableByAllWhateverTheUmask) {
  testsupport::TempDir d;
  const std::string path = d.File("GpsAntenna.mdb");
  const mode_t old = umask(077);
  const platform::Result<> created = RecordStore::Create(path);
  umask(old);
  ASSERT_TRUE(created.ok()) << created.message();
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// Before, a link in the store's place was followed: a save changed whatever it pointed at, and
// a dangling link made the store appear where it pointed.
TEST(RecordStore, NeverCreatesOrOpensThroughALink) {
  testsupport::TempDir d;
  testsupport::TempDir outside;
  const std::string real = outside.File("real.mdb");
  const platform::Result<> made = RecordStore::Create(real);
  ASSERT_TRUE(made.ok()) << made.message();
  const std::string bytes = testsupport::ReadFile(real);
  ASSERT_EQ(symlink(real.c_str(), d.File("linked.mdb").c_str()), 0);
  ASSERT_EQ(symlink(outside.File("none.mdb").c_str(), d.File("dangling.mdb").c_str()), 0);
  struct Case {
    const char* name;
    const char* file;
  };
  const Case cases[] = {{"link to a store", "linked.mdb"}, {"dangling link", "dangling.mdb"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = d.File(c.file);
    const platform::Result<> refused = RecordStore::Create(path);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.message().find(path), std::string::npos) << refused.message();
    RecordStore s;
    EXPECT_FALSE(s.db_open(path, RecordStore::Mode::ReadWrite));
    EXPECT_NE(s.Error().find(path), std::string::npos) << s.Error();
  }
  EXPECT_FALSE(std::filesystem::exists(outside.File("none.mdb")));
  EXPECT_EQ(testsupport::ReadFile(real), bytes);
}

}  // namespace
