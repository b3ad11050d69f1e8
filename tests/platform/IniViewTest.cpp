// Tests of the read-only ini view against the editable document: every file, well-formed or
// not, must read alike through both, since readers of large files use the view in place of the
// document; and the view's line numbers and sections.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IniView.h"
#include "platform/PrivateProfile.h"

namespace platform {
namespace {

using namespace std::literals;

struct ViewCase {
  const char* name;
  std::string_view bytes;
};

// Texts whose reading depends on the line splitting, trimming, quoting and folding rules.
const ViewCase kViewCases[] = {
    {"empty", ""},
    {"crlf file", "[A]\r\nk=v\r\n[B]\r\nk=w\r\n"},
    {"lf file without last line end", "[A]\nk=v\n[B]\nk=w"},
    {"last line ending in a bare cr", "[A]\r\nk=v\r"},
    {"cr inside a line", "[A]\r\nk=v\rw\r\nj=x\r\r\n"},
    {"keys before the first section", "k=v\n[A]\nk=w\n"},
    {"blanks and tabs around names and values", "  [ A \t]  \n\t k \t=  v w \t\n"},
    {"quotes stripped once when matching", "[A]\na=\"q\"\nb='q'\nc=\"q'\nd=\"\"\"\ne=\"\n"},
    {"names compared without regard to case", "[Sec]\nKey=1\n[SEC]\nkey=2\n[sec]\nKEY=3\n"},
    {"repeated key keeps the first", "[A]\nk=1\nK=2\nk=3\n"},
    {"header without closing bracket", "[Open name  \nk=v\n"},
    {"bracket as second byte of a two-byte character", "[\x83]x]\nk=v\n[\x83\x5D]\nk=w\n"},
    {"two-byte character whose second byte is a capital", "[\x83\x41]\nk=1\n[\x83\x61]\nk=2\n"},
    {"comments, blank lines and text", "; note\n\n[A]\n; k=hidden\n  junk\nk = v\n"},
    {"empty key name and empty value", "[A]\n=v\nk=\n"},
    {"empty section name", "[]\nk=v\n[ ]\nj=w\n"},
};

// Every section and key name the text holds, plus a few it lacks.
std::vector<std::string> NamesOf(const IniDocument& doc) {
  // The two extra names are tried on every text: "missing" as a likely miss, " A " to see whether
  // both readers treat blanks in a query alike. Only agreement counts, not the answer itself.
  std::vector<std::string> names = doc.SectionNames();
  names.push_back("missing");
  names.push_back(" A ");
  return names;
}

TEST(IniView, ReadsEveryKeyAsTheDocumentDoes) {
  for (const ViewCase& c : kViewCases) {
    SCOPED_TRACE(c.name);
    const IniDocument doc = IniDocument::Parse(c.bytes);
    const Result<IniView> view = IniView::Parse(c.bytes);
    ASSERT_TRUE(view.ok()) << view.message();
    for (const std::string& section : NamesOf(doc)) {
      EXPECT_EQ(view->FindSection(section) != IniView::kNone, doc.HasSection(section)) << section;
      std::vector<std::string> keys = doc.KeyNames(section);
      // These probes are added even for a section the document lacks, so misses are compared too:
      // an unknown key, blanks around the query and a change of case.
      keys.push_back("missing");
      keys.push_back(" k ");
      keys.push_back("K");
      for (const std::string& key : keys) {
        const std::string* want = doc.Find(section, key);
        const std::optional<std::string_view> got = view->Find(section, key);
        // Must stop on a mismatch, since *got below is valid only when both sides found the key.
        ASSERT_EQ(got.has_value(), want != nullptr) << "[" << section << "] " << key;
        if (want) {
          EXPECT_EQ(std::string(*got), *want) << "[" << section << "] " << key;
        }
      }
    }
  }
}

TEST(IniView, GivesEachLineWithItsNumberAndSection) {
  // Seven lines at indexes 0 to 6: k=0, [A], k=1, a blank one, [b], j = 2 and last.
  const std::string_view bytes = "k=0\r\n[A]\r\nk=1\r\n\r\n[b]\nj = 2 \nlast";
  const Result<IniView> view = IniView::Parse(bytes);
  ASSERT_TRUE(view.ok());
  const std::vector<IniView::Line>& lines = view->Lines();
  ASSERT_EQ(lines.size(), 7u);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].number, i + 1);
  EXPECT_EQ(view->Text(lines[2]), "k=1");
  EXPECT_EQ(view->Name(lines[5]), "j");
  EXPECT_EQ(view->Raw(lines[5]), "2");
  EXPECT_EQ(lines[6].kind, IniLineKind::kText);
  EXPECT_FALSE(lines[6].bLineEnd);
  EXPECT_TRUE(lines[5].bLineEnd);
  // Both fields are indexes into Lines(), with end one past the last line. [A] covers 1 to 3,
  // blank line included, and [b] runs from 4 to the end of the text at 7; k=0 at index 0 lies in
  // neither.
  ASSERT_EQ(view->Sections().size(), 2u);
  EXPECT_EQ(view->Sections()[0].header, 1u);
  EXPECT_EQ(view->Sections()[0].end, 4u);
  EXPECT_EQ(view->Sections()[1].header, 4u);
  EXPECT_EQ(view->Sections()[1].end, 7u);
  EXPECT_EQ(view->FindSection("B"), 1u);
  EXPECT_EQ(view->FindKey(1, "J"), 5u);
  EXPECT_EQ(view->FindKey(0, "j"), IniView::kNone);
  // kNone is accepted as a section, so a failed FindSection can be passed straight on.
  EXPECT_EQ(view->FindKey(IniView::kNone, "k"), IniView::kNone);
}

TEST(IniView, NamesTheFirstSectionOfEachName) {
  // Each section's first is the index of the earliest section of an equal name, which may be
  // itself. [ a ] at 2 gives 0 and [B] at 4 gives 1, while the two-byte names at 3 and 5 stay
  // apart because their second byte is not folded.
  const Result<IniView> view = IniView::Parse("[A]\n[b]\n[ a ]\n[\x83\x41]\n[B]\n[\x83\x61]\n");
  ASSERT_TRUE(view.ok());
  std::vector<size_t> first;
  for (const IniView::Section& s : view->Sections()) first.push_back(s.first);
  EXPECT_EQ(first, (std::vector<size_t>{0, 1, 0, 3, 1, 5}));
}

}  // namespace
}  // namespace platform
