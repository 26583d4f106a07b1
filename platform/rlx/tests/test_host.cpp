// The host fixture of the RLX tests.
#include "platform/rlx/tests/host_fixture.h"

#include <cstring>

#include "platform/os/os.h"

void RlxHostTest::SetUp() {
    dir_ = os::MakeTempDirectory("rlx-test");
    ASSERT_FALSE(dir_.empty());
    rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
    std::string sql;
    ASSERT_TRUE(os::ReadWholeFile(std::string(RLX_TEST_DATA) + "/fixture.sql", sql));
    rlx::RunHostScript(sql);
    // Set before the passwords below are stored, so that they are hashed with this count.
    rlx::SetPasswordHashIterations(1000);
    rlx::SetUserPassword("ALICE", "secret1");
    rlx::SetUserPassword("BOB", "bobpw");
    rlx::RunHostScript(
        "INSERT INTO user_applications VALUES ('ALICE', 'FIN');"
        "UPDATE users SET expires_in_days = 2 WHERE user_id = 'BOB';");
    // Drops what the calls above logged, so a test finds only its own calls in the log.
    rlx::ClearCallLog();
    rlx::ClearInjections();

    std::string ini = os::JoinPath(dir_, "ALICE.INI");
    ASSERT_TRUE(os::WriteWholeFile(ini,
                                   "[FINSESS]\nCommunicationSession=FINCOMM\n\n[FINCOMM]\nINISection=FINSRV\n"));
    ASSERT_EQ(ProfCreateProfile(&profile_), PROF_DONE);
    ProfSetINIFile(profile_, ini.c_str());
    SetServerCredentials("ALICE", "secret1");
    ASSERT_EQ(RlxInitialize(&rlx_, profile_, nullptr), 0);
}

// Runs even when an ASSERT stopped SetUp halfway, hence the checks on both handles. The database
// is closed last, after the layer that works on it has ended.
void RlxHostTest::TearDown() {
    if (rlx_) RlxTerminate(&rlx_, nullptr);
    if (profile_) ProfDestroyProfile(&profile_);
    rlx::ClearInjections();
    rlx::CloseHostDb();
}

// A refused sign-on is reported as a failure but does not stop the test; the caller then gets
// null.
QUORSESSION RlxHostTest::OpenSession() {
    QUORSESSION session = nullptr;
    EXPECT_EQ(RlxOpenQUORSession(rlx_, &session, "FINSESS", nullptr), 0) << ProfileValue("ZEPH_ERROR", "ErrorMsg");
    return session;
}

void RlxHostTest::SetServerCredentials(const char* user, const char* password, const char* newPassword) {
    ProfUpdateVar(profile_, "FINSRV", "SERVERUID", user);
    ProfUpdateVar(profile_, "FINSRV", "SERVERPWD", password);
    if (newPassword)
        ProfUpdateVar(profile_, "FINSRV", "SERVERNPWD", newPassword);
    else
        ProfRemoveVar(profile_, "FINSRV", "SERVERNPWD");
}

// A variable that is missing and one that is empty both read as "".
std::string RlxHostTest::ProfileValue(const char* section, const char* variable) {
    char* value = nullptr;
    return ProfGetVarValue(profile_, section, variable, &value) == PROF_DONE && value ? value : "";
}

CatchingRecord::CatchingRecord() { ElogEnter(&rec, nullptr, "test", "RlxTest", "TEST", "calling the host"); }

std::string MakeDocKey(const char* batchType, const char* batch2, const char* batch3, const char* docType,
                       const char* doc2, const char* doc3, const char* tail) {
    const char* parts[7] = {batchType, batch2, batch3, docType, doc2, doc3, tail};
    const int offsets[7] = {0, 5, 10, 17, 22, 27, 40};
    // The key starts as all zero bytes, so each part ends in a zero as long as it stops short of
    // the next offset: a docType of INV fills bytes 17 to 19 and byte 20 stays zero. Lengths are
    // not checked, so batchType may have at most 4 characters.
    std::string key(RLX_DOCKEY_SIZE, '\0');
    for (int i = 0; i < 7; ++i) std::memcpy(&key[offsets[i]], parts[i], std::strlen(parts[i]));
    return key;
}
