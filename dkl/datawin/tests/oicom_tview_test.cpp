// Tree-view utilities, fitting a text into a width, and drag detection, on the kit's headless
// objects (6 pixels a character in the default font).
#include <gtest/gtest.h>

#include <string>

#include "dkl/datawin/oicom.h"
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

namespace {

// The tests do not destroy the views and lists they create; the kit is reset before and after each
// test instead.
struct OicomTview : ::testing::Test {
    void SetUp() override { kit::Reset(); }
    void TearDown() override { kit::Reset(); }

    // Copies the fitted text so that the allocated one can be disposed of here. Null becomes
    // "(null)" because a std::string cannot be built from a null pointer.
    static std::string Fit(const char* text, int width) {
        char* fitted = OICOM_TruncateString(text, width, nullptr);
        std::string out = fitted ? fitted : "(null)";
        PTR_Dispose(fitted);
        return out;
    }
    // A null text still takes a slot, which keeps the later texts at their column positions.
    static DynArray* Texts(std::initializer_list<const char*> texts) {
        DynArray* array = ARR_New();
        for (const char* t : texts) ARR_Set(array, ARR_Append(array, sizeof(void*)), const_cast<char*>(t));
        return array;
    }
};

TEST_F(OicomTview, TruncateStringMeasuresInTheScratchEditor) {
    EXPECT_EQ(Fit(nullptr, 10), "(null)");
    EXPECT_EQ(Fit("abc", 0), " ");
    // The added leading blank is not measured: "abc" takes 3 * 6 = 18 of 19 pixels, while four
    // characters would need 24.
    EXPECT_EQ(Fit("abc", 19), " abc");          // 18 pixels fit
    EXPECT_EQ(Fit("abcdefghij", 40), " abcd...");   // 6 characters fit: blank, 4 and "..."
    // The dots come back even where they are wider than the width asked for: 18 pixels against 6.
    // The leading blank is dropped too.
    EXPECT_EQ(Fit("abcdefghij", 6), "...");      // none fits
    EXPECT_EQ(Fit("abcdefghij", 10), "...");     // one fits
}

TEST_F(OicomTview, HeadersNodeItemsRowsAndSelection) {
    void* view = CLASS_NewObject(TVIEW_Class());
    // Only the addresses of these integers matter; they serve as distinct picture pointers to
    // compare.
    int closed = 0, open = 0, leaf = 0, mine = 0;
    TVIEW_SetDefPicture(view, 0, &closed);
    TVIEW_SetDefPicture(view, 1, &open);
    TVIEW_SetDefPicture(view, 2, &leaf);
    // The picture passed in replaces the first default only; the other two come from the view, and
    // the label ends up empty rather than null.
    OICOM_NodeItem* item = OICOM_NewNodeItem(view, nullptr, &mine, nullptr);
    EXPECT_EQ(item->word1, 1);
    EXPECT_EQ(item->pictures[0], &mine);
    EXPECT_EQ(item->pictures[1], &open);
    EXPECT_EQ(item->pictures[2], &leaf);
    EXPECT_STREQ(VSTR_GetStr(item->label), "");
    OICOM_FreeNodeItem(item);

    TVIEW_SetColWidth(view, 1, 40);
    DynArray* texts = Texts({"Description", nullptr, "Id"});
    OICOM_SetTViewHeaders(view, 3, texts);
    EXPECT_STREQ(TVIEW_GetColHeader(view, 1), " Desc...");
    EXPECT_EQ(TVIEW_GetColHeader(view, 2), nullptr);
    EXPECT_STREQ(TVIEW_GetColHeader(view, 3), " Id");
    // Kept to show that refitting reuses the buffer. It must therefore have room for the full 12
    // characters and terminator, even while it holds only " Desc...".
    char* buffer = TVIEW_GetColHeader(view, 1);
    OICOM_ResetTViewHeaders(view, 1, 200, texts);
    EXPECT_EQ(TVIEW_GetColHeader(view, 1), buffer);   // the same buffer, refitted
    EXPECT_STREQ(buffer, " Description");
    ARR_Dispose(texts);

    TVIEW_Node* a = TVIEW_InsertNode(view, nullptr, nullptr, "a", nullptr);
    TVIEW_Node* b = TVIEW_InsertNode(view, nullptr, a, "b", nullptr);
    TVIEW_Node* b1 = TVIEW_InsertNode(view, b, nullptr, "b1", nullptr);
    OICOM_SelectGivenNode(view, b1);
    EXPECT_EQ(TVIEW_IsSelected(b1), 1);
    EXPECT_EQ(TVIEW_IsNodeShown(view, b1), 1);
    EXPECT_EQ(TVIEW_GetFocusNode(view), b1);

    // Mode 3: the detail list's focus row 2 is the root's second child.
    void* lbox = CLASS_NewObject(LBOX_Class());
    LBOX_SetSize(lbox, 2, 2);
    LBOX_SetCurCell(lbox, 2, 1);
    LBOX_SetFocusCur(lbox);
    // Row 1 is selected on purpose while the focus is on row 2, so the call below has to move the
    // list's selection as well as the tree's.
    LBOX_SelectCell(lbox, 1, 1, 1);
    TVIEW_SetSelMode(view, 3);
    EXPECT_EQ(OICOM_GetTViewFocusNode(lbox, view), b);
    EXPECT_EQ(TVIEW_IsSelected(b), 1);
    EXPECT_EQ(TVIEW_IsSelected(b1), 0);
    EXPECT_EQ(LBOX_IsSelected(lbox, 1, 1), 0);
    EXPECT_EQ(LBOX_IsSelected(lbox, 2, 1), 1);
    TVIEW_SetSelMode(view, 1);
    EXPECT_EQ(OICOM_GetTViewFocusNode(lbox, view), nullptr);

    OICOM_FreeTViewRows(view);
    EXPECT_EQ(TVIEW_GetChildCount(TVIEW_GetRoot(view)), 0);
    OICOM_FreeTViewRows(nullptr);
}

TEST_F(OicomTview, UpdateScrollbarShowsTheBarOnlyWhenRowsOverflow) {
    void* view = CLASS_NewObject(TVIEW_Class());
    VOBJ_SetBounds(view, 0, 0, 100, 2 * SBAR_ROW_HEIGHT);
    SPNL_AddScrollBars(view, 0, 1);
    void* bar = SPNL_GetVScroll(view);
    // Each insertion goes behind the previous node, and after ends on "b", ready for the third
    // row.
    TVIEW_Node* after = nullptr;
    for (const char* t : {"a", "b"}) after = TVIEW_InsertNode(view, nullptr, after, t, nullptr);
    OICOM_UpdateScrollbar(view);
    EXPECT_EQ(VOBJ_IsHidden(bar), 1);   // two rows fit
    TVIEW_InsertNode(view, nullptr, after, "c", nullptr);
    OICOM_UpdateScrollbar(view);
    EXPECT_EQ(VOBJ_IsHidden(bar), 0);
}

TEST_F(OicomTview, StartDragNeedsTheThresholdOnOneAxis) {
    void* view = CLASS_NewObject(TVIEW_Class());
    EVT_SetMousePos(view, 10, 10);
    // 3 across and 2 down: neither axis reaches 4, although the sum does. The next position is
    // exactly 4 down, which is enough.
    EVT_QueueTrack(13, 12, 1);
    EVT_QueueTrack(10, 14, 1);   // 4 down
    EXPECT_EQ(OICOM_StartDrag(view, 4), 1);
    EVT_SetMousePos(view, 10, 10);
    // The diagonal distance is about 4.2, but each axis moved only 3, so no drag starts before the
    // release.
    EVT_QueueTrack(13, 13, 1);
    EVT_QueueTrack(13, 13, 0);   // released first
    EXPECT_EQ(OICOM_StartDrag(view, 4), 0);
}

}  // namespace
