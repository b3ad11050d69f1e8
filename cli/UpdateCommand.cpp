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
#include <future>
#include <memory>
#include <string>
#include <system_error>

#include "cli/CliContext.h"
#include "cli/UpdateProgram.h"
#include "host/HostSettings.h"
#include "host/Progress.h"
#include "host/Workspace.h"
#include "platform/Cp932.h"
#include "platform/Translate.h"
#include "update/ComparedItems.h"
#include "update/InstalledVersions.h"
#include "update/OnlineDataUpdate.h"
#include "update/UpdateServer.h"
#include "update/UrlPolicy.h"

namespace cli {

namespace {

constexpr int kStepCount = 7;

void PrintStep(update::DataUpdateStep step) {
  std::printf("%s\n", platform::Tr("step %1/%2: %3", std::to_string(static_cast<int>(step) + 1),
                                   std::to_string(kStepCount),
                                   platform::Tr(update::DataUpdateStepName(step)))
                          .c_str());
  std::fflush(stdout);
}

class PrintedSteps : public update::IDataUpdateSteps {
 public:
  void OnStep(update::DataUpdateStep step) override { PrintStep(step); }
};

// Runs work on a worker thread while the bar follows the transfer's counters; work's result.
update::TransferResult RunWithBar(std::function<update::TransferResult()> work,
                                  const update::TransferProgress& counters,
                                  host::IProgress& progress, const std::string& message) {
  std::future<update::TransferResult> done;
  try {
    done = std::async(std::launch::async, std::move(work));
  } catch (const std::system_error&) {
    return update::TransferFail(update::TransferCode::Network,
                                platform::Tr("no worker thread could be started"));
  }
  progress.Show();
  uint32_t total = 0;
  while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    const uint32_t length = counters.contentLength.load();
    if (length != 0 && length != total) {
      total = length;
      progress.BeginPhase(static_cast<int>(std::min<uint32_t>(length, INT32_MAX)), message);
    }
    if (total != 0) {
      progress.SetPos(static_cast<int>(std::min(counters.received.load(), total)));
    }
    // The console has no messages to serve; a short wait keeps the bar current.
    (void)done.wait_for(std::chrono::milliseconds(50));
  }
  update::TransferResult result = done.get();
  if (total != 0 && result.ok()) progress.SetPos(static_cast<int>(total));
  progress.Hide();
  return result;
}

// A download that could not create or write its file says so on stderr, before the line that
// stops the update.
void TellFileError(CliContext& ctx, const update::TransferResult& r) {
  const std::string text = update::FileErrorOf(r);
  if (!text.empty()) ctx.messageBox.Show(text, host::MB_OK | host::MB_ICONEXCLAMATION);
}

void Stop(CliContext& ctx, update::DataUpdateStep step, const std::string& why) {
  ctx.Fail(platform::Tr("update stopped at step %1 (%2): %3",
                        std::to_string(static_cast<int>(step) + 1),
                        platform::Tr(update::DataUpdateStepName(step)), why));
}

void RunUpdate(CliContext& ctx, bool force) {
  if (!ctx.OpenWorkspaceForChange()) return;
  model::AntCorrState& s = ctx.state;
  const host::Workspace& ws = s.ws;
  host::TerminalProgress progress(stderr);

  PrintStep(update::DataUpdateStep::kCatalogue);
  update::UpdateServerAccess server;
  server.ws = ws;
  platform::Result<host::ModuleSettings> settings = host::ReadModuleSettings(ws);
  if (!settings) {
    Stop(ctx, update::DataUpdateStep::kCatalogue, settings.message());
    return;
  }
  server.settings = std::move(*settings);
  if (server.settings.baseUrl.empty()) {
    Stop(ctx, update::DataUpdateStep::kCatalogue,
         platform::Tr("no update server is set (BaseUrl in [UpdateServer] of %1)",
                      ws.ModuleSettingsPath()));
    return;
  }
  if (platform::Result<> access = update::CheckServerAccess(server.settings); !access) {
    Stop(ctx, update::DataUpdateStep::kCatalogue,
         platform::Tr("%1 (BaseUrl in [UpdateServer] of %2)", access.message(),
                      ws.ModuleSettingsPath()));
    return;
  }
  update::TransferProgress counters;
  update::CatalogueFetch fetch;
  // The catalogue is small; nothing of it needs a file.
  const update::TransferResult fetched = RunWithBar(
      [&] {
        fetch = update::FetchCatalogue(server, &counters);
        return fetch.transfer;
      },
      counters, progress, platform::Tr("catalogue"));
  if (!fetched) {
    fetch.transfer = fetched;
    fetch.strError = fetched.message();
  }
  const std::string url = update::UrlForDisplay(fetch.strUrl);
  if (!fetch.bRead) {
    Stop(ctx, update::DataUpdateStep::kCatalogue,
         fetch.transfer
             ? platform::Tr("the update catalogue %1 cannot be read: %2", url, fetch.strError)
             : platform::Tr("the update catalogue %1 cannot be fetched: %2", url, fetch.strError));
    return;
  }
  const update::ComparedItems items =
      update::CompareItems(update::GetInstalledVersions(s), s, fetch.info, fetch.bRead);
  switch (update::GateOf(items)) {
    case update::DataUpdateGate::kConfigurationFirst:
      Stop(ctx, update::DataUpdateStep::kCatalogue,
           platform::Tr("the Korvane GPS Configuration Update (or its receiver.ini or "
                        "antenna.ini) is older than the catalogue's; carry out that update first"));
      return;
    case update::DataUpdateGate::kAskNewerInstalled:
      if (!force) {
        Stop(ctx, update::DataUpdateStep::kCatalogue,
             platform::Tr("newer data than the catalogue's are installed; nothing was changed "
                          "(--force replaces them with the catalogue's)"));
        return;
      }
      break;
    case update::DataUpdateGate::kAsk:
      break;
  }
  std::printf("%s\n", platform::Tr("catalogue %1: phase-characteristic data %2, antenna update "
                                   "data %3",
                                   url, platform::Cp932ToUtf8(fetch.info.jsimAnt.version),
                                   platform::Cp932ToUtf8(fetch.info.antUpdate.version))
                          .c_str());

  const std::string folder = host::ZeltoIni(ws).GetZeltoTempRootPath();
  const auto prepared = update::PrepareDataDownloads(fetch.info, folder);
  if (!prepared) {
    Stop(ctx, prepared.code(), prepared.message());
    return;
  }
  const update::DataDownloads& files = *prepared;
  PrintStep(update::DataUpdateStep::kJsimDownload);
  const update::TransferResult jsim = RunWithBar(
      [&] {
        return update::DownloadFromServer(server, fetch.info.jsimAnt.url, files.strJsimPath,
                                          &counters);
      },
      counters, progress, "JSIM_ANT");
  TellFileError(ctx, jsim);
  // The antenna update file is fetched only once the phase-characteristic file is here.
  update::TransferResult antUpdate;
  if (jsim) {
    PrintStep(update::DataUpdateStep::kAntUpdateDownload);
    antUpdate = RunWithBar(
        [&] {
          return update::DownloadFromServer(server, fetch.info.antUpdate.url,
                                            files.strAntUpdatePath, &counters);
        },
        counters, progress, "UPDATE");
    TellFileError(ctx, antUpdate);
  }
  if (auto downloaded = update::CheckDataDownloads(jsim, antUpdate); !downloaded) {
    Stop(ctx, downloaded.code(), downloaded.message());
    return;
  }

  PrintedSteps steps;
  const platform::Result<update::DataUpdateDone, update::DataUpdateStop> applied =
      update::ApplyDataUpdate(s, fetch.info, files, progress, &steps);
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
    return v.empty() ? platform::Tr("(no version)") : v;
  };
  std::printf("%s\n", platform::Tr("update finished: phase-characteristic data %1, antenna "
                                   "update data %2 installed, exported to %3",
                                   shown(applied->strJsimVersion),
                                   shown(applied->strAntUpdateVersion), s.customDir)
                          .c_str());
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
