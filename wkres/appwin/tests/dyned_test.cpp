// The menu-enabling table: its default menu entries, the condition bits of a focus document
// window (an accepted invoice disables the commands of bit 0x1; 65478 follows either of its two
// bits), user-decided bits, and the widget pass with entries that go after one enabling.
#include "dkl/testing/doc_fixture.h"
#include "wkres/appwin/dyned.h"

namespace {

class DynEnabling : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        table_ = CWIN_GetDynED(win_);
        ASSERT_NE(table_, nullptr);
    }
    void Check() { DYNED_CheckForEvents(table_, DYNED_GetMenuAllEvents(table_)); }
    void* table_ = nullptr;
};

TEST_F(DynEnabling, DefaultEntriesJoinTheMasksOfACommandListedUnderSeveralBits) {
    EXPECT_EQ(DYNED_GetMenuEvents(table_, 65478), 0x1u | 0x800u);
    EXPECT_EQ(DYNED_GetMenuEvents(table_, 1011), 0x8u | 0x4000u | 0x8000u | 0x10000u | 0x20000u);
    EXPECT_EQ(DYNED_GetMenuEvents(table_, 12345), 0u);
    EXPECT_EQ(DYNED_SearchMenu(table_, 12345), -1);
    EXPECT_EQ(DYNED_GetMenuAllEvents(table_), 0x0FFFFFFFu & ~(0x400u | 0x1000u));   // every bit with a command
    EXPECT_EQ(DYNED_CheckForEvents(table_, 0), 0);   // no bit asked: nothing changes
}

// The focus in an invoice's field: accepted invoice 2 disables save (2059) and the row commands;
// saved invoice 1 enables them. Outside any document window, 65478 is disabled by bit 0x800.
TEST_F(DynEnabling, AnAcceptedDocumentDisablesItsCommandsAndARowCommandFollowsEitherBit) {
    struct Case {
        const char* invoice;
        int save, duplicate;
    } cases[] = {{"00000002", 1, 1}, {"00000001", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invoice);
        void* win = OpenInvoice(c.invoice);
        ASSERT_NE(win, nullptr);
        WMGR_SetFocusField(kit::Find("Win1.Header.VEND_NUM"));
        Check();
        EXPECT_EQ(DYNED_IsMenuEventSet(table_, 2059), c.save);
        EXPECT_EQ(DYNED_IsMenuEventSet(table_, 65478), c.duplicate);
        WIN_Close(win);
    }
    WMGR_SetFocusField(kit::Find("Win1.STATUSBAR.Message1"));
    Check();
    EXPECT_EQ(DYNED_IsMenuEventSet(table_, 65478), 1);   // not a document window
    EXPECT_EQ(DYNED_IsMenuEventSet(table_, 2059), 0);
}

int g_userAnswer = 0;
int S_User(void*, unsigned bit, void*) { return bit == 0x200000 ? g_userAnswer : 0; }

TEST_F(DynEnabling, ABitTheTableDoesNotKnowDisablesOnlyWhenTheUserProcedureSaysSo) {
    Check();
    EXPECT_EQ(DYNED_IsMenuEventSet(table_, 1557), 0);   // no procedure: never holds
    DYNED_SetUserEventProc(table_, S_User);
    g_userAnswer = 1;
    EXPECT_EQ(DYNED_CheckForEvents(table_, 0x200000), 1);
    EXPECT_EQ(DYNED_IsMenuEventSet(table_, 1557), 1);
    g_userAnswer = 0;
    EXPECT_EQ(DYNED_CheckForEvents(table_, 0x200000), 1);
    EXPECT_EQ(DYNED_IsMenuEventSet(table_, 1557), 0);
    DYNED_SetUserEventProc(table_, nullptr);
}

// Widgets: a disabled entry stays; enabled entries with keep flag 0 go after the pass, each entry
// visited once although removals move the last entry into their places.
TEST_F(DynEnabling, WidgetsFollowTheirMasksAndOneTimeEntriesGoAfterBeingEnabled) {
    void* win = OpenInvoice("00000001");
    ASSERT_NE(win, nullptr);
    void* a = kit::Find("Win1.Header.CODE");
    void* b = kit::Find("Win1.Header.AMOUNT");
    void* c = kit::Find("Win1.Header.NOTE");
    void* d = kit::Find("Win1.Header.MEMO");
    WMGR_SetFocusField(kit::Find("Win1.Header.VEND_NUM"));
    VOBJ_Disable(a);
    VOBJ_Disable(b);
    DYNED_AddToWgtList(table_, a, 0x400, 0);   // a document window is no table window: disabled
    DYNED_AddToWgtList(table_, b, 0x800, 0);   // it is a document window: enabled, then removed
    DYNED_AddToWgtList(table_, c, 0x800, 0);
    DYNED_AddToWgtList(table_, d, 0x800, 1);
    DYNED_AddToWgtList(table_, c, 0x1000, 0);
    EXPECT_EQ(DYNED_IsDisablePending(table_), 1);
    EXPECT_EQ(DYNED_GetWgtAllEvents(table_), 0x400u | 0x800u | 0x1000u);
    DYNED_CheckForEvents(table_, 0x400 | 0x800 | 0x1000);
    DYNED_EnableDisable(table_);
    EXPECT_FALSE(VOBJ_IsEnabled(a));
    EXPECT_TRUE(VOBJ_IsEnabled(b));
    EXPECT_FALSE(VOBJ_IsEnabled(c));   // 0x1000: not a "SUSF" window
    EXPECT_TRUE(VOBJ_IsEnabled(d));
    EXPECT_GE(DYNED_SearchWgt(table_, a), 0);
    EXPECT_EQ(DYNED_SearchWgt(table_, b), -1);
    EXPECT_GE(DYNED_SearchWgt(table_, c), 0);
    EXPECT_GE(DYNED_SearchWgt(table_, d), 0);
    EXPECT_EQ(DYNED_GetWgtAllEvents(table_), 0x400u | 0x800u | 0x1000u);
    WIN_Close(win);   // the window's entries leave with it
    for (void* w : {a, c, d}) EXPECT_EQ(DYNED_SearchWgt(table_, w), -1);
}

}  // namespace
