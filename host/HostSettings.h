// The host settings (Zelto.ini at the workspace root) and the module's own settings
// (AntCorrCfg.ini, which holds the update-server credentials and so must stay private).
#pragma once

#include <optional>
#include <string>

#include "host/Workspace.h"
#include "platform/Result.h"

namespace host {

// Zelto.ini [Host]. Missing file or keys give the defaults.
struct HostSettings {
  bool legacyOs = false;          // LegacyOs=1: export writes straight into the folder
  std::string elevationLauncher;  // ElevationLauncher: program put before the helper
  std::string programsDir;        // ProgramsDir: where the helper lies; empty = default
};
HostSettings ReadHostSettings(const Workspace& ws);

// Where a resizable window stood when it was last closed, in pixels of the screen. Kept in
// Zelto.ini [Placement] as "Dialog<template number>=left,top,width,height".
struct WindowPlacement {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};
// The remembered placement of the window made from template templateId; none when none is
// kept or the kept value is not four whole numbers with a width and height of at least 1.
std::optional<WindowPlacement> ReadWindowPlacement(const Workspace& ws, int templateId);
// Remembers the placement; the other keys of Zelto.ini are kept. Fails, naming the file, when
// it cannot be written.
platform::Result<> WriteWindowPlacement(const Workspace& ws, int templateId,
                                        const WindowPlacement& placement);

// Bounds of the update-server transfers, in seconds: the defaults, and the largest value that
// the settings may give.
inline constexpr int kDefaultCatalogueDeadline = 30;
inline constexpr int kDefaultDownloadDeadline = 300;
inline constexpr int kMaxTransferDeadline = 86400;

// AntCorrCfg.ini [UpdateServer].
struct ModuleSettings {
  std::string baseUrl;  // scheme, host and optional port
  std::string user;
  std::string password;  // never logged, printed, put in a URL or on a command line
  std::string caBundle;  // CA file for a private server; empty = the system's
  // CatalogueDeadline, DownloadDeadline: seconds a catalogue fetch or a data-file download may
  // take as a whole; a missing or empty value gives the default.
  int catalogueDeadline = kDefaultCatalogueDeadline;
  int downloadDeadline = kDefaultDownloadDeadline;
};

// Reads the module settings. A missing file gives empty settings. A file that group or others
// may read or write is refused: an error saying which file and why (the credentials would be
// exposed). An unreadable file is also an error, and so is a deadline that is not a whole
// number of seconds from 1 to kMaxTransferDeadline (the message names the key and the value).
platform::Result<ModuleSettings> ReadModuleSettings(const Workspace& ws);

// Writes the module settings file with mode 0600. An error naming the file and the cause on
// failure.
platform::Result<> WriteModuleSettings(const Workspace& ws, const ModuleSettings& settings);

}  // namespace host
