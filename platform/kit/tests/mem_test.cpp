// Memory, texts, growable strings and dynamic arrays.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

TEST(KitMem, TextHelpers) {
    char buffer[32];
    // The count is a maximum of text characters, with the terminator written after them. A shorter
    // source ends the copy early, as "ab" does with a count of 5.
    EXPECT_STREQ(STR_NCopy(buffer, "abcdef", 3), "abc");
    EXPECT_STREQ(STR_NCopy(buffer, "ab", 5), "ab");
    STR_Copy(buffer, "ab");
    EXPECT_STREQ(STR_Cat(buffer, "cd"), "abcd");
    EXPECT_EQ(STR_Len(nullptr), 0);
    STR_Sprintf(buffer, "%s-%d", "x", 42);
    EXPECT_STREQ(buffer, "x-42");

    // The last column compares only as many characters as the shorter text has: 3 for "Acc" and
    // "account", and none for the empty text, which therefore matches anything.
    struct Case { const char* a; const char* b; bool equal; bool equalNoCase; bool prefixNoCase; } cases[] = {
        {"Win1", "Win1", true, true, true},
        {"win1", "WIN1", false, true, true},
        {"Acc", "account", false, false, true},   // the shorter length decides
        {"abc", "abd", false, false, false},
        {"", "x", false, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(STR_Equal(c.a, c.b) != 0, c.equal) << c.a << " " << c.b;
        EXPECT_EQ(STR_CompareNoCase(c.a, c.b) == 0, c.equalNoCase) << c.a << " " << c.b;
        EXPECT_EQ(STR_NCompareNoCase(c.a, c.b) == 0, c.prefixNoCase) << c.a << " " << c.b;
    }
    EXPECT_EQ(STR_IndexChar("a.b", '.'), 1);
    EXPECT_EQ(STR_IndexChar("ab", '.'), -1);
    // A substring search (an accelerator text inside a menu's choice data); compare answers -1/0/1.
    EXPECT_EQ(STR_Index("Save &S;Print &P", "&P"), 14);
    EXPECT_EQ(STR_Index("Save &S", "&P"), -1);
    // An empty search text is found at the start, not reported as missing.
    EXPECT_EQ(STR_Index("x", ""), 0);
    EXPECT_EQ(STR_Compare("A", "D"), -1);
    EXPECT_EQ(STR_Compare("z", "a"), 1);
    EXPECT_EQ(STR_Compare("same", "same"), 0);
}

TEST(KitMem, NumberScans) {
    // The scans return 1 or 0 for success and give the number through the pointer. Leading blanks
    // are skipped and reading stops at the first character that is no digit, so " -17x" gives -17,
    // while "x" has no number at all.
    long value = 0;
    EXPECT_EQ(STR_ScanLong(" -17x", &value), 1);
    EXPECT_EQ(value, -17);
    EXPECT_EQ(STR_ScanLong("x", &value), 0);
    unsigned long flags = 0;
    EXPECT_EQ(STR_ScanFlags("\"0x82\"", &flags), 1);   // written back quoted
    EXPECT_EQ(flags, 0x82u);
    EXPECT_EQ(STR_ScanFlags("12", &flags), 1);
    EXPECT_EQ(flags, 12u);
    // Seconds count from the start of 1970 with no time zone shift, so the second day is exactly
    // 86400. Month 13 is refused, not carried into the next year.
    int64_t seconds = 0;
    EXPECT_EQ(STR_ToTime("1970-01-02", &seconds), 1);
    EXPECT_EQ(seconds, 86400);
    EXPECT_EQ(STR_ToTime("1970-13-02", &seconds), 0);
}

TEST(KitMem, BlocksAndCopies) {
    char* copy = STR_Dup("halcyon", -1);
    EXPECT_STREQ(copy, "halcyon");
    PTR_Dispose(copy);   // texts of STR_Dup are blocks
    char* part = STR_Dup("halcyon", 3);
    EXPECT_STREQ(part, "hal");
    STR_Dispose(part);
    // The count is in bytes, and this first letter takes two in UTF-8.
    char* whole = STR_Dup("\u00FCber", 1);   // a count inside a character keeps none of it
    EXPECT_STREQ(whole, "");
    STR_Dispose(whole);

    auto* block = static_cast<char*>(PTR_New(4));
    std::memcpy(block, "abcd", 4);
    // The block may move when it grows, so the returned pointer replaces the old one. The four
    // added bytes must read as zero.
    block = static_cast<char*>(PTR_SetSize(block, 8));
    EXPECT_EQ(std::memcmp(block, "abcd\0\0\0\0", 8), 0);
    EXPECT_EQ(PTR_GetSize(block), 8u);

    // A size that cannot be had raises a memory error instead of giving a short block.
    for (size_t bytes : {SIZE_MAX, SIZE_MAX - 8}) {
        // Adding 9 bytes to SIZE_MAX - 8 wraps round to 0, so a size this near the top must be
        // refused before anything is added to it. If nothing is raised, code stays ERR_CODE_NONE
        // and the check below fails.
        for (bool resize : {false, true}) {
            TryFrame frame("ptr");
            int code = ERR_CODE_NONE;
            try {
                if (resize)
                    PTR_SetSize(block, bytes);
                else
                    PTR_New(bytes);
            } catch (const os::NonLocalJump& jump) {
                if (ERR_Catched(&frame, jump)) code = frame.code;
            }
            EXPECT_EQ(code, ERR_CODE_MEMORY) << bytes << (resize ? " resize" : " new");
        }
    }
    EXPECT_EQ(PTR_GetSize(block), 8u);   // a failed resize keeps the block
    PTR_Dispose(block);

    VStr* s = VSTR_NewFromStr("ab");
    VSTR_Cat(s, "c");
    // The copy has its own text: changing s afterwards leaves t at "abc", and each is disposed of
    // separately.
    VStr* t = VSTR_NewCopy(s);
    VSTR_SetStr(s, "z");
    EXPECT_STREQ(VSTR_GetStr(t), "abc");
    EXPECT_EQ(VSTR_GetLen(s), 1);
    VSTR_Dispose(s);
    VSTR_Dispose(t);
}

TEST(KitMem, DynArrayKeepsOrderAndChecksPositions) {
    kit::Reset();
    DynArray* array = ARR_New();
    int values[] = {30, 10, 20};
    // The array keeps the addresses it is given, so the loop variable is a reference: a plain copy
    // would give all three items the address of a loop local.
    for (int& v : values) ARR_InsertSorted(array, &v, [](const void* a, const void* b) {
        return *static_cast<const int*>(a) - *static_cast<const int*>(b);
    });
    ASSERT_EQ(*reinterpret_cast<int32_t*>(array), 3);   // the count is the first word
    EXPECT_EQ(*static_cast<int*>(array->items[ARR_Index(array, 0)]), 10);
    EXPECT_EQ(*static_cast<int*>(ARR_Get(array, 2)), 30);
    ARR_Delete(array, 0);
    EXPECT_EQ(*static_cast<int*>(ARR_Get(array, 0)), 20);
    // After the delete, 20 and 30 are left, so the new slot is position 2 and stays null until
    // filled. One slot is added, not four.
    int at = ARR_Append(array, 4);
    EXPECT_EQ(at, 2);
    EXPECT_EQ(array->items[at], nullptr);

    TryFrame frame("arr");
    bool raised = false;
    try {
        // With three items the last position is 2, so 3 is the first that must raise a range
        // error.
        ARR_Index(array, 3);
    } catch (const os::NonLocalJump& jump) {
        raised = ERR_Catched(&frame, jump) && frame.code == ERR_CODE_RANGE;
    }
    EXPECT_TRUE(raised);

    ARR_DisposeItems(array);
    ARR_Reset(array, 12);
    ARR_Dispose(array);
    kit::Reset();
}

}  // namespace
