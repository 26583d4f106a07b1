// The base library's buffer and text helpers.
#pragma once

#include <cstdint>

extern "C" {
// Allocates size bytes (not cleared) into *out; 0 on success, nonzero on failure.
uint32_t ZMXCreateBuffer(void** out, uint32_t size);
void ZMXReleaseBuffer(void* buffer);
// Grows *buffer from currentSize by addedSize bytes, keeping the contents; 0 on success (the
// buffer is unchanged on failure).
uint32_t ZMXResizeBuffer(void** buffer, uint32_t currentSize, uint32_t addedSize);
void* ZMXMemSet(void* buffer, int value, uint32_t length);
void* ZMXMemCpy(void* to, const void* from, uint32_t length);

// Configuration lines read "KEY=value" (blanks around "=" allowed). Nonzero when the line
// carries the key and a non-empty value. The text is cut to 255 characters.
int ParseStringToken(const char* line, const char* key, char* outText);
int ParseNumericToken(const char* line, const char* key, long* outNumber);
char* AllUpper(char* text);
char* LeftTrimString(char* text);
char* RightTrimString(char* text);
// Nonzero when both strings are equal (two nulls are equal).
int ZMXStrCmp(const char* a, const char* b);
}
