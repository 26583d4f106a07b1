// Character counts, cuts and fits of UTF-8 texts: a cut never splits a character, whatever
// counts the limit (characters, bytes or both).
#include <gtest/gtest.h>

#include "platform/os/utf8.h"

namespace {

TEST(OsUtf8, FitKeepsWholeCharactersWithinBothLimits) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC" "b";   // "aé€b": 4 characters, 7 bytes
    struct Case { size_t chars, bytes, want; };
    for (Case c : {Case{10, std::string::npos, 7}, Case{2, std::string::npos, 3}, Case{10, 2, 1}, Case{10, 5, 3},
                   Case{10, 6, 6}, Case{3, 6, 6}, Case{0, 7, 0}}) {
        SCOPED_TRACE(std::to_string(c.chars) + " characters, " + std::to_string(c.bytes) + " bytes");
        EXPECT_EQ(os::Utf8Fit(text, c.chars, c.bytes), c.want);
    }
    EXPECT_EQ(os::Utf8Cut(text, 2), "a\xC3\xA9");
    char buffer[6];
    EXPECT_EQ(os::Utf8CopyTo(buffer, sizeof buffer, text), 3u);   // "€" needs 3 of the 2 bytes left
    EXPECT_STREQ(buffer, "a\xC3\xA9");
    EXPECT_EQ(os::Utf8Count(text), 4u);
}

TEST(OsUtf8, StrayBytesCountAsOneCharacterAndCutsFallBetweenCharacters) {
    const std::string broken = "Gro\xC3";   // a lead byte with nothing after it
    EXPECT_EQ(os::Utf8Count(broken), 4u);
    EXPECT_EQ(os::Utf8Clean(broken), "Gro\xEF\xBF\xBD");
    const std::string text = "\xC3\xA9\xC3\xA9";
    EXPECT_EQ(os::Utf8Boundary(text, 3), 2u);
    EXPECT_EQ(os::Utf8Boundary(text, 2), 2u);
    EXPECT_EQ(os::Utf8Prefix(text, 1), 2u);
}

TEST(OsUtf8, PaddingCountsCharacters) {
    EXPECT_EQ(os::Utf8PadLeft("\xC3\xA9", 3), "  \xC3\xA9");
    EXPECT_EQ(os::Utf8PadRight("\xC3\xA9", 3), "\xC3\xA9  ");
    EXPECT_EQ(os::Utf8PadLeft("abcd", 3), "abcd");
}

}  // namespace
