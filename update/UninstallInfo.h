// Looking up the installed version of the configuration product in the machine's list of
// installed programs (the Uninstall keys of the registry stand-in).
#pragma once

#include <string>

#include "platform/Registry.h"

namespace update {

// One search, created for it and dropped after it. The walk of each key is depth-first and
// searches every key's subkeys before its own values; the first key whose DisplayName is
// exactly the product name and that has a DisplayVersion ends the whole search.
class CUninstallInfo {
 public:
  // reg (not owned) must outlive the search.
  explicit CUninstallInfo(const platform::RegistryFile& reg) : reg_(reg) {}

  // Walks key_, then, when nothing was found, wowKey_. Afterwards found_ and
  // version_ hold the result. Keys and values that cannot be read are passed over.
  void Search();

  bool found_ = false;
  std::string nameValue_ = "DisplayName";
  std::string versionValue_ = "DisplayVersion";
  std::string productName_ = "Korvane GPS Configuration Update";
  std::string key_ = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  std::string wowKey_ = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
  std::string version_;  // CP932; empty until found

  // Room for a key or value name, and for a value's data with its terminating zero.
  static constexpr size_t kNameRoom = 1024;
  static constexpr size_t kDataRoom = 1024;
  // Deepest key level walked, as the registry itself allows.
  static constexpr int kMaxDepth = 512;

 private:
  void WalkKey(const std::string& parent, const std::string& name, int depth);
  void CheckDisplayName(const std::string& key);
  void ReadDisplayVersion(const std::string& key);

  const platform::RegistryFile& reg_;
};

}  // namespace update
