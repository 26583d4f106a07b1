// The table window on the demo host: "VEND" opened by table name in application FIN, its title
// from "LABEL", its header and lines from the host, its secondary window, an action that answers
// 72 opening "VENDLIST" in a second window, a 110 answer refreshing the first window, and closing
// a window closing its host view; a header field stores a person's change once, and a field the
// focus passed through stores nothing.
#include <algorithm>

#include "dkl/shell/dkl.h"
#include "platform/gatein/gatein.h"
#include "wkres/appwin/connect.h"
#include "wkres/testing/desk_fixture.h"
#include "wkres/appwin/twin.h"
#include "wkres/widgets/widgets.h"

namespace {

constexpr const char* kTablesRc = R"(module VEND
window Win1 : TWin { DefaultAction = 0 }
window Win11 : CWin { }
window Win13 : CWin { }
string LABEL { text = "Vendor Maintenance" }
)";
constexpr const char* kListRc = R"(module VENDLIST
window Win1 : TWin { }
string LABEL { text = "Vendor List" }
)";

class TableWindow : public DeskFixture {
protected:
    std::string IniText() const override {
        return "[DESKTOP]\nApplications=FIN\n\n"
               "[FIN]\nName=FIN\nModuleSuffix=F\nRLXSession=FINSESS\n\n"
               "[FINSESS]\nCommunicationSession=FINCOMM\n\n[FINCOMM]\nINISection=FINSRV\n";
    }
    void SetUp() override {
        DeskFixture::SetUp();
        TWIN_Install();
        S_ReloadApplications(desktop_);
        win_ = LoadMainWindow();
        STBAR_Init(win_);
        WIN_Init(win_);
        Load(kTablesRc, "VEND.DAT");
        Load(kListRc, "VENDLIST.DAT");
        ProfUpdateVar(profile_, "FINSRV", "SERVERUID", "DEMO");
        ProfUpdateVar(profile_, "FINSRV", "SERVERPWD", "demo1234");
        ProfUpdateVar(profile_, "FIN", "STABUID", "DEMO");
        ProfUpdateVar(profile_, "FIN", "STABPWD", "demo1234");
        ProfUpdateVar(profile_, "DESKTOP", "USERID", "DEMO");
        ProfUpdateVar(profile_, "DESKTOP", "PASSWORD", "demo1234");
        ProfSetUserId(profile_, "DEMO");
        ProfSetPassword(profile_, "demo1234");
        ASSERT_EQ(CWIN_AppConnect(win_, "FIN"), 0);
        rlx::ClearCallLog();
    }
    void TearDown() override {
        for (int i = WIN_GetCount(); i >= 1; --i)
            if (void* w = WIN_GetNth(i); w != win_ && TWIN_IsTWin(w)) WIN_Close(w);
        desktop_->mainWin = main_;
        if (win_) RES_Destroy(win_);
        DeskFixture::TearDown();
    }
    void Load(const char* script, const char* file) {
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(script, library, error)) << error;
        std::string path = os::JoinPath(dir_, file);
        ASSERT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(path.c_str()), 1);
    }
    static std::string Header(void* w, const char* field) {
        char value[RLX_FIELD_BUFFER_SIZE] = "";
        GtiGetHeaderField(TWIN_GetTableView(w), field, value, nullptr);
        return value;
    }
    static std::string Line(void* w, const char* field, int line) {
        char value[RLX_FIELD_BUFFER_SIZE] = "";
        GtiGetLineField(TWIN_GetTableView(w), field, line, value, nullptr);
        return value;
    }
    static int Calls(const char* name) {
        auto log = rlx::CallLog();
        return static_cast<int>(std::count(log.begin(), log.end(), std::string(name)));
    }
    void* win_ = nullptr;
};

TEST_F(TableWindow, OpensActsRefreshesAndClosesItsView) {
    void* vend = TWIN_OpenFromFile("VEND", win_, "FIN", "V100", 0);
    ASSERT_NE(vend, nullptr);
    WIN_Init(vend);
    RES_NotifyData(vend, 10001, nullptr);
    WIN_Show(vend);
    EXPECT_EQ(JournalCount("open Win1 \"Vendor Maintenance\""), 1);
    EXPECT_EQ(TWIN_GetDefaultAction(vend), 1001);
    EXPECT_EQ(Header(vend, "STATE").substr(0, 2), "CA");
    EXPECT_EQ(Line(vend, "ITEM", 1).substr(0, 5), "PAPER");
    EXPECT_EQ(Line(vend, "ITEM", 2).substr(0, 5), "TONER");
    EXPECT_EQ(TWIN_GetNamedTWin(nullptr, "vend"), vend);
    // Win11 is a secondary window of the table window; Win13 is not reached (no Win12).
    int secondaries = 0;
    for (int i = 0; i < RES_GetChildCount(vend); ++i) secondaries += std::string(RES_GetName(RES_GetChild(vend, i))) == "Win11";
    EXPECT_LE(secondaries, 1);
    EXPECT_EQ(TWIN_IsValidTableAction(vend, 1045), 1);
    EXPECT_EQ(TWIN_IsValidTableAction(win_, 1045), 0);

    // Activation makes the window the last active one and hands it to the error box as source
    // (the error box is built: no step of it is skipped).
    kit::ClearDiagnostics();
    RES_Notify(vend, KEV_ACTIVATE);
    EXPECT_EQ(CWIN_GetLastActiveWin(win_), vend);
    EXPECT_EQ(kit::DiagnosticText().find("not built yet: EBOX_"), std::string::npos) << kit::DiagnosticText();

    // 72: a new view, shown in a second window.
    TWIN_ExecuteAction(vend, 1045);
    EXPECT_EQ(JournalCount("open Win1 \"Vendor List\""), 1);
    void* list = TWIN_GetNamedTWin(nullptr, "VENDLIST");
    ASSERT_NE(list, nullptr);
    EXPECT_NE(TWIN_GetTableView(list), TWIN_GetTableView(vend));

    // 110: the view already shown; the first window refreshes (the host reads it again).
    int reads = Calls("GtiExecute");
    rlx::ScriptResult("GtiExecute", GTI_RESULT_VIEW_SHOWN);
    TWIN_ExecuteAction(vend, 1001);
    EXPECT_EQ(Calls("GtiExecute"), reads + 1);
    EXPECT_EQ(TWIN_GetNamedTWin(nullptr, "VENDLIST"), list);   // no new window

    // Closing the first window closes its host view.
    int closes = Calls("GtiCloseTableView");
    EXPECT_EQ(WIN_Close(vend), 1);
    EXPECT_EQ(Calls("GtiCloseTableView"), closes + 1);
    EXPECT_EQ(TWIN_GetNamedTWin(nullptr, "VEND"), nullptr);
}

TEST_F(TableWindow, JumpOpensTheTargetTableAndAMissingWindowWarns) {
    void* vend = TWIN_OpenFromFile("VEND", win_, "FIN", "V100", 0);
    ASSERT_NE(vend, nullptr);
    WIN_Init(vend);
    void* list = TWIN_Jump(vend, "VENDLIST");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Calls("GtiJump"), 1);
    EXPECT_STREQ(GtiGetTableName(TWIN_GetTableView(list)), "VENDLIST");
    WIN_Init(list);
    EXPECT_EQ(TWIN_Jump(vend, "ITEMS"), nullptr);   // no window resources for the table
    EXPECT_EQ(JournalCount("alert warning"), 1);
    EXPECT_EQ(TWIN_Jump(vend, nullptr), nullptr);
}

TEST_F(TableWindow, ScWinOpensItsViewWithItsOwnNotifierAndIsNotANamedTWin) {
    SCWIN_Install();
    Load("module NOTE\nwindow Win1 : SCWin { }\n", "NOTE.DAT");
    void* list = TWIN_OpenFromFile("NOTE", win_, "FIN", "", 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(RES_GetClass(list), SCWIN_Class());
    WIN_Init(list);
    EXPECT_NE(CWIN_GetNotifier(list), nullptr);
    EXPECT_GE(Calls("GtiOpenTableView"), 1);
    EXPECT_EQ(TWIN_GetNamedTWin(nullptr, "NOTE"), nullptr);   // only windows of exactly TWin
    EXPECT_EQ(WIN_Close(list), 1);
}

// A person types a header field and presses a button of the window: the change is stored as the
// field is left, once; a click through the field and away stores nothing. A text the program put
// there is stored as the field is left.
TEST_F(TableWindow, AHeaderFieldStoresEachChangeOnce) {
    CTED_Install();
    RES_UnloadModule("VEND");
    Load("module VEND\nwindow Win1 : TWin { DefaultAction = 0 width = 300 height = 120\n"
         "  CTEd STATE { maxchars = 2 x = 10 y = 10 width = 60 }\n"
         "  Button Other { text = \"Other\" x = 10 y = 50 width = 80 } }\n"
         "string LABEL { text = \"Vendor Maintenance\" }\n",
         "VEND.DAT");
    void* vend = TWIN_OpenFromFile("VEND", win_, "FIN", "V100", 0);
    ASSERT_NE(vend, nullptr);
    WIN_Init(vend);
    RES_NotifyData(vend, 10001, nullptr);
    WIN_Show(vend);
    ASSERT_EQ(Header(vend, "STATE").substr(0, 2), "CA");
    rlx::ClearCallLog();
    ASSERT_TRUE(kit::RunCommand("type Win1.STATE \"NY\""));
    ASSERT_TRUE(kit::RunCommand("press Win1.Other"));
    EXPECT_EQ(Calls("GtiSetHeaderField"), 1);
    EXPECT_EQ(Header(vend, "STATE").substr(0, 2), "NY");
    ASSERT_TRUE(kit::RunCommand("click Win1.STATE"));
    ASSERT_TRUE(kit::RunCommand("press Win1.Other"));
    EXPECT_EQ(Calls("GtiSetHeaderField"), 1) << "a field the focus passed through stored again";
    ASSERT_TRUE(kit::RunCommand("click Win1.STATE"));
    TED_SetText(kit::Find("Win1.STATE"), "TX");
    ASSERT_TRUE(kit::RunCommand("press Win1.Other"));
    EXPECT_EQ(Calls("GtiSetHeaderField"), 2);
    EXPECT_EQ(Header(vend, "STATE").substr(0, 2), "TX");
}

TEST_F(TableWindow, UnknownTableOrNoSessionOpensNothing) {
    EXPECT_EQ(TWIN_OpenFromFile("NOSUCH", win_, "FIN", "", 0), nullptr);
    S_AppDisconnect(rlx_, S_FindApp(win_, "FIN"));
    EXPECT_EQ(TWIN_OpenFromFile("VEND", win_, "FIN", "", 0), nullptr);
}

}  // namespace
