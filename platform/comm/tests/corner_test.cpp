// The base library stand-in: error records, the list walk, buffers and configuration lines.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

#include "platform/comm/zmxerror.h"
#include "platform/comm/zmxlist.h"
#include "platform/comm/zmxutil.h"

namespace {

// The arguments are filled in printf style. The text "100% literal" goes in as an argument, so its
// percent sign must come out unchanged rather than be read as a format.
TEST(Corner, ErrorClassFormatsIntoTheCallersRecord) {
    ZMXErrorStruct record{};
    ZMXErrorClass errors(&record);
    EXPECT_EQ(errors.setPrimaryError(2100, "The key (%s) was not found in the INI File : (%s)!", "K", "f.ini"), 2100u);
    EXPECT_STREQ(record.szPrimaryMsg, "The key (K) was not found in the INI File : (f.ini)!");
    EXPECT_EQ(errors.setSecondaryError(7, "%s", "100% literal"), 7u);
    EXPECT_STREQ(errors.getSecondaryErrorMsg(), "100% literal");
    std::ostringstream dump;
    errors.displayLastError(dump);
    EXPECT_NE(dump.str().find("2100"), std::string::npos);
    errors.resetErrorStruct();
    EXPECT_EQ(record.ulPrimaryCode, 0u);
    ZMXErrorClass detached(nullptr);  // no record given: the object keeps its own
    EXPECT_EQ(detached.setPrimaryError(5, "x"), 5u);
    EXPECT_EQ(detached.getPrimaryError(), 5u);
}

// get(0) starts the walk and get(1) continues it. Removing a and then b while each is the current
// item must neither skip the next item nor end the walk early.
TEST(Corner, ListWalkSurvivesRemovingTheCurrentItem) {
    int a = 1, b = 2, c = 3;
    ZMXList list;
    list.add(&a, 1);
    list.add(&b, 1);
    list.add(&c, 1);
    std::vector<int> seen;
    for (void* item = list.get(0); item; item = list.get(1)) {
        seen.push_back(*static_cast<int*>(item));
        if (item == &a || item == &b) list.remove(item);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.count(), 1u);
    // c is the one item left, so locking it makes the walk find nothing until it is unlocked.
    list.lock(&c);
    EXPECT_EQ(list.get(0), nullptr);
    list.unlock(&c);
    EXPECT_EQ(list.get(0), &c);
}

TEST(Corner, BuffersAndLines) {
    void* buffer = nullptr;
    ASSERT_EQ(ZMXCreateBuffer(&buffer, 4), 0u);
    std::memcpy(buffer, "abcd", 4);
    // Grows the buffer by 4 to 8 bytes: the old 4 must be kept and the new 4 must be zero.
    ASSERT_EQ(ZMXResizeBuffer(&buffer, 4, 4), 0u);
    EXPECT_EQ(std::memcmp(buffer, "abcd\0\0\0\0", 8), 0);
    ZMXReleaseBuffer(buffer);
    char text[256];
    long number = 0;
    EXPECT_TRUE(ParseStringToken("PIPE_PROTOCOL = PIPE_WIN31_WINSOCK_PROTOCOL", "PIPE_PROTOCOL", text));
    EXPECT_STREQ(text, "PIPE_WIN31_WINSOCK_PROTOCOL");
    // A key with nothing after the equals sign counts as not found, as does a line with another
    // key.
    EXPECT_FALSE(ParseStringToken("PIPE_PROTOCOL=", "PIPE_PROTOCOL", text));
    EXPECT_FALSE(ParseStringToken("SERVER_PORT=1", "PIPE_PROTOCOL", text));
    EXPECT_TRUE(ParseNumericToken("SERVER_PORT=5001", "SERVER_PORT", &number));
    EXPECT_EQ(number, 5001);
    // One trailing letter spoils the whole number; the leading 50 is not accepted on its own.
    EXPECT_FALSE(ParseNumericToken("SERVER_PORT=50x", "SERVER_PORT", &number));
    // True means equal, the reverse of strcmp's 0, and case matters.
    EXPECT_TRUE(ZMXStrCmp("a", "a"));
    EXPECT_FALSE(ZMXStrCmp("a", "A"));
}

}  // namespace
