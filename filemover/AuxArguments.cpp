#include "filemover/AuxArguments.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/PrivateProfile.h"
#include "platform/Registry.h"

namespace filemover {

namespace {

constexpr const char* kStageFolder = "BinderTemp";
constexpr const char* kStageName = "CustomConfig";
constexpr const char* kCustomName = "CustomConfig";  // beside the shared folder's Config
constexpr const char* kShareKey = "Software\\Korvane\\Share";
constexpr const char* kCustomKey = "Software\\Korvane\\CustomConfigFiles";

std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// An absolute path without empty, "." or ".." components, so that its parents are what the
// text says.
bool IsPlainAbsolute(const std::string& path) {
  if (path.size() < 2 || path[0] != '/') return false;
  size_t start = 1;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string Parent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Base(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The staging folder's name: CustomConfig, or CustomConfig. and letters and digits.
bool IsStageName(const std::string& name) {
  const std::string stem = kStageName;
  if (name == stem) return true;
  if (name.size() <= stem.size() + 1 || name.compare(0, stem.size() + 1, stem + ".") != 0) {
    return false;
  }
  for (size_t i = stem.size() + 1; i < name.size(); ++i) {
    const unsigned char ch = static_cast<unsigned char>(name[i]);
    if (!std::isalnum(ch)) return false;
  }
  return true;
}

// The user on whose behalf the helper runs: the real user, or, when that is root because an
// elevation launcher started it, the user the launcher names.
uid_t InvokingUser() {
  const uid_t uid = getuid();
  if (uid != 0) return uid;
  for (const char* name : {"PKEXEC_UID", "SUDO_UID"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    char* end = nullptr;
    const unsigned long parsed = std::strtoul(value, &end, 10);
    if (end != nullptr && *end == '\0') return static_cast<uid_t>(parsed);
  }
  return uid;
}

// The primary group of uid, or -1 when it is unknown.
gid_t PrimaryGroup(uid_t uid) {
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &pw, buf.data(), buf.size(), &found) != 0 || found == nullptr) {
    return static_cast<gid_t>(-1);
  }
  return pw.pw_gid;
}

std::string ModeText(mode_t mode) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04o", static_cast<unsigned>(mode & 07777));
  return buf;
}

// Whether the helper runs with rights its caller lacks: as root for a user who is not.
bool RunsElevated() { return geteuid() == 0 && InvokingUser() != 0; }

// Refuses path unless it is a real folder (bFolder) or regular file, owned by root or the
// invoking user (bRootOnly: by root), and writable by nobody else. Returns the reason, or
// nothing when it passes; *seen (optional) gets what was looked at. bMayBeMissing lets a
// missing file pass (*seen then holds st_ino 0).
std::optional<std::string> Untrusted(const std::string& path, bool bFolder,
                                     bool bMayBeMissing = false, bool bRootOnly = false,
                                     struct stat* seen = nullptr) {
  struct stat st {};
  if (seen != nullptr) *seen = st;
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT && bMayBeMissing) return std::nullopt;
    return path + ": " + std::strerror(errno);
  }
  if (seen != nullptr) *seen = st;
  if (S_ISLNK(st.st_mode)) return path + " is a symbolic link";
  if (bFolder && !S_ISDIR(st.st_mode)) return path + " is not a folder";
  if (!bFolder && !S_ISREG(st.st_mode)) return path + " is not a regular file";
  const uid_t user = InvokingUser();
  if (bRootOnly) {
    // The invoking user's own file would let that user name any folder as the destination.
    if (st.st_uid != 0) {
      return path + " belongs to uid " + std::to_string(st.st_uid) +
             ", and the workspace's registry and settings must belong to root for an elevated "
             "delivery";
    }
    if ((st.st_mode & S_IWOTH) != 0 || ((st.st_mode & S_IWGRP) != 0 && st.st_gid != 0)) {
      return path + " can be changed by other users (mode " + ModeText(st.st_mode) +
             "), and the workspace's registry and settings must be writable by root alone for "
             "an elevated delivery";
    }
    return std::nullopt;
  }
  if (st.st_uid != 0 && st.st_uid != user) {
    return path + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
  }
  // Group write is harmless only for the user's own primary group (a group of one where
  // each user has a group of the same name).
  const bool bGroupOthers = (st.st_mode & S_IWGRP) != 0 && st.st_gid != PrimaryGroup(user);
  if ((st.st_mode & S_IWOTH) != 0 || bGroupOthers) {
    return path + " can be changed by other users (mode " + ModeText(st.st_mode) + ")";
  }
  return std::nullopt;
}

platform::Error<platform::Failure> Refuse(const std::string& text) { return platform::Fail(text); }

// Whether path is still the file seen (the same file, not renamed or changed since): the
// workspace's owner could swap it between the look and the read.
bool StillTheSame(const std::string& path, const struct stat& seen) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return seen.st_ino == 0 && errno == ENOENT;
  return st.st_dev == seen.st_dev && st.st_ino == seen.st_ino &&
         st.st_ctim.tv_sec == seen.st_ctim.tv_sec && st.st_ctim.tv_nsec == seen.st_ctim.tv_nsec;
}

// For an elevated delivery: the destination's path holds no symbolic link in any component
// and its parent folder exists (none is created). Returns the reason, or nothing.
std::optional<std::string> UnsafeDestinationPath(const std::string& dst) {
  for (size_t slash = dst.find('/', 1);; slash = dst.find('/', slash + 1)) {
    const std::string prefix = slash == std::string::npos ? dst : dst.substr(0, slash);
    const bool bLast = slash == std::string::npos;
    struct stat st {};
    if (lstat(prefix.c_str(), &st) != 0) {
      if (errno == ENOENT && bLast) return std::nullopt;  // the folder itself is made
      if (errno == ENOENT) {
        return "its folder " + prefix +
               " does not exist, and an elevated delivery creates no folder above the custom "
               "folder";
      }
      return prefix + ": " + std::strerror(errno);
    }
    if (S_ISLNK(st.st_mode)) {
      return prefix + " is a symbolic link, and an elevated delivery follows no link";
    }
    if (!bLast && !S_ISDIR(st.st_mode)) return prefix + " is not a folder";
    if (bLast) return std::nullopt;
  }
}

}  // namespace

platform::Result<AuxPaths> CheckAuxArguments(const std::string& source,
                                             const std::string& destination) {
  const std::string src = WithoutTrailingSlashes(source);
  const std::string dst = WithoutTrailingSlashes(destination);
  if (!IsPlainAbsolute(src)) {
    return Refuse("the source " + source +
                  " is not an absolute path without \".\" or \"..\" components");
  }
  if (!IsPlainAbsolute(dst)) {
    return Refuse("the destination " + destination +
                  " is not an absolute path without \".\" or \"..\" components");
  }
  const std::string binderTemp = Parent(src);
  if (!IsStageName(Base(src)) || Base(binderTemp) != kStageFolder || Parent(binderTemp) == "/") {
    return Refuse("the source " + src + " is not a staging folder of a workspace (ROOT/" +
                  kStageFolder + "/" + kStageName + ".XXXXXX)");
  }
  const std::string root = Parent(binderTemp);
  const std::string registry = root + "/registry.reg";
  const std::string settings = root + "/Zelto.ini";
  for (const std::string& folder : {root, binderTemp, src}) {
    if (const auto why = Untrusted(folder, true)) {
      return Refuse("the source " + src + " is refused: " + *why);
    }
  }
  const bool bElevated = RunsElevated();
  struct stat registrySeen {};
  struct stat settingsSeen {};
  if (const auto why = Untrusted(registry, false, false, bElevated, &registrySeen)) {
    return Refuse("the workspace " + root + " is refused: " + *why);
  }
  if (const auto why = Untrusted(settings, false, true, bElevated, &settingsSeen)) {
    return Refuse("the workspace " + root + " is refused: " + *why);
  }
  const bool bLegacy = platform::IniFile(settings).GetInt("Host", "LegacyOs", 0) != 0;
  platform::RegistryFile reg;
  const platform::Result<> loaded = reg.Load(registry);
  const bool bLoaded = loaded.ok();
  const std::string regError = bLoaded ? std::string() : loaded.message();
  // The files read must be the files checked: the workspace's owner may rename in the folder.
  if (!StillTheSame(registry, registrySeen) || !StillTheSame(settings, settingsSeen)) {
    return Refuse("the workspace " + root +
                  " is refused: its registry.reg or Zelto.ini changed while it was "
                  "read");
  }
  if (bLegacy) {
    return Refuse("the workspace " + root +
                  " exports straight into its custom folder (Zelto.ini [Host] "
                  "LegacyOs=1); it has nothing for the helper to deliver");
  }
  if (!bLoaded) return Refuse("the workspace " + root + " is refused: " + regError);
  // The custom folder as the export finds it: the recorded custom folder, else the one that
  // belongs to the shared folder.
  std::string registered;
  if (auto v = reg.QueryValue(kCustomKey, "CustomConfigFilesLocation"); v && v->isText) {
    registered = WithoutTrailingSlashes(v->data);
  } else if (auto s = reg.QueryValue(kShareKey, "SharedFilesLocation"); s && s->isText) {
    registered = s->data;
    if (registered.empty() || registered.back() != '/') registered += '/';
    registered += kCustomName;
  }
  if (registered.empty()) {
    return Refuse("the registry " + registry + " names no custom folder");
  }
  if (dst != registered) {
    return Refuse("the destination " + dst +
                  " is not the custom folder registered for the workspace " + root + " (" +
                  registered + ")");
  }
  if (bElevated) {
    if (const auto why = UnsafeDestinationPath(dst)) {
      return Refuse("the destination " + dst + " is refused: " + *why);
    }
  }
  struct stat st {};
  if (lstat(dst.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      return Refuse("the destination " + dst + " is a symbolic link, not a folder");
    }
    if (!S_ISDIR(st.st_mode)) return Refuse("the destination " + dst + " is not a folder");
  } else if (errno != ENOENT) {
    return Refuse("the destination " + dst + ": " + std::strerror(errno));
  }
  AuxPaths paths;
  paths.root = root;
  paths.source = src;
  paths.destination = dst;
  paths.elevated = bElevated;
  return paths;
}

}  // namespace filemover
