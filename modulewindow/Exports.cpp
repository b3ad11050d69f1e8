// The functions the host finds by name in the module's library.
#include "host/HelpTopic.h"
#include "host_qt/CmdData.h"
#include "host_qt/FrameworkVersion.h"
#include "modulewindow/Entry.h"

extern "C" {

__attribute__((visibility("default"))) int WINDOWEDIT(host_qt::ZCmdData* pCmd) {
  return modulewindow::WindowEdit(pCmd);
}

// The framework version this module was built against; the host refuses the module when its
// framework is another.
__attribute__((visibility("default"))) int ZELTO_FRAMEWORK_VERSION() {
#if defined(ANTCORR_CLAIM_OTHER_FRAMEWORK)
  return host_qt::kFrameworkVersion + 1;  // the host's test of a mismatched module
#else
  return host_qt::kFrameworkVersion;
#endif
}

__attribute__((visibility("default"))) int ___ZELTOHELP_NUM() {
  return modulewindow::HelpTopicCount();
}

__attribute__((visibility("default"))) host::TZeltoHelpContext* ___ZELTOHELP_CONTEXT(
    int index, host::TZeltoHelpContext* out) {
  return modulewindow::HelpTopic(index, out);
}

}  // extern "C"
