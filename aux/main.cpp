// AntCorrCfgAux SOURCE DESTINATION: moves every file of the folder SOURCE into the folder
// DESTINATION (created when missing; a file of the same name there is replaced), then removes
// SOURCE. The export starts it, possibly with raised rights, to carry the staged antenna.ini
// and table files into the custom configuration folder, and judges it only by SOURCE being
// gone afterwards.
//
// Exit status: 0 when every file was moved and SOURCE removed; 1 when something could not be
// moved or removed (each cause is printed on standard error, SOURCE then stays with what is
// left in it); 2 for a wrong command line.
//
// Because it may run with raised rights, it works through folder handles and never follows a
// symbolic link in SOURCE: only regular files are moved, a link or anything else is reported
// and left where it is.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kProgram = "AntCorrCfgAux";

void Report(const std::string& what, int err) {
  std::fprintf(stderr, "%s: %s: %s\n", kProgram, what.c_str(), std::strerror(err));
}

// Creates folder and its missing parents. Returns 0 or the errno value of the step that failed.
int MakeFolders(const std::string& folder) {
  struct stat st {};
  if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  const size_t slash = folder.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    const int err = MakeFolders(folder.substr(0, slash));
    if (err != 0) return err;
  }
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) return errno;
  if (stat(folder.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Writes all of bytes to fd. Returns 0 or the errno value.
int WriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

// The move between two file systems: copy into a temporary file beside the target, make it
// durable, rename it over the target and only then remove the source file, so that a failure
// at any point leaves the source file whole. Returns 0 or the errno value.
int CopyAcross(int srcDir, int dstDir, const char* name, mode_t mode) {
  const int in = openat(srcDir, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return errno;
  char tmp[300];
  int out = -1;
  for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
    // A hidden name beside the target, cut so that it stays within the name limit.
    std::snprintf(tmp, sizeof tmp, ".%.200s.move%d_%d", name, static_cast<int>(getpid()), attempt);
    out = openat(dstDir, tmp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0 && errno != EEXIST) break;
  }
  if (out < 0) {
    const int err = errno;
    close(in);
    return err;
  }
  int err = 0;
  std::vector<char> buf(1 << 16);
  for (;;) {
    const ssize_t n = read(in, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    err = WriteAll(out, buf.data(), static_cast<size_t>(n));
    if (err != 0) break;
  }
  close(in);
  if (err == 0 && fchmod(out, mode & 0777) != 0) err = errno;
  if (err == 0 && fsync(out) != 0) err = errno;
  if (close(out) != 0 && err == 0) err = errno;
  if (err == 0 && renameat(dstDir, tmp, dstDir, name) != 0) err = errno;
  if (err != 0) {
    unlinkat(dstDir, tmp, 0);
    return err;
  }
  if (unlinkat(srcDir, name, 0) != 0) return errno;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || argv[1][0] == '\0' || argv[2][0] == '\0') {
    std::fprintf(stderr,
                 "usage: %s SOURCE DESTINATION\n"
                 "Moves every file of the folder SOURCE into the folder DESTINATION (created when "
                 "missing,\nfiles already there replaced) and removes SOURCE.\n",
                 kProgram);
    return 2;
  }
  const std::string source = argv[1];
  const std::string destination = argv[2];

  // The source itself must be a real folder: a link planted in its place could make a helper
  // with raised rights empty some other folder.
  const int srcDir = open(source.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (srcDir < 0) {
    Report("cannot open the source folder " + source, errno == ELOOP ? ENOTDIR : errno);
    return 1;
  }
  if (const int err = MakeFolders(destination); err != 0) {
    Report("cannot create the destination folder " + destination, err);
    close(srcDir);
    return 1;
  }
  const int dstDir = open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dstDir < 0) {
    Report("cannot open the destination folder " + destination, errno);
    close(srcDir);
    return 1;
  }

  // The names first, then the moves: moving while reading a folder may skip or repeat entries.
  std::vector<std::string> names;
  {
    const int listFd = dup(srcDir);
    DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (dir == nullptr) {
      Report("cannot read the source folder " + source, errno);
      if (listFd >= 0) close(listFd);
      close(srcDir);
      close(dstDir);
      return 1;
    }
    while (const dirent* e = readdir(dir)) {
      if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
      names.emplace_back(e->d_name);
    }
    closedir(dir);
  }

  bool bFailed = false;
  for (const std::string& name : names) {
    const std::string from = source + "/" + name;
    const std::string to = destination + "/" + name;
    struct stat st {};
    if (fstatat(srcDir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      Report("cannot look at " + from, errno);
      bFailed = true;
      continue;
    }
    if (!S_ISREG(st.st_mode)) {
      std::fprintf(stderr, "%s: %s is not a regular file; left in place\n", kProgram, from.c_str());
      bFailed = true;
      continue;
    }
    int err = 0;
    if (renameat(srcDir, name.c_str(), dstDir, name.c_str()) != 0) {
      err = errno;
      if (err == EXDEV) err = CopyAcross(srcDir, dstDir, name.c_str(), st.st_mode);
    }
    if (err != 0) {
      Report("cannot move " + from + " to " + to, err);
      bFailed = true;
    }
  }
  close(srcDir);
  close(dstDir);
  if (bFailed) return 1;
  if (rmdir(source.c_str()) != 0) {
    Report("cannot remove the source folder " + source, errno);
    return 1;
  }
  return 0;
}
