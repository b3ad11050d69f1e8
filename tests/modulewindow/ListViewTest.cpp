// The antenna list of the main window: its columns, its model and sort proxy under Qt's model
// tester, the column-click sort on the stored bytes and its mark, the numbered fixed column that
// stays in sight, the deletion of the selected rows' records, the context menu, the double
// click, and a failed restore that leaves the tables as they were loaded.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "HostFixture.h"
#include "model/FixedText.h"
#include "modulewindow/AntDispDlg.h"
#include "modulewindow/AntennaSortProxy.h"
#include "modulewindow/AntennaTableModel.h"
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

// Qt's model tester on the list's model and its sort proxy for as long as it lives; what the
// testers find wrong is collected (they report through Qt's warnings).
class ModelCheck {
 public:
  // The collection starts before the testers, which check the models as they are made.
  explicit ModelCheck(modulewindow::AntennaListView& list)
      : previous_((Failures().clear(), qInstallMessageHandler(&ModelCheck::Collect))),
        source_(list.Model(), QAbstractItemModelTester::FailureReportingMode::Warning),
        proxy_(list.Proxy(), QAbstractItemModelTester::FailureReportingMode::Warning) {}
  ~ModelCheck() { qInstallMessageHandler(previous_); }
  ModelCheck(const ModelCheck&) = delete;
  ModelCheck& operator=(const ModelCheck&) = delete;

  static std::vector<std::string>& Failures() {
    static std::vector<std::string> failures;
    return failures;
  }

 private:
  static void Collect(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (std::string_view(context.category != nullptr ? context.category : "").find("modeltest") !=
            std::string_view::npos ||
        message.contains(QStringLiteral("FAIL!")))
      Failures().push_back(message.toStdString());
  }

  QtMessageHandler previous_;
  QAbstractItemModelTester source_;
  QAbstractItemModelTester proxy_;
};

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
  // A press and release of the mouse on the header of column, as a user clicks it (scrolled
  // into sight first); on the list's own header or on the fixed column's view over it.
  static void ClickHeader(QTreeView* view, int column) {
    QHeaderView* header = view->header();
    const int width = header->viewport()->width();
    const int size = std::min(header->sectionSize(column), width);
    if (header->sectionViewportPosition(column) < 0 ||
        header->sectionViewportPosition(column) + size > width)
      view->horizontalScrollBar()->setValue(header->sectionPosition(column) + size - width);
    const QPoint at(header->sectionViewportPosition(column) + size / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }
  // The column and order the header marks, or -1.
  static std::pair<int, Qt::SortOrder> Mark(QTreeView* view) {
    QHeaderView* header = view->header();
    if (!header->isSortIndicatorShown() || header->sortIndicatorSection() < 0)
      return {-1, Qt::AscendingOrder};
    return {header->sortIndicatorSection(), header->sortIndicatorOrder()};
  }
};

TEST_F(ListViewTest, TheColumnsRowsAndFillInTableOrder) {
  modulewindow::CMainDlg* dlg = OpenWith({testsupport::MakeAntenna(1, "B-2", "B", "Zeta"),
                                          testsupport::MakeAntenna(2, "A-1", "A", "Alpha")});
  ASSERT_NE(dlg, nullptr);
  modulewindow::AntennaListView& list = dlg->List();
  ASSERT_EQ(list.GetColumnCount(), 5);
  const Names titles = {"No", "アンテナ名", "アンテナ名(詳細)", "製造者", "PCV Ver."};
  for (int c = 0; c < 5; ++c)
    EXPECT_EQ(list.Widget()->model()->headerData(c, Qt::Horizontal).toString().toStdString(),
              titles[static_cast<size_t>(c)]);
  EXPECT_EQ(list.GetFixColumn(), 0);
  EXPECT_EQ(list.GetIdxColumn(), 1);
  EXPECT_EQ(list.Widget()->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(list.Widget()->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(Column(dlg, 1), (Names{"A-1", "B-2"}));  // sorted by name at the opening
  EXPECT_EQ(Column(dlg, 0), (Names{"1", "2"}));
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
  dlg->Window()->resize(500, 300);  // narrower than the columns: the list scrolls sideways
  Flush();
  for (const ClickStep& s : steps) {
    // Real clicks: the header used to move the mark to the "No" column by itself.
    ClickHeader(dlg->List().Widget(), s.column);
    if (s.column == 0) ClickHeader(dlg->List().FixedColumnView(), 0);
    EXPECT_EQ(Column(dlg, 1), s.rows) << s.name;
    int column = 0;
    int flag = 0;
    dlg->List().GetColumnSortState(&column, &flag);
    EXPECT_EQ(column, s.sortColumn) << s.name;
    EXPECT_EQ(flag, s.sortFlag) << s.name;
    const auto mark = Mark(dlg->List().Widget());
    EXPECT_EQ(mark.first, s.sortColumn) << s.name << ": the mark shows the order of the rows";
    if (s.sortColumn >= 0) {
      EXPECT_EQ(mark.second, s.sortFlag == 0 ? Qt::AscendingOrder : Qt::DescendingOrder) << s.name;
    }
    EXPECT_EQ(Mark(dlg->List().FixedColumnView()).first, -1) << s.name;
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

// Qt's model tester follows the model and its proxy while the list is filled, sorted both
// ways, refilled and rows are deleted; the rows stay numbered by their shown place.
TEST_F(ListViewTest, TheModelPassesQtsModelTesterThroughFillSortRefillAndDeletion) {
  std::vector<model::AntennaRecord> antennas;
  for (int i = 0; i < 12; ++i) {
    std::string name = "N";
    name.append(std::to_string((i * 5) % 12 + 10));
    std::string maker = "M";
    maker.append(std::to_string(i % 3));
    antennas.push_back(testsupport::MakeAntenna(i + 1, name, name, maker));
  }
  modulewindow::CMainDlg* dlg = OpenWith(antennas);
  ASSERT_NE(dlg, nullptr);
  modulewindow::AntennaListView& list = dlg->List();
  const auto numbered = [&] {
    for (int row = 0; row < list.GetItemCount(); ++row)
      if (list.GetItemText(row, 0) != std::to_string(row + 1)) return false;
    return true;
  };
  ModelCheck check(list);
  EXPECT_EQ(ModelCheck::Failures(), std::vector<std::string>{}) << "as filled at the opening";
  const struct {
    const char* name;
    std::function<void()> step;
    int rows;
  } steps[] = {
      {"a column sort", [&] { ClickColumn(dlg, 3); }, 12},
      {"the same column descending", [&] { ClickColumn(dlg, 3); }, 12},
      {"a refill", [&] { dlg->FillAntennaList(); }, 12},
      {"another column", [&] { ClickColumn(dlg, 1); }, 12},
      {"deletion of sorted rows",
       [&] {
         list.SetItemSelected(0, true);
         list.SetItemSelected(4, true);
         dlg->DeleteSelectedAntennas();
       },
       10},
      {"a sort after the deletion", [&] { ClickColumn(dlg, 2); }, 10},
      {"the table emptied",
       [&] {
         for (int row = 0; row < list.GetItemCount(); ++row) list.SetItemSelected(row, true);
         dlg->DeleteSelectedAntennas();
       },
       0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.step();
    Flush();
    EXPECT_EQ(list.GetItemCount(), step.rows);
    EXPECT_EQ(list.Model()->rowCount(), step.rows);
    EXPECT_TRUE(numbered());
    EXPECT_EQ(ModelCheck::Failures(), std::vector<std::string>{});
  }
}

// The "No" column used to be empty and to scroll out of sight with the others.
TEST_F(ListViewTest, TheNoColumnNumbersTheRowsAndStaysInSightWhenScrolledSideways) {
  std::vector<model::AntennaRecord> antennas;
  for (int i = 0; i < 40; ++i) {
    std::string name = "A";
    name.append(std::to_string(100 + i));
    antennas.push_back(testsupport::MakeAntenna(i + 1, name, name));
  }
  modulewindow::CMainDlg* dlg = OpenWith(antennas);
  ASSERT_NE(dlg, nullptr);
  modulewindow::AntennaListView& list = dlg->List();
  dlg->Window()->resize(420, 260);
  Flush();
  QTreeView* view = list.Widget();
  QTreeView* fixed = list.FixedColumnView();
  ASSERT_NE(fixed, nullptr);
  ClickColumn(dlg, 1);
  ClickColumn(dlg, 1);  // descending: the numbers follow the shown order
  EXPECT_EQ(list.GetItemText(0, 1), "A139");
  EXPECT_EQ(list.GetItemText(0, 0), "1");
  EXPECT_EQ(list.GetItemText(39, 0), "40");

  const int width = list.GetColumnWidth(0);
  const QRect strip(view->frameWidth(), view->frameWidth(), width,
                    view->header()->height() + view->viewport()->height());
  const QImage unscrolled = view->grab(strip).toImage();
  view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
  view->verticalScrollBar()->setValue(10);
  Flush();
  ASSERT_GT(view->header()->offset(), width) << "the list's own column 0 is out of sight";
  EXPECT_TRUE(fixed->isVisible());
  EXPECT_EQ(fixed->geometry(), strip);
  EXPECT_EQ(fixed->verticalScrollBar()->value(), view->verticalScrollBar()->value());
  // The numbers stand beside their rows.
  for (const int row : {10, 12, 15}) {
    const QRect number = fixed->visualRect(fixed->model()->index(row, 0));
    const QRect name = view->visualRect(view->model()->index(row, 1));
    EXPECT_TRUE(fixed->viewport()->rect().intersects(number)) << "row " << row;
    EXPECT_EQ(number.top(), name.top()) << "row " << row;
  }
  view->verticalScrollBar()->setValue(0);
  Flush();
  // Scrolled all the way to the right, the list shows the same numbered column at its left.
  EXPECT_EQ(view->grab(strip).toImage(), unscrolled);
}

// Qt's header marks an ascending order with ▼; the host's lists mark it with ▲.
TEST_F(ListViewTest, TheSortMarkPointsUpForAscendingAndDownForDescending) {
  modulewindow::CMainDlg* dlg =
      OpenWith({testsupport::MakeAntenna(1, "B-2", "B"), testsupport::MakeAntenna(2, "A-1", "A")});
  ASSERT_NE(dlg, nullptr);
  QHeaderView* header = dlg->List().Widget()->header();
  const auto picture = [&] {
    Flush();
    return header
        ->grab(
            QRect(header->sectionViewportPosition(1), 0, header->sectionSize(1), header->height()))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  ClickColumn(dlg, 1);
  const QImage ascending = picture();
  ClickColumn(dlg, 1);
  const QImage descending = picture();
  ASSERT_EQ(ascending.size(), descending.size());
  // The mark's pixels: where the two pictures differ, the darker one's. A ▲ has more of them
  // in its lower half, a ▼ in its upper half.
  QRect box;
  for (int y = 0; y < ascending.height(); ++y)
    for (int x = 0; x < ascending.width(); ++x)
      if (ascending.pixel(x, y) != descending.pixel(x, y)) box |= QRect(x, y, 1, 1);
  ASSERT_FALSE(box.isEmpty()) << "the two orders are marked alike";
  const auto inkBelowMiddle = [&](const QImage& mine, const QImage& other) {
    int upper = 0;
    int lower = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x)
        if (qGray(mine.pixel(x, y)) < qGray(other.pixel(x, y)))
          (2 * (y - box.top()) < box.height() ? upper : lower) += 1;
    return lower - upper;
  };
  EXPECT_GT(inkBelowMiddle(ascending, descending), 0) << "ascending is marked ▲";
  EXPECT_LT(inkBelowMiddle(descending, ascending), 0) << "descending is marked ▼";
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
    modulewindow::AntennaListView& list = dlg->List();
    // A row whose record the table no longer holds (it shrank under the list) sorts last in
    // either direction.
    dlg->State().antennas.pop_back();
    const struct {
      const char* name;
      int column;
      int flag;  // the direction the click gives
    } clicks[] = {{"manufacturer ascending", 3, 0}, {"manufacturer descending", 3, 1},
                  {"name ascending", 1, 0},         {"manufacturer again", 3, 0},
                  {"detail name ascending", 2, 0},  {"detail name descending", 2, 1}};
    for (const auto& c : clicks) {
      // The rows as the records' places in the table (-1: no record), which a failure prints
      // readably.
      std::vector<int> expected;
      for (int row = 0; row < list.GetItemCount(); ++row)
        expected.push_back(dlg->GetRecordIndex(row));
      std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        return dlg->CompareListItems(a, b, c.column, c.flag) < 0;
      });
      ClickColumn(dlg, c.column);
      int column = 0;
      int flag = 0;
      list.GetColumnSortState(&column, &flag);
      ASSERT_EQ(flag, c.flag) << set.name << ", " << c.name;
      ASSERT_EQ(dlg->GetRecordIndex(list.GetItemCount() - 1), -1) << set.name << ", " << c.name;
      std::vector<int> rows;
      for (int row = 0; row < list.GetItemCount(); ++row) rows.push_back(dlg->GetRecordIndex(row));
      EXPECT_EQ(rows, expected) << set.name << ", " << c.name;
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
  // The mark used to stay on the descending name column over rows in table order.
  int column = 0;
  int flag = 0;
  dlg->List().GetColumnSortState(&column, &flag);
  EXPECT_EQ(column, -1);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(Mark(dlg->List().Widget()).first, -1);
  EXPECT_EQ(Column(dlg, 0), (Names{"1", "2", "3", "4", "5", "6", "7"}));
  EXPECT_EQ(ws.Reloaded().AntennaCount(), 10) << "the deletion does not write the store";
}

TEST_F(ListViewTest, TheContextMenuOnlyWithASelection) {
  modulewindow::CMainDlg* dlg = OpenWith({testsupport::MakeAntenna(1, "A-1", "A")});
  ASSERT_NE(dlg, nullptr);
  QTreeView* tree = dlg->List().Widget();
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
  QTreeView* tree = dlg->List().Widget();
  emit tree->doubleClicked(tree->model()->index(0, 2));  // not selected
  EXPECT_EQ(shown, Names{"B-2"});
  QTreeView* fixed = dlg->List().FixedColumnView();
  emit fixed->doubleClicked(fixed->model()->index(1, 0));  // on the row number
  EXPECT_EQ(shown, (Names{"B-2", "A-1"}));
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
