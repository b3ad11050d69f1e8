/*
 * Supplies the message-box behaviour that needs no window. The base-class defaults reduce a richer
 * call to a simpler one, from picture to details to plain text, ending in the answerer's own Show.
 * ConsoleMessageBox runs the other way, its Show calling ShowDetails, so its ShowDetails override
 * must not call Show or the two would recurse.
 */
#include "host/MessageBox.h"

#include <cstdio>

namespace host {

int DefaultAnswer(unsigned flags) {
  // The button set sits in the low four bits: MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124,
  // which leaves 4 here and answers IDNO.
  const unsigned buttons = flags & 0xF;
  const bool second = (flags & MB_DEFBUTTON2) != 0;
  if (buttons == MB_OKCANCEL) return second ? IDCANCEL : IDOK;
  if (buttons == MB_YESNO) return second ? IDNO : IDYES;
  return IDOK;
}

int IMessageBox::ShowDetails(const std::string& text, const std::string& details, unsigned flags) {
  return Show(details.empty() ? text : text + "\n\n" + details, flags);
}

int IMessageBox::ShowDetailsAndPicture(const std::string& text, const std::string& details,
                                       const std::string& /*png*/, unsigned flags) {
  return ShowDetails(text, details, flags);
}

std::string JoinDetails(const std::vector<std::string>& lines, size_t maxLines) {
  std::string joined;
  for (size_t i = 0; i < lines.size() && i < maxLines; ++i) {
    if (i > 0) joined.push_back('\n');
    joined += lines[i];
  }
  if (lines.size() > maxLines) {
    // Five lines with maxLines 2 end in "... and 3 more"; with maxLines 0 nothing precedes the
    // count, so it gets no newline.
    joined += (maxLines > 0 ? "\n... and " : "... and ") + std::to_string(lines.size() - maxLines) +
              " more";
  }
  return joined;
}

int ConsoleMessageBox::Show(const std::string& text, unsigned flags) {
  return ShowDetails(text, {}, flags);
}

int ConsoleMessageBox::ShowDetails(const std::string& text, const std::string& details,
                                   unsigned flags) {
  std::fprintf(stderr, "%s\n", text.c_str());
  if (!details.empty()) std::fprintf(stderr, "%s\n", details.c_str());
  return DefaultAnswer(flags);
}

}  // namespace host
