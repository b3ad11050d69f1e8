#include "import/ImportOutcome.h"

namespace importpcv {

void ShowImportOutcome(const model::AntCorrState& s, const ImportResult& r,
                       host::IMessageBox& box) {
  constexpr const char* kFinished = "データ取り込みが終了しました！";
  if (r.ok()) {
    box.Show(kFinished, host::MB_OK);
  } else if (s.m_dwDirty == 0) {
    box.Show(std::string(kFinished) + "\n" + r.message(), host::MB_OK | host::MB_ICONEXCLAMATION);
  } else {
    box.Show("アンテナデータを保存できませんでした。\n" + r.message(),
             host::MB_OK | host::MB_ICONSTOP);
  }
}

}  // namespace importpcv
