// The abstract pipe: its generic peek buffer, protocol names and dump; the frame reading of the
// TCP/IP pipe over a scripted partner.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "comm/ducts/tests/fakepipe.h"

namespace {

// A unit of 0 selects the default of 1024 bytes. A peek of 1500 needs two units, 2048 bytes, and
// one of 3000 needs three, 3072.
TEST(AbstractPipe, PeekBufferGrowsInWholeUnitsAndServesReads) {
    ZMXErrorStruct error{};
    std::string bytes(4000, '\0');
    // The pattern repeats only every 256 bytes, and 1500 is no multiple of that, so bytes put at
    // the wrong place after the buffer grows would show.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    ScriptedPipe pipe(&error, 0, bytes);
    char out[4000];
    uint32_t count = 0;
    EXPECT_EQ(pipe.peekPipe(out, 1500, &count), 0u);
    EXPECT_EQ(pipe.getPeekBufferMemorySize(), 2048u);
    EXPECT_EQ(std::string(out, 1500), bytes.substr(0, 1500));
    // The script already stands at 1500, so the peek must fetch just the missing 1500 bytes and
    // append them; the answer still begins with the first byte of the stream.
    EXPECT_EQ(pipe.peekPipe(out, 3000, &count), 0u);
    EXPECT_EQ(pipe.getPeekBufferMemorySize(), 3072u);
    EXPECT_EQ(std::string(out, 3000), bytes.substr(0, 3000));
    int reads = pipe.reads;
    EXPECT_EQ(pipe.peekPipe(out, 100, &count), 0u);  // fully buffered: the transport is not asked
    EXPECT_EQ(pipe.reads, reads);
    // The refusal comes before any copying, which matters here as out holds only 4000 bytes.
    EXPECT_EQ(pipe.readFromPeekBuffer(out, 5000), 0u);  // more than buffered: nothing changes
    EXPECT_EQ(pipe.getPeekBufferLength(), 3000u);
    EXPECT_EQ(pipe.readPipe(out, 1000, &count), 0u);  // a read empties the buffer from the front
    EXPECT_EQ(std::string(out, 1000), bytes.substr(0, 1000));
    EXPECT_EQ(pipe.getPeekBufferLength(), 2000u);
}

// A first peek may be larger than one unit: with units of 100, a peek of 500 gets five at once.
TEST(AbstractPipe, SmallGrowthUnitStillHoldsTheFirstPeek) {
    ZMXErrorStruct error{};
    ScriptedPipe pipe(&error, 100, std::string(600, 'p'));
    char out[500];
    uint32_t count = 0;
    EXPECT_EQ(pipe.peekPipe(out, 500, &count), 0u);
    EXPECT_EQ(count, 500u);
    EXPECT_EQ(pipe.getPeekBufferMemorySize(), 500u);
}

TEST(AbstractPipe, NamesDumpAndUnconfiguredPeek) {
    ZMXErrorStruct error{};
    ScriptedPipe pipe(&error, 0, "");
    // Names are matched with their exact case, so the lower-case spelling gives 0, the same answer
    // as for an unknown name.
    struct Case { const char* name; uint32_t code; } cases[] = {
        {"PIPE_WIN31_WINSOCK_PROTOCOL", 8}, {"PIPE_WIN31_LWG_WINSOCK_PROTOCOL", 9}, {"PIPE_WIN31_ASYNC_PROTOCOL", 7},
        {"PIPE_WIN31_WINCPIC_PROTOCOL", 10}, {"PIPE_WIN31_HOSTX_PROTOCOL", 13}, {"pipe_win31_winsock_protocol", 0},
        {"UNKNOWN", 0}};
    for (const Case& c : cases) EXPECT_EQ(pipe.convertStrToProtocol(c.name), c.code) << c.name;
    std::ostringstream dump;
    pipe.display(dump);
    std::string text = dump.str();
    // The dump is compared line by line with its padding and line end, so a change in the column
    // layout fails here. A unit of 0 is shown as the default of 1024.
    EXPECT_NE(text.find("mboolIsPipeOpened              : FALSE\n"), std::string::npos);
    EXPECT_NE(text.find("mulPipeMode                    : Invalid Mode!\n"), std::string::npos);
    EXPECT_NE(text.find("mpszPeekBuffer                 : NULL\n"), std::string::npos);
    EXPECT_NE(text.find("mulDefaultPeekBufferMemorySize : 1024\n"), std::string::npos);
}

// Takes an explicit length because the read buffers have no terminator and the frames contain zero
// bytes.
std::string Bytes(const char* text, size_t n) { return std::string(text, n); }

TEST(TcpipPipe, ReadsOnlyWhatIsAskedAndKeepsTheNextMessage) {
    std::string stream = "AAAAAAAAAABBBBBBBBBB";
    ZMXErrorStruct error{};
    // The chunk of 64 is larger than the whole stream, so only the length asked for can keep the
    // first read from taking bytes of the second message.
    ScriptedTcpipPipe pipe(&error, reinterpret_cast<const uint8_t*>(stream.data()), stream.size(), 64);
    char out[32];
    uint32_t count = 0;
    EXPECT_EQ(pipe.readPipe(out, 10, &count), 0u);
    EXPECT_EQ(Bytes(out, 10), "AAAAAAAAAA");
    // The code reports the closed partner, yet the count and the buffer still deliver what came
    // before the end, so a caller must look at the count even on 3018.
    EXPECT_EQ(pipe.readPipe(out, 15, &count), 3018u);  // 10 left, then the partner is gone
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(Bytes(out, 10), "BBBBBBBBBB");
}

TEST(TcpipPipe, ListenerErrorReplyIsKeptInTheProfile) {
    // The marker takes 12 characters, then come a blank, two digits of code, a blank and the
    // message: 12 + 1 + 2 + 1 + 14 makes the 30 asked for in the first case. Code 00 is stored as
    // well but lets the read succeed. Eleven characters are one short of the marker and pass as
    // ordinary data.
    struct Case { std::string reply; uint32_t asked; uint32_t rc; const char* code; const char* message; } cases[] = {
        {"TCPIPCICSERR 08 Not authorised", 30, 3043, "08", "Not authorised"},
        {"TCPIPCICSERR 00 fine", 20, 0, "00", "fine"},
        {"TCPIPCICSER", 11, 0, nullptr, nullptr},
        {"TCPIPCICSERR", 12, 3043, nullptr, nullptr},  // too short to carry a code: refused
    };
    for (const Case& c : cases) {
        ZMXErrorStruct error{};
        // Each case has its own profile, or a code stored by an earlier case would be found by a
        // later one.
        _ProfileRec* profile = nullptr;
        ProfCreateProfile(&profile);
        ScriptedTcpipPipe pipe(&error, reinterpret_cast<const uint8_t*>(c.reply.data()), c.reply.size(), 64);
        pipe.setProfileHandle(profile);
        char out[64];
        uint32_t count = 0;
        EXPECT_EQ(pipe.readPipe(out, c.asked, &count), c.rc) << c.reply;
        char* value = nullptr;
        if (c.code) {
            ASSERT_EQ(ProfGetVarValue(profile, "ZEPH_ERROR", "ErrorCode", &value), 1) << c.reply;
            EXPECT_STREQ(value, c.code);
            ASSERT_EQ(ProfGetVarValue(profile, "ZEPH_ERROR", "ErrorMsg", &value), 1);
            EXPECT_STREQ(value, c.message);
        } else {
            // Answer 12 means that the variable does not exist: neither ordinary data nor a reply
            // without a code may leave an entry.
            EXPECT_EQ(ProfGetVarValue(profile, "ZEPH_ERROR", "ErrorCode", &value), 12) << c.reply;
        }
        ProfDestroyProfile(&profile);
    }
}

TEST(TcpipPipe, ImsRequestFrame) {
    ZMXErrorStruct error{};
    // The pipe has nothing to receive, since building a request only writes into the caller's
    // frame.
    ScriptedTcpipPipe pipe(&error, nullptr, 0, 1);
    std::strcpy(pipe.mPipeInfo.szImsTranId, "TRANSAC");
    char frame[64];
    // Two bytes of length, two zero bytes, 8 characters of "*TRNREQ*" and the transaction name
    // filled with a blank to 8 make 20. The length counts itself and stands high byte first,
    // 0x0014.
    ASSERT_EQ(pipe.buildImsRequest(frame, sizeof frame), 20u);
    EXPECT_EQ(Bytes(frame, 20), Bytes("\x00\x14\x00\x00*TRNREQ*TRANSAC ", 20));
    pipe.mPipeInfo.pszImsData = "MORE";
    // The optional data follows the name without a separator, and the length grows by its four
    // bytes to 24, or 0x0018.
    ASSERT_EQ(pipe.buildImsRequest(frame, sizeof frame), 24u);
    EXPECT_EQ(Bytes(frame, 24), Bytes("\x00\x18\x00\x00*TRNREQ*TRANSAC MORE", 24));
}

}  // namespace

#include "comm/ducts/zmxasynccommpipe.h"
#include "platform/os/os.h"

namespace {

TEST(AsyncFacade, RefusesWhatHasNoAsynchronousTransport) {
    ZMXErrorStruct error{};
    ZMXAsyncCommPipe pipe(&error, 0, 1024);
    EXPECT_EQ(pipe.registerCallBack(nullptr), 3005u);  // no transport before a configuration
    EXPECT_EQ(pipe.registerUserData(&error), 3005u);
    std::string path = os::JoinPath(os::MakeTempDirectory("ducts"), "pipe.cfg");
    os::WriteWholeFile(path, "PIPE_PROTOCOL=PIPE_WIN31_WINSOCK_PROTOCOL\n");
    // The section's protocol is valid in itself, but this facade accepts only one with an
    // asynchronous transport, so it is refused with the same 3001 as the unknown 14 below.
    EXPECT_EQ(pipe.configurePipe(path.c_str()), 3001u);
    EXPECT_EQ(pipe.setPipeProtocol(14), 3001u);
    EXPECT_EQ(pipe.setPipeProtocol(7), 0u);
    EXPECT_EQ(pipe.getCommProtocol(), 7u);
    TCPIPPipeInfo info{};
    info.ulProtocol = 8;
    // A fresh pipe is needed because the first one has accepted protocol 7 by now. After its
    // refused record, opening it must still say that it is not initialized.
    ZMXAsyncCommPipe other(&error, 0, 1024);
    EXPECT_EQ(other.initializePipe(&info), 3001u);
    EXPECT_EQ(other.openPipe(2, 0), 3005u);
    EXPECT_STREQ(error.szPrimaryMsg,
                 "The comm pipe is not initialized,                           use initializePipe() or configurePipe() first!");
}

}  // namespace
