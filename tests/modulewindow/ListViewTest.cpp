// The antenna list of the main window: its columns, the column-click sort on the stored bytes,
// the deletion of the selected rows' records, the context menu, the double click, and a failed
// restore that leaves the tables as they were loaded.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "HostFixture.h"
#include "model/FixedText.h"
#include "modulewindow/AntDispDlg.h"
#include "modulewindow/Resources.h"

namespace modulewindowtest {
namespace {

using Names = std::vector<std::string>;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class ListViewTest : public HostFixture {
 protected:
  modulewindow::CMainDlg* OpenWith(const std::vector<model::AntennaRecord>& antennas) {
    std::error_code ec;
    std::filesystem::remove(ws.Working(), ec);  // each case of a table writes its own store
    ws.Open(antennas, {}, {});
    OpenHost();
    EXPECT_EQ(modulewindow::WindowEdit(&cmd), 1);
    return modulewindow::OpenMainDlg();
  }
  static Names Column(modulewindow::CMainDlg* dlg, int column) {
    Names names;
    for (int row = 0; row < dlg->List().GetItemCount(); ++row)
      names.push_back(dlg->List().GetItemText(row, column));
    return names;
  }
  static Names TableNames(modulewindow::CMainDlg* dlg) {
    Names names;
    for (const model::AntennaRecord& a : dlg->State().antennas) names.emplace_back(a.rinexName);
    return names;
  }
  static void ClickColumn(modulewindow::CMainDlg* dlg, int column) {
    emit dlg->List().Widget()->header()->sectionClicked(column);
  }
};

TEST_F(ListViewTest, TheColumnsRowsAndFillInTableOrder) {
  modulewindow::CMainDlg* dlg = OpenWith({testsupport::MakeAntenna(1, "B-2", "B", "Zeta"),
                                          testsupport::MakeAntenna(2, "A-1", "A", "Alpha")});
  ASSERT_NE(dlg, nullptr);
  host_qt::CGpsListCtrl& list = dlg->List();
  ASSERT_EQ(list.GetColumnCount(), 5);
  const Names titles = {"No", "アンテナ名", "アンテナ名(詳細)", "製造者", "PCV Ver."};
  for (int c = 0; c < 5; ++c)
    EXPECT_EQ(list.Widget()->headerItem()->text(c).toStdString(), titles[static_cast<size_t>(c)]);
  EXPECT_EQ(list.GetFixColumn(), 0);
  EXPECT_EQ(list.GetIdxColumn(), 1);
  EXPECT_EQ(list.Widget()->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list.Widget()->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(Column(dlg, 1), (Names{"A-1", "B-2"}));  // sorted by name at the opening
  EXPECT_EQ(Column(dlg, 0), (Names{"", ""}));
  EXPECT_EQ(Column(dlg, 3), (Names{"Alpha", "Zeta"}));
  EXPECT_EQ(list.GetRowHeight(0), 16);
  EXPECT_EQ(list.GetSelectedCount(), 0);
  for (int row = 0; row < 2; ++row) EXPECT_EQ(dlg->GetRecordIndex(row), row);
}

struct ClickStep {
  const char* name;
  int column;
  Names rows;  // column 1 of the rows after the click
  int sortColumn;
  int sortFlag;
};

TEST_F(ListViewTest, TheColumnClickSequence) {
  modulewindow::CMainDlg* dlg = OpenWith({testsupport::MakeAntenna(1, "B-2", "B", "Zeta"),
                                          testsupport::MakeAntenna(2, "C-3", "C", "Mid"),
                                          testsupport::MakeAntenna(3, "A-1", "A", "Alpha")});
  ASSERT_NE(dlg, nullptr);
  const Names table = TableNames(dlg);
  const ClickStep steps[] = {
      {"the No column does nothing", 0, {"A-1", "B-2", "C-3"}, -1, 0},
      {"a new column starts ascending", 3, {"A-1", "C-3", "B-2"}, 3, 0},
      {"the same column again descends", 3, {"B-2", "C-3", "A-1"}, 3, 1},
      {"a third time ascends", 3, {"A-1", "C-3", "B-2"}, 3, 0},
      {"the No column still does nothing", 0, {"A-1", "C-3", "B-2"}, 3, 0},
      {"another column ascends", 1, {"A-1", "B-2", "C-3"}, 1, 0},
      {"and descends", 1, {"C-3", "B-2", "A-1"}, 1, 1},
      {"back to the first ascends", 3, {"A-1", "C-3", "B-2"}, 3, 0},
  };
  for (const ClickStep& s : steps) {
    ClickColumn(dlg, s.column);
    EXPECT_EQ(Column(dlg, 1), s.rows) << s.name;
    int column = 0;
    int flag = 0;
    dlg->List().GetColumnSortState(&column, &flag);
    EXPECT_EQ(column, s.sortColumn) << s.name;
    EXPECT_EQ(flag, s.sortFlag) << s.name;
    EXPECT_EQ(TableNames(dlg), table) << s.name << ": a column sort moves no record";
    for (int row = 0; row < 3; ++row) {
      const int index = dlg->GetRecordIndex(row);
      ASSERT_GE(index, 0) << s.name;
      EXPECT_EQ(dlg->State().antennas[static_cast<size_t>(index)].rinexName,
                dlg->List().GetItemText(row, 1))
          << s.name << " row " << row;
    }
  }
}

struct CompareCase {
  const char* name;
  std::vector<std::string> stored;  // CP932 names, in the order of the records
  Names ascending;                  // the rows after one click on column 1
};

// The column sort compares the stored CP932 bytes (ASCII letters without case), not the shown
// text: in UTF-8 蕭 (U+856D) comes before ｱ (U+FF71), by its CP932 bytes E5 4A after B1.
TEST_F(ListViewTest, TheColumnSortComparesTheStoredBytes) {
  const CompareCase cases[] = {
      {"a half-width katakana before a double-byte character", {"\xE5\x4A", "\xB1"}, {"ｱ", "蕭"}},
      {"ASCII letters without case", {"ABD", "abc"}, {"abc", "ABD"}},
      {"equal but for case, then by bytes", {"abc", "ABC"}, {"ABC", "abc"}},
  };
  for (const CompareCase& c : cases) {
    std::vector<model::AntennaRecord> antennas;
    int type = 1;
    for (const std::string& name : c.stored) {
      std::string section = "S";
      section.append(std::to_string(type));
      antennas.push_back(testsupport::MakeAntenna(type, name, section));
      ++type;
    }
    modulewindow::CMainDlg* dlg = OpenWith(antennas);
    ASSERT_NE(dlg, nullptr) << c.name;
    ClickColumn(dlg, 1);
    int column = 0;
    int flag = 0;
    dlg->List().GetColumnSortState(&column, &flag);
    if (column != 1 || flag != 0) ClickColumn(dlg, 1);  // ascending whatever came before
    EXPECT_EQ(Column(dlg, 1), c.ascending) << c.name;
    dlg->DestroyWindow();
    Flush();
    frame.reset();
    app.reset();
    Flush();
  }
}

// The column sort compares each row's field through a key made once per row; on many rows of
// look-alike fields it must give exactly the order of a stable sort with CompareListItems,
// whether or not some field ends in a lone lead byte.
TEST_F(ListViewTest, TheColumnSortOfManyRowsIsTheComparatorsOrder) {
  // Pieces that meet in the first eight and sixteen bytes and beyond: letters in both cases,
  // two-byte characters (one with a second byte that is a lead byte), half-width katakana,
  // texts that are the start of others, empty ones.
  const std::vector<std::string> heads = {
      "MAKERNAM", "makernam", "MakerNam", "\x83\x41\x83\x42", "\x83\x83",        "\xB1\xB2", "",
      "Mak",      "mak",      "M",        "MAKERNAME LONGER", "makername longer"};
  const struct {
    const char* name;
    std::vector<std::string> tails;
  } sets[] = {
      {"without a lone lead byte", {"", "E", "e", "E1", "\x83\x41", "\xB1", "z", "Z0"}},
      {"with a lone lead byte at the end", {"", "E", "e", "E1", "\x83", "\x83\x41", "\xB1", "z"}},
  };
  for (const auto& set : sets) {
    const std::vector<std::string>& tails = set.tails;
    std::vector<model::AntennaRecord> antennas;
    int type = 1;
    for (int round = 0; round < 2; ++round)  // every field twice: equal rows keep their order
      for (size_t h = 0; h < heads.size(); ++h)
        for (size_t t = 0; t < tails.size(); ++t) {
          const size_t k = (h * 7 + t * 5 + static_cast<size_t>(round) * 3) % tails.size();
          std::string name = "A";
          name.append(std::to_string(type));
          const std::string field = heads[h] + tails[k];
          model::AntennaRecord a = testsupport::MakeAntenna(type, name, name, field);
          model::SetFieldText(a.detailName, field);
          antennas.push_back(a);
          ++type;
        }
    modulewindow::CMainDlg* dlg = OpenWith(antennas);
    ASSERT_NE(dlg, nullptr) << set.name;
    host_qt::CGpsListCtrl& list = dlg->List();
    // A row whose data is no record of the table sorts last in either direction.
    list.SetItemData(5, 0);
    const struct {
      const char* name;
      int column;
      int flag;  // the direction the click gives
    } clicks[] = {{"manufacturer ascending", 3, 0}, {"manufacturer descending", 3, 1},
                  {"name ascending", 1, 0},         {"manufacturer again", 3, 0},
                  {"detail name ascending", 2, 0},  {"detail name descending", 2, 1}};
    for (const auto& c : clicks) {
      std::vector<std::uintptr_t> expected;
      for (int row = 0; row < list.GetItemCount(); ++row) expected.push_back(list.GetItemData(row));
      std::stable_sort(expected.begin(), expected.end(), [&](std::uintptr_t a, std::uintptr_t b) {
        return dlg->CompareListItems(a, b, c.column, c.flag) < 0;
      });
      ClickColumn(dlg, c.column);
      int column = 0;
      int flag = 0;
      list.GetColumnSortState(&column, &flag);
      ASSERT_EQ(flag, c.flag) << set.name << ", " << c.name;
      ASSERT_EQ(list.GetItemData(list.GetItemCount() - 1), 0u) << set.name << ", " << c.name;
      // Compared as the records' places in the table, which a failure prints readably.
      const auto first = reinterpret_cast<std::uintptr_t>(dlg->State().antennas.data());
      const auto place = [first](std::uintptr_t data) {
        return data == 0 ? SIZE_MAX : (data - first) / sizeof(model::AntennaRecord);
      };
      std::vector<size_t> rows;
      std::vector<size_t> expectedRows;
      for (int row = 0; row < list.GetItemCount(); ++row)
        rows.push_back(place(list.GetItemData(row)));
      for (const std::uintptr_t data : expected) expectedRows.push_back(place(data));
      EXPECT_EQ(rows, expectedRows) << set.name << ", " << c.name;
    }
    dlg->DestroyWindow();
    Flush();
    frame.reset();
    app.reset();
    Flush();
  }
}

TEST_F(ListViewTest, DeletionAfterAColumnSortRemovesTheSelectedRowsRecords) {
  std::vector<model::AntennaRecord> antennas;
  for (int i = 0; i < 10; ++i) {
    std::string name = "N0";
    name.append(std::to_string(i));
    antennas.push_back(testsupport::MakeAntenna(i + 1, name, name));
  }
  modulewindow::CMainDlg* dlg = OpenWith(antennas);
  ASSERT_NE(dlg, nullptr);
  ClickColumn(dlg, 1);
  ClickColumn(dlg, 1);  // descending: row r shows record 9 - r
  ASSERT_EQ(dlg->List().GetItemText(0, 1), "N09");
  for (int row = 0; row < 10; ++row) {
    const int index = dlg->GetRecordIndex(row);
    if (index == 7 || index == 2 || index == 5) dlg->List().SetItemSelected(row, true);
  }
  ASSERT_EQ(dlg->List().GetSelectedCount(), 3);

  {
    host_qt::ScriptedMessageBoxResponder boxes;
    boxes.Answer(host::IDCANCEL);
    dlg->FindMenuCommand(modulewindow::kCmdDeleteAntenna)->trigger();
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "選択したアンテナを削除します。\nよろしいですか？");
    EXPECT_EQ(boxes.Boxes()[0].flags, host::MB_OKCANCEL | host::MB_ICONQUESTION);
    EXPECT_EQ(dlg->State().AntennaCount(), 10) << "cancelled: nothing deleted";
  }
  host_qt::ScriptedMessageBoxResponder boxes;
  boxes.Answer(host::IDOK);
  dlg->FindMenuCommand(modulewindow::kCmdDeleteAntenna)->trigger();
  const Names rest = {"N00", "N01", "N03", "N04", "N06", "N08", "N09"};
  EXPECT_EQ(TableNames(dlg), rest);
  EXPECT_EQ(Column(dlg, 1), rest) << "refilled in table order";
  EXPECT_EQ(dlg->List().GetSelectedCount(), 0);
  EXPECT_NE(dlg->State().dirty & model::kDirtyAntennas, 0u);
  int column = 0;
  int flag = 0;
  dlg->List().GetColumnSortState(&column, &flag);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(ws.Reloaded().AntennaCount(), 10) << "the deletion does not write the store";
}

TEST_F(ListViewTest, TheContextMenuOnlyWithASelection) {
  modulewindow::CMainDlg* dlg = OpenWith({testsupport::MakeAntenna(1, "A-1", "A")});
  ASSERT_NE(dlg, nullptr);
  QTreeWidget* tree = dlg->List().Widget();
  const auto visibleMenus = [dlg] {
    int n = 0;
    for (QMenu* m : dlg->Window()->findChildren<QMenu*>())
      if (m->isVisible() && m->parent() == static_cast<QObject*>(dlg->Window())) ++n;
    return n;
  };
  emit tree->customContextMenuRequested(QPoint(5, 5));
  Flush();
  EXPECT_EQ(visibleMenus(), 0);
  dlg->List().SetItemSelected(0, true);
  emit tree->customContextMenuRequested(QPoint(5, 5));
  Flush();
  QMenu* shown = nullptr;
  for (QMenu* m : dlg->Window()->findChildren<QMenu*>())
    if (m->isVisible() && m->parent() == static_cast<QObject*>(dlg->Window())) shown = m;
  ASSERT_NE(shown, nullptr);
  Names items;
  for (QAction* a : shown->actions()) {
    items.push_back(a->isSeparator() ? "-" : a->text().toStdString());
    if (!a->isSeparator()) {
      EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    }
  }
  EXPECT_EQ(items, (Names{"アンテナ情報", "-", "アンテナ削除"}));
  shown->close();
  Flush();
}

TEST_F(ListViewTest, ADoubleClickOpensTheInformationOfThatRow) {
  modulewindow::CMainDlg* dlg =
      OpenWith({testsupport::MakeAntenna(1, "A-1", "A"), testsupport::MakeAntenna(2, "B-2", "B")});
  ASSERT_NE(dlg, nullptr);
  ClickColumn(dlg, 1);
  ClickColumn(dlg, 1);  // B-2 now in row 0
  Names shown;
  host_qt::ScopedModalHook hook([&](host_qt::CZfxDialog& d) {
    shown.push_back(d.GetDlgItemText(modulewindow::kInfoRinexName));
  });
  QTreeWidget* tree = dlg->List().Widget();
  emit tree->itemDoubleClicked(tree->topLevelItem(0), 2);  // not selected
  EXPECT_EQ(shown, Names{"B-2"});
}

struct RestoreFailure {
  const char* name;
  bool bPristine;  // a pristine store to restore from exists
};

// A restore that failed used to leave the window with the pristine tables it had read (or none),
// which the store did not hold.
TEST_F(ListViewTest, AFailedRestoreNamesTheStoreAndKeepsTheTablesAsLoaded) {
  const RestoreFailure cases[] = {{"no pristine store", false},
                                  {"the save cannot write the store", true}};
  for (const RestoreFailure& c : cases) {
    testsupport::Workspace other;
    other.AddVendor();
    other.HostSettings(true, "");
    other.Open({testsupport::MakeAntenna(9, "PRISTINE", "P")}, {}, {});
    modulewindow::CMainDlg* dlg = OpenWith(
        {testsupport::MakeAntenna(1, "B-2", "B"), testsupport::MakeAntenna(2, "A-1", "A")});
    ASSERT_NE(dlg, nullptr) << c.name;
    std::error_code ec;
    std::filesystem::remove(ws.Pristine(), ec);
    if (c.bPristine) {
      std::filesystem::create_directories(std::filesystem::path(ws.Pristine()).parent_path());
      std::filesystem::copy_file(other.Working(), ws.Pristine());
    }
    ClickColumn(dlg, 1);
    ClickColumn(dlg, 1);
    const std::string before = Bytes(ws.Working());
    const Names table = TableNames(dlg);

    host_qt::ScriptedMessageBoxResponder boxes;
    boxes.Answer(host::IDOK);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    if (c.bPristine) {
      rlimit tiny = saved;
      tiny.rlim_cur = 1;
      setrlimit(RLIMIT_FSIZE, &tiny);
    }
    dlg->OnCommand(modulewindow::kCmdRestore);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(boxes.Boxes().size(), 2u) << c.name;
    const auto& failure = boxes.Boxes()[1];
    EXPECT_EQ(failure.flags, host::MB_OK | host::MB_ICONSTOP) << c.name;
    const std::string store = c.bPristine ? ws.Working() : ws.Pristine();
    EXPECT_NE(failure.text.find(store), std::string::npos) << c.name << ": " << failure.text;
    EXPECT_EQ(TableNames(dlg), table) << c.name;
    EXPECT_EQ(Column(dlg, 1), table) << c.name << ": the rows in table order";
    EXPECT_FALSE(dlg->State().loadFailed) << c.name;
    EXPECT_EQ(Bytes(ws.Working()), before) << c.name;
    dlg->DestroyWindow();
    Flush();
    frame.reset();
    app.reset();
    Flush();
  }
}

}  // namespace
}  // namespace modulewindowtest
