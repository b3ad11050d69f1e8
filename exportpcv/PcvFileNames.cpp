#include "exportpcv/PcvFileNames.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "exportpcv/ExportFileIo.h"
#include "exportpcv/ExportNames.h"
#include "platform/Cp932.h"

namespace exportpcv {

namespace {

// The export's own antenna list, written into the same folder.
constexpr std::string_view kAntennaIni = "antenna.ini";

// The different contents claiming one name, each with what ranks it.
struct Variant {
  std::string strContent;
  std::string strName;                // the smallest spelling of the name among its claims
  std::string strEntry;               // its entry's name
  std::set<std::string> setAntennas;  // RINEX names (CP932)
  bool bOwner = false;                // the entry's name is the name's stem unaltered
};

// name with "~n" before its extension (the text from its last "." on); the stem is cut at a
// character so that the whole stays within kMaxPcvFileName bytes. "." is never the second
// byte of a two-byte character, so the last one found is a character.
std::string Suffixed(std::string_view name, int n) {
  std::string suffix("~");  // appends: GCC 12 at -O3 warns falsely on "~" + std::string
  suffix.append(std::to_string(n));
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) dot = name.size();
  std::string_view stem = name.substr(0, dot);
  std::string_view ext = name.substr(dot);
  // An extension too long to keep beside a suffix: the suffix ends the name instead.
  if (suffix.size() + ext.size() >= kMaxPcvFileName) {
    stem = name;
    ext = {};
  }
  stem = stem.substr(
      0, platform::Cp932PrefixLength(stem, kMaxPcvFileName - suffix.size() - ext.size()));
  return std::string(stem) + suffix + std::string(ext);
}

std::string Antennas(const std::set<std::string>& names) {
  std::string out;
  for (const std::string& n : names) {
    if (!out.empty()) out += ", ";
    out += platform::Cp932ToUtf8(n);
  }
  return out;
}

}  // namespace

void PcvFileNames::Choose(const std::vector<PcvFileClaim>& claims,
                          const std::function<std::string(size_t)>& contentOf) {
  renamed_.clear();
  warnings_.clear();
  std::map<std::string, std::vector<const PcvFileClaim*>> groups;
  for (const PcvFileClaim& c : claims) {
    if (IsPlainFileName(c.strName)) groups[platform::FoldAsciiCase(c.strName)].push_back(&c);
  }
  std::set<std::string> taken{std::string(kAntennaIni)};
  for (const auto& g : groups) taken.insert(g.first);

  for (const auto& [folded, members] : groups) {
    const bool bReserved = folded == kAntennaIni;
    if (members.size() < 2 && !bReserved) continue;
    std::vector<Variant> variants;
    for (const PcvFileClaim* c : members) {
      std::string content = contentOf(c->nId);
      auto it = std::find_if(variants.begin(), variants.end(),
                             [&](const Variant& v) { return v.strContent == content; });
      if (it == variants.end()) {
        variants.push_back(Variant{std::move(content), c->strName, c->strEntry, {}, false});
        it = variants.end() - 1;
      }
      it->strName = std::min(it->strName, c->strName);
      it->strEntry = std::min(it->strEntry, c->strEntry);
      it->setAntennas.insert(c->strAntenna);
      it->bOwner = it->bOwner || c->strName == c->strEntry + "." + kPcvExtension;
    }
    if (variants.size() < 2 && !bReserved) continue;  // one content: the antennas share a file
    std::sort(variants.begin(), variants.end(), [](const Variant& a, const Variant& b) {
      return std::tie(b.bOwner, a.strEntry, a.strContent) <
             std::tie(a.bOwner, b.strEntry, b.strContent);
    });

    for (size_t i = bReserved ? 0 : 1; i < variants.size(); ++i) {
      const Variant& v = variants[i];
      std::string name;
      for (int n = 2;; ++n) {
        name = Suffixed(v.strName, n);
        if (taken.insert(platform::FoldAsciiCase(name)).second) break;
      }
      renamed_[folded].push_back(Renamed{v.strContent, name});
      const std::string whose =
          bReserved ? "is the export's antenna list"
                    : "holds the corrections of " + Antennas(variants[0].setAntennas);
      warnings_.push_back("the PCV table file of " + Antennas(v.setAntennas) + " is written as " +
                          platform::Cp932ToUtf8(name) + ": " + platform::Cp932ToUtf8(v.strName) +
                          " " + whose);
    }
  }
}

std::string PcvFileNames::NameOf(const std::string& name, std::string_view content) const {
  const auto it = renamed_.find(platform::FoldAsciiCase(name));
  if (it == renamed_.end()) return name;
  for (const Renamed& r : it->second) {
    if (r.strContent == content) return r.strName;
  }
  return name;
}

}  // namespace exportpcv
