// The module's window templates (the main window 2701 with its menu 2801, the progress window
// 2704) and the numbers of their controls and commands.
#pragma once

#include "host_qt/DialogTemplate.h"

namespace modulewindow {

inline constexpr int kMainDialog = 2701;
inline constexpr int kAntennaInfoDialog = 2702;
inline constexpr int kProgressDialog = 2704;
inline constexpr int kAntennaList = 2800;
inline constexpr int kMainMenu = 2801;
// The list's right-click menu: popup 0 holds the antenna information and deletion commands.
inline constexpr int kListMenu = 2802;
// Controls of the antenna information dialog 2702.
inline constexpr int kInfoRinexName = 2804;
inline constexpr int kInfoDetailName = 2805;
inline constexpr int kInfoProductName = 2806;
inline constexpr int kInfoManufacturer = 2807;
inline constexpr int kInfoPartNumber = 2808;
inline constexpr int kInfoCharCode = 2809;
inline constexpr int kAntennaTableList = 2810;
inline constexpr int kAntennaPositionList = 2811;
inline constexpr int kInfoPcvGroup = 2817;  // the frame of the phase-centre picture
inline constexpr int kInfoPcvChart = 2818;  // the picture itself, made by the dialog
inline constexpr int kProgressMessage = 2812;
inline constexpr int kProgressBar = 2813;
inline constexpr int kProgressPercent = 2814;

// The management information dialog 2706 and the online update dialog 2705 (which holds the
// same controls and more).
inline constexpr int kOnlineDialog = 2705;
inline constexpr int kInfoDialog = 2706;
inline constexpr int kUnnamed = -1;            // labels and frames the code never addresses
inline constexpr int kCfgLabel = 28000;        // "Korvane GPS Configuration Update："
inline constexpr int kCfgInstalled = 28001;    // installed product version
inline constexpr int kCfgLatest = 28002;       // catalogue product version
inline constexpr int kAntIniLatest = 28003;    // catalogue antenna definitions version
inline constexpr int kDownloadButton = 28004;  // download the installer
inline constexpr int kJsimLatest = 28005;      // catalogue phase-characteristic version
inline constexpr int kUpdLabel = 28006;        // "UPDATE.INI："
inline constexpr int kUpdInstalled = 28007;    // installed antenna update data version
inline constexpr int kUpdLatest = 28008;       // catalogue antenna update data version
inline constexpr int kUpdateButton = 28009;    // update both data files
inline constexpr int kStatusLine = 28010;      // the partial-mismatch line, in red
inline constexpr int kAutoUpdateButton = 28017;
inline constexpr int kAntIniInstalled = 2815;  // antenna definitions version in use
inline constexpr int kJsimInstalled = 2816;    // phase-characteristic data version in use
inline constexpr int kJsimLabel = 2015;        // "JSIM_ANT.001：" or the slot's name

// Commands of menu 2801.
inline constexpr int kCmdImportJsim = 32771;
inline constexpr int kCmdImportUpdateIni = 32772;
inline constexpr int kCmdExport = 32773;
inline constexpr int kCmdExit = 32774;
inline constexpr int kCmdAntennaInfo = 32775;
inline constexpr int kCmdDeleteAntenna = 32776;
inline constexpr int kCmdManagementInfo = 32777;
inline constexpr int kCmdRestore = 32780;
inline constexpr int kCmdOnlineUpdate = 32781;

// The caption of the main window, its progress window and its message boxes.
inline constexpr char kModuleTitle[] = "アンテナ位相特性データ設定";

// The module's templates, made once; they live as long as the module.
const host_qt::CResources& ModuleResources();

}  // namespace modulewindow
