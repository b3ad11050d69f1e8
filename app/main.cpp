// zelto: the host program. Opens the survey frame on the workspace and, from its command menu,
// the antenna phase-characteristic module.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/ZeltoHost.h"
#include "host_qt/DialogTemplate.h"
#include "host_qt/QtMessageBox.h"

namespace {

constexpr char kUsage[] =
    "usage: zelto [--root DIR] [--open-module] [--auto-answer] [--quit] [--screenshot FILE]\n"
    "             [--module FILE] [--menu-command ID] [--click-column N]...\n";

}  // namespace

// The options are read before QApplication exists, so --help and a wrong command line return
// without needing a display. It also means that Qt's own options are refused here as unknown.
int main(int argc, char** argv) {
  zelto::HostOptions opt;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option that lacks its value matches no branch and ends in the error below. The next
    // argument is taken as the value whatever it looks like: "--root --quit" makes --quit the
    // root.
    const bool bHasValue = i + 1 < argc;
    if (a == "--root" && bHasValue) {
      opt.strRoot = argv[++i];
    } else if (a == "--module" && bHasValue) {
      opt.strModulePath = argv[++i];
    } else if (a == "--menu-command" && bHasValue) {
      opt.nMenuCommand = std::atoi(argv[++i]);
      opt.bOpenModule = true;
    } else if (a == "--click-column" && bHasValue) {
      opt.clickColumns.push_back(std::atoi(argv[++i]));
      opt.bOpenModule = true;
    } else if (a == "--screenshot" && bHasValue) {
      opt.strScreenshot = argv[++i];
      opt.bOpenModule = true;
    } else if (a == "--open-module") {
      opt.bOpenModule = true;
    } else if (a == "--auto-answer") {
      opt.bAutoAnswer = true;
    } else if (a == "--quit") {
      // Read only in AfterOpen, so it takes effect together with an option that opens the module.
      opt.bQuit = true;
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "zelto: unknown option or missing value: %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  QApplication app(argc, argv);
  host_qt::InstallJapaneseFontSubstitutes();
  host_qt::InstallJapaneseTranslations(&app);
  int result = 0;
  {
    // The inner scope destroys the host, and its widgets, while the QApplication still exists.
    zelto::CZeltoHost host(opt);
    host.Show();
    result = QApplication::exec();
    // Windows closed last (the module's among them) are deleted before the host goes.
    QCoreApplication::sendPostedEvents(nullptr, 0);
    // Requested by type, since the general flush above may leave deleteLater deletions pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return result;
}
