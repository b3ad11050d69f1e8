// The source codes (JsimPcvRecord::sourceCode) of the phase-characteristic entries that the
// ANTEX import makes, which say that an entry is a calibration of an ANTEX file and whether its
// variations are absolute or relative to a reference antenna. The entries of a
// phase-characteristic file carry that file's own source codes (GSI, NGS, ...).
#pragma once

#include <string_view>

namespace model {

inline constexpr std::string_view kAntexAbsoluteSource = "ATX";  // PCV TYPE A
inline constexpr std::string_view kAntexRelativeSource = "ATR";  // PCV TYPE R

}  // namespace model
