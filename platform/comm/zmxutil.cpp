// The base library's buffer and text helpers.
#include "platform/comm/zmxutil.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Offers C-linkage helpers for raw buffers, "KEY=value" lines and in-place text edits. Buffers
// come from the malloc family, so those made here are resized and released by the functions beside
// it. Result conventions differ: the buffer functions that return a status give 0 for success,
// while the parsing and comparing functions give nonzero for a match.
extern "C" uint32_t ZMXCreateBuffer(void** out, uint32_t size) {
    if (!out) return 1;
    *out = std::malloc(size ? size : 1);
    // A size of 0 was requested as one byte, so null here can only mean failure.
    return *out ? 0 : 1;
}

extern "C" void ZMXReleaseBuffer(void* buffer) { std::free(buffer); }

extern "C" uint32_t ZMXResizeBuffer(void** buffer, uint32_t currentSize, uint32_t addedSize) {
    if (!buffer) return 1;
    // Added in 64 bits so overflow shows: 0xFFFFFFF0 plus 0x20 gives 0x100000010 and is refused
    // instead of wrapping to 0x10.
    uint64_t newSize = uint64_t{currentSize} + addedSize;
    if (newSize > 0xFFFFFFFFu) return 1;
    // The result goes to a separate variable because a failed realloc leaves the old block alive,
    // still owned through *buffer.
    void* grown = std::realloc(*buffer, newSize ? newSize : 1);
    if (!grown) return 1;
    // Only the added tail is cleared, so currentSize must be the block's true size.
    if (addedSize) std::memset(static_cast<char*>(grown) + currentSize, 0, addedSize);
    *buffer = grown;
    return 0;
}

extern "C" void* ZMXMemSet(void* buffer, int value, uint32_t length) { return std::memset(buffer, value, length); }

// memmove permits the two ranges to overlap.
extern "C" void* ZMXMemCpy(void* to, const void* from, uint32_t length) { return std::memmove(to, from, length); }

// The value of "KEY=value" on the line, or false when the line does not carry the key.
static bool S_ValueOf(const char* line, const char* key, std::string& value) {
    if (!line || !key) return false;
    std::string text = line;
    size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    size_t keyLength = std::strlen(key);
    if (text.compare(start, keyLength, key) != 0) return false;
    size_t pos = text.find_first_not_of(" \t", start + keyLength);
    // Requiring "=" next rejects longer names: key "PORT" does not match "PORTS=1". From "PORT =
    // 80\r\n" the trimming below leaves "80".
    if (pos == std::string::npos || text[pos] != '=') return false;
    value = text.substr(pos + 1);
    size_t first = value.find_first_not_of(" \t");
    size_t last = value.find_last_not_of(" \t\r\n");
    value = (first == std::string::npos) ? std::string() : value.substr(first, last - first + 1);
    return !value.empty();
}

extern "C" int ParseStringToken(const char* line, const char* key, char* outText) {
    std::string value;
    if (!S_ValueOf(line, key, value)) return 0;
    // outText needs room for 256 bytes; null merely tests for the key.
    if (outText) std::snprintf(outText, 256, "%s", value.c_str());
    return 1;
}

extern "C" int ParseNumericToken(const char* line, const char* key, long* outNumber) {
    std::string value;
    if (!S_ValueOf(line, key, value)) return 0;
    char* end = nullptr;
    long number = std::strtol(value.c_str(), &end, 10);
    // The whole value must be a decimal number: "80x" is refused, and "010" reads as 10.
    if (end == value.c_str() || *end != '\0') return 0;
    if (outNumber) *outNumber = number;
    return 1;
}

extern "C" char* AllUpper(char* text) {
    if (text)
        for (char* p = text; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return text;
}

extern "C" char* LeftTrimString(char* text) {
    if (!text) return text;
    size_t skip = 0;
    while (text[skip] && std::isspace(static_cast<unsigned char>(text[skip]))) ++skip;
    // Source and target overlap, hence memmove; the extra byte brings the terminator along. For "
    // ab", three bytes move down by two.
    if (skip) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
    return text;
}

extern "C" char* RightTrimString(char* text) {
    if (!text) return text;
    size_t length = std::strlen(text);
    while (length && std::isspace(static_cast<unsigned char>(text[length - 1]))) text[--length] = '\0';
    return text;
}

extern "C" int ZMXStrCmp(const char* a, const char* b) {
    // With a null involved, the pointers are equal only if both are null.
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}
