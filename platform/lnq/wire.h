// The frame LNQ and the dictionary host exchange over TCP: "LNQ1", then four length-prefixed
// parts (transaction name, destination, application id, data), each a 4-byte big-endian length
// and its bytes. A frame larger than kMaxFrame or with a part longer than the frame is refused.
#pragma once

#include <string>

namespace lnq {

struct Frame {
    std::string tranName, destination, applId, data;
};

constexpr size_t kMaxFrame = 65536;

std::string EncodeFrame(const Frame& frame);
// Reads one frame from a connected socket. 0; 8 when the connection ended or broke; 16 when the
// frame is malformed or too large.
int ReadFrame(int fd, Frame& frame);
// Writes all bytes; false when the connection broke.
bool WriteAll(int fd, const std::string& bytes);

}  // namespace lnq
