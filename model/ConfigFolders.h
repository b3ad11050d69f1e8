// Finding the office software's configuration folder and custom configuration folder from
// the registry, and forming the file paths that the load, the version reading and the export
// use. Whether this succeeds decides whether the office software counts as present.
#pragma once

#include <string>

#include "host/MessageBox.h"
#include "model/AntCorrState.h"
#include "platform/Registry.h"
#include "platform/Result.h"

namespace model {

inline constexpr const char* kVendorKey = "Software\\Korvane";

// Empties the tables and flags, takes the legacy flag from the host settings, finds the
// folders and, when that succeeds, forms the paths and sets m_bVendorPresent; in every case
// sets m_bFoldersSearched, which LoadStore needs. The registry file of the workspace is read
// and, where a folder was recorded, rewritten. Fails, saying why, when the software counts as
// absent (the module goes on without it).
platform::Result<> InitConfigPaths(AntCorrState& s, host::IMessageBox& mb);

// What FindConfigFolders found. found fails, saying why, when the folders were not found.
// bRegistryChanged: a missing subkey was created or the custom folder recorded, on success or
// not; the caller saves reg.
struct FolderSearch {
  platform::Result<> found;
  bool bRegistryChanged = false;
};

// Finds the two folders in reg. A SharedFilesLocation too long for its field counts as not
// found. The custom folder is recorded only where the registry holds no
// CustomConfigFilesLocation at all: a value that is there is never replaced. One that is text
// but names no usable folder (empty, or too long for the folder's antenna.ini path to fit 127
// bytes) fails the search, so that nothing is exported, and the failure says so; one that is
// not text counts as not found.
FolderSearch FindConfigFolders(AntCorrState& s, platform::RegistryFile& reg, host::IMessageBox& mb);

// Why the office software counts as absent for the workspace of s (UTF-8, for the user): the
// search of FindConfigFolders made again on its registry file without changing anything (no
// key made, no value recorded, no folder created, no message shown). *pFound, when given, tells
// whether the software itself is there (its registry key and its configuration folder) and only
// its folders cannot be used, e.g. a custom-folder value too long to use.
std::string DescribeConfigFolders(const AntCorrState& s, bool* pFound = nullptr);

}  // namespace model
