#include "support/FixturePaths.h"

namespace testsupport {

std::string SourceDir() { return ANTCORR_SOURCE_DIR; }

std::string FixturePath(std::string_view folder, std::string_view name) {
  std::string path = SourceDir();
  path.append("/tests/").append(folder).append("/data/").append(name);
  return path;
}

std::string SamplePath(std::string_view name) {
  std::string path = SourceDir();
  path.append("/data/").append(name);
  return path;
}

std::string ProgramsDir() { return ANTCORR_BIN_DIR; }

}  // namespace testsupport
