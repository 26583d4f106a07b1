// UTF-8 characters for the kit's text limits, cuts and typing (see utf8.h).
#include "platform/kit/utf8.h"

namespace kitcore {

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";

bool S_Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

size_t Utf8CharLength(const std::string& text, size_t at) {
    if (at >= text.size()) return 0;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (!length || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if (!S_Continuation(byte(at + i))) return 0;
    // No overlong forms, surrogates or code points past U+10FFFF.
    unsigned char second = byte(at + 1);
    if (lead == 0xE0 && second < 0xA0) return 0;
    if (lead == 0xED && second > 0x9F) return 0;
    if (lead == 0xF0 && second < 0x90) return 0;
    if (lead == 0xF4 && second > 0x8F) return 0;
    return length;
}

std::vector<std::string> Utf8Chars(const std::string& text) {
    std::vector<std::string> chars;
    for (size_t at = 0; at < text.size();) {
        size_t length = Utf8CharLength(text, at);
        chars.push_back(length ? text.substr(at, length) : kReplacement);
        at += length ? length : 1;
    }
    return chars;
}

std::string Utf8Clean(const std::string& text) {
    std::string out;
    for (const std::string& c : Utf8Chars(text)) out += c;
    return out;
}

size_t Utf8Count(const std::string& text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); ++count) {
        size_t length = Utf8CharLength(text, at);
        at += length ? length : 1;
    }
    return count;
}

size_t Utf8Prefix(const std::string& text, size_t chars) {
    size_t at = 0;
    for (; at < text.size() && chars > 0; --chars) {
        size_t length = Utf8CharLength(text, at);
        at += length ? length : 1;
    }
    return at;
}

size_t Utf8Boundary(const std::string& text, size_t at) {
    if (at >= text.size()) return text.size();
    // Back over continuation bytes only while they belong to a valid character started before.
    for (size_t back = 1; back <= 3 && back <= at; ++back) {
        if (!S_Continuation(static_cast<unsigned char>(text[at - back + 1]))) break;
        size_t length = Utf8CharLength(text, at - back);
        if (length > back) return at - back;
    }
    return at;
}

}  // namespace kitcore
