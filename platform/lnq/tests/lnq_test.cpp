// LNQ against a running dicthost: fields of the PCI transaction, the exchange, system messages,
// host failures and a host that is not there.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "platform/lnq/lnq.h"
#include "platform/lnq/tests/dicthost_process.h"
#include "platform/os/os.h"

namespace {

// Forty two-byte letters: 80 bytes, one more than a message field holds.
const std::string kLongMessage = [] {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "\u00C4";
    return text;
}();

// Each test gets its own folder, host process, handle and open PCI transaction.
class LnqTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("lnq-test");
        // Record length 10 and two records, which the host pads to 10 characters each.
        std::ofstream(dir_ + "/TABL.tab") << "10\nAB\nCD\n";
        // Scripts the answers for three table codes: a short system message, a failure and a
        // message too long for its field. TABL is not scripted.
        std::ofstream(dir_ + "/scenario") << "sm COLM Host going down at 18:00\nfail INDC\nsm ROWS " << kLongMessage << "\n";
        host_ = std::make_unique<DicthostProcess>(HL_BINARY_DIR "/bin/dicthost", dir_,
            std::vector<std::string>{"--dir", dir_, "--identity", "1234:5678", "--script", dir_ + "/scenario"});
        // Port 0 means that the host never reported one.
        ASSERT_GT(host_->Port(), 0);
        messaging_ = LnqCreateMessaging(host_->Endpoint().c_str());
        ASSERT_EQ(LnqOpenTran(messaging_, &tran_, "PCI", 0, 1, nullptr), 0);
    }
    // Runs before the fixture's members are destroyed, so the connection closes while the host is
    // still up.
    void TearDown() override {
        LnqCloseTran(&tran_);
        LnqDestroyMessaging(&messaging_);
    }
    void Request(const char* function, const char* table) {
        // 4028 is the full size of PCI, so nothing from an earlier answer is left in the area.
        std::string blanks(4028, ' ');
        LnqSetData(tran_, blanks.data(), blanks.size());
        LnqSetField(tran_, "FUNCTION_CODE", function);
        LnqSetField(tran_, "TABLE_CODE", table);
        LnqSetField(tran_, "TABLE_LEN", "0000");
        // Blanks and nines are the lowest and highest weights in the host's collation, so these
        // bounds span all keys.
        LnqSetField(tran_, "DATA_BUFFER", "                    \\99999999999999999999\\");
    }
    std::string dir_;
    std::unique_ptr<DicthostProcess> host_;
    LNQHANDLE messaging_ = nullptr;
    LNQTRAN tran_ = nullptr;
};

TEST_F(LnqTest, FieldsAreCutAndPaddedToTheirWidths) {
    LnqSetField(tran_, "TABLE_CODE", "TABLEX");
    EXPECT_EQ(LnqFieldText(tran_, "TABLE_CODE"), "TABL");
    LnqSetField(tran_, "STATUS_CODE", "1");
    EXPECT_EQ(LnqFieldText(tran_, "STATUS_CODE"), "1 ");
    EXPECT_NE(LnqSetField(tran_, "NO_SUCH_FIELD", "x"), 0);
    LNQTRAN other = nullptr;
    EXPECT_NE(LnqOpenTran(messaging_, &other, "XYZ", 0, 1, nullptr), 0);
}

// The same transaction is sent and received into, so the request's fields are replaced by the
// answer's.
TEST_F(LnqTest, ReplyOverwritesTheTransaction) {
    Request("01", "TABL");
    ASSERT_EQ(LnqSendAndRecv(messaging_, tran_, 1, tran_, 1, nullptr), LNQ_OK);
    EXPECT_EQ(LnqFieldText(tran_, "STATUS_CODE"), "01");
    EXPECT_EQ(LnqFieldText(tran_, "TABLE_LEN"), "0010");
    // Two records of 10 characters make 20.
    EXPECT_EQ(LnqFieldText(tran_, "DATA_LEN"), "0020");
    EXPECT_EQ(LnqFieldText(tran_, "DATA_BUFFER").substr(0, 20), "AB        CD        ");
    EXPECT_STREQ(LnqGetLastTranName(messaging_), "PCI");
}

TEST_F(LnqTest, SystemMessageAndHostFailure) {
    Request("01", "COLM");
    ASSERT_EQ(LnqSendAndRecv(messaging_, tran_, 1, tran_, 1, nullptr), LNQ_SYSTEM_MSG);
    EXPECT_STREQ(LnqGetLastTranName(messaging_), "SM##");
    LNQTRAN message = nullptr;
    ASSERT_EQ(LnqOpenTranWithReceivedData(messaging_, &message, nullptr), 0);
    char text[100];
    LnqGetNthField(message, 0, text, sizeof text);
    // The text matches without its padding because LnqGetNthField drops the blanks at the end.
    EXPECT_STREQ(text, "Host going down at 18:00");
    LnqCloseTran(&message);

    Request("01", "INDC");
    EXPECT_EQ(LnqSendAndRecv(messaging_, tran_, 1, tran_, 1, nullptr), LNQ_HOST_FAILURE);

    // A message longer than its 79-byte field arrives cut between characters, and a reader's
    // smaller buffer keeps whole characters too.
    Request("01", "ROWS");
    ASSERT_EQ(LnqSendAndRecv(messaging_, tran_, 1, tran_, 1, nullptr), LNQ_SYSTEM_MSG);
    ASSERT_EQ(LnqOpenTranWithReceivedData(messaging_, &message, nullptr), 0);
    LnqGetNthField(message, 0, text, sizeof text);
    // 39 letters take 78 bytes; the 40th would need bytes 79 and 80, and the field ends at 79.
    EXPECT_EQ(std::string(text), std::string(kLongMessage).substr(0, 78));
    // Five bytes remain beside the closing zero: two letters take 4, and a third would need 6.
    char small[6];
    LnqGetNthField(message, 0, small, sizeof small);
    EXPECT_STREQ(small, "\u00C4\u00C4");
    LnqCloseTran(&message);
}

// Nothing is expected to listen on port 1. Opening the transaction still succeeds because it needs
// no connection; the failure appears only in the exchange.
TEST(LnqNoHost, ClosedPortIsATransportFailure) {
    LNQHANDLE m = LnqCreateMessaging("127.0.0.1:1");
    LNQTRAN t = nullptr;
    ASSERT_EQ(LnqOpenTran(m, &t, "PCI", 0, 1, nullptr), 0);
    EXPECT_EQ(LnqSendAndRecv(m, t, 1, t, 1, nullptr), LNQ_TRANSPORT);
    LnqCloseTran(&t);
    LnqDestroyMessaging(&m);
}

}  // namespace
