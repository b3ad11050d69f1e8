#include "cli/core/WorkspaceSetup.h"

#include <sys/stat.h>

#include <filesystem>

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
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
  return text;
}

model::OpResult CopyTree(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(from, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path rel = it->path().lexically_relative(from);
    if (rel.filename() == "registry.reg.in") continue;
    const fs::path target = to / rel;
    if (it->is_directory(ec)) {
      fs::create_directories(target, ec);
    } else {
      fs::create_directories(target.parent_path(), ec);
      if (!ec) fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, ec);
    }
    if (ec) return model::OpResult::Fail(target.string() + ": cannot be written: " + ec.message());
  }
  if (ec) return model::OpResult::Fail(from.string() + ": cannot be read: " + ec.message());
  return model::OpResult::Ok();
}

}  // namespace

std::string FindDataDir() {
  const fs::path installed = fs::path(platform::ExecutableDir()) / ".." / "share" / "antcorrcfg" / "data";
  std::error_code ec;
  if (fs::is_directory(installed / "seed", ec)) return fs::weakly_canonical(installed, ec).string();
#ifdef ANTCORR_SOURCE_DATA_DIR
  if (fs::is_directory(fs::path(ANTCORR_SOURCE_DATA_DIR) / "seed", ec)) return ANTCORR_SOURCE_DATA_DIR;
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
      return model::OpResult::Fail(rootText + ": the folder already holds files; use --force to "
                                              "seed it anyway");
    }
  }
  const fs::path data(dataDir);
  for (const char* dir : {"CommonData", "SystemData/SysJkn", "Config", "Temp", "BinderTemp",
                          "Vendor/Shared/Config", "Vendor/Shared/CustomConfig"}) {
    fs::create_directories(root / dir, ec);
    if (ec) return model::OpResult::Fail((root / dir).string() + ": cannot be created: " + ec.message());
  }
  if (model::OpResult r = CopyTree(data / "workspace", root); !r.ok) return r;

  std::string text;
  std::string error;
  const std::string regIn = (data / "workspace" / "registry.reg.in").string();
  if (!platform::ReadWholeFile(regIn, &text, &error)) return model::OpResult::Fail(error);
  const std::string absRoot = fs::absolute(root, ec).lexically_normal().string();
  if (!platform::WriteFileAtomic((root / "registry.reg").string(),
                                 ReplaceAll(text, "@ROOT@", Escaped(absRoot)), &error)) {
    return model::OpResult::Fail(error);
  }
  // The module settings will hold the update-server password.
  const std::string settings = (root / "AntCorrCfg.ini").string();
  if (chmod(settings.c_str(), 0600) != 0) {
    return model::OpResult::Fail(settings + ": cannot be made private");
  }

  model::AntennaTables seed;
  if (model::OpResult r = ReadTablesFile((data / "seed" / "pristine.json").string(), &seed); !r.ok) {
    return r;
  }
  const fs::path pristine = root / "SystemData" / "SysJkn" / "GpsAntenna.mdb";
  const fs::path working = root / "CommonData" / "GpsAntenna.mdb";
  for (const fs::path& p : {pristine, working}) {
    fs::remove(p, ec);
    fs::remove(p.string() + "-journal", ec);
  }
  if (model::OpResult r = WriteStoreFile(pristine.string(), seed); !r.ok) return r;
  fs::copy_file(pristine, working, ec);
  if (ec) return model::OpResult::Fail(working.string() + ": cannot be written: " + ec.message());
  fs::permissions(pristine, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                  ec);
  return model::OpResult::Ok();
}

}  // namespace cli
