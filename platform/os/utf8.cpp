// UTF-8 characters and graphemes for text limits, cuts, splits and letter case (see utf8.h).
#include "platform/os/utf8.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

namespace os {

namespace {

// Splits UTF-8 text into characters and graphemes, and builds counting, cutting, padding and case
// mapping on that. Utf8CharLength decides which bytes form a valid character; where it answers 0,
// most walks step one byte and so get through malformed text too. S_Utf8ClusterAt joins characters
// into a grapheme by utf8proc's break rules, and S_Utf8EachCluster walks the graphemes from the
// first byte for the cutting and boundary functions. Positions are byte offsets, while the `chars`
// limits count code points.
constexpr const char* kUtf8Replacement = "\xEF\xBF\xBD";

bool S_Utf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The bytes the character at `at` takes: its length, or 1 for a stray byte.
size_t S_Utf8Step(std::string_view text, size_t at) {
    size_t length = Utf8CharLength(text, at);
    return length ? length : 1;
}

// The code point of the valid character of `length` bytes at `at`.
utf8proc_int32_t S_Utf8Decode(std::string_view text, size_t at, size_t length) {
    utf8proc_int32_t code = -1;
    utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + at), static_cast<utf8proc_ssize_t>(length), &code);
    return code;
}

// One grapheme: its bytes [begin, end) and how many characters it holds.
struct S_Utf8Cluster {
    size_t begin = 0, end = 0, chars = 0;
};

// The grapheme that starts at `at` (a grapheme start): characters are joined while the Unicode
// library finds no break between them; a stray byte stands alone.
S_Utf8Cluster S_Utf8ClusterAt(std::string_view text, size_t at) {
    size_t length = Utf8CharLength(text, at);
    if (!length) return {at, at + 1, 1};
    utf8proc_int32_t previous = S_Utf8Decode(text, at, length);
    // The state carries over from pair to pair, because two neighbours alone do not always settle
    // a break: four regional indicators in a row are two flags, with the break after the second,
    // though each pair looks alike.
    utf8proc_int32_t state = 0;
    S_Utf8Cluster cluster{at, at + length, 1};
    while (cluster.end < text.size()) {
        size_t next = Utf8CharLength(text, cluster.end);
        if (!next) break;
        utf8proc_int32_t code = S_Utf8Decode(text, cluster.end, next);
        if (utf8proc_grapheme_break_stateful(previous, code, &state)) break;
        previous = code;
        cluster.end += next;
        ++cluster.chars;
    }
    return cluster;
}

// Calls `visit` with each grapheme from the start until it answers false.
template <class Visit>
void S_Utf8EachCluster(std::string_view text, Visit visit) {
    for (size_t at = 0; at < text.size();) {
        S_Utf8Cluster cluster = S_Utf8ClusterAt(text, at);
        if (!visit(cluster)) return;
        at = cluster.end;
    }
}

// The text with each valid character mapped by `map`; stray bytes are kept.
template <class Map>
std::string S_Utf8MapChars(std::string_view text, Map map) {
    std::string out;
    // Only a first guess at the size: a mapped character may take more bytes, as ß (2 bytes)
    // becomes ẞ (3 bytes).
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        size_t length = Utf8CharLength(text, at);
        if (!length) {
            out += text[at++];
            continue;
        }
        utf8proc_uint8_t encoded[4];
        utf8proc_ssize_t n = utf8proc_encode_char(map(S_Utf8Decode(text, at, length)), encoded);
        out.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(n));
        at += length;
    }
    return out;
}

}  // namespace

size_t Utf8CharLength(std::string_view text, size_t at) {
    if (at >= text.size()) return 0;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    // A character cut off by the end of the text is refused before its bytes are read: in "Gro"
    // plus C3, `at` is 3 and the length 2, and 5 is past the size of 4.
    if (!length || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if (!S_Utf8Continuation(byte(at + i))) return 0;
    // No overlong forms, surrogates or code points past U+10FFFF.
    unsigned char second = byte(at + 1);
    if (lead == 0xE0 && second < 0xA0) return 0;
    // Example: ED A0 80 would encode the surrogate U+D800, and A0 is above 9F.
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

std::vector<std::string> Utf8Graphemes(std::string_view text) {
    std::vector<std::string> graphemes;
    S_Utf8EachCluster(text, [&](const S_Utf8Cluster& c) {
        graphemes.emplace_back(text.substr(c.begin, c.end - c.begin));
        return true;
    });
    return graphemes;
}

size_t Utf8GraphemeCount(std::string_view text) {
    size_t count = 0;
    S_Utf8EachCluster(text, [&](const S_Utf8Cluster&) { return ++count, true; });
    return count;
}

// Walks from the start of the text, since whether a position lies inside a grapheme depends on
// what comes before it; the cost grows with `at`. In "éé" the graphemes are bytes 0 to 2 and 2 to
// 4: position 3 gives 2, because the second is the first to end past 3.
size_t Utf8Boundary(std::string_view text, size_t at) {
    if (at >= text.size()) return text.size();
    size_t start = 0;
    S_Utf8EachCluster(text, [&](const S_Utf8Cluster& c) {
        if (c.end > at) return start = c.begin, false;
        return true;
    });
    return start;
}

bool Utf8IsBoundary(std::string_view text, size_t at) { return at >= text.size() || Utf8Boundary(text, at) == at; }

size_t Utf8NextGrapheme(std::string_view text, size_t at) {
    if (at >= text.size()) return text.size();
    // S_Utf8ClusterAt expects a grapheme start, so a position inside one is moved back first.
    return S_Utf8ClusterAt(text, Utf8Boundary(text, at)).end;
}

size_t Utf8PrevGrapheme(std::string_view text, size_t at) {
    if (at == 0) return 0;
    // The byte before `at` lies in the grapheme wanted; if `at` is inside a grapheme, that one's
    // own start is returned. For an empty text the subtraction wraps to the largest value, which
    // Utf8Boundary answers with the size, 0.
    return Utf8Boundary(text, std::min(at, text.size()) - 1);
}

size_t Utf8Fit(std::string_view text, size_t chars, size_t bytes) {
    size_t end = 0, used = 0;
    S_Utf8EachCluster(text, [&](const S_Utf8Cluster& c) {
        // Stops at the first grapheme that breaks either limit, even if a shorter one follows, so
        // the result stays a prefix. For "aé€b" with 10 characters and 5 bytes the graphemes end
        // at 1, 3 and 6; 6 is over 5, so the result is 3.
        if (used + c.chars > chars || c.end > bytes) return false;
        used += c.chars;
        end = c.end;
        return true;
    });
    return end;
}

size_t Utf8Prefix(std::string_view text, size_t chars) { return Utf8Fit(text, chars, std::string_view::npos); }

std::string Utf8Cut(std::string_view text, size_t chars, size_t bytes) {
    return std::string(text.substr(0, Utf8Fit(text, chars, bytes)));
}

bool Utf8Fits(std::string_view text, size_t chars, size_t bytes) {
    return text.size() <= bytes && Utf8Count(text) <= chars;
}

size_t Utf8CopyTo(char* buffer, size_t size, std::string_view text) {
    if (!buffer || size == 0) return 0;
    // A character takes at least one byte, so text.size() as the character limit never binds and
    // only the bytes count; one is kept back for the zero.
    size_t n = Utf8Fit(text, text.size(), size - 1);
    text.copy(buffer, n);
    buffer[n] = '\0';
    return n;
}

std::string Utf8PadLeft(std::string_view text, size_t chars) {
    size_t have = Utf8Count(text);
    // Testing have >= chars first also keeps the unsigned subtraction from wrapping.
    return have >= chars ? std::string(text) : std::string(chars - have, ' ') + std::string(text);
}

std::string Utf8PadRight(std::string_view text, size_t chars) {
    size_t have = Utf8Count(text);
    return have >= chars ? std::string(text) : std::string(text) + std::string(chars - have, ' ');
}

std::string Utf8Upper(std::string_view text) { return S_Utf8MapChars(text, utf8proc_toupper); }

std::string Utf8Lower(std::string_view text) { return S_Utf8MapChars(text, utf8proc_tolower); }

std::string Utf8Fold(std::string_view text) {
    // utf8proc_map fails on invalid UTF-8, so stray bytes are replaced first; texts that differ
    // only in which stray byte they hold therefore fold alike.
    std::string clean = Utf8Clean(text);
    utf8proc_uint8_t* folded = nullptr;
    utf8proc_ssize_t n = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(clean.data()), static_cast<utf8proc_ssize_t>(clean.size()),
                                      &folded, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
    // utf8proc_map allocates its result with malloc, so it is released with free.
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(folded, &std::free);
    if (n < 0) return Utf8Lower(clean);
    return std::string(reinterpret_cast<const char*>(folded), static_cast<size_t>(n));
}

int Utf8CompareCaseless(std::string_view a, std::string_view b) { return Utf8Fold(a).compare(Utf8Fold(b)); }

bool Utf8IsBlank(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        size_t length = Utf8CharLength(text, at);
        if (!length) return false;   // a stray byte shows as a replacement mark
        switch (utf8proc_category(S_Utf8Decode(text, at, length))) {
            case UTF8PROC_CATEGORY_ZS: case UTF8PROC_CATEGORY_ZL: case UTF8PROC_CATEGORY_ZP:
            case UTF8PROC_CATEGORY_CC: case UTF8PROC_CATEGORY_CF: break;
            default: return false;
        }
        at += length;
    }
    return true;
}

}  // namespace os
