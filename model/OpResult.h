// The outcome of an operation that can fail: ok, or a message saying what failed, on which
// file and why (UTF-8, for the user).
#pragma once

#include <string>
#include <utility>

namespace model {

struct OpResult {
  bool ok = true;
  std::string message;  // why it failed; for a success, an optional warning

  static OpResult Ok() { return {}; }
  static OpResult Fail(std::string why) { return {false, std::move(why)}; }
};

}  // namespace model
