// Building a store file from tables held as text (the demo workspace's pristine store).
#pragma once

#include <string>

#include "model/AntennaTables.h"
#include "platform/Result.h"

namespace cli {

// Reads tables in the JSON form of the dump from a file. Fails with a message naming the file
// and what is wrong in it.
platform::Result<model::AntennaTables> ReadTablesFile(const std::string& path);

// Creates a new store file at path holding every record of the tables: antennas, vendor
// catalogue, links, entries and the version slots in use, in one transaction. Fails when the
// file exists or cannot be written; a half-written file is removed.
platform::Result<> WriteStoreFile(const std::string& path, const model::AntennaTables& t);

}  // namespace cli
