/*
 * Keeps the topic table in a function-local static, built on first call.
 */
#include "host/HelpTopic.h"

namespace host {

const std::vector<TZeltoHelpContext>& ModuleHelpTopics() {
  static const std::vector<TZeltoHelpContext> kTopics = {
      {3, "AntCorrCfg.dll", 0, "アンテナ位相特性データ設定-メインヘルプ"},
  };
  return kTopics;
}

}  // namespace host
