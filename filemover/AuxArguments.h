// What the file-mover helper accepts as its two arguments. It may run with raised rights for
// whoever starts it, so it takes neither folder on trust: the source must be a staging folder
// of a workspace and the destination the custom folder that this workspace's registry names.
//
// The workspace root is derived from the source path (ROOT/BinderTemp/CustomConfig.XXXXXX):
// the command line stays two paths, and an elevation launcher clears the environment, so
// neither ZELTO_ROOT nor the caller's home folder could be relied on. What is read there is
// checked first: real folders and files (no symbolic link), owned by the user who started the
// helper (or by root) and writable by nobody else (group write only for the user's own primary
// group), so that no other user can have planted the staged files or redirected the
// destination.
//
// When the helper runs with rights its caller lacks (as root for a user who is not root: the
// real user, or PKEXEC_UID / SUDO_UID), the caller's own files are not enough either: the
// workspace's registry.reg and Zelto.ini must belong to root and be writable by root alone
// (else the caller would pick the destination), and the destination's path may hold no
// symbolic link and must lead to an existing parent folder (none is created).
#pragma once

#include <string>

#include "platform/Result.h"

namespace filemover {

struct AuxPaths {
  std::string root;         // the workspace root
  std::string source;       // the staging folder
  std::string destination;  // the registered custom folder
  bool elevated = false;    // runs with rights its caller lacks (see above)
};

// Checks source and destination as the header says: the paths to use, or an error whose
// message is a sentence saying which argument is refused and why.
platform::Result<AuxPaths> CheckAuxArguments(const std::string& source,
                                             const std::string& destination);

}  // namespace filemover
