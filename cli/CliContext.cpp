#include "cli/CliContext.h"

#include <sys/stat.h>

#include <cstdio>

#include "export/ConfigFolders.h"
#include "host/Workspace.h"
#include "model/AntennaStore.h"

namespace cli {

std::string CliContext::Root() const { return host::ResolveWorkspaceRoot(m_strRootOption); }

void CliContext::Fail(const std::string& line) {
  std::fprintf(stderr, "antcorrcfg: %s\n", line.c_str());
  m_nExit = kExitFailed;
}

bool CliContext::OpenWorkspace() {
  m_state.m_ws.m_strRoot = Root();
  struct stat st {};
  if (stat(m_state.m_ws.m_strRoot.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Fail(m_state.m_ws.m_strRoot + ": no workspace there (create one with init-workspace)");
    return false;
  }
  // The vendor folders decide slots 5 to 7 and the export; their absence is not an error here.
  exportpcv::InitConfigPaths(m_state, m_messageBox);
  const model::OpResult loaded = model::LoadStore(m_state, 0);
  if (!loaded.ok) {
    Fail("cannot load the antenna store: " + loaded.message);
    return false;
  }
  if (!loaded.message.empty()) std::fprintf(stderr, "antcorrcfg: warning: %s\n", loaded.message.c_str());
  return true;
}

}  // namespace cli
