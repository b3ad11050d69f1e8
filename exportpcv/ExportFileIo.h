// The names and outcomes of the export's many small files (the writing itself is
// ExportFolder's).
#pragma once

#include <string>
#include <string_view>

#include "platform/Result.h"

namespace exportpcv {

// True when the CP932 name is a plain file name that stays inside the folder it is joined to:
// not empty, not "." or "..", no '/' and no zero byte anywhere (the file system reads them as a
// separator and an end wherever they stand), and no '\\' character (a folder separator in the
// vendor's own files). A lead byte 0x81-0x9F or 0xE0-0xFC takes the byte after it, so a 0x5C
// that is the second byte of a character (ソ is 0x83 0x5C) is part of it, not a separator.
bool IsPlainFileName(std::string_view name);

// What a write of the export's folder did (ExportFolder::Write).
enum class WriteOutcome {
  kWritten,
  kKept,  // held already held the bytes: nothing was written
};

// What a copy into the export's folder did (ExportFolder::Copy).
enum class CopyOutcome {
  kCopied,
  kPassedOver,  // no such source file, or the target already exists
  kKept,        // held already holds the source's bytes: nothing was copied
};

}  // namespace exportpcv
