// What the host hands to a command of a module (the help manager and the number of the host
// pane that the command window replaces), and the host's own window messages to a command
// window.
#pragma once

#include <QEvent>

#include "host/HelpTopic.h"
#include "host_qt/FrameworkApi.h"

class QWidget;

namespace host_qt {

struct ZCmdData {
  host::TZeltoHelpManager* m_pHelp = nullptr;
  int m_nPaneId = 0;  // the automatic part pane the command window stands for
};

// The host's messages to a command window.
enum : unsigned {
  kMsgCloseCmdWindow = 0x8023,  // the host closes the command (it quits or changes document)
};

// A host message travels as this event. Its type is fixed (not registered at run time) so that
// the host and every module agree on it without sharing a registry.
inline constexpr QEvent::Type kHostMessageEvent = static_cast<QEvent::Type>(QEvent::User + 0x123);
class ZFX_API CHostMessageEvent : public QEvent {
 public:
  explicit CHostMessageEvent(unsigned msg) : QEvent(kHostMessageEvent), m_nMsg(msg) {}
  ~CHostMessageEvent() override;
  unsigned Message() const { return m_nMsg; }

 private:
  unsigned m_nMsg;
};

// Delivers msg to window now (as a sent message) or when the event loop next runs (posted).
// A window of a CZfxDialog passes it to OnHostMessage.
ZFX_API void SendHostMessage(QWidget* window, unsigned msg);
ZFX_API void PostHostMessage(QWidget* window, unsigned msg);

}  // namespace host_qt
