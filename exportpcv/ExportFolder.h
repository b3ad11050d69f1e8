// The folder an export writes its files into (the staging folder, or the next content beside
// the custom folder), together with the folder those files reach at last (the held folder: the
// custom folder as it is). Each file is compared first with the held folder's file of that
// name and left out when that one already is what the export would leave there; the others are
// written once each under the folder's descriptor: created, written and closed, no temporary
// name and no flush, since the folder is made fresh for this export and reaches the office
// software only as a whole (see FolderDelivery.h).
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "exportpcv/ExportFileIo.h"
#include "platform/FileIo.h"
#include "platform/Result.h"

namespace exportpcv {

class ExportFolder {
 public:
  // The folder the files go into: a descriptor that stays its owner's, and its path for the
  // messages.
  struct Target {
    int fd = -1;
    std::string path;
  };
  // Makes or opens the folder the files go into; called once, at the first file to write (a
  // failure fails that write and every later one with its error).
  using OpenTarget = std::function<platform::Result<Target>()>;

  // How the held folder's entries reach the office software with the written files.
  enum class Held {
    // The delivery replaces the held folder's files by the written ones of the same names
    // (the staged path): a copy is written unless the held file has its bytes.
    kReplaced,
    // The held folder's entries are carried into the folder after the writes, where no written
    // file took their names (the next content on a legacy platform): a copy is passed over when
    // the held folder has an entry of its name, and a file written under ModeRule::kKeepOld*
    // takes the bits and owner of the held one.
    kCarried,
  };

  // heldFd: a descriptor of the held folder (the caller's), or -1 when there is none yet;
  // heldPath names it in the messages.
  ExportFolder(OpenTarget open, int heldFd, std::string heldPath, Held held);
  // A folder that is open already.
  ExportFolder(Target target, int heldFd, std::string heldPath, Held held);

  ExportFolder(const ExportFolder&) = delete;
  ExportFolder& operator=(const ExportFolder&) = delete;

  // Writes the file name with bytes, unless the held folder's file of that name is a regular
  // file with these bytes and the bits the new file would get: then nothing is written and the
  // outcome is kKept. The new file gets 0644 (rule kExactly) or, on kCarried, the held file's bits
  // (kKeepOld; kKeepOldWritable adds the owner's write bit) and its owner where the rights
  // allow; the umask takes nothing. A file of the name written before in this export is
  // replaced. A file never takes the place of a folder: a folder of that name in the held
  // folder fails the write (EISDIR). On failure nothing of the file is left and the error is
  // "cannot write PATH: cause", PATH the file in the folder (or in the held folder, when it is
  // refused before the folder is opened); FailureCause() then says why without the path.
  platform::Result<WriteOutcome> Write(const std::string& name, std::string_view bytes,
                                       platform::ModeRule rule = platform::ModeRule::kExactly);

  // Copies the regular file from (a path; never waited on) as the file name, mode 0644: passed
  // over when from is missing or no regular file, or the folder has a file of that name already
  // (a link counts as one and is never followed), or, on kCarried, the held folder has an entry
  // of that name; kKept when the held folder's file is a regular file of mode 0644 with from's
  // bytes. A copy that fails leaves nothing; the error names the file and the cause.
  platform::Result<CopyOutcome> Copy(const std::string& from, const std::string& name);

  // Why the last Write failed, without the file's path: the system's reason, or the whole
  // failure of the folder when it could not be opened. Empty after a Write that succeeded.
  const std::string& FailureCause() const { return failureCause_; }

  // Whether a file written (or copied) differs from what the held folder holds: false when
  // every file is held already, and the delivery then has nothing to deliver.
  bool Changed() const { return changed_; }
  // Whether the folder was opened (a file was written into it).
  bool Opened() const { return target_.fd >= 0; }
  // The folder's path once opened, else empty.
  const std::string& Path() const { return target_.path; }
  // The folder a message names: the folder once opened, else the held folder.
  const std::string& Where() const { return Opened() ? target_.path : heldPath_; }

 private:
  platform::Result<int> Open();
  // The names the held folder holds, listed at the first need.
  const std::unordered_set<std::string>& HeldNames();
  // Gives the new file fd the bits mode, unless the umask already left them.
  int SetMode(int fd, mode_t mode);

  OpenTarget open_;
  Target target_;
  std::string openError_ = "no folder to write the export's files into";
  int heldFd_ = -1;
  std::string heldPath_;
  Held held_;
  bool changed_ = false;
  std::optional<bool> umaskKeeps0644_;
  std::string failureCause_;
  std::optional<std::unordered_set<std::string>>
      heldNames_;  // whether a new file made with 0644 came out 0644
};

}  // namespace exportpcv
