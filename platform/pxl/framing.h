// The framing of attachments messages on a TCP stream, shared by the TCP protocol module and
// the attachments host: each message goes as a 4-byte big-endian length followed by its bytes.
#pragma once

#include <cstdint>
#include <string>

namespace pxl {

// The largest message either side accepts.
inline constexpr uint32_t kMaxFrame = (64u << 20) + 88;

// Writes all bytes (no SIGPIPE). False on any failure.
bool WriteAll(int fd, const void* data, size_t size);
// Reads exactly size bytes. False on end of stream, time-out or failure.
bool ReadAll(int fd, void* data, size_t size);

bool SendFrame(int fd, const std::string& message);
// Reads the length of the next frame. False on end of stream, failure or a length above kMaxFrame.
bool ReadFrameLength(int fd, uint32_t* length);

// Connects to host:port (IPv4 or IPv6 numeric or a name); -1 on failure.
int Connect(const std::string& host, const std::string& port, int timeoutSeconds);

}  // namespace pxl
