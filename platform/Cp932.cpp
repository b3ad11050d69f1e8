// CP932 <-> UTF-8 over glibc iconv. Each thread keeps its own pair of conversion descriptors,
// so conversions never share iconv state across threads and do not reopen them on every call.
#include "platform/Cp932.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace platform {

namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";  // U+FFFD

// One iconv descriptor, opened on first use in the thread that owns it.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (IsOpen()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool IsOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Returns to the initial shift state; a previous call may have stopped in the middle.
  void Reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

  // Converts as much of *in as possible, appending to *out and advancing *in. Returns 0 when
  // all of it was converted, else the errno iconv stopped with (EILSEQ or EINVAL).
  int Convert(std::string_view* in, std::string* out) {
    char chunk[1024];
    while (!in->empty()) {
      // iconv's interface is not const-correct; it never writes through the input pointer.
      char* pIn = const_cast<char*>(in->data());
      size_t nInLeft = in->size();
      char* pOut = chunk;
      size_t nOutLeft = sizeof chunk;
      size_t rc = iconv(cd_, &pIn, &nInLeft, &pOut, &nOutLeft);
      int err = (rc == static_cast<size_t>(-1)) ? errno : 0;
      out->append(chunk, static_cast<size_t>(pOut - chunk));
      *in = std::string_view(pIn, nInLeft);
      if (err == E2BIG) continue;  // chunk full: drain it and go on
      if (err != 0) return err;
    }
    return 0;
  }

 private:
  iconv_t cd_;
};

Converter& FromCp932() {
  thread_local Converter conv("UTF-8", "CP932");
  return conv;
}

// Why a conversion fails on a system without the code page 932 converter.
constexpr const char* kNoConversion = "the system has no code page 932 conversion";

Converter& ToCp932() {
  thread_local Converter conv("CP932", "UTF-8");
  return conv;
}

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
  // Code page 932 is ASCII below 0x80 (0x5C a backslash), so most names need no converter.
  if (std::all_of(cp932.begin(), cp932.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(cp932);
  std::string out;
  out.reserve(cp932.size() + cp932.size() / 2);
  Converter& conv = FromCp932();
  if (!conv.IsOpen()) {
    // Without the gconv module ASCII still reads right; everything else is marked unreadable.
    for (char c : cp932) {
      if (static_cast<unsigned char>(c) < 0x80)
        out.push_back(c);
      else
        out.append(kReplacementUtf8);
    }
    return out;
  }
  conv.Reset();
  std::string_view rest = cp932;
  while (conv.Convert(&rest, &out) != 0) {
    // Invalid or cut-off sequence: mark only its first byte, so that a stray lead byte does not
    // swallow the valid character after it.
    out.append(kReplacementUtf8);
    rest.remove_prefix(1);
    conv.Reset();
  }
  return out;
}

Result<std::string, ConversionStop> StrictCp932ToUtf8(std::string_view cp932) {
  Converter& conv = FromCp932();
  if (!conv.IsOpen()) return Fail(ConversionStop{}, kNoConversion);
  conv.Reset();
  std::string out;
  out.reserve(cp932.size() + cp932.size() / 2);
  std::string_view rest = cp932;
  if (conv.Convert(&rest, &out) != 0) {
    return Fail(ConversionStop{std::move(out)}, "the text is not valid code page 932");
  }
  return out;
}

Result<std::string, ConversionStop> Utf8ToCp932(std::string_view utf8) {
  Converter& conv = ToCp932();
  if (!conv.IsOpen()) return Fail(ConversionStop{}, kNoConversion);
  conv.Reset();
  std::string out;
  std::string_view rest = utf8;
  if (conv.Convert(&rest, &out) != 0) {
    return Fail(ConversionStop{std::move(out)},
                "the text is not valid UTF-8 or holds a character that code page 932 lacks");
  }
  return out;
}

std::string FoldAsciiCase(std::string_view cp932) {
  std::string out(cp932);
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(out[i]);
    if (IsCp932LeadByte(b)) {
      ++i;  // the second byte may be any letter's code; it is no letter
      continue;
    }
    if (b >= 'A' && b <= 'Z') out[i] = static_cast<char>(b + ('a' - 'A'));
  }
  return out;
}

}  // namespace platform
