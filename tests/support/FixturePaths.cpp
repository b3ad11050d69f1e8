/*
 * Builds paths from the source and program folders given by macros at compile time; only
 * FixturePath looks at the disk.
 */
#include "support/FixturePaths.h"

#include <filesystem>

namespace testsupport {

std::string SourceDir() { return ANTCORR_SOURCE_DIR; }

std::string FixturePath(std::string_view folder, std::string_view name) {
  std::string path = SourceDir();
  path.append("/tests/").append(folder).append("/data/").append(name);
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return path;
  std::string shared = SourceDir();
  shared.append("/tests/support/data/").append(name);
  // With neither file there, the folder's own path comes back, so a later error names the place
  // looked in first.
  return std::filesystem::exists(shared, ec) ? shared : path;
}

std::string SamplePath(std::string_view name) {
  std::string path = SourceDir();
  path.append("/data/").append(name);
  return path;
}

std::string ProgramsDir() { return ANTCORR_BIN_DIR; }

}  // namespace testsupport
