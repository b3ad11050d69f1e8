// The picture the phase-characteristic import's question shows beside its text: the curves of
// the antenna whose entry the file changes most, as installed and as the file would give them.
#pragma once

#include <string>

#include "importpcv/JsimReader.h"
#include "model/AntennaTables.h"

namespace modulewindow {

inline constexpr int kImportPictureWidth = 480;
inline constexpr int kImportPictureHeight = 360;

// The picture as PNG bytes; empty when the file changes no antenna's numbers or the picture
// cannot be drawn (the question is asked without it). Needs a QApplication.
std::string LargestChangePicture(const importpcv::JsimFile& file, const model::AntennaTables& t);

}  // namespace modulewindow
