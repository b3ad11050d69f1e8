// The texts of the module's window, which speaks Japanese whatever the locale of the host
// process: a lookup in the Japanese catalogue beside the module, read once. The host's locale,
// its environment and gettext's state for other text domains stay untouched.
#include <string>

#include "platform/MessageCatalogue.h"
#include "platform/Translate.h"

namespace platform {

namespace {

MessageCatalogue LoadJapanese() {
  const std::string folder = CatalogueFolder();
  if (folder.empty()) return {};
  auto loaded =
      MessageCatalogue::Load(folder + "/ja/LC_MESSAGES/" + std::string(kTextDomain) + ".mo");
  return loaded ? std::move(loaded.value()) : MessageCatalogue();
}

}  // namespace

const char* TranslatedText(const char* msgid) {
  static const MessageCatalogue japanese = LoadJapanese();
  const char* text = japanese.Find(msgid);
  return text ? text : msgid;
}

}  // namespace platform
