/*
 * Cuts a file dialog's filter string at its bars and pairs the pieces up as description and
 * pattern.
 */
#include "host/FileDialog.h"

#include <utility>

namespace host {

std::vector<std::pair<std::string, std::string>> SplitFileFilter(const std::string& filter) {
  std::vector<std::string> pieces;
  size_t begin = 0;
  while (begin < filter.size()) {
    const size_t bar = filter.find('|', begin);
    const size_t end = bar == std::string::npos ? filter.size() : bar;
    // The empty piece of "||" ends the list.
    if (end == begin) break;
    pieces.push_back(filter.substr(begin, end - begin));
    begin = end + 1;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  // With "A|*.a|B" there are three pieces: i = 0 gives (A, *.a), and i = 2 fails 3 < 3, so B is
  // dropped.
  for (size_t i = 0; i + 1 < pieces.size(); i += 2) pairs.emplace_back(pieces[i], pieces[i + 1]);
  return pairs;
}

}  // namespace host
