#include "import/ImportOutcome.h"

#include <string>

namespace importpcv {

namespace {

// text, then the report's warnings as ShownWarnings gives them (thousands of one kind as a
// few and a count, which a message box can hold), after an empty line; text alone when the
// file gave none.
std::string WithWarnings(std::string text, const ImportReport& report) {
  const std::vector<std::string> shown = ShownWarnings(report.warnings);
  if (shown.empty()) return text;
  text += "\n";
  for (const std::string& w : shown) text += "\n" + w;
  return text;
}

}  // namespace

void ShowImportOutcome(const model::AntCorrState& s, const ImportResult& r,
                       host::IMessageBox& box) {
  constexpr const char* kFinished = "データ取り込みが終了しました！";
  if (r.ok()) {
    box.Show(WithWarnings(kFinished, *r), host::MB_OK);
  } else if (s.m_dwDirty == 0) {
    box.Show(WithWarnings(std::string(kFinished) + "\n" + r.message(), r.error().code.read),
             host::MB_OK | host::MB_ICONEXCLAMATION);
  } else {
    box.Show(
        WithWarnings("アンテナデータを保存できませんでした。\n" + r.message(), r.error().code.read),
        host::MB_OK | host::MB_ICONSTOP);
  }
}

}  // namespace importpcv
