// The registry.reg stand-in: names without regard to case, file order, escapes, other value
// kinds and hives written back unchanged, atomic saves, and malformed or hostile files that
// must be read without crashing and without losing what they held.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "support/FixturePaths.h"
#include "support/TestSupport.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Key paths passed to RegistryFile name no hive. In the file this key stands as
// [HKEY_LOCAL_MACHINE\Software\Korvane\Share], as the expected bytes further down show.
constexpr const char* kShare = "Software\\Korvane\\Share";
// Holds one line end only, so text built on it adds another "\r\n" to get the blank line before
// the first key.
constexpr const char* kHeader = "Windows Registry Editor Version 5.00\r\n";

std::string Fixture(const std::string& name) { return testsupport::FixturePath("platform", name); }

// Whether r succeeded; its message into *error (optional) when it did not.
bool Succeeded(const platform::Result<>& r, std::string* error) {
  // Written on failure only: after a success the string keeps whatever it held, so a test that
  // reuses one string must look at the returned bool first.
  if (!r && error != nullptr) *error = r.message();
  return r.ok();
}

// A copy of a fixture in a temporary folder, loaded.
struct LoadedCopy {
  // The order of the members matters: path is initialised from dir, so dir must be declared before
  // it. Destruction runs the other way, so the folder outlives the registry that was loaded from
  // it.
  TempDir dir;
  std::string path = dir.File("registry.reg");
  platform::RegistryFile reg;
  std::string error;
  bool loaded = false;

  // A gtest ASSERT cannot be used in a constructor, because it returns from the function. The
  // outcome is therefore kept in loaded and error, and each test checks loaded before it relies on
  // reg.
  explicit LoadedCopy(const std::string& fixture) {
    // Tests save over this copy and then compare it with the fixture, so the fixture itself must
    // stay untouched.
    WriteFile(path, ReadFile(Fixture(fixture)));
    loaded = Succeeded(reg.Load(path), &error);
  }
};

// Gives the data whatever the kind of the value, so a test that cares about the kind asks
// QueryValue for isText itself. A missing value gives nullopt, which differs from a value with
// empty text.
std::optional<std::string> Text(const platform::RegistryFile& reg, std::string_view key,
                                std::string_view name) {
  std::optional<platform::RegValue> value = reg.QueryValue(key, name);
  if (!value) return std::nullopt;
  return value->data;
}

std::vector<std::string> SubKeys(const platform::RegistryFile& reg, std::string_view key) {
  // The number of names found so far is also the next index: 0 on the first call, 1 after one
  // name, and so on. The first nullopt ends the loop, so a missing key gives an empty list.
  std::vector<std::string> names;
  while (std::optional<std::string> name = reg.EnumKey(key, names.size())) names.push_back(*name);
  return names;
}

std::vector<std::string> ValueNames(const platform::RegistryFile& reg, std::string_view key) {
  // Same walk as in SubKeys, keeping the name and dropping the data. The default value appears as
  // an empty name in the list.
  std::vector<std::string> names;
  while (auto value = reg.EnumValue(key, names.size())) names.push_back(value->first);
  return names;
}

// The bytes with every line ended by "\r\n", as a rewrite of them must look.
std::string WithCrlf(const std::string& bytes) {
  // Empty input gives empty output, and a last line without an end gains one: "a\nb" becomes
  // "a\r\nb\r\n".
  std::string out;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    // With end left at npos, end + 1 would wrap round to 0 and the loop would start over for ever.
    // With the size instead, start ends one past it and the loop stops.
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    // The split is at '\n', so a line that already ended in "\r\n" still carries its '\r' and
    // would otherwise come out as "\r\r\n".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out += line + "\r\n";
    start = end + 1;
  }
  return out;
}

// Nothing is edited between Load and Save, so any difference comes from the reading and writing
// themselves.
TEST(RegistryFile, UnchangedFileIsWrittenBackByteForByte) {
  LoadedCopy copy("reg_export.reg");
  ASSERT_TRUE(copy.loaded) << copy.error;
  ASSERT_TRUE(Succeeded(copy.reg.Save(), &copy.error)) << copy.error;
  EXPECT_EQ(ReadFile(copy.path), ReadFile(Fixture("reg_export.reg")));
}

TEST(RegistryFile, EditsInPlaceAppendAndKeepOtherKindsAndHives) {
  LoadedCopy copy("reg_export.reg");
  ASSERT_TRUE(copy.loaded) << copy.error;
  platform::RegistryFile& reg = copy.reg;

  // The name differs in case from the "DataPath" in the file; the edit must find that value
  // instead of adding a second one.
  EXPECT_TRUE(reg.SetTextValue(kShare, "datapath", "/srv/korvane/common/"));  // in place
  EXPECT_TRUE(reg.SetTextValue(kShare, "Version", "2.1"));                    // new: end of its key
  // Here the key is spelt in another case: the file lists it as "Alpha".
  EXPECT_TRUE(reg.SetTextValue("Software\\Korvane\\Share\\alpha", "c", "30"));
  // The text is C:\x "y", so both characters that need escaping are written: "C:\\x \"y\"" in the
  // file.
  EXPECT_TRUE(reg.SetTextValue("Software\\Korvane\\New\\Sub", "Path", "C:\\x \"y\""));
  ASSERT_TRUE(Succeeded(reg.Save(), &copy.error)) << copy.error;

  // Comparing the whole file also covers what the edits must leave alone, such as the values that
  // are not text and the keys of other hives.
  EXPECT_EQ(ReadFile(copy.path), ReadFile(Fixture("reg_export_edited.reg")));
}

TEST(RegistryFile, GivesOtherValueKindsRawAndHidesOtherHives) {
  LoadedCopy copy("reg_export.reg");
  ASSERT_TRUE(copy.loaded) << copy.error;
  std::optional<platform::RegValue> flags = copy.reg.QueryValue(kShare, "Flags");
  ASSERT_TRUE(flags);
  // For a value that is not text, data is what stands to the right of the equals sign, undecoded,
  // with its type prefix.
  EXPECT_FALSE(flags->isText);
  EXPECT_EQ(flags->data, "dword:00000001");
  std::optional<platform::RegValue> blob = copy.reg.QueryValue(kShare, "Blob");
  ASSERT_TRUE(blob);
  EXPECT_FALSE(blob->isText);
  // The continuation is kept as it is written: the backslash, the line break and the indent of the
  // second line are all part of data. The line end that closes the value is not.
  EXPECT_EQ(blob->data,
            "hex:01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\r\n"
            "  17,18,19,1a");
  // An empty name asks for the default value of the key, which the file writes as @ without
  // quotes.
  std::optional<platform::RegValue> name = copy.reg.QueryValue(kShare, "");
  ASSERT_TRUE(name);
  EXPECT_TRUE(name->isText);
  EXPECT_EQ(name->data, "Shared folders");
  // [HKEY_CURRENT_USER\Software\Korvane] is not the machine's Software\Korvane.
  EXPECT_EQ(Text(copy.reg, "Software\\Korvane", "User"), std::nullopt);
}

struct NameCase {
  // Becomes part of the gtest test name, so it must be unique within the table and made of
  // letters, digits and underscores. The same holds for the name in the other case tables.
  const char* name;
  const char* key;
  const char* value;
};

class RegistryNames : public testing::TestWithParam<NameCase> {};

TEST_P(RegistryNames, MatchWithoutRegardToAsciiCase) {
  LoadedCopy copy("reg_export.reg");
  ASSERT_TRUE(copy.loaded) << copy.error;
  EXPECT_TRUE(copy.reg.KeyExists(GetParam().key));
  // The data keep their own case however the names are spelt. The text ends in a backslash, which
  // is doubled in the file, so the reader must not take the closing quote for an escaped one.
  EXPECT_EQ(Text(copy.reg, GetParam().key, GetParam().value), "C:\\Korvane\\Common Data\\");
}

INSTANTIATE_TEST_SUITE_P(Registry, RegistryNames,
                         testing::Values(NameCase{"AsWritten", "Software\\Korvane\\Share",
                                                  "DataPath"},
                                         NameCase{"Lower", "software\\korvane\\share", "datapath"},
                                         NameCase{"Upper", "SOFTWARE\\KORVANE\\SHARE", "DATAPATH"},
                                         NameCase{"Mixed", "sOfTwArE\\kOrVaNe\\sHaRe", "dAtApAtH"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(RegistryFile, FoldsOnlyAsciiLettersInNames) {
  TempDir dir;
  platform::RegistryFile reg;
  // Nothing exists at this path yet, so Load succeeds and leaves an empty registry to write into.
  ASSERT_TRUE(Succeeded(reg.Load(dir.File("registry.reg")), nullptr));
  ASSERT_TRUE(reg.SetTextValue(kShare, "\u00C4rger", "upper"));
  // The first letters of the two names are the capital and the small form of one letter outside
  // ASCII. If names were folded beyond ASCII, this call would overwrite "upper" and the count
  // below would be 1.
  ASSERT_TRUE(reg.SetTextValue(kShare, "\u00E4rger", "lower"));
  // The ASCII tail "rger" still matches "RGER"; only the first letter has to agree exactly.
  EXPECT_EQ(Text(reg, kShare, "\u00C4RGER"), "upper");
  EXPECT_EQ(Text(reg, kShare, "\u00E4RGER"), "lower");
  EXPECT_EQ(ValueNames(reg, kShare).size(), 2u);
}

TEST(RegistryFile, EnumeratesInFileOrder) {
  LoadedCopy copy("reg_export.reg");
  ASSERT_TRUE(copy.loaded) << copy.error;
  // Zeta before Alpha shows that the order is that of the file, not an alphabetical one.
  EXPECT_EQ(SubKeys(copy.reg, kShare), (std::vector<std::string>{"Zeta", "Alpha"}));
  // The empty path stands for the root of the hive, so this lists its top-level keys.
  EXPECT_EQ(SubKeys(copy.reg, ""), (std::vector<std::string>{"Software"}));
  EXPECT_EQ(
      ValueNames(copy.reg, kShare),
      (std::vector<std::string>{"DataPath", "", "Quoted", "Flags", "Blob", "Expand", "Gone"}));
  EXPECT_EQ(ValueNames(copy.reg, "Software\\Korvane\\Share\\Zeta"),
            (std::vector<std::string>{"b", "a"}));
  // An index past the end and a key that does not exist both give nullopt. The loops in SubKeys
  // and ValueNames depend on that to stop.
  EXPECT_EQ(copy.reg.EnumKey(kShare, 99), std::nullopt);
  EXPECT_EQ(copy.reg.EnumValue("Software\\Korvane\\Missing", 0), std::nullopt);
}

TEST(RegistryFile, SubkeyLinesImplyTheirParentsAndRepeatedKeysMerge) {
  LoadedCopy copy("reg_scattered_keys.reg");
  ASSERT_TRUE(copy.loaded) << copy.error;
  platform::RegistryFile& reg = copy.reg;
  const std::string beta = std::string(kShare) + "\\Beta";

  EXPECT_TRUE(reg.KeyExists("Software\\Korvane"));  // no key line of its own
  // Share is known only through the lines of its subkeys, yet it lists them like any other key,
  // each once, in the order of their first appearance.
  EXPECT_EQ(SubKeys(reg, kShare), (std::vector<std::string>{"Sub", "Beta"}));
  EXPECT_EQ(SubKeys(reg, "Software\\Korvane"), (std::vector<std::string>{"Share"}));
  // "X" in the second [..\BETA] block is the same value as "x": the later line wins, as an
  // import of the file would leave it.
  EXPECT_EQ(ValueNames(reg, beta), (std::vector<std::string>{"x", "z"}));
  // The value keeps the spelling and the place of its first line but takes its data from the last
  // one.
  EXPECT_EQ(Text(reg, beta, "x"), "one");

  // With no key line for Share in the file, there is no block that the new value could join.
  ASSERT_TRUE(reg.SetTextValue(kShare, "Added", "1"));
  ASSERT_TRUE(Succeeded(reg.Save(), &copy.error)) << copy.error;
  std::string saved = ReadFile(copy.path);
  // The implied key gets its own key line at the end; its parents stay implied.
  EXPECT_EQ(saved, ReadFile(Fixture("reg_scattered_keys.reg")) +
                       "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Share]\r\n\"Added\"=\"1\"\r\n\r\n");
}

TEST(RegistryFile, MissingFileIsEmptyAndSaveCreatesItWithParentKeys) {
  TempDir dir;
  const std::string path = dir.File("registry.reg");
  platform::RegistryFile reg;
  std::string error;
  ASSERT_TRUE(Succeeded(reg.Load(path), &error)) << error;
  // The path is kept although there was no file, and Save later creates the file there.
  EXPECT_EQ(reg.Path(), path);
  EXPECT_FALSE(reg.KeyExists("Software"));
  EXPECT_EQ(reg.EnumKey("", 0), std::nullopt);

  // The two parents are missing as well, and this one call creates all three keys.
  ASSERT_TRUE(reg.CreateKey(kShare));
  ASSERT_TRUE(reg.SetTextValue(kShare, "", "default"));
  ASSERT_TRUE(reg.SetTextValue(kShare, "Path", "/x"));
  ASSERT_TRUE(Succeeded(reg.Save(), &error)) << error;
  // Parents made by CreateKey get key lines of their own, outermost first, unlike parents that a
  // loaded file merely implies. A blank line closes each block, and the default value is written
  // with @.
  EXPECT_EQ(ReadFile(path), std::string(kHeader) +
                                "\r\n"
                                "[HKEY_LOCAL_MACHINE\\Software]\r\n"
                                "\r\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\Korvane]\r\n"
                                "\r\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Share]\r\n"
                                "@=\"default\"\r\n"
                                "\"Path\"=\"/x\"\r\n"
                                "\r\n");
}

struct EscapeCase {
  const char* name;
  // The text as the caller sets it and must get it back, without any escaping.
  std::string text;
  std::string written;  // the value line as it must stand in the file
};

class RegistryEscapes : public testing::TestWithParam<EscapeCase> {};

TEST_P(RegistryEscapes, RoundTripThroughTheFile) {
  const EscapeCase& row = GetParam();
  TempDir dir;
  const std::string path = dir.File("registry.reg");
  std::string error;
  {
    // This registry is gone before the second one loads, so the value can be read back only from
    // the bytes on disk.
    platform::RegistryFile reg;
    ASSERT_TRUE(Succeeded(reg.Load(path), &error)) << error;
    ASSERT_TRUE(reg.SetTextValue(kShare, "V", row.text));
    ASSERT_TRUE(Succeeded(reg.Save(), &error)) << error;
  }
  // The line ends on both sides make this a match of the whole line; extra characters before or
  // after the value would fail it.
  EXPECT_NE(ReadFile(path).find("\r\n" + row.written + "\r\n"), std::string::npos)
      << ReadFile(path);
  platform::RegistryFile reg;
  ASSERT_TRUE(Succeeded(reg.Load(path), &error)) << error;
  EXPECT_EQ(Text(reg, kShare, "V"), row.text);
}

INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryEscapes,
    testing::Values(EscapeCase{"Plain", "abc", "\"V\"=\"abc\""},
                    EscapeCase{"Empty", "", "\"V\"=\"\""},
                    EscapeCase{"WindowsPath", "C:\\Program Files\\Korvane",
                               "\"V\"=\"C:\\\\Program Files\\\\Korvane\""},
                    EscapeCase{"TrailingBackslash", "C:\\Data\\", "\"V\"=\"C:\\\\Data\\\\\""},
                    EscapeCase{"UncPath", "\\\\server\\share", "\"V\"=\"\\\\\\\\server\\\\share\""},
                    EscapeCase{"Quotes", "say \"hi\"", "\"V\"=\"say \\\"hi\\\"\""},
                    EscapeCase{"OnlyQuote", "\"", "\"V\"=\"\\\"\""},
                    EscapeCase{"EqualsAndBrackets", "[a]=\"b\"", "\"V\"=\"[a]=\\\"b\\\"\""},
                    EscapeCase{"Utf8", "\u6E2C\u91CF\u2460", "\"V\"=\"\u6E2C\u91CF\u2460\""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RegistryFile, EscapedNamesRoundTrip) {
  TempDir dir;
  const std::string path = dir.File("registry.reg");
  platform::RegistryFile reg;
  ASSERT_TRUE(Succeeded(reg.Load(path), nullptr));
  // The name is a\"b, which holds both characters that need escaping, so names must go through the
  // same escaping as data.
  ASSERT_TRUE(reg.SetTextValue(kShare, "a\\\"b", "1"));
  // Must be written in quotes, since a bare @ in the file means the default value.
  ASSERT_TRUE(reg.SetTextValue(kShare, "@", "not the default"));
  ASSERT_TRUE(Succeeded(reg.Save(), nullptr));
  platform::RegistryFile again;
  ASSERT_TRUE(Succeeded(again.Load(path), nullptr));
  EXPECT_EQ(ValueNames(again, kShare), (std::vector<std::string>{"a\\\"b", "@"}));
  EXPECT_EQ(again.QueryValue(kShare, ""), std::nullopt);  // "@" is a name, not the default
}

struct RefusedWrite {
  const char* name;
  std::string key;
  std::string value;
  // A std::string rather than a C string, because one row carries a zero byte in its text.
  std::string text;
};

class RegistryRefusedWrites : public testing::TestWithParam<RefusedWrite> {};

TEST_P(RegistryRefusedWrites, LeaveTheRegistryUnchanged) {
  // Each would break the one-value-per-line form or not read back as it was set.
  const RefusedWrite& row = GetParam();
  LoadedCopy copy("reg_export.reg");
  ASSERT_TRUE(copy.loaded) << copy.error;
  // Save follows the refusal so that a write that had already created its key or changed a line
  // before it gave up would show in the file.
  EXPECT_FALSE(copy.reg.SetTextValue(row.key, row.value, row.text));
  ASSERT_TRUE(Succeeded(copy.reg.Save(), &copy.error)) << copy.error;
  EXPECT_EQ(ReadFile(copy.path), ReadFile(Fixture("reg_export.reg")));
}

// The length 3 given with "a\0b" keeps the zero byte; without it the string would end at "a" and
// be a valid text. A doubled backslash makes an empty component in the middle of a key path, and a
// trailing one makes it at the end. The overlong rows test text, value name and key component
// separately.
INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryRefusedWrites,
    testing::Values(RefusedWrite{"LineBreakInText", kShare, "V", "a\nb"},
                    RefusedWrite{"CarriageReturnInText", kShare, "V", "a\rb"},
                    RefusedWrite{"ZeroInText", kShare, "V", std::string("a\0b", 3)},
                    RefusedWrite{"LineBreakInName", kShare, "V\n", "x"},
                    RefusedWrite{"OverlongText", kShare, "V", std::string(70000, 'x')},
                    RefusedWrite{"OverlongName", kShare, std::string(17000, 'n'), "x"},
                    RefusedWrite{"EmptyKey", "", "V", "x"},
                    RefusedWrite{"EmptyKeyComponent", "Software\\\\Korvane", "V", "x"},
                    RefusedWrite{"TrailingBackslash", "Software\\Korvane\\", "V", "x"},
                    RefusedWrite{"OverlongKeyComponent", "Software\\" + std::string(300, 'k'), "V",
                                 "x"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RegistryFile, CreateKeyRefusesEmptyPathAndKeepsExistingKeys) {
  LoadedCopy copy("reg_export.reg");
  ASSERT_TRUE(copy.loaded) << copy.error;
  EXPECT_FALSE(copy.reg.CreateKey(""));
  // True means that the key is there, not that it was created. The spelling in the call must not
  // replace the one in the file.
  EXPECT_TRUE(copy.reg.CreateKey("SOFTWARE\\korvane\\share\\ZETA"));  // exists: no new line
  ASSERT_TRUE(Succeeded(copy.reg.Save(), &copy.error)) << copy.error;
  EXPECT_EQ(ReadFile(copy.path), ReadFile(Fixture("reg_export.reg")));
}

// Keeps writes from growing a file past `bytes` for the life of the object, the way a full
// disk would stop them; SIGXFSZ is ignored so that the write fails instead of the process.
class FileSizeLimit {
 public:
  // Affects the whole process, not just one file, so an object of this class should live only
  // around the write under test.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // Done before the limit is lowered, because the default action of SIGXFSZ ends the process.
    oldHandler_ = signal(SIGXFSZ, SIG_IGN);
    // Starts from the old limits so that only the soft one changes. The hard limit stays as it
    // was, which lets the destructor raise the soft limit again without special rights.
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back before the handler, the reverse of the constructor, so the signal is
    // ignored for as long as the lower limit holds.
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_ = {};
  sighandler_t oldHandler_ = SIG_DFL;
};

TEST(RegistryFile, FailedSaveLeavesTheOldFile) {
  LoadedCopy copy("reg_export.reg");
  ASSERT_TRUE(copy.loaded) << copy.error;
  // Makes the new content at least 20000 bytes long, well past the 4096 allowed below, so the
  // write must fail part of the way through.
  ASSERT_TRUE(copy.reg.SetTextValue(kShare, "Big", std::string(20000, 'b')));
  bool bSaved = true;
  {
    // The block ends the limit before any expectation runs, since test output sent to a file would
    // fall under it too.
    FileSizeLimit limit(4096);
    bSaved = Succeeded(copy.reg.Save(), &copy.error);
  }
  EXPECT_FALSE(bSaved);
  EXPECT_NE(copy.error.find(copy.path), std::string::npos) << copy.error;
  // Writing straight over the old file would have left it cut short; the old bytes must survive a
  // save that fails midway.
  EXPECT_EQ(ReadFile(copy.path), ReadFile(Fixture("reg_export.reg")));
}

TEST(RegistryFile, SaveToAFolderFailsWithAnError) {
  TempDir dir;
  const std::string path = dir.File("registry.reg");
  platform::RegistryFile reg;
  ASSERT_TRUE(Succeeded(reg.Load(path), nullptr));
  ASSERT_TRUE(reg.SetTextValue(kShare, "V", "1"));
  // Comes after Load, because Load refuses a folder and the test would then never reach Save.
  std::filesystem::create_directory(path);  // a folder where the file should go
  std::string error;
  EXPECT_FALSE(Succeeded(reg.Save(), &error));
  EXPECT_FALSE(error.empty());
  // The failed save must not have removed the folder or put a file in its place.
  EXPECT_TRUE(std::filesystem::is_directory(path));
}

struct RefusedFile {
  const char* name;
  const char* fixture;
};

class RegistryRefusedFiles : public testing::TestWithParam<RefusedFile> {};

TEST_P(RegistryRefusedFiles, AreNotLoadedNorOverwritten) {
  LoadedCopy copy(GetParam().fixture);
  EXPECT_FALSE(copy.loaded);
  // The message has to name the file, so that a user can tell which one was refused.
  EXPECT_NE(copy.error.find(copy.path), std::string::npos) << copy.error;
  // A refused file must not be replaced by an empty registry.
  EXPECT_FALSE(copy.reg.SetTextValue(kShare, "V", "x") && Succeeded(copy.reg.Save(), nullptr));
  // Above, it is enough that either the edit or the save is refused; this checks what counts in
  // both cases, the bytes on disk.
  EXPECT_EQ(ReadFile(copy.path), ReadFile(Fixture(GetParam().fixture)));
}

// An empty file that exists is refused for want of a header, whereas a missing file loads as an
// empty registry.
INSTANTIATE_TEST_SUITE_P(Registry, RegistryRefusedFiles,
                         testing::Values(RefusedFile{"MissingHeader", "reg_missing_header.reg"},
                                         RefusedFile{"OldRegedit4Header",
                                                     "reg_regedit4_header.reg"},
                                         RefusedFile{"EmptyFile", "reg_empty.reg"},
                                         RefusedFile{"BinaryGarbage", "reg_binary_garbage.reg"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(RegistryFile, FolderInsteadOfFileIsRefused) {
  TempDir dir;
  platform::RegistryFile reg;
  std::string error;
  EXPECT_FALSE(Succeeded(reg.Load(dir.Path().string()), &error));
  EXPECT_NE(error.find(dir.Path().string()), std::string::npos) << error;
}

struct MalformedCase {
  const char* name;
  const char* fixture;  // the file, or nullptr when it is generated
  // Used only when fixture is nullptr; rows with a fixture leave it empty.
  std::string generated;
  const char* key;  // where the good value must still be read
  // Holds nullopt where "Good" must not be found under the key.
  std::optional<std::string> good;
  std::vector<std::string> values;  // all value names of kShare, in order
};

class RegistryMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(RegistryMalformed, LinesAreSkippedOnReadAndKeptOnWrite) {
  const MalformedCase& row = GetParam();
  const std::string bytes = row.fixture ? ReadFile(Fixture(row.fixture)) : row.generated;
  TempDir dir;
  const std::string path = dir.File("registry.reg");
  WriteFile(path, bytes);
  platform::RegistryFile reg;
  std::string error;
  ASSERT_TRUE(Succeeded(reg.Load(path), &error)) << error;
  EXPECT_EQ(Text(reg, row.key, "Good"), row.good);
  EXPECT_EQ(ValueNames(reg, kShare), row.values);
  // The count is not checked; it only serves as the index, and the loop has to come to an end.
  size_t nKeys = 0;  // enumerating must not trip over them either
  while (reg.EnumKey("", nKeys)) ++nKeys;

  ASSERT_TRUE(Succeeded(reg.Save(), &error)) << error;
  // Skipped lines are still part of the file. The expected bytes are the input with only its line
  // ends made alike: LF becomes CRLF, and a last line without an end gets one.
  EXPECT_EQ(ReadFile(path), WithCrlf(bytes));
}

std::string WithLine(const std::string& line) {
  // The line stands between the key line and "Good", so a reader that loses its place on it will
  // miss or misplace "Good". If the line is itself a key line, "Good" belongs to that key and no
  // longer to kShare.
  return std::string(kHeader) + "\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Share]\r\n" + line +
         "\r\n\"Good\"=\"yes\"\r\n";
}

// The outcome when the odd line is dropped and the value after it is still read.
const std::vector<std::string> kGoodOnly = {"Good"};

// The two rows with an overlong key line expect no values in kShare: skipping that line alone
// would hand its "Good" to the key before it, so the values below it must be skipped too.
// ContinuedHexOf100kLines is long but well formed, which is why "Blob" is listed there, while the
// overlong names and text are dropped.
INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryMalformed,
    testing::Values(
        MalformedCase{"BomBeforeHeader", "reg_bom_header.reg", "", kShare, "yes", kGoodOnly},
        MalformedCase{"LfLineEnds", "reg_lf_line_ends.reg", "", kShare, "yes", {"Other", "Good"}},
        MalformedCase{"UnterminatedValue", "reg_unterminated_value.reg", "", kShare, "yes",
                      kGoodOnly},
        MalformedCase{"UnterminatedName", "reg_unterminated_name.reg", "", kShare, "yes",
                      kGoodOnly},
        MalformedCase{"NulBytes", "reg_nul_bytes.reg", "", kShare, "yes", kGoodOnly},
        MalformedCase{"GarbageLines", "reg_garbage_lines.reg", "", kShare, "yes", kGoodOnly},
        // Its "Good"="no" must not be taken for a value of the key before it.
        MalformedCase{"UnclosedKeyLine", "reg_unclosed_key.reg", "", kShare, "yes", kGoodOnly},
        MalformedCase{"EmptyKeyComponent", "reg_empty_key_component.reg", "", kShare, "yes",
                      kGoodOnly},
        MalformedCase{"ValueBeforeAnyKey", "reg_value_before_key.reg", "", kShare, "yes",
                      kGoodOnly},
        // A trailing backslash must not swallow the key line after it.
        MalformedCase{"ContinuationBeforeKey",
                      "reg_continuation_before_key.reg",
                      "",
                      kShare,
                      "yes",
                      {"Good", "Tail"}},
        MalformedCase{"ValueOf100kChars", nullptr,
                      WithLine("\"Long\"=\"" + std::string(100000, 'v') + "\""), kShare, "yes",
                      kGoodOnly},
        MalformedCase{"NameOf100kChars", nullptr,
                      WithLine("\"" + std::string(100000, 'n') + "\"=\"x\""), kShare, "yes",
                      kGoodOnly},
        MalformedCase{"NameOf20kChars", nullptr,
                      WithLine("\"" + std::string(20000, 'n') + "\"=\"x\""), kShare, "yes",
                      kGoodOnly},
        MalformedCase{"KeyLineOf100kChars",
                      nullptr,
                      WithLine("[HKEY_LOCAL_MACHINE\\" + std::string(100000, 'k') + "]"),
                      "",
                      std::nullopt,
                      {}},
        MalformedCase{"KeyComponentOf300Chars",
                      nullptr,
                      WithLine("[HKEY_LOCAL_MACHINE\\Software\\" + std::string(300, 'k') + "]"),
                      "",
                      std::nullopt,
                      {}},
        MalformedCase{"LineOf100kBackslashes", nullptr, WithLine(std::string(100000, '\\')), kShare,
                      "yes", kGoodOnly},
        MalformedCase{"ContinuedHexOf100kLines",
                      nullptr,
                      WithLine([] {
                        // Builds one value over 100002 lines: this one, 100000 from the loop and
                        // the last one.
                        std::string hex = "\"Blob\"=hex:00,\\";
                        for (int i = 0; i < 100000; ++i) hex += "\r\n  00,\\";
                        // The last piece has no backslash, which ends the value; with one, the
                        // "Good" line after it would be taken as a continuation.
                        return hex + "\r\n  00";
                      }()),
                      kShare,
                      "yes",
                      {"Blob", "Good"}},
        MalformedCase{"NoLineEndAtEnd", nullptr,
                      std::string(kHeader) + "\r\n[HKEY_LOCAL_MACHINE\\Software\\"
                                             "Korvane\\Share]\r\n\"Good\"=\"yes\"",
                      kShare, "yes", kGoodOnly}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
