// The system's own texts in the user's language: one message catalogue (text domain
// "antcorrcfg") whose message ids are the English texts. A text is marked where it is made:
// Tr("...") translates at once, N_("...") only marks a text that is translated later (a table
// of texts). Tr substitutes %1 ... %9 in the translated text by its arguments, so that a
// translation may put them in its own order.
//
// Which language Tr speaks is the program's, fixed when it is linked: a program that follows
// the locale links antcorr_texts_locale (gettext's dgettext under LC_MESSAGES, LANGUAGE), the
// module's window, which always speaks Japanese, links antcorr_texts_japanese (a lookup in the
// Japanese catalogue alone, whatever the locale of the host process). Neither changes the
// process's locale or environment.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kTextDomain = "antcorrcfg";

// The translation of a marked text, or the text itself where the catalogue has none. Defined
// by the texts library the program links; the result lives as long as the program.
const char* TranslatedText(const char* msgid);

// For a program that follows the locale (the command line): its messages, ours and the system's
// error texts, in the locale's language and as UTF-8; numbers, sorting and character classes
// stay C's, as the files and the scripted output are written the same under every locale.
void SelectMessageLocale();

// The text with %1 ... %9 replaced by the arguments in their order ("%%" stays "%%").
std::string SubstituteArguments(std::string_view text,
                                std::initializer_list<std::string_view> args);

inline std::string Tr(const char* msgid) { return TranslatedText(msgid); }

template <class... Args>
std::string Tr(const char* msgid, const Args&... args) {
  return SubstituteArguments(TranslatedText(msgid), {std::string_view(args)...});
}

}  // namespace platform

// Marks a text for the catalogue without translating it here.
#define N_(text) text
