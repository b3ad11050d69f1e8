#include "host_qt/QtFileDialog.h"

#include <QFileDialog>
#include <QStringList>

#include "host_qt/UiThread.h"

namespace host_qt {

QString ConvertFileFilter(const std::string& filter) {
  QStringList parts;
  for (const auto& [desc, pattern] : host::SplitFileFilter(filter)) {
    // Qt reads the patterns from the last parentheses of each entry, separated by blanks.
    QString patterns = QString::fromStdString(pattern);
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    patterns = patterns.simplified();
    const QString description = QString::fromStdString(desc);
    // A description that already ends in its patterns, as "位相特性ﾌｧｲﾙ(*.001)", shows them once.
    const QString named = QLatin1Char('(') + patterns + QLatin1Char(')');
    if (description.endsWith(named)) {
      parts << description;
    } else {
      parts << description + QStringLiteral(" ") + named;
    }
  }
  return parts.join(QStringLiteral(";;"));
}

QFileDialog* MakeFileDialog(const host::FileDialogSettings& settings, QWidget* parent) {
  auto* dialog = new QFileDialog(parent);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode((settings.flags & host::OFN_FILEMUSTEXIST) != 0 ? QFileDialog::ExistingFile
                                                                      : QFileDialog::AnyFile);
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  if (!settings.title.empty()) dialog->setWindowTitle(QString::fromStdString(settings.title));
  const QString filter = ConvertFileFilter(settings.filter);
  if (!filter.isEmpty()) dialog->setNameFilter(filter);
  if (!settings.defaultExt.empty())
    dialog->setDefaultSuffix(QString::fromStdString(settings.defaultExt));
  if (!settings.initialDir.empty())
    dialog->setDirectory(QString::fromStdString(settings.initialDir));
  if (!settings.initialFile.empty())
    dialog->selectFile(QString::fromStdString(settings.initialFile));
  return dialog;
}

QFileDialog* MakeSaveFileDialog(const host::FileDialogSettings& settings, QWidget* parent) {
  QFileDialog* dialog = MakeFileDialog(settings, parent);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setOption(QFileDialog::DontConfirmOverwrite,
                    (settings.flags & host::OFN_OVERWRITEPROMPT) == 0);
  return dialog;
}

namespace {

ScopedFileDialogResponder* g_pResponder = nullptr;  // the newest; file dialogs are app-wide

}  // namespace

ScopedFileDialogResponder::ScopedFileDialogResponder(
    std::function<std::optional<std::string>(QFileDialog&)> responder)
    : m_responder(std::move(responder)), m_pOuter(g_pResponder) {
  g_pResponder = this;
}

// Responders must end in the reverse order of their creation: with A and then B, the end of B
// brings back A, and the end of A brings back null.
ScopedFileDialogResponder::~ScopedFileDialogResponder() { g_pResponder = m_pOuter; }

bool ScopedFileDialogResponder::Respond(QFileDialog& dialog, std::optional<std::string>* path) {
  if (g_pResponder == nullptr) return false;
  *path = g_pResponder->m_responder(dialog);
  // True means that a responder answered, even if it gave std::nullopt, so a cancel does not lead
  // to the real dialog being run.
  return true;
}

std::optional<std::string> ChooseOpenFileQt(const host::FileDialogSettings& settings,
                                            QWidget* parent) {
  std::optional<std::string> chosen;
  // The dialog is created, run and deleted in here because Qt widgets belong to the user-interface
  // thread. The lambda writes to chosen on the caller's stack, so the call must not return before
  // it has finished.
  RunOnUiThread([&] {
    QFileDialog* dialog = MakeFileDialog(settings, parent);
    if (!ScopedFileDialogResponder::Respond(*dialog, &chosen)) {
      // On a cancel chosen stays std::nullopt; otherwise the first selected file is taken.
      if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst().toStdString();
    }
    delete dialog;
  });
  return chosen;
}

std::optional<std::string> ChooseSaveFileQt(const host::FileDialogSettings& settings,
                                            QWidget* parent) {
  std::optional<std::string> chosen;
  RunOnUiThread([&] {
    QFileDialog* dialog = MakeSaveFileDialog(settings, parent);
    if (!ScopedFileDialogResponder::Respond(*dialog, &chosen)) {
      // Any overwrite question is asked within exec, so an accepted dialog has already settled it.
      if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
        chosen = dialog->selectedFiles().constFirst().toStdString();
    }
    delete dialog;
  });
  return chosen;
}

std::optional<std::string> QtFileDialog::ChooseOpenFile(const host::FileDialogSettings& settings) {
  // The parent is held by a QPointer, so if it has been deleted the dialog is simply built without
  // one.
  return ChooseOpenFileQt(settings, m_pParent.data());
}

}  // namespace host_qt
