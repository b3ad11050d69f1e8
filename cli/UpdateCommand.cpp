// update: the online data update without a window. Fetches the catalogue, compares it with
// what is installed, downloads the phase-characteristic file and the antenna update file into
// the temporary folder, resets the antenna data to the data as installed, imports both files
// and exports into the office software's custom folder. Each step is printed as it begins;
// a failure names the step it stopped at and what the update had done before it (exit 1). The
// versions printed at the end are those installed.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "cli/CliContext.h"
#include "cli/UpdateProgram.h"
#include "host/HostSettings.h"
#include "host/Progress.h"
#include "host/Workspace.h"
#include "platform/Cp932.h"
#include "update/ComparedItems.h"
#include "update/InstalledVersions.h"
#include "update/OnlineDataUpdate.h"
#include "update/UpdateWorkers.h"
#include "update/UrlPolicy.h"

namespace cli {

namespace {

constexpr int kStepCount = 7;

void PrintStep(update::DataUpdateStep step) {
  std::printf("step %d/%d: %s\n", static_cast<int>(step) + 1, kStepCount,
              update::DataUpdateStepName(step));
  std::fflush(stdout);
}

class CPrintedSteps : public update::IDataUpdateSteps {
 public:
  void OnStep(update::DataUpdateStep step) override { PrintStep(step); }
};

// Runs proc on worker while the bar follows the transfer's counters.
void RunWithBar(update::CWorkerThread& worker, std::function<int()> proc,
                const update::TransferProgress& counters, host::IProgress& progress,
                const std::string& message, update::TransferResult* result) {
  if (!worker.Start(std::move(proc))) {
    *result =
        update::TransferFail(update::TransferCode::Network, "no worker thread could be started");
    return;
  }
  progress.Show();
  uint32_t total = 0;
  while (worker.IsRunning()) {
    const uint32_t length = counters.m_nContentLength.load();
    if (length != 0 && length != total) {
      total = length;
      progress.BeginPhase(static_cast<int>(std::min<uint32_t>(length, INT32_MAX)), message);
    }
    if (total != 0) {
      progress.SetPos(static_cast<int>(std::min(counters.m_nReceived.load(), total)));
    }
    // The console has no messages to serve; a short sleep keeps the bar current.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  worker.Wait();
  if (total != 0 && result->ok()) progress.SetPos(static_cast<int>(total));
  progress.Hide();
}

// A download that could not create or write its file says so on stderr, before the line that
// stops the update.
void TellFileError(CliContext& ctx, const update::TransferResult& r) {
  const std::string text = update::FileErrorOf(r);
  if (!text.empty()) ctx.m_messageBox.Show(text, host::MB_OK | host::MB_ICONEXCLAMATION);
}

void Stop(CliContext& ctx, update::DataUpdateStep step, const std::string& why) {
  ctx.Fail("update stopped at step " + std::to_string(static_cast<int>(step) + 1) + " (" +
           update::DataUpdateStepName(step) + "): " + why);
}

void RunUpdate(CliContext& ctx, bool force) {
  if (!ctx.OpenWorkspaceForChange()) return;
  model::AntCorrState& s = ctx.m_state;
  const host::Workspace& ws = s.m_ws;
  host::CTerminalProgress progress(stderr);

  PrintStep(update::DataUpdateStep::kCatalogue);
  update::UpdateServerAccess server;
  server.m_ws = ws;
  platform::Result<host::ModuleSettings> settings = host::ReadModuleSettings(ws);
  if (!settings) {
    Stop(ctx, update::DataUpdateStep::kCatalogue, settings.message());
    return;
  }
  server.m_settings = std::move(*settings);
  if (server.m_settings.m_strBaseUrl.empty()) {
    Stop(ctx, update::DataUpdateStep::kCatalogue,
         "no update server is set (BaseUrl in [UpdateServer] of " + ws.ModuleSettingsPath() + ")");
    return;
  }
  if (platform::Result<> access = update::CheckServerAccess(server.m_settings); !access) {
    Stop(ctx, update::DataUpdateStep::kCatalogue,
         access.message() + " (BaseUrl in [UpdateServer] of " + ws.ModuleSettingsPath() + ")");
    return;
  }
  update::OnlineMembers dlg;
  dlg.m_pServer = &server;
  dlg.m_bInMemory = true;  // the catalogue is small; nothing of it needs a file
  {
    update::CWorkerThread worker;
    RunWithBar(
        worker, [&dlg] { return update::GnssInfoThreadProc(dlg); }, dlg, progress, "catalogue",
        &dlg.m_fetchResult);
  }
  const std::string url = update::UrlForDisplay(dlg.m_strCatalogueUrl);
  if (!dlg.m_fetchResult || !dlg.m_bGnssInfoRead) {
    Stop(ctx, update::DataUpdateStep::kCatalogue,
         "the update catalogue " + url + " cannot be " +
             (dlg.m_fetchResult ? "read: " : "fetched: ") + dlg.m_strFetchError);
    return;
  }
  const update::ComparedItems items =
      update::CompareItems(update::GetInstalledVersions(s), s, dlg.m_gnssInfo, dlg.m_bGnssInfoRead);
  switch (update::GateOf(items)) {
    case update::DataUpdateGate::kConfigurationFirst:
      Stop(ctx, update::DataUpdateStep::kCatalogue,
           "the Korvane GPS Configuration Update (or its receiver.ini or antenna.ini) is older "
           "than the catalogue's; carry out that update first");
      return;
    case update::DataUpdateGate::kAskNewerInstalled:
      if (!force) {
        Stop(ctx, update::DataUpdateStep::kCatalogue,
             "newer data than the catalogue's are installed; nothing was changed (--force "
             "replaces them with the catalogue's)");
        return;
      }
      break;
    case update::DataUpdateGate::kAsk:
      break;
  }
  std::printf("catalogue %s: phase-characteristic data %s, antenna update data %s\n", url.c_str(),
              platform::Cp932ToUtf8(dlg.m_gnssInfo.jsimAnt.version).c_str(),
              platform::Cp932ToUtf8(dlg.m_gnssInfo.antUpdate.version).c_str());

  const std::string folder = host::ZeltoIni(ws).GetZeltoTempRootPath();
  if (auto prepared = update::PrepareDataDownloads(dlg, folder); !prepared) {
    Stop(ctx, prepared.code(), prepared.message());
    return;
  }
  PrintStep(update::DataUpdateStep::kJsimDownload);
  RunWithBar(
      dlg.m_hJsimThread, [&dlg] { return update::JsimDownloadThreadProc(dlg); }, dlg, progress,
      "JSIM_ANT", &dlg.m_jsimResult);
  TellFileError(ctx, dlg.m_jsimResult);
  if (dlg.m_jsimResult) {
    PrintStep(update::DataUpdateStep::kAntUpdateDownload);
    RunWithBar(
        dlg.m_hAntUpdateThread, [&dlg] { return update::AntUpdateDownloadThreadProc(dlg); }, dlg,
        progress, "UPDATE", &dlg.m_antUpdateResult);
    TellFileError(ctx, dlg.m_antUpdateResult);
  }
  if (auto downloaded = update::CheckDataDownloads(dlg); !downloaded) {
    Stop(ctx, downloaded.code(), downloaded.message());
    return;
  }

  CPrintedSteps steps;
  const platform::Result<update::DataUpdateDone, update::DataUpdateStop> applied =
      update::ApplyDataUpdate(s, dlg, progress, &steps);
  if (!applied) {
    Stop(ctx, applied.code().step, applied.message());
    return;
  }
  // One line per warning: the export's name one antenna or file each.
  for (const std::string& w : applied->warnings)
    std::fprintf(stderr, "antcorrcfg: warning: %s\n", w.c_str());
  // The versions that the store holds now, which are the files' own: a file served under
  // another version than the catalogue's has been warned of above.
  const auto shown = [](const std::string& v) {
    return v.empty() ? std::string("(no version)") : v;
  };
  std::printf(
      "update finished: phase-characteristic data %s, antenna update data %s installed, "
      "exported to %s\n",
      shown(applied->strJsimVersion).c_str(), shown(applied->strAntUpdateVersion).c_str(),
      s.m_szCustomDir);
}

}  // namespace

void AddUpdateCommand(CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand("update", kUpdateSummary);
  auto force = std::make_shared<bool>(false);
  cmd->add_flag("--force", *force,
                "go on when newer data than the catalogue's are installed (they are replaced)");
  cmd->callback([&ctx, force] { RunUpdate(ctx, *force); });
}

}  // namespace cli
