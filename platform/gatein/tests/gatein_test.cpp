// GATEIN: desktop validation, panels answered from the test hook, the sign-on of a temporary
// profile and the run-time INI, against a small host of the test's own.
#include "platform/gatein/tests/gatein_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

// Drives the GATEIN entry points against the fixture's host and reads the outcome from the return
// value, the profile and the journal. Queued answers are matched by panel name and used up once,
// so a call without one falls through to the window and then to the caller's default. Steps within
// a test build on each other, since they share one profile.
TEST_F(GateinSignonTest, DesktopSignonIsCheckedAgainstTheHost) {
    EXPECT_EQ(GATEIN_LibInit(), 1);
    EXPECT_EQ(GATEIN_VerifyDesktop(profile_, 0), 0);   // nothing signed on yet
    ProfUpdateVar(profile_, "DESKTOP", "USERID", "alice");
    ProfUpdateVar(profile_, "DESKTOP", "PASSWORD", "secret1");
    EXPECT_NE(GATEIN_VerifyDesktop(profile_, 0), 0);
    EXPECT_NE(GATEIN_ValidateDesktopSecurity(profile_, "ALICE", "secret1"), 0);
    EXPECT_EQ(GATEIN_ValidateDesktopSecurity(profile_, "ALICE", "nope"), 0);
    EXPECT_EQ(GATEIN_ValidateDesktopSecurity(profile_, nullptr, "secret1"), 0);
}

TEST_F(GateinSignonTest, PanelsAreAnsweredFromTheTestHook) {
    gatein::ScriptPanel("GATEIN_DESKTOP_1", true, {{"USERID", "ALICE"}, {"PASSWORD", "secret1"}});
    EXPECT_EQ(GATEIN_ProcessPanel("GATEIN_DESKTOP_1", profile_, "DESKTOP", "Sign-on attempt failed.  Retry.", nullptr, 0, 0), 1);
    EXPECT_EQ(Value("DESKTOP", "USERID"), "ALICE");
    EXPECT_EQ(Value("DESKTOP", "PASSWORD"), "secret1");

    // Cancel returns before anything is stored, so SERVERUID stays missing below.
    gatein::ScriptPanel("GATEIN_SERVER_SIGNON_1", false);
    EXPECT_EQ(GATEIN_ProcessPanel("GATEIN_SERVER_SIGNON_1", profile_, "FINSRV", "INVALID PASSWORD", "Financials", 0, 0), 0);
    EXPECT_EQ(Value("FINSRV", "SERVERUID"), "<none>");
    // Unanswered: OK with what the profile holds when it holds a pair and was not asked again.
    EXPECT_EQ(GATEIN_ProcessPanel("GATEIN_SERVER_SIGNON_1", profile_, "FINSRV", "", nullptr, 0, 0), 0);
    EXPECT_EQ(GATEIN_ProcessPanel("GATEIN_DESKTOP_1", profile_, "DESKTOP", "", nullptr, 0, 0), 1);
    // The same stored pair was accepted one call earlier; the retry message alone turns the
    // default into Cancel.
    EXPECT_EQ(GATEIN_ProcessPanel("GATEIN_DESKTOP_1", profile_, "DESKTOP", "Sign-on attempt failed.  Retry.", nullptr, 0, 0), 0);

    // Queued values are keyed by the profile variable the request names, not by window field, so
    // this panel needs RLXUserid where the desktop panel takes USERID.
    gatein::ScriptPanel("GATEIN_SECTION_SIGNON", true, {{"RLXUserid", "ALICE"}, {"RLXPassword", "secret1"}});
    EXPECT_EQ(GATEIN_SectionSignon(profile_, "FINSESS", 1, "Financials", 0, 1, 0, 0), 1);
    EXPECT_EQ(Value("FINSESS", "RLXUserid"), "ALICE");
    gatein::ScriptPanel("GATEIN_RESIGNON", false);
    EXPECT_EQ(GATEIN_ReSignon(profile_, "HR", "Personnel", "Incorrect password. Please re-enter.", 0, 1), 0);
    EXPECT_EQ(GATEIN_ReSignon(profile_, "HR", "Personnel", "Incorrect password. Please re-enter."), 0);   // the short form

    auto journal = gatein::Journal();
    ASSERT_FALSE(journal.empty());
    // ShowPanel journals the request before it looks for an answer, so this line comes first; a
    // null application adds no "for" part.
    EXPECT_EQ(journal.front(), "panel GATEIN_DESKTOP_1 \"Sign-on attempt failed.  Retry.\"");
    for (const std::string& line : journal) EXPECT_EQ(line.find("secret1"), std::string::npos) << line;
}

TEST_F(GateinSignonTest, DesktopSignonFillsApplicationCredentials) {
    EXPECT_EQ(GATEIN_DesktopSignon(profile_, "ALICE", "wrong", 0), 0);
    ASSERT_NE(GATEIN_DesktopSignon(profile_, "ALICE", "secret1", 0), 0);
    EXPECT_EQ(Value("FIN", "STABUID"), "ALICE");
    EXPECT_EQ(Value("HR", "FEUID"), "ALICE");   // a front-end application
    // No host table names FINSRV; it is reached through the section links in ALICE.INI.
    EXPECT_EQ(Value("FINSRV", "SERVERUID"), "ALICE");
    // Lower case shows that the value comes from the email_user column and not from the user id.
    EXPECT_EQ(Value("WORKFLOW", "EmailUserID"), "alice");
}

TEST_F(GateinSignonTest, RunTimeIniNeedsAValidSignonAndASafeName) {
    EXPECT_EQ(GATEIN_CreateRunTimeINI(profile_, "ALICE", "wrong"), 0);
    // The password is right, so the refusal comes from the id, which as a file name would climb
    // out of the directory.
    EXPECT_EQ(GATEIN_CreateRunTimeINI(profile_, "../ALICE", "secret1"), 0);
    ASSERT_EQ(GATEIN_CreateRunTimeINI(profile_, "alice", "secret1"), 1);
    EXPECT_EQ(os::BaseName(ProfGetINIFile(profile_)), "ALICE.INI");
    EXPECT_STREQ(ProfGetUserId(profile_), "ALICE");
    ProfSetErrorMsg(profile_, "Server sign on failed.");
    GATEIN_DisplaySignonMessages(profile_, "Financials");
    EXPECT_EQ(gatein::Journal().back(), "sign-on message for Financials: Server sign on failed.");
}

// The private folder is made once per process; one that a killed process left goes then, and a
// running process's stays.
TEST_F(GateinSignonTest, RunTimeIniNamedByTheCallerIsBuiltFromTheUsersIni) {
    // The child is reaped so that its process id really is free: an unreaped child still counts as
    // existing. It leaves by _exit, which skips the exit handlers inherited from the test program.
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const char* tmp = std::getenv("TMPDIR");
    std::string root = tmp && *tmp ? tmp : "/tmp";
    std::string left = os::JoinPath(root, "gatein-runtime" + std::to_string(gone) + "-abcdef");
    // The parent of the test process stands in for another running owner: it is alive and its id
    // differs from ours.
    std::string running = os::JoinPath(root, "gatein-runtime" + std::to_string(getppid()) + "-abcdef");
    for (const std::string& dir : {left, running}) {
        ASSERT_TRUE(os::MakeDirectories(dir));
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir, "$HLTEMP.INI"), "[DESKTOP]\n"));
    }
    // Only the base name of this setting survives; the folder is chosen by the call below.
    ProfSetINIFile(profile_, "$HLTEMP.INI");
    ASSERT_EQ(GATEIN_CreateRunTimeINI(profile_, "ALICE", "secret1"), 1);
    EXPECT_FALSE(os::FileExists(left));
    EXPECT_TRUE(os::FileExists(running));
    // This folder lies outside dir_, so TearDown would not remove it.
    std::filesystem::remove_all(running);
    std::string built = ProfGetINIFile(profile_);
    EXPECT_EQ(os::BaseName(built), "$HLTEMP.INI");
    EXPECT_NE(os::DirName(built), dir_);   // a private folder, never beside other users' files
    EXPECT_EQ(os::BaseName(os::DirName(built)).rfind("gatein-runtime" + std::to_string(getpid()) + "-", 0), 0u) << built;
    std::string bytes;
    ASSERT_TRUE(os::ReadWholeFile(built, bytes));
    // The line comes from ALICE.INI; the planted files hold only an empty DESKTOP section.
    EXPECT_NE(bytes.find("INISection=FINSRV"), std::string::npos);
}
