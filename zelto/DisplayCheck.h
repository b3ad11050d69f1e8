// Whether the host can open its windows: zelto is a desktop program and needs a display (or a
// Qt platform that draws without one). Without it, it says so and ends with exit status 1
// instead of letting Qt abort with advice that does not fit.
#pragma once

#include <string>

namespace zelto {

// Exit status when no window can be opened.
inline constexpr int kExitNoDisplay = 1;

// The lines to print when the environment names no display: none of DISPLAY, WAYLAND_DISPLAY
// and QT_QPA_PLATFORM is set to a non-empty value. Empty when one is.
std::string MissingDisplayText();

// Held while the application object is made. When Qt cannot start its platform there (a display
// that cannot be reached, a platform that does not exist), the program prints what it needs and
// ends with kExitNoDisplay at once; Qt's other messages are printed as Qt prints them. Qt's own
// message handler is back when the guard goes.
class CDisplayStartGuard {
 public:
  CDisplayStartGuard();
  ~CDisplayStartGuard();
  CDisplayStartGuard(const CDisplayStartGuard&) = delete;
  CDisplayStartGuard& operator=(const CDisplayStartGuard&) = delete;
};

}  // namespace zelto
