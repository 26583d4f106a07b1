// The bound widgets of a document window's header: auto-tab and right-aligned entry of the text
// edits, clean paste, a long text over three host fields, check buttons and a combo box against
// the invoice's host fields.
#include <cstdlib>
#include <cstring>
#include <string>

#include "dkl/testing/doc_fixture.h"
#include "wkres/appwin/dyned.h"
#include "platform/os/utf8.h"

namespace {

class Widgets : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        win = OpenInvoice("00000001");
        ASSERT_NE(win, nullptr);
        header = HeaderLine(win);
        ASSERT_NE(header, nullptr);
    }
    static void* W(const char* name) { return kit::Find(std::string("Win1.Header.") + name); }
    void Show(const char* name) { RES_NotifyData(W(name), 10001, nullptr); }
    void Store(const char* name) { RES_NotifyData(W(name), 10000, nullptr); }
    void* win = nullptr;
    DTILINE header = nullptr;
};

int g_autoTabs = 0;
int S_CountAutoTab(void* window, int event) {
    if (event == KEV_AUTO_TAB) {
        ++g_autoTabs;
        EXPECT_EQ(CWIN_IsAutoTabInProgress(WMGR_GetMainWin()), 1);
    }
    return DWIN_DefNfy(window, event);
}

TEST_F(Widgets, AutoTabLeavesAFullFieldAndBeepsOnTheNextKey) {
    CWIN_EnableAutoTabOn(win_, 1);
    RES_SetNfy(win, S_CountAutoTab);
    g_autoTabs = 0;
    kit::ClearJournal();
    kit::SetScript("type Win1.Header.CODE \"ABCD\"\ntype Win1.Header.CODE \"ABCDE\"\nkey Win1.Header.CODE 1 F\n");
    kit::RunScript();
    EXPECT_EQ(std::string(TED_GetText(W("CODE"))), "ABCDE");
    EXPECT_EQ(g_autoTabs, 1);   // only the key that filled the field
    EXPECT_EQ(JournalCount("beep"), 1);
    EXPECT_EQ(CWIN_IsAutoTabInProgress(win_), 0);
    EXPECT_EQ(Field(header, "CODE"), "ABCDE");   // leaving the field stored it
    // Auto-tab off: the key reaches the kit's own handling.
    CWIN_EnableAutoTabOn(win_, 0);
    kit::SetScript("type Win1.Header.CODE \"XY\"\n");
    kit::RunScript();
    EXPECT_EQ(std::string(TED_GetText(W("CODE"))), "XY");
}

// The field holds five characters: four with a two-byte one among them do not fill it.
TEST_F(Widgets, AutoTabCountsCharactersNotBytes) {
    CWIN_EnableAutoTabOn(win_, 1);
    RES_SetNfy(win, S_CountAutoTab);
    g_autoTabs = 0;
    kit::SetScript("type Win1.Header.CODE \"AAA\u00C4\"\n");
    kit::RunScript();
    EXPECT_EQ(g_autoTabs, 0);
    kit::SetScript("type Win1.Header.CODE \"AAA\u00C4B\"\n");
    kit::RunScript();
    EXPECT_EQ(std::string(TED_GetText(W("CODE"))), "AAA\u00C4B");
    EXPECT_EQ(g_autoTabs, 1);
}

TEST_F(Widgets, RightAlignedFieldsStorePaddedAndShowTrimmed) {
    TED_SetText(W("AMOUNT"), "42");
    Store("AMOUNT");
    EXPECT_EQ(Field(header, "AMOUNT"), "      42");
    Show("AMOUNT");
    EXPECT_EQ(std::string(TED_GetText(W("AMOUNT"))), "42");
    // Typing into "   42" with the cursor at the end drops the blanks first.
    TED_SetText(W("AMOUNT"), "   42");
    TED_SetCursor(W("AMOUNT"), 5);
    VOBJ_SetFocus(W("AMOUNT"));
    EVT_SetCurrent(KEY_CODE_CHAR, '7', 0, 0, 0);
    RES_Notify(W("AMOUNT"), KEV_CHAR);
    EXPECT_EQ(std::string(TED_GetText(W("AMOUNT"))), "427");
}

TEST_F(Widgets, PasteIntoASingleLineFieldCleansBreaksAndTabs) {
    struct Case {
        const char* clip;
        const char* shown;
    };
    for (Case c : {Case{"AB\r\n", "AB"}, Case{"A\tB", "A B"}, Case{"\t\r\n", ""}, Case{"X\nY\n", "X Y"}}) {
        TED_SetText(W("NOTE"), "");
        CLIP_PutText(c.clip);
        EVT_SetCurrent(0, 0, 0, 0, 0);
        RES_Notify(W("NOTE"), 10008);
        EXPECT_EQ(std::string(TED_GetText(W("NOTE"))), c.shown) << c.clip;
    }
}

TEST_F(Widgets, LongTextIsSplitOverItsFieldsAndJoinedBack) {
    struct Case {
        size_t length;
        size_t first, second, third;   // characters
        bool lost;
        const char* character;         // "" for the letters a to z
    };
    for (Case c : {Case{130, 60, 60, 10, false, ""}, Case{50, 50, 0, 0, false, ""}, Case{200, 60, 60, 60, true, ""},
                   Case{130, 60, 60, 10, false, "\u00E9"}, Case{200, 60, 60, 60, true, "\u20AC"}}) {
        std::string text;
        for (size_t i = 0; i < c.length; ++i) text += *c.character ? std::string(c.character) : std::string(1, static_cast<char>('a' + i % 26));
        kit::ClearJournal();
        TED_SetText(W("NOTE"), text.c_str());
        Store("NOTE");
        std::string at = std::to_string(c.length) + " " + c.character;
        EXPECT_EQ(os::Utf8Count(Field(header, "NOTE1")), c.first) << at;
        EXPECT_EQ(os::Utf8Count(Field(header, "NOTE2")), c.second) << at;
        EXPECT_EQ(os::Utf8Count(Field(header, "NOTE3")), c.third) << at;
        EXPECT_EQ(Field(header, "NOTE1") + Field(header, "NOTE2") + Field(header, "NOTE3"), text.substr(0, os::Utf8Prefix(text, 180))) << at;
        std::string journal;
        for (const std::string& line : kit::Journal()) journal += line + "\n";
        EXPECT_EQ(journal.find("the last 20 of 200 characters do not fit its host fields") != std::string::npos, c.lost) << journal;
    }
    // Joined back: chunks padded by the host lose their trailing blanks.
    DtiSetField(header, "NOTE1", std::string(60, 'x').c_str(), nullptr);
    DtiSetField(header, "NOTE2", "yz        ", nullptr);
    DtiSetField(header, "NOTE3", "", nullptr);
    Show("NOTE");
    EXPECT_EQ(std::string(TED_GetText(W("NOTE"))), std::string(60, 'x') + "yz");
}

TEST_F(Widgets, CheckButtonsHoldOnlyTheOnOrOffValue) {
    struct Case {
        const char* host;
        int checked;
        const char* after;
    };
    for (Case c : {Case{"y", 1, "y"}, Case{"N", 0, "N"}, Case{"X", 0, "N"}, Case{"", 0, "N"}}) {
        DtiSetField(header, "PAID", c.host, nullptr);
        Show("PAID");
        EXPECT_EQ(BUT_IsOn(W("PAID")), c.checked) << c.host;
        EXPECT_EQ(Field(header, "PAID"), c.after) << c.host;
    }
    // A press stores the value and shows the on label; a protected button ignores presses.
    DtiSetField(header, "LOCKED", "Y", nullptr);
    Show("LOCKED");
    kit::SetScript("press Win1.Header.PAID\npress Win1.Header.LOCKED\n");
    kit::RunScript();
    EXPECT_EQ(Field(header, "PAID"), "Y");
    EXPECT_EQ(std::string(BUT_GetText(W("PAID"))), "Paid");
    EXPECT_EQ(Field(header, "LOCKED"), "Y");
    EXPECT_EQ(std::string(BUT_GetText(W("LOCKED"))), "Locked");
    EXPECT_EQ(CCBUT_IsProtected(W("LOCKED")), 2);
    CCBUT_SetFieldName(W("PAID"), "OTHER");
    EXPECT_STREQ(CCBUT_GetFieldName(W("PAID")), "PAID");
}

TEST_F(Widgets, ComboSelectsTheFirstItemAgreeingOverTheShorterLength) {
    void* box = W("TERMS");
    struct Case {
        const char* host;
        int selected;
    };
    for (Case c : {Case{"AB", 0}, Case{"B ", 2}, Case{"", 0}}) {
        DtiSetField(header, "TERMS", c.host, nullptr);
        Show("TERMS");
        EXPECT_EQ(CBOX_GetSelIndex(box), c.selected) << c.host;
    }
    // A value matching nothing keeps the selection and leaves the host field as it is.
    DtiSetField(header, "TERMS", "Z", nullptr);
    Show("TERMS");
    EXPECT_EQ(CBOX_GetSelIndex(box), 0);
    EXPECT_EQ(Field(header, "TERMS"), "Z");
    // Choosing an item stores its value.
    kit::SetScript("pick Win1.Header.TERMS 2\n");
    kit::RunScript();
    EXPECT_EQ(Field(header, "TERMS"), "B");
    // Item values: past the last item none; a value set beyond the list is appended.
    CBOX_GoToIndex(box, 2);
    CBOX_Next(box);
    EXPECT_EQ(CCBOX_GetItemOnValue(box), nullptr);
    CBOX_AppendItem(box, "Later", 4, 0);
    CBOX_GoToIndex(box, 3);
    VStr* value = VSTR_NewFromStr("L");
    CCBOX_SetItemOnValue(box, value);
    VSTR_Dispose(value);
    EXPECT_STREQ(VSTR_GetStr(CCBOX_GetItemOnValue(box)), "L");
}

TEST_F(Widgets, PopUpMenuFollowsTheFieldsLookupsAndCopiesAReadOnlyFieldWhole) {
    // The installation's own edit menu, whose ids the menu resource holds as signed 16-bit numbers.
    std::string popUp;
    ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/hldesk/res/PopUp.rc", popUp));
    LoadLibrary(popUp.c_str(), "POPUP.DAT");
    TED_SetText(W("REMARK"), "kept as is");
    TED_SetSel(W("REMARK"), 0, 4);   // cut and copy need a selection; a read-only field copies whole
    kit::ClearJournal();
    kit::SetScript("popup -127\nrclick Win1.Header.REMARK\n");
    kit::RunScript();
    EXPECT_STREQ(CLIP_GetText(), "kept as is");   // copied whole, then unselected
    int start = 0, end = 0;
    TED_GetSel(W("REMARK"), &start, &end);
    EXPECT_EQ(start, end);
    TED_SetSel(W("REMARK"), 0, 4);
    kit::SetScript("popup -128\nrclick Win1.Header.REMARK\n"
                   "popup -27\nrclick Win1.Header.AMOUNT\npopup -21\nrclick Win1.Header.VEND_NUM\n");
    kit::RunScript();
    EXPECT_EQ(JournalCount("beep"), 1);   // cut on a read-only field
    EXPECT_EQ(std::string(TED_GetText(W("REMARK"))), "kept as is");
    // Without "AMOUNT_lkup" the lookup items are greyed; without a multi-lookup, Find account is.
    EXPECT_EQ(JournalCount("popup TEdMenu -> 0"), 2);
    EXPECT_EQ(JournalCount("Find code not available for this field."), 0);
}

// A text edit taking the focus brings the Find account condition (0x100000) up to date: a
// command that needs a multi-lookup is disabled while the field has none.
TEST_F(Widgets, AFocusedTextEditUpdatesTheFindAccountCondition) {
    void* table = DYNED_Create();
    DYNED_AddToMenuList(table, 65515, 0x100000, 0);
    void* kept = desktop_->dynEd;
    desktop_->dynEd = table;
    EXPECT_EQ(DYNED_IsMenuEventSet(table, 65515), 0);
    RES_Notify(W("AMOUNT"), KEV_FIELD_FOCUS);
    EXPECT_EQ(DYNED_IsMenuEventSet(table, 65515), 1);
    desktop_->dynEd = kept;
    DYNED_Dispose(table);
}

TEST_F(Widgets, AFindCodeChoiceIsStoredOrRefusedWhenTheFocusLeftItsRow) {
    auto choice = [](const char* value, int row) {
        auto* c = static_cast<LookupChoice*>(std::malloc(sizeof(LookupChoice)));
        c->value = value ? strdup(value) : nullptr;
        c->row = row;
        return c;
    };
    RES_NotifyData(W("VEND_NUM"), 10034, choice("V200", -1));
    EXPECT_EQ(Field(header, "VEND_NUM"), "V200");
    // In the lines: the focus is on row 1's panel, the choice was made for row 0.
    void* list = kit::Find("Win1.Lines");
    VOBJ_SetFocus(PNLST_GetNthRowPanel(list, 1));
    void* descr = PANEL_FindObject(PNLST_GetNthRowPanel(list, 1), "DESCR");
    kit::ClearJournal();
    RES_NotifyData(descr, 10034, choice("Ink", 0));
    EXPECT_EQ(JournalCount("The current row must be selected to perform this action."), 1);
    EXPECT_EQ(std::string(TED_GetText(descr)), "Toner");
    RES_NotifyData(descr, 10034, choice("Ink", 1));
    DTILINE line = PNLST_GetNthRowLine(list, 1);
    EXPECT_EQ(Field(line, "DESCR"), "Ink");
}

TEST_F(Widgets, AccessorsOnAnObjectOfAnotherClassGiveNothing) {
    void* edit = W("VEND_NUM");
    void* button = W("PAID");
    EXPECT_STREQ(CCBUT_GetOnValue(edit), "");
    CCBUT_SetOnValue(edit, "Z");
    EXPECT_EQ(CCBUT_IsProtected(edit), 0);
    EXPECT_EQ(CCBOX_GetItemOnValue(button), nullptr);
    EXPECT_EQ(DPANL_GetCompName(button), nullptr);
    EXPECT_EQ(CTED_GetLookup(button), nullptr);
    EXPECT_EQ(PNLST_GetNumRows(button), 0);
    EXPECT_EQ(PNLST_GetNthRowPanel(button, 0), nullptr);
    EXPECT_EQ(PNLST_GotoLineNumber(nullptr, 1), 0);
    EXPECT_STREQ(CCBUT_GetOnValue(button), "Y");   // the button's own value is untouched
}

TEST_F(Widgets, TabInAMultiLineFieldIndentsOrCommits) {
    void* memo = W("MEMO");
    TED_SetText(memo, "ab");
    TED_SetCursor(memo, 2);
    VOBJ_SetFocus(memo);
    EVT_SetCurrent(KEY_CODE_TAB, 0, 0, 0, 0);
    RES_Notify(memo, KEV_CHAR);
    EXPECT_EQ(std::string(TED_GetText(memo)), "ab    ");
    EXPECT_EQ(TED_GetCursor(memo), 6);
    // With a maximum length Tab commits the field: its text reaches the host.
    void* memo2 = W("MEMO2");
    TED_SetText(memo2, "note");
    VOBJ_SetFocus(memo2);
    EVT_SetCurrent(KEY_CODE_TAB, 0, 0, 0, 0);
    RES_Notify(memo2, KEV_CHAR);
    EXPECT_EQ(std::string(TED_GetText(memo2)), "note");
    EXPECT_EQ(Field(header, "MEMO2"), "note");
}

}  // namespace

