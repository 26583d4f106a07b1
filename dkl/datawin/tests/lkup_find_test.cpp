// Find Code from an invoice's vendor field: the vendor table window opens as a Find Code window
// with the toolbar, its choose button fills the field, and the window closes with its caller. The
// complex Find Code adds a view per module table, with module buttons that scroll.
#include <algorithm>
#include <functional>

#include "dkl/shell/classes.h"
#include "dkl/datawin/lkup.h"
#include "dkl/testing/doc_fixture.h"
#include "platform/kit/kittbar.h"
#include "platform/rlx/host.h"
#include "wkres/widgets/specs.h"

class FindCode : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        dkl::InstallDesktopClasses();
        LKUPR_Init();
        std::string vend;
        ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/demo/desktop/VEND.rc", vend));
        LoadLibrary(vend.c_str(), "VEND.DAT");
        std::string list;
        ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/demo/desktop/VENDLIST.rc", list));
        LoadLibrary(list.c_str(), "VENDLIST.DAT");
        std::string bar;
        ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/hldesk/res/FindCode.rc", bar));
        LoadLibrary(bar.c_str(), "FindCode.DAT");
        LoadLibrary(R"(module FCT
object Vend : FldSp { ComponentName = "DOCH" FieldName = "VEND_NUM" }
object Details : Lkup { LookupTableName = "VEND" LookupKyBldFldSpec = (FCT.Vend) }
object NoDetails : Lkup { LookupKyBldFldSpec = (FCT.Vend) }
object Pick : Lkup { ChooseCodeTableName = "VEND" ChooseCodeFldName = "VEND_NUM" ChooseCodeKyBldFldSpec = (FCT.Vend) }
object Cx12 : Lkup { ChooseCodeTableName = "COMPLEX_CX12" ChooseCodeFldName = "VEND_NUM" ChooseCodeKyBldFldSpec = (FCT.Vend) }
object Vendors : Lkup { ChooseCodeTableName = "vend_complex" ChooseCodeFldName = "VEND_NUM" ChooseCodeKyBldFldSpec = (FCT.Vend) }
object Nope : Lkup { ChooseCodeTableName = "COMPLEX_NOPE" ChooseCodeFldName = "VEND_NUM" ChooseCodeKyBldFldSpec = (FCT.Vend) }
object Both : Lkup { ChooseCodeTableName = "VEND" ChooseCodeFldName = "VEND_NUM" ChooseCodeKyBldFldSpec = (FCT.Vend)
    ChooseCodeFromFld = ("VEND_NUM") ChooseCodeToFldSpec = (FCT.Vend) }
)", "FCT.DAT");
        LoadLibrary(R"(module CX12
strings ModNames { items = ("VEND Vendors", "M01 One", "M02 Two", "M03 Three", "M04 Four", "M05 Five", "M06 Six",
    "M07 Seven", "M08 Eight", "M09 Nine", "M10 Ten", "M11 Eleven") }
)", "CX12.DAT");
        LoadLibrary(R"(module ComplexChCode
strings ModNames { items = ("VEND Vendors", "VENDLIST Vendor list", "NOSUCHTABLE Nothing") }
)", "ComplexChCode.DAT");
        LKUP_CreateFindCodeTBar();
        inv_ = OpenInvoice("00000001");
        ASSERT_NE(inv_, nullptr);
        WIN_Show(inv_);
        edit_ = kit::Find("Win1.Header.VEND_NUM");
        ASSERT_NE(edit_, nullptr);
    }
    void TearDown() override {
        LKUP_DestroyFindCodeTBar();
        DocFixture::TearDown();
    }
    static void* Search(void* w) {
        if (WIN_GetTitle(w) && std::string(WIN_GetTitle(w)).rfind("Find Code on ", 0) == 0) return w;
        for (int i = 1; i <= WIN_GetChildCount(w); ++i)
            if (void* found = Search(WIN_GetChild(w, i))) return found;
        return nullptr;
    }
    static void* FindCodeWindow() {
        for (int i = 1; i <= WIN_GetCount(); ++i)
            if (void* found = Search(WIN_GetNth(i))) return found;
        return nullptr;
    }
    static void Press(void* window, int kind) {
        void* bar = PANEL_FindObject(window, "TBar1");
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(TBAR_SetCursorToKind(bar, kind), 1);
        RES_Notify(bar, 221);
    }
    void* inv_ = nullptr;
    void* edit_ = nullptr;
};

TEST_F(FindCode, ChosenCodeFillsTheField) {
    DtiSetField(HeaderLine(inv_), "VEND_NUM", "V200", nullptr);   // the Find Code window opens on this vendor
    RES_Notify(inv_, 10001);
    LKUP_ChooseCode(RES_Get("FCT", "Pick"), edit_, -1);
    void* fc = FindCodeWindow();
    ASSERT_NE(fc, nullptr) << kit::DiagnosticText();
    EXPECT_STREQ(WIN_GetTitle(fc), "Find Code on Vendor Maintenance");
    EXPECT_EQ(LKUP_IsWinFindCode(fc), 1);
    EXPECT_EQ(LKUP_IsWinFindCode(inv_), 0);

    // Find Code from the Find Code window itself is refused.
    LKUP_ChooseCode(RES_Get("FCT", "Pick"), PANEL_FindObject(PANEL_FindObject(fc, "Header"), "VEND_NUM"), -1);
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), "You can not do a 'Find Code' action on a 'Find Code' window");

    TED_SetText(edit_, "V999");   // typed meanwhile: the choice replaces it
    Press(fc, 0);
    EXPECT_EQ(FindCodeWindow(), nullptr);
    EXPECT_EQ(Field(HeaderLine(inv_), "VEND_NUM"), "V200");
    EXPECT_STREQ(TED_GetText(edit_), "V200");
}

TEST_F(FindCode, BadSpecificationsAndClosingWithTheCaller) {
    LKUP_ChooseCode(RES_Get("FCT", "Both"), edit_, -1);
    EXPECT_EQ(FindCodeWindow(), nullptr);
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), "Could not do a 'Find Code' action on this field");

    LKUP_ChooseCode(RES_Get("FCT", "Pick"), edit_, -1);
    ASSERT_NE(FindCodeWindow(), nullptr);
    WIN_Close(inv_);
    EXPECT_EQ(FindCodeWindow(), nullptr);
}

// Field details open the lookup table's window on the field's key; a specification without a table
// only warns.
TEST_F(FindCode, FieldDetailsOpenTheTableOnTheKey) {
    LKUP_ShowFieldDetails(RES_Get("FCT", "NoDetails"), inv_);
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), "Code details are not set up for this field");
    kit::ClearJournal();
    LKUP_ShowFieldDetails(RES_Get("FCT", "Details"), inv_);
    std::string journal;
    for (const std::string& line : kit::Journal()) journal += line + "\n";
    EXPECT_NE(journal.find("open Win1 \"Vendor Maintenance\""), std::string::npos) << journal;
    void* details = VOBJ_GetWindow(kit::Find("Win1.Lines_LBOX"));
    ASSERT_NE(details, nullptr);
    EXPECT_STREQ(TED_GetText(PANEL_FindObject(PANEL_FindObject(details, "Header"), "VEND_NUM")), "V100");
    WIN_Close(details);
}

namespace {

// The toolbar's buttons from the first after the template's four: kind and text, "-" when disabled.
std::string ModuleBar(void* window) {
    void* bar = PANEL_FindObject(window, "TBar1");
    std::string out;
    for (int i = 4; bar && TBAR_GoTo(bar, i); ++i) {
        TBAR_ButInfo info {};
        TBAR_GetButInfo(bar, &info);
        out += (i > 4 ? " " : "") + std::to_string(info.kind) + (*info.textA ? ":" + std::string(info.textA) : "") +
               (TBAR_IsButtonEnabled(bar) ? "" : "-");
    }
    return out;
}

void Resize(void* window, int width) {
    void* bar = PANEL_FindObject(window, "TBar1");
    VOBJ_Rect r {};
    VOBJ_GetRect(bar, &r);
    VOBJ_SetBounds(bar, r.left, r.top, width, r.bottom - r.top);
    RES_Notify(window, 111);
}

void PressModule(void* window, const char* module) {
    void* bar = PANEL_FindObject(window, "TBar1");
    for (int i = 0; TBAR_GoTo(bar, i); ++i) {
        TBAR_ButInfo info {};
        TBAR_GetButInfo(bar, &info);
        if (info.kind == 6 && std::string(info.textA) == module) {
            RES_Notify(bar, 221);
            return;
        }
    }
    ADD_FAILURE() << "no module button " << module;
}

std::vector<std::string> FindCodeTitles() {
    std::vector<std::string> titles;
    std::function<void(void*)> walk = [&](void* w) {
        if (LKUP_IsWinFindCode(w) && WIN_GetTitle(w) && *WIN_GetTitle(w)) titles.push_back(WIN_GetTitle(w));
        for (int i = 1; i <= WIN_GetChildCount(w); ++i) walk(WIN_GetChild(w, i));
    };
    for (int i = 1; i <= WIN_GetCount(); ++i) walk(WIN_GetNth(i));
    std::sort(titles.begin(), titles.end());
    return titles;
}

}  // namespace

// Twelve modules on a toolbar with room for four: the arrows scroll through them, and a wider
// toolbar shows more, moving the first back so that the last module is on the last button.
TEST_F(FindCode, ComplexFindCodeScrollsItsModuleButtons) {
    LKUP_ChooseCode(RES_Get("FCT", "Cx12"), edit_, -1);
    void* fc = FindCodeWindow();
    ASSERT_NE(fc, nullptr) << TED_GetText(STBAR_GetMsg1TEd());
    EXPECT_STREQ(WIN_GetTitle(fc), "Find Code on Vendor Maintenance");
    Resize(fc, 360);   // (360 - 122 - 27) / 50: four module buttons
    EXPECT_EQ(ModuleBar(fc), "5- 6:VEND 6:M01 6:M02 6:M03 8");
    for (int i = 0; i < 8; ++i) Press(fc, 8);
    EXPECT_EQ(ModuleBar(fc), "7 6:M08 6:M09 6:M10 6:M11 5-");
    Press(fc, 7);
    EXPECT_EQ(ModuleBar(fc), "7 6:M07 6:M08 6:M09 6:M10 8");
    Press(fc, 8);
    Resize(fc, 560);   // room for eight: the first visible module moves back to 4
    EXPECT_EQ(ModuleBar(fc), "7 6:M04 6:M05 6:M06 6:M07 6:M08 6:M09 6:M10 6:M11 5-");
    Resize(fc, 140);   // no room for any module: only an inert arrow stays
    EXPECT_EQ(ModuleBar(fc), "5");
    WIN_Close(inv_);
    EXPECT_EQ(FindCodeWindow(), nullptr);
}

// Module buttons open a view per table, share the context and close together; the button of an
// open view shows that view again without a new window; a table without a window opens nothing.
TEST_F(FindCode, ComplexFindCodeViewsShareTheRequest) {
    DtiSetField(HeaderLine(inv_), "VEND_NUM", "V200", nullptr);
    RES_Notify(inv_, 10001);
    LKUP_ChooseCode(RES_Get("FCT", "Vendors"), edit_, -1);   // the name is compared ignoring case
    void* vend = FindCodeWindow();
    ASSERT_NE(vend, nullptr) << TED_GetText(STBAR_GetMsg1TEd());
    PressModule(vend, "VENDLIST");
    EXPECT_EQ(FindCodeTitles(), (std::vector<std::string>{"Find Code on Vendor List", "Find Code on Vendor Maintenance"}));
    void* list = nullptr;
    std::function<void(void*)> walk = [&](void* w) {
        if (WIN_GetTitle(w) && std::string(WIN_GetTitle(w)) == "Find Code on Vendor List") list = w;
        for (int i = 1; i <= WIN_GetChildCount(w); ++i) walk(WIN_GetChild(w, i));
    };
    for (int i = 1; i <= WIN_GetCount(); ++i) walk(WIN_GetNth(i));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ModuleBar(list), "5- 6:VEND 6:VENDLIST 6:NOSUCHTABLE 5-");

    PressModule(list, "NOSUCHTABLE");
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), "Subsystem(s) not available for select code");
    PressModule(list, "VEND");
    EXPECT_EQ(FindCodeTitles().size(), 2u);

    // The host answers a refresh: the views are refreshed and nothing new opens.
    rlx::ScriptResult("GtiExecute", 110);
    PressModule(list, "VEND");
    EXPECT_EQ(FindCodeTitles().size(), 2u);

    Press(vend, 0);   // choosing closes every view
    EXPECT_EQ(FindCodeTitles().size(), 0u);
    EXPECT_STREQ(TED_GetText(edit_), "V200");
}

TEST_F(FindCode, ComplexFindCodeWithoutItsModuleListIsLogged) {
    LKUP_ChooseCode(RES_Get("FCT", "Nope"), edit_, -1);
    EXPECT_EQ(FindCodeWindow(), nullptr);
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), "'Find Code' not available for this function");
    std::string log = Read("ERROR.LOG");
    EXPECT_NE(log.find("Find Code resource 'NOPE' not found"), std::string::npos) << log;
    EXPECT_NE(log.find("FIND CODE"), std::string::npos) << log;
}
