// A tree view as a person uses it, by the kit's own events: arrow keys walk, open and close the
// shown nodes; a press at a point clicks the node and part drawn there (the expander opens, a
// double click opens, the label selects); a click on the label of the node already selected
// opens the label editor over it, which takes the keys until Enter, Escape or the focus leaves.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/render.h"
#include "platform/kit/tview_detail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_treeInputEvents;

int RecordTreeInput(void* tview, int event) {
    auto* node = static_cast<TVIEW_Node*>(RES_GetNfyData(tview));
    if (event == KEV_NODE_SELECTED || event == KEV_TVIEW_NODE_CLICK || event == KEV_DOUBLE_CLICK)
        g_treeInputEvents.push_back(std::to_string(event) + (node ? std::string(" ") + TVIEW_GetNodeText(node) : ""));
    if (event == KEV_EDIT_END) g_treeInputEvents.push_back("222 " + std::string(TVIEW_GetNodeText(TVIEW_GetFocusNode(tview))));
    return TVIEW_DefNfy(tview, event);
}

// Areas (open: One, Two), Tools (closed: Hammer), Misc; drawn in a 300 by 240 window.
struct KitTreeInput : ::testing::Test {
    void* win = nullptr;
    void* tree = nullptr;
    void* other = nullptr;
    TVIEW_Node *areas = nullptr, *one = nullptr, *two = nullptr, *tools = nullptr, *hammer = nullptr, *misc = nullptr;
    void SetUp() override {
        kit::Reset();
        g_treeInputEvents.clear();
        win = CLASS_NewObject(WIN_Class());
        RES_SetName(win, "W");
        VOBJ_SetBounds(win, 0, 0, 300, 240);
        tree = CLASS_NewObject(TVIEW_Class());
        RES_SetName(tree, "T");
        VOBJ_SetBounds(tree, 0, 0, 300, 200);
        RES_AddChild(win, tree);
        other = CLASS_NewObject(TED_Class());
        RES_SetName(other, "F");
        VOBJ_SetBounds(other, 0, 205, 100, 24);
        RES_AddChild(win, other);
        RES_SetNfy(tree, RecordTreeInput);
        WIN_Init(win);
        areas = TVIEW_InsertNode(tree, nullptr, nullptr, "Areas", nullptr);
        one = TVIEW_InsertNode(tree, areas, nullptr, "One", nullptr);
        two = TVIEW_InsertNode(tree, areas, one, "Two", nullptr);
        tools = TVIEW_InsertNode(tree, nullptr, areas, "Tools", nullptr);
        hammer = TVIEW_InsertNode(tree, tools, nullptr, "Hammer", nullptr);
        misc = TVIEW_InsertNode(tree, nullptr, tools, "Misc", nullptr);
        TVIEW_Expand(tree, areas, 1);
        WIN_Show(win);
    }
    void TearDown() override { kit::Reset(); }

    TVIEW_Node* Selected() {
        DynArray* selected = TVIEW_GetSelNodes(tree);
        TVIEW_Node* node = ARR_Count(selected) == 1 ? static_cast<TVIEW_Node*>(ARR_Get(selected, 0)) : nullptr;
        ARR_Dispose(selected);
        return node;
    }
    // A person's press (and release) at a point of the tree, as the display delivers it.
    void Press(int x, int y, bool twice = false) {
        EVT_SetMousePos(tree, x, y);
        EVT_SetCurrent(0, 0, 0, 1, twice ? 1 : 0);
        RES_Notify(tree, KEV_MOUSE_DOWN);
        EVT_SetCurrent(0, 0, 0, 1, twice ? 1 : 0);
        RES_Notify(tree, KEV_MOUSE_UP);
    }
    // The middle of a shown row's label (rows from 0) and of its expander, at a depth.
    static int RowY(int row) { return 1 + row * kitdraw::kRowHeight + kitdraw::kRowHeight / 2; }
    static int LabelX(int depth) { return 4 + depth * kitdraw::kTreeIndent + 24; }
    static int ExpanderX(int depth) { return 4 + depth * kitdraw::kTreeIndent + 6; }
};

TEST_F(KitTreeInput, ArrowKeysWalkOpenAndCloseTheShownNodes) {
    // Each key from where the one before left the selection: (key, node selected after, Tools open).
    struct Step {
        int key;
        TVIEW_Node* KitTreeInput::*node;
        bool toolsOpen;
    };
    const Step steps[] = {
        {22, &KitTreeInput::areas, false},   // Down with nothing selected: the first node
        {22, &KitTreeInput::one, false},     {22, &KitTreeInput::two, false},  {22, &KitTreeInput::tools, false},
        {24, &KitTreeInput::tools, true},    // Right opens Tools
        {24, &KitTreeInput::hammer, true},   // Right on an open node: its first child
        {23, &KitTreeInput::tools, true},    // Left on a leaf: its parent
        {23, &KitTreeInput::tools, false},   // Left on an open node closes it
        {22, &KitTreeInput::misc, false},    {22, &KitTreeInput::misc, false},  // the last stays
        {20, &KitTreeInput::areas, false},   {21, &KitTreeInput::areas, false},  // Home; Up on the first stays
        {28, &KitTreeInput::misc, false},    // End
    };
    for (const Step& s : steps) {
        kit::RunCommand("key W.T " + std::to_string(s.key));
        EXPECT_EQ(Selected(), this->*s.node) << "after key " << s.key;
        EXPECT_EQ(TVIEW_IsExpanded(tools), s.toolsOpen ? 1 : 0) << "after key " << s.key;
    }
    EXPECT_EQ(g_treeInputEvents.front(), "217 Areas");   // each move reports the selection
    EXPECT_EQ(TVIEW_GetFocusNode(tree), misc);
}

TEST_F(KitTreeInput, UpAndDownScrollTheSelectionIntoView) {
    for (int i = 0; i < 30; ++i) TVIEW_InsertNode(tree, misc, nullptr, ("Leaf " + std::to_string(i)).c_str(), nullptr);
    TVIEW_Expand(tree, misc, 1);
    kit::RunCommand("key W.T 28");   // End: the last leaf, far below the drawn rows
    kitdraw::WindowLayout layout = kitdraw::Layout(kitcore::K(win));
    int part = 0;
    const kitdraw::Placed* placed = kitdraw::HitObject(layout, 10, 10);
    ASSERT_NE(placed, nullptr);
    int lastRow = kitdraw::TreeRowsShown(placed->object, placed->box) - 1;
    TVIEW_Node* bottom = kitdraw::NodeAt(placed->object, placed->box, 40, RowY(lastRow), &part);
    ASSERT_NE(bottom, nullptr);
    EXPECT_STREQ(TVIEW_GetNodeText(bottom), "Leaf 0");   // inserted first at the front: shown last
    kit::RunCommand("key W.T 20");
    EXPECT_EQ(kitdraw::NodeAt(placed->object, placed->box, 40, RowY(0), &part), areas);
}

TEST_F(KitTreeInput, APressClicksTheNodeAndPartDrawnUnderIt) {
    Press(ExpanderX(0), RowY(3));   // Tools' expander
    EXPECT_EQ(TVIEW_IsExpanded(tools), 1);
    EXPECT_EQ(Selected(), nullptr);   // the expander selects nothing
    Press(LabelX(1), RowY(4));   // Hammer, now shown under Tools
    EXPECT_EQ(Selected(), hammer);
    EXPECT_EQ(TVIEW_GetHit(tree), hammer);
    EXPECT_EQ(g_treeInputEvents, (std::vector<std::string>{"216 Tools", "216 Hammer", "217 Hammer"}));

    // A double click on a label opens or closes its node; on a leaf it only selects.
    g_treeInputEvents.clear();
    Press(LabelX(0), RowY(0), true);
    EXPECT_EQ(TVIEW_IsExpanded(areas), 0);
    EXPECT_EQ(Selected(), areas);
    EXPECT_EQ(g_treeInputEvents, (std::vector<std::string>{"216 Areas", "217 Areas", "226 Areas"}));
    Press(LabelX(0), RowY(0), true);
    EXPECT_EQ(TVIEW_IsExpanded(areas), 1);

    // Below the last node: the client area, nothing selected changes.
    Press(LabelX(0), RowY(9));
    EXPECT_EQ(Selected(), areas);
    EXPECT_EQ(TVIEW_GetHit(tree), nullptr);
}

TEST_F(KitTreeInput, AClickOnTheSelectedLabelOpensTheEditorThatTakesTheKeys) {
    Press(LabelX(1), RowY(2));   // Two selected
    ASSERT_EQ(Selected(), two);
    EXPECT_EQ(TVIEW_GetLabelEditor(tree), nullptr);
    Press(LabelX(1), RowY(2));   // pressed again: its label opens for editing, once no double click follows
    EXPECT_EQ(TVIEW_GetLabelEditor(tree), nullptr);
    kit::AdvanceClock(500);
    void* editor = TVIEW_GetLabelEditor(tree);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(VOBJ_GetFocus(), editor);
    // It lies over the label, where a person's next click lands.
    kitdraw::WindowLayout layout = kitdraw::Layout(kitcore::K(win));
    const kitdraw::Placed* hit = kitdraw::HitObject(layout, LabelX(1) + 10, RowY(2));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->object->self, editor);

    kit::RunCommand("type W.T.#1 \"Second\"");
    kit::RunCommand("key W.T.#1 10");   // Enter keeps it
    EXPECT_STREQ(TVIEW_GetNodeText(two), "Second");
    EXPECT_EQ(TVIEW_GetLabelEditor(tree), nullptr);
    EXPECT_EQ(VOBJ_GetFocus(), tree);
    EXPECT_EQ(g_treeInputEvents.back(), "222 Second");

    // Escape keeps the old label; the focus leaving keeps what was typed.
    Press(LabelX(1), RowY(2));
    kit::AdvanceClock(500);
    kit::RunCommand("type W.T.#1 \"Lost\"");
    kit::RunCommand("key W.T.#1 3");
    EXPECT_STREQ(TVIEW_GetNodeText(two), "Second");
    Press(LabelX(1), RowY(2));
    kit::AdvanceClock(500);
    kit::RunCommand("type W.T.#1 \"Kept\"");
    kit::RunCommand("focus W.F");
    EXPECT_STREQ(TVIEW_GetNodeText(two), "Kept");
    EXPECT_EQ(TVIEW_GetLabelEditor(tree), nullptr);

    // A double click on the selected label opens no editor (its first click waits for it); the
    // script's click never does.
    Press(LabelX(1), RowY(2));
    Press(LabelX(1), RowY(2), true);
    kit::RunCommand("click W.T \"Kept\"");
    kit::AdvanceClock(500);
    EXPECT_EQ(TVIEW_GetLabelEditor(tree), nullptr);
}

}  // namespace
