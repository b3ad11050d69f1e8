/*
 * Puts the working antenna store in place by copying the pristine one, and leaves a working store
 * that is already there untouched, whatever it contains.
 */
#include "host/AntennaInstall.h"

#include <sys/stat.h>

#include <string>

#include "platform/FileIo.h"

namespace host {

namespace {

// stat follows links, so a link to a regular file counts. A directory, or a path that stat cannot
// reach, counts as no file.
bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

platform::Result<> GnssAntennaInstall(const Workspace& ws) {
  const ZeltoIni ini(ws);
  const std::string working = ini.GetCommonDataPath(0) + "/GpsAntenna.mdb";
  const std::string pristine = ini.GetZeltoSystemDataRootPath() + "/SysJkn/GpsAntenna.mdb";
  if (IsFile(working)) return {};
  if (!IsFile(pristine)) {
    return platform::Fail("アンテナデータがインストールされていません。\n" + working + " も " +
                          pristine + " もありません。");
  }
  const platform::Result<std::string> bytes = platform::ReadWholeFile(pristine);
  // A failed read becomes a failed write result, so both failures leave through the one message
  // below.
  platform::Result<> written = bytes ? platform::WriteFileAtomic(working, *bytes)
                                     : platform::Result<>(platform::Fail(bytes.message()));
  if (!written) {
    return platform::Fail("アンテナデータをインストールできませんでした。\n" + working + ": " +
                          written.message());
  }
  return {};
}

}  // namespace host
