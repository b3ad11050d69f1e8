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
  void Push(const TZeltoHelpContext& topic) { m_topics.push_back(topic); }
  void Pop() {
    if (!m_topics.empty()) m_topics.pop_back();
  }
  const TZeltoHelpContext* Current() const { return m_topics.empty() ? nullptr : &m_topics.back(); }

 private:
  std::vector<TZeltoHelpContext> m_topics;
};

}  // namespace host
