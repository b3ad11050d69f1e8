#include "update/UninstallInfo.h"

#include <optional>

#include "platform/Cp932.h"

namespace update {

namespace {

// A value as the enumeration hands it out: name and data as CP932 text up to the first zero
// byte; nothing when the name or the data does not fit the room given or a text value holds
// a character CP932 lacks. Values of other kinds read as empty text.
std::optional<std::pair<std::string, std::string>> ReadValue(const platform::RegistryFile& reg,
                                                             const std::string& key, size_t index,
                                                             bool* end) {
  const auto v = reg.EnumValue(key, index);
  if (!v) {
    *end = true;
    return std::nullopt;
  }
  const auto cp932Name = platform::Utf8ToCp932(v->first);
  if (!cp932Name || cp932Name->size() >= CUninstallInfo::kNameRoom) {
    return std::nullopt;
  }
  const std::string& name = *cp932Name;
  std::string data;
  if (v->second.isText) {
    auto cp932Data = platform::Utf8ToCp932(v->second.data);
    if (!cp932Data) return std::nullopt;
    data = std::move(*cp932Data);
    if (data.size() + 1 > CUninstallInfo::kDataRoom) return std::nullopt;
    const size_t zero = data.find('\0');
    if (zero != std::string::npos) data.resize(zero);
  }
  return std::make_pair(std::move(name), std::move(data));
}

}  // namespace

void CUninstallInfo::Search() {
  WalkKey("", key_, 0);
  if (!found_) WalkKey("", wowKey_, 0);
}

void CUninstallInfo::WalkKey(const std::string& parent, const std::string& name, int depth) {
  if (found_) return;
  const std::string key = parent.empty() ? name : parent + "\\" + name;
  if (depth > kMaxDepth || !reg_.KeyExists(key)) return;
  for (size_t i = 0;; ++i) {
    const std::optional<std::string> sub = reg_.EnumKey(key, i);
    if (!sub) break;
    if (sub->size() >= kNameRoom) continue;  // a name that does not fit is skipped
    WalkKey(key, *sub, depth + 1);
    if (found_) return;
  }
  CheckDisplayName(key);
}

void CUninstallInfo::CheckDisplayName(const std::string& key) {
  if (found_) return;
  bool end = false;
  for (size_t i = 0; !end; ++i) {
    const auto v = ReadValue(reg_, key, i, &end);
    if (!v || v->first != nameValue_) continue;
    if (v->second == productName_) ReadDisplayVersion(key);
    // Only the first DisplayName of a key is looked at.
    return;
  }
}

void CUninstallInfo::ReadDisplayVersion(const std::string& key) {
  bool end = false;
  for (size_t i = 0; !end; ++i) {
    const auto v = ReadValue(reg_, key, i, &end);
    if (!v || v->first != versionValue_) continue;
    found_ = true;
    version_ = v->second;
    return;
  }
}

}  // namespace update
