// GATEIN: desktop validation, panels answered from the script, the sign-on of a temporary
// profile and the run-time INI, against a small host of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gatein/gatein.h"
#include "platform/os/os.h"
#include "platform/rlx/host.h"

class GateinSignonTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("gatein-test");
        ASSERT_FALSE(dir_.empty());
        rlx::SetHostDatabasePath(os::JoinPath(dir_, "host.db"));
        rlx::SetPasswordHashIterations(1000);
        rlx::RunHostScript(
            "INSERT INTO applications VALUES ('FIN', 'Financials', 'FINSESS', 'HELP', 'ULMO', 0),"
            " ('HR', 'Personnel', 'HRSESS', 'HELP', 'ULMO', 1);");
        rlx::SetUserPassword("ALICE", "secret1");
        rlx::RunHostScript("INSERT INTO user_applications VALUES ('ALICE', 'FIN'), ('ALICE', 'HR');"
                           "UPDATE users SET email_user = 'alice' WHERE user_id = 'ALICE';");
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "ALICE.INI"),
                                       "[FINSESS]\nCommunicationSession=FINCOMM\n[FINCOMM]\nINISection=FINSRV\n"));
        const char* old = std::getenv("HL_PATH");
        oldPath_ = old ? old : "";
        hadPath_ = old != nullptr;
        setenv("HL_PATH", dir_.c_str(), 1);
        ASSERT_EQ(ProfCreateProfile(&profile_), PROF_DONE);
        gatein::ClearPanelScript();
        gatein::ClearJournal();
    }
    void TearDown() override {
        if (hadPath_)
            setenv("HL_PATH", oldPath_.c_str(), 1);
        else
            unsetenv("HL_PATH");
        ProfDestroyProfile(&profile_);
        rlx::CloseHostDb();
    }
    std::string Value(const char* section, const char* variable) {
        char* value = nullptr;
        return ProfGetVarValue(profile_, section, variable, &value) == PROF_DONE && value ? value : "<none>";
    }
    std::string dir_, oldPath_;
    bool hadPath_ = false;
    _ProfileRec* profile_ = nullptr;
};

TEST_F(GateinSignonTest, DesktopSignonIsCheckedAgainstTheHost) {
    EXPECT_EQ(GATEIN_LibInit(), 1);
    EXPECT_EQ(GATEIN_VerifyDesktop(profile_, 0), 0);   // nothing signed on yet
    ProfUpdateVar(profile_, "DESKTOP", "USERID", "alice");
    ProfUpdateVar(profile_, "DESKTOP", "PASSWORD", "secret1");
    EXPECT_NE(GATEIN_VerifyDesktop(profile_, 0), 0);
    char user[] = "ALICE", good[] = "secret1", bad[] = "nope";
    char *u = user, *g = good, *b = bad;
    EXPECT_NE(GATEIN_ValidateDesktopSecurity(profile_, &u, &g), 0);
    EXPECT_EQ(GATEIN_ValidateDesktopSecurity(profile_, &u, &b), 0);
    EXPECT_EQ(GATEIN_ValidateDesktopSecurity(profile_, nullptr, &g), 0);
}

TEST_F(GateinSignonTest, PanelsAreAnsweredFromTheScript) {
    gatein::ScriptPanel("GATEIN_DESKTOP_1", true, {{"USERID", "ALICE"}, {"PASSWORD", "secret1"}});
    EXPECT_EQ(GATEIN_ProcessPanel("GATEIN_DESKTOP_1", profile_, "DESKTOP", "Sign-on attempt failed.  Retry.", nullptr, 0, 0), 1);
    EXPECT_EQ(Value("DESKTOP", "USERID"), "ALICE");
    EXPECT_EQ(Value("DESKTOP", "PASSWORD"), "secret1");

    gatein::ScriptPanel("GATEIN_SERVER_SIGNON_1", false);
    EXPECT_EQ(GATEIN_ProcessPanel("GATEIN_SERVER_SIGNON_1", profile_, "FINSRV", "INVALID PASSWORD", "Financials", 0, 0), 0);
    EXPECT_EQ(Value("FINSRV", "SERVERUID"), "<none>");
    // Unscripted: the default answer keeps what the profile holds, and fails without it.
    EXPECT_EQ(GATEIN_ProcessPanel("GATEIN_SERVER_SIGNON_1", profile_, "FINSRV", "", nullptr, 0, 0), 0);
    EXPECT_EQ(GATEIN_ProcessPanel("GATEIN_DESKTOP_1", profile_, "DESKTOP", "", nullptr, 0, 0), 1);

    gatein::ScriptPanel("GATEIN_SECTION_SIGNON", true, {{"RLXUserid", "ALICE"}, {"RLXPassword", "secret1"}});
    EXPECT_EQ(GATEIN_SectionSignon(profile_, "FINSESS", 1, "Financials", 0, 1, 0, 0), 1);
    EXPECT_EQ(Value("FINSESS", "RLXUserid"), "ALICE");
    gatein::ScriptPanel("GATEIN_RESIGNON", false);
    EXPECT_EQ(GATEIN_ReSignon(profile_, "HR", "Personnel", "Incorrect password. Please re-enter.", 0, 1), 0);

    auto journal = gatein::Journal();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.front(), "message: Sign-on attempt failed.  Retry.");
    for (const std::string& line : journal) EXPECT_EQ(line.find("secret1"), std::string::npos) << line;
}

TEST_F(GateinSignonTest, DesktopSignonFillsApplicationCredentials) {
    EXPECT_EQ(GATEIN_DesktopSignon(profile_, "ALICE", "wrong", 0), 0);
    ASSERT_NE(GATEIN_DesktopSignon(profile_, "ALICE", "secret1", 0), 0);
    EXPECT_EQ(Value("FIN", "STABUID"), "ALICE");
    EXPECT_EQ(Value("HR", "FEUID"), "ALICE");   // a front-end application
    EXPECT_EQ(Value("FINSRV", "SERVERUID"), "ALICE");
    EXPECT_EQ(Value("WORKFLOW", "EmailUserID"), "alice");
}

TEST_F(GateinSignonTest, RunTimeIniNeedsAValidSignonAndASafeName) {
    EXPECT_EQ(GATEIN_CreateRunTimeINI(profile_, "ALICE", "wrong"), 0);
    EXPECT_EQ(GATEIN_CreateRunTimeINI(profile_, "../ALICE", "secret1"), 0);
    ASSERT_EQ(GATEIN_CreateRunTimeINI(profile_, "alice", "secret1"), 1);
    EXPECT_EQ(os::BaseName(ProfGetINIFile(profile_)), "ALICE.INI");
    EXPECT_STREQ(ProfGetUserId(profile_), "ALICE");
    ProfSetErrorMsg(profile_, "Server sign on failed.");
    GATEIN_DisplaySignonMessages(profile_, "Financials");
    EXPECT_EQ(gatein::Journal().back(), "sign-on message for Financials: Server sign on failed.");
}
