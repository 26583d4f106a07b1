// What the demo host shows once a session is open, against a copy of the built demo: a table
// refusing a read without its header key, an invoice refused with a message on its line, and the
// batch ticket with its invoice.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/os/os.h"
#include "platform/rlx/host.h"
#include "platform/rlx/rlx.h"

namespace {

// The built image is only read from here; each test works on copies in its own temporary
// directory, so one test's changes cannot reach another.
const std::string kHostDemo = std::string(HL_BINARY_DIR) + "/demo-image";

// Builds a fixed-size key of six zero-padded slots, so an empty part leaves its slot all zeros. An
// invoice without a batch has "INV" at 17, "AP" at 22 and "00000003" at 27 to 34, with zeros from
// 0 to 16. The result holds embedded zeros, so its length cannot be found with strlen.
std::string DocKey(const char* batchType, const char* batch2, const char* batch3, const char* docType, const char* doc2,
                   const char* doc3) {
    const char* parts[6] = {batchType, batch2, batch3, docType, doc2, doc3};
    const int offsets[6] = {0, 5, 10, 17, 22, 27};
    std::string key(RLX_DOCKEY_SIZE, '\0');
    // No length is checked: a part must be shorter than the gap to the next offset to keep a zero
    // after it. "000001" fills 10 to 15 and leaves 16 as its end.
    for (int i = 0; i < 6; ++i) std::memcpy(&key[offsets[i]], parts[i], std::strlen(parts[i]));
    return key;
}

class DemoHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("demo-host");
        ASSERT_FALSE(dir_.empty());
        for (const char* file : {"host.db", "DEMO.INI"}) {
            std::string bytes;
            ASSERT_TRUE(os::ReadWholeFile(kHostDemo + "/" + file, bytes)) << file << ": build target demo_host first";
            ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, file), bytes));
        }
        rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
        ASSERT_EQ(ProfCreateProfile(&profile_), PROF_DONE);
        ProfSetINIFile(profile_, os::JoinPath(dir_, "DEMO.INI").c_str());
        // The server pair must be in the profile before the session is opened below, since no
        // panel asks for it here.
        ProfUpdateVar(profile_, "FINSRV", "SERVERUID", "DEMO");
        ProfUpdateVar(profile_, "FINSRV", "SERVERPWD", "demo1234");
        ASSERT_EQ(RlxInitialize(&rlx_, profile_, nullptr), 0);
        ASSERT_EQ(RlxOpenQUORSession(rlx_, &session_, "FINSESS", nullptr), 0);
    }
    // Runs even when an assertion in SetUp fails, which is why the handles start as null. The
    // library goes before the profile it was initialized with, and the database is closed before
    // its directory is removed.
    void TearDown() override {
        RlxTerminate(&rlx_, nullptr);
        ProfDestroyProfile(&profile_);
        rlx::CloseHostDb();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string dir_;
    _ProfileRec* profile_ = nullptr;
    RLXHANDLE rlx_ = nullptr;
    QUORSESSION session_ = nullptr;
};

TEST_F(DemoHostTest, ReadingVendWithoutAVendorNumberLeavesTheHostsMessage) {
    GTIVIEW view = GtiCreateTableView(session_, "VEND", 0, nullptr, 1000, nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(GtiOpenTableView(view, session_, nullptr), 0);
    GTIVIEW result = nullptr;
    GtiSetActionRequest(view, 1001);
    GtiExecute(view, view, &result, nullptr);
    char line[64] = "";
    ASSERT_EQ(GtiGetLineField(view, "ERROR_LINE", 1, line, nullptr), 0);
    // Only the eight-character code is compared, leaving the message wording free to change.
    EXPECT_EQ(std::string(line).substr(0, 8), "01-V0003");
    GtiCloseTableView(&view, nullptr);
}

TEST_F(DemoHostTest, InvoiceThreeIsRefusedWithAMessageOnItsLine) {
    std::string key = DocKey("", "", "", "INV", "AP", "00000003");
    DTIDOC doc = DtiCreateDocument(session_, key.c_str());
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(DtiOpenDocument(doc, 1), 0);
    DTIDOC made = nullptr;
    DtiExecuteAction(doc, &made, 'A', 59, session_, nullptr);
    EXPECT_EQ(DtiGetEZStatus(doc), 2);
    DTICOMP detail = nullptr;
    DTILINE first = nullptr;
    ASSERT_EQ(DtiGetComponent(doc, &detail, "DOCD", nullptr), 0);
    // Document lines count from 0, while the table call above counts from 1.
    ASSERT_EQ(DtiGetNthLine(detail, &first, 0, nullptr), 0);
    ASSERT_EQ(DtiGetNumMessages(first), 1);
    char code[16] = "";
    DtiGetNthMessageCode(first, 0, code);
    EXPECT_STREQ(code, "D0015");
    DtiCloseDocument(&doc, nullptr);
}

TEST_F(DemoHostTest, TheBatchTicketHoldsInvoiceFour) {
    std::string batch = DocKey("BT", "AP", "000001", "", "", "");
    std::string invoice = DocKey("BT", "AP", "000001", "INV", "AP", "00000004");
    EXPECT_EQ(DtiVerifyDocKey(batch.c_str()), 2);
    EXPECT_EQ(DtiVerifyDocKey(invoice.c_str()), 5);
    for (const std::string& key : {batch, invoice}) {
        DTIDOC doc = DtiCreateDocument(session_, key.c_str());
        ASSERT_NE(doc, nullptr);
        // A failed open does not end the test, so the document is still closed.
        EXPECT_EQ(DtiOpenDocument(doc, 1), 0);
        DtiCloseDocument(&doc, nullptr);
    }
}

}  // namespace
