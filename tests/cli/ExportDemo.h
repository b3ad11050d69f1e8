// A demo workspace made by the real antcorrcfg for the export tests, the real program started
// in a process group of its own (so that a test can kill it with the helper it started, or
// run it under a file-size limit with the signal at its default), and the export marks read
// back from the store.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "cli/CliRunner.h"
#include "model/AntennaTables.h"
#include "model/FixedText.h"
#include "model/RecordStore.h"
#include "model/Records.h"

namespace clitest {

inline std::string Describe(const CliRun& r) {
  return "exit " + std::to_string(r.exitCode) + "\nstdout: " + r.out + "\nstderr: " + r.err;
}

struct GroupOptions {
  long fileSizeLimit = 0;  // RLIMIT_FSIZE for the child, 0 for none; SIGXFSZ stays at default
  bool bAsNobody = false;  // the child drops to nobody:nogroup without groups (when root)
};

constexpr uid_t kNobodyUid = 65534;
constexpr gid_t kNogroupGid = 65534;

// Starts program (a path) with args in a process group of its own, SIGXFSZ at its default as
// a user's shell leaves it; returns its pid, which is also the group's id.
inline pid_t StartInGroup(const std::string& program, const std::vector<std::string>& args,
                          const std::string& outFile, const std::string& errFile,
                          const GroupOptions& opt = {}) {
  const pid_t pid = fork();
  if (pid != 0) {
    setpgid(pid, pid);  // both sides, so that the group exists whichever runs first
    return pid;
  }
  setpgid(0, 0);
  const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, 1);
  dup2(err, 2);
  signal(SIGXFSZ, SIG_DFL);
  if (opt.fileSizeLimit > 0) {
    rlimit lim{static_cast<rlim_t>(opt.fileSizeLimit), static_cast<rlim_t>(opt.fileSizeLimit)};
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  if (opt.bAsNobody &&
      (setgroups(0, nullptr) != 0 || setresgid(kNogroupGid, kNogroupGid, kNogroupGid) != 0 ||
       setresuid(kNobodyUid, kNobodyUid, kNobodyUid) != 0)) {
    _exit(126);
  }
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execve(program.c_str(), argv.data(), environ);
  _exit(127);
}

// Runs program to its end as StartInGroup starts it; exitCode 128 + n when signal n ended it.
inline CliRun RunInGroup(const std::string& program, const std::vector<std::string>& args,
                         const GroupOptions& opt = {}) {
  testsupport::TempDir io;
  const pid_t pid = StartInGroup(program, args, io.File("out"), io.File("err"), opt);
  int status = 0;
  waitpid(pid, &status, 0);
  CliRun r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = testsupport::ReadFile(io.File("out"));
  r.err = testsupport::ReadFile(io.File("err"));
  return r;
}

// What the store says of the export: how many phase-characteristic entries it holds, how
// many carry the exported mark, and whether it holds an export mark (a version record of kind
// 9). Opened for writing as the program opens it, so that a save cut short by a kill is rolled
// back first; nothing is written.
struct ExportMarks {
  int nEntries = -1;  // -1: the store could not be read
  int nExported = 0;
  bool bExportMark = false;
  bool operator==(const ExportMarks&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ExportMarks& m) {
  return os << m.nExported << " of " << m.nEntries << " entries exported, "
            << (m.bExportMark ? "an" : "no") << " export mark";
}

inline ExportMarks ReadExportMarks(const std::string& store) {
  ExportMarks m;
  model::RecordStore s;
  if (!s.db_open(store, model::RecordStore::Mode::ReadWrite)) return m;
  m.nEntries = 0;
  for (int rc = s.db_keyfrst(model::kKeyJsim); rc == 0; rc = s.db_keynext(model::kKeyJsim)) {
    model::JsimPcvRecord e;
    if (!s.db_recread(&e, sizeof e)) return ExportMarks{};
    ++m.nEntries;
    m.nExported += e.exported == 1 ? 1 : 0;
  }
  for (int rc = s.db_keyfrst(model::kKeyVersionRead); rc == 0;
       rc = s.db_keynext(model::kKeyVersionRead)) {
    model::VersionSlot v;
    if (s.db_recread(&v, sizeof v) && v.kind == model::kSlotPcvExport) m.bExportMark = true;
  }
  return m;
}

// A demo workspace made by the program; Import() brings the worked example's phase data in.
struct ExportDemo {
  testsupport::TempDir dir;
  std::string root = dir.File("zelto");

  ExportDemo() {
    const CliRun r = RunCli({"init-workspace", "--root", root});
    EXPECT_EQ(r.exitCode, 0) << Describe(r);
  }
  static std::string WorkedExample() {
    return std::string(ANTCORR_SOURCE_DIR) + "/tests/export/data/worked_example.001";
  }
  // The sample phase-characteristic file of data/ (19 entries, version 1.05).
  static std::string Sample() { return std::string(ANTCORR_SOURCE_DIR) + "/data/JSIM_ANT.001"; }
  // The sample with another version, written into the demo's folder: every PCV table file of
  // an export of it differs from one of the sample.
  std::string SampleOtherVersion() const {
    std::string text = testsupport::ReadFile(Sample());
    const size_t at = text.find("VERSION=1.05");
    if (at != std::string::npos) text.replace(at, 12, "VERSION=1.06");
    const std::string path = dir.File("JSIM_ANT_106.001");
    testsupport::WriteFile(path, text);
    return path;
  }
  void Import(const std::string& file = WorkedExample()) const {
    const CliRun r = RunCli({"import-jsim", "--root", root, file});
    ASSERT_EQ(r.exitCode, 0) << Describe(r);
  }
  // Zelto.ini with the legacy flag and a launcher script of body (empty: none).
  void HostSettings(bool bLegacy, const std::string& launcherBody = "") const {
    std::string launcher;
    if (!launcherBody.empty()) {
      launcher = root + "/launcher.sh";
      testsupport::WriteFile(launcher, "#!/bin/sh\n" + launcherBody + "\n");
      chmod(launcher.c_str(), 0755);
    }
    testsupport::WriteFile(root + "/Zelto.ini",
                           "[Host]\r\nLegacyOs=" + std::string(bLegacy ? "1" : "0") +
                               "\r\nElevationLauncher=" + launcher + "\r\nProgramsDir=\r\n");
    chmod((root + "/Zelto.ini").c_str(), 0644);
  }
  void Launcher(const std::string& body) const { HostSettings(false, body); }
  // Records folder as the custom folder in the registry (the value wins over the shared one).
  void RegisterCustomFolder(const std::string& folder) const {
    const std::string reg = root + "/registry.reg";
    testsupport::WriteFile(reg, testsupport::ReadFile(reg) +
                                    "\r\n[HKEY_LOCAL_MACHINE\\Software\\Korvane\\"
                                    "CustomConfigFiles]\r\n\"CustomConfigFilesLocation\"=\"" +
                                    folder + "\"\r\n");
  }
  std::string Custom() const { return root + "/Vendor/Shared/CustomConfig"; }
  std::string Shared() const { return root + "/Vendor/Shared"; }
  std::string BinderTemp() const { return root + "/BinderTemp"; }
  std::string Store() const { return root + "/CommonData/GpsAntenna.mdb"; }
  ExportMarks Marks() const { return ReadExportMarks(Store()); }
};

// The names in folder, sorted; empty when it does not exist.
inline std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The names in folder that start with a dot: temporaries and leftovers.
inline std::vector<std::string> HiddenIn(const std::string& folder) {
  std::vector<std::string> hidden;
  for (const std::string& n : NamesIn(folder)) {
    if (n[0] == '.') hidden.push_back(n);
  }
  return hidden;
}

}  // namespace clitest
