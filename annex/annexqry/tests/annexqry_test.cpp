// The interface functions without a host: field indexes and widths, what starting a transaction
// resets, where the user id and password come from, and the failures of a missing handle.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "annex/annexqry/annexqry.h"
#include "annex/annexqry/tests/host_process.h"
#include "platform/os/os.h"

using namespace annexqry_test;

namespace {

// Fixture for calling the interface functions directly, with no protocol module loaded. The handle
// is built by hand around a zeroed transaction, so a test can both set fields through the
// interface and read or write the wire fields themselves. Its module pointer stays null, which is
// enough for everything except an actual exchange.
struct Interface : ::testing::Test {
    Installation inst;
    ElogRecord top;
    AnnexQryHandleRec handle{};
    AnnexQryTransaction tran{};
    void SetUp() override {
        ASSERT_TRUE(inst.Create("annexqry_if"));
        ElogEnter(&top, nullptr, __FILE__, "test", "TEST", "testing");
        handle.tran = &tran;
    }
    void TearDown() override { inst.Destroy(); }
    // A failure jumps to the nearest catch point, so a call expected to fail has to run inside
    // this one. The result is the failure's code, or 0 when the body runs to its end.
    int Catch(const std::function<void()>& body) {
        return ElogCatch(&top, [&] {
            body();
            return 0;
        });
    }
};

// The widths show in the cases: index 0 and 1 keep 8 characters, index 2 keeps 4 and index 3 keeps
// 9, so "00221" reads back as "0022". The path at index 4 comes back whole.
TEST_F(Interface, FieldsAreCutToTheirWidthsAndBadIndexesFailWith56) {
    struct {
        int index;
        const char* text;
        const char* back;
    } cases[] = {{0, "PROGRAMXYZ", "PROGRAMX"}, {1, "123456789", "12345678"}, {2, "00221", "0022"},
                 {3, "ABCDEFGHIJ", "ABCDEFGHI"}, {4, "/tmp/file", "/tmp/file"}};
    for (const auto& c : cases) {
        char buffer[257];
        EXPECT_EQ(Catch([&] {
                      AnnexQrySetFieldData(&handle, c.index, c.text, &top);
                      AnnexQryGetFieldData(&handle, c.index, buffer, &top);
                  }),
                  0);
        EXPECT_STREQ(buffer, c.back) << c.index;
    }
    // The nearest values outside the valid range of 0 to 4, one on each side.
    for (int index : {-1, 5}) {
        EXPECT_EQ(Catch([&] { AnnexQrySetFieldData(&handle, index, "x", &top); }), 56);
        EXPECT_STREQ(top.text, "Invalid attachments buffer field");
    }
}

TEST_F(Interface, InitTranResetsTheTransactionFieldsAndKeepsTheRest) {
    AnnexQrySetFieldData(&handle, 0, "PROG", &top);
    AnnexQrySetFieldData(&handle, 1, "11111111", &top);
    AnnexQrySetFieldData(&handle, 3, "IDENT", &top);
    AnnexQrySetFieldData(&handle, 4, "/p", &top);
    // Written straight into the transaction, so that the checks below can tell a field that is
    // reset from one that is left alone.
    std::strcpy(tran.blockMarker, "L");
    std::strcpy(tran.fileSize, "000000000001");
    std::strcpy(tran.returnCode, "0022");
    AnnexQrySetFunctionCode(&handle, 9, &top);
    AnnexQryInitTran(&handle, nullptr, nullptr, &top);
    EXPECT_STREQ(tran.program, "PROG");
    EXPECT_STREQ(tran.field1, "11111111");
    EXPECT_STREQ(tran.field3, "");
    EXPECT_STREQ(tran.fileSize, "");
    // The two codes go back to zeros, not to empty text as field3 and fileSize do.
    EXPECT_STREQ(tran.functionCode, "00");
    EXPECT_STREQ(tran.returnCode, "0000");
    EXPECT_STREQ(tran.blockMarker, "L");
    EXPECT_STREQ(tran.path, "/p");
    // With a profile the program field is emptied and user id and token are rebuilt.
    AnnexQryInitTran(&handle, inst.profile, "APP", &top);
    EXPECT_STREQ(tran.program, "");
    EXPECT_STREQ(tran.userId, "alice");
    EXPECT_EQ(std::string(tran.token, 20), annexwire::DayToken("secret", "alice", annexwire::LocalDate()));
}

TEST_F(Interface, CredentialsFollowTheProfileFallbacks) {
    // A blank "FEUID" still counts as the user id, while a blank "FEPWD" is passed over for
    // "SERVERPWD". A long id is cut to 8 characters, and the token is computed from the cut id.
    struct {
        std::vector<std::pair<const char*, const char*>> vars;
        const char* user;
        const char* password;
    } cases[] = {
        {{}, "alice", "secret"},
        {{{"FEUID", "FE1"}, {"FEPWD", "fepw"}, {"SERVERUID", "SRV"}}, "FE1", "fepw"},
        {{{"FEUID", " "}, {"FEPWD", "  "}, {"SERVERPWD", "srvpw"}}, " ", "srvpw"},
        // A "STABUID" is taken alone; the password is never appended to it.
        {{{"STABUID", "STAB"}, {"STABPWD", "stabpw"}, {"SERVERUID", "SRV"}}, "STAB", "secret"},
        {{{"SERVERUID", "SERVERUSERLONG"}}, "SERVERUS", "secret"},
    };
    // Each case gets a profile of its own, so variables of one case cannot decide the next.
    for (const auto& c : cases) {
        _ProfileRec* profile = nullptr;
        ProfCreateProfile(&profile);
        ProfSetUserId(profile, "alice");
        ProfSetPassword(profile, "secret");
        for (const auto& [name, value] : c.vars) ProfAddVar(profile, "APP", name, value);
        AnnexQryInitTran(&handle, profile, "APP", &top);
        EXPECT_STREQ(tran.userId, c.user);
        EXPECT_EQ(std::string(tran.token, 20), annexwire::DayToken(c.password, c.user, annexwire::LocalDate()));
        ProfDestroyProfile(&profile);
    }
    _ProfileRec* empty = nullptr;
    ProfCreateProfile(&empty);
    EXPECT_EQ(Catch([&] { AnnexQryInitTran(&handle, empty, "APP", &top); }), 63);
    // With a user id present the code is still 63, so the text is what shows that the password is
    // now the missing part.
    ProfSetUserId(empty, "bob");
    EXPECT_EQ(Catch([&] { AnnexQryInitTran(&handle, empty, "APP", &top); }), 63);
    EXPECT_STREQ(top.text, "Error - no password found");
    ProfDestroyProfile(&empty);
}

TEST_F(Interface, MissingHandleFailsWith55AndIsStillLogged) {
    // With no caller record there is no outer catch point to jump to, so the code arrives as the
    // return value.
    EXPECT_EQ(AnnexQryGetData(nullptr, nullptr), 55);
    handle.module = nullptr;
    EXPECT_EQ(AnnexQryGetData(&handle, nullptr), 55);
    std::string log = inst.Read("ERROR.LOG");
    EXPECT_NE(log.find("AnnexQryGetData in annexqry returned 55"), std::string::npos) << log;
    EXPECT_NE(log.find("ANNEXQRY not correctly initialized"), std::string::npos);
    AnnexQryTerminate(nullptr, nullptr);   // nothing to free, no crash
}

}  // namespace
