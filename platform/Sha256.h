// SHA-256 digests through nettle (the transfer libraries stay out of every program but the
// update program's), written as 64 lower-case hexadecimal digits:
// what the history of the antenna data keeps of each file a change read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Result.h"

struct sha256_ctx;

namespace platform {

// A digest taken piece by piece.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void Add(std::string_view bytes);
  // The digest of everything added; the digest starts anew afterwards.
  std::string HexDigest();

 private:
  std::unique_ptr<sha256_ctx> context_;
};

// The digest of a whole text.
std::string Sha256Hex(std::string_view bytes);

// Size and digest of a file.
struct FileDigest {
  uint64_t size = 0;
  std::string sha256;
};

// Reads the regular file at path to its end (links followed, as a reader of the file follows
// them). Fails naming the file and the cause, without reading anything, for anything but a
// regular file (a FIFO is not waited on) or one of more than maxBytes, and when it cannot be
// opened or read.
Result<FileDigest> DigestFile(const std::string& path, uint64_t maxBytes);

}  // namespace platform
