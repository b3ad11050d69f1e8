// Fixed-point number texts for the files the office software reads, independent of the
// process locale (a desktop may set one whose decimal mark is a comma).
#pragma once

#include <string>

namespace exportpcv {

// Appends value as printf's "%<width>.<precision>lf" gives it in the C locale: rounded from the
// exact binary value, right-aligned in at least width characters.
void AppendFixed(std::string* out, double value, int width, int precision);

}  // namespace exportpcv
