#include "cli/CliContext.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/Workspace.h"
#include "model/AntennaStore.h"
#include "model/ConfigFolders.h"
#include "model/SortAntennas.h"
#include "platform/FileIo.h"
#include "platform/Translate.h"

namespace cli {

int LockWaitMs() {
  const char* text = std::getenv("ANTCORRCFG_LOCK_WAIT_MS");
  if (text == nullptr || *text == 0) return host::WorkspaceLock::kDefaultWaitMs;
  int ms = 0;
  const char* end = text + std::strlen(text);
  const auto [at, ec] = std::from_chars(text, end, ms);
  if (ec != std::errc() || at != end || ms < 0) return host::WorkspaceLock::kDefaultWaitMs;
  return ms;
}

std::string CliContext::Root() const { return host::ResolveWorkspaceRoot(rootOption); }

void CliContext::Fail(const std::string& line) {
  std::fprintf(stderr, "antcorrcfg: %s\n", line.c_str());
  exit = kExitFailed;
}

bool CliContext::FindWorkspace() {
  state.ws.root = Root();
  struct stat st {};
  if (stat(state.ws.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Fail(platform::Tr("%1: no workspace there (create one with init-workspace)", state.ws.root));
    return false;
  }
  return true;
}

bool CliContext::LockWorkspace() {
  if (lock.Held()) return true;
  if (!FindWorkspace()) return false;
  if (const auto locked = lock.Acquire(state.ws, LockWaitMs()); !locked) {
    Fail(locked.message());
    return false;
  }
  return true;
}

namespace {

// The settings, registry and vendor files that opening a workspace reads: each must
// be missing or a regular file of a sane size. A FIFO or a device there would otherwise be
// read as missing (its values as defaults) with nothing said, and the vendor's files lie
// outside the workspace's control. The workspace's own files are checked before the vendor
// folders are looked up (which may rewrite the registry), the vendor's files (known only then)
// after. The version file is only ever rewritten, and its write refuses what is no regular
// file itself. False with one line printed for the first file that is refused.
bool CheckFiles(CliContext& ctx, const std::vector<std::string>& files) {
  for (const std::string& path : files) {
    if (path.empty()) continue;
    if (const platform::Result<> checked = platform::CheckWholeFile(path); !checked) {
      ctx.Fail(checked.message() + "; nothing was done");
      return false;
    }
  }
  return true;
}

bool CheckWorkspaceFiles(CliContext& ctx) {
  const host::Workspace& ws = ctx.state.ws;
  return CheckFiles(
      ctx, {ws.HostSettingsPath(), ws.RegistryPath(),
            // The update catalogue's choice, in the host's configuration folder.
            host::ZeltoIni(ws).GetZeltoPath(host::ZeltoIni::kConfigFolder) + "/AutoUpdate.ini"});
}

bool CheckVendorFiles(CliContext& ctx) {
  const model::AntCorrState& s = ctx.state;
  return CheckFiles(ctx, {s.antennaIni, s.receiverIni, s.customAntennaIni});
}

// Finds the vendor folders and checks every file that opening the workspace reads.
bool FindFolders(CliContext& ctx) {
  if (!CheckWorkspaceFiles(ctx)) return false;
  // The vendor folders decide slots 5 to 7 and the export; their absence is not an error here.
  const model::FolderSearch folders = model::InitConfigPaths(ctx.state);
  if (!folders.notice.empty()) ctx.messageBox.Show(folders.notice, host::MB_OK | host::MB_ICONSTOP);
  return CheckVendorFiles(ctx);
}

bool LoadWorkingStore(CliContext& ctx, model::LoadMode mode) {
  if (!FindFolders(ctx)) return false;
  const platform::Result<model::StoreLoad> loaded =
      model::LoadStore(ctx.state, model::StoreSource::Working, mode);
  if (!loaded) {
    if (!ctx.state.storeDamaged) {
      ctx.Fail(platform::Tr("cannot load the antenna store: %1", loaded.message()));
      return false;
    }
    // The way out, with the root option as given, so that it can be run as printed.
    const std::string restore = ctx.rootOption.empty()
                                    ? "antcorrcfg restore"
                                    : "antcorrcfg --root " + ctx.rootOption + " restore";
    ctx.Fail(
        platform::Tr("the antenna store is damaged: %1; '%2' repairs it with the data as "
                     "installed, keeping the damaged file beside it",
                     loaded.message(), restore));
    return false;
  }
  if (!loaded->strWarning.empty()) {
    std::fprintf(stderr, "antcorrcfg: warning: %s\n", loaded->strWarning.c_str());
  }
  return true;
}

}  // namespace

bool CliContext::OpenWorkspace() {
  return FindWorkspace() && LoadWorkingStore(*this, model::LoadMode::WriteNothing);
}

bool CliContext::OpenWorkspaceForChange() {
  if (!LockWorkspace() || !LoadWorkingStore(*this, model::LoadMode::RewriteVersionFile))
    return false;
  // The window puts the table in name order right after this load, for every save and export
  // that follows; so does the command line.
  model::SortAntennasByName(state.antennas);
  return true;
}

bool CliContext::OpenWorkspaceForRestore() {
  if (!LockWorkspace()) return false;
  return FindFolders(*this);
}

}  // namespace cli
