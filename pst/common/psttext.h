// Small text and time helpers the mail libraries share: bounded copies into caller buffers, the
// trims the getters apply, and the 12-hour clock of PstDateTime.
#pragma once

#include <string>

namespace pst {

// Copies at most maxChars bytes of text (null reads as empty), ending on a whole character, into
// out and terminates it.
void CopyCut(char* out, const char* text, size_t maxChars);
void CopyCut(char* out, const std::string& text, size_t maxChars);
// The longest start of text (null reads as empty) of at most maxBytes bytes that ends on a whole
// character and a whole grapheme (a letter keeps its marks, a flag its pair, a joined emoji its parts).
std::string Cut(const char* text, size_t maxBytes);

// Removes leading blanks and newlines, and trailing blanks.
std::string TrimLeadingBlanksNewlinesTrailingBlanks(std::string text);
// Removes leading and trailing blanks.
std::string TrimBlanks(std::string text);
// Removes trailing blanks.
std::string TrimTrailingBlanks(std::string text);

// Puts a 24-hour clock hour (0-23) on the 12-hour clock: 0 gives 12 and half 1, 12 gives 12 and
// half 2, 13 to 23 lose 12 with half 2, 1 to 11 stay with half 1.
void ToTwelveHourClock(int hour24, int& hour12, int& half);

}  // namespace pst
