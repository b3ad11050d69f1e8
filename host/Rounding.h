// The suite's rounding rule for displayed and exported measures.
#pragma once

namespace host {

// Returns value rounded to `digits` decimals, half away from zero (0.12345 at 4 digits gives
// 0.1235, -0.00005 gives -0.0001). The rounding is done on the shortest decimal text that reads
// back as the same double, so a value typed as 0.12345 rounds as a surveyor expects although
// its binary form lies just below. mode is accepted for the callers' signature; every mode
// rounds this way. Non-finite values and digits outside 0..15 return value unchanged.
double CmpMaru(double value, int digits, int mode);

}  // namespace host
