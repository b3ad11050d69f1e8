// The export command: writes the antenna.ini, the module's PCV table files and copies of the
// vendor's table files for the office software, either into the next content of its custom
// configuration folder, switched in at once (legacy platforms), or into a fresh staging folder
// that the file-mover helper then delivers there with raised rights; marks what was exported
// and saves the store.
#pragma once

#include <string>

#include "export/AntennaIniWriter.h"
#include "export/PcvFile.h"
#include "host/MessageBox.h"
#include "host/Progress.h"
#include "model/AntCorrState.h"
#include "platform/PrivateProfile.h"
#include "platform/Result.h"

namespace exportpcv {

// Result codes of ExportPcv.
inline constexpr int kExportNoData = 0;        // no antenna carries a phase table of the module
inline constexpr int kExportNotStarted = 1;    // the helper could not be started or was refused
inline constexpr int kExportFailed = 2;        // files were not written or not moved
inline constexpr int kExportNotInstalled = 3;  // called without the office software's folders
inline constexpr int kExportFinished = 4;      // done; also when the user cancelled at the question

// Runs the export on s. silent 0 shows the messages and the confirmation question through mb;
// non-zero shows nothing. progress is shown while the files are written. Returns one of the
// codes above. The custom folder gets the export all at once or not at all: its files are
// switched in together (directly on a legacy platform, by the helper otherwise), the folder's
// other files stay. What the export changed besides the marks is saved before the delivery;
// the exported marks of the phase-characteristic entries, with the export mark on the staged
// path, are saved in one transaction only after the delivery finished, so that they never
// claim files the office software did not get. A file that cannot be written, or a delivery
// that does not finish, leaves the marks as they were, removes what was staged and gives
// kExportFailed. *detail (optional, out) says in words what failed, where and why, and
// carries warnings (a store that could not be saved); empty when all went well.
// Expects m_bVendorPresent 1; otherwise returns kExportNotInstalled at once, writing nothing.
int ExportPcv(model::AntCorrState& s, int silent, host::IMessageBox& mb, host::IProgress& progress,
              std::string* detail = nullptr);

// Writes every file of the export into folder and the antenna.ini at iniPath: the antennas are
// taken in ascending order of type (the tables keep their order), the vendor's antennas are
// brought up to date first, and each antenna is exported in turn with a progress step. Sets
// the exported marks of the entries whose PCV table file was written. Fails with the first
// file that could not be written (the others are still written). The value: what was written
// otherwise than asked (texts joined by "; "), empty when nothing was.
platform::Result<std::string> WriteExportFiles(model::AntCorrState& s, const std::string& folder,
                                               const std::string& iniPath,
                                               host::IProgress& progress);

// The step for one antenna (the working copy): the vendor's table files for a type below
// 10000 (copied from the configuration folder, never replacing a file already in folder,
// passed over when missing), its PCV table file when it carries the module's phase table, then
// its antenna.ini section. Sets bits 0 and 2 of m_dwDirty. Fails when a file could not be
// written. index (optional) speeds up the lookups of the PCV table file. The value: what was
// left out (a vendor table file name that is no plain file name), empty when nothing was.
platform::Result<std::string> ExportAntenna(model::AntCorrState& s, const std::string& folder,
                                            const platform::IniFile& vendorIni,
                                            CAntennaIniWriter& ini, model::AntennaRecord& antenna,
                                            const CPcvIndex* index = nullptr);

}  // namespace exportpcv
