// All-or-nothing delivery of files into a folder that others read (the office software's
// custom configuration folder). The folder's next content is built in a fresh hidden folder
// beside it: everything the folder holds is hard-linked in, the delivered files are put over
// it, and the two folders are then exchanged in one rename. A reader, and a kill at any moment,
// sees the folder wholly as it was or wholly as delivered, never a mix; the folder's other
// files (the vendor's) are the same files afterwards (except one of another owner that may
// not be linked: a copy, see Begin). A delivery with nothing to deliver may stop after
// Prepare: the folder and its parent are then left as they are. What an interrupted delivery leaves
// are hidden folders beside the folder, which the next delivery removes (or, when a switch
// without the exchanging rename was cut between its two renames, puts back).
//
// Kept free of the module's other code: the file-mover helper is built from it as well.
#pragma once

#include <sys/stat.h>

#include <string>
#include <unordered_map>

#include "platform/Result.h"

namespace exportpcv {

class FolderDelivery {
 public:
  FolderDelivery() = default;
  ~FolderDelivery();  // a delivery that was not committed is abandoned (Abort)
  FolderDelivery(const FolderDelivery&) = delete;
  FolderDelivery& operator=(const FolderDelivery&) = delete;

  // Prepares the delivery into folder (a path without a trailing separator; created by
  // Commit when missing, its missing parents now with mode 0755). Takes the delivery lock of
  // the folder's parent (waits up to a few seconds for another delivery), repairs or removes
  // what interrupted deliveries left, and builds the next folder holding what folder holds.
  // Fails (the message a sentence naming the folder and the cause) when folder is not
  // a real folder (a symbolic link or a file is refused), its parent cannot be written (the
  // next content is built there), its owner cannot be kept, or an entry cannot be carried
  // over (a file that can be neither linked nor read); the folder is then unchanged.
  // An entry of another owner that may not be linked (the kernel's protected hard links) is
  // carried as a copy with its content and mode, and keeps its owner only where the rights
  // allow: otherwise it becomes the delivering user's copy.
  // Begin is Prepare, MakeNext and LinkRest one after the other.
  platform::Result<> Begin(const std::string& folder);

  // The first part of Begin: takes the delivery lock, repairs or removes what interrupted
  // deliveries left and checks folder, but makes nothing, so that a delivery that finds
  // nothing to deliver leaves folder and its parent as they are. The errors are Begin's.
  platform::Result<> Prepare(const std::string& folder);

  // After Prepare: a descriptor of folder (to compare what it holds), or -1 when it does not
  // exist yet. Valid until Commit or Abort.
  int FolderFd() const { return oldFd_; }

  // After Prepare: makes the empty next folder beside folder, with folder's owner; nothing
  // when it is made already. Fails (the error Begin gives) when the parent cannot be written
  // or the owner cannot be kept; the delivery is then abandoned.
  platform::Result<> MakeNext();

  // After Prepare, instead of MakeNext: takes the caller's folder name of dirFd, which holds
  // the delivered files, as the next folder, so that they need not be moved one by one. Only
  // a folder on folder's file system with the owner MakeNext would give is taken (false
  // otherwise: nothing changed, MakeNext is then the way). Commit switches it in by renames
  // across the two folders and removes what folder held under name in dirFd; until Commit
  // succeeds, Abort leaves the adopted folder where it is (with what LinkRest added). dirFd
  // stays the caller's and open until Commit or Abort.
  bool AdoptNext(int dirFd, const std::string& name);

  // After MakeNext (or AdoptNext) and the delivered files: hard-links into the next folder every
  // entry of folder whose name it does not hold yet (the delivered files win), as Begin does. Fails
  // (Begin's error) when an entry cannot be carried over; the next folder then stays, with the
  // delivered files in it, until Abort.
  platform::Result<> LinkRest();

  // The next folder: put the delivered files here. What it holds of folder are the folder's
  // own files (hard links): replace them by rename, never write into one in place.
  const std::string& NextPath() const { return nextPath_; }
  int NextFd() const { return nextFd_; }

  // Gives the entry name of the next folder a copy of its own (content, mode, owner), for a
  // writer that may change the existing file in place, or its mode, before replacing it.
  // Nothing when there is no such regular file. The error names the file and the cause.
  platform::Result<> Unshare(const std::string& name);

  // Switches the next folder in: it takes folder's mode and owner, replaces folder at once,
  // and what folder held is removed. A file that appeared in folder or replaced one there
  // since LinkRest is carried into the new folder, unless a delivered file took its name.
  // Fails when the switch failed; folder is then unchanged, and the next folder stays until
  // Abort (or the destructor) removes it. A failure
  // while removing the old content after the switch is no failure of the delivery; the next
  // delivery removes what is left.
  platform::Result<> Commit();

  // Abandons the delivery: the next folder is removed, folder stays as it is.
  void Abort();

  // true makes Begin refuse a folder whose path holds a symbolic link in any component and
  // never create its missing parents: for a delivery with rights its caller lacks, whose
  // caller may own folders of that path.
  void StrictPath(bool bStrict) { strictPath_ = bStrict; }

  // false makes Commit switch by two renames, as it must on file systems without an
  // exchanging rename; for tests of that path and of its repair.
  void UseExchange(bool bExchange) { exchange_ = bExchange; }

  // The prefixes of the hidden folders beside folder: the next folder (after the exchange it
  // holds the old content) and, for a switch by two renames, the old folder.
  static std::string NextPrefix(const std::string& base) { return "." + base + ".export-"; }
  static std::string PreviousPrefix(const std::string& base) { return "." + base + ".previous-"; }

 private:
  void Close();

  std::string folder_;
  std::string parent_;
  std::string base_;
  std::string nextName_;
  std::string nextPath_;
  int parentFd_ = -1;  // holds the delivery lock
  int nextFd_ = -1;
  int nextDirFd_ = -1;  // the folder an adopted next folder lies in (the caller's)
  bool adopted_ = false;
  int oldFd_ = -1;  // the folder as it was, followed through the switch
  bool existed = false;
  struct stat old_ {};
  std::unordered_map<std::string, ino_t> linked_;  // folder's entries when LinkRest ran
  bool exchange_ = true;
  bool strictPath_ = false;
};

}  // namespace exportpcv
