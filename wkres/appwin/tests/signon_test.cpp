// Saving a profile whose credentials changed: the confirmation window, which takes the stored
// password in any letter case, and the profile file named by the user id in capitals.
#include "platform/gatein/gatein.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "wkres/testing/desk_fixture.h"

namespace {

// Runs the save-profile confirmation and, further down, the sign-on retry, with scripted input in
// place of a user. This fixture loads a small PwdMain module whose Win3 is the confirmation
// window: the password is typed into STEd2, PBut2 saves and PBut1 cancels. The user id is stored
// in small letters so that the capitals in DEMO.PRO can only come from the code under test.
class SaveProfile : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript("module PwdMain\nwindow Win3 {\n title = \"Save Profile\"\n"
                                        " TextEdit STEd1 { }\n TextEdit STEd2 { }\n TextEdit STEd4 { }\n"
                                        " Button PBut1 { text = \"Cancel\" }\n Button PBut2 { text = \"Save\" }\n}\n",
                                        library, error))
            << error;
        std::string path = os::JoinPath(dir_, "pwdmain.dat");
        ASSERT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(path.c_str()), 1);
        ProfUpdateVar(profile_, "DESKTOP", "USERID", "demo");
        ProfUpdateVar(profile_, "DESKTOP", "PASSWORD", "demo1234");
        ProfSetUserId(profile_, "demo");
    }

    // A missing variable and a null value both read as "(none)", which lets a test compare removed
    // credentials as plain strings.
    std::string Value(const char* section, const char* variable) {
        char* value = nullptr;
        return ProfGetVarValue(profile_, section, variable, &value) == PROF_DONE && value ? value : "(none)";
    }
};

// The stored password is "demo1234" and the typed one "DEMO1234", so saving shows that the
// comparison ignores case. The credentials planted in FIN and FINSRV are there to be removed,
// because FIN is marked as trusted.
TEST_F(SaveProfile, ThePasswordTypedInOtherCaseSavesUnderTheUserIdInCapitals) {
    S_FindApp(main_, "FIN")->trustedServerAuthentication[0] = 'Y';
    LogicalAppRec* fin = S_FindApp(main_, "FIN");
    std::strcpy(fin->rlxSession, "FINSESS");
    ProfUpdateVar(profile_, "FIN", "STABUID", "DEMO");
    ProfUpdateVar(profile_, "FINSRV", "SERVERPWD", "demo1234");
    // The script is set before the call, since the window is up only while S_PromptSaveProfile
    // runs.
    kit::SetScript("type Win3.STEd2 \"DEMO1234\"\npress Win3.PBut2\n");
    S_PromptSaveProfile(profile_, desktop_);
    EXPECT_STREQ(ProfGetProfileFile(profile_), "DEMO.PRO");
    EXPECT_TRUE(os::FileExists(os::JoinPath(dir_, "DEMO.PRO")));
    EXPECT_EQ(Value("DESKTOP", "USERID"), "DEMO");
    EXPECT_EQ(Value("FIN", "STABUID"), "(none)");      // a trusted application keeps no credentials
    EXPECT_EQ(Value("FINSRV", "SERVERPWD"), "(none)");
}

// After the refused password the window must stay open: the dump and the press of PBut1 later in
// the script still need it. One message in the journal means one refusal, and the cancel then ends
// the prompt without writing a file.
TEST_F(SaveProfile, AWrongPasswordIsAskedAgainAndCancelSavesNothing) {
    kit::SetScript("type Win3.STEd2 \"other\"\npress Win3.PBut2\ndump Win3\npress Win3.PBut1\n");
    S_PromptSaveProfile(profile_, desktop_);
    EXPECT_EQ(JournalCount("Could not confirm password - retry."), 1);
    EXPECT_FALSE(os::FileExists(os::JoinPath(dir_, "DEMO.PRO")));
}

// Unloading the module that SetUp loaded takes the confirmation window away. The user gets an
// alert, and nothing is saved unconfirmed.
TEST_F(SaveProfile, WithoutTheWindowNothingIsSaved) {
    RES_UnloadModule("PwdMain");
    S_PromptSaveProfile(profile_, desktop_);
    EXPECT_EQ(JournalCount("\"Save Profile Window Resource Not Found\""), 1);
    EXPECT_FALSE(os::FileExists(os::JoinPath(dir_, "DEMO.PRO")));
}

}  // namespace

namespace {

// Starts each test with DEMO and a wrong password in the profile, so the first validation fails
// and the sign-on panel is needed. USER2 is known to the host and has an INI file of its own
// listing WF alone; HL_PATH starts with the test directory so that this file can be found.
class SignonRetry : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        setenv("HL_PATH", (dir_ + ":" + HL_BINARY_DIR "/catalogues").c_str(), 1);
        rlx::SetUserPassword("USER2", "pw2");
        rlx::RunHostScript("INSERT INTO user_applications VALUES ('USER2', 'WF');");
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "USER2.INI"),
                                       "[DESKTOP]\nApplications=WF\n\n[WF]\nName=Workflow\nRLXSession=WFSESS\n"));
        ProfUpdateVar(profile_, "DESKTOP", "USERID", "DEMO");
        ProfUpdateVar(profile_, "DESKTOP", "PASSWORD", "wrong");
        gatein::ClearPanelScript();
    }
    // Panel answers are kept outside the fixture, so they are cleared before and after a test; an
    // unused one would otherwise answer the panel of the next test.
    void TearDown() override {
        gatein::ClearPanelScript();
        DeskFixture::TearDown();
    }
};

// Two scripted panels make three failures, because the stored password "wrong" is tried first,
// followed by "wrong2" and "wrong3".
TEST_F(SignonRetry, ThreeFailedValidationsEndWithTheAlert) {
    gatein::ScriptPanel("GATEIN_DESKTOP_1", true, {{"PASSWORD", "wrong2"}});
    gatein::ScriptPanel("GATEIN_DESKTOP_1", true, {{"PASSWORD", "wrong3"}});
    EXPECT_EQ(S_SignonRetry(profile_, desktop_), 0);
    EXPECT_EQ(JournalCount("\"Terminating application: Too many unsuccessful login attempts.\""), 1);
    EXPECT_STREQ(ProfGetErrorMsg(profile_), "Sign-on attempt failed.  Retry.");
}

TEST_F(SignonRetry, SigningOnAsAnotherUserReloadsThatUsersApplications) {
    gatein::ScriptPanel("GATEIN_DESKTOP_1", true, {{"USERID", "USER2"}, {"PASSWORD", "pw2"}});
    EXPECT_EQ(S_SignonRetry(profile_, desktop_), 1);
    // An ASSERT, since the next line reads through the list's head. The count drops from two
    // applications to one, so the list was replaced and not extended.
    ASSERT_EQ(HlLstGetCount(desktop_->applications), 1);
    EXPECT_STREQ(static_cast<LogicalAppRec*>(desktop_->applications->head->data)->logicalName, "WF");
    EXPECT_NE(std::string(ProfGetINIFile(profile_)).find("USER2.INI"), std::string::npos);
}

// USER3 gets a password on the host but no INI file. The sign-on still succeeds, and with nothing
// to reload from, the list in memory must be left as it was.
TEST_F(SignonRetry, AnotherUserWithoutAnIniFileKeepsTheApplications) {
    rlx::SetUserPassword("USER3", "pw3");
    gatein::ScriptPanel("GATEIN_DESKTOP_1", true, {{"USERID", "USER3"}, {"PASSWORD", "pw3"}});
    EXPECT_EQ(S_SignonRetry(profile_, desktop_), 1);   // validated with the new pair
    EXPECT_EQ(HlLstGetCount(desktop_->applications), 2);   // FIN and WF as before
}

// The false marks the panel as cancelled. The result is 0 as after three failures, and the absent
// alert is what tells the two apart.
TEST_F(SignonRetry, CancelGivesUp) {
    gatein::ScriptPanel("GATEIN_DESKTOP_1", false);
    EXPECT_EQ(S_SignonRetry(profile_, desktop_), 0);
    EXPECT_EQ(JournalCount("Too many unsuccessful"), 0);
}

}  // namespace
