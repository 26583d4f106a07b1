// Push buttons that act by their name, loaded from a compiled resource library under the table
// set of default procedures: each takes its record and procedure on creation; the chart buttons
// load their specification or log its absence; the refresh and document-text buttons reach
// their window.
#include <string>
#include <vector>

#include "dkl/datawin/bind.h"
#include "dkl/shell/dkl.h"
#include "dkl/datawin/nfy.h"
#include "dkl/datawin/push.h"
#include "platform/kit/kittest.h"
#include "wkres/testing/desk_fixture.h"

namespace {

std::vector<int> g_windowEvents;

int RecordWindow(void* window, int event) {
    if (event >= 10000) g_windowEvents.push_back(event);
    return CLASS_GetDefNfy(RES_GetClass(window))(window, event);
}

class NamedPush : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        ASSERT_EQ(RES_LoadFile(HL_BINARY_DIR "/dkl_test_data/VEND.DAT"), 1) << "build target dkl_test_data";
        g_windowEvents.clear();
        NFY_InstallTableDefNfyProcsDS(nullptr, 0);
        win_ = WIN_Load("VEND", "Buttons");
        ASSERT_NE(win_, nullptr);
        static_cast<CWinRec*>(win_)->desktop = desktop_;
        RES_SetNfy(win_, RecordWindow);
        WIN_Init(win_);
        NFY_RestoreOIDefNfyProcs();
    }
    void TearDown() override {
        if (win_) RES_Destroy(win_);
        DeskFixture::TearDown();
    }
    void* Part(const char* name) { return PANEL_FindObject(win_, name); }

    void* win_ = nullptr;
};

TEST_F(NamedPush, EachNameTakesItsRecordAndProcedure) {
    EXPECT_EQ(RES_GetNfy(Part("SUSFLEAF")), NTBUT_SUSFLeafPushTableDefNfy);
    EXPECT_EQ(RES_GetNfy(Part("TEXTLEAF")), NTBUT_TextLeafPushDocDefNfy);
    EXPECT_EQ(RES_GetNfy(Part("CHART_SALES")), S_ChartButtonNfy);
    EXPECT_EQ(RES_GetNfy(Part("CHART_REFRESHALL")), S_RefreshAllChartsNfy);
    EXPECT_EQ(RES_GetNfy(Part("IM_DEMO")), IMDEMO_PushNfy);
    EXPECT_EQ(RES_GetNfy(Part("OK")), NTBUT_TableDefNfy);
    EXPECT_NE(RES_GetClient(Part("SUSFLEAF")), nullptr);
    EXPECT_NE(RES_GetClient(Part("OK")), nullptr);
    EXPECT_EQ(RES_GetClient(Part("CHART_REFRESHALL")), nullptr);
    EXPECT_EQ(RES_GetClient(Part("IM_DEMO")), nullptr);

    auto* sales = static_cast<ChartButtonRec*>(RES_GetClient(Part("CHART_SALES")));
    ASSERT_NE(sales, nullptr);
    ASSERT_NE(sales->spec, nullptr);
    EXPECT_STREQ(RES_GetName(sales->spec), "CHART_SALES_CHARTSPEC");
    EXPECT_EQ(RES_IsInitialized(sales->spec), 1);
    EXPECT_EQ(sales->window, 0u);
    auto* costs = static_cast<ChartButtonRec*>(RES_GetClient(Part("CHART_COSTS")));
    ASSERT_NE(costs, nullptr);
    EXPECT_EQ(costs->spec, nullptr);
    std::string log = Read("ERROR.LOG");
    EXPECT_NE(log.find("Chart Spec Resource CHART_COSTS_CHARTSPEC not found in module VEND"), std::string::npos) << log;
    EXPECT_NE(log.find("Could not load and init ChartSpec Resource"), std::string::npos);

    // The window goes with its buttons' records and the kept specification.
    void* spec = sales->spec;
    RES_Destroy(win_);
    win_ = nullptr;
    EXPECT_EQ(RES_IsLive(spec), 0);
}

TEST_F(NamedPush, PressesReachTheWindow) {
    // A chart button without a specification does nothing; the refresh button asks the window.
    kit::SetScript("press Buttons.CHART_COSTS\npress Buttons.CHART_REFRESHALL\n");
    kit::RunScript();
    EXPECT_EQ(g_windowEvents, std::vector<int>{10038});
    EXPECT_EQ(static_cast<ChartButtonRec*>(RES_GetClient(Part("CHART_COSTS")))->window, 0u);

    // The document-text button gives the focus back to the field that had it and asks the window
    // for that field's document text.
    void* mainWin = LoadMainWindow();
    WIN_Init(mainWin);
    void* note = Part("NOTE");
    ASSERT_EQ(WMGR_SetFocusField(note), 1);
    VOBJ_SetFocus(Part("TEXTLEAF"));
    EXPECT_EQ(RES_FromObjHandle(RES_HandleFromData(HLWGT_GetUserClientData(Part("TEXTLEAF")))), note);
    g_windowEvents.clear();
    kit::SetScript("press Buttons.TEXTLEAF\n");
    kit::RunScript();
    EXPECT_EQ(VOBJ_GetFocus(), note);
    EXPECT_EQ(g_windowEvents, std::vector<int>{10035});
    RES_Destroy(mainWin);
}

}  // namespace
