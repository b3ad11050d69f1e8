/*
 * Loads a gettext .mo file into one string and looks texts up in it by binary search, without
 * copying them out. Load checks the header and both tables once, so Word and StringAt index the
 * bytes with no checks of their own. The pointers Find returns point into the catalogue's bytes
 * and last only as long as those do. CatalogueFolder supplies the folder from which a caller
 * builds the path to load.
 */
#include "platform/MessageCatalogue.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Translate.h"

namespace platform {

namespace {

constexpr std::uint32_t kMagic = 0x950412de;
constexpr std::uint32_t kMagicSwapped = 0xde120495;

std::uint32_t Swap(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

}  // namespace

// Copied by memcpy because the offset need not be aligned; at + 4 must not exceed the size.
std::uint32_t MessageCatalogue::Word(std::uint32_t at) const {
  std::uint32_t v = 0;
  std::memcpy(&v, bytes_.data() + at, sizeof v);
  return swapped_ ? Swap(v) : v;
}

// An entry is 8 bytes, length then offset, so entry 2 of a table at 28 has its offset at 48.
const char* MessageCatalogue::StringAt(std::uint32_t table, std::uint32_t index) const {
  return bytes_.data() + Word(table + index * 8 + 4);
}

Result<MessageCatalogue> MessageCatalogue::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  if (!in || !(bytes << in.rdbuf())) return Fail(path + ": cannot read the message catalogue");
  MessageCatalogue c;
  c.bytes_ = std::move(bytes).str();
  const std::size_t size = c.bytes_.size();
  // The last header word read below covers bytes 16 to 19.
  if (size < 20) return Fail(path + ": not a message catalogue");
  std::uint32_t magic = 0;
  std::memcpy(&magic, c.bytes_.data(), sizeof magic);
  if (magic != kMagic && magic != kMagicSwapped) return Fail(path + ": not a message catalogue");
  c.swapped_ = magic == kMagicSwapped;
  c.count_ = c.Word(8);
  c.originals_ = c.Word(12);
  c.translations_ = c.Word(16);
  // Every table entry and every string it points at (with its terminating zero) lies inside
  // the file, so that a lookup never reads past it.
  for (const std::uint32_t table : {c.originals_, c.translations_}) {
    // Testing table first keeps the subtraction from wrapping, and dividing avoids an overflow of
    // count_ * 8.
    if (table > size || c.count_ > (size - table) / 8) {
      return Fail(path + ": a damaged message catalogue");
    }
    for (std::uint32_t i = 0; i < c.count_; ++i) {
      // 64 bits wide, so that at + length cannot wrap.
      const std::uint64_t length = c.Word(table + i * 8);
      const std::uint64_t at = c.Word(table + i * 8 + 4);
      if (at + length >= size || c.bytes_[at + length] != '\0') {
        return Fail(path + ": a damaged message catalogue");
      }
    }
  }
  return c;
}

const char* MessageCatalogue::Find(const char* msgid) const {
  // The compiler of catalogues writes the message ids sorted by their bytes.
  std::uint32_t lo = 0;
  std::uint32_t hi = count_;
  while (lo < hi) {
    const std::uint32_t mid = lo + (hi - lo) / 2;
    // strcmp compares bytes as unsigned, which matches the sort order.
    const int cmp = std::strcmp(msgid, StringAt(originals_, mid));
    if (cmp == 0) {
      const char* text = StringAt(translations_, mid);
      return *text ? text : nullptr;
    }
    if (cmp < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return nullptr;
}

std::string CatalogueFolder() {
  std::filesystem::path self;
  Dl_info info{};
  // A path that is not absolute would depend on the working directory, so the executable's link is
  // read instead.
  if (dladdr(reinterpret_cast<void*>(&CatalogueFolder), &info) != 0 && info.dli_fname != nullptr &&
      info.dli_fname[0] == '/') {
    self = info.dli_fname;
  } else {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    self = std::string(buf, static_cast<std::size_t>(n));
  }
  // bin/ beside share/ (installed, and the build tree), or a module a level or two deeper
  // (lib/antcorrcfg/, lib/<triplet>/antcorrcfg/).
  std::filesystem::path folder = self.parent_path();
  // For /usr/lib/antcorrcfg/x.so the first pass tries /usr/lib/share/locale, the second
  // /usr/share/locale.
  for (int up = 0; up < 3; ++up, folder = folder.parent_path()) {
    const std::filesystem::path candidate = folder.parent_path() / "share" / "locale";
    std::error_code ec;
    if (std::filesystem::is_regular_file(
            candidate / "ja" / "LC_MESSAGES" / (std::string(kTextDomain) + ".mo"), ec)) {
      return candidate.string();
    }
  }
  return {};
}

}  // namespace platform
