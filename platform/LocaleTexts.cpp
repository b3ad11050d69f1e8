// The texts of a program that follows the locale: gettext's own lookup for the system's text
// domain, bound once to the catalogue folder beside the program. The program's main selects
// its message language (setlocale(LC_MESSAGES, "")); C and English need no catalogue, as the
// message ids are the English texts.
#include <libintl.h>

#include <clocale>
#include <string>

#include "platform/MessageCatalogue.h"
#include "platform/Translate.h"

namespace platform {

namespace {

bool BindDomain() {
  const std::string folder = CatalogueFolder();
  if (!folder.empty()) bindtextdomain(kTextDomain, folder.c_str());
  // The texts go out as UTF-8 whatever the locale's character set, as every other text does.
  bind_textdomain_codeset(kTextDomain, "UTF-8");
  return true;
}

}  // namespace

void SelectMessageLocale() {
  std::setlocale(LC_MESSAGES, "");
  // The C library's own texts (strerror) would otherwise come in the character set of the C
  // character classes, every Japanese letter a question mark.
  bind_textdomain_codeset("libc", "UTF-8");
}

const char* TranslatedText(const char* msgid) {
  static const bool bound = BindDomain();
  (void)bound;
  return dgettext(kTextDomain, msgid);
}

}  // namespace platform
