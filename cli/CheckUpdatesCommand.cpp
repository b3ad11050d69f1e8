// check-updates: fetch the update catalogue and set the installed versions of the seven
// compared items beside the catalogue's.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/CliContext.h"
#include "host/HostSettings.h"
#include "host/Workspace.h"
#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "update/CatalogueSource.h"
#include "update/ComparedItems.h"
#include "update/InstalledVersions.h"
#include "update/UpdateWorkers.h"
#include "update/WorkerThread.h"

namespace cli {

namespace {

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
  if (!item.m_bCompared) return "not compared";
  if (!item.m_bDiffers) return "up to date";
  return item.m_bNewer ? "newer than the catalogue" : "older: update available";
}

std::string Shown(const std::string& cp932) {
  return cp932.empty() ? "-" : platform::Cp932ToUtf8(cp932);
}

// A file of its own in the workspace's temporary folder, so that a dialog fetching at the same
// time keeps its catalogue. Empty with *error when it cannot be made.
std::string MakeCatalogueFile(const host::Workspace& ws, std::string* error) {
  const std::string folder = host::ZeltoIni(ws).GetZeltoTempRootPath();
  platform::MakeFolders(folder, 0700, nullptr);  // downloads are ours alone until applied
  std::string path = folder + "/GnssInfo-XXXXXX.Xml";
  const int fd = mkstemps(path.data(), 4);
  if (fd < 0) {
    *error = folder + ": no temporary file can be made there";
    return {};
  }
  close(fd);
  return path;
}

// The reason without the temporary file's name, which is gone by the time it is shown.
std::string WithoutPath(const std::string& why, const std::string& path) {
  if (why.compare(0, path.size() + 2, path + ": ") == 0) return why.substr(path.size() + 2);
  return why;
}

void CheckUpdates(CliContext& ctx, bool json) {
  if (!ctx.OpenWorkspace()) return;
  const host::Workspace& ws = ctx.m_state.m_ws;
  update::UpdateServerAccess server;
  server.m_ws = ws;
  server.m_pMessageBox = &ctx.m_messageBox;
  std::string error;
  if (!host::ReadModuleSettings(ws, &server.m_settings, &error)) {
    ctx.Fail("check-updates: " + error);
    return;
  }
  if (server.m_settings.m_strBaseUrl.empty()) {
    ctx.Fail("check-updates: no update server is set (BaseUrl in [UpdateServer] of " +
             ws.ModuleSettingsPath() + ")");
    return;
  }
  update::CatalogueMembers fetch;
  fetch.m_pServer = &server;
  fetch.m_strGnssInfoPath = MakeCatalogueFile(ws, &error);
  if (fetch.m_strGnssInfoPath.empty()) {
    ctx.Fail("check-updates: " + error);
    return;
  }
  update::CWorkerThread worker;
  if (worker.Start([&fetch] { return update::GnssInfoThreadProc(fetch); })) {
    worker.Wait();
  } else {
    fetch.m_nFetchResult = update::kTransferNetwork;
    fetch.m_strFetchError = "no worker thread could be started";
  }
  std::error_code ec;
  std::filesystem::remove(fetch.m_strGnssInfoPath, ec);
  const std::string url = update::UrlForDisplay(fetch.m_strCatalogueUrl);
  if (fetch.m_nFetchResult != update::kTransferOk) {
    ctx.Fail("check-updates: cannot fetch the update catalogue " + url + ": " +
             fetch.m_strFetchError);
    return;
  }
  if (fetch.m_bGnssInfoRead == 0) {
    ctx.Fail("check-updates: the update catalogue " + url +
             " cannot be read: " + WithoutPath(fetch.m_strFetchError, fetch.m_strGnssInfoPath));
    return;
  }

  std::string cfgInstalled;
  update::GetInstalledVersions(ctx.m_state, &cfgInstalled);
  const update::ComparedItems items =
      update::CompareItems(cfgInstalled, ctx.m_state, fetch.m_gnssInfo, fetch.m_bGnssInfoRead);

  if (json) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const update::ComparedItem& item : items) {
      list.push_back({{"item", item.m_nItem},
                      {"installed", platform::Cp932ToUtf8(item.m_strInstalled)},
                      {"latest", platform::Cp932ToUtf8(item.m_strLatest)},
                      {"differs", item.m_bDiffers},
                      {"newer", item.m_bNewer}});
    }
    // Cp932ToUtf8 never gives invalid UTF-8, so dump() cannot throw.
    const std::string text = nlohmann::ordered_json{{"items", list}}.dump(1);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return;
  }
  std::printf("catalogue %s\n", url.c_str());
  std::printf("%-4s  %-41s  %-14s  %-14s  %s\n", "item", "data", "installed", "latest", "status");
  for (const update::ComparedItem& item : items) {
    std::printf("%-4d  %-41s  %-14s  %-14s  %s\n", item.m_nItem, ItemLabel(item.m_nItem),
                Shown(item.m_strInstalled).c_str(), Shown(item.m_strLatest).c_str(),
                StatusOf(item));
  }
}

}  // namespace

void AddCheckUpdatesCommand(CLI::App& app, CliContext& ctx) {
  auto* cmd = app.add_subcommand(
      "check-updates",
      "fetch the update catalogue and show the installed and the latest versions side by side");
  auto json = std::make_shared<bool>(false);
  cmd->add_flag("--json", *json, "write one JSON object {\"items\": [...]} for the seven items");
  cmd->callback([&ctx, json] { CheckUpdates(ctx, *json); });
}

}  // namespace cli
