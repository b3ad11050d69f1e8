// Small services of the suite: text comparison for list sorting and folder removal.
#pragma once

#include <string_view>

namespace host {

// Compares two CP932 texts for sorting: ASCII letters without regard to case (two-byte
// characters compared whole, never folded), then by bytes so that the order is total.
// Negative, zero or positive.
int Z_CompareString(std::string_view a, std::string_view b);

// Removes the folder with all its contents. Symbolic links are removed, never followed: not
// inside the folder, and not in the folder's own place (a link there is removed, its target
// kept). pattern and subfolders are accepted for the callers' signature ("*.*", true). Returns
// false when path is empty or something could not be removed; a missing folder counts as
// removed.
bool Z_RemoveFolder(std::string_view path, std::string_view pattern, bool subfolders);

}  // namespace host
