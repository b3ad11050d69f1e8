// The host's message-box service as a seam: module code asks through IMessageBox; the console
// front end, the tests and (later) the desktop window each put their own answerer behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Button, icon and default-button flags, and the answers, with the values the module's
// callers have always used.
enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_YESNO = 0x4,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_DEFBUTTON2 = 0x100,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  // Shows text (UTF-8) with the given flags and returns the button chosen.
  virtual int Show(const std::string& text, unsigned flags) = 0;
  // Shows text with details (UTF-8, one item a line) in a details area the user may open; the
  // box's own text stays text. With empty details exactly Show(text, flags). This default, for
  // an answerer without a details area, shows the details after the text and an empty line.
  virtual int ShowDetails(const std::string& text, const std::string& details, unsigned flags);
  // Shows text with details and a picture (the bytes of a PNG file) beside the text, which stays
  // as it is. With an empty picture exactly ShowDetails(text, details, flags). This default, for
  // an answerer that shows no pictures, is ShowDetails.
  virtual int ShowDetailsAndPicture(const std::string& text, const std::string& details,
                                    const std::string& png, unsigned flags);
};

// The lines joined into one details text, '\n' between them; empty for no lines. Past maxLines
// the rest are counted on one more line ("... and 12 more"): a details area of thousands of
// lines is neither read nor laid out quickly.
inline constexpr size_t kDetailLinesInBox = 100;
std::string JoinDetails(const std::vector<std::string>& lines, size_t maxLines = SIZE_MAX);

// The answer of the default button for flags: OK, the second button when MB_DEFBUTTON2, else
// the first (OK or Yes).
int DefaultAnswer(unsigned flags);

// Prints each text on stderr, its details (when any) on the lines after it, and answers with
// the default button; for the command line.
class ConsoleMessageBox : public IMessageBox {
 public:
  int Show(const std::string& text, unsigned flags) override;
  int ShowDetails(const std::string& text, const std::string& details, unsigned flags) override;
};

}  // namespace host
