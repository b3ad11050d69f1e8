#include "model/ChangeNote.h"

#include <utility>

#include "platform/Sha256.h"

namespace model {

ChangeNote NoteFileChange(std::string command, const std::string& path) {
  ChangeNote note;
  note.command = std::move(command);
  FileIdentity file;
  file.name = path;
  if (const platform::Result<platform::FileDigest> digest = platform::DigestFile(path); digest) {
    file.size = digest->size;
    file.sha256 = digest->sha256;
  }
  note.file = std::move(file);
  return note;
}

}  // namespace model
