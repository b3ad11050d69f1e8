/*
 * Makes sure the working antenna store is there before anything uses it. An existing working store
 * is accepted by its presence alone and never overwritten; otherwise the pristine store is read
 * whole and written to the working path. Each failure is shown in a message box before 0 is
 * returned.
 */
#include "host/AntennaInstall.h"

#include <sys/stat.h>

#include <string>

#include "platform/FileIo.h"

namespace host {

namespace {

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int GnssAntennaInstall(const Workspace& ws, IMessageBox& mb) {
  const ZeltoIni ini(ws);
  const std::string working = ini.GetCommonDataPath(0) + "/GpsAntenna.mdb";
  const std::string pristine = ini.GetZeltoSystemDataRootPath() + "/SysJkn/GpsAntenna.mdb";
  if (IsFile(working)) return 1;
  if (!IsFile(pristine)) {
    mb.Show("アンテナデータがインストールされていません。\n" + working + " も " + pristine +
                " もありません。",
            MB_OK | MB_ICONSTOP);
    return 0;
  }
  const platform::Result<std::string> bytes = platform::ReadWholeFile(pristine);
  // A failed read is carried on as a failed write, so both reach the one message below, which
  // names the working path either way.
  platform::Result<> written = bytes ? platform::WriteFileAtomic(working, *bytes)
                                     : platform::Result<>(platform::Fail(bytes.message()));
  if (!written) {
    mb.Show("アンテナデータをインストールできませんでした。\n" + working + ": " + written.message(),
            MB_OK | MB_ICONSTOP);
    return 0;
  }
  return 1;
}

}  // namespace host
