// check-updates: fetch the update catalogue and set the installed versions of the seven
// compared items beside the catalogue's. It only reads: the catalogue is fetched into memory
// (it is at most kMaxCatalogueBytes), so nothing is written in the workspace or anywhere else,
// and an interrupted check has nothing to leave behind.
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/CliContext.h"
#include "cli/UpdateProgram.h"
#include "host/HostSettings.h"
#include "host/Workspace.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/Translate.h"
#include "update/CatalogueSource.h"
#include "update/ComparedItems.h"
#include "update/InstalledVersions.h"
#include "update/UpdateServer.h"

namespace cli {

namespace {

// Compares installed data versions with a fetched catalogue and prints them as a table or as JSON.
// CheckUpdates opens the workspace without its lock, reads the server settings, checks the server
// address, fetches on a worker thread it waits for, and only then compares. Each step needs the
// one before it, and a failing step reports through ctx.Fail and returns before anything reaches
// stdout. The labels and status words serve the text table only.
const char* ItemLabel(int item) {
  switch (item) {
    case 0:
      return "Korvane GPS Configuration Update";
    case 1:
      return "antenna data";
    case 2:
      return "phase-characteristic data (JSIM_ANT.001)";
    case 3:
      return "antenna update data (UPDATE.INI)";
    case 4:
      return "vendor receiver.ini";
    case 5:
      return "vendor antenna.ini";
    case 6:
      return "custom antenna.ini";
    default:
      return "";
  }
}

const char* StatusOf(const update::ComparedItem& item) {
  if (!item.compared) return "not compared";
  if (!item.differs) return "up to date";
  return item.newer ? "newer than the catalogue" : "older: update available";
}

// An empty version becomes a dash so that its table column is not blank; the JSON output keeps the
// empty string instead.
std::string Shown(const std::string& cp932) {
  return cp932.empty() ? "-" : platform::Cp932ToUtf8(cp932);
}

void CheckUpdates(CliContext& ctx, bool json) {
  if (!ctx.OpenWorkspace()) return;
  const host::Workspace& ws = ctx.state.ws;
  update::UpdateServerAccess server;
  server.ws = ws;
  platform::Result<host::ModuleSettings> settings = host::ReadModuleSettings(ws);
  if (!settings) {
    ctx.Fail(platform::Tr("check-updates: %1", settings.message()));
    return;
  }
  server.settings = std::move(*settings);
  if (server.settings.baseUrl.empty()) {
    ctx.Fail(
        platform::Tr("check-updates: no update server is set (BaseUrl in [UpdateServer] of %1)",
                     ws.ModuleSettingsPath()));
    return;
  }
  if (platform::Result<> access = update::CheckServerAccess(server.settings); !access) {
    ctx.Fail(platform::Tr("check-updates: %1 (BaseUrl in [UpdateServer] of %2)", access.message(),
                          ws.ModuleSettingsPath()));
    return;
  }
  // The check has nothing else to do meanwhile and shows no bar: the fetch runs here.
  const update::CatalogueFetch fetch = update::FetchCatalogue(server, nullptr);
  const std::string url = update::UrlForDisplay(fetch.strUrl);
  // Where the catalogue came from when the server redirected the request.
  const std::string finalUrl = fetch.strFinalUrl.empty() ? url : fetch.strFinalUrl;
  const std::string from =
      finalUrl == url ? url : platform::Tr("%1 (redirected from %2)", finalUrl, url);
  if (!fetch.transfer) {
    ctx.Fail(platform::Tr("check-updates: cannot fetch the update catalogue %1: %2", url,
                          fetch.strError));
    return;
  }
  if (!fetch.bRead) {
    ctx.Fail(platform::Tr("check-updates: the update catalogue %1 cannot be read: %2", from,
                          fetch.strError));
    return;
  }

  const std::string cfgInstalled = update::GetInstalledVersions(ctx.state);
  const update::ComparedItems items =
      update::CompareItems(cfgInstalled, ctx.state, fetch.info, fetch.bRead);

  if (json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const update::ComparedItem& item : items) {
      list.push_back({{"item", item.item},
                      {"installed", platform::Cp932ToUtf8(item.installed)},
                      {"latest", platform::Cp932ToUtf8(item.latest)},
                      {"differs", item.differs},
                      {"newer", item.newer}});
    }
    // Cp932ToUtf8 never gives invalid UTF-8, so dump() cannot throw.
    const std::string text =
        nlohmann::ordered_json{{"catalogue", finalUrl}, {"items", list}}.dump(1);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return;
  }
  // The table below stays English: its columns are padded by bytes, not by display width.
  std::printf("%s\n", platform::Tr("catalogue %1", from).c_str());
  std::printf("%-4s  %-41s  %-14s  %-14s  %s\n", "item", "data", "installed", "latest", "status");
  for (const update::ComparedItem& item : items) {
    std::printf("%-4d  %-41s  %-14s  %-14s  %s\n", item.item, ItemLabel(item.item),
                Shown(item.installed).c_str(), Shown(item.latest).c_str(), StatusOf(item));
  }
}

}  // namespace

void AddCheckUpdatesCommand(CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand("check-updates", kCheckUpdatesSummary);
  auto json = std::make_shared<bool>(false);
  cmd->add_flag("--json", *json, "write one JSON object {\"items\": [...]} for the seven items");
  cmd->callback([&ctx, json] { CheckUpdates(ctx, *json); });
}

}  // namespace cli
