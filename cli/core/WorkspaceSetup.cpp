#include "cli/core/WorkspaceSetup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "cli/core/SeedStore.h"
#include "platform/FileIo.h"
#include "platform/Process.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

std::string Escaped(const std::string& text) {
  // registry.reg values escape backslashes and quotes.
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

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
model::OpResult WriteSeededFile(const std::string& path, std::string_view bytes, unsigned mode) {
  platform::AtomicWriteOptions options;
  options.m_nNewFileMode = mode;
  options.m_rule = platform::ModeRule::kExactly;
  options.m_bKeepOwner = false;
  if (const platform::Result<> written = platform::WriteFileAtomic(path, bytes, options);
      !written) {
    return model::OpResult::Fail(written.message());
  }
  return model::OpResult::Ok();
}

// Gives the regular file at path exactly mode, through a descriptor that refuses a link.
model::OpResult SetFileMode(const std::string& path, unsigned mode) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st {};
  int err = fd < 0 ? errno : 0;
  if (fd >= 0 && err == 0 && fstat(fd, &st) != 0) err = errno;
  if (fd >= 0 && err == 0 && !S_ISREG(st.st_mode)) err = EINVAL;
  if (fd >= 0 && err == 0 && fchmod(fd, static_cast<mode_t>(mode)) != 0) err = errno;
  if (fd >= 0) close(fd);
  if (err != 0) {
    return model::OpResult::Fail(path + ": cannot set its permissions: " + std::strerror(err));
  }
  return model::OpResult::Ok();
}

model::OpResult CopyTree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path rel = it->path().lexically_relative(from);
    if (rel.filename() == "registry.reg.in") continue;
    const fs::path target = to / rel;
    if (it->is_directory(ec)) {
      if (platform::Result<> made = platform::MakeFolders(target.string(), kFolderMode); !made) {
        return model::OpResult::Fail(made.message());
      }
      continue;
    }
    if (ec) break;
    if (platform::Result<> made = platform::MakeFolders(target.parent_path().string(), kFolderMode);
        !made) {
      return model::OpResult::Fail(made.message());
    }
    const platform::Result<std::string> bytes = platform::ReadWholeFile(it->path().string());
    if (!bytes) {
      return model::OpResult::Fail(bytes.message());
    }
    const unsigned mode = rel.string() == kModuleSettingsName ? kPrivateFileMode : kFileMode;
    if (model::OpResult r = WriteSeededFile(target.string(), *bytes, mode); !r.ok) return r;
  }
  if (ec) return model::OpResult::Fail(from.string() + ": cannot be read: " + ec.message());
  return model::OpResult::Ok();
}

}  // namespace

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

model::OpResult InitWorkspace(const std::string& rootText, const std::string& dataDir, bool force) {
  const fs::path root(rootText);
  std::error_code ec;
  if (dataDir.empty()) {
    return model::OpResult::Fail("the demo data folder (share/antcorrcfg/data) was not found");
  }
  if (fs::exists(root, ec)) {
    if (!fs::is_directory(root, ec)) {
      return model::OpResult::Fail(rootText + ": exists and is not a folder");
    }
    if (!fs::is_empty(root, ec) && !force) {
      return model::OpResult::Fail(rootText +
                                   ": the folder already holds files; use --force to "
                                   "seed it anyway");
    }
  }
  const fs::path data(dataDir);
  struct Folder {
    const char* name;
    unsigned mode;
  };
  for (const Folder& f :
       {Folder{"CommonData", kFolderMode}, Folder{"SystemData/SysJkn", kFolderMode},
        Folder{"Config", kFolderMode}, Folder{"Temp", kPrivateFolderMode},
        Folder{"BinderTemp", kPrivateFolderMode}, Folder{"Vendor/Shared/Config", kFolderMode},
        Folder{"Vendor/Shared/CustomConfig", kFolderMode}}) {
    if (platform::Result<> made = platform::MakeFolders((root / f.name).string(), f.mode); !made) {
      return model::OpResult::Fail(made.message());
    }
  }
  if (model::OpResult r = CopyTree(data / "workspace", root); !r.ok) return r;

  const std::string regIn = (data / "workspace" / "registry.reg.in").string();
  const platform::Result<std::string> text = platform::ReadWholeFile(regIn);
  if (!text) return model::OpResult::Fail(text.message());
  const std::string absRoot = fs::absolute(root, ec).lexically_normal().string();
  if (model::OpResult r = WriteSeededFile((root / "registry.reg").string(),
                                          ReplaceAll(*text, "@ROOT@", Escaped(absRoot)), kFileMode);
      !r.ok) {
    return r;
  }

  model::AntennaTables seed;
  if (model::OpResult r = ReadTablesFile((data / "seed" / "pristine.json").string(), &seed);
      !r.ok) {
    return r;
  }
  const fs::path pristine = root / "SystemData" / "SysJkn" / "GpsAntenna.mdb";
  const fs::path working = root / "CommonData" / "GpsAntenna.mdb";
  for (const fs::path& p : {pristine, working}) {
    fs::remove(p, ec);
    fs::remove(p.string() + "-journal", ec);
  }
  if (model::OpResult r = WriteStoreFile(pristine.string(), seed); !r.ok) return r;
  const platform::Result<std::string> bytes = platform::ReadWholeFile(pristine.string());
  if (!bytes) {
    return model::OpResult::Fail(bytes.message());
  }
  if (model::OpResult r = WriteSeededFile(working.string(), *bytes, kFileMode); !r.ok) return r;
  if (model::OpResult r = SetFileMode(pristine.string(), kPristineStoreMode); !r.ok) return r;
  return model::OpResult::Ok();
}

}  // namespace cli
