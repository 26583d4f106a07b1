// The navigator's detail-view helpers on a tree view in detail mode over a list box: the list is
// asked of the view's owner (237) and its row follows the node; focus loss clears both; the column
// under the mouse; a change of mode asks for the list again.
#include <gtest/gtest.h>

#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/shell/hlnav.h"
#include "platform/kit/kittest.h"
#include "platform/kit/tview_detail.h"

namespace {

void* g_list = nullptr;
int g_reports = 0;

// The owner answers 237 with its list box, as the hierarchy's detail view does.
void** g_answerInto = nullptr;
int S_OwnerNfy(void* tview, int event) {
    if (event == KEV_TVIEW_REPORT_LIST) {
        ++g_reports;
        void* record[1] = {g_list};
        HLNAV_SetTViewLBoxForRightClickWorkAround(g_answerInto, record);
        return 1;
    }
    return TVIEW_DetailDefNfy(tview, event);
}

class NavDetail : public ::testing::Test {
protected:
    void SetUp() override {
        kit::Reset();
        g_reports = 0;
        window_ = WIN_Create("Details");
        tview_ = CLASS_NewObject(TVIEW_Class());
        g_list = CLASS_NewObject(LBOX_Class());
        RES_AddChild(window_, tview_);
        RES_AddChild(window_, g_list);
        RES_SetNfy(tview_, S_OwnerNfy);
        for (const char* text : {"Vendors", "Orders", "Receipts"})
            nodes_.push_back(TVIEW_InsertNode(tview_, nullptr, nodes_.empty() ? nullptr : nodes_.back(), text, nullptr));
        LBOX_SetSize(g_list, 3, 2);
        for (int row = 1; row <= 3; ++row) LBOX_SetText(g_list, row, 1, TVIEW_GetNodeText(nodes_[row - 1]));
        g_answerInto = &list_;
    }
    void TearDown() override { RES_Destroy(window_); }

    void* window_ = nullptr;
    void* tview_ = nullptr;
    void* list_ = nullptr;   // the caller's variable
    std::vector<TVIEW_Node*> nodes_;
};

TEST_F(NavDetail, TheListRowFollowsTheNodeOnlyInDetailMode) {
    HLNAV_DVuRightClickSelectWorkaround(&list_, tview_, nodes_[1], 1, 0);
    EXPECT_EQ(list_, nullptr);   // tree mode: nothing asked, nothing selected
    TVIEW_SetViewMode(tview_, TVIEW_MODE_DETAIL);
    HLNAV_TViewNfyViewChange(tview_);
    EXPECT_EQ(list_, g_list);
    int reports = g_reports;
    HLNAV_DVuRightClickSelectWorkaround(&list_, tview_, nodes_[1], 1, 1);
    EXPECT_EQ(g_reports, reports);   // the list known: not asked again
    EXPECT_EQ(LBOX_GetCurRow(g_list), 2);
    EXPECT_EQ(LBOX_IsSelected(g_list, 2, 1), 1);
    HLNAV_DVuRightClickSelectWorkaround(&list_, tview_, nodes_[2], 1, 0);   // clear: row 2 goes
    EXPECT_EQ(LBOX_IsSelected(g_list, 2, 1), 0);
    EXPECT_EQ(LBOX_IsSelected(g_list, 3, 1), 1);
    // Focus lost with a node selected: both selections cleared.
    TVIEW_SelectNode(tview_, nodes_[2], 1);
    HLNAV_TViewNfyFocusLost(tview_, &list_);
    EXPECT_EQ(LBOX_IsSelected(g_list, 3, 1), 0);
    DynArray* selected = TVIEW_GetSelNodes(tview_);
    EXPECT_EQ(ARR_Count(selected), 0);
    ARR_Dispose(selected);
    HLNAV_SetTViewLBoxForRightClickWorkAround(&list_, nullptr);
    EXPECT_EQ(list_, nullptr);
}

TEST_F(NavDetail, ColumnUnderTheMouse) {
    TVIEW_SetColWidth(tview_, 1, 100);
    TVIEW_SetColWidth(tview_, 2, 50);
    struct Case { int x; int mode; int col; };
    for (const Case& c : {Case{10, TVIEW_MODE_DETAIL, 1}, Case{120, TVIEW_MODE_DETAIL, 2}, Case{100, TVIEW_MODE_DETAIL, -1},
                          Case{160, TVIEW_MODE_DETAIL, -1}, Case{10, TVIEW_MODE_TREE, -1}}) {
        TVIEW_SetViewMode(tview_, c.mode);
        EVT_SetMousePos(tview_, c.x, 5);
        EXPECT_EQ(HLNAV_GetDVuColUnderMouse(tview_), c.col) << c.x;
    }
}

}  // namespace
