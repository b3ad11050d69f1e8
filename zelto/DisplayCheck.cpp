#include "zelto/DisplayCheck.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace zelto {

namespace {

constexpr char kWaysRound[] =
    "zelto needs a display: run it in a desktop session, under a virtual display\n"
    "(xvfb-run zelto ...), or with QT_QPA_PLATFORM=offscreen to draw its windows in memory\n"
    "(for scripts and screenshots; nothing is shown).\n";

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

std::string ValueOf(const char* name) {
  const char* value = std::getenv(name);
  return std::string(name) + "=" + (value != nullptr && *value != '\0' ? value : "(not set)");
}

// Qt's messages while the platform starts. Its fatal one ("no Qt platform plugin could be
// initialized") would abort; what it needs is said instead.
void PlatformStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    return;
  }
  const std::string what =
      IsSet("QT_QPA_PLATFORM")
          ? "the Qt platform " + ValueOf("QT_QPA_PLATFORM") + " could not start"
          : std::string("the display could not be opened");
  std::fprintf(stderr, "zelto: no window can be opened: %s (%s, %s).\n%s", what.c_str(),
               ValueOf("DISPLAY").c_str(), ValueOf("WAYLAND_DISPLAY").c_str(), kWaysRound);
  std::fflush(stdout);
  std::_Exit(kExitNoDisplay);
}

}  // namespace

std::string MissingDisplayText() {
  if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM")) return {};
  return std::string("zelto: no display: neither DISPLAY nor WAYLAND_DISPLAY is set.\n") +
         kWaysRound;
}

CDisplayStartGuard::CDisplayStartGuard() { qInstallMessageHandler(PlatformStartMessage); }

CDisplayStartGuard::~CDisplayStartGuard() { qInstallMessageHandler(nullptr); }

}  // namespace zelto
