// make_store TABLES.json STORE: builds an antenna store file from tables kept as text.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "cli/core/SeedStore.h"

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // past a file-size limit a write fails and is reported
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_store TABLES.json STORE\n");
    return 2;
  }
  std::error_code ec;
  const bool bExisted = std::filesystem::exists(std::filesystem::symlink_status(argv[2], ec));
  model::AntennaTables tables;
  platform::Result<> r;
  if (platform::Result<model::AntennaTables> read = cli::ReadTablesFile(argv[1]); read) {
    tables = std::move(read).value();
    r = cli::WriteStoreFile(argv[2], tables);
  } else {
    r = std::move(read).error();
  }
  if (!r) {
    // A store this run began (its creation failing half way) is no store: it goes.
    if (!bExisted) std::filesystem::remove(argv[2], ec);
    std::fprintf(stderr, "make_store: %s\n", r.message().c_str());
    return 1;
  }
  std::printf("%s: %zu antennas, %zu vendor antennas\n", argv[2], tables.m_pAntennas.size(),
              tables.m_pVendorAntennas.size());
  return 0;
}
