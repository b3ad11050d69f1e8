// Tests of whole-file reads and atomic writes on real files, failures provoked on purpose: a
// regular file where a folder is expected, a folder where a file is expected, a file-size
// limit that cuts a write short.
#include "platform/FileIo.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace platform {
namespace {

using namespace std::literals;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

TEST(FileIo, WriteThenReadKeepsEveryByte) {
  TempDir dir;
  const std::string path = dir.File("bin.dat");
  std::string bytes = "a\0b\r\n\x81\xff"s;
  bytes += std::string(200000, 'z');  // more than one read chunk
  std::string error;
  ASSERT_TRUE(WriteFileAtomic(path, bytes, &error)) << error;
  std::string back;
  ASSERT_TRUE(ReadWholeFile(path, &back, &error)) << error;
  EXPECT_EQ(back, bytes);

  ASSERT_TRUE(WriteFileAtomic(path, "", &error)) << error;
  ASSERT_TRUE(ReadWholeFile(path, &back, &error)) << error;
  EXPECT_EQ(back, "");
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"bin.dat"});
}

TEST(FileIo, ReadFailuresNameTheFileAndTheCause) {
  TempDir dir;
  WriteFile(dir.File("plain"), "x");
  struct Case {
    const char* name;
    std::string path;
    const char* cause;
  };
  const Case cases[] = {
      {"missing file", dir.File("absent.ini"), std::strerror(ENOENT)},
      {"a folder", dir.Path().string(), std::strerror(EISDIR)},
      {"a regular file where a folder should be", dir.File("plain/x.ini"), std::strerror(ENOTDIR)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "untouched";
    std::string error;
    EXPECT_FALSE(ReadWholeFile(c.path, &out, &error));
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.cause), std::string::npos) << error;
    EXPECT_EQ(out, "untouched");
  }
}

TEST(FileIo, WriteKeepsTheOldPermissionBits) {
  TempDir dir;
  std::string error;
  const std::string fresh = dir.File("fresh.ini");
  ASSERT_TRUE(WriteFileAtomic(fresh, "a", &error, 0600)) << error;
  EXPECT_EQ(ModeOf(fresh), 0600u) << "a new file gets newFileMode";

  const std::string old = dir.File("old.ini");
  WriteFile(old, "old");
  ASSERT_EQ(chmod(old.c_str(), 0640), 0);
  ASSERT_TRUE(WriteFileAtomic(old, "new", &error, 0600)) << error;
  EXPECT_EQ(ModeOf(old), 0640u) << "an existing file keeps its bits";
  EXPECT_EQ(ReadFile(old), "new");
}

TEST(FileIo, FailedWriteLeavesTheOldFileAndNoTemporary) {
  TempDir dir;
  WriteFile(dir.File("plain"), "x");
  std::filesystem::create_directory(dir.Path() / "folder");
  WriteFile(dir.File("folder/inside"), "kept");
  struct Case {
    const char* name;
    std::string path;
    const char* cause;
  };
  const Case cases[] = {
      {"a regular file where a folder should be", dir.File("plain/x.ini"), std::strerror(ENOTDIR)},
      {"a folder where the file should be", dir.File("folder"), std::strerror(EISDIR)},
      {"a missing folder", dir.File("none/x.ini"), std::strerror(ENOENT)},
  };
  const std::vector<std::string> before = FolderEntries(dir.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_FALSE(WriteFileAtomic(c.path, "new", &error));
    EXPECT_NE(error.find(c.path), std::string::npos) << error;
    EXPECT_NE(error.find(c.cause), std::string::npos) << error;
  }
  EXPECT_EQ(FolderEntries(dir.Path()), before);
  EXPECT_EQ(FolderEntries(dir.Path() / "folder"), std::vector<std::string>{"inside"});
  EXPECT_EQ(ReadFile(dir.File("plain")), "x");
}

// A file-size limit makes the kernel accept only part of the bytes and then refuse the rest,
// which is what a full disk does; the old file must survive it.
TEST(FileIo, ShortWriteLeavesTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("t.ini");
  const std::string original = "[a]\r\nk=old\r\n";
  WriteFile(path, original);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    signal(SIGXFSZ, SIG_IGN);  // get EFBIG from write instead of being killed
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
    std::string error;
    const bool bWritten = WriteFileAtomic(path, std::string(100000, 'n'), &error);
    if (write(fds[1], error.data(), error.size()) < 0) _exit(11);
    _exit(bWritten ? 1 : 0);
  }
  close(fds[1]);
  std::string error;
  char chunk[512];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) {
    error.append(chunk, static_cast<size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut-short write reported success";
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
  EXPECT_EQ(ReadFile(path), original);
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"t.ini"});
}

}  // namespace
}  // namespace platform
