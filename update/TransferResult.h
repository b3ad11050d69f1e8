// The result of every HTTP transfer from the update server.
#pragma once

#include <cstdint>

namespace update {

using TransferResult = int32_t;

// 0: status 200 and the whole body read (and stored when an output path was given).
inline constexpr TransferResult kTransferOk = 0;
// -1: the output path or the URL was refused; nothing was sent.
inline constexpr TransferResult kTransferBadArgument = -1;
// -2: connecting, sending or receiving failed (refused, time-out, certificate, broken).
inline constexpr TransferResult kTransferNetwork = -2;
// -3: the server answered with a status other than 200.
inline constexpr TransferResult kTransferStatus = -3;
// -4: writing a received piece to the output file failed.
inline constexpr TransferResult kTransferWrite = -4;
// -5: the output file could not be created.
inline constexpr TransferResult kTransferCreate = -5;

}  // namespace update
