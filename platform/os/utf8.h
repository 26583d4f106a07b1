// UTF-8 texts counted in characters: limits count characters, and a cut, a split or a fit into a
// byte-counted field ends on a whole character. A byte that starts no valid character counts as
// one character (shown as U+FFFD where a text is cleaned).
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
// How many characters the text holds (a stray byte counts as one).
size_t Utf8Count(std::string_view text);
// The bytes of the first `chars` characters.
size_t Utf8Prefix(std::string_view text, size_t chars);
// The byte position moved back to the start of the character it falls in.
size_t Utf8Boundary(std::string_view text, size_t at);
// The bytes of the longest prefix of at most `chars` characters that also fits in `bytes` bytes:
// where a field counts both (a host field of so many characters in a buffer of so many bytes).
size_t Utf8Fit(std::string_view text, size_t chars, size_t bytes);
// The text cut to at most `chars` characters and `bytes` bytes, on a character.
std::string Utf8Cut(std::string_view text, size_t chars, size_t bytes = std::string_view::npos);
// Copies into a buffer of `size` bytes the longest whole-character prefix of the text that fits
// with its terminating zero; the bytes copied.
size_t Utf8CopyTo(char* buffer, size_t size, std::string_view text);
// The text padded on the left (on the right) with blanks to `chars` characters (unchanged when it
// has as many).
std::string Utf8PadLeft(std::string_view text, size_t chars);
std::string Utf8PadRight(std::string_view text, size_t chars);

}  // namespace os
