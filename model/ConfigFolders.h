// Finding the office software's configuration folder and custom configuration folder from
// the registry, and forming the file paths that the load, the version reading and the export
// use. Whether this succeeds decides whether the office software counts as present.
#pragma once

#include <string>

#include "model/AntCorrState.h"
#include "platform/Registry.h"
#include "platform/Result.h"

namespace model {

inline constexpr const char* kVendorKey = "Software\\Korvane";

// What a search for the folders found. found fails, saying why, when the folders were not
// found. notice, when not empty, is what the user must be told (a message with the stop icon,
// which the front end shows): the custom folder could not be created. bRegistryChanged: a
// missing subkey was created or the custom folder recorded, on success or not; after
// FindConfigFolders the caller saves reg, InitConfigPaths has saved it.
struct FolderSearch {
  platform::Result<> found;
  std::string notice;
  bool bRegistryChanged = false;
};

// Empties the tables and flags, takes the legacy flag from the host settings, finds the
// folders and, when that succeeds, forms the paths and sets vendorPresent; in every case
// sets foldersSearched, which LoadStore needs. The registry file of the workspace is read
// and, where a folder was recorded, rewritten. found fails, saying why, when the software
// counts as absent (the module goes on without it).
FolderSearch InitConfigPaths(AntCorrState& s);

// Finds the two folders in reg. A SharedFilesLocation too long for its field counts as not
// found. The custom folder is recorded only where the registry holds no
// CustomConfigFilesLocation at all: a value that is there is never replaced. One that is text
// but names no usable folder (empty, or too long for the folder's antenna.ini path to fit 127
// bytes) fails the search, so that nothing is exported, and the failure says so; one that is
// not text counts as not found.
FolderSearch FindConfigFolders(AntCorrState& s, platform::RegistryFile& reg);

// Why the office software counts as absent for the workspace of s (UTF-8, for the user): the
// search of FindConfigFolders made again on its registry file without changing anything (no
// key made, no value recorded, no folder created, no notice). *pFound, when given, tells
// whether the software itself is there (its registry key and its configuration folder) and only
// its folders cannot be used, e.g. a custom-folder value too long to use.
std::string DescribeConfigFolders(const AntCorrState& s, bool* pFound = nullptr);

}  // namespace model
