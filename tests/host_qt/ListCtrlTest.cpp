// The report list: columns from width samples, item data, several rows selected, sorting
// through a comparator, the sort state and the notifications to the dialog.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>
#include <functional>

#include "host_qt/GpsListCtrl.h"
#include "host_qt/ZfxDialog.h"
#include "tests/host_qt/TestDialogs.h"

namespace {

using namespace testdialogs;

// Puts a three-column list into a dialog and checks what its calls leave both in the list and in
// the QTreeWidget below it. Create has to come first in each test, because OnInitDialog attaches
// the list and adds the columns; rows follow after that. The rows usually carry a pointer into
// kRows as item data, and Names and the comparators follow that pointer to tell which row ended up
// where. What the list reports to its dialog gathers in m_notes in the order it arrives.
// DestroyWindow closes each test.
class ListDialog : public host_qt::CZfxDialog {
 public:
  ListDialog(const host_qt::CResources* res) : CZfxDialog(kMenuDialog, nullptr, res) {}
  host_qt::CGpsListCtrl m_list;
  std::vector<std::pair<int, host_qt::ListNotify>> m_notes;
  int OnInitDialog() override {
    CZfxDialog::OnInitDialog();
    m_list.Attach(this, kList);
    m_list.AddColumn(host_qt::kColumnCenter, "No", "No", "", 0);
    // The arguments after the alignment are a width sample, the heading, its tooltip and the
    // column kind. The sample is never displayed: twenty W's give this column its width while the
    // heading reads アンテナ名.
    m_list.AddColumn(host_qt::kColumnLeft, "WWWWWWWWWWWWWWWWWWWW", "アンテナ名", "RINEX", 0);
    m_list.AddColumn(host_qt::kColumnRight, "0000.0000", "高さ", "", 1);
    m_list.AddColumnEnd(1, 1);
    m_list.SetFixColumn(0);
    m_list.SetIdxColumn(1);
    return 1;
  }
  // Keeps a copy together with the control id, so that a test can look at the notifications long
  // after the event that sent them.
  void OnListNotify(int id, const host_qt::ListNotify& n) override { m_notes.emplace_back(id, n); }
};

struct Row {
  const char* name;
  const char* height;
};
// The order is neither ascending nor descending by name, so a sort that does nothing is noticed in
// both directions. The array has static storage, which keeps the pointers stored as item data
// valid for the whole run.
const Row kRows[] = {{"TRM41249.00", "0.1"}, {"AOAD/M_T", "0.3"}, {"LEIAT504", "0.2"}};

// Starts from an empty list each time, so a test may call it again to get back the order of kRows
// with nothing selected.
void Fill(ListDialog& dlg) {
  dlg.m_list.DeleteAllItems();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(dlg.m_list.InsertItem(i, ""), i);
    // Item data is a plain integer as wide as a pointer; the readers cast it back to a Row.
    dlg.m_list.SetItemData(i, reinterpret_cast<std::uintptr_t>(&kRows[i]));
    dlg.m_list.SetItemText(i, 1, kRows[i].name);
    dlg.m_list.SetItemText(i, 2, kRows[i].height);
  }
}

// Goes by the item data and not by the texts, so it shows whether the data moved with its row.
// Every row must carry a pointer to a Row, since the result is dereferenced unchecked.
std::vector<std::string> Names(const host_qt::CGpsListCtrl& list) {
  std::vector<std::string> names;
  for (int i = 0; i < list.GetItemCount(); ++i)
    names.push_back(reinterpret_cast<const Row*>(list.GetItemData(i))->name);
  return names;
}

TEST(GpsListCtrl, ColumnsAreSizedToTheirSamples) {
  const host_qt::CResources res = MakeResources();
  ListDialog dlg(&res);
  ASSERT_EQ(dlg.Create(0, 1), 1);
  QTreeWidget* tree = dlg.m_list.Widget();
  ASSERT_NE(tree, nullptr);
  ASSERT_EQ(dlg.m_list.GetColumnCount(), 3);
  const QFontMetrics fm(tree->font());
  // At least, not exactly: the column may add a margin to the text width of its sample.
  EXPECT_GE(dlg.m_list.GetColumnWidth(1), fm.horizontalAdvance("WWWWWWWWWWWWWWWWWWWW"));
  EXPECT_GT(dlg.m_list.GetColumnWidth(1), dlg.m_list.GetColumnWidth(2));
  EXPECT_EQ(tree->headerItem()->text(1).toStdString(), "アンテナ名");
  EXPECT_EQ(tree->headerItem()->toolTip(1).toStdString(), "RINEX");
  EXPECT_EQ(dlg.m_list.GetColumnKind(2), 1);
  EXPECT_EQ(dlg.m_list.GetFixColumn(), 0);
  EXPECT_EQ(dlg.m_list.GetIdxColumn(), 1);
  Fill(dlg);
  // An alignment is a set of flags that may hold a vertical part too, so the horizontal flag is
  // tested alone.
  EXPECT_TRUE(tree->topLevelItem(0)->textAlignment(2) & Qt::AlignRight);
  EXPECT_TRUE(tree->topLevelItem(0)->textAlignment(0) & Qt::AlignHCenter);
  // Set when three rows exist already: row 0 must take the height at once, and row 3, inserted
  // next, must get it as well.
  dlg.m_list.SetRowHeight(16);
  dlg.m_list.InsertItem(3, "");
  EXPECT_EQ(dlg.m_list.GetRowHeight(0), 16);
  EXPECT_EQ(dlg.m_list.GetRowHeight(3), 16) << "a row inserted later";
  // The rows used to shrink to the font's height once column 0 was scrolled out of view.
  tree->resize(dlg.m_list.GetColumnWidth(2) + 40, 200);
  // The tree is now only 40 pixels wider than column 2, too narrow for the wide column 1, so the
  // bar has room to move and its maximum pushes column 0 out on the left.
  tree->horizontalScrollBar()->setValue(tree->horizontalScrollBar()->maximum());
  // Without this the height check below could pass with column 0 still in view and prove nothing.
  ASSERT_GT(tree->header()->offset(), dlg.m_list.GetColumnWidth(0)) << "column 0 out of view";
  Fill(dlg);
  EXPECT_EQ(dlg.m_list.GetRowHeight(0), 16) << "rows filled with column 0 out of view";
  // The rows are in place already, so the new alignment has to reach existing items and not just
  // later ones.
  dlg.m_list.SetColumnAlignment(0, host_qt::kColumnLeft);
  EXPECT_TRUE(tree->topLevelItem(0)->textAlignment(0) & Qt::AlignLeft);
  dlg.DestroyWindow();
}

TEST(GpsListCtrl, SortsRowsThroughTheComparatorKeepingDataAndSelection) {
  const host_qt::CResources res = MakeResources();
  ListDialog dlg(&res);
  ASSERT_EQ(dlg.Create(0, 1), 1);
  Fill(dlg);
  // Rows 0 and 2 are TRM41249.00 and LEIAT504; the checks after each sort look for these two
  // names, wherever they stand.
  dlg.m_list.SetItemSelected(0, true);
  dlg.m_list.SetItemSelected(2, true);
  EXPECT_EQ(dlg.m_list.GetSelectedCount(), 2);
  // Makes a comparator for a direction. AOAD/M_T against TRM41249.00 compares negative and goes
  // first with flag 0; with flag 1 the sign is turned and TRM41249.00 goes first.
  const auto byName = [](int flag) {
    return [flag](std::uintptr_t a, std::uintptr_t b) {
      const int c = std::string(reinterpret_cast<const Row*>(a)->name)
                        .compare(reinterpret_cast<const Row*>(b)->name);
      return flag == 0 ? c : -c;
    };
  };
  const struct {
    const char* name;
    int flag;
    std::vector<std::string> order;
  } cases[] = {{"ascending", 0, {"AOAD/M_T", "LEIAT504", "TRM41249.00"}},
               {"descending", 1, {"TRM41249.00", "LEIAT504", "AOAD/M_T"}}};
  // There is no new Fill between the cases: the descending sort starts from the ascending result,
  // so data and selection must survive two sorts in a row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Recording the sort state and moving the rows are separate calls, so the same flag goes to
    // both to keep them in step.
    dlg.m_list.SetColumnSortState(1, c.flag);
    dlg.m_list.SortItems(byName(c.flag));
    EXPECT_EQ(Names(dlg.m_list), c.order);
    // -2 is neither a column nor the -1 that stands for no sort, so a call that writes nothing is
    // noticed.
    int column = -2, flag = -2;
    dlg.m_list.GetColumnSortState(&column, &flag);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(flag, c.flag);
    // The texts and the selection moved with their rows.
    std::vector<std::string> selected;
    for (int row : dlg.m_list.GetSelectedRows()) selected.push_back(dlg.m_list.GetItemText(row, 1));
    // The selected rows are 1 and 2 after the ascending sort and 0 and 1 after the descending one,
    // which lists the names in opposite orders; sorting them allows one expectation for both.
    std::sort(selected.begin(), selected.end());
    EXPECT_EQ(selected, (std::vector<std::string>{"LEIAT504", "TRM41249.00"}));
  }
  EXPECT_TRUE(dlg.m_list.DeleteItem(0));
  EXPECT_EQ(dlg.m_list.GetItemCount(), 2);
  dlg.DestroyWindow();
}

// Rows appended while repainting is off wait outside the list widget; each step checks that
// the calls see them as rows all the same.
TEST(GpsListCtrl, RowsAppendedWhileRedrawIsOffAreRowsAllAlong) {
  const host_qt::CResources res = MakeResources();
  ListDialog dlg(&res);
  ASSERT_EQ(dlg.Create(0, 1), 1);
  host_qt::CGpsListCtrl& list = dlg.m_list;
  // Leaves repainting off on return, so that the step of each case meets rows that are still
  // waiting.
  const auto appendThree = [&] {
    list.SetRedraw(false);
    list.DeleteAllItems();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(list.InsertItem(i, ""), i);
      EXPECT_TRUE(list.SetItemData(i, reinterpret_cast<std::uintptr_t>(&kRows[i])));
      EXPECT_TRUE(list.SetItemText(i, 1, kRows[i].name));
    }
  };
  const struct {
    const char* name;
    std::function<void()> step;
    std::vector<std::string> names;  // the rows' item data, by name, after the step
    std::vector<int> selected;
  } cases[] = {
      {"appended rows are counted and read back",
       [] {},
       {"TRM41249.00", "AOAD/M_T", "LEIAT504"},
       {}},
      {"a row put in before them",
       [&] {
         // Index 1 lies between waiting rows: TRM41249.00 stays first and the other two move down
         // by one. The new row shares its item data with the last, so equal data must not merge
         // rows.
         list.InsertItem(1, "");
         list.SetItemData(1, reinterpret_cast<std::uintptr_t>(&kRows[2]));
         list.SetItemText(1, 1, kRows[2].name);
       },
       {"TRM41249.00", "LEIAT504", "AOAD/M_T", "LEIAT504"},
       {}},
      {"one of them selected",
       [&] { list.SetItemSelected(2, true); },
       {"TRM41249.00", "AOAD/M_T", "LEIAT504"},
       {2}},
      {"one of them deleted",
       [&] { EXPECT_TRUE(list.DeleteItem(0)); },
       {"AOAD/M_T", "LEIAT504"},
       {}},
      {"sorted before repainting is back",
       [&] {
         // The sort has to work on waiting rows; AOAD/M_T moves from row 1 to row 0 and
         // TRM41249.00 from row 0 to row 2.
         list.SortItems([](std::uintptr_t a, std::uintptr_t b) {
           return std::string(reinterpret_cast<const Row*>(a)->name)
               .compare(reinterpret_cast<const Row*>(b)->name);
         });
       },
       {"AOAD/M_T", "LEIAT504", "TRM41249.00"},
       {}},
      {"all deleted", [&] { list.DeleteAllItems(); }, {}, {}},
      {"repainting back",
       [&] { list.SetRedraw(true); },
       {"TRM41249.00", "AOAD/M_T", "LEIAT504"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    appendThree();
    c.step();
    // The list is read before Widget() is called, because that call brings the waiting rows into
    // the tree and these checks would then no longer see them waiting.
    EXPECT_EQ(Names(list), c.names);
    EXPECT_EQ(list.GetSelectedRows(), c.selected);
    for (int row = 0; row < list.GetItemCount(); ++row)
      EXPECT_EQ(list.GetItemText(row, 1), reinterpret_cast<const Row*>(list.GetItemData(row))->name)
          << "row " << row;
    // The widget itself holds every row as soon as it is asked for.
    QTreeWidget* tree = list.Widget();
    ASSERT_EQ(tree->topLevelItemCount(), static_cast<int>(c.names.size()));
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
      EXPECT_EQ(tree->topLevelItem(row)->text(1).toStdString(), list.GetItemText(row, 1));
      // No text was set in column 2 here, yet its cells must have the column's alignment once the
      // rows are in the tree.
      EXPECT_TRUE(tree->topLevelItem(row)->textAlignment(2) & Qt::AlignRight) << "row " << row;
    }
    // The names are compared again to show that no row is added twice or lost when repainting
    // returns. In the last case this is the second such call in a row.
    list.SetRedraw(true);
    EXPECT_EQ(Names(list), c.names) << "once repainting is back";
  }
  dlg.DestroyWindow();
}

// A text set on a row that was filled while repainting was off must still reach the view,
// whichever text the row held before.
TEST(GpsListCtrl, ATextChangedAfterTheFillReachesTheView) {
  const host_qt::CResources res = MakeResources();
  ListDialog dlg(&res);
  ASSERT_EQ(dlg.Create(0, 1), 1);
  host_qt::CGpsListCtrl& list = dlg.m_list;
  const struct {
    const char* name;
    const char* text;
    bool bChanges;  // a text other than the one the view shows already
  } cases[] = {{"another text", "NEW", true},
               {"the same text again", "AOAD/M_T", false},
               {"empty", "", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list.SetRedraw(false);
    list.DeleteAllItems();
    list.InsertItem(0, "");
    list.SetItemText(0, 1, "AOAD/M_T");
    list.SetRedraw(true);
    QTreeWidget* tree = list.Widget();
    // Created after the fill, so that it counts only signals caused by the change and not those of
    // the rows arriving.
    QSignalSpy changed(tree->model(), &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(list.SetItemText(0, 1, c.text));
    EXPECT_EQ(list.GetItemText(0, 1), c.text);
    EXPECT_EQ(tree->topLevelItem(0)->text(1).toStdString(), c.text);
    // Reads through the model, the way the view gets its text, besides the item itself.
    EXPECT_EQ(tree->model()->index(0, 1).data().toString().toStdString(), c.text);
    // For an unchanged text a signal is neither required nor forbidden.
    if (c.bChanges) {
      EXPECT_GE(changed.count(), 1) << "the view is told";
    }
    // Differs from the text of each case, so it is a real second change, also on a row just
    // emptied.
    EXPECT_TRUE(list.SetItemText(0, 1, "LAST"));
    EXPECT_EQ(tree->topLevelItem(0)->text(1).toStdString(), "LAST");
  }
  dlg.DestroyWindow();
}

TEST(GpsListCtrl, ReorderItemsTakesOnlyAnOrderOfEveryRow) {
  const host_qt::CResources res = MakeResources();
  ListDialog dlg(&res);
  ASSERT_EQ(dlg.Create(0, 1), 1);
  const struct {
    const char* name;
    // Position is the new row, value the old one: {2, 0, 1} puts old row 2, LEIAT504, first, then
    // old rows 0 and 1.
    std::vector<int> order;
    bool bTaken;
    std::vector<std::string> names;
  } cases[] = {
      {"a permutation", {2, 0, 1}, true, {"LEIAT504", "TRM41249.00", "AOAD/M_T"}},
      {"unchanged", {0, 1, 2}, true, {"TRM41249.00", "AOAD/M_T", "LEIAT504"}},
      {"a row twice", {0, 0, 1}, false, {"TRM41249.00", "AOAD/M_T", "LEIAT504"}},
      {"a row missing", {0, 1}, false, {"TRM41249.00", "AOAD/M_T", "LEIAT504"}},
      {"a row too many", {0, 1, 2, 3}, false, {"TRM41249.00", "AOAD/M_T", "LEIAT504"}},
      {"no such row", {0, 1, -1}, false, {"TRM41249.00", "AOAD/M_T", "LEIAT504"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(dlg);
    dlg.m_list.SetItemSelected(2, true);  // LEIAT504
    // An order that is refused must leave rows and selection as they were. {0, 0, 1} and {0, 1,
    // -1} have the right length, so counting the entries is not enough to refuse them.
    EXPECT_EQ(dlg.m_list.ReorderItems(c.order), c.bTaken);
    EXPECT_EQ(Names(dlg.m_list), c.names);
    // Asserted, because the next line takes the first element.
    ASSERT_EQ(dlg.m_list.GetSelectedRows().size(), 1u);
    EXPECT_EQ(dlg.m_list.GetItemText(dlg.m_list.GetSelectedRows()[0], 1), "LEIAT504");
  }
  dlg.DestroyWindow();
}

TEST(GpsListCtrl, ClicksReachTheDialogAsNotifications) {
  const host_qt::CResources res = MakeResources();
  ListDialog dlg(&res);
  ASSERT_EQ(dlg.Create(0, 1), 1);
  Fill(dlg);
  QTreeWidget* tree = dlg.m_list.Widget();
  // Start values other than the expected -1 and 0, so the call must really write both.
  int column = 0, flag = 1;
  dlg.m_list.GetColumnSortState(&column, &flag);
  EXPECT_EQ(column, -1) << "no sort before the first";
  EXPECT_EQ(flag, 0);

  // The header's signal is raised directly, which needs no position inside the heading.
  Q_EMIT tree->header()->sectionClicked(2);
  const QRect second = tree->visualItemRect(tree->topLevelItem(1));
  // A double click is a press and release followed by the double-click press.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, second.center());
  Q_EMIT tree->customContextMenuRequested(second.center());
  // Two pixels above the lower edge of the viewport, below the last of the three rows.
  Q_EMIT tree->customContextMenuRequested(QPoint(5, tree->viewport()->height() - 2));

  // One column click, one double click and two right clicks; the single click before the double
  // click sends nothing.
  ASSERT_EQ(dlg.m_notes.size(), 4u) << "second row at " << second.y();
  const auto& n = dlg.m_notes;
  EXPECT_EQ(n[0].first, kList);
  EXPECT_EQ(n[0].second.m_code, host_qt::ListNotify::kColumnClick);
  EXPECT_EQ(n[0].second.m_nSubItem, 2);
  EXPECT_EQ(n[1].second.m_code, host_qt::ListNotify::kDoubleClick);
  EXPECT_EQ(n[1].second.m_nItem, 1);
  EXPECT_EQ(n[n.size() - 2].second.m_code, host_qt::ListNotify::kRightClick);
  EXPECT_EQ(n[n.size() - 2].second.m_nItem, 1);
  EXPECT_EQ(n.back().second.m_nItem, -1) << "a click beside the rows names none";

  // Several rows are selected with Ctrl-clicks.
  tree->clearSelection();
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                    tree->visualItemRect(tree->topLevelItem(0)).center());
  // The plain click before selects row 0 alone; Ctrl adds row 2 and leaves row 1 out.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                    tree->visualItemRect(tree->topLevelItem(2)).center());
  EXPECT_EQ(dlg.m_list.GetSelectedRows(), (std::vector<int>{0, 2}));
  dlg.DestroyWindow();
}

}  // namespace
