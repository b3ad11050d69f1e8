/*
 * Checks the host library's services through their public functions: rounding, string order,
 * folder removal, workspace paths, settings files, message boxes, file dialogs and help topics.
 * Tests that touch the disk work below a TempDir, write their fixtures with WriteFile and look at
 * the result through the library or with lstat, which does not follow links. Boxes and file
 * dialogs are answered by scripted doubles: a test queues the answers, makes the calls in the same
 * order and then reads what was recorded. Where a test loops over a table under SCOPED_TRACE, a
 * failure names its row.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "host/FileDialog.h"
#include "host/HelpTopic.h"
#include "host/HostSettings.h"
#include "host/MessageBox.h"
#include "host/Rounding.h"
#include "host/Utilities.h"
#include "host/Workspace.h"
#include "support/ScriptedFileDialog.h"
#include "support/ScriptedMessageBox.h"
#include "support/TestSupport.h"

using namespace host;
using testsupport::ScriptedFileDialog;
using testsupport::ScriptedMessageBox;
using testsupport::TempDir;
using testsupport::WriteFile;

// A decimal tie such as 1.00005 has no exact binary form, so its double lies slightly to one side
// of the tie. The rows still demand the answer for the decimal as written, 1.0001, so plain
// scaling and rounding of the raw double is not enough by itself to meet them.
TEST(CmpMaru, RoundsHalfAwayFromZeroAtTheGivenDecimals) {
  struct Case {
    double value;
    int digits;
    double expected;
  } cases[] = {
      {0.123456, 4, 0.1235},
      {0.12345, 4, 0.1235},
      {0.12344, 4, 0.1234},
      {-0.12345, 4, -0.1235},
      {1.00005, 4, 1.0001},
      {-0.00004, 4, 0.0},
      {0.99995, 4, 1.0},
      {2.5, 0, 3.0},
      {-2.5, 0, -3.0},
      {1.0, 4, 1.0},
      {1234.56785, 4, 1234.5679},
  };
  for (const Case& c : cases) {
    // The comparison is exact, not within a tolerance: the result must be the very double that the
    // expected literal gives.
    EXPECT_EQ(CmpMaru(c.value, c.digits, 0), c.expected) << c.value << " at " << c.digits;
  }
  // The table row for -0.00004 cannot see this, because -0.0 == 0.0 holds; the sign bit has to be
  // asked for by itself.
  EXPECT_FALSE(std::signbit(CmpMaru(-0.00004, 4, 0))) << "no negative zero";
  EXPECT_TRUE(std::isnan(CmpMaru(std::nan(""), 4, 0)));
}

TEST(ZCompareString, IgnoresAsciiCaseButNotSecondBytes) {
  // With case ignored the two are equal, so the bytes decide: 'l' is 0x6C and 'L' is 0x4C, which
  // makes the lower-case string the greater one.
  EXPECT_GT(Z_CompareString("leica", "LEICA"), 0) << "equal letters, then by bytes";
  EXPECT_LT(Z_CompareString("AOAD", "ashtech"), 0);
  EXPECT_GT(Z_CompareString("b", "A"), 0);
  // A string that is the beginning of another sorts before it.
  EXPECT_LT(Z_CompareString("AB", "ABC"), 0);
  // 0x83 0x61 and 0x83 0x41 are different katakana; folding the second byte would merge them.
  EXPECT_NE(Z_CompareString("\x83\x61", "\x83\x41"), 0);
  EXPECT_NE(Z_CompareString("Leica", "LEICA"), 0) << "order stays total for sorting";
  EXPECT_EQ(Z_CompareString("Leica", "Leica"), 0);
}

TEST(ZRemoveFolder, RemovesContentsWithoutFollowingLinks) {
  TempDir d;
  WriteFile(d.File("keep/file.txt"), "keep");
  WriteFile(d.File("gone/sub/file.txt"), "x");
  // The link points out of the folder being removed. The link itself has to go, or "gone" could
  // not be removed, while the folder behind it must keep its file.
  std::filesystem::create_directory_symlink(d.File("keep"), d.File("gone/link"));
  EXPECT_TRUE(Z_RemoveFolder(d.File("gone"), "*.*", true));
  EXPECT_FALSE(std::filesystem::exists(d.File("gone")));
  EXPECT_TRUE(std::filesystem::exists(d.File("keep/file.txt")));
  EXPECT_TRUE(Z_RemoveFolder(d.File("gone"), "*.*", true)) << "a missing folder counts as removed";
  // An empty path is refused, unlike the missing folder above, which reports success.
  EXPECT_FALSE(Z_RemoveFolder("", "*.*", true));
}

// The removal works under descriptors and never follows a link: not inside the folder, and
// not in the folder's own place, where the link goes and its target stays.
TEST(ZRemoveFolder, NeverReachesWhatALinkPointsAt) {
  struct Case {
    const char* name;
    const char* linkAt;  // where the link to the outside folder is planted, inside d
    const char* removed;
  };
  const Case cases[] = {
      {"the folder itself a link", "gone", "gone"},
      {"a link to a folder inside", "gone/sub/link", "gone"},
      {"a link to a file inside", "gone/file-link", "gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    TempDir outside;
    WriteFile(outside.File("CustomConfig/antenna.ini"), "outside");
    // In the first row "gone" must not exist yet, because symlink fails on a name that is taken.
    // In the others this write creates the folders in which the link is planted.
    if (std::string(c.linkAt) != "gone") WriteFile(d.File("gone/sub/deep/file.txt"), "x");
    // The link's own name chooses its target: "gone/file-link" contains "file" and points at the
    // ini file, the other two point at the folder around it.
    const std::string target = std::string(c.linkAt).find("file") != std::string::npos
                                   ? outside.File("CustomConfig/antenna.ini")
                                   : outside.File("CustomConfig");
    ASSERT_EQ(symlink(target.c_str(), d.File(c.linkAt).c_str()), 0);
    EXPECT_TRUE(Z_RemoveFolder(d.File(c.removed), "*.*", true));
    struct stat st {};
    // lstat looks at the name itself, so it fails only once the link is gone too; a check that
    // follows links would look at the target instead.
    EXPECT_NE(lstat(d.File(c.removed).c_str(), &st), 0) << "removed";
    EXPECT_EQ(testsupport::ReadFile(outside.File("CustomConfig/antenna.ini")), "outside");
  }
}

// The sources are tried in the order option, ZELTO_ROOT, XDG_DATA_HOME, HOME. The test starts with
// the strongest and takes them away one by one, so each expectation shows the next source taking
// over. The option's trailing slash is dropped, and "zelto" is appended to the XDG folder but not
// to the path in ZELTO_ROOT.
TEST(Workspace, RootFromOptionEnvironmentOrXdgDefault) {
  TempDir d;
  setenv("ZELTO_ROOT", d.File("env").c_str(), 1);
  setenv("XDG_DATA_HOME", d.File("xdg").c_str(), 1);
  EXPECT_EQ(ResolveWorkspaceRoot(d.File("opt/")), d.File("opt"));
  EXPECT_EQ(ResolveWorkspaceRoot(""), d.File("env"));
  unsetenv("ZELTO_ROOT");
  EXPECT_EQ(ResolveWorkspaceRoot(""), d.File("xdg/zelto"));
  unsetenv("XDG_DATA_HOME");
  // HOME must be set here: getenv returns null for an unset name, and a std::string cannot be
  // built from null.
  EXPECT_EQ(ResolveWorkspaceRoot(""), std::string(std::getenv("HOME")) + "/.local/share/zelto");
}

TEST(Workspace, FolderQueries) {
  Workspace ws{"/ws", ""};
  const ZeltoIni z(ws);
  EXPECT_EQ(z.GetCommonDataPath(0), "/ws/CommonData");
  EXPECT_EQ(z.GetZeltoSystemDataRootPath(), "/ws/SystemData");
  EXPECT_EQ(z.GetZeltoPath(ZeltoIni::kConfigFolder), "/ws/Config");
  EXPECT_EQ(z.GetZeltoTempRootPath(), "/ws/Temp");
  EXPECT_EQ(z.GetBinderTempPath(), "/ws/BinderTemp");
  // Only checked for being non-empty, since this folder does not have to lie below the root:
  // ProgramsDir in the host settings can set it, as the next test shows.
  EXPECT_FALSE(z.GetZeltoPath(ZeltoIni::kProgramsFolder).empty());
  // A folder number that is not known gives an empty string, not the root, so callers can tell it
  // from a real folder.
  EXPECT_EQ(z.GetZeltoPath(0x12345), "");
}

TEST(HostSettings, ReadsHostSettingsWithDefaults) {
  TempDir d;
  Workspace ws{d.Path().string(), ""};
  // No settings file has been written yet, so this reads the defaults.
  HostSettings s = ReadHostSettings(ws);
  EXPECT_FALSE(s.legacyOs);
  WriteFile(ws.HostSettingsPath(),
            "[Host]\r\nLegacyOs=1\r\nElevationLauncher=/usr/bin/pkexec\r\n"
            "ProgramsDir=/opt/zelto/bin\r\n");
  s = ReadHostSettings(ws);
  EXPECT_TRUE(s.legacyOs);
  EXPECT_EQ(s.elevationLauncher, "/usr/bin/pkexec");
  EXPECT_EQ(ZeltoIni(ws).GetZeltoPath(ZeltoIni::kProgramsFolder), "/opt/zelto/bin");
}

// Follows one file through its life: missing, written, read back, then opened to other users with
// chmod. Only the last step may make the read fail.
TEST(ModuleSettings, RefusedWhenOthersCanReadIt) {
  TempDir d;
  Workspace ws{d.Path().string(), ""};
  ModuleSettings s;
  EXPECT_TRUE(ReadModuleSettings(ws).ok()) << "a missing file is empty settings";

  s.baseUrl = "https://127.0.0.1:8443";
  s.user = "surveyor";
  // The quote, semicolon and $( ) could be taken for syntax by an ini reader or a shell; the
  // password must come back from the file character for character.
  s.password = "p\"w;$(x)";
  const platform::Result<> written = WriteModuleSettings(ws, s);
  ASSERT_TRUE(written.ok()) << written.message();
  struct stat st {};
  stat(ws.ModuleSettingsPath().c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  platform::Result<ModuleSettings> read = ReadModuleSettings(ws);
  ASSERT_TRUE(read.ok()) << read.message();
  ModuleSettings back = *read;
  EXPECT_EQ(back.password, s.password);
  EXPECT_EQ(back.baseUrl, s.baseUrl);

  chmod(ws.ModuleSettingsPath().c_str(), 0644);
  read = ReadModuleSettings(ws);
  EXPECT_FALSE(read.ok());
  // EXPECT_FALSE does not stop the test, so the message and the value are each fetched only from a
  // result that has them. A wrongly accepted file then shows up as failed expectations, not as
  // access to an absent error.
  const std::string error = read.ok() ? std::string() : read.message();
  back = read.ok() ? *read : ModuleSettings{};
  EXPECT_NE(error.find("AntCorrCfg.ini"), std::string::npos) << error;
  EXPECT_EQ(error.find(s.password), std::string::npos) << "the password is never shown";
  EXPECT_TRUE(back.password.empty());
}

// Before, the settings were written with the old file's bits and then chmod'ed by name, which
// a link in their place carried to its target; now they are private from the start and the
// link is replaced.
TEST(ModuleSettings, WrittenPrivateOverALinkOrAnOpenFile) {
  struct Case {
    const char* name;
    bool bLink;
  };
  const Case cases[] = {{"over a file readable by all", false}, {"over a link", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir d;
    TempDir outside;
    Workspace ws{d.Path().string(), ""};
    const std::string target = outside.File("other.ini");
    WriteFile(target, "[Other]\r\nk=1\r\n");
    ASSERT_EQ(chmod(target.c_str(), 0644), 0);
    if (c.bLink) {
      ASSERT_EQ(symlink(target.c_str(), ws.ModuleSettingsPath().c_str()), 0);
    } else {
      WriteFile(ws.ModuleSettingsPath(), "[UpdateServer]\r\nBaseUrl=\r\n");
      ASSERT_EQ(chmod(ws.ModuleSettingsPath().c_str(), 0644), 0);
    }
    ModuleSettings s;
    s.password = "secret";
    // With the mask cleared, the 0600 expected below must come from WriteModuleSettings itself.
    // Under a mask of 077, for example, a file created with 0666 would end up 0600 as well and
    // hide a missing mode. The old mask is put back before the first ASSERT can leave the test.
    const mode_t oldMask = umask(0);
    const platform::Result<> written = WriteModuleSettings(ws, s);
    umask(oldMask);
    ASSERT_TRUE(written.ok()) << written.message();
    struct stat st {};
    ASSERT_EQ(lstat(ws.ModuleSettingsPath().c_str(), &st), 0);
    // lstat does not follow links, so a regular file here means that the link was replaced and not
    // written through.
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(lstat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u) << "the link's target keeps its bits";
    EXPECT_EQ(testsupport::ReadFile(target), "[Other]\r\nk=1\r\n");
  }
}

// One answer is queued for four boxes. The first box takes it; the others fall back to the default
// button in their flags, so MB_DEFBUTTON2 turns the second into IDNO while the third, without it,
// gives IDYES.
TEST(MessageBox, ScriptedAnswersThenDefaultButton) {
  ScriptedMessageBox mb;
  mb.Answer(IDCANCEL);
  EXPECT_EQ(mb.Show("first", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
  EXPECT_EQ(mb.Show("second", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(mb.Show("third", MB_YESNO), IDYES);
  EXPECT_EQ(mb.Show("fourth", MB_OK | MB_ICONSTOP), IDOK);
  ASSERT_EQ(mb.Boxes().size(), 4u);
  EXPECT_EQ(mb.Boxes()[1].text, "second");
  EXPECT_EQ(mb.Boxes()[3].flags, static_cast<unsigned>(MB_OK | MB_ICONSTOP));
}

namespace {

// An answerer that has only Show, as one written before the details area: it sees what the
// default ShowDetails makes of text and details.
class PlainBox : public IMessageBox {
 public:
  int Show(const std::string& text, unsigned flags) override {
    texts_.push_back(text);
    return DefaultAnswer(flags);
  }
  std::vector<std::string> texts_;
};

}  // namespace

// The details go into the details area only; the text stays the box's own, and without details
// every answerer shows exactly what Show shows.
TEST(MessageBox, DetailsStayApartFromTheText) {
  const struct {
    const char* name;
    const char* details;
    // An IMessageBox without its own ShowDetails gets text and details in one string with an empty
    // line between them; the console puts just one line break there.
    const char* plainText;  // what an answerer with Show alone is given
    const char* console;    // what the console prints
  } cases[] = {
      {"two lines of details", "line 12: a\nline 15: b", "本文\n\nline 12: a\nline 15: b",
       "本文\nline 12: a\nline 15: b\n"},
      {"no details", "", "本文", "本文\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedMessageBox scripted;
    scripted.Answer(IDCANCEL);
    EXPECT_EQ(scripted.ShowDetails("本文", c.details, MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    ASSERT_EQ(scripted.Boxes().size(), 1u);
    EXPECT_EQ(scripted.Boxes()[0].text, "本文");
    EXPECT_EQ(scripted.Boxes()[0].details, c.details);
    EXPECT_EQ(scripted.Boxes()[0].flags, static_cast<unsigned>(MB_OKCANCEL | MB_ICONQUESTION));

    PlainBox plain;
    // IDNO shows that the default ShowDetails hands the flags on to Show: DefaultAnswer can find
    // the second button only from them.
    EXPECT_EQ(plain.ShowDetails("本文", c.details, MB_YESNO | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(plain.texts_, std::vector<std::string>{c.plainText});

    ConsoleMessageBox console;
    testing::internal::CaptureStderr();
    // The call stands between starting and ending the capture, and its answer is kept for later,
    // so that the captured text holds just this box.
    const int answer = console.ShowDetails("本文", c.details, MB_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.console);
    EXPECT_EQ(answer, IDOK);
  }
  ScriptedMessageBox scripted;
  scripted.Show("plain", MB_OK);
  ASSERT_EQ(scripted.Boxes().size(), 1u);
  EXPECT_EQ(scripted.Boxes()[0].details, "") << "Show gives a box without details";
}

TEST(MessageBox, JoinDetailsPutsOneItemOnEachLine) {
  EXPECT_EQ(JoinDetails({}), "");
  EXPECT_EQ(JoinDetails({"a"}), "a");
  EXPECT_EQ(JoinDetails({"a", "", "c"}), "a\n\nc") << "an empty item keeps its line";
  EXPECT_EQ(JoinDetails({"a", "b", "c"}, 3), "a\nb\nc") << "at the bound: all of them";
  // Four items with a bound of 2: the first two are kept and one closing line counts the remaining
  // 4 - 2 = 2. With a bound of 0 that line stands alone.
  EXPECT_EQ(JoinDetails({"a", "b", "c", "d"}, 2), "a\nb\n... and 2 more");
  EXPECT_EQ(JoinDetails({"a", "b"}, 0), "... and 2 more");
}

// A chosen path, even an empty one, is told apart from a cancelled dialog; a used-up script
// cancels.
TEST(FileDialog, ScriptedChoiceIsToldApartFromCancel) {
  ScriptedFileDialog dialog;
  dialog.Choose("/data/JSIM_ANT.001");
  dialog.Cancel();
  dialog.Choose("");
  struct Case {
    const char* name;
    // nullopt stands for a cancelled dialog and differs from an optional that holds an empty
    // string, so the rows "cancelled" and "chosen empty" cannot pass for each other.
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"chosen", std::string("/data/JSIM_ANT.001")},
      {"cancelled", std::nullopt},
      {"chosen empty", std::string()},
      {"script used up", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileDialogSettings settings;
    settings.title = c.name;
    EXPECT_EQ(dialog.ChooseOpenFile(settings), c.expected);
  }
  // Cancelled calls are recorded too, including the one made after the script ran out.
  ASSERT_EQ(dialog.Dialogs().size(), std::size(cases));
  EXPECT_EQ(dialog.Dialogs()[1].title, "cancelled");
}

TEST(HelpTopic, ModuleTopicAndManagerStack) {
  ASSERT_EQ(ModuleHelpTopics().size(), 1u);
  const TZeltoHelpContext& t = ModuleHelpTopics()[0];
  EXPECT_EQ(t.kind, 3);
  EXPECT_EQ(t.fileName, "AntCorrCfg.dll");
  EXPECT_EQ(t.number, 0);
  EXPECT_EQ(t.title, "アンテナ位相特性データ設定-メインヘルプ");
  TZeltoHelpManager m;
  EXPECT_EQ(m.Current(), nullptr);
  m.Push(t);
  ASSERT_NE(m.Current(), nullptr);
  EXPECT_EQ(m.Current()->title, t.title);
}
