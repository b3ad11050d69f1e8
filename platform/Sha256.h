// SHA-256 digests through OpenSSL's libcrypto, written as 64 lower-case hexadecimal digits:
// what the history of the antenna data keeps of each file a change read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Result.h"

struct evp_md_ctx_st;

namespace platform {

// A digest taken piece by piece.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Add(std::string_view bytes);
  // The digest of everything added; empty when the library failed at any step.
  std::string HexDigest();

 private:
  evp_md_ctx_st* context_ = nullptr;
  bool failed_ = false;
};

// The digest of a whole text.
std::string Sha256Hex(std::string_view bytes);

// Size and digest of a file.
struct FileDigest {
  uint64_t size = 0;
  std::string sha256;
};

// Reads the file at path to its end (links followed, as a reader of the file follows them).
// Fails naming the file and the cause when it cannot be opened or read.
Result<FileDigest> DigestFile(const std::string& path);

}  // namespace platform
