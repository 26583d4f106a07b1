// UTF-8 texts counted in characters and cut between graphemes. A limit counts characters (code
// points, as the host and the files store them); a cut, a split or a fit into a byte-counted field
// ends between two graphemes (what a reader sees as one character: a letter and its accents, a
// flag, an emoji with its modifiers), so no cut ever parts a letter from its mark. Grapheme
// boundaries, case mapping and caseless comparison come from the Unicode library (utf8proc); no
// break table is written here. A byte that starts no valid character counts as one character and
// one grapheme (shown as U+FFFD where a text is cleaned).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace os {

// The length of the valid character starting at byte `at` (1 to 4), or 0 when none starts there.
size_t Utf8CharLength(std::string_view text, size_t at);
// The characters of the text, each as its bytes; a stray byte becomes U+FFFD.
std::vector<std::string> Utf8Chars(std::string_view text);
// The text with every stray byte replaced by U+FFFD.
std::string Utf8Clean(std::string_view text);
// How many characters (code points) the text holds (a stray byte counts as one).
size_t Utf8Count(std::string_view text);

// Graphemes. Byte positions in and out; a position past the end counts as the end.
// The graphemes of the text, each as its bytes.
std::vector<std::string> Utf8Graphemes(std::string_view text);
// How many graphemes the text holds.
size_t Utf8GraphemeCount(std::string_view text);
// The byte position moved back to the start of the grapheme it falls in.
size_t Utf8Boundary(std::string_view text, size_t at);
// Whether a cut at `at` falls between two graphemes (0 and the end always do).
bool Utf8IsBoundary(std::string_view text, size_t at);
// The start of the grapheme after the one at `at` (the end at the last one).
size_t Utf8NextGrapheme(std::string_view text, size_t at);
// The start of the grapheme before `at` (0 at the first one).
size_t Utf8PrevGrapheme(std::string_view text, size_t at);

// Cuts: each keeps whole graphemes, so the limit may be met with fewer characters.
// The bytes of the longest prefix of whole graphemes of at most `chars` characters.
size_t Utf8Prefix(std::string_view text, size_t chars);
// The bytes of the longest prefix of whole graphemes of at most `chars` characters that also fits
// in `bytes` bytes: where a field counts both (a host field of so many characters in a buffer of
// so many bytes).
size_t Utf8Fit(std::string_view text, size_t chars, size_t bytes);
// The text cut to at most `chars` characters and `bytes` bytes, between graphemes.
std::string Utf8Cut(std::string_view text, size_t chars, size_t bytes = std::string_view::npos);
// Whether the whole text fits in `chars` characters and `bytes` bytes.
bool Utf8Fits(std::string_view text, size_t chars, size_t bytes = std::string_view::npos);
// Copies into a buffer of `size` bytes the longest whole-grapheme prefix of the text that fits
// with its terminating zero; the bytes copied.
size_t Utf8CopyTo(char* buffer, size_t size, std::string_view text);

// The text padded on the left (on the right) with blanks to `chars` characters (unchanged when it
// has as many).
std::string Utf8PadLeft(std::string_view text, size_t chars);
std::string Utf8PadRight(std::string_view text, size_t chars);

// Letter case, for every script's letters. Upper and lower casing map each character to one
// (Unicode's simple mapping: "é" becomes "É", "ß" the one capital "ẞ"), so a text keeps its length in
// characters; stray bytes stay as they are.
std::string Utf8Upper(std::string_view text);
std::string Utf8Lower(std::string_view text);
// The text folded for caseless comparison (case folded and composed: "É" and "e" with a combining
// acute fold alike).
std::string Utf8Fold(std::string_view text);
// Caseless comparison of two texts by their folded forms: <0, 0 or >0.
int Utf8CompareCaseless(std::string_view a, std::string_view b);
inline bool Utf8EqualCaseless(std::string_view a, std::string_view b) { return Utf8CompareCaseless(a, b) == 0; }

// Whether the text shows nothing to a reader: empty, or only blanks, line breaks, controls and
// zero-width or format characters (a zero-width space, a joiner, a direction mark).
bool Utf8IsBlank(std::string_view text);

}  // namespace os
