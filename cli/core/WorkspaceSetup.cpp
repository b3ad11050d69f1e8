/*
 * Builds a demo workspace on disk from a data folder. InitWorkspace runs the steps in a fixed
 * order: it checks the root, makes the folders, copies the seed tree, fills in the registry
 * template and then builds the two stores. Each step returns at its first failure and what was
 * made so far stays, so a later run on the same root needs force. Seeded files get fixed modes
 * through WriteSeededFile, while the pristine store is made by WriteStoreFile and gets its mode at
 * the very end.
 */
#include "cli/core/WorkspaceSetup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include "cli/core/SeedStore.h"
#include "platform/FileIo.h"
#include "platform/Process.h"
#include "platform/Translate.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// A backslash goes before each backslash or quote, so a folder named a"b is written as a\"b.
std::string Escaped(const std::string& text) {
  // registry.reg values escape backslashes and quotes.
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

// The search resumes behind the inserted text, so a replacement that itself contains what is not
// expanded again. what must not be empty, since an empty text is found at every position and the
// loop would not end.
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos;
       at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

// Bits of the folders and files that a new workspace gets, whatever the umask: the temporary
// folders are ours alone, the module settings will hold the update-server password.
constexpr unsigned kFolderMode = 0755;
constexpr unsigned kPrivateFolderMode = 0700;
constexpr unsigned kFileMode = 0644;
constexpr unsigned kPrivateFileMode = 0600;
constexpr unsigned kPristineStoreMode = 0444;
constexpr const char* kModuleSettingsName = "AntCorrCfg.ini";  // at the root

// Writes bytes as the seeded file path with exactly mode, replacing what stands there (a link
// in its place included, whose target stays as it is).
platform::Result<> WriteSeededFile(const std::string& path, std::string_view bytes, unsigned mode) {
  platform::AtomicWriteOptions options;
  options.newFileMode = mode;
  options.rule = platform::ModeRule::kExactly;
  options.keepOwner = false;
  if (const platform::Result<> written = platform::WriteFileAtomic(path, bytes, options);
      !written) {
    return platform::Fail(written.message());
  }
  return {};
}

// Gives the regular file at path exactly mode, through a descriptor that refuses a link.
platform::Result<> SetFileMode(const std::string& path, unsigned mode) {
  // O_NONBLOCK keeps the open from waiting when a FIFO stands at path; the S_ISREG test then turns
  // it down.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  // err holds the first failure, and each later step runs only while it is 0. It is saved before
  // close, which may change errno.
  int err = fd < 0 ? errno : 0;
  if (fd >= 0 && err == 0 && fstat(fd, &st) != 0) err = errno;
  if (fd >= 0 && err == 0 && !S_ISREG(st.st_mode)) err = EINVAL;
  if (fd >= 0 && err == 0 && fchmod(fd, static_cast<mode_t>(mode)) != 0) err = errno;
  if (fd >= 0) close(fd);
  if (err != 0) {
    return platform::Fail(
        platform::Tr("%1: cannot set its permissions: %2", path, std::strerror(err)));
  }
  return {};
}

// Copies the tree below from to the same relative places below to: from/Config/a.ini lands in
// to/Config/a.ini. Files that exist only in the target are left alone.
platform::Result<> CopyTree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path rel = it->path().lexically_relative(from);
    // The template is skipped at any depth; InitWorkspace writes the filled-in registry.reg
    // itself.
    if (rel.filename() == "registry.reg.in") continue;
    const fs::path target = to / rel;
    if (it->is_directory(ec)) {
      if (platform::Result<> made = platform::MakeFolders(target.string(), kFolderMode); !made) {
        return made;
      }
      continue;
    }
    // is_directory also returns false when it fails, so ec is checked before the entry is taken
    // for a file.
    if (ec) break;
    if (platform::Result<> made = platform::MakeFolders(target.parent_path().string(), kFolderMode);
        !made) {
      return made;
    }
    const platform::Result<std::string> bytes = platform::ReadWholeFile(it->path().string());
    if (!bytes) return platform::Fail(bytes.message());
    // rel is the whole relative path, so only the settings file at the root becomes private; one
    // of the same name in a subfolder gets 0644.
    const unsigned mode = rel.string() == kModuleSettingsName ? kPrivateFileMode : kFileMode;
    if (platform::Result<> r = WriteSeededFile(target.string(), *bytes, mode); !r) return r;
  }
  if (ec)
    return platform::Fail(platform::Tr("%1: cannot be read: %2", from.string(), ec.message()));
  return {};
}

}  // namespace

// A folder counts as the data folder only when it has a seed subfolder. The installed place wins
// over the source tree.
std::string FindDataDir() {
  const fs::path installed =
      fs::path(platform::ExecutableDir()) / ".." / "share" / "antcorrcfg" / "data";
  std::error_code ec;
  if (fs::is_directory(installed / "seed", ec)) return fs::weakly_canonical(installed, ec).string();
#ifdef ANTCORR_SOURCE_DATA_DIR
  if (fs::is_directory(fs::path(ANTCORR_SOURCE_DATA_DIR) / "seed", ec))
    return ANTCORR_SOURCE_DATA_DIR;
#endif
  return {};
}

platform::Result<> InitWorkspace(const std::string& rootText, const std::string& dataDir,
                                 bool force) {
  const fs::path root(rootText);
  std::error_code ec;
  if (dataDir.empty()) {
    return platform::Fail(
        platform::Tr("the demo data folder (share/antcorrcfg/data) was not found"));
  }
  if (fs::exists(root, ec)) {
    if (!fs::is_directory(root, ec)) {
      return platform::Fail(platform::Tr("%1: exists and is not a folder", rootText));
    }
    if (!fs::is_empty(root, ec) && !force) {
      return platform::Fail(platform::Tr(
          "%1: the folder already holds files; use --force to seed it anyway", rootText));
    }
  }
  const fs::path data(dataDir);
  struct Folder {
    const char* name;
    unsigned mode;
  };
  // Made whether or not the seed has files for them; the stores written below go into CommonData
  // and SystemData/SysJkn.
  for (const Folder& f :
       {Folder{"CommonData", kFolderMode}, Folder{"SystemData/SysJkn", kFolderMode},
        Folder{"Config", kFolderMode}, Folder{"Temp", kPrivateFolderMode},
        Folder{"BinderTemp", kPrivateFolderMode}, Folder{"Vendor/Shared/Config", kFolderMode},
        Folder{"Vendor/Shared/CustomConfig", kFolderMode}}) {
    if (platform::Result<> made = platform::MakeFolders((root / f.name).string(), f.mode); !made) {
      return made;
    }
  }
  if (platform::Result<> r = CopyTree(data / "workspace", root); !r) return r;

  const std::string regIn = (data / "workspace" / "registry.reg.in").string();
  const platform::Result<std::string> text = platform::ReadWholeFile(regIn);
  if (!text) return platform::Fail(text.message());
  // An absolute path keeps the registry valid from any current folder. Normalising is done on the
  // text alone: /home/u/x/../demo becomes /home/u/demo, and links are not resolved.
  const std::string absRoot = fs::absolute(root, ec).lexically_normal().string();
  if (platform::Result<> r =
          WriteSeededFile((root / "registry.reg").string(),
                          ReplaceAll(*text, "@ROOT@", Escaped(absRoot)), kFileMode);
      !r) {
    return r;
  }

  // The seed is parsed before the old stores are removed, so an unreadable seed leaves them in
  // place.
  platform::Result<model::AntennaTables> seed =
      ReadTablesFile((data / "seed" / "pristine.json").string());
  if (!seed) return std::move(seed).error();
  const fs::path pristine = root / "SystemData" / "SysJkn" / "GpsAntenna.mdb";
  const fs::path working = root / "CommonData" / "GpsAntenna.mdb";
  for (const fs::path& p : {pristine, working}) {
    // WriteStoreFile refuses a file that exists, so with force the former stores have to go first,
    // along with journals that would not belong to the new files. A missing file is no error here.
    fs::remove(p, ec);
    fs::remove(p.string() + "-journal", ec);
  }
  if (platform::Result<> r = WriteStoreFile(pristine.string(), *seed); !r) return r;
  // The working store is a byte copy of the finished pristine one, so both start out identical.
  const platform::Result<std::string> bytes = platform::ReadWholeFile(pristine.string());
  if (!bytes) return platform::Fail(bytes.message());
  if (platform::Result<> r = WriteSeededFile(working.string(), *bytes, kFileMode); !r) return r;
  // Comes last, since the pristine store has to be writable while it is being filled.
  if (platform::Result<> r = SetFileMode(pristine.string(), kPristineStoreMode); !r) return r;
  return {};
}

}  // namespace cli
