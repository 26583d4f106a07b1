// UTF-8 characters for text limits, cuts and splits (see utf8.h).
#include "platform/os/utf8.h"

namespace os {

namespace {

constexpr const char* kUtf8Replacement = "\xEF\xBF\xBD";

bool S_Utf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The bytes the character at `at` takes: its length, or 1 for a stray byte.
size_t S_Utf8Step(std::string_view text, size_t at) {
    size_t length = Utf8CharLength(text, at);
    return length ? length : 1;
}

}  // namespace

size_t Utf8CharLength(std::string_view text, size_t at) {
    if (at >= text.size()) return 0;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (!length || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if (!S_Utf8Continuation(byte(at + i))) return 0;
    // No overlong forms, surrogates or code points past U+10FFFF.
    unsigned char second = byte(at + 1);
    if (lead == 0xE0 && second < 0xA0) return 0;
    if (lead == 0xED && second > 0x9F) return 0;
    if (lead == 0xF0 && second < 0x90) return 0;
    if (lead == 0xF4 && second > 0x8F) return 0;
    return length;
}

std::vector<std::string> Utf8Chars(std::string_view text) {
    std::vector<std::string> chars;
    for (size_t at = 0; at < text.size();) {
        size_t length = Utf8CharLength(text, at);
        chars.push_back(length ? std::string(text.substr(at, length)) : kUtf8Replacement);
        at += length ? length : 1;
    }
    return chars;
}

std::string Utf8Clean(std::string_view text) {
    std::string out;
    for (const std::string& c : Utf8Chars(text)) out += c;
    return out;
}

size_t Utf8Count(std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); ++count) at += S_Utf8Step(text, at);
    return count;
}

size_t Utf8Prefix(std::string_view text, size_t chars) {
    size_t at = 0;
    for (; at < text.size() && chars > 0; --chars) at += S_Utf8Step(text, at);
    return at;
}

size_t Utf8Boundary(std::string_view text, size_t at) {
    if (at >= text.size()) return text.size();
    // Back over continuation bytes only while they belong to a valid character started before.
    for (size_t back = 1; back <= 3 && back <= at; ++back) {
        if (!S_Utf8Continuation(static_cast<unsigned char>(text[at - back + 1]))) break;
        size_t length = Utf8CharLength(text, at - back);
        if (length > back) return at - back;
    }
    return at;
}

size_t Utf8Fit(std::string_view text, size_t chars, size_t bytes) {
    size_t at = 0;
    for (; at < text.size() && chars > 0; --chars) {
        size_t step = S_Utf8Step(text, at);
        if (at + step > bytes) break;
        at += step;
    }
    return at;
}

std::string Utf8Cut(std::string_view text, size_t chars, size_t bytes) {
    return std::string(text.substr(0, Utf8Fit(text, chars, bytes)));
}

size_t Utf8CopyTo(char* buffer, size_t size, std::string_view text) {
    if (!buffer || size == 0) return 0;
    size_t n = Utf8Fit(text, text.size(), size - 1);
    text.copy(buffer, n);
    buffer[n] = '\0';
    return n;
}

std::string Utf8PadLeft(std::string_view text, size_t chars) {
    size_t have = Utf8Count(text);
    return have >= chars ? std::string(text) : std::string(chars - have, ' ') + std::string(text);
}

std::string Utf8PadRight(std::string_view text, size_t chars) {
    size_t have = Utf8Count(text);
    return have >= chars ? std::string(text) : std::string(text) + std::string(chars - have, ' ');
}

}  // namespace os
