// Find Code from an invoice's vendor field: the vendor table window opens as a Find Code window
// with the toolbar, its choose button fills the field, and the window closes with its caller.
#include "dkl/classes.h"
#include "dkl/lkup.h"
#include "dkl/tests/doc_fixture.h"
#include "platform/kit/kittbar.h"
#include "wkres/specs.h"

// Runs each test on an invoice window that SetUp has already opened and shown, with the vendor
// window, the toolbar and a small set of lookup specifications loaded. The tests pass a
// specification to the LKUP calls, then judge the result from outside: by the titles in the window
// tree, the status bar text, the invoice's own field and the kit's journal. FindCodeWindow and
// Search give the window or null, so the same call proves both that it opened and that it has
// gone. SetUp creates the toolbar, and TearDown destroys it before the base fixture is taken down.
class FindCode : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        dkl::InstallDesktopClasses();
        LKUPR_Init();
        std::string vend;
        ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/demo/desktop/VEND.rc", vend));
        LoadLibrary(vend.c_str(), "VEND.DAT");
        std::string bar;
        ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/hldesk/res/FindCode.rc", bar));
        LoadLibrary(bar.c_str(), "FindCode.DAT");
        // The specifications differ in what they leave out or combine. NoDetails has no table
        // name, and Both joins the ChooseCodeFldName form with the ChooseCodeFromFld and
        // ChooseCodeToFldSpec pair, a mix the tests expect to be refused.
        LoadLibrary(R"(module FCT
object Vend : FldSp { ComponentName = "DOCH" FieldName = "VEND_NUM" }
object Details : Lkup { LookupTableName = "VEND" LookupKyBldFldSpec = (FCT.Vend) }
object NoDetails : Lkup { LookupKyBldFldSpec = (FCT.Vend) }
object Pick : Lkup { ChooseCodeTableName = "VEND" ChooseCodeFldName = "VEND_NUM" ChooseCodeKyBldFldSpec = (FCT.Vend) }
object Both : Lkup { ChooseCodeTableName = "VEND" ChooseCodeFldName = "VEND_NUM" ChooseCodeKyBldFldSpec = (FCT.Vend)
    ChooseCodeFromFld = ("VEND_NUM") ChooseCodeToFldSpec = (FCT.Vend) }
)", "FCT.DAT");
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
    // Depth first, testing a window before its children, which count from 1. The rfind from
    // position 0 accepts the words only at the start of the title, and a window without a title is
    // passed over.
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
    // The toolbar's cursor must stand on the wanted button before event 221 is sent. A failed
    // ASSERT here leaves only this helper, and the calling test goes on.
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
    // Both the invoice's document line and the edit's text are checked, since a choice that
    // reached only one of them would leave the typed V999 in the other.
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
    // Emptied so that the search below sees only what the second call writes.
    kit::ClearJournal();
    LKUP_ShowFieldDetails(RES_Get("FCT", "Details"), inv_);
    std::string journal;
    for (const std::string& line : kit::Journal()) journal += line + "\n";
    EXPECT_NE(journal.find("open Win1 \"Vendor Maintenance\""), std::string::npos) << journal;
    void* details = VOBJ_GetWindow(kit::Find("Win1.Lines_LBOX"));
    ASSERT_NE(details, nullptr);
    // This test sets no vendor itself, so V100 is the value the invoice was opened with.
    EXPECT_STREQ(TED_GetText(PANEL_FindObject(PANEL_FindObject(details, "Header"), "VEND_NUM")), "V100");
    WIN_Close(details);
}
