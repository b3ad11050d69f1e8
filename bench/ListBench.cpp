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
#include "shell/Entry.h"
#include "shell/MainDlg.h"
#include "support/Records.h"
#include "support/Workspace.h"

namespace {

constexpr int kPane = 2001;

void Flush() {
  QCoreApplication::sendPostedEvents(nullptr, 0);
  QCoreApplication::processEvents();
}

void BM_FillAndColumnSort(benchmark::State& st) {
  const int count = static_cast<int>(st.range(0));
  testsupport::Workspace ws;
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
  auto app = std::make_unique<host_qt::CZApp>(ws.state.m_ws);
  auto frame = std::make_unique<host_qt::CZSvyFrameWnd>("Zelto");
  app->m_pMainWnd = frame.get();
  frame->AddAutoPartPane(kPane, "パート");
  frame->OpenDocumentWindow(std::make_unique<host_qt::CZSvyPartDocument>("測量パート 1"), true);
  host::TZeltoHelpManager help;
  host_qt::ZCmdData cmd;
  cmd.m_pHelp = &help;
  cmd.m_nPaneId = kPane;
  if (shell::WindowEdit(&cmd) != 1 || shell::OpenMainDlg() == nullptr) {
    st.SkipWithError("the window did not open");
    return;
  }
  shell::CMainDlg* dlg = shell::OpenMainDlg();
  QHeaderView* header = dlg->List().Widget()->header();
  for (auto _ : st) {
    dlg->FillAntennaList(model::ListOrder::kTableOrder);
    emit header->sectionClicked(3);
    benchmark::DoNotOptimize(dlg->List().GetItemCount());
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
  dlg->DestroyWindow();
  Flush();
  frame.reset();
  app.reset();
  host_qt::SetPlacementWorkspace(nullptr);
  Flush();
}

}  // namespace

BENCHMARK(BM_FillAndColumnSort)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
