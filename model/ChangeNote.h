// What a change of the antenna data says of itself for the history: the command that made it
// and the file it read. The front ends note a change in the state before the save that writes
// it; the save records the notes as one history entry in its own transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace model {

// The file a change read, as it was when the change was noted.
struct FileIdentity {
  std::string name;    // the path as the user gave it
  uint64_t size = 0;   // bytes
  std::string sha256;  // 64 lower-case hexadecimal digits; empty when it could not be read
};

struct ChangeNote {
  std::string command;  // "import-jsim", "window delete (2 antennas)", "undo 4", ...
  std::optional<FileIdentity> file;
  int64_t undoes = 0;  // the number of the entry an undo gives back; 0 for other changes
};

// The note of a command that reads the file at path: its name, size and SHA-256 as they are
// now (size 0 and an empty digest when it is no regular file of at most 256 MiB or cannot be
// read; the command then refuses it). A FIFO is not waited on.
ChangeNote NoteFileChange(std::string command, const std::string& path);

}  // namespace model
