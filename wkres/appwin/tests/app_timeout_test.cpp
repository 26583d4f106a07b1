// Idle applications: with the first application's flag "N" a session idle for 560 of 600 seconds
// gets a dummy transaction and one idle for 550 does not, and nothing is disconnected; with "Y"
// an application with time-out 0 stays and one idle beyond its 60 seconds is disconnected. The
// connections menu keeps 15 of 16 applications and connects and disconnects the one chosen.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <tuple>

#include "dkl/shell/dkl.h"
#include "platform/kit/kittest.h"
#include "platform/routeview/routeview.h"
#include "wkres/appwin/connect.h"
#include "wkres/crosscalls.h"
#include "wkres/testing/desk_fixture.h"
#include "wkres/widgets/widgets.h"

namespace {

class AppTimeout : public DeskFixture {
protected:
    std::string IniText() const override {
        return "[DESKTOP]\nApplications=FIN\n\n"
               "[FIN]\nName=FIN\nModuleSuffix=F\nRLXSession=FINSESS\n\n"
               "[FINSESS]\nCommunicationSession=FINCOMM\n\n[FINCOMM]\nINISection=FINSRV\n";
    }
    void SetUp() override {
        DeskFixture::SetUp();
        S_ReloadApplications(desktop_);
        win_ = LoadMainWindow();
        STBAR_Init(win_);
        WIN_Init(win_);
        for (auto [section, key, value] : {std::tuple{"FINSRV", "SERVERUID", "DEMO"}, {"FINSRV", "SERVERPWD", "demo1234"},
                                           {"FIN", "STABUID", "DEMO"}, {"FIN", "STABPWD", "demo1234"},
                                           {"DESKTOP", "USERID", "DEMO"}, {"DESKTOP", "PASSWORD", "demo1234"}})
            ProfUpdateVar(profile_, section, key, value);
        ProfSetUserId(profile_, "DEMO");
        ProfSetPassword(profile_, "demo1234");
        ASSERT_EQ(CWIN_AppConnect(win_, "FIN"), 0);
        app_ = S_FindApp(win_, "FIN");
        ASSERT_NE(app_, nullptr);
        rlx::ClearCallLog();
    }
    void TearDown() override {
        desktop_->mainWin = main_;
        if (win_) RES_Destroy(win_);
        DeskFixture::TearDown();
    }
    void Idle(long seconds) { RlxSetLastCommTime(app_->quorSession, RlxGetClock() - seconds); }
    void Set(int seconds, const char* flag) {
        app_->appTimeoutSeconds = seconds;
        std::snprintf(app_->appTimeoutFlag, sizeof app_->appTimeoutFlag, "%s", flag);
    }
    static int Calls(const char* name) {
        auto log = rlx::CallLog();
        return static_cast<int>(std::count(log.begin(), log.end(), std::string(name)));
    }
    void Tick() {
        CWIN_CheckLogicalAppTimeout(STBAR_GetTimeTEd());
        CWIN_SendDummyTran(win_);
    }
    void* win_ = nullptr;
    LogicalAppRec* app_ = nullptr;
};

TEST_F(AppTimeout, FlagNKeepsTheFirstSessionAliveFromFortySecondsBeforeTheTimeOut) {
    Set(600, "N");
    struct Case { long idle; int dummies; };
    for (Case c : {Case{550, 0}, Case{560, 1}, Case{5000, 1}}) {
        rlx::ClearCallLog();
        Idle(c.idle);
        Tick();
        EXPECT_EQ(Calls("RlxSendDummyTran"), c.dummies) << c.idle;
        EXPECT_EQ(CWIN_AppIsConnected(win_, "FIN"), 1) << c.idle;   // "N" disconnects nothing
    }
    Idle(560);
    Tick();
    rlx::ClearCallLog();
    Tick();   // the dummy reset the idle time
    EXPECT_EQ(Calls("RlxSendDummyTran"), 0);
}

TEST_F(AppTimeout, OtherFlagsDisconnectAnApplicationIdleBeyondItsTimeOut) {
    Set(0, "Y");
    Idle(100000);
    Tick();
    EXPECT_EQ(CWIN_AppIsConnected(win_, "FIN"), 1);   // time-out 0: never
    Set(60, "Y");
    Idle(60);
    Tick();
    EXPECT_EQ(CWIN_AppIsConnected(win_, "FIN"), 1);   // not beyond it yet
    Idle(61);
    Tick();
    EXPECT_EQ(CWIN_AppIsConnected(win_, "FIN"), 0);
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), "Application FIN Timeout, Disconnected");
    EXPECT_EQ(Calls("RlxSendDummyTran"), 0);
    Tick();   // a disconnected application is left alone
}

using ConnectionsMenu = AppTimeout;

TEST_F(ConnectionsMenu, TheChosenItemsApplicationNameIsReadAndReplaced) {
    void* menu = CNCTM_Create();
    CNCTM_AddItem(menu, "FIN", "Financials", 0);
    CNCTM_SpadAddItem(menu, "Scratch entry", 65413);   // an item without a name
    EXPECT_EQ(CNCTM_GetLogicalAppName(menu), nullptr);   // nothing chosen yet
    CNCTM_SetLogicalAppName(menu, "HR");                 // nor anything to set
    ASSERT_EQ(MENU_Choose(menu, 65457), 1);
    ASSERT_NE(CNCTM_GetLogicalAppName(menu), nullptr);
    EXPECT_STREQ(CNCTM_GetLogicalAppName(menu), "FIN");
    CNCTM_SetLogicalAppName(menu, "HR");
    EXPECT_STREQ(CNCTM_GetLogicalAppName(menu), "HR");
    ASSERT_EQ(MENU_Choose(menu, 65413), 1);
    EXPECT_EQ(CNCTM_GetLogicalAppName(menu), nullptr);
    CNCTM_SetLogicalAppName(menu, "FIN");                // the item gets a name of its own
    EXPECT_STREQ(CNCTM_GetLogicalAppName(menu), "FIN");
    CNCTM_Terminate(menu);
    MENU_Dispose(menu);
}

TEST_F(ConnectionsMenu, KeepsFifteenItemsAndChoosingOneFlipsItsConnection) {
    void* menu = CNCTM_Create();
    kit::ClearDiagnostics();
    CNCTM_AddItem(menu, "FIN", "Financials", 1);
    for (int i = 2; i <= 16; ++i) CNCTM_AddItem(menu, "OTHER", ("App " + std::to_string(i)).c_str(), 0);
    EXPECT_EQ(MENU_GetCount(menu), 15);
    EXPECT_EQ(MENU_GetItemId(menu, 0), 65457);
    EXPECT_EQ(MENU_GetItemId(menu, 14), 65471);
    EXPECT_NE(kit::DiagnosticText().find("Connections menu cannot have more than 15 item(s).\nApp 16 not added."),
              std::string::npos) << kit::DiagnosticText();

    MENU_SetItemCheck(menu, 65457, 0);   // a stale mark: the drop-down sets it from the real state
    RES_Notify(menu, KEV_MENU_DROP);
    EXPECT_EQ(MENU_IsItemChecked(menu, 65457), 1);
    ASSERT_EQ(MENU_Choose(menu, 65457), 1);
    routeview::ClearJournal();
    CNCTM_ProcessSelect(menu);
    EXPECT_EQ(CWIN_AppIsConnected(win_, "FIN"), 0);
    auto journal = routeview::Journal();   // the work list no longer shows the application's work
    EXPECT_NE(std::find(journal.begin(), journal.end(), "work list refreshed"), journal.end());
    RES_Notify(menu, KEV_MENU_DROP);
    EXPECT_EQ(MENU_IsItemChecked(menu, 65457), 0);
    ASSERT_EQ(MENU_Choose(menu, 65457), 1);
    CNCTM_ProcessSelect(menu);
    EXPECT_EQ(CWIN_AppIsConnected(win_, "FIN"), 1);

    CNCTM_Terminate(menu);
    EXPECT_EQ(MENU_GetItemDataAt(menu, 0), 0);
    MENU_Dispose(menu);
}

}  // namespace
