// The host's open-file dialog as a real Qt file dialog behind host::IFileDialog, callable from
// any thread.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "host/FileDialog.h"
#include "host_qt/FrameworkApi.h"

class QFileDialog;
class QWidget;

namespace host_qt {

// The filter of a dialog ("Desc|*.ext|Desc2|*.a;*.b||") in Qt's form
// ("Desc (*.ext);;Desc2 (*.a *.b)"); empty for an empty filter.
ZFX_API QString ConvertFileFilter(const std::string& filter);

// Builds the open-file dialog of settings, unshown: title, filter, default suffix, proposed
// name and folder; an existing file is required when OFN_FILEMUSTEXIST is set.
ZFX_API QFileDialog* MakeFileDialog(const host::FileDialogSettings& settings, QWidget* parent);

// While one lives, ChooseOpenFileQt does not run its dialog: it builds the real dialog and
// hands it to the responder, which gives the chosen path or std::nullopt (cancel).
class ZFX_API ScopedFileDialogResponder {
 public:
  explicit ScopedFileDialogResponder(
      std::function<std::optional<std::string>(QFileDialog&)> responder);
  ~ScopedFileDialogResponder();
  ScopedFileDialogResponder(const ScopedFileDialogResponder&) = delete;
  ScopedFileDialogResponder& operator=(const ScopedFileDialogResponder&) = delete;

  // Runs the newest responder; false (and *path untouched) when none lives.
  static bool Respond(QFileDialog& dialog, std::optional<std::string>* path);

 private:
  std::function<std::optional<std::string>(QFileDialog&)> m_responder;
  ScopedFileDialogResponder* m_pOuter;
};

// The save-file dialog of settings: as MakeFileDialog, but for saving; asks before an existing
// file is replaced when OFN_OVERWRITEPROMPT is set.
ZFX_API QFileDialog* MakeSaveFileDialog(const host::FileDialogSettings& settings, QWidget* parent);

// Shows the save-file dialog on the user-interface thread, through the responder when one
// lives (it answers for the whole dialog, the overwrite question included). Returns the full
// path chosen, or std::nullopt when the user cancelled.
ZFX_API std::optional<std::string> ChooseSaveFileQt(const host::FileDialogSettings& settings,
                                                    QWidget* parent);

// Shows the open-file dialog on the user-interface thread (waiting there when called from a
// worker). Returns the full path of the chosen file, or std::nullopt when the user cancelled.
ZFX_API std::optional<std::string> ChooseOpenFileQt(const host::FileDialogSettings& settings,
                                                    QWidget* parent);

class ZFX_API QtFileDialog : public host::IFileDialog {
 public:
  explicit QtFileDialog(QWidget* parent = nullptr) : m_pParent(parent) {}
  std::optional<std::string> ChooseOpenFile(const host::FileDialogSettings& settings) override;

 private:
  QPointer<QWidget> m_pParent;
};

}  // namespace host_qt
