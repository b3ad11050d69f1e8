// The drawing step beside the program (antcorrplot), which draws a picture into a PNG file: the
// command line links no Qt and hands it the numbers to draw.
#pragma once

#include <string>
#include <vector>

#include "cli/CliContext.h"

namespace cli {

// Runs antcorrplot beside the program with args and waits for it. False, with the exit code
// set to 1, when it cannot be started, is ended by a signal or cannot be waited for (one line
// names the program and that png was not written) or exits with a code other than 0 (it has
// said why). command names the command in the line.
bool RunDrawingStep(CliContext& ctx, const char* command, const std::vector<std::string>& args,
                    const std::string& png);

}  // namespace cli
