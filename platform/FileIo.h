// Whole-file reads and atomic whole-file writes, used by every file format of the module.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Reads the whole file into *out. Returns false with *error naming the file and the cause
// when it cannot be opened or read (a folder counts as unreadable).
bool ReadWholeFile(const std::string& path, std::string* out, std::string* error);

// Replaces the file with bytes: written to a temporary file in the same folder, flushed to
// disk and renamed over the old one, so that a reader sees either the old or the new file.
// An existing file keeps its permission bits; a new one gets newFileMode. Returns false with
// *error naming the file and the cause; the old file is then untouched.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error,
                     unsigned newFileMode = 0644);

}  // namespace platform
