// What the import tests share: the fixture files, a workspace with a store to import into,
// and phase-characteristic files in the standard layout built from a few fields.
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "importpcv/ImportResult.h"
#include "importpcv/ImportState.h"
#include "importpcv/JsimImport.h"
#include "importpcv/JsimReader.h"
#include "importpcv/UpdateIniImport.h"
#include "model/AntennaStore.h"
#include "model/FixedText.h"
#include "support/FixturePaths.h"
#include "support/Records.h"
#include "support/Workspace.h"

namespace importpcvtest {

inline std::string Fixture(const std::string& name) {
  return testsupport::FixturePath("importpcv", name);
}

template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(model::FieldText(field));
}

// One entry of a generated file.
struct JsimEntry {
  std::string name;
  std::string maker = "SOK";
  std::string description = "GENERATED ANTENNA";
  double base = 0.0;  // offsets base, base + 1, base + 2; variations base / 10 + k
};

// A file in the standard layout: header, column-definition block, seven lines per entry.
inline std::string JsimText(const std::vector<JsimEntry>& entries,
                            const std::string& version = "1.02",
                            const std::string& date = "20200401") {
  std::string f = "FILE=JSIM_ANT.001 VERSION=" + version + " LAST_UPDATE=" + date + "\n\n";
  f += "ANTENNA ID\n";
  const char* titles[] = {"L1 Offset (mm)", "L1 Phase at", "Elevation (mm)",
                          "L2 Offset (mm)", "L2 Phase at", "Elevation (mm)"};
  const char* names[] = {"   [north]    [east]      [up]",
                         "   [0]   [5]  [10]  [15]  [20]  [25]  [30]  [35]  [40]  [45]",
                         "  [50]  [55]  [60]  [65]  [70]  [75]  [80]  [85]  [90]"};
  for (int i = 0; i < 6; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "%-63s%s\n", names[i % 3], titles[i]);
    f += line;
  }
  f += "\n";
  for (const JsimEntry& e : entries) {
    char line[256];
    std::snprintf(line, sizeof line, "%-20s%3s %-38s%3s (%3d) %8s\n", e.name.c_str(),
                  e.maker.c_str(), e.description.c_str(), "XYZ", 1, date.c_str());
    f += line;
    for (int freq = 0; freq < 2; ++freq) {
      std::snprintf(line, sizeof line, "%10.1f%10.1f%10.1f\n", e.base, e.base + 1, e.base + 2);
      f += line;
      std::string pcv;
      for (int k = 0; k < 19; ++k) {
        std::snprintf(line, sizeof line, "%6.1f", e.base / 10 + k);
        pcv += line;
        if (k == 9 || k == 18) pcv += "\n";
      }
      f += pcv;
    }
  }
  return f;
}

// A phase-characteristic file read and, when it could be read, put into t as the import does
// before its merge; a copy of the value read goes to *file when given. kUnreadable with the
// reader's message, and t untouched, when it could not be read.
inline importpcv::ImportResult ApplyRead(platform::Result<importpcv::JsimFile> read,
                                         model::AntennaTables& t, importpcv::JsimFile* file) {
  if (!read) return importpcv::UnreadableFile(read.message());
  if (file) *file = *read;
  return importpcv::ApplyJsimFile(std::move(read).value(), t);
}
inline importpcv::ImportResult ReadJsim(model::AntennaTables& t, const std::string& path,
                                        importpcv::JsimFile* file = nullptr) {
  return ApplyRead(importpcv::ReadJsimFile(path), t, file);
}
inline importpcv::ImportResult ReadJsimText(model::AntennaTables& t, std::string_view bytes,
                                            importpcv::JsimFile* file = nullptr) {
  return ApplyRead(importpcv::ReadJsimBytes("test.001", bytes), t, file);
}

// An antenna update file read and, when it could be read, put into t as the import does
// before its link and save; a copy of the value read goes to *file when given. kUnreadable
// with the reader's message, and t untouched, when it could not be read.
inline importpcv::ImportResult ReadUpdate(model::AntennaTables& t, const std::string& path,
                                          importpcv::UpdateIniFile* file = nullptr) {
  platform::Result<importpcv::UpdateIniFile> value = importpcv::ReadUpdateIni(path);
  if (!value) return importpcv::UnreadableFile(value.message());
  if (file) *file = *value;
  return importpcv::ApplyUpdateIni(std::move(value).value(), t);
}

// True when r failed where it says: kUnreadable (nothing changed) or kNotSaved.
inline bool FailedAt(const importpcv::ImportResult& r, importpcv::ImportError where) {
  return !r.ok() && r.error().code.where == where;
}

// Files an import must refuse at once, in a temporary folder: a FIFO that no one writes to
// (opening it for reading the usual way waits for a writer), a link to it, a socket, and a
// sparse file of 3 GiB that takes no room on the disk.
struct SpecialFiles {
  testsupport::TempDir dir;
  std::string fifo = dir.File("pipe.001");
  std::string linkToFifo = dir.File("link.001");
  std::string socket = dir.File("socket.001");
  std::string huge = dir.File("huge.001");
  int socketFd = -1;

  SpecialFiles() {
    EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    EXPECT_EQ(symlink(fifo.c_str(), linkToFifo.c_str()), 0) << std::strerror(errno);
    socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socket.c_str());
    EXPECT_EQ(bind(socketFd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0)
        << std::strerror(errno);
    testsupport::WriteFile(huge, "FILE=JSIM_ANT.001 VERSION=1.02 LAST_UPDATE=20200401\n");
    EXPECT_EQ(truncate(huge.c_str(), 3LL << 30), 0) << std::strerror(errno);
  }
  ~SpecialFiles() {
    if (socketFd >= 0) close(socketFd);
  }
  SpecialFiles(const SpecialFiles&) = delete;
  SpecialFiles& operator=(const SpecialFiles&) = delete;
};

// A workspace with a working store holding the given antennas and catalogue.
struct ImportWorkspace : testsupport::Workspace {
  importpcv::ImportState st;
  explicit ImportWorkspace(const testsupport::StoreContent& content = {}) {
    Seed(content);
    EXPECT_TRUE(model::LoadStore(state, model::StoreSource::Working).ok());
  }
  std::string File(const std::string& name, const std::string& bytes) const {
    const std::string path = dir.File(name);
    testsupport::WriteFile(path, bytes);
    return path;
  }
};

}  // namespace importpcvtest
