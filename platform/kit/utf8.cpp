// UTF-8 characters for the kit's text limits, cuts and typing (see utf8.h): the system's one
// implementation lives in platform/os/utf8.h.
#include "platform/kit/utf8.h"

#include "platform/os/utf8.h"

namespace kitcore {

size_t Utf8CharLength(const std::string& text, size_t at) { return os::Utf8CharLength(text, at); }
std::vector<std::string> Utf8Chars(const std::string& text) { return os::Utf8Chars(text); }
std::string Utf8Clean(const std::string& text) { return os::Utf8Clean(text); }
size_t Utf8Count(const std::string& text) { return os::Utf8Count(text); }
size_t Utf8Prefix(const std::string& text, size_t chars) { return os::Utf8Prefix(text, chars); }
size_t Utf8Boundary(const std::string& text, size_t at) { return os::Utf8Boundary(text, at); }

}  // namespace kitcore
