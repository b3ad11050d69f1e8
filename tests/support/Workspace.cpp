/*
 * Sets up a program root in a temporary folder: the data folders, a vendor configuration found
 * through a registry text file, host settings and a working store. A test usually constructs the
 * workspace, calls AddVendor, then Open, which seeds the store and loads it into state; Reloaded
 * reads the same store into a fresh state for comparison.
 */
#include "support/Workspace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "model/AntennaStore.h"
#include "model/ConfigFolders.h"
#include "support/FixturePaths.h"

namespace testsupport {

namespace fs = std::filesystem;

std::string RegText(const std::string& text) {
  std::string out;
  for (char ch : text) {
    // Registry text escapes these two characters with a backslash, so a\b becomes a\\b.
    if (ch == '\\' || ch == '"') out.push_back('\\');
    out.push_back(ch);
  }
  return out;
}

void WriteHostSettings(const std::string& path, bool bLegacy, const std::string& launcher,
                       const std::string& programsDir) {
  WriteFile(path, "[Host]\r\nLegacyOs=" + std::string(bLegacy ? "1" : "0") +
                      "\r\nElevationLauncher=" + launcher + "\r\nProgramsDir=" + programsDir +
                      "\r\n");
  chmod(path.c_str(), 0644);
}

// Appends by rewriting the file; the old text is read before WriteFile truncates it, and a missing
// file counts as empty. The folder goes in as given, so one with backslashes or quotes must pass
// through RegText first.
void RegisterCustomFolder(const std::string& registryPath, const std::string& folder) {
  WriteFile(registryPath, ReadFile(registryPath) +
                              "\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvane\\"
                              "CustomConfigFiles]\r\n\"CustomConfigFilesLocation\"=\"" +
                              folder + "\"\r\n");
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  // Directory iteration has no fixed order; sorting lets tests compare the list directly.
  std::sort(names.begin(), names.end());
  return names;
}

Workspace::Workspace(const std::string& sub) {
  root = sub.empty() ? dir.Path().string() : dir.File(sub);
  state.ws.root = root;
  fs::create_directories(root + "/CommonData");
  fs::create_directories(root + "/SystemData/SysJkn");
  SearchFolders(state);
}

// The result is dropped because a new workspace has no vendor folder yet; Open repeats the search
// and checks it.
void SearchFolders(model::AntCorrState& s) { static_cast<void>(model::InitConfigPaths(s)); }

void Workspace::AddVendor() {
  fs::create_directories(ConfigDir());
  fs::copy_file(FixturePath("support", "vendor_antenna.ini"), ConfigDir() + "/antenna.ini",
                fs::copy_options::overwrite_existing);
  for (const char* table : {"DEF0007.tbl", "NGS0007.tbl", "ka.bmp", "DEF10003.tbl", "abc.bmp"}) {
    // Each file's content includes its own name, so a test can tell a mixed-up copy.
    WriteFile(ConfigDir() + "/" + table, std::string("table ") + table + "\r\n");
  }
  // Replaces the whole registry file, so RegisterCustomFolder has to come after this call or its
  // key is lost.
  WriteFile(state.ws.RegistryPath(),
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Korvane]\r\n\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Korvane\\Share]\r\n"
            "\"SharedFilesLocation\"=\"" +
                RegText(root) + "/Vendor/Shared/\"\r\n");
  // Sets fixed modes whatever the umask is, so that a program run as another user can enter root
  // and read the registry file.
  chmod(root.c_str(), 0755);
  chmod(state.ws.RegistryPath().c_str(), 0644);
}

void Workspace::HostSettings(bool bLegacy, const std::string& launcher, std::string programsDir) {
  if (programsDir.empty()) programsDir = ProgramsDir();
  WriteHostSettings(state.ws.HostSettingsPath(), bLegacy, launcher, programsDir);
}

void Workspace::Seed(const StoreContent& content) const { MakeStore(Working(), content); }

// Needs the vendor folder in place, as AddVendor leaves it. A failed ASSERT returns from this
// function only, so the calling test runs on unless it checks for fatal failures.
void Workspace::Open(const std::vector<model::AntennaRecord>& antennas,
                     const std::vector<model::JsimLinkRecord>& links,
                     const std::vector<model::JsimPcvRecord>& entries, bool bImported) {
  StoreContent content;
  for (const auto& a : antennas) content.Add(model::kTypeAntenna, a);
  for (const auto& l : links) content.Add(model::kTypeLink, l);
  for (const auto& e : entries) content.Add(model::kTypeJsim, e);
  content.Add(model::kTypeVersion, Version(1, "ANTENNA", "6.29"));
  content.Add(model::kTypeVersion, WorkedJsimSlot());
  if (bImported) content.Add(model::kTypeVersion, Version(8, "PCVimport", "2"));
  Seed(content);
  // Searches again, since the search at construction ran before the vendor files existed.
  const platform::Result<> found = model::InitConfigPaths(state).found;
  ASSERT_EQ(state.vendorPresent, 1) << (found.ok() ? std::string() : found.message());
  const platform::Result<model::StoreLoad> loaded =
      model::LoadStore(state, model::StoreSource::Working);
  ASSERT_TRUE(loaded.ok()) << loaded.message();
}

// Takes over only the workspace and the folders, so changes in state that were not saved do not
// show in the result. EXPECT is used because ASSERT cannot return from a function with a value.
model::AntCorrState Workspace::Reloaded() const {
  model::AntCorrState s;
  s.ws = state.ws;
  static_cast<model::ConfigPaths&>(s) = state;  // the folders this workspace was opened with
  const platform::Result<model::StoreLoad> r = model::LoadStore(s, model::StoreSource::Working);
  EXPECT_TRUE(r.ok()) << r.message();
  return s;
}

std::string Workspace::Working() const { return model::WorkingStorePath(state.ws); }
std::string Workspace::Pristine() const { return model::PristineStorePath(state.ws); }
std::string Workspace::Imd() const { return model::VersionFilePath(state.ws); }

// Lets the real program prepare root; a failure is reported with both output streams, and the test
// goes on, as ASSERT cannot be used in a constructor.
ProgramWorkspace::ProgramWorkspace(const CliOptions& opt) {
  const CliRun r = RunCli({"init-workspace", "--root", root}, opt);
  EXPECT_EQ(r.exitCode, 0) << "init-workspace: exit " << r.exitCode << "\nstdout: " << r.out
                           << "\nstderr: " << r.err;
}

}  // namespace testsupport
