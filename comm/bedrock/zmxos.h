// The OS utility library's plain functions: a wait that keeps the thread's messages flowing, the
// time, small file helpers, the plain INI-file reader and writer, and the line tokenizer.
#pragma once

#include <cstdint>
#include <cstdio>

struct ZMXTimeStruct {
    uint32_t ulSeconds;       // seconds since the epoch
    uint32_t ulMilliseconds;  // 0 to 999
};

// Token types of ZMXParseGetToken.
enum ZMXTokenType : uint32_t {
    ZMX_TOKEN_WORD = 0,
    ZMX_TOKEN_NUMBER = 1,
    ZMX_TOKEN_PAREN = 2,
    ZMX_TOKEN_SECTION = 3,
    ZMX_TOKEN_OPEN_BRACE = 4,
    ZMX_TOKEN_CLOSE_BRACE = 5,
    ZMX_TOKEN_EQUALS = 6,
    ZMX_TOKEN_END = 7,
    ZMX_TOKEN_OTHER = 8,
};

extern "C" {
// Waits ms milliseconds while running the calls posted to the calling thread's queue; 0 returns
// at once without touching the queue.
void ZMXSleep(uint32_t ms);
void ZMXGetTime(ZMXTimeStruct* out);
// 1 when the file opens for reading, else 0.
int ZMXFileExists(const char* path);
// Reads one line without its line end (LF or CR LF) into buffer (256 bytes), keeping at most 255
// characters and trimming blanks at both ends. 1, or 0 at the end of the file. A last line
// without a line end is returned too.
int ZMXReadLine(FILE* file, char* buffer);
int ZMXGetProfileInt(const char* section, const char* key, int defaultValue, const char* path);
// Copies at most length characters and a terminator into buffer (length + 1 bytes); returns the
// length copied, or 0 with the buffer unchanged when the file does not open.
uint32_t ZMXGetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                             uint32_t length, const char* path);
// 1 on success, 0 on failure; the file is replaced whole or left as it was.
int ZMXWriteProfileString(const char* section, const char* key, const char* value, const char* path);
// The next token of a line; the buffer must hold the rest of the line and a terminator.
uint32_t ZMXParseGetToken(char** cursor, char* buffer);
// Not implemented on this platform: 2.
uint32_t ZMXCopyFile();
uint32_t ZMXGetThreadID();
uint32_t ZMXGetProcessID();
uint32_t ZMXIsFileHandleAvailable();
}
