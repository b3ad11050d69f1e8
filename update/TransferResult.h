// The result of every HTTP transfer from the update server.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/Result.h"

namespace update {

// Why a transfer failed. The values are the transfer's result numbers (a success is 0), for a
// caller that must speak the number.
enum class TransferCode : int32_t {
  // -1: the output path or the URL was refused; nothing was sent.
  BadArgument = -1,
  // -2: connecting, sending or receiving failed (refused, time-out, certificate, broken).
  Network = -2,
  // -3: the server answered with a status other than 200.
  Status = -3,
  // -4: writing a received piece to the output file failed.
  Write = -4,
  // -5: the output file could not be created.
  Create = -5,
};

// Why a transfer failed: the code, and for Write and Create the file-error message that names
// the file and the cause in the user's words, which the front end that started the transfer
// shows (the window in a box with the exclamation icon, the command line on stderr); empty for
// the other codes.
struct TransferFailure {
  TransferCode code;
  std::string strFileError;
};

// Success: status 200 and the whole body read (and stored when an output path was given).
// Failure: the code, and the message saying why in one line for the command line (the status
// received or the connection's own error text); it never holds the credentials.
using TransferResult = platform::Result<void, TransferFailure>;

// A transfer whose body is kept in memory: the body on success.
using TransferBody = platform::Result<std::string, TransferFailure>;

// A failure of code with the one-line why and, for Write and Create, the file-error message.
inline platform::Error<TransferFailure> TransferFail(TransferCode code, std::string why,
                                                     std::string fileError = {}) {
  return {TransferFailure{code, std::move(fileError)}, std::move(why)};
}

// The file-error message of a failed transfer; empty for a success or a failure of another
// kind.
template <class T>
std::string FileErrorOf(const platform::Result<T, TransferFailure>& r) {
  return r.ok() ? std::string() : r.error().code.strFileError;
}

// The number of a success.
inline constexpr int32_t kTransferOk = 0;

// The transfer's result number: 0 on success, else the code's value (-1 .. -5).
template <class T>
int32_t TransferNumber(const platform::Result<T, TransferFailure>& r) {
  return r.ok() ? kTransferOk : static_cast<int32_t>(r.code().code);
}

}  // namespace update
