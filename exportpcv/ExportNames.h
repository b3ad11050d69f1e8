// Names that the export writers use in antenna.ini and the PCV table files.
#pragma once

namespace exportpcv {

inline constexpr const char* kPcvExtension = "pcv";
inline constexpr const char* kGroupKeyPrefix = "Group";
inline constexpr const char* kAntennaKeyPrefix = "Ant";
inline constexpr const char* kPcvKey = "PCV";
inline constexpr const char* kPcvCorrTableKey = "PCVCorrTable";
// The group of the module's own tables (UTF-8; written to the files as CP932), also the fourth
// row name of the antenna information dialog.
inline constexpr const char* kPcvGroupName = "日本国内向けPCV";

}  // namespace exportpcv
