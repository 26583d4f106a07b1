// The wait, the time, the file helpers and the line tokenizer of the OS utility library.
#include "comm/bedrock/zmxos.h"

#include <cctype>
#include <chrono>
#include <cstring>

#include "platform/comm/threadmsg.h"
#include "platform/comm/zmxutil.h"
#include "platform/os/os.h"

// Waits while running posted calls, reads the clock, and turns text files into lines and tokens.
// ZMXReadLine delivers a trimmed line of at most 255 characters, and ZMXParseGetToken then takes
// one token per call from it, moving the caller's cursor, so all parsing state stays with the
// caller. ZMXSleep looks at the deadline only between posted calls, so a long call can stretch the
// wait beyond ms.
extern "C" void ZMXSleep(uint32_t ms) {
    if (ms == 0) return;
    // Sleeps until a posted call or the deadline rather than spinning, running each call as it comes.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        if (threadmsg::DispatchOne()) continue;
        threadmsg::WaitUntil(deadline);
    }
}

extern "C" void ZMXGetTime(ZMXTimeStruct* out) {
    if (!out) return;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // For example, 1234567 milliseconds become 1234 seconds and 567 milliseconds.
    out->ulSeconds = static_cast<uint32_t>(ms / 1000);
    out->ulMilliseconds = static_cast<uint32_t>(ms % 1000);
}

// Tests by opening, so a file that exists but cannot be read counts as absent.
extern "C" int ZMXFileExists(const char* path) {
    if (!path) return 0;
    FILE* file = os::OpenFile(path, "rb");
    if (!file) return 0;
    std::fclose(file);
    return 1;
}

extern "C" int ZMXReadLine(FILE* file, char* buffer) {
    if (!file || !buffer) return 0;
    size_t kept = 0;
    int c = std::fgetc(file);
    // Only an end of file before the first character ends the reading; an empty line returns 1
    // with an empty buffer.
    if (c == EOF) return 0;
    // Characters beyond 255 are read and dropped, so the next call starts at the next line and not
    // in the rest of this one.
    for (; c != EOF && c != '\n'; c = std::fgetc(file))
        if (kept < 255) buffer[kept++] = static_cast<char>(c);
    buffer[kept] = '\0';
    LeftTrimString(buffer);
    RightTrimString(buffer);
    return 1;
}

extern "C" uint32_t ZMXParseGetToken(char** cursor, char* buffer) {
    if (buffer) buffer[0] = '\0';
    if (!cursor || !*cursor || !buffer) return ZMX_TOKEN_END;
    char* p = *cursor;
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    size_t n = 0;
    // Copies what stands between two marks without the marks. A missing closing mark is accepted:
    // "[S" gives S, just as "[S]" does.
    auto copyUntil = [&](char close) {
        ++p;
        while (*p && *p != close) buffer[n++] = *p++;
        if (*p == close) ++p;
    };
    uint32_t type;
    unsigned char first = static_cast<unsigned char>(*p);
    if (first == '\0' || first == ';') {
        // Moving to the terminator drops the note, and further calls keep answering ZMX_TOKEN_END.
        p += std::strlen(p);
        type = ZMX_TOKEN_END;
    } else if (std::isalpha(first)) {
        while (*p && std::isprint(static_cast<unsigned char>(*p)) && *p != '=') buffer[n++] = *p++;
        while (n && buffer[n - 1] == ' ') --n;  // blanks before "=" belong to no word
        // Inner blanks belong to a word, so "not a key" is one token.
        type = ZMX_TOKEN_WORD;
    } else if (first == '"') {
        copyUntil('"');
        type = ZMX_TOKEN_WORD;
    } else if (std::isdigit(first)) {
        while (std::isdigit(static_cast<unsigned char>(*p))) buffer[n++] = *p++;
        // Only the digits are taken: "12ab" gives 12 and leaves the cursor at "ab".
        type = ZMX_TOKEN_NUMBER;
    } else if (first == '(') {
        copyUntil(')');
        type = ZMX_TOKEN_PAREN;
    } else if (first == '[') {
        copyUntil(']');
        type = ZMX_TOKEN_SECTION;
    } else {
        // One character is used up and the buffer stays empty, so the type alone tells what was
        // found.
        ++p;
        type = first == '{' ? ZMX_TOKEN_OPEN_BRACE : first == '}' ? ZMX_TOKEN_CLOSE_BRACE
             : first == '=' ? ZMX_TOKEN_EQUALS : ZMX_TOKEN_OTHER;
    }
    buffer[n] = '\0';
    *cursor = p;
    return type;
}

extern "C" uint32_t ZMXCopyFile() { return 2; }
extern "C" uint32_t ZMXGetThreadID() { return 2; }
extern "C" uint32_t ZMXGetProcessID() { return 2; }
extern "C" uint32_t ZMXIsFileHandleAvailable() { return 2; }
