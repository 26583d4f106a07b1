// Connecting and disconnecting against the host emulator: a table of scenarios (host answers,
// program type, panel answers) checked for the result, the server panels shown, the profile's
// server password and save code, the status-bar text and the message-log lines.
#include <cstdlib>
#include <cstring>

#include "dkl/shell/dkl.h"
#include "platform/gatein/gatein.h"
#include "platform/kit/resformat.h"
#include "utilbox/mslog.h"
#include "wkres/appwin/connect.h"
#include "wkres/testing/desk_fixture.h"

namespace {

// Every test runs on a main window that SetUp loads from this script, with desktop and session
// credentials already in the profile. A test then sets the server credentials under FINSRV, queues
// any panel or alert answer, and only then connects, because the answer has to be waiting when the
// connection code asks for it. Outcomes are read back from the application record, the profile,
// the panel journal, the status bar and the log file. Return codes differ by entry point: the CWIN
// connect calls give 0 for success, while S_OpenQuorSession gives 1.
constexpr const char* kMainRc = R"(module MAIN
window Win1 : CWin {
    WindowPanel Panel { }
    Panel STATUSBAR { TextEdit Message1 { } Button Messages { } TextEdit Message2 { } TextEdit Clock { } TextEdit Date { } }
}
colour MsgHighLight { rgb = (255, 255, 0) }
)";

class Connect : public DeskFixture {
protected:
    std::string IniText() const override {
        return "[DESKTOP]\nApplications=FIN\n\n"
               "[FIN]\nName=FIN\nModuleSuffix=F\nRLXSession=FINSESS\n\n"
               "[FINSESS]\nCommunicationSession=FINCOMM\n\n[FINCOMM]\nINISection=FINSRV\n";
    }
    // The script goes through a library file on disk because WIN_Load takes its window from a
    // loaded module, so RES_LoadFile must come first. The loaded window then replaces the
    // fixture's own as the desktop's main window, and the status bar tests read belongs to it.
    void SetUp() override {
        DeskFixture::SetUp();
        S_ReloadApplications(desktop_);
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(kMainRc, library, error)) << error;
        std::string lib = os::JoinPath(dir_, "MAIN.DAT");
        ASSERT_TRUE(os::WriteWholeFile(lib, kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(lib.c_str()), 1);
        win_ = WIN_Load("MAIN", "Win1");
        static_cast<CWinRec*>(win_)->desktop = desktop_;
        desktop_->mainWin = win_;
        STBAR_Init(win_);
        WIN_Init(win_);
        ProfUpdateVar(profile_, "DESKTOP", "USERID", "DEMO");
        ProfUpdateVar(profile_, "DESKTOP", "PASSWORD", "demo1234");
        ProfSetUserId(profile_, "DEMO");
        ProfSetPassword(profile_, "demo1234");
        ProfSetSaveCode(profile_, 0);
        ProfUpdateVar(profile_, "FIN", "STABUID", "DEMO");   // the session credentials
        ProfUpdateVar(profile_, "FIN", "STABPWD", "demo1234");
        log_ = os::JoinPath(dir_, "msg.log");
        MSSetLogFile(log_.c_str());
        gatein::ClearPanelScript();
        gatein::ClearJournal();
    }
    // The fixture's main window goes back into the desktop before win_ is destroyed, so the
    // desktop never points at a destroyed window. win_ is still null when an assertion in SetUp
    // failed before the load, since TearDown runs even then.
    void TearDown() override {
        gatein::ClearPanelScript();
        desktop_->mainWin = main_;
        if (win_) RES_Destroy(win_);
        DeskFixture::TearDown();
    }
    // Counts journal lines since the last ClearJournal. Each line adds 1 if it holds the panel
    // name followed by a space and a quote, and 0 otherwise, so a line mentioning the name in
    // another form is not counted.
    int ServerPanels() {
        int n = 0;
        for (const std::string& line : gatein::Journal()) n += line.find("panel GATEIN_SERVER_SIGNON_1 \"") != std::string::npos;
        return n;
    }
    std::string Status() { return TED_GetText(STBAR_GetMsg1TEd()); }
    LogicalAppRec* Fin() { return S_FindApp(win_, "FIN"); }
    void* win_ = nullptr;
    std::string log_;
};

// One row: the state before the connection, the scripted answer and everything expected
// afterwards. For example, "01 then 00" starts with a wrong password and one OK answer, so it
// expects one panel, save code 1 and the right password stored; "01 then cancel" also shows one
// panel but keeps save code 0 and the wrong password.
struct Scenario {
    const char* name;
    const char* serverPassword;   // what the profile holds before
    bool hostDown;                // the session open fails without an answer ("NE")
    int programType;
    int panelAnswer;              // -1 none scripted, 0 cancel, 1 OK with the right password
    // 0 for connected, 1 for any failure; the test folds other non-zero return codes into 1.
    int result;
    int serverPanels;
    int saveCode;
    const char* passwordAfter;
    const char* status;           // desktop only
    // An empty list is a check too: the log must then contain no "ERROR" at all.
    std::vector<const char*> logLines;
};

TEST_F(Connect, ScenarioTable) {
    const Scenario scenarios[] = {
        {"01 then 00", "wrong", false, CWIN_TYPE_MAIN, 1, 0, 1, 1, "demo1234", "FIN connected successfully.", {}},
        {"00 at once", "demo1234", false, CWIN_TYPE_MAIN, -1, 0, 0, 0, "demo1234", "FIN connected successfully.", {}},
        {"01 then cancel", "wrong", false, CWIN_TYPE_MAIN, 0, 1, 1, 0, "wrong", "FIN did not connect successfully.", {}},
        {"NE, open failed", "demo1234", true, CWIN_TYPE_MAIN, -1, 1, 0, 0, "demo1234", "FIN did not connect successfully.", {}},
        {"01 in the message server", "wrong", false, CWIN_TYPE_RELAYD, -1, 1, 0, 0, "wrong", nullptr,
         {"ERROR|FIN|Connection failure due to: ", "USE THE PASSWORD BUTTON", "ERROR|FIN|Logon to server failed for User ID: "}},
        {"00 in the message server", "demo1234", false, CWIN_TYPE_RELAYD, -1, 0, 0, 0, "demo1234", nullptr, {}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // Rows share one application record, and a successful row leaves it connected, so the
        // session is closed here to let the next row really connect.
        if (LogicalAppRec* app = Fin(); app && app->quorSession) S_AppDisconnect(rlx_, app);
        os::WriteWholeFile(log_, "");
        gatein::ClearJournal();
        gatein::ClearPanelScript();
        rlx::ClearInjections();
        // The first row ends with save code 1, which would otherwise carry over into the rows that
        // expect 0.
        ProfSetSaveCode(profile_, 0);
        STBAR_SetMessage1(nullptr);
        ProfUpdateVar(profile_, "FINSRV", "SERVERUID", "DEMO");
        ProfUpdateVar(profile_, "FINSRV", "SERVERPWD", s.serverPassword);
        desktop_->programType = s.programType;
        if (s.hostDown) rlx::InjectFailure("RlxOpenQUORSession", "host down");
        // With -1 nothing is queued, and such rows also expect a panel count of 0, so a panel
        // appearing there fails the row.
        if (s.panelAnswer >= 0)
            gatein::ScriptPanel("GATEIN_SERVER_SIGNON_1", s.panelAnswer == 1,
                                {{"SERVERUID", "DEMO"}, {"SERVERPWD", "demo1234"}});
        // The desktop takes the entry point that reports on the status bar; the message server
        // takes the quiet one, whose failures are looked for in the log instead.
        int rc = s.programType == CWIN_TYPE_MAIN ? CWIN_AppConnect(win_, "FIN") : CWIN_AppConnectWithNoMsgs(win_, "FIN", 1);
        EXPECT_EQ(rc == 0 ? 0 : 1, s.result) << (ProfGetErrorMsg(profile_) ? ProfGetErrorMsg(profile_) : "") << " / " << [] { std::string j; for (auto& l : gatein::Journal()) j += l + "\n"; return j; }() << Read("ERROR.LOG");
        EXPECT_EQ(Fin()->quorSession != nullptr, s.result == 0);
        EXPECT_EQ(ServerPanels(), s.serverPanels);
        EXPECT_EQ(ProfGetSaveCode(profile_), s.saveCode);
        char* pwd = nullptr;
        ProfGetVarValue(profile_, "FINSRV", "SERVERPWD", &pwd);
        EXPECT_STREQ(pwd, s.passwordAfter);
        // Whatever the outcome, no pending new server password may remain in the profile.
        EXPECT_FALSE(ProfGetVarValue(profile_, "FINSRV", "SERVERNPWD", &pwd) == PROF_DONE);
        if (s.status) {
            EXPECT_EQ(Status(), s.status);
            EXPECT_EQ(STBAR_IsHighlighted(), 1);
        }
        std::string log = Read(log_);
        for (const char* line : s.logLines) EXPECT_NE(log.find(line), std::string::npos) << log;
        if (s.logLines.empty()) {
            EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
        }
        // Checked for failed and cancelled rows as well: each way out of the connection has to
        // restore the cursor and unlock the window.
        EXPECT_EQ(MSW_IsWaitCursor(), 0);
        EXPECT_EQ(CWIN_IsLocked(win_), 0);
    }
}

TEST_F(Connect, TrustedServerSwapsCredentialsWithTheDesktop) {
    LogicalAppRec* app = Fin();
    std::strcpy(app->trustedServerAuthentication, "Y");
    ProfUpdateVar(profile_, "FINSRV", "SERVERUID", "DEMO");
    ProfUpdateVar(profile_, "FINSRV", "SERVERPWD", "wrong");
    // Removed so that the value found under STABPWD later can only have been put there by the
    // connection.
    ProfRemoveVar(profile_, "FIN", "STABPWD");
    gatein::ScriptPanel("GATEIN_SERVER_SIGNON_1", true, {{"SERVERUID", "DEMO"}, {"SERVERPWD", "demo1234"}});
    // Here 1 means the session opened, the reverse of CWIN_AppConnect, where 0 is success.
    EXPECT_EQ(S_OpenQuorSession(profile_, rlx_, app, CWIN_TYPE_MAIN, 0), 1);
    EXPECT_EQ(ServerPanels(), 1);
    EXPECT_EQ(ProfGetSaveCode(profile_), 1);
    char* value = nullptr;
    ASSERT_EQ(ProfGetVarValue(profile_, "DESKTOP", "NEWPASSWORD", &value), PROF_DONE);
    EXPECT_STREQ(value, "demo1234");
    ASSERT_EQ(ProfGetVarValue(profile_, "DESKTOP", "PASSWORD", &value), PROF_DONE);
    EXPECT_STREQ(value, "demo1234");
    ASSERT_EQ(ProfGetVarValue(profile_, "FIN", "STABPWD", &value), PROF_DONE);   // cloned to the application
    EXPECT_STREQ(value, "demo1234");
    EXPECT_STREQ(ProfGetPassword(profile_), "demo1234");
    // Without front-end security a trusted server cannot connect at all.
    S_AppDisconnect(rlx_, app);
    // 2 sets this refusal apart from the 1 returned when the user cancels a sign-on panel.
    EXPECT_EQ(CWIN_AppConnect(win_, "FIN"), 2);
    EXPECT_EQ(Status(), "FIN did not connect successfully.");
    EXPECT_NE(Read("ERROR.LOG").find("Connection failed! VKT currently requires FrontEnd Security to be enabled."),
              std::string::npos);
}

TEST_F(Connect, CancelledDesktopPanelLeavesTheApplicationUnconnected) {
    ProfUpdateVar(profile_, "FINSRV", "SERVERUID", "DEMO");
    ProfUpdateVar(profile_, "FINSRV", "SERVERPWD", "demo1234");
    // The server password is right, so the desktop panel is the only one that can stop this
    // connection; that is why the server panel count must stay 0.
    ProfSetPassword(profile_, "stale");   // the desktop sign-on no longer validates
    gatein::ScriptPanel("GATEIN_DESKTOP_1", false);
    EXPECT_EQ(CWIN_AppConnect(win_, "FIN"), 1);
    EXPECT_EQ(Fin()->quorSession, nullptr);
    EXPECT_EQ(MSW_IsWaitCursor(), 0);
    EXPECT_EQ(CWIN_IsLocked(win_), 0);
    EXPECT_EQ(ServerPanels(), 0);
}

// The return code tells the cases apart: 3 when the user declines and the session stays open, 0
// when it is closed, 1 for an unknown application name. Each AnswerNextAlert covers one question,
// so it is called again before the second attempt.
TEST_F(Connect, DisconnectAnsweredCancelStaysConnectedOkDisconnects) {
    ProfUpdateVar(profile_, "FINSRV", "SERVERUID", "DEMO");
    ProfUpdateVar(profile_, "FINSRV", "SERVERPWD", "demo1234");
    ASSERT_EQ(CWIN_AppConnect(win_, "FIN"), 0);
    kit::AnswerNextAlert(ALRTW_CANCEL);
    EXPECT_EQ(CWIN_AppDisconnect(win_, "FIN"), 3);
    EXPECT_NE(Fin()->quorSession, nullptr);
    EXPECT_EQ(JournalCount("Disconnecting will require closing all open FIN windows.  Continue?"), 1);
    kit::AnswerNextAlert(ALRTW_OK);
    EXPECT_EQ(CWIN_AppDisconnect(win_, "FIN"), 0);
    EXPECT_EQ(Fin()->quorSession, nullptr);
    EXPECT_EQ(Status(), "FIN disconnected successfully.");
    EXPECT_EQ(CWIN_AppDisconnect(win_, "NOSUCH"), 1);
}

TEST_F(Connect, QuietDisconnectOfTheMessageServerLogs) {
    // Set before connecting, since the program type belongs to the desktop record and both quiet
    // calls are to run as the message server.
    desktop_->programType = CWIN_TYPE_RELAYD;
    ProfUpdateVar(profile_, "FINSRV", "SERVERUID", "DEMO");
    ProfUpdateVar(profile_, "FINSRV", "SERVERPWD", "demo1234");
    ASSERT_EQ(CWIN_AppConnectWithNoMsgs(win_, "FIN", 0), 0);
    EXPECT_EQ(CWIN_AppDisconnectWithNoMsgs(win_, "FIN"), 0);
    std::string log = Read(log_);
    EXPECT_NE(log.find("INFO|FIN|Connection with application server successful"), std::string::npos) << log;
    EXPECT_NE(log.find("INFO|FIN|Disconnected from application server successfully"), std::string::npos) << log;
}

}  // namespace
