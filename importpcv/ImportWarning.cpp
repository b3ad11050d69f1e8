/*
 * Turns a list of import warnings into texts, either all of them or a shortened list for display.
 * The shortening takes two passes: the first groups pointers to the warnings by kind, so that each
 * kind's total is known before anything is written, and the second walks the warnings in their
 * order and writes or counts each one. The summary line is put together from a grouped count, a
 * translated phrase for the kind and a list of places. The input is only read, so the full list
 * stays available to the caller.
 */
#include "importpcv/ImportWarning.h"

#include <map>

#include "platform/Translate.h"

namespace importpcv {

namespace {

// n with a comma between each three digits: 117,149.
std::string Grouped(size_t n) {
  const std::string digits = std::to_string(n);
  // Built by appends: GCC 12 at -O3 warns falsely about insert into a string.
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (size_t i = 0; i < digits.size(); ++i) {
    // The test counts the digits still to come: for 117149 it holds at i = 3, where three remain,
    // giving 117,149. At i = 0 six remain, and i > 0 prevents a leading comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

// What the others of a kind are, after "... and <n> more ".
const char* WhatMore(WarningKind kind) {
  // N_ leaves the phrases untranslated here; ShownWarnings passes the result through Tr. With no
  // default case, a compiler can warn about a kind that has no phrase.
  switch (kind) {
    case WarningKind::kNoTypeNumber:
      return N_("entries given no antenna: every type number of their range is in use");
    case WarningKind::kLinesNotRead:
      return N_("runs of continuation lines not read");
    case WarningKind::kNumbersDropped:
      return N_("entries with numbers beyond the columns of a frequency, dropped");
    case WarningKind::kColumnIgnored:
      return N_("columns ignored");
    case WarningKind::kSectionSkipped:
      return N_("antenna sections skipped");
    case WarningKind::kValueCut:
      return N_("values cut to their fields");
    case WarningKind::kValueOutOfRange:
      return N_("numbers outside their fields' ranges, left unchanged");
    case WarningKind::kFewerNumbers:
      return N_("entries or values with fewer numbers than their columns define");
    case WarningKind::kNotANumber:
      return N_("places with text where a number stands");
    case WarningKind::kDuplicateName:
      return N_("names given again");
    case WarningKind::kLineCut:
      return N_("lines or values cut short");
    case WarningKind::kLineSkipped:
      return N_("lines neither a section nor a key, not read");
    case WarningKind::kImplausible:
      return N_("entries with values beyond plausible bounds");
    case WarningKind::kAntennaNotRead:
      return N_("antennas not read");
    case WarningKind::kAzimuthAveraged:
      return N_(
          "antennas without NOAZI rows, their azimuth-dependent variations averaged per "
          "zenith");
    case WarningKind::kAzimuthLeftOut:
      return N_("antennas with their NOAZI rows taken, the azimuth-dependent rows left out");
    case WarningKind::kGridInterpolated:
      return N_("antennas with their zenith grid put onto 5-degree steps");
    case WarningKind::kOther:
      break;
  }
  return N_("warnings");
}

// "(lines 12, 15, 18, ...)" or "(sections [A], [B], ...)" for the warnings of one kind from
// index first on; a place named by two warnings in a row (two values of one section) once.
std::string Places(const std::vector<const ImportWarning*>& ofKind, size_t first) {
  // The first warning decides for the whole list: if it has a line, later ones without a line are
  // skipped.
  const bool lines = ofKind[first]->line > 0;
  bool sections = false;  // the places are "[SECTION]" names, not entry names
  std::string list;
  size_t named = 0;
  std::string last;
  for (size_t i = first; i < ofKind.size(); ++i) {
    const ImportWarning& w = *ofKind[i];
    const std::string place = !lines ? w.place : w.line > 0 ? std::to_string(w.line) : "";
    if (place.empty() || place == last) continue;
    // Tested after blanks and repeats are skipped, so the dots appear only when a further place
    // would really have been named.
    if (named == kPlacesNamed) {
      list += ", ...";
      break;
    }
    if (named > 0) list += ", ";
    list += place;
    if (named == 0) sections = place.front() == '[';
    last = place;
    ++named;
  }
  if (named == 0) return "";
  return lines      ? platform::Tr(" (lines %1)", list)
         : sections ? platform::Tr(" (sections %1)", list)
                    : platform::Tr(" (entries %1)", list);
}

}  // namespace

std::vector<std::string> WarningTexts(const std::vector<ImportWarning>& warnings) {
  std::vector<std::string> texts;
  texts.reserve(warnings.size());
  for (const ImportWarning& w : warnings) texts.push_back(w.text);
  return texts;
}

std::vector<std::string> ShownWarnings(const std::vector<ImportWarning>& warnings) {
  std::map<WarningKind, std::vector<const ImportWarning*>> byKind;
  // The pointers refer to elements of the caller's vector, which must not change while they are in
  // use.
  for (const ImportWarning& w : warnings) byKind[w.kind].push_back(&w);
  std::map<WarningKind, size_t> seen;
  std::vector<std::string> shown;
  for (const ImportWarning& w : warnings) {
    const std::vector<const ImportWarning*>& ofKind = byKind[w.kind];
    if (w.kind == WarningKind::kOther || ofKind.size() <= kWarningsInFull) {
      shown.push_back(w.text);
      continue;
    }
    const size_t index = seen[w.kind]++;
    if (index < kSummarisedInFull) shown.push_back(w.text);
    // True once per summarised kind, at its third warning. With 11 of a kind, three are shown in
    // full and the line counts 8 more, its places starting from the fourth.
    if (index + 1 == kSummarisedInFull) {
      shown.push_back(
          platform::Tr("... and %1 more %2%3", Grouped(ofKind.size() - kSummarisedInFull),
                       platform::Tr(WhatMore(w.kind)), Places(ofKind, kSummarisedInFull)));
    }
  }
  return shown;
}

}  // namespace importpcv
