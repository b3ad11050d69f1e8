// The result of every HTTP transfer from the update server.
#pragma once

#include <cstdint>

namespace update {

using TransferResult = int32_t;

inline constexpr TransferResult kTransferOk = 0;           // status 200, whole body read (and stored)
inline constexpr TransferResult kTransferBadArgument = -1;  // output path or URL refused, no traffic
inline constexpr TransferResult kTransferNetwork = -2;      // connect, send, receive, time-out, TLS
inline constexpr TransferResult kTransferStatus = -3;       // a status other than 200
inline constexpr TransferResult kTransferWrite = -4;        // writing a piece to the file failed
inline constexpr TransferResult kTransferCreate = -5;       // the output file could not be created

}  // namespace update
