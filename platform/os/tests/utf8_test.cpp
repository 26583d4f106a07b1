// Character counts, cuts and fits of UTF-8 texts: a cut never splits a character or a grapheme,
// whatever counts the limit (characters, bytes or both); letter case and blanks for every script.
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

// Texts whose graphemes are more than one character: a cut or a caret step never parts them.
TEST(OsUtf8, CutsAndStepsKeepWholeGraphemes) {
    const std::string e = "e\xCC\x81";                                  // e + combining acute: 2 characters
    const std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";         // DE flag: 2 regional indicators
    const std::string wave = "\xF0\x9F\x91\x8B\xF0\x9F\x8F\xBD";         // waving hand, skin tone
    const std::string family = "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";   // woman ZWJ girl: 3 characters
    const std::string ki = "\xE0\xA4\x95\xE0\xA4\xBF";                   // Devanagari ka with its vowel sign i
    const std::string shalom = "\xD7\xA9\xD7\x81";                      // Hebrew shin with its dot
    struct Case { std::string grapheme; size_t chars; };
    for (const Case& c : {Case{e, 2}, Case{flag, 2}, Case{wave, 2}, Case{family, 3}, Case{ki, 2}, Case{shalom, 2}}) {
        const std::string text = "a" + c.grapheme + "b";
        SCOPED_TRACE(c.grapheme);
        EXPECT_EQ(os::Utf8GraphemeCount(text), 3u);
        EXPECT_EQ(os::Utf8Count(text), c.chars + 2);
        EXPECT_EQ(os::Utf8Prefix(text, c.chars), 1u);                  // one short of the grapheme: left out whole
        EXPECT_EQ(os::Utf8Prefix(text, c.chars + 1), 1 + c.grapheme.size());
        EXPECT_EQ(os::Utf8Fit(text, 99, c.grapheme.size()), 1u);
        EXPECT_EQ(os::Utf8NextGrapheme(text, 1), 1 + c.grapheme.size());
        EXPECT_EQ(os::Utf8PrevGrapheme(text, 1 + c.grapheme.size()), 1u);
        for (size_t inside = 2; inside < 1 + c.grapheme.size(); ++inside) {
            EXPECT_EQ(os::Utf8Boundary(text, inside), 1u) << inside;
            EXPECT_FALSE(os::Utf8IsBoundary(text, inside)) << inside;
        }
        char buffer[3];
        EXPECT_EQ(os::Utf8CopyTo(buffer, sizeof buffer, text), 1u);
    }
    EXPECT_EQ(os::Utf8Graphemes(flag + flag), (std::vector<std::string>{flag, flag}));
}

TEST(OsUtf8, CaseAndBlanksForEveryScript) {
    EXPECT_EQ(os::Utf8Upper("Gr\xC3\xBC\xC3\x9F" "e"), "GR\xC3\x9C\xE1\xBA\x9E" "E");   // Grüße: ß becomes one capital ẞ
    EXPECT_EQ(os::Utf8Upper("\xC3\xA4" "bcd\xC3\xA9" "fgh"), "\xC3\x84" "BCD\xC3\x89" "FGH");
    EXPECT_EQ(os::Utf8Lower("CAF\xC3\x89"), "caf\xC3\xA9");
    EXPECT_TRUE(os::Utf8EqualCaseless("\xC3\x84" "BCD", "\xC3\xA4" "bcd"));
    EXPECT_TRUE(os::Utf8EqualCaseless("CAF\xC3\x89", "cafe\xCC\x81"));                 // composed and decomposed
    EXPECT_FALSE(os::Utf8EqualCaseless("abc", "abd"));
    EXPECT_EQ(os::Utf8Upper("a\xC3"), "A\xC3");                                      // a stray byte stays
    EXPECT_TRUE(os::Utf8IsBlank(""));
    EXPECT_TRUE(os::Utf8IsBlank(" \xE2\x80\x8B\xE2\x80\x8D\xE2\x80\x8F\t"));          // ZWSP, ZWJ, RLM, tab
    EXPECT_FALSE(os::Utf8IsBlank("\xE2\x80\x8B" "a"));
}

TEST(OsUtf8, PaddingCountsCharacters) {
    EXPECT_EQ(os::Utf8PadLeft("\xC3\xA9", 3), "  \xC3\xA9");
    EXPECT_EQ(os::Utf8PadRight("\xC3\xA9", 3), "\xC3\xA9  ");
    EXPECT_EQ(os::Utf8PadLeft("abcd", 3), "abcd");
}

}  // namespace
