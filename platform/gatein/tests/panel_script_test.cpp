// GATEIN's panels as kit windows of SIGNON.DAT, answered by the kit's interaction script: the
// start-up sign-on, refused passwords, panels nobody answers, and the host session's panel.
#include "platform/gatein/tests/gatein_fixture.h"
#include "platform/rlx/internal.h"

namespace {

std::string Answer(const std::string& userId, const std::string& password) {
    return "type GATEIN_DESKTOP_1.USERID \"" + userId + "\"\ntype GATEIN_DESKTOP_1.PASSWORD \"" + password +
           "\"\npress GATEIN_DESKTOP_1.OK\n";
}

int FailedLogons(const char* user) {
    std::lock_guard<std::recursive_mutex> lock(rlx::HostMutex());
    rlx::Statement st(rlx::HostDb(), "SELECT failed_logons FROM users WHERE user_id = ?");
    st.Bind(1, std::string(user));
    return st.Step() ? static_cast<int>(st.Int(0)) : -1;
}

// The kit's journal without its echo of the script's own commands ("> type ..."): what the
// program, the kit and GATEIN wrote while answering them.
std::vector<std::string> Written() {
    std::vector<std::string> lines;
    for (const std::string& line : kit::Journal())
        if (line.rfind("> ", 0) != 0) lines.push_back(line);
    return lines;
}

bool JournalHas(const std::string& text) {
    for (const std::string& line : kit::Journal())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST_F(GateinSignonTest, StartUpSignonAsksTheDesktopPanelAndSetsUpTheProfile) {
    // A profile file the user saved earlier: its values are loaded, values it holds are kept.
    _ProfileRec* saved = nullptr;
    ASSERT_EQ(ProfCreateProfile(&saved), PROF_DONE);
    ProfSetUserId(saved, "ALICE");
    ProfSetPassword(saved, "secret1");
    ProfSetEncryptEnable(saved, 1);
    ProfSetProfileFile(saved, os::JoinPath(dir_, "ALICE.PRO").c_str());
    ProfUpdateVar(saved, "FINSRV", "SERVERUID", "SRVUSER");
    ProfUpdateVar(saved, "OPTIONS", "Colour", "blue");
    ASSERT_EQ(ProfSaveProfileFile(saved), PROF_DONE);
    ProfDestroyProfile(&saved);

    kit::SetScript(Answer("alice", "secret1"));
    ASSERT_EQ(GATEIN_DesktopSignon(profile_, nullptr, nullptr, "Test Sign-on"), 1);
    EXPECT_STREQ(ProfGetUserId(profile_), "ALICE");
    EXPECT_STREQ(ProfGetPassword(profile_), "secret1");
    EXPECT_EQ(std::string(ProfGetINIFile(profile_)), os::JoinPath(dir_, "ALICE.INI"));
    EXPECT_EQ(std::string(ProfGetProfileFile(profile_)), os::JoinPath(dir_, "ALICE.PRO"));
    EXPECT_EQ(Value("DESKTOP", "USERID"), "ALICE");
    EXPECT_EQ(Value("OPTIONS", "Colour"), "blue");
    EXPECT_EQ(Value("FINSRV", "SERVERUID"), "SRVUSER");
    EXPECT_EQ(Value("FIN", "STABUID"), "ALICE");
    EXPECT_TRUE(JournalHas("open GATEIN_DESKTOP_1 \"Test Sign-on\""));
    EXPECT_TRUE(JournalHas("gatein profile ALICE.PRO loaded"));
    for (const std::string& line : Written()) EXPECT_EQ(line.find("secret1"), std::string::npos) << line;
}

TEST_F(GateinSignonTest, ThreeRefusedPasswordsEndTheSignonWithoutLockingTheUser) {
    kit::SetScript(Answer("ALICE", "bad1") + Answer("ALICE", "bad2") + Answer("ALICE", "bad3") + Answer("ALICE", "secret1"));
    EXPECT_EQ(GATEIN_DesktopSignon(profile_, nullptr, nullptr, "Sign-on"), 0);
    EXPECT_EQ(FailedLogons("ALICE"), 3);
    EXPECT_TRUE(JournalHas("gatein sign-on ended: too many unsuccessful sign-on attempts"));
    EXPECT_TRUE(JournalHas("gatein panel GATEIN_DESKTOP_1 \"Sign-on attempt failed.  Retry. (INVALID PASSWORD)\""));
    // The next sign-on takes the rest of the script: the user is not locked.
    EXPECT_EQ(GATEIN_DesktopSignon(profile_, nullptr, nullptr, "Sign-on"), 1);
    EXPECT_EQ(FailedLogons("ALICE"), 0);
    for (const std::string& line : Written())
        for (const char* secret : {"bad1", "bad2", "bad3", "secret1"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(GateinSignonTest, AnUnansweredPanelNeverRepeatsARefusedPassword) {
    // One refused answer, then nothing: the panel asked again cancels instead of resending it.
    kit::SetScript(Answer("ALICE", "bad1"));
    EXPECT_EQ(GATEIN_DesktopSignon(profile_, nullptr, nullptr, "Sign-on"), 0);
    EXPECT_EQ(FailedLogons("ALICE"), 1);
    EXPECT_TRUE(JournalHas("modal GATEIN_DESKTOP_1 unanswered"));
    EXPECT_TRUE(JournalHas("gatein panel GATEIN_DESKTOP_1 unanswered: Cancel"));

    // A stored pair the host refused is not offered by the panel's default either.
    ProfUpdateVar(profile_, "DESKTOP", "USERID", "ALICE");
    ProfUpdateVar(profile_, "DESKTOP", "PASSWORD", "bad1");
    EXPECT_EQ(GATEIN_ProcessPanel("GATEIN_DESKTOP_1", profile_, "DESKTOP", "", nullptr, 0, 0), 0);
    // The server panel is asked only after the host refused: unanswered, it cancels.
    ProfUpdateVar(profile_, "FINSRV", "SERVERUID", "ALICE");
    ProfUpdateVar(profile_, "FINSRV", "SERVERPWD", "stale");
    for (int attempt = 0; attempt < 6; ++attempt)
        EXPECT_EQ(GATEIN_ProcessPanel("GATEIN_SERVER_SIGNON_1", profile_, "FINSRV", "INVALID PASSWORD", "Financials", 0, 0), 0);
    EXPECT_EQ(FailedLogons("ALICE"), 1);
    EXPECT_EQ(GATEIN_DesktopSignon(profile_, nullptr, nullptr, "Sign-on"), 0);   // nothing stored to offer
}

TEST_F(GateinSignonTest, HostSessionPanelTakesTheServerSectionOrTypedValues) {
    ProfSetINIFile(profile_, os::JoinPath(dir_, "ALICE.INI").c_str());
    ProfUpdateVar(profile_, "FINSESS", "RLXUserid", "        ");
    ProfUpdateVar(profile_, "FINSESS", "RLXPassword", "        ");
    EXPECT_EQ(GATEIN_SectionSignon(profile_, "FINSESS", 1, "Financials", 0, 1, 0, 0), 0);   // nothing to sign on with

    kit::SetScript("type GATEIN_SECTION_SIGNON.USERID \"alice\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"secret1\"\n"
                   "press GATEIN_SECTION_SIGNON.OK\n");
    EXPECT_EQ(GATEIN_SectionSignon(profile_, "FINSESS", 1, "Financials", 0, 1, 0, 0), 1);
    EXPECT_EQ(Value("FINSESS", "RLXUserid"), "ALICE");
    EXPECT_EQ(Value("FINSRV", "SERVERUID"), "ALICE");
    EXPECT_EQ(Value("FINSRV", "SERVERPWD"), "secret1");

    // Unanswered, the panel accepts the server section's stored pair.
    ProfUpdateVar(profile_, "FINSESS", "RLXUserid", "        ");
    EXPECT_EQ(GATEIN_SectionSignon(profile_, "FINSESS", 1, "Financials", 0, 1, 0, 0), 1);
    kit::SetScript("press GATEIN_SECTION_SIGNON.CANCEL\n");
    EXPECT_EQ(GATEIN_SectionSignon(profile_, "FINSESS", 1, "Financials", 0, 1, 0, 0), 0);
    // The application's own pair.
    kit::SetScript("type GATEIN_SECTION_SIGNON.USERID \"alice\"\ntype GATEIN_SECTION_SIGNON.PASSWORD \"secret1\"\n"
                   "press GATEIN_SECTION_SIGNON.OK\n");
    EXPECT_EQ(GATEIN_SectionSignon(profile_, "FIN", 0, "Financials", 0, 1, 0, 0), 1);
    EXPECT_EQ(Value("FIN", "STABUID"), "ALICE");
    EXPECT_EQ(Value("FIN", "STABPWD"), "secret1");
}

TEST_F(GateinSignonTest, AnExpiredPasswordIsReplacedFromTheDesktopPanel) {
    rlx::RunHostScript("UPDATE users SET expired = 1 WHERE user_id = 'ALICE';");
    _ProfileRec* saved = nullptr;   // saved under the old password
    ASSERT_EQ(ProfCreateProfile(&saved), PROF_DONE);
    ProfSetUserId(saved, "ALICE");
    ProfSetPassword(saved, "secret1");
    ProfSetEncryptEnable(saved, 1);
    ProfSetProfileFile(saved, os::JoinPath(dir_, "ALICE.PRO").c_str());
    ProfUpdateVar(saved, "OPTIONS", "Colour", "blue");
    ASSERT_EQ(ProfSaveProfileFile(saved), PROF_DONE);
    ProfDestroyProfile(&saved);

    kit::SetScript(Answer("ALICE", "secret1") +   // expired: asked again for a new password
                   "type GATEIN_DESKTOP_1.USERID \"ALICE\"\ntype GATEIN_DESKTOP_1.PASSWORD \"secret1\"\n"
                   "type GATEIN_DESKTOP_1.NEWPASSWORD \"fresh22\"\npress GATEIN_DESKTOP_1.OK\n");
    ASSERT_EQ(GATEIN_DesktopSignon(profile_, nullptr, nullptr, "Sign-on"), 1);
    EXPECT_TRUE(JournalHas("gatein sign-on refused for ALICE: PASSWORD EXPIRED - ENTER A NEW PASSWORD"));
    EXPECT_TRUE(JournalHas("gatein password changed for ALICE"));
    EXPECT_EQ(FailedLogons("ALICE"), 0);
    EXPECT_EQ(rlx::CheckUserPassword("ALICE", "fresh22"), rlx::SignonCheck::Ok);
    EXPECT_STREQ(ProfGetPassword(profile_), "fresh22");
    EXPECT_EQ(Value("DESKTOP", "NEWPASSWORD"), "fresh22");   // the desktop saves the profile under it
    EXPECT_EQ(Value("OPTIONS", "Colour"), "blue");            // the file saved under the old one was read
    for (const std::string& line : Written())
        for (const char* secret : {"secret1", "fresh22"}) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

// Enter in the password field answers the panel as OK does; a refused password asked again is
// answered by Enter in the user field the same way.
TEST_F(GateinSignonTest, EnterInAFieldAnswersThePanelAsOk) {
    kit::SetScript("type GATEIN_DESKTOP_1.USERID \"alice\"\ntype GATEIN_DESKTOP_1.PASSWORD \"bad1\"\n"
                   "enter GATEIN_DESKTOP_1.PASSWORD\n"
                   "type GATEIN_DESKTOP_1.PASSWORD \"secret1\"\nenter GATEIN_DESKTOP_1.USERID\n");
    ASSERT_EQ(GATEIN_DesktopSignon(profile_, nullptr, nullptr, "Test Sign-on"), 1);
    EXPECT_STREQ(ProfGetUserId(profile_), "ALICE");
    EXPECT_STREQ(ProfGetPassword(profile_), "secret1");
    EXPECT_EQ(FailedLogons("ALICE"), 0);
    EXPECT_TRUE(JournalHas("modal GATEIN_DESKTOP_1 -> 1"));
    EXPECT_FALSE(JournalHas("unanswered"));
}
