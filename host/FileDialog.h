// The host's open-file dialog as a seam: module code states what it asks for through
// IFileDialog; the desktop window and the tests each put their own chooser behind it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

// Option flags of an open-file dialog, with the values the module's callers have always used.
enum : unsigned {
  OFN_OVERWRITEPROMPT = 0x2,   // save dialogs: ask before an existing file is replaced
  OFN_HIDEREADONLY = 0x4,      // no read-only check box
  OFN_PATHMUSTEXIST = 0x800,   // the folder of the chosen file must exist
  OFN_FILEMUSTEXIST = 0x1000,  // the chosen file must exist
  OFN_EXPLORER = 0x80000,      // the newer dialog style
};

// What one open-file dialog shows. Texts are UTF-8.
struct FileDialogSettings {
  std::string title;  // empty: the dialog's own title
  // Pairs of description and pattern separated by '|', ended by "||", as in
  // "位相特性ﾌｧｲﾙ(*.001)|*.001|すべてのﾌｧｲﾙ(*.*)|*.*||".
  std::string filter;
  std::string defaultExt;   // appended when the typed name has none ("001", "ini")
  std::string initialFile;  // the name proposed in the name box
  std::string initialDir;   // empty: the dialog's own choice
  unsigned flags = 0;       // OFN_* options
};

class IFileDialog {
 public:
  virtual ~IFileDialog() = default;
  // Shows the dialog. Returns the full path of the chosen file, or nothing when the user
  // cancelled. A dialog cannot fail otherwise.
  virtual std::optional<std::string> ChooseOpenFile(const FileDialogSettings& settings) = 0;
};

// Splits a filter into its (description, pattern) pairs; an unpaired last piece is dropped.
std::vector<std::pair<std::string, std::string>> SplitFileFilter(const std::string& filter);

}  // namespace host
