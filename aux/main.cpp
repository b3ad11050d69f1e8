// AntCorrCfgAux SOURCE DESTINATION: delivers every file of the staging folder SOURCE into the
// custom configuration folder DESTINATION (created when missing; a file of the same name there
// is replaced, the folder's other files stay), then removes SOURCE. The export starts it,
// possibly with raised rights, and judges it only by SOURCE being gone afterwards.
//
// The delivery is all or nothing: the folder's next content is built beside it and switched in
// with one rename, so that the office software (or a kill at any moment) never sees a mix of
// old and new files. What an interrupted run left beside DESTINATION is removed by the next.
//
// Because it may run with raised rights for whoever starts it, it checks its arguments against
// the workspace they belong to (aux/AuxArguments.h) and works through folder descriptors,
// never following a symbolic link; run so, it also opens the destination's path without
// following a link in any component and creates none of its parents.
//
// Exit status: 0 when everything was delivered and SOURCE removed; 1 when the delivery failed
// (each cause is printed on standard error; DESTINATION is then unchanged and SOURCE keeps its
// files); 2 for a wrong command line; 3 when the arguments are refused (nothing touched).
// --help (or -h) alone prints the usage on standard output and ends with 0.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "aux/AuxArguments.h"
#include "export/FolderDelivery.h"
#include "export/NoFollowTree.h"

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

// Puts the staged file name of srcFd into the next folder, replacing what the custom folder
// held under that name. A link of the staged file where both lie on one file system, a copy
// made durable otherwise; the staged file stays until the delivery is complete. Returns 0 or
// errno.
int Stage(int srcFd, const std::string& name, int nextFd, mode_t mode) {
  if (unlinkat(nextFd, name.c_str(), 0) != 0 && errno != ENOENT) return errno;
  if (linkat(srcFd, name.c_str(), nextFd, name.c_str(), 0) == 0) return 0;
  const int err = errno;
  if (err != EXDEV && err != EPERM && err != EMLINK) return err;
  const platform::Result<void, std::errc> copied = exportpcv::CopyFileAt(
      srcFd, name, nextFd, name, mode, static_cast<uid_t>(-1), static_cast<gid_t>(-1), true);
  return copied ? 0 : static_cast<int>(copied.code());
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
  const platform::Result<auxhelper::AuxPaths> checked =
      auxhelper::CheckAuxArguments(argv[1], argv[2]);
  if (!checked.ok()) {
    std::fprintf(stderr, "%s: refused: %s; nothing was moved\n", kProgram,
                 checked.message().c_str());
    return kExitRefused;
  }
  const auxhelper::AuxPaths& paths = *checked;
  const std::string& source = paths.m_strSource;
  const std::string& destination = paths.m_strDestination;

  const int srcFd = open(source.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (srcFd < 0) {
    Report("cannot open the source folder " + source, errno == ELOOP ? ENOTDIR : errno);
    return kExitFailed;
  }
  platform::Result<std::vector<std::string>, exportpcv::ListFailure> listed =
      exportpcv::ListFolderAt(srcFd);
  if (!listed) {
    Report("cannot read the source folder " + source, static_cast<int>(listed.code().m_err));
    close(srcFd);
    return kExitFailed;
  }
  const std::vector<std::string> names = std::move(*listed);
  // Only regular files are delivered; anything else makes the whole delivery fail before the
  // custom folder is touched.
  std::vector<mode_t> modes;
  bool bFailed = false;
  for (const std::string& name : names) {
    struct stat st {};
    if (fstatat(srcFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      Report("cannot look at " + source + "/" + name, errno);
      bFailed = true;
    } else if (!S_ISREG(st.st_mode)) {
      std::fprintf(stderr, "%s: %s/%s is not a regular file; nothing is delivered\n", kProgram,
                   source.c_str(), name.c_str());
      bFailed = true;
    }
    modes.push_back(st.st_mode);
  }
  if (bFailed) {
    close(srcFd);
    return kExitFailed;
  }

  exportpcv::CFolderDelivery delivery;
  delivery.StrictPath(paths.m_bElevated);
  if (const platform::Result<> begun = delivery.Begin(destination); !begun.ok()) {
    std::fprintf(stderr, "%s: %s\n", kProgram, begun.message().c_str());
    close(srcFd);
    return kExitFailed;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    if (const int err = Stage(srcFd, names[i], delivery.NextFd(), modes[i]); err != 0) {
      Report("cannot move " + source + "/" + names[i] + " to " + destination, err);
      bFailed = true;
      break;
    }
  }
  const platform::Result<> switched = bFailed ? platform::Result<>() : delivery.Commit();
  if (bFailed || !switched.ok()) {
    if (!bFailed) std::fprintf(stderr, "%s: %s\n", kProgram, switched.message().c_str());
    delivery.Abort();
    close(srcFd);
    return kExitFailed;
  }

  // Delivered: the staged files are no longer needed.
  for (const std::string& name : names) {
    if (unlinkat(srcFd, name.c_str(), 0) != 0 && errno != ENOENT) {
      Report("cannot remove " + source + "/" + name, errno);
      bFailed = true;
    }
  }
  close(srcFd);
  if (bFailed) return kExitFailed;
  if (rmdir(source.c_str()) != 0) {
    Report("cannot remove the source folder " + source, errno);
    return kExitFailed;
  }
  return 0;
}
