// The file an import reads: a regular file only, of a bounded size, read in pieces. A FIFO, a
// folder, a device or a socket is refused at once instead of being waited on or read without
// end, and a file too large to hold in memory is refused before anything of it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Result.h"

namespace importpcv {

// The largest files the two imports read. Files of the standard layouts are a few hundred
// kilobytes; these leave room for far more antennas than the type numbers can tell apart
// (some 150,000 entries, some 15,000 antenna sections), while what the readers then hold stays
// well below a gigabyte. A parsed antenna update file takes many times its size, hence the
// smaller limit.
inline constexpr uint64_t kMaxJsimFileBytes = uint64_t{64} << 20;
inline constexpr uint64_t kMaxUpdateIniBytes = uint64_t{16} << 20;

class ImportFile {
 public:
  ImportFile() = default;
  ~ImportFile();
  ImportFile(const ImportFile&) = delete;
  ImportFile& operator=(const ImportFile&) = delete;

  // Opens path for reading without waiting on it. Fails ("cannot read PATH: cause", UTF-8)
  // when it cannot be opened, is not a regular file (naming what it is), or holds more than
  // maxBytes bytes.
  platform::Result<> Open(const std::string& path, uint64_t maxBytes);

  // Reads up to size bytes into buffer. Gives the count, 0 at the end of the file. Fails
  // ("cannot read PATH: cause") when reading fails or the file has grown past maxBytes since
  // it was opened. Reading a file that was never opened fails.
  platform::Result<size_t> Read(char* buffer, size_t size);

  const std::string& Path() const { return path_; }
  // The size the file had when it was opened (0 before a successful Open); the file may have
  // changed since, so this is a hint for buffers, not a bound.
  uint64_t SizeAtOpen() const { return sizeAtOpen_; }

 private:
  int fd_ = -1;
  std::string path_;
  uint64_t maxBytes_ = 0;
  uint64_t bytesRead_ = 0;
  uint64_t sizeAtOpen_ = 0;
};

// The whole of an import file (ImportFile::Open, then Read to the end); fails as they do.
platform::Result<std::string> ReadImportFile(const std::string& path, uint64_t maxBytes);

}  // namespace importpcv
