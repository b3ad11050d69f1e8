// Writing and copying the export's many small files: each PCV table file and each vendor table
// file is either there whole or not at all, and every failure is reported with its cause.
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

// Replaces the file at path with bytes: written to a temporary file beside it and renamed over
// it, so that a failure leaves the old file (or none) and no partial one. Unlike the store and
// ini writes it does not wait for the disk: the export writes thousands of these, and the
// staged ones are moved on at once. The new file has mode 0644 and belongs to us, whatever the
// umask and whatever stood there; a link in its place is replaced, never followed. The error
// names the file and the cause.
platform::Result<> WriteFileReplacing(const std::string& path, std::string_view bytes);

// True when the file at held already is what the export would leave there with bytes: a
// regular file (a link in its place is never followed and counts as different) of mode 0644
// whose size and content equal bytes. The size is compared first, the content read once.
// False when held is missing or cannot be read.
bool FileHoldsBytes(const std::string& held, std::string_view bytes);

// What WriteFileUnlessHeld did.
enum class WriteOutcome {
  kWritten,
  kKept,  // held already held the bytes: nothing was written
};

// WriteFileReplacing(path, bytes), unless the file at held (path itself, or the file of that
// name in the folder the export's files go to at last) already holds them (FileHoldsBytes):
// then nothing is written, path is left as it is, and the outcome is kKept.
platform::Result<WriteOutcome> WriteFileUnlessHeld(const std::string& path, const std::string& held,
                                                   std::string_view bytes);

// What CopyFileKeeping did.
enum class CopyOutcome {
  kCopied,
  kPassedOver,  // no such source file, or the target already exists
  kKept,        // held already holds the source's bytes: nothing was copied
};

// Copies the regular file from to the new file to (mode 0644), never replacing a file that is
// there; a link in to's place counts as such a file and what it points at is never opened.
// With held (optional: the file of that name in the folder the copy goes to at last), nothing
// is copied when held is a regular file of mode 0644 with the source's bytes (kKept; the size
// is compared first). A copy that fails half way removes what it wrote. Fails when reading or
// writing failed; the error names the file and the cause.
platform::Result<CopyOutcome> CopyFileKeeping(const std::string& from, const std::string& to,
                                              const std::string* held = nullptr);

}  // namespace exportpcv
