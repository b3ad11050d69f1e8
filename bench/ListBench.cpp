// The main window's antenna list on large tables: a refill of all rows followed by a
// column-click sort, on the real list control of the real window (offscreen).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>
#include <memory>
#include <string>
#include <vector>

#include "host/HelpTopic.h"
#include "host_qt/CmdData.h"
#include "host_qt/HostFrame.h"
#include "host_qt/SizControl.h"
#include "modulewindow/Entry.h"
#include "modulewindow/MainDlg.h"
#include "support/Records.h"
#include "support/Workspace.h"

namespace {

constexpr int kPane = 2001;

void Flush() {
  QCoreApplication::sendPostedEvents(nullptr, 0);
  QCoreApplication::processEvents();
}

// The main window open on count antennas, on the real frame and application objects.
class ListWindow {
 public:
  explicit ListWindow(int count) {
    ws.AddVendor();
    ws.HostSettings(true, "");
    std::vector<model::AntennaRecord> antennas;
    antennas.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      // Manufacturers in an order of their own, so that the column sort moves the rows.
      std::string name = "ANT";
      name.append(std::to_string(i * 7919 % 1000003));
      std::string section = "S";
      section.append(std::to_string(i));
      std::string maker = "Maker";
      maker.append(std::to_string(i * 104729 % 99991));
      antennas.push_back(testsupport::MakeAntenna(i + 1, name, section, maker));
    }
    ws.Open(antennas, {}, {});
    app_ = std::make_unique<host_qt::CZApp>(ws.state.ws);
    frame_ = std::make_unique<host_qt::CZSvyFrameWnd>("Zelto");
    app_->m_pMainWnd = frame_.get();
    frame_->AddAutoPartPane(kPane, "パート");
    frame_->OpenDocumentWindow(std::make_unique<host_qt::CZSvyPartDocument>("測量パート 1"), true);
    cmd_.m_pHelp = &help_;
    cmd_.m_nPaneId = kPane;
    if (modulewindow::WindowEdit(&cmd_) == 1) dlg_ = modulewindow::OpenMainDlg();
  }
  ~ListWindow() {
    if (dlg_ != nullptr) dlg_->DestroyWindow();
    Flush();
    frame_.reset();
    app_.reset();
    host_qt::SetPlacementWorkspace(nullptr);
    Flush();
  }
  ListWindow(const ListWindow&) = delete;
  ListWindow& operator=(const ListWindow&) = delete;

  modulewindow::CMainDlg* Dlg() const { return dlg_; }
  void ClickColumn(int column) const {
    emit dlg_->List().Widget()->header()->sectionClicked(column);
  }

 private:
  testsupport::Workspace ws;
  std::unique_ptr<host_qt::CZApp> app_;
  std::unique_ptr<host_qt::CZSvyFrameWnd> frame_;
  host::TZeltoHelpManager help_;
  host_qt::ZCmdData cmd_;
  modulewindow::CMainDlg* dlg_ = nullptr;
};

// False, with the benchmark marked as failed, when the window did not open.
bool Opened(const ListWindow& win, benchmark::State& st) {
  if (win.Dlg() != nullptr) return true;
  st.SkipWithError("the window did not open");
  return false;
}

void BM_FillAndColumnSort(benchmark::State& st) {
  ListWindow win(static_cast<int>(st.range(0)));
  if (!Opened(win, st)) return;
  for (auto _ : st) {
    win.Dlg()->FillAntennaList();
    win.ClickColumn(3);
    benchmark::DoNotOptimize(win.Dlg()->List().GetItemCount());
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

// The two halves apart, to tell which of them grows with the table.
void BM_Fill(benchmark::State& st) {
  ListWindow win(static_cast<int>(st.range(0)));
  if (!Opened(win, st)) return;
  for (auto _ : st) {
    win.Dlg()->FillAntennaList();
    benchmark::DoNotOptimize(win.Dlg()->List().GetItemCount());
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void BM_ColumnSort(benchmark::State& st) {
  ListWindow win(static_cast<int>(st.range(0)));
  if (!Opened(win, st)) return;
  for (auto _ : st) {
    // The table order again outside the timing, so that every click sorts the same rows.
    st.PauseTiming();
    win.Dlg()->FillAntennaList();
    st.ResumeTiming();
    win.ClickColumn(3);
    benchmark::DoNotOptimize(win.Dlg()->List().GetItemCount());
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

}  // namespace

BENCHMARK(BM_FillAndColumnSort)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fill)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnSort)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
