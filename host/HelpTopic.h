// Help topics: the module's topic table and the help manager stack the host keeps.
#pragma once

#include <string>
#include <vector>

namespace host {

struct TZeltoHelpContext {
  int kind = 0;
  std::string fileName;
  int number = 0;
  std::string title;  // UTF-8
};

// The module's topics: one, kind 3, "AntCorrCfg.dll", number 0, the main help.
const std::vector<TZeltoHelpContext>& ModuleHelpTopics();

// The host's help manager: the topic pushed last is the current one.
class TZeltoHelpManager {
 public:
  void Push(const TZeltoHelpContext& topic) { topics_.push_back(topic); }
  void Pop() {
    if (!topics_.empty()) topics_.pop_back();
  }
  const TZeltoHelpContext* Current() const { return topics_.empty() ? nullptr : &topics_.back(); }

 private:
  std::vector<TZeltoHelpContext> topics_;
};

}  // namespace host
