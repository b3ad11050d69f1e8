#include "import/ImportOutcome.h"

namespace importpcv {

std::string WarningDetails(const std::vector<ImportWarning>& warnings) {
  return host::JoinDetails(ShownWarnings(warnings));
}

void ShowImportOutcome(const model::AntCorrState& s, const ImportResult& r,
                       host::IMessageBox& box) {
  constexpr const char* kFinished = "データ取り込みが終了しました！";
  // The read's warnings hold as much after a failed save as after a finished one.
  const std::string details = WarningDetails(r ? r->warnings : r.error().code.read.warnings);
  if (r.ok()) {
    box.ShowDetails(kFinished, details, host::MB_OK);
  } else if (s.m_dwDirty == 0) {
    box.ShowDetails(std::string(kFinished) + "\n" + r.message(), details,
                    host::MB_OK | host::MB_ICONEXCLAMATION);
  } else {
    box.ShowDetails("アンテナデータを保存できませんでした。\n" + r.message(), details,
                    host::MB_OK | host::MB_ICONSTOP);
  }
}

}  // namespace importpcv
