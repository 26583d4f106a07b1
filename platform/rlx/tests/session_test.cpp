// Sessions: sign-on answers in [ZEPH_ERROR], password changes, locking, closing and the
// record protocol on a closed session.
#include "platform/os/os.h"
#include "platform/rlx/internal.h"
#include "platform/rlx/tests/host_fixture.h"
#include "utilbox/parse.h"

// The rows run in order against one host database, so later rows rest on earlier ones: the row
// with newbob replaces BOB's expired password, and the row after it signs on with the new one.
TEST_F(RlxHostTest, SessionOpenAnswersZephErrorCodes) {
    // The FIN grant is what lets BOB's last two rows reach code 00; CAROL, who gets a password but
    // no grant, ends at 05 although her password is right.
    rlx::RunHostScript("UPDATE users SET expired = 1 WHERE user_id = 'BOB';"
                       "INSERT INTO user_applications VALUES ('BOB', 'FIN');");
    rlx::SetUserPassword("CAROL", "carolpw");   // no grant for the FIN session
    struct Case {
        const char* user;
        const char* password;
        const char* newPassword;
        int result;
        const char* code;
    } cases[] = {
        {"ALICE", "secret1", nullptr, 0, "00"},
        {"alice", "secret1", nullptr, 0, "00"},     // user ids are compared in capitals
        {"ALICE", "wrong", nullptr, 1, "01"},
        {"NOBODY", "x", nullptr, 1, "02"},
        {"", "", nullptr, 1, "02"},
        {"BOB", "bobpw", nullptr, 1, "03"},         // expired, no new password given
        {"BOB", "bobpw", "bobpw", 1, "08"},         // the new password must differ
        {"CAROL", "carolpw", nullptr, 1, "05"},
        {"BOB", "bobpw", "newbob", 0, "00"},        // expired password replaced
        {"BOB", "newbob", nullptr, 0, "00"},
    };
    for (const Case& c : cases) {
        // A null newPassword removes SERVERNPWD from the profile, so the new password of one row
        // cannot reach the sign-on of the next.
        SetServerCredentials(c.user, c.password, c.newPassword);
        QUORSESSION session = nullptr;
        EXPECT_EQ(RlxOpenQUORSession(rlx_, &session, "FINSESS", nullptr), c.result) << c.user << "/" << c.code;
        EXPECT_EQ(ProfileValue("ZEPH_ERROR", "ErrorCode"), c.code) << c.user;
        // A refused sign-on must leave the handle null; session starts null in each round, so a
        // handle kept from an earlier row cannot hide a failure.
        EXPECT_EQ(session != nullptr, c.result == 0);
        if (c.result == 0) {
            EXPECT_EQ(ProfileValue("ZEPH_ERROR", "ErrorMsg"), "NMSG");
            EXPECT_EQ(RlxCloseQUORSession(rlx_, &session, nullptr), 0);
            EXPECT_EQ(session, nullptr);
        } else {
            // Only a text other than the success text is asked for here; the wording of a refusal
            // is left open.
            EXPECT_NE(ProfileValue("ZEPH_ERROR", "ErrorMsg"), "NMSG");
        }
    }
}

TEST_F(RlxHostTest, FifthWrongPasswordLocksTheUser) {
    QUORSESSION session = nullptr;
    SetServerCredentials("ALICE", "wrong");
    for (int i = 0; i < 5; ++i) EXPECT_EQ(RlxOpenQUORSession(rlx_, &session, "FINSESS", nullptr), 1);
    SetServerCredentials("ALICE", "secret1");
    // The sixth attempt brings the right password and is still refused, so the lock outweighs the
    // password. The code is read only now, because the five tries before it were counted by their
    // result alone.
    EXPECT_EQ(RlxOpenQUORSession(rlx_, &session, "FINSESS", nullptr), 1);
    EXPECT_EQ(ProfileValue("ZEPH_ERROR", "ErrorCode"), "04");
}

// OTHER has no section in the INI file, so no server section can be reached from it and the
// credentials come from the section itself. Both values end in blanks, which must not count when
// they are compared with the stored user and password.
TEST_F(RlxHostTest, RlxUseridIsUsedWithoutServerSection) {
    ProfUpdateVar(profile_, "OTHER", "RLXUserid", "ALICE   ");
    ProfUpdateVar(profile_, "OTHER", "RLXPassword", "secret1 ");
    QUORSESSION session = nullptr;
    EXPECT_EQ(RlxOpenQUORSession(rlx_, &session, "OTHER", nullptr), 0);
}

TEST_F(RlxHostTest, ClosedSessionTakesTheErrorPath) {
    QUORSESSION session = OpenSession();
    // Closing clears the handle it is given, so a copy is taken first; it is the only way left to
    // pass the closed session on.
    QUORSESSION stale = session;
    ASSERT_EQ(RlxCloseQUORSession(rlx_, &session, nullptr), 0);
    // With a null record a failure comes back as the return value, 1 or a null view; with a
    // catching record, as below, it ends in Run, which returns non-zero and holds the message.
    EXPECT_EQ(RlxCloseQUORSession(rlx_, &stale, nullptr), 1);
    EXPECT_EQ(RlxSetLastCommTime(stale, 5), 1);
    EXPECT_EQ(GtiCreateTableView(stale, "VEND", 0, "", 1000, nullptr), nullptr);

    CatchingRecord caller;
    EXPECT_NE(caller.Run([&](ElogRecord* rec) { GtiCreateTableView(stale, "VEND", 0, "", 1000, rec); }), 0);
    EXPECT_STREQ(caller.rec.text, "the host session is not open");
}

TEST_F(RlxHostTest, LastCommTimeAndKeepAlive) {
    QUORSESSION session = OpenSession();
    EXPECT_EQ(RlxSetLastCommTime(session, RLX_LAST_COMM_NEVER_IDLE), 0);
    EXPECT_EQ(RlxGetLastCommTime(session), RLX_LAST_COMM_NEVER_IDLE);
    // An ordinary old time replaces the special value first, so that the stamp set by the dummy
    // transaction shows as a time later than 100.
    ASSERT_EQ(RlxSetLastCommTime(session, 100), 0);
    EXPECT_EQ(RlxSendDummyTran(rlx_, &session, nullptr), 0);
    EXPECT_GT(RlxGetLastCommTime(session), 100);
    EXPECT_STREQ(RlxGetDocTextProgName(session), "TXTPROG");
}

// Kept outside the test because the lambda given to RlxSetClock captures nothing and so could not
// read a local variable.
long g_testClock = 0;

// A program's own clock stamps the sessions; the host records each dummy transaction with the
// idle seconds it ended.
TEST_F(RlxHostTest, TheProgramsClockStampsSessionsAndTheHostRecordsDummyTransactions) {
    g_testClock = 1000;
    RlxSetClock([] { return g_testClock; });
    QUORSESSION session = OpenSession();
    EXPECT_EQ(RlxGetLastCommTime(session), 1000);
    // The session was stamped 1000 when it opened, so the dummy transaction at 1560 ends 1560 -
    // 1000 = 560 idle seconds, the number the host row must hold.
    g_testClock = 1560;
    EXPECT_EQ(RlxSendDummyTran(rlx_, &session, nullptr), 0);
    EXPECT_EQ(RlxGetLastCommTime(session), 1560);
    // The clock is set without a session or handle, so it would stay in force for later tests of
    // the same process if it were not put back.
    RlxSetClock(nullptr);
    EXPECT_GT(RlxGetClock(), 1560);   // the system clock again
    rlx::Statement st(rlx::HostDb(), "SELECT call, at_seconds, idle_seconds FROM host_calls");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Text(0), "dummy");
    EXPECT_EQ(st.Int(1), 1560);
    EXPECT_EQ(st.Int(2), 560);
    // One row only: the sign-on itself is not recorded in host_calls.
    EXPECT_FALSE(st.Step());
}

TEST_F(RlxHostTest, InjectedFailureReachesTheCatchPointAndIsLogged) {
    QUORSESSION session = OpenSession();
    rlx::InjectFailure("GtiCreateTableView", "HOST LINK DOWN");
    CatchingRecord caller;
    // Null beforehand, so the check below holds whether the failing call returns null or never
    // comes back to make the assignment.
    GTIVIEW view = nullptr;
    int code = caller.Run([&](ElogRecord* rec) { view = GtiCreateTableView(session, "VEND", 0, "", 1000, rec); });
    EXPECT_NE(code, 0);
    EXPECT_EQ(view, nullptr);
    EXPECT_STREQ(caller.rec.text, "HOST LINK DOWN");
    auto log = rlx::CallLog();
    ASSERT_FALSE(log.empty());
    // The failed call is logged too, and as the last entry.
    EXPECT_EQ(log.back(), "GtiCreateTableView");
    // Only the next call failed.
    view = GtiCreateTableView(session, "VEND", 0, "", 1000, nullptr);
    EXPECT_NE(view, nullptr);
    GtiCloseTableView(&view, nullptr);
}

TEST_F(RlxHostTest, PasswordsAreStoredOnlyAsHashes) {
    sqlite3* db = rlx::HostDb();
    // The query counts offending rows: a hash or salt containing ALICE's password as text, or a
    // hash whose length is not 32. Zero is the passing answer.
    rlx::Statement st(db, "SELECT COUNT(*) FROM users WHERE instr(CAST(password_hash AS TEXT), 'secret1') > 0 "
                          "OR instr(CAST(password_salt AS TEXT), 'secret1') > 0 OR length(password_hash) <> 32");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Int(0), 0);
}

TEST_F(RlxHostTest, FailureLandsInTheNearestCatchPointOfTheChain) {
    QUORSESSION session = OpenSession();
    CatchingRecord outer;
    ElogRecord inner{};   // a caller's record that is not a catch point itself
    // Links inner to outer.rec, so a failure reported on inner travels up to the record that Run
    // is catching on.
    ElogEnter(&inner, &outer.rec, "test", "Inner", "TEST", "opening a listing");
    SUSTIVIEW view = SustiCreateTableViewSub1(session, "SUSF", 0, nullptr, nullptr);
    // The lambda ignores its own parameter and passes inner, which makes the failure start one
    // level below the catch point. The request has 5 characters where the header needs 58.
    int code = outer.Run([&](ElogRecord*) { SustiCreateTableViewSub2(view, "short", &inner); });
    SustiFreeTableView(&view, nullptr);
    EXPECT_NE(code, 0);
    EXPECT_STREQ(outer.rec.text, "the listing request is shorter than its 58-character header");
    // The message is written to the catching record only; inner keeps the text it was entered
    // with.
    EXPECT_STREQ(inner.text, "opening a listing");

    // A nested call's failure keeps its own message on the way out.
    CatchingRecord caller;
    caller.Run([&](ElogRecord* rec) { SustiOpenTableView(nullptr, session, rec); });
    EXPECT_STREQ(caller.rec.text, "invalid or closed listing view");
}

// A program that knows only the logical application opens its session by that name, and an
// accepted new password becomes the profile's server password.
TEST_F(RlxHostTest, SessionOpensByApplicationNameAndKeepsTheNewPassword) {
    QUORSESSION session = nullptr;
    ASSERT_EQ(RlxOpenQUORSession(rlx_, &session, "FIN", nullptr), 0) << ProfileValue("ZEPH_ERROR", "ErrorMsg");
    RlxCloseQUORSession(rlx_, &session, nullptr);
    EXPECT_NE(RlxOpenQUORSession(rlx_, &session, "NOSUCHAPP", nullptr), 0);

    SetServerCredentials("ALICE", "secret1", "secret2");
    ASSERT_EQ(RlxOpenQUORSession(rlx_, &session, "FIN", nullptr), 0);
    EXPECT_EQ(ProfileValue("FINSRV", "SERVERPWD"), "secret2");
    // The new password must also leave the profile: at the next sign-on it would equal the
    // password in force, which is answered with code 08.
    EXPECT_EQ(ProfileValue("FINSRV", "SERVERNPWD"), "");
    RlxCloseQUORSession(rlx_, &session, nullptr);
    EXPECT_EQ(RlxOpenQUORSession(rlx_, &session, "FINSESS", nullptr), 0);   // the next sign-on uses it
    RlxCloseQUORSession(rlx_, &session, nullptr);
}

// The emulator reads the user's INI file as UTILBOX does: names exactly, values through the parse
// rules (quotes, comments), so a section spelt in other letters is not the session's.
TEST_F(RlxHostTest, IniFileIsReadAsUtilboxReadsIt) {
    std::string ini = std::string(ProfGetINIFile(profile_));
    // Each line tries one rule: a quoted value, a commented-out setting ahead of the real one,
    // trailing blanks after FINSRV, and a second section that differs only in its letters.
    ASSERT_TRUE(os::WriteWholeFile(ini, "; sessions\n[FINSESS]\nCommunicationSession = \"FINCOMM\"\n\n"
                                        "[FINCOMM]\n;INISection=NOPE\nINISection=FINSRV   \n[finsess]\nCommunicationSession=X\n"));
    char value[256];
    for (const char* section : {"FINSESS", "finsess", "FINCOMM"}) {
        const char* variable = std::string(section) == "FINCOMM" ? "INISection" : "CommunicationSession";
        ParseGetVarValue(ini.c_str(), section, variable, value, nullptr);
        EXPECT_EQ(rlx::IniValue(ini, section, variable), value) << section;
    }
    // Follows FINSESS to FINCOMM by CommunicationSession, then to FINSRV by INISection. Quotes or
    // blanks left in a value would break the chain.
    EXPECT_EQ(rlx::ServerSectionOf(profile_, "FINSESS"), "FINSRV");
    // This spelling matches neither of the two sections in the file, so the answer is empty.
    EXPECT_EQ(rlx::IniValue(ini, "FinSess", "CommunicationSession"), "");
    QUORSESSION session = nullptr;
    EXPECT_EQ(RlxOpenQUORSession(rlx_, &session, "FINSESS", nullptr), 0);
    RlxCloseQUORSession(rlx_, &session, nullptr);
}
