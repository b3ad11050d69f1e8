// zelto: the host program. Opens the survey frame on the workspace and, from its command menu,
// the antenna phase-characteristic module.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "host_qt/DialogTemplate.h"
#include "host_qt/QtMessageBox.h"
#include "zelto/DisplayCheck.h"
#include "zelto/ZeltoHost.h"

namespace {

constexpr char kUsage[] =
    "usage: zelto [OPTION]...\n"
    "The host of the antenna phase-characteristic module: the survey frame with its document\n"
    "window; its command menu opens the module's window. It needs a display (or\n"
    "QT_QPA_PLATFORM=offscreen).\n"
    "\n"
    "  --root DIR           the workspace root (default: $ZELTO_ROOT, else\n"
    "                       $XDG_DATA_HOME/zelto, i.e. ~/.local/share/zelto)\n"
    "  --module FILE        load the module from FILE instead of the AntCorrCfg.so that\n"
    "                       comes with zelto\n"
    "  --open-module        open the module's window at start, as its menu command does\n"
    "  --auto-answer        print the text of every message box and answer it with Yes or OK\n"
    "                       (else its default button)\n"
    "  --quit               once the module's window is open (with --open-module or an\n"
    "                       option below), close the frame (the module's close sequence\n"
    "                       runs) and end\n"
    "  --screenshot FILE    once the module's window is open, save the screen as a PNG picture\n"
    "                       in FILE, then end as --quit does (implies --open-module)\n"
    "  --menu-command ID    once the module's window is open, run its menu command ID, e.g.\n"
    "                       32777 management information, 32781 online update; a dialog it\n"
    "                       opens ends as Escape ends it before --quit (implies --open-module)\n"
    "  --click-column N     once the module's window is open, click its list's column header\n"
    "                       N (0 the first); repeatable, in the order given, before the menu\n"
    "                       command (implies --open-module)\n"
    "  --select-row N       once the module's window is open, select its list's row N (0 the\n"
    "                       first) before the menu command, e.g. for 32775 antenna\n"
    "                       information (implies --open-module)\n"
    "  --choose-file FILE   answer every open-file dialog of the module with FILE, e.g. the\n"
    "                       file of an import menu command\n"
    "  --show-details       show the first message (a box with only OK) that has details\n"
    "                       with its details open and leave it up (--auto-answer answers\n"
    "                       the others); a --screenshot waits for it, and the quit closes\n"
    "                       it as Escape does\n"
    "  -h, --help           print this help and end\n"
    "\n"
    "Exit status: 0 when the frame was closed; 1 when no window can be opened (no display);\n"
    "2 for a wrong command line; 3 when --quit could not close a command window.\n";

}  // namespace

int main(int argc, char** argv) {
  zelto::HostOptions opt;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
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
    } else if (a == "--select-row" && bHasValue) {
      opt.nSelectRow = std::atoi(argv[++i]);
      opt.bOpenModule = true;
    } else if (a == "--screenshot" && bHasValue) {
      opt.strScreenshot = argv[++i];
      opt.bOpenModule = true;
    } else if (a == "--choose-file" && bHasValue) {
      opt.strChooseFile = argv[++i];
    } else if (a == "--show-details") {
      opt.bShowDetails = true;
    } else if (a == "--open-module") {
      opt.bOpenModule = true;
    } else if (a == "--auto-answer") {
      opt.bAutoAnswer = true;
    } else if (a == "--quit") {
      opt.bQuit = true;
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr,
                   "zelto: unknown option or missing value: %s\n(zelto --help lists the options)\n",
                   a.c_str());
      return 2;
    }
  }
  if (const std::string missing = zelto::MissingDisplayText(); !missing.empty()) {
    std::fputs(missing.c_str(), stderr);
    return zelto::kExitNoDisplay;
  }
  std::optional<zelto::CDisplayStartGuard> starting(std::in_place);
  QApplication app(argc, argv);
  starting.reset();
  host_qt::InstallJapaneseFontSubstitutes();
  host_qt::InstallJapaneseTranslations(&app);
  int result = 0;
  {
    zelto::CZeltoHost host(opt);
    host.Show();
    result = QApplication::exec();
    // Windows closed last (the module's among them) are deleted before the host goes.
    QCoreApplication::sendPostedEvents(nullptr, 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return result;
}
