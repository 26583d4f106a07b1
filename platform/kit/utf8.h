// UTF-8 texts as a person types them: characters, not bytes, are what limits count and cuts keep
// whole; a byte that starts no valid character stands for the replacement character U+FFFD.
#pragma once

#include <string>
#include <vector>

namespace kitcore {

// The length of the valid character starting at byte `at` (1 to 4), or 0 when none starts there.
size_t Utf8CharLength(const std::string& text, size_t at);
// The characters of the text, each as its bytes; a stray byte becomes U+FFFD.
std::vector<std::string> Utf8Chars(const std::string& text);
// The text with every stray byte replaced by U+FFFD.
std::string Utf8Clean(const std::string& text);
// How many characters the text holds (a stray byte counts as one).
size_t Utf8Count(const std::string& text);
// The bytes of the first `chars` characters.
size_t Utf8Prefix(const std::string& text, size_t chars);
// The byte position moved back to the start of the character it falls in.
size_t Utf8Boundary(const std::string& text, size_t at);

}  // namespace kitcore
