// A picture beside a message box's text (the import question shows what the file changes), put
// into the box's own layout so that its text, icon, buttons and details stay as they are.
#pragma once

#include <string>

#include "host_qt/FrameworkApi.h"

class QLabel;
class QMessageBox;

namespace host_qt {

// The object name of the picture's label, by which tests find it.
inline constexpr char kPictureObjectName[] = "messageBoxPicture";

// Puts the picture (the bytes of a PNG file) in a column of its own right of the box's text.
// Call after the box's text and details are set: setting them again lays the box out anew
// without it. False, and the box unchanged, when the bytes are no picture.
ZFX_API bool AddPicture(QMessageBox& box, const std::string& png);

// The picture's label of a box; nullptr when it has none.
ZFX_API QLabel* PictureOf(const QMessageBox& box);

}  // namespace host_qt
