// One record's line in a list file: the exact bytes written, and what a line reads back as.
#include "annex/annexdesk/tests/arch_fixture.h"

using namespace annexdesk_test;

namespace {

using ArchLines = WorkDir;

// The separator between quoted values. Keeping it in its own string also stops the hex escape from
// swallowing a following character that happens to be a hex digit.
const std::string S = "\xB6";

// Covers a record with no values, one with all eleven, and one with inner quotes and missing
// values. The file must match the expected bytes, and reading it and writing it again must give
// them once more.
TEST_F(ArchLines, ListFileRoundTripsByteForByte) {
    std::vector<std::string> full = {"SUSP|001", "1234", "00000042", "C", "scan one.pdf", "2026-12-01",
                                     "  two blanks  ", "APPR", "DB01", "server!!apps/a.nsf", "NO_ERROR"};
    HlLst* list = List({Record({}), Record(full), Record({"with \"quote\"", "", "00000007"})});
    char* name = ARCH_CreateArchiveFile("RT", ".ark", list);
    ASSERT_NE(name, nullptr);
    // An empty value is still written as a pair of quotes, so this line has eleven pairs and ten
    // separators. The quotes matter because the reader counts adjacent separators as one: without
    // them, later values would move into earlier fields.
    std::string expected = "\"\"";
    for (int i = 1; i < 11; ++i) expected += S + "\"\"";
    expected += "\n\"SUSP|001\"" + S + "\"1234\"" + S + "\"00000042\"" + S + "\"C\"" + S + "\"scan one.pdf\"" + S +
                "\"2026-12-01\"" + S + "\"  two blanks  \"" + S + "\"APPR\"" + S + "\"DB01\"" + S +
                "\"server!!apps/a.nsf\"" + S + "\"NO_ERROR\"\n";
    // Quotes inside a value are written as they are, without escaping, so this value ends in two
    // quotes.
    expected += "\"with \"quote\"\"" + S + "\"\"" + S + "\"00000007\"";
    for (int i = 3; i < 11; ++i) expected += S + "\"\"";
    expected += "\n";
    EXPECT_EQ(Read("RT.ark"), expected);

    // Read back and written again under another name: the same bytes.
    HlLst* back = ARCH_CreateList("RT", ".ark", nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(HlLstGetCount(back), 3);
    EXPECT_EQ(Values(Records(back)[0]), std::vector<std::string>(11, ""));
    EXPECT_EQ(Values(Records(back)[1]), full);
    char* again = ARCH_CreateArchiveFile("RT2", ".ark", back);
    ASSERT_NE(again, nullptr);
    // The third record is not compared by value above; the identical bytes here show that its
    // inner quotes survived the reading.
    EXPECT_EQ(Read("RT2.ark"), expected);
    std::free(name);
    std::free(again);
    HlLstDestroy(list);
    HlLstDestroy(back);
}

// Each case gives one raw line and the eleven values it must yield. Fields the line does not reach
// become empty strings, and even a bare newline gives a record instead of null.
TEST_F(ArchLines, LinesThatAreShortSplitOrLong) {
    struct Case {
        std::string line;
        std::vector<std::string> values;
    };
    std::string longValue(2000, 'x');
    std::vector<std::string> eleven(11, "");
    std::vector<Case> cases = {
        {"\n", eleven},
        {"\"a\"" + S + "\"b\"\n", {"a", "b", "", "", "", "", "", "", "", "", ""}},
        // Adjacent separators count as one, and blanks outside the quotes are dropped.
        {"  \"a\"  " + S + S + "\"b\"\n", {"a", "b", "", "", "", "", "", "", "", "", ""}},
        // A value holding the separator byte splits; the twelfth piece is dropped.
        {"\"x" + S + "y\"" + S + "\"2\"" + S + "\"3\"" + S + "\"4\"" + S + "\"5\"" + S + "\"6\"" + S + "\"7\"" + S +
             "\"8\"" + S + "\"9\"" + S + "\"10\"" + S + "\"11\"\n",
         {"x", "y", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        // A value far beyond its field's capacity is kept whole.
        {"\"" + longValue + "\"" + S + "\"" + longValue + "\"\n", {longValue, longValue, "", "", "", "", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        ArchiveRecord* record = ARCH_ParseOneRecFromFile(c.line.c_str());
        ASSERT_NE(record, nullptr) << c.line;
        EXPECT_EQ(Values(record), c.values) << c.line;
        // These records belong to no list, so each is freed by itself.
        ARCH_FreeRecord(record);
    }
    EXPECT_EQ(ARCH_ParseOneRecFromFile(nullptr), nullptr);
    EXPECT_NE(Read("ERROR.LOG").find("No record data received."), std::string::npos);
}

// The first line is over 3000 bytes long. A reader that took it in fixed pieces would return more
// than two records or cut the value; the second record shows that reading resumes at the right
// place.
TEST_F(ArchLines, LongLinesReadAsOneRecordEach) {
    std::string longValue(3000, 'L');
    HlLst* list = List({Record({longValue, "1", "00000001"}), Record({"short", "2", "00000002"})});
    ASSERT_EQ(ARCH_CreatePurgeFile("long.prg", list, nullptr), 0);
    FILE* file = ARCH_LocateFile("long.prg");
    HlLst* back = ARCH_GetAttchtListFromFile(file, nullptr);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(HlLstGetCount(back), 2);
    EXPECT_EQ(std::string(Records(back)[0]->SUSPENSE_ID), longValue);
    EXPECT_EQ(std::string(Records(back)[1]->OBJECT_ID), "00000002");
    HlLstDestroy(list);
    HlLstDestroy(back);
}

TEST_F(ArchLines, WriteToFileRefusesMissingFileOrRecord) {
    ArchiveRecord* record = Record({"a"});
    EXPECT_EQ(ARCH_WriteToFile(nullptr, record), ARCH_INVALID);
    FILE* file = std::fopen("w.txt", "w");
    EXPECT_EQ(ARCH_WriteToFile(file, nullptr), ARCH_INVALID);
    EXPECT_EQ(ARCH_WriteToFile(file, record), 0);
    // Closing flushes the buffered line, so Read sees it. The file must start with the record's
    // first value, which shows that the refused call before it wrote nothing.
    std::fclose(file);
    EXPECT_EQ(Read("w.txt").substr(0, 4), "\"a\"" + S);
    ARCH_FreeRecord(record);
}

}  // namespace
