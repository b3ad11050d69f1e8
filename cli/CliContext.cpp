#include "cli/CliContext.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/Workspace.h"
#include "model/AntennaStore.h"
#include "model/ConfigFolders.h"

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

std::string CliContext::Root() const { return host::ResolveWorkspaceRoot(m_strRootOption); }

void CliContext::Fail(const std::string& line) {
  std::fprintf(stderr, "antcorrcfg: %s\n", line.c_str());
  m_nExit = kExitFailed;
}

bool CliContext::FindWorkspace() {
  m_state.m_ws.m_strRoot = Root();
  struct stat st {};
  if (stat(m_state.m_ws.m_strRoot.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Fail(m_state.m_ws.m_strRoot + ": no workspace there (create one with init-workspace)");
    return false;
  }
  return true;
}

bool CliContext::LockWorkspace() {
  if (m_lock.Held()) return true;
  if (!FindWorkspace()) return false;
  std::string error;
  if (m_lock.Acquire(m_state.m_ws, LockWaitMs(), &error) != host::WorkspaceLock::Result::Acquired) {
    Fail(error);
    return false;
  }
  return true;
}

namespace {

bool LoadWorkingStore(CliContext& ctx, model::LoadMode mode) {
  // The vendor folders decide slots 5 to 7 and the export; their absence is not an error here.
  model::InitConfigPaths(ctx.m_state, ctx.m_messageBox);
  const model::OpResult loaded = model::LoadStore(ctx.m_state, 0, mode);
  if (!loaded.ok) {
    ctx.Fail("cannot load the antenna store: " + loaded.message);
    return false;
  }
  if (!loaded.message.empty()) {
    std::fprintf(stderr, "antcorrcfg: warning: %s\n", loaded.message.c_str());
  }
  return true;
}

}  // namespace

bool CliContext::OpenWorkspace() {
  return FindWorkspace() && LoadWorkingStore(*this, model::LoadMode::WriteNothing);
}

bool CliContext::OpenWorkspaceForChange() {
  return LockWorkspace() && LoadWorkingStore(*this, model::LoadMode::RewriteVersionFile);
}

bool CliContext::OpenWorkspaceForRestore() {
  if (!LockWorkspace()) return false;
  model::InitConfigPaths(m_state, m_messageBox);
  return true;
}

}  // namespace cli
