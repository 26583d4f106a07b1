// Widgets bound to the host: a vendor window loaded from a compiled resource library under the
// table set of default procedures, driven by the kit's interaction script, moves the state and
// the active flag between the host and its radio group and check button both ways; the default
// procedure sets, per-widget data and the common utilities.
#include <string>
#include <utility>
#include <vector>

#include "dkl/datawin/bind.h"
#include "dkl/shell/dkl.h"
#include "dkl/datawin/hlwgt.h"
#include "dkl/datawin/nfy.h"
#include "dkl/datawin/oicom.h"
#include "platform/kit/kittest.h"
#include "wkres/testing/desk_fixture.h"
#include "wkres/appwin/twin.h"

namespace {

class Bound : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        TWIN_Install();
        ASSERT_EQ(RES_LoadFile(HL_BINARY_DIR "/dkl_test_data/VEND.DAT"), 1) << "build target dkl_test_data";
        rlx::RunHostScript("INSERT INTO table_fields VALUES ('VEND', 'ACTIVE', 'H', 4, 1), ('VEND', 'TAXED', 'L', 4, 1);\n");
        session_ = ConnectFin();
    }

    // A VEND view read for the vendor.
    GTIVIEW ReadVendor(const char* vendor) {
        GTIVIEW view = GtiCreateTableView(session_, "VEND", 10, "", 1001, nullptr);
        EXPECT_EQ(GtiOpenTableView(view, session_, nullptr), 0);
        GtiSetHeaderField(view, "VEND_NUM", vendor, nullptr);
        GtiSetActionRequest(view, 1001);
        GtiExecute(view, view, nullptr, nullptr);
        return view;
    }

    static std::string Header(GTIVIEW view, const char* field, int line = 0) {
        char value[RLX_FIELD_BUFFER_SIZE] = "";
        if (line) GtiGetLineField(view, field, line, value, nullptr);
        else GtiGetHeaderField(view, field, value, nullptr);
        std::string text = value;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    QUORSESSION session_ = nullptr;
};

TEST_F(Bound, RadioGroupAndCheckButtonsMoveValuesBetweenHostAndWidgets) {
    GTIVIEW view = ReadVendor("V100");
    ASSERT_EQ(Header(view, "STATE"), "CA");
    // The table window loads under the application's table set of default procedures and puts
    // the desktop's own back; a line row loads under the table-line set.
    void* win = TWIN_Open(view, main_, "FIN", 0);
    ASSERT_NE(win, nullptr);
    EXPECT_NE(CLASS_GetDefNfy(PANEL_Class()), NPANL_DefNfy);
    EXPECT_EQ(RES_GetNfy(PANEL_FindObject(win, "Header")), NPANL_DefNfy);
    NFY_InstallTableLineDefNfyProcsDS(nullptr, 0);
    void* row = RES_LoadCopy("VEND", "LineRow");
    NFY_RestoreOIDefNfyProcs();
    ASSERT_NE(row, nullptr);
    PANEL_AddObject(PANEL_FindObject(win, "Header"), row);
    WIN_Init(win);
    RES_NotifyData(win, 10001, nullptr);   // host to widgets
    void* ca = kit::Find("Win1.Header.STATE.CA");
    void* ny = kit::Find("Win1.Header.STATE.NY");
    void* active = kit::Find("Win1.Header.ACTIVE");
    void* taxed = kit::Find("Win1.Header.LineRow.TAXED");
    ASSERT_TRUE(ca && ny && active && taxed);
    EXPECT_EQ(BUT_IsOn(ca), 1);
    EXPECT_EQ(BUT_IsOn(ny), 0);
    EXPECT_EQ(BUT_IsOn(active), 0);
    EXPECT_EQ(Header(view, "ACTIVE"), "N");   // a value that is neither on nor off gets the off value
    EXPECT_EQ(Header(view, "TAXED", 1), "N");

    // The user picks NY and ticks ACTIVE and TAXED: the widgets write the view's fields.
    kit::SetScript("press Win1.Header.STATE.NY\npress Win1.Header.ACTIVE\npress Win1.Header.LineRow.TAXED\n");
    kit::RunScript();
    EXPECT_EQ(BUT_IsOn(ny), 1);
    EXPECT_EQ(BUT_IsOn(ca), 0);
    EXPECT_EQ(Header(view, "STATE"), "NY");
    EXPECT_EQ(Header(view, "ACTIVE"), "Y");
    EXPECT_EQ(Header(view, "TAXED", 1), "Y");

    // Stored (the line marked changed as the grid marks an edited line): the host database holds
    // the line's flag, and a new window over a new view shows it.
    GtiSetLineChangeStatus(view, 1, 'C');
    TWIN_ExecuteAction(win, 1011);
    GTIVIEW again = ReadVendor("V100");
    EXPECT_EQ(Header(again, "TAXED", 1), "Y");
    GtiCloseTableView(&again, nullptr);

    // The alternative views: a press shows the button's own panel and hides the other's.
    void* items = kit::Find("Win1.Views.Items");
    void* prices = kit::Find("Win1.Views.Prices");
    ASSERT_TRUE(items && prices);
    kit::SetScript("press Win1.Views.Bar.AltView2\n");
    kit::RunScript();
    EXPECT_FALSE(VOBJ_IsHidden(prices));
    EXPECT_TRUE(VOBJ_IsHidden(items));
    kit::SetScript("press Win1.Views.Bar.AltView1\n");
    kit::RunScript();
    EXPECT_FALSE(VOBJ_IsHidden(items));
    EXPECT_TRUE(VOBJ_IsHidden(prices));
    WIN_Close(win);   // the window gives back its view and its error-box content
}

TEST_F(Bound, ATableWindowThatCannotLoadPutsTheDesktopsProceduresBack) {
    GTIVIEW view = GtiCreateTableView(session_, "EMP", 10, "", 1001, nullptr);   // no window resource
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(TWIN_Open(view, main_, "FIN", 0), nullptr);
    EXPECT_NE(CLASS_GetDefNfy(PANEL_Class()), NPANL_DefNfy);
    EXPECT_NE(CLASS_GetDefNfy(BUT_ClassB()), NTBUT_TableDefNfy);
    GtiCloseTableView(&view, nullptr);
}

TEST_F(Bound, InstallAndRestoreTheDefaultProcedureSets) {
    NFY_InstallTableDefNfyProcsDS(nullptr, 0);
    EXPECT_EQ(CLASS_GetDefNfy(PANEL_Class()), NPANL_DefNfy);
    for (CLASS_Rec* cls : {BUT_ClassB(), PBUT_Class(), BUT_ClassD(), CBUT_Class()})
        EXPECT_EQ(CLASS_GetDefNfy(cls), NTBUT_TableDefNfy);
    NFY_InstallDocDefNfyProcsDS(nullptr, 0);
    EXPECT_EQ(CLASS_GetDefNfy(PANEL_Class()), NPANL_DocDefNfy);
    EXPECT_EQ(CLASS_GetDefNfy(TWIN_Class()), TWIN_DefNfy);   // the document set leaves the table window alone
    DefNfyProcs own{};
    own.tableWindow = SCWIN_DefNfy;
    NFY_InstallTableDefNfyProcsDS(&own, 5);
    EXPECT_EQ(CLASS_GetDefNfy(TWIN_Class()), SCWIN_DefNfy);
    EXPECT_EQ(CLASS_GetDefNfy(PANEL_Class()), NPANL_DefNfy);   // empty entries take the library defaults
    EXPECT_EQ(NFY_GetDKLDefNfyProcs()->flag, 0);                // a record flag of 0 stores nothing
    own.tableLineButton = SCWIN_DefNfy;
    NFY_SetDKLDefNfyProcsDS(&own, 0);
    EXPECT_EQ(NFY_GetDKLDefNfyProcs()->tableLineButton, NTBUT_TableLineDefNfy);   // not taken
    EXPECT_EQ(NFY_GetDKLDefNfyProcs()->tableWindow, SCWIN_DefNfy);
    DefNfyProcs back{};
    back.tableWindow = TWIN_DefNfy;
    NFY_SetDKLDefNfyProcsDS(&back, 0);
    NFY_RestoreOIDefNfyProcs();
    EXPECT_NE(CLASS_GetDefNfy(PANEL_Class()), NPANL_DefNfy);
    void* panel = PANEL_Create();
    EXPECT_EQ(RES_Notify(panel, 10055), PANEL_DefNfy(panel, 10055));
    RES_Destroy(panel);
}

TEST_F(Bound, CheckButtonNamesGiveFieldAndValues) {
    struct Case {
        const char* name;
        const char* field;
        const char* on;
        const char* off;
    } cases[] = {{"9A9I9STATUS", "STATUS", "A", "I"}, {"FLAG", "FLAG", "Y", "N"}, {"9A", "", "A", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* button = CLASS_NewObject(CBUT_Class());
        RES_SetName(button, c.name);
        NTBUT_CheckInitDKLData(button);
        auto* r = static_cast<CheckButtonRec*>(RES_GetClient(button));
        EXPECT_STREQ(r->fieldName, c.field);
        EXPECT_STREQ(r->onValue, c.on);
        EXPECT_STREQ(r->offValue, c.off);
        EXPECT_EQ(HLWGT_GetLogicalAppName(button), nullptr);
        NTBUT_CheckTerminateDKLData(button);
        EXPECT_EQ(RES_GetClient(button), nullptr);
        RES_Destroy(button);
    }
}

TEST(CommonUtilities, StringsDatesTimesAndKeys) {
    char blanks[] = "   ";
    OICOM_StripSpaces(blanks);
    EXPECT_STREQ(blanks, "   ");
    OICOM_TrimStr(blanks);
    EXPECT_STREQ(blanks, "");
    char spread[] = "  a   b  c ";
    OICOM_StripAllSpaces(spread);
    EXPECT_STREQ(spread, "a b c");
    char* digits = nullptr;
    OICOM_StripCommas("1,234,567", &digits);
    EXPECT_STREQ(digits, "1234567");
    PTR_Dispose(digits);
    EXPECT_EQ(OICOM_CompareDates("01/02/2000", "12/31/1999", nullptr, nullptr), 1);
    EXPECT_EQ(OICOM_CompareDates("01/02/2000", "01/02/2000", "12:00:00 AM", "00:00:01 PM"), -1);
    for (auto [year, leap] : {std::pair{1900, 0}, {2000, 1}, {1996, 1}, {96, 1}, {400, 0}, {3000, 1}})
        EXPECT_EQ(OICOM_CheckLeapYear(year), leap) << year;
    EXPECT_EQ(OICOM_CheckDate(29, 2, 0), 1);
    EXPECT_EQ(OICOM_CheckDate(29, 2, 1999), 0);
    EXPECT_EQ(OICOM_CheckDate(0, 1, 1999), 1);
    EXPECT_EQ(OICOM_CheckDate(31, 4, 1999), 0);
    EXPECT_EQ(OICOM_CheckDate(1, 13, 1999), 0);
    char* time = STR_Dup("1:30", -1);
    OICOM_ConvertTime(&time, 'M');
    double minutes = 0;
    ASSERT_TRUE(STR_ScanValue(time, &minutes));
    EXPECT_DOUBLE_EQ(minutes, 90);
    OICOM_SetToNewStr(&time, "45");
    OICOM_ConvertTime(&time, 'H');
    EXPECT_STREQ(time, "45");   // a bare number stays
    PTR_Dispose(time);
    std::string a(45, '\0'), b(45, '\0');
    a.replace(0, 2, "AB");
    b.replace(0, 2, "CD");
    a.replace(17, 3, "INV");
    b.replace(17, 3, "INV");
    EXPECT_EQ(OICOM_CompareDocKey(a.c_str(), b.c_str()), 0);   // blank third part: first two ignored
    b.replace(10, 3, "123");
    EXPECT_EQ(OICOM_CompareDocKey(a.c_str(), b.c_str()), 1);
    EXPECT_EQ(OICOM_CompareDocKey(nullptr, b.c_str()), -1);
    DynArray* array = ARR_New();
    OICOM_ArrayDeleteIndex(array, 0);   // position equal to the count: nothing
    OICOM_DeepKillArray(&array);
    EXPECT_EQ(array, nullptr);
}

}  // namespace

namespace {

TEST_F(Bound, ThreeButtonAlertAndCodeNames) {
    EXPECT_EQ(OICOM_CustomAlertWin(0, 0, 2, 2, 3, "a", "b", "c", "Same codes"), ALRTW_OK);   // one OK button
    EXPECT_EQ(OICOM_CustomAlertWin(0, 0, 2, 1, 3, "&Continue Search", "Search &All", "Cancel", "Found"), 2);
    kit::AnswerNextAlert(ALRTW_CANCEL);
    EXPECT_EQ(OICOM_CustomAlertWin(0, 0, 2, 1, 3, "&Continue Search", "Search &All", "Cancel", "Found"), 3);
    EXPECT_EQ(OICOM_GetCodeName("", "FIN", 'T'), nullptr);
    char* fitted = OICOM_TruncateString("Vendor", 0, nullptr);
    EXPECT_STREQ(fitted, " ");
    PTR_Dispose(fitted);
}

}  // namespace

namespace {

void* g_tabPanel = nullptr;
std::vector<std::pair<void*, void*>> g_tabWords;   // the panel's next and previous words during 107

int TabWindow(void* window, int event) {
    if (event == 5000) NPANL_AutoTab(g_tabPanel);
    if (event == 107) g_tabWords.emplace_back(VOBJ_GetKeyList(g_tabPanel), VOBJ_GetKey(g_tabPanel));
    return event == 5000 || event == 107 ? 0 : WIN_DefNfy(window, event);
}

TEST(PanelAutoTab, TheTargetIsThePanelsLinkOfItsDirectionForOneStep) {
    kit::Reset();
    void* win = CLASS_NewObject(WIN_Class());
    g_tabPanel = PANEL_Create();
    RES_AddChild(win, g_tabPanel);
    RES_SetNfy(win, TabWindow);
    int next = 0, previous = 0, own = 0;
    VOBJ_SetKeyList(g_tabPanel, &own);
    intptr_t forward[2] = {reinterpret_cast<intptr_t>(&next), 0};
    intptr_t backward[2] = {reinterpret_cast<intptr_t>(&previous), 1};
    intptr_t other[2] = {reinterpret_cast<intptr_t>(&next), 2};
    RES_NotifyData(win, 5000, forward);
    RES_NotifyData(win, 5000, backward);
    RES_NotifyData(win, 5000, other);   // any other direction does nothing
    ASSERT_EQ(g_tabWords.size(), 2u);
    EXPECT_EQ(g_tabWords[0].first, &next);
    EXPECT_EQ(g_tabWords[1].second, &previous);
    EXPECT_EQ(g_tabWords[1].first, &own);
    EXPECT_EQ(VOBJ_GetKeyList(g_tabPanel), &own);   // put back after the step
    EXPECT_EQ(VOBJ_GetKey(g_tabPanel), nullptr);
    VOBJ_SetKeyList(g_tabPanel, nullptr);
    RES_Destroy(win);
    kit::Reset();
}

}  // namespace
