#include "update/GnssInfo.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/Cp932.h"
#include "platform/FileIo.h"
#include "platform/Translate.h"

namespace update {

namespace {

constexpr const char* kRootName = "AntennaPhaseCharacteristic";

// call_once makes concurrent first callers wait until libxml2's global set-up is complete, so no
// thread parses half-way through it.
void InitXmlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { xmlInitParser(); });
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Folds ASCII letters only and ignores the locale, which is enough for encoding names.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The encoding named by the XML declaration at the very start of bytes, or "".
std::string_view DeclaredEncoding(std::string_view bytes) {
  if (bytes.size() < 6 || bytes.substr(0, 5) != "<?xml" || !IsXmlSpace(bytes[5])) return {};
  const size_t end = bytes.find("?>");
  // A declaration whose end is missing or lies beyond byte 512 counts as naming no encoding; the
  // document then goes to the parser unconverted.
  if (end == std::string_view::npos || end > 512) return {};
  const std::string_view decl = bytes.substr(5, end - 5);
  size_t pos = 0;
  while ((pos = decl.find("encoding", pos)) != std::string_view::npos) {
    // The word must follow white space, so a match inside a longer name is passed over. pos is
    // moved past the match before the tests, so that each continue resumes the search behind it
    // and the loop ends.
    const bool separated = pos > 0 && IsXmlSpace(decl[pos - 1]);
    size_t i = pos + 8;
    pos = i;
    if (!separated) continue;
    while (i < decl.size() && IsXmlSpace(decl[i])) ++i;
    if (i >= decl.size() || decl[i] != '=') continue;
    ++i;
    while (i < decl.size() && IsXmlSpace(decl[i])) ++i;
    if (i >= decl.size() || (decl[i] != '"' && decl[i] != '\'')) continue;
    const char quote = decl[i++];
    const size_t close = decl.find(quote, i);
    if (close == std::string_view::npos) return {};
    // For encoding="Shift_JIS" this yields Shift_JIS without the quotes. The view points into the
    // caller's bytes and lives no longer than they do.
    return decl.substr(i, close - i);
  }
  return {};
}

// Shift_JIS by every name it goes by: read as code page 932, its superset.
bool IsShiftJisName(std::string_view name) {
  for (const char* n : {"shift_jis", "shift-jis", "sjis", "x-sjis", "ms_kanji", "csshiftjis",
                        "windows-31j", "cswindows31j", "cp932", "ms932", "x-ms-cp932"}) {
    if (EqualNoCase(name, n)) return true;
  }
  return false;
}

// Length of the UTF-8 sequence that starts with b (libxml2 hands out valid UTF-8 only).
size_t Utf8Length(unsigned char b) {
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) return 2;
  if ((b & 0xF0) == 0xE0) return 3;
  if ((b & 0xF8) == 0xF0) return 4;
  return 1;
}

// The document's text in code page 932; a character it lacks becomes "?", as the platform's
// conversion has always done.
std::string ToCp932(std::string_view utf8) {
  // Text that converts whole takes this path; the loop below runs only when at least one character
  // has no CP932 form, so that just that character is lost.
  if (auto whole = platform::Utf8ToCp932(utf8)) return *whole;
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    // The minimum keeps a sequence cut off at the end from reading past the text, and since n is
    // at least 1 the loop always advances.
    const size_t n = std::min(Utf8Length(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    if (const auto one = platform::Utf8ToCp932(utf8.substr(i, n))) {
      out += *one;
    } else {
      out += '?';
    }
    i += n;
  }
  return out;
}

// The node's name as written, with its namespace prefix.
std::string QualifiedName(const xmlNode* n) {
  std::string name = n->name ? reinterpret_cast<const char*>(n->name) : "";
  // A prefixed element such as x:Antenna therefore does not match the plain name Antenna.
  if (n->ns && n->ns->prefix) name = reinterpret_cast<const char*>(n->ns->prefix) + (":" + name);
  return name;
}

// White space between elements is not a node.
bool IsBlankText(const xmlNode* n) {
  if (n->type != XML_TEXT_NODE) return false;
  for (const xmlChar* p = n->content; p && *p; ++p) {
    if (!IsXmlSpace(static_cast<char>(*p))) return false;
  }
  return true;
}

// Skips blank text only; a comment or CDATA section in front is returned as the first node and so
// becomes the field's value.
const xmlNode* FirstNode(const xmlNode* parent) {
  for (const xmlNode* c = parent->children; c; c = c->next) {
    if (!IsBlankText(c)) return c;
  }
  return nullptr;
}

// The value of the element's first child: text, CDATA or comment content; else "".
std::string FieldValue(const xmlNode* element) {
  const xmlNode* c = FirstNode(element);
  if (!c) return {};
  switch (c->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
      return c->content ? ToCp932(reinterpret_cast<const char*>(c->content)) : std::string();
    default:
      return {};
  }
}

std::string FileNameValue(const xmlNode* element) {
  const xmlNode* c = FirstNode(element);
  if (!c ||
      (c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE &&
       c->type != XML_COMMENT_NODE) ||
      !c->content) {
    return {};
  }
  // Cut in UTF-8, where a '\' is always a separator (in CP932 it may be a second byte).
  return ToCp932(LastNameComponent(reinterpret_cast<const char*>(c->content)));
}

const xmlNode* FirstChildElement(const xmlNode* root, const char* name) {
  for (const xmlNode* c = root->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE && QualifiedName(c) == name) return c;
  }
  return nullptr;
}

// Walks an item's children; version only unless item is given.
void ReadItem(const xmlNode* element, std::string* version, GnssInfoItem* item) {
  for (const xmlNode* c = element->children; c; c = c->next) {
    if (IsBlankText(c)) continue;
    // A comment or stray text between fields ends the walk, so fields after it stay as they were.
    if (c->type != XML_ELEMENT_NODE) break;
    const std::string name = QualifiedName(c);
    // A repeated field overwrites the earlier one, so the last before the walk stops counts.
    if (name == "Version") {
      *version = FieldValue(c);
    } else if (item && name == "Url") {
      item->url = FieldValue(c);
    } else if (item && name == "FileName") {
      item->fileName = FileNameValue(c);
    }
  }
}

// Tells a parse stopped by the entity handlers from one that failed on syntax. It lives on
// ReadGnssInfoBytes' stack and must outlast xmlParseDocument.
struct ParseGuard {
  bool refusedEntity = false;
};

// Any entity declaration ends the parse: nothing of a catalogue needs one.
void RefuseEntityDecl(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  static_cast<ParseGuard*>(ctxt->_private)->refusedEntity = true;
  xmlStopParser(ctxt);
}
void RefuseUnparsedEntityDecl(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*,
                              const xmlChar*) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
  static_cast<ParseGuard*>(ctxt->_private)->refusedEntity = true;
  xmlStopParser(ctxt);
}

struct CtxtDeleter {
  void operator()(xmlParserCtxtPtr c) const {
    // xmlFreeParserCtxt does not free the document, so it is released here first. This covers
    // every return, which means nothing may keep a node pointer once the context is gone.
    if (c->myDoc) xmlFreeDoc(c->myDoc);
    c->myDoc = nullptr;
    xmlFreeParserCtxt(c);
  }
};

void IgnoreXmlMessage(void*, const char*, ...) {}

// libxml2 reports encoding and I/O trouble through this thread's generic error handler,
// which prints on stderr whatever the parser options say; the reader shows nothing.
class QuietXmlErrors {
 public:
  QuietXmlErrors() : old_(xmlGenericError), oldContext_(xmlGenericErrorContext) {
    xmlSetGenericErrorFunc(nullptr, IgnoreXmlMessage);
  }
  ~QuietXmlErrors() { xmlSetGenericErrorFunc(oldContext_, old_); }
  QuietXmlErrors(const QuietXmlErrors&) = delete;
  QuietXmlErrors& operator=(const QuietXmlErrors&) = delete;

 private:
  xmlGenericErrorFunc old_;
  void* oldContext_;
};

}  // namespace

std::string LastNameComponent(std::string_view name) {
  const size_t sep = name.find_last_of("/\\");
  if (sep != std::string_view::npos) name.remove_prefix(sep + 1);
  // Needed for a drive without a separator: "C:a.bin" gives "a.bin", while "C:\d\a.bin" has
  // already lost its drive to the cut above.
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    name.remove_prefix(2);
  }
  if (name == "." || name == "..") return {};
  return std::string(name);
}

platform::Result<GnssInfo> ReadGnssInfoBytes(std::string_view bytes) {
  GnssInfo info;
  InitXmlOnce();
  if (bytes.empty()) {
    return platform::Fail(platform::Tr("the file is empty"));
  }
  if (bytes.size() > kMaxCatalogueBytes) {
    return platform::Fail(platform::Tr("the file is larger than a catalogue can be"));
  }
  // The size cap above is the only bound on the document: libxml2's own 10 MB limit on one
  // text node would otherwise refuse a catalogue the cap admits. Entities stay refused and
  // the network off, so the huge-input option lifts no limit that guards against expansion.
  int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;
  std::string converted;
  if (IsShiftJisName(DeclaredEncoding(bytes))) {
    platform::Result<std::string, platform::ConversionStop> strict =
        platform::StrictCp932ToUtf8(bytes);
    if (!strict) {
      return platform::Fail(platform::Tr("the text is not valid Shift_JIS (code page 932)"));
    }
    converted = std::move(*strict);
    bytes = converted;
    options |= XML_PARSE_IGNORE_ENC;
  }
  const QuietXmlErrors quiet;
  std::unique_ptr<xmlParserCtxt, CtxtDeleter> ctxt(
      xmlCreateMemoryParserCtxt(bytes.data(), static_cast<int>(bytes.size())));
  if (!ctxt) {
    return platform::Fail(platform::Tr("the XML parser could not be started"));
  }
  xmlCtxtUseOptions(ctxt.get(), options);
  ParseGuard guard;
  ctxt->_private = &guard;
  ctxt->sax->entityDecl = RefuseEntityDecl;
  ctxt->sax->unparsedEntityDecl = RefuseUnparsedEntityDecl;
  xmlParseDocument(ctxt.get());
  if (guard.refusedEntity) {
    return platform::Fail(
        platform::Tr("the document declares entities, which a catalogue never does"));
  }
  if (!ctxt->wellFormed || !ctxt->myDoc) {
    const xmlError& e = ctxt->lastError;
    std::string text = platform::Tr("not well-formed XML");
    if (e.message) {
      std::string msg = e.message;
      while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
      text = platform::Tr("not well-formed XML (line %1: %2)", std::to_string(e.line), msg);
    }
    return platform::Fail(std::move(text));
  }
  const xmlNode* root = xmlDocGetRootElement(ctxt->myDoc);
  if (!root || QualifiedName(root) != kRootName) {
    return platform::Fail(platform::Tr("the root element is not %1", kRootName));
  }
  if (const xmlNode* e = FirstChildElement(root, "GNSSDATA")) {
    ReadItem(e, &info.gnssDataVersion, nullptr);
  }
  if (const xmlNode* e = FirstChildElement(root, "Receiver")) {
    ReadItem(e, &info.receiverVersion, nullptr);
  }
  if (const xmlNode* e = FirstChildElement(root, "Antenna")) {
    ReadItem(e, &info.antennaVersion, nullptr);
  }
  if (const xmlNode* e = FirstChildElement(root, "JSIM_ANT")) {
    ReadItem(e, &info.jsimAnt.version, &info.jsimAnt);
  }
  if (const xmlNode* e = FirstChildElement(root, "UPDATE")) {
    ReadItem(e, &info.antUpdate.version, &info.antUpdate);
  }
  if (const xmlNode* e = FirstChildElement(root, "KorvaneCFGUpdate")) {
    ReadItem(e, &info.cfgUpdate.version, &info.cfgUpdate);
  }
  return info;
}

platform::Result<GnssInfo> ReadGnssInfo(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    return platform::Fail(platform::Tr("%1: no such file", path));
  }
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kMaxCatalogueBytes) {
    return platform::Fail(platform::Tr("%1: larger than a catalogue can be", path));
  }
  const platform::Result<std::string> bytes = platform::ReadWholeFile(path);
  if (!bytes) return platform::Fail(bytes.message());
  platform::Result<GnssInfo> r = ReadGnssInfoBytes(*bytes);
  if (!r) return platform::Fail(platform::Tr("%1: %2", path, r.message()));
  return r;
}

}  // namespace update
