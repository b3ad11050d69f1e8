// make_store TABLES.json STORE: builds an antenna store file from tables kept as text.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "cli/core/SeedStore.h"

namespace {

constexpr char kUsage[] =
    "usage: make_store TABLES.json STORE\n"
    "Builds the antenna store file STORE (which must not exist yet) from the tables in\n"
    "TABLES.json, in the form of antcorrcfg dump (data/seed/pristine.json is one).\n"
    "Exit status: 0 built; 1 the tables could not be read or the store not written (a store\n"
    "this run began is removed); 2 a wrong command line.\n";

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // past a file-size limit a write fails and is reported
  const bool bHelp =
      argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
  if (bHelp || argc != 3) {
    std::fputs(kUsage, bHelp ? stdout : stderr);
    return bHelp ? 0 : 2;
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
  std::printf("%s: %zu antennas, %zu vendor antennas\n", argv[2], tables.antennas.size(),
              tables.vendorAntennas.size());
  return 0;
}
