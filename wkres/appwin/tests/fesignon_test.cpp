// Front-end sign-on: the statuses the front end answers turned into messages and result kinds,
// and the requests that answer 0 (known user), 88 (expiry warning), 40 (password reused) and 42
// (not a status the front end defines).
#include "platform/kit/kittest.h"
#include "wkres/testing/desk_fixture.h"

namespace {

// Drives the front-end sign-on of application FIN and checks what it leaves behind. The fixture
// connects FIN and switches its front-end security on; a test then chooses the stored credentials
// with SetFrontEnd and, where the demo front end would not give the wanted answer itself, scripts
// the result of FetiExecute before the call. Outcomes are read in three places: the returned kind
// or code, the profile's error message, and the journal of what the user was shown.
class FrontEnd : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        session_ = ConnectFin();
        app_ = S_FindApp(main_, "FIN");
        ASSERT_NE(app_, nullptr);
        std::strcpy(app_->frontendSecEnabled, "Y");
    }

    // A null argument removes the variable instead of storing an empty text. Repeated calls in one
    // test therefore leave exactly the named set: passing null for newPwd means no new password is
    // pending, whatever was stored before.
    void SetFrontEnd(const char* uid, const char* pwd, const char* newPwd) {
        auto set = [&](const char* variable, const char* value) {
            if (value)
                ProfUpdateVar(profile_, "FIN", variable, value);
            else
                ProfRemoveVar(profile_, "FIN", variable);
        };
        set("FEUID", uid);
        set("FEPWD", pwd);
        set("FENEWPWD", newPwd);
    }

    // The caller owns the handle and closes it with FetiCloseFrontendInterface. The check is an
    // EXPECT because gtest's ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    FETIHANDLE Open() {
        FETIHANDLE fe = nullptr;
        EXPECT_EQ(FetiOpenFrontendInterface(&fe, session_, nullptr), 0);
        return fe;
    }

    QUORSESSION session_ = nullptr;
    LogicalAppRec* app_ = nullptr;
};

TEST_F(FrontEnd, StatusesBecomeMessagesAndKinds) {
    struct Case {
        int status;
        const char* message;   // null: the profile's message stays
        int kind;
    } cases[] = {
        {0, nullptr, FEND_LOGGED_ON},
        {8, "Incorrect password. Please re-enter.", FEND_REENTER},
        {20, "Front-end logon failed.  Re-enter password.", FEND_RETRY_PASSWORD},
        {40, "New Password invalid - recently used.", FEND_NEWPWD_REJECTED},
        {42, "Unknown Front-end error.", FEND_REFUSED},
        {5, "Userid locked. Contact system administrator.", FEND_LOCKED},
        {88, "Password will expire in 2 days.", FEND_EXPIRES_SOON},
        {267, "Unknown Front-end error.", FEND_REFUSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // A known text goes in before each case, so a status with a null message, such as 0,
        // proves that the interpreter left the message alone rather than cleared it.
        ProfSetErrorMsg(profile_, "before");
        int kind = 0;
        S_InterpretFendResponse(c.status, &kind, profile_, nullptr);
        EXPECT_EQ(kind, c.kind);
        EXPECT_STREQ(ProfGetErrorMsg(profile_), c.message ? c.message : "before");
    }
}

TEST_F(FrontEnd, StartAnsweredZeroConnectsAtOnceWithoutTheStoredUserId) {
    SetFrontEnd(nullptr, nullptr, nullptr);   // nothing stored: the front end knows the user
    rlx::ScriptResult("FetiExecute", 0);
    EXPECT_EQ(S_FrontendPhase(profile_, app_, CWIN_TYPE_MAIN, 1, nullptr), 0);
    EXPECT_EQ(JournalCount("gatein panel"), 0);   // nothing was asked
}

// The journal is not cleared between the two logons, so the count is cumulative: 1 after the
// first, and still 1 after the second because FENEWPWD was set by then. Both logons must still
// report FEND_LOGGED_ON.
TEST_F(FrontEnd, ExpiryWarningLogsOnAndIsShownOnceWithoutAPendingNewPassword) {
    SetFrontEnd("DEMO", "demo1234", nullptr);
    FETIHANDLE fe = Open();
    rlx::ScriptResult("FetiExecute", 88);
    EXPECT_EQ(S_FrontendLogon(fe, profile_, app_, nullptr), FEND_LOGGED_ON);
    EXPECT_EQ(JournalCount("\"Password will expire in 2 days.\""), 1);
    SetFrontEnd("DEMO", "demo1234", "newpw1");   // a new password is on its way: no warning
    rlx::ScriptResult("FetiExecute", 88);
    EXPECT_EQ(S_FrontendLogon(fe, profile_, app_, nullptr), FEND_LOGGED_ON);
    EXPECT_EQ(JournalCount("\"Password will expire in 2 days.\""), 1);
    FetiCloseFrontendInterface(&fe);
}

// No answer is scripted here: the new password equals the current one, and the front end itself
// refuses it with 40. S_ChangeFrontEndPassword hands its caller 20 instead, so the reason survives
// only in the profile's message.
TEST_F(FrontEnd, PasswordChangeAnsweredFortyEndsWithTwenty) {
    SetFrontEnd("DEMO", "demo1234", "demo1234");   // the front end answers 40 for a reused password
    FETIHANDLE fe = Open();
    EXPECT_EQ(S_ChangeFrontEndPassword(profile_, app_, rlx_, fe, nullptr), 20);
    EXPECT_STREQ(ProfGetErrorMsg(profile_), "New Password invalid - recently used.");
    EXPECT_EQ(JournalCount("successfully changed"), 0);
    char* pwd = nullptr;
    ProfGetVarValue(profile_, "FIN", "FEPWD", &pwd);
    EXPECT_STREQ(pwd, "demo1234");
    FetiCloseFrontendInterface(&fe);
}

// A missing new password gives -1, distinct from the 20 of a change the front end refused, and the
// user is told which value to enter.
TEST_F(FrontEnd, PasswordChangeNeedsEveryValue) {
    SetFrontEnd("DEMO", "demo1234", nullptr);
    FETIHANDLE fe = Open();
    EXPECT_EQ(S_ChangeFrontEndPassword(profile_, app_, rlx_, fe, nullptr), -1);
    EXPECT_EQ(JournalCount("\"New password must be entered.\""), 1);
    FetiCloseFrontendInterface(&fe);
}

// The table test above feeds 42 straight to the interpreter; here it travels through the whole
// logon, which must pass both the kind and the message on.
TEST_F(FrontEnd, LogonAnsweredFortyTwoIsRefusedAsUnknown) {
    SetFrontEnd("DEMO", "demo1234", nullptr);
    FETIHANDLE fe = Open();
    rlx::ScriptResult("FetiExecute", 42);
    EXPECT_EQ(S_FrontendLogon(fe, profile_, app_, nullptr), FEND_REFUSED);
    EXPECT_STREQ(ProfGetErrorMsg(profile_), "Unknown Front-end error.");
    FetiCloseFrontendInterface(&fe);
}

}  // namespace
