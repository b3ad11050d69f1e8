// The functions the host finds by name in the module's library.
#include "host/HelpTopic.h"
#include "host_qt/CmdData.h"
#include "modulewindow/Entry.h"

extern "C" {

__attribute__((visibility("default"))) int WINDOWEDIT(host_qt::ZCmdData* pCmd) {
  return modulewindow::WindowEdit(pCmd);
}

__attribute__((visibility("default"))) int ___ZELTOHELP_NUM() { return modulewindow::HelpTopicCount(); }

__attribute__((visibility("default"))) host::TZeltoHelpContext* ___ZELTOHELP_CONTEXT(
    int index, host::TZeltoHelpContext* out) {
  return modulewindow::HelpTopic(index, out);
}

}  // extern "C"
