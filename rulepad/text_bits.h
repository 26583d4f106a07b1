// Small text tests and trims the designer's models share: fields arrive space-padded from the host.
#pragma once

#include <strings.h>

#include <string>

namespace rulepad::text {

// text without its trailing spaces.
inline std::string TrimRight(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Whether text is empty or all spaces.
inline bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Whether text is word, case aside.
inline bool Is(const std::string& text, const char* word) { return strcasecmp(text.c_str(), word) == 0; }

}  // namespace rulepad::text
