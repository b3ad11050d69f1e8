// AntCorrCfgAux SOURCE DESTINATION: delivers every file of the staging folder SOURCE into the
// custom configuration folder DESTINATION (created when missing; a file of the same name there
// is replaced, the folder's other files stay), then removes SOURCE. The export starts it,
// possibly with raised rights, and judges it only by SOURCE being gone afterwards.
//
// The delivery is all or nothing: the folder's next content is built beside it and switched in
// with one rename, so that the office software (or a kill at any moment) never sees a mix of
// old and new files. What an interrupted run left beside DESTINATION is removed by the next.
// Only the staged files that differ from DESTINATION's (bytes or permission bits) are
// delivered: when none does, DESTINATION and the folder it lies in are left as they are.
//
// Because it may run with raised rights for whoever starts it, it checks its arguments against
// the workspace they belong to (filemover/AuxArguments.h) and works through folder descriptors,
// never following a symbolic link; run so, it also opens the destination's path without
// following a link in any component and creates none of its parents.
//
// Exit status: 0 when everything was delivered and SOURCE removed; 1 when the delivery failed
// (each cause is printed on standard error; DESTINATION is then unchanged and SOURCE keeps its
// files); 2 for a wrong command line; 3 when the arguments are refused (nothing touched).
// --help (or -h) alone prints the usage on standard output and ends with 0.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "exportpcv/FolderDelivery.h"
#include "exportpcv/NoFollowTree.h"
#include "filemover/AuxArguments.h"

namespace {

const char* const kProgram = "AntCorrCfgAux";
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitRefused = 3;

constexpr char kUsage[] =
    "usage: %s SOURCE DESTINATION\n"
    "Delivers every file of the workspace's staging folder SOURCE into its registered custom\n"
    "folder DESTINATION (created when missing, files already there replaced) and removes SOURCE.\n"
    "The export starts it; SOURCE must be ROOT/BinderTemp/CustomConfig.XXXXXX of a workspace\n"
    "and DESTINATION the custom folder that ROOT/registry.reg names.\n"
    "Exit status: 0 delivered; 1 the delivery failed (DESTINATION unchanged); 2 a wrong\n"
    "command line; 3 the arguments were refused (nothing touched).\n";

void Report(const std::string& what, int err) {
  std::fprintf(stderr, "%s: %s: %s\n", kProgram, what.c_str(), exportpcv::ErrnoText(err).c_str());
}

// Puts the staged file name of srcFd into the next folder: moved where both lie on one file
// system (the staging folder stays until the delivery is complete), copied otherwise; *bCopied
// is set for a copy, which the caller makes durable before the switch. Returns 0 or errno.
int Stage(int srcFd, const std::string& name, int nextFd, bool* bCopied) {
  if (renameat(srcFd, name.c_str(), nextFd, name.c_str()) == 0) return 0;
  if (errno != EXDEV) return errno;
  struct stat st {};
  if (fstatat(srcFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  const platform::Result<void, std::errc> copied = exportpcv::CopyFileAt(
      srcFd, name, nextFd, name, st.st_mode, static_cast<uid_t>(-1), static_cast<gid_t>(-1), false);
  if (!copied) return static_cast<int>(copied.code());
  *bCopied = true;
  return 0;
}

// Removes every staged file still in srcFd and the staging folder source itself. Returns
// false after reporting what could not be removed.
bool RemoveSource(int srcFd, const std::string& source, const std::vector<std::string>& names) {
  bool bRemoved = true;
  for (const std::string& name : names) {
    if (unlinkat(srcFd, name.c_str(), 0) != 0 && errno != ENOENT) {
      Report("cannot remove " + source + "/" + name, errno);
      bRemoved = false;
    }
  }
  if (bRemoved && rmdir(source.c_str()) != 0) {
    Report("cannot remove the source folder " + source, errno);
    bRemoved = false;
  }
  return bRemoved;
}

// Whether the entry name of dirFd is the folder open as fd (not swapped since it was opened).
bool IsFolderOf(int dirFd, const std::string& name, int fd) {
  struct stat a {};
  struct stat b {};
  return fstatat(dirFd, name.c_str(), &a, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &b) == 0 &&
         S_ISDIR(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Delivers the staging folder srcFd, adopted as the next folder of delivery: the staged files
// that the folder holds already (names not in changed) give way to the folder's own, the
// folder's other entries are linked in and the switch is made. On failure the staging folder
// is put back as it was given (its entries, its mode) and the delivery abandoned. Returns 0,
// or 1 after reporting the cause.
int DeliverStagingFolder(exportpcv::FolderDelivery& delivery, int srcFd,
                         const std::vector<std::string>& names,
                         const std::vector<std::string>& changed) {
  struct stat given {};
  fstat(srcFd, &given);
  const std::unordered_set<std::string> delivered(changed.begin(), changed.end());
  bool bFailed = false;
  for (const std::string& name : names) {
    // The same bytes and bits as the folder's file: the folder's own file stays.
    if (delivered.count(name) == 0 && unlinkat(srcFd, name.c_str(), 0) != 0 && errno != ENOENT) {
      Report("cannot prepare the delivery of " + name, errno);
      bFailed = true;
    }
  }
  platform::Result<> step;
  if (!bFailed) step = delivery.LinkRest();
  if (!bFailed && step.ok()) step = delivery.Commit();
  if (!bFailed && step.ok()) return 0;
  if (!step.ok()) std::fprintf(stderr, "%s: %s\n", kProgram, step.message().c_str());
  // What LinkRest added goes again; the staged files stay (those that gave way are the same
  // bytes, now as the folder's own files).
  const std::unordered_set<std::string> staged(names.begin(), names.end());
  if (const auto entries = exportpcv::ListEntriesAt(srcFd)) {
    for (const exportpcv::FolderEntry& e : *entries) {
      if (staged.count(e.name) == 0) static_cast<void>(exportpcv::RemoveTreeAt(srcFd, e.name));
    }
  }
  fchmod(srcFd, given.st_mode & 07777);
  delivery.Abort();
  return kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit makes a write fail (and be reported) instead of killing the helper
  // half way.
  signal(SIGXFSZ, SIG_IGN);
  const bool bHelp =
      argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
  if (bHelp || argc != 3 || argv[1][0] == '\0' || argv[2][0] == '\0') {
    std::fprintf(bHelp ? stdout : stderr, kUsage, kProgram);
    return bHelp ? 0 : kExitUsage;
  }
  const platform::Result<filemover::AuxPaths> checked =
      filemover::CheckAuxArguments(argv[1], argv[2]);
  if (!checked.ok()) {
    std::fprintf(stderr, "%s: refused: %s; nothing was moved\n", kProgram,
                 checked.message().c_str());
    return kExitRefused;
  }
  const filemover::AuxPaths& paths = *checked;
  const std::string& source = paths.source;
  const std::string& destination = paths.destination;

  const int srcFd = open(source.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (srcFd < 0) {
    Report("cannot open the source folder " + source, errno == ELOOP ? ENOTDIR : errno);
    return kExitFailed;
  }
  platform::Result<std::vector<exportpcv::FolderEntry>, std::errc> listed =
      exportpcv::ListEntriesAt(srcFd);
  if (!listed) {
    Report("cannot read the source folder " + source, static_cast<int>(listed.code()));
    close(srcFd);
    return kExitFailed;
  }
  // Only regular files are delivered; anything else makes the whole delivery fail before the
  // custom folder is touched.
  std::vector<std::string> names;
  bool bFailed = false;
  for (const exportpcv::FolderEntry& e : *listed) {
    names.push_back(e.name);
    if (e.type == DT_REG) continue;
    struct stat st {};
    if (e.type == DT_UNKNOWN && fstatat(srcFd, e.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      Report("cannot look at " + source + "/" + e.name, errno);
      bFailed = true;
    } else if (e.type != DT_UNKNOWN || !S_ISREG(st.st_mode)) {
      std::fprintf(stderr, "%s: %s/%s is not a regular file; nothing is delivered\n", kProgram,
                   source.c_str(), e.name.c_str());
      bFailed = true;
    }
  }
  if (bFailed) {
    close(srcFd);
    return kExitFailed;
  }

  exportpcv::FolderDelivery delivery;
  delivery.StrictPath(paths.elevated);
  if (const platform::Result<> prepared = delivery.Prepare(destination); !prepared.ok()) {
    std::fprintf(stderr, "%s: %s\n", kProgram, prepared.message().c_str());
    close(srcFd);
    return kExitFailed;
  }
  // What the folder holds already as staged stays as it is; a staged file never takes the
  // place of a folder there.
  std::vector<std::string> changed;
  const int customFd = delivery.FolderFd();
  // One listing of the folder instead of a look for each name it does not hold.
  std::unordered_set<std::string> held;
  if (customFd >= 0) {
    if (const auto entries = exportpcv::ListEntriesAt(customFd)) {
      for (const exportpcv::FolderEntry& e : *entries) held.insert(e.name);
    }
  }
  for (const std::string& name : names) {
    if (held.count(name) == 0) {
      changed.push_back(name);
      continue;
    }
    struct stat st {};
    if (fstatat(customFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
      Report("cannot move " + source + "/" + name + " to " + destination, EISDIR);
      close(srcFd);
      return kExitFailed;
    }
    if (!exportpcv::SameFileAt(srcFd, name, customFd, name)) changed.push_back(name);
  }
  if (changed.empty()) {
    delivery.Abort();
    const bool bRemoved = RemoveSource(srcFd, source, names);
    close(srcFd);
    return bRemoved ? 0 : kExitFailed;
  }

  // On one file system the staging folder itself becomes the folder's next content: the
  // custom folder's other entries are linked in and the two are switched, so that no staged
  // file needs to be moved. SOURCE is gone only when the switch is done (its old content then
  // stands under its name until removed).
  const std::string binderTemp = source.substr(0, source.rfind('/'));
  const std::string stageName = source.substr(source.rfind('/') + 1);
  const int binderFd = open(binderTemp.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (binderFd >= 0 && IsFolderOf(binderFd, stageName, srcFd) &&
      delivery.AdoptNext(binderFd, stageName)) {
    const int err = DeliverStagingFolder(delivery, srcFd, names, changed);
    // Delivered, SOURCE holds the folder's old content until that is removed.
    const bool bGone = faccessat(binderFd, stageName.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) != 0;
    if (err == 0 && !bGone) Report("cannot remove the source folder " + source, ENOTEMPTY);
    close(binderFd);
    close(srcFd);
    return err == 0 && bGone ? 0 : kExitFailed;
  }
  if (binderFd >= 0) close(binderFd);

  platform::Result<> step = delivery.MakeNext();
  std::vector<std::string> moved;  // out of the source, to be put back should the delivery fail
  bool bCopied = false;
  for (size_t i = 0; step.ok() && i < changed.size(); ++i) {
    bool bCopy = false;
    if (const int err = Stage(srcFd, changed[i], delivery.NextFd(), &bCopy); err != 0) {
      Report("cannot move " + source + "/" + changed[i] + " to " + destination, err);
      bFailed = true;
      break;
    }
    if (!bCopy) moved.push_back(changed[i]);
    bCopied = bCopied || bCopy;
  }
  // One flush of the destination's file system for all copies, instead of one per file: a
  // switched-in folder must not hold copies that a crash could empty.
  if (step.ok() && !bFailed && bCopied && syncfs(delivery.NextFd()) != 0) {
    Report("cannot write the copies into " + delivery.NextPath() + " to disk", errno);
    bFailed = true;
  }
  if (step.ok() && !bFailed) step = delivery.LinkRest();
  if (step.ok() && !bFailed) step = delivery.Commit();
  if (bFailed || !step.ok()) {
    if (!step.ok()) std::fprintf(stderr, "%s: %s\n", kProgram, step.message().c_str());
    // The source keeps its files: what was moved goes back before the next folder is removed.
    for (const std::string& name : moved) {
      renameat(delivery.NextFd(), name.c_str(), srcFd, name.c_str());
    }
    delivery.Abort();
    close(srcFd);
    return kExitFailed;
  }

  // Delivered: what is left of the staged files is no longer needed.
  const bool bRemoved = RemoveSource(srcFd, source, names);
  close(srcFd);
  return bRemoved ? 0 : kExitFailed;
}
