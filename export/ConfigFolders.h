// Finding the office software's configuration folder and custom configuration folder from
// the registry, and forming the file paths that the load, the version reading and the export
// use. Whether this succeeds decides whether the office software counts as present.
#pragma once

#include <string>

#include "host/MessageBox.h"
#include "model/AntCorrState.h"
#include "platform/Registry.h"

namespace exportpcv {

inline constexpr const char* kVendorKey = "Software\\Korvane";

// Empties the tables and flags, takes the legacy flag from the host settings, finds the
// folders and, when that succeeds, forms the paths and sets m_bVendorPresent. The registry
// file of the workspace is read and, where a folder was recorded, rewritten. *why (optional)
// says why the software counts as absent.
void InitConfigPaths(model::AntCorrState& s, host::IMessageBox& mb, std::string* why = nullptr);

// Finds the two folders in reg. Where a missing subkey is created or the custom folder
// recorded, *changed is set and the caller saves reg. Returns 1 on success, 0 on failure with
// *why set. A value that would not fit its 127-character field counts as not found.
int FindConfigFolders(model::AntCorrState& s, platform::RegistryFile& reg, host::IMessageBox& mb,
                      std::string* why, bool* changed);

}  // namespace exportpcv
