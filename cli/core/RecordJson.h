// The antenna tables as JSON: every record an object keyed by its field names, texts as UTF-8
// up to their first zero byte. The dump of the command line writes this form and the store
// tool reads it back, so that a store can be kept as text.
#pragma once

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "model/AntennaTables.h"
#include "platform/Result.h"

namespace cli {

// Writes {"antennas": […], "vendorAntennas": […], "links": […], "jsimRecords": […],
// "versions": […]} to out, indented by one blank a level and ended by a line feed, with the ten
// version slots in index order (slot 3 also carries its date of issue). Record by record, so
// that a large table is never held as a whole tree or text. Fails when out cannot be written.
platform::Result<> WriteTablesJson(const model::AntennaTables& t, std::FILE* out);

// The tables read from the same form (versions: only the records listed, each placed by its
// kind). Fails with a message naming the record and field that is wrong: a text that is not
// valid UTF-8, has no CP932 form or does not fit its field, a number out of range.
platform::Result<model::AntennaTables> TablesFromJson(const nlohmann::ordered_json& j);

}  // namespace cli
