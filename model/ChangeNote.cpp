#include "model/ChangeNote.h"

#include <utility>

#include "platform/Sha256.h"

namespace model {

namespace {

// Beyond the largest file an import takes; a larger one is refused by its command, and the
// note then holds no digest rather than reading gigabytes first.
constexpr uint64_t kMaxNotedFileBytes = uint64_t{256} << 20;

}  // namespace

ChangeNote NoteFileChange(std::string command, const std::string& path) {
  ChangeNote note;
  note.command = std::move(command);
  FileIdentity file;
  file.name = path;
  if (const platform::Result<platform::FileDigest> digest =
          platform::DigestFile(path, kMaxNotedFileBytes);
      digest) {
    file.size = digest->size;
    file.sha256 = digest->sha256;
  }
  note.file = std::move(file);
  return note;
}

}  // namespace model
