// The attachments host's header checks: a request whose header is off in any byte that the
// format fixes is answered 0007, and a wrong token 0015; uploads refuse blocks out of order.
#include <gtest/gtest.h>

#include <cstring>

#include "annex/annexqry/wire.h"
#include "platform/pxl/hostcore.h"

namespace {

// Builds request messages and feeds them to a Session, then checks the return codes, the reply
// data and what the Store holds. Request packs a complete header with a token for today's local
// date, and Rc reads the return code from a reply. Each test has its own Store and Session, so
// state passes only between the Handle calls inside one test, and their order matters.
std::string Request(const std::string& code, const std::string& data, const std::string& cont, const std::string& marker,
                    size_t fileSize) {
    AnnexQryTransaction t{};
    annexwire::SetText(t.program, sizeof t.program, "P");
    annexwire::SetText(t.userId, sizeof t.userId, "alice");
    std::string token = annexwire::DayToken("secret", "alice", annexwire::LocalDate());
    std::memcpy(t.token, token.data(), 20);
    annexwire::SetText(t.functionCode, sizeof t.functionCode, code);
    char text[32];
    // The total counts the 88 header bytes too: data "abc" gives "00000091", while the block size
    // below is "000003". The file size is a separate argument, so a test can announce more or less
    // than one block carries.
    std::snprintf(text, sizeof text, "%08zu", 88 + data.size());
    annexwire::SetText(t.totalLength, sizeof t.totalLength, text);
    std::snprintf(text, sizeof text, "%012zu", fileSize);
    annexwire::SetText(t.fileSize, sizeof t.fileSize, text);
    std::snprintf(text, sizeof text, "%06zu", data.size());
    annexwire::SetText(t.blockSize, sizeof t.blockSize, text);
    annexwire::SetText(t.continuation, sizeof t.continuation, cont);
    annexwire::SetText(t.blockMarker, sizeof t.blockMarker, marker);
    annexwire::SetText(t.returnCode, sizeof t.returnCode, "0000");
    return annexwire::Pack(t, data);
}

std::string Rc(const std::string& reply) { return std::string(annexwire::Field(reply, annexwire::kReturnCode)); }

TEST(HostCore, MalformedHeadersAreRefused) {
    pxlhost::Options options;
    // A listed user turns the token check on; the other tests leave the list empty.
    options.users["alice"] = "secret";
    pxlhost::Store store;
    pxlhost::Session session(options, store);
    std::string good = Request("04", "abc", "00", "B", 3);
    struct {
        size_t offset;
        char byte;
    } edits[] = {{16, '1'}, {44, 'x'}, {54, ' '}, {70, '9'}, {73, '1'}, {83, 'F'}, {87, '1'}};
    for (const auto& e : edits) {
        std::string bad = good;
        bad[e.offset] = e.byte;
        EXPECT_EQ(Rc(session.Handle(bad)), "0007") << e.offset;
    }
    EXPECT_EQ(Rc(session.Handle(good.substr(0, 50))), "0007");
    std::string badToken = good;
    // Flipping one bit changes the byte whatever today's token is, so the token cannot match by
    // chance.
    badToken[30] ^= 1;
    EXPECT_EQ(Rc(session.Handle(badToken)), "0015");
    // The same session has refused nine requests by now; accepting the good one shows that
    // refusals leave nothing behind.
    EXPECT_EQ(Rc(session.Handle(good)), "0000");
}

TEST(HostCore, UploadsAssembleInOrderAndDownloadsServeBlocks) {
    pxlhost::Options options;
    pxlhost::Store store;
    pxlhost::Session session(options, store);
    EXPECT_EQ(Rc(session.Handle(Request("04", "b", "02", " ", 3))), "0007");   // a middle block first
    // The first block brings 2 of the 3 announced bytes and the last block the third, so the
    // stored file must be "abc".
    EXPECT_EQ(Rc(session.Handle(Request("04", "ab", "01", "F", 3))), "0000");
    std::string last = session.Handle(Request("04", "c", "99", "L", 3));
    ASSERT_EQ(Rc(last), "0000");
    std::string id(annexwire::Field(last, annexwire::kField1));
    std::shared_ptr<const std::string> stored;
    ASSERT_TRUE(store.Get(id, &stored));
    EXPECT_EQ(*stored, "abc");
    EXPECT_EQ(Rc(session.Handle(Request("04", "abcd", "00", "B", 3))), "0007");   // more than announced
    EXPECT_EQ(Rc(session.Handle(Request("17", "", "", "B", 0))), "0000");
    EXPECT_TRUE(session.Ended());
}

TEST(HostCore, APurgeAnswersEachIdGoneOrNotThere) {
    pxlhost::Options options;
    pxlhost::Store store;
    pxlhost::Session session(options, store);
    std::string kept = store.Put("one", "");
    std::string other = store.Put("two", "");
    // The count "0003" is followed by three ids of eight characters, 28 bytes in all. The store is
    // new and holds too few files for an id of 00000099.
    std::string ids = "0003" + kept + "00000099" + other;
    std::string reply = session.Handle(Request("18", ids, "00", "B", ids.size()));
    ASSERT_EQ(Rc(reply), "0000");
    // Past the 88-byte header the answers keep the order of the ids, and each is as wide as the id
    // it replaces.
    EXPECT_EQ(reply.substr(88), "0003DDDDDDDDE0000017DDDDDDDD");
    std::shared_ptr<const std::string> gone;
    EXPECT_FALSE(store.Get(kept, &gone));
    EXPECT_FALSE(store.Get(other, &gone));
}

}  // namespace
