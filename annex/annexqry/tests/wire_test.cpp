// The 88-character header: packing blank-fills and cuts each field, unpacking replaces every
// wire field, numbers are read strictly, and the day token depends on password, user and day.
#include <gtest/gtest.h>

#include <cstring>

#include "annex/annexqry/wire.h"

namespace {

// Checks the header functions directly, without a host or a connection. A transaction is filled
// field by field, packed and compared with a literal message, then unpacked again to see what
// survives the trip. The number reader and the day token are tested on fixed inputs, so no result
// depends on the clock.
TEST(Wire, PackPlacesEveryFieldAtItsOffsetBlankFilledAndCut) {
    AnnexQryTransaction t{};
    annexwire::SetText(t.program, sizeof t.program, "PROG");
    annexwire::SetText(t.userId, sizeof t.userId, "ALICE123");
    annexwire::SetText(t.totalLength, sizeof t.totalLength, "00000091");
    // Copied as raw bytes because the token fills its 20 characters without an ending NUL; for the
    // same reason it is read back below with an explicit length.
    std::memcpy(t.token, "ABCDEFGHIJKLMNOPQRST", 20);
    annexwire::SetText(t.functionCode, sizeof t.functionCode, "04");
    annexwire::SetText(t.field1, sizeof t.field1, "1");
    annexwire::SetText(t.fileSize, sizeof t.fileSize, "000000000003");
    annexwire::SetText(t.blockSize, sizeof t.blockSize, "000003");
    annexwire::SetText(t.continuation, sizeof t.continuation, "00");
    annexwire::SetText(t.field3, sizeof t.field3, "");
    annexwire::SetText(t.blockMarker, sizeof t.blockMarker, "B");
    annexwire::SetText(t.returnCode, sizeof t.returnCode, "0000");
    // The path is local to the caller; it is set here to prove that Pack leaves it out.
    annexwire::SetText(t.path, sizeof t.path, "/never/sent");
    std::string message = annexwire::Pack(t, "xyz");
    EXPECT_EQ(message,
              "PROG    ALICE12300000091ABCDEFGHIJKLMNOPQRST041       000000000003000003" "00" "         B0000xyz");
    EXPECT_EQ(message.find("/never"), std::string::npos);

    AnnexQryTransaction back{};
    ASSERT_TRUE(annexwire::Unpack(message, back));
    EXPECT_STREQ(back.program, "PROG    ");   // trailing blanks come back with the field
    EXPECT_STREQ(back.field1, "1       ");
    EXPECT_STREQ(back.field3, "         ");
    EXPECT_EQ(std::string(back.token, 20), "ABCDEFGHIJKLMNOPQRST");
    // One byte short of the 88-byte header must be refused.
    EXPECT_FALSE(annexwire::Unpack(message.substr(0, 87), back));
}

TEST(Wire, NumbersAreDigitsOnly) {
    // Trailing blanks are allowed, as in "01 ", but at least one digit is required, and signs or
    // letters make the whole field invalid.
    struct {
        const char* text;
        bool ok;
        uint64_t value;
    } cases[] = {{"0022", true, 22}, {"99", true, 99}, {"01 ", true, 1}, {"", false, 0}, {"  ", false, 0},
                 {"1a", false, 0}, {"-1", false, 0}, {"+5", false, 0}};
    for (const auto& c : cases) {
        uint64_t value = 0;
        EXPECT_EQ(annexwire::FieldNumber(c.text, &value), c.ok) << c.text;
        // The value is compared only after a successful read; what a failed one leaves there is
        // not tested.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(Wire, DayTokenIsTwentyCharactersAndChangesWithEachInput) {
    std::string token = annexwire::DayToken("secret", "alice", "20261216");
    EXPECT_EQ(token.size(), 20u);
    EXPECT_EQ(token, annexwire::DayToken("secret", "alice", "20261216"));
    // Each of these changes a single character of one input, so an input left out of the token
    // would be noticed.
    EXPECT_NE(token, annexwire::DayToken("secreT", "alice", "20261216"));
    EXPECT_NE(token, annexwire::DayToken("secret", "alicf", "20261216"));
    EXPECT_NE(token, annexwire::DayToken("secret", "alice", "20261217"));
    EXPECT_EQ(token.find("secret"), std::string::npos);
}

}  // namespace
