// Bounded copies, trims and the 12-hour clock of the mail libraries.
#include "pst/common/psttext.h"

#include <cstring>

#include "platform/os/utf8.h"

namespace pst {

// Text helpers that cut at byte limits without splitting a character, trim blanks, and convert
// hours. The two CopyCut forms share this one, whose out buffer needs maxChars + 1 bytes. At most
// maxChars + 4 bytes of text are examined, so a long input is not scanned to its end.
void CopyCut(char* out, const char* text, size_t maxChars) {
    std::string_view whole = text ? std::string_view(text, strnlen(text, maxChars + 4)) : std::string_view();
    os::Utf8CopyTo(out, maxChars + 1, whole);  // ends on a whole character
}

void CopyCut(char* out, const std::string& text, size_t maxChars) {
    CopyCut(out, text.c_str(), maxChars);
}

std::string Cut(const char* text, size_t maxBytes) {
    if (!text) return {};
    std::string_view whole(text);
    return std::string(whole.substr(0, os::Utf8Fit(whole, std::string_view::npos, maxBytes)));
}

std::string TrimLeadingBlanksNewlinesTrailingBlanks(std::string text) {
    // When nothing but blanks and newlines is left, the search gives npos and the erase empties
    // the string.
    text.erase(0, text.find_first_not_of(" \n"));
    // Newlines count as text here: "\n a \n" becomes "a \n".
    size_t last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

std::string TrimBlanks(std::string text) {
    text.erase(0, text.find_first_not_of(' '));
    return TrimTrailingBlanks(std::move(text));
}

std::string TrimTrailingBlanks(std::string text) {
    size_t last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
    return text;
}

void ToTwelveHourClock(int hour24, int& hour12, int& half) {
    if (hour24 == 0) {
        hour12 = 12;
        half = 1;
    } else if (hour24 == 12) {
        hour12 = 12;
        half = 2;
    } else if (hour24 > 12) {
        // 13 becomes 1 and 23 becomes 11.
        hour12 = hour24 - 12;
        half = 2;
    } else {
        hour12 = hour24;
        half = 1;
    }
}

}  // namespace pst
