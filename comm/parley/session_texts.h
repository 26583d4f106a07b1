// What the single and the asynchronous session share: their error texts, the message header's
// size and the pause after an empty read.
#pragma once

#include <cstdint>

#include "platform/comm/zmxmsg.h"

inline constexpr const char* kNotOpen = "The Session is not currently open.";
inline constexpr const char* kCannotOpen = "Unable to open a Session with the requested partner process.";
inline constexpr uint32_t kHeader = kZMXMsgHeaderSize;
inline constexpr uint32_t kEmptyReadPauseMs = 5;
