// The module's window tests need one application object for the whole run, with the Japanese
// font and texts the desktop uses.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "host_qt/DialogTemplate.h"
#include "host_qt/QtMessageBox.h"

int main(int argc, char** argv) {
  // Also when the test list is read at build time, where no display is given.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  host_qt::InstallJapaneseFontSubstitutes();
  host_qt::InstallJapaneseTranslations(&app);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return result;
}
