// A tree view's in-place label editor: its maximum length, accepting and cancelling, 222 with the
// edited node as the focus node, a node deleted while its label is edited, and the script's
// "label" command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

namespace {

// Runs label edits on a two-node tree, by direct calls and by script lines, and checks both the
// node texts and what the notify procedure saw. RecordLabel is called during the tree's events and
// leaves its findings in these globals, which the tests read once an edit has ended. Other globals
// steer it, and a test sets them after building its Tree, because the Tree constructor clears
// them.
std::vector<std::string> g_ended;    // the focus node's text at each 222
// The Tree constructor does not reset this, so it keeps the state from the latest 222, even one
// from an earlier test.
int g_stateAtEnd = -1;
std::string g_refuse;                // a label whose edit the procedure refuses at 221
int g_maxAtBegin = 0;                // a length the procedure gives the editor at 221
int RecordLabel(void* tview, int event) {
    if (event == KEV_EDIT_BEGIN) {
        TVIEW_Node* node = TVIEW_GetFocusNode(tview);
        // Consuming the event is what refuses the edit; the return value is 1 either way.
        if (node && g_refuse == TVIEW_GetNodeText(node)) VOBJ_ConsumeKey(tview);
        // The editor already exists at 221, so the limit holds before any text is typed. Zero
        // leaves the editor's limit alone.
        if (g_maxAtBegin) TED_SetMaxChars(TVIEW_GetLabelEditor(tview), g_maxAtBegin);
        return 1;
    }
    if (event == KEV_EDIT_END) {
        TVIEW_Node* node = TVIEW_GetFocusNode(tview);
        g_ended.push_back(node ? TVIEW_GetNodeText(node) : "<none>");
        g_stateAtEnd = TVIEW_GetEditState(tview);
    }
    return TVIEW_DefNfy(tview, event);
}

struct Tree {
    void* win = nullptr;
    void* tree = nullptr;
    TVIEW_Node* alpha = nullptr;
    TVIEW_Node* beta = nullptr;
    Tree() {
        kit::Reset();
        g_ended.clear();
        g_refuse.clear();
        g_maxAtBegin = 0;
        win = CLASS_NewObject(WIN_Class());
        // The names "W" and "T" make up the path W.T by which the script lines address the tree.
        RES_SetName(win, "W");
        tree = CLASS_NewObject(TVIEW_Class());
        RES_SetName(tree, "T");
        RES_AddChild(win, tree);
        RES_SetNfy(tree, RecordLabel);
        WIN_Init(win);
        alpha = TVIEW_InsertNode(tree, nullptr, nullptr, "Alpha", nullptr);
        // A null parent makes a top-level node; the third argument is the sibling it follows.
        beta = TVIEW_InsertNode(tree, nullptr, alpha, "Beta", nullptr);
    }
};

TEST(KitTreeLabelEdit, TheEditorTakesAtMostTheViewsLengthAndItsTextGoesToTheNode) {
    Tree t;
    TVIEW_SetLabelMaxChars(t.tree, 8);
    ASSERT_EQ(TVIEW_BeginLabelEdit(t.tree, t.beta), 1);
    EXPECT_EQ(TVIEW_GetEditState(t.tree), TVIEW_EDIT_LABEL);
    void* editor = TVIEW_GetLabelEditor(t.tree);
    ASSERT_NE(editor, nullptr);
    EXPECT_STREQ(TED_GetText(editor), "Beta");
    EXPECT_EQ(TVIEW_BeginLabelEdit(t.tree, t.alpha), 0);    // one editor at a time
    // Emptied first so the insert has all 8 places: "A much l" fits, spaces included, and the rest
    // is cut.
    TED_SetText(editor, "");
    TED_Insert(editor, "A much longer name");
    EXPECT_EQ(TVIEW_EndLabelEdit(t.tree, 1), 1);
    EXPECT_STREQ(TVIEW_GetNodeText(t.beta), "A much l");
    EXPECT_EQ(g_ended, (std::vector<std::string>{"A much l"}));
    // The edit is already over when 222 arrives, and the node already has its final text.
    EXPECT_EQ(g_stateAtEnd, TVIEW_EDIT_NONE);
    EXPECT_EQ(TVIEW_GetLabelEditor(t.tree), nullptr);
    EXPECT_EQ(TVIEW_EndLabelEdit(t.tree, 1), 0);    // nothing open

    // Cancelled: the node keeps its text, 222 still comes. The root has no label to edit.
    ASSERT_EQ(TVIEW_BeginLabelEdit(t.tree, t.alpha), 1);
    TED_SetText(TVIEW_GetLabelEditor(t.tree), "Gamma");
    TVIEW_EndLabelEdit(t.tree, 0);
    EXPECT_STREQ(TVIEW_GetNodeText(t.alpha), "Alpha");
    EXPECT_EQ(g_ended.back(), "Alpha");
    EXPECT_EQ(TVIEW_BeginLabelEdit(t.tree, TVIEW_GetRoot(t.tree)), 0);
}

TEST(KitTreeLabelEdit, ANodeDeletedWhileEditedEndsTheEditWithoutAnEvent) {
    Tree t;
    ASSERT_EQ(TVIEW_BeginLabelEdit(t.tree, t.alpha), 1);
    TVIEW_DeleteNode(t.tree, t.alpha);
    EXPECT_EQ(TVIEW_EndLabelEdit(t.tree, 1), 0);
    EXPECT_TRUE(g_ended.empty());
    EXPECT_EQ(TVIEW_GetEditState(t.tree), TVIEW_EDIT_NONE);
    EXPECT_EQ(TVIEW_BeginLabelEdit(t.tree, t.beta), 1);    // a new edit opens
    TVIEW_EndLabelEdit(t.tree, 0);
}

TEST(KitTreeLabelEdit, TheScriptRenamesANodeByTypingIntoItsEditor) {
    Tree t;
    TVIEW_SetLabelMaxChars(t.tree, 5);
    // The quotes keep the two words as one label, which the limit of 5 then cuts to "Omega".
    kit::SetScript("label W.T Alpha \"Omega Point\"\n");
    kit::RunScript();
    EXPECT_STREQ(TVIEW_GetNodeText(t.alpha), "Omega");
    EXPECT_EQ(g_ended, (std::vector<std::string>{"Omega"}));
    // In turn: a node that does not exist, a window in place of a tree, and a missing new label.
    for (const char* bad : {"label W.T Nothing x\n", "label W x y\n", "label W.T Beta\n"}) {
        kit::SetScript(bad);
        kit::RunScript();
        // rfind from position 0 gives 0 only when the entry starts with "error ".
        EXPECT_EQ(kit::Journal().back().rfind("error ", 0), 0u) << bad;
    }
    EXPECT_EQ(g_ended.size(), 1u);
}

TEST(KitTreeLabelEdit, TheProcedureRefusesOrLimitsAnEditWhenItBegins) {
    Tree t;
    g_refuse = "Alpha";
    g_maxAtBegin = 3;
    EXPECT_EQ(TVIEW_BeginLabelEdit(t.tree, t.alpha), 0);
    EXPECT_EQ(TVIEW_GetEditState(t.tree), TVIEW_EDIT_NONE);
    EXPECT_EQ(TVIEW_GetLabelEditor(t.tree), nullptr);
    for (const char* line : {"label W.T Alpha Zeta\n", "label W.T Beta Gamma\n"}) {
        kit::SetScript(line);
        kit::RunScript();
    }
    EXPECT_STREQ(TVIEW_GetNodeText(t.alpha), "Alpha");
    EXPECT_STREQ(TVIEW_GetNodeText(t.beta), "Gam");
    // Only Beta's edit reports an end, with "Gamma" cut to 3 characters; a refused edit sends no
    // 222.
    EXPECT_EQ(g_ended, (std::vector<std::string>{"Gam"}));
    bool refusedInJournal = false;
    // The whole journal is searched, since Beta's line runs after the refusal.
    for (const std::string& line : kit::Journal()) refusedInJournal |= line.find("cannot be edited") != std::string::npos;
    EXPECT_TRUE(refusedInJournal);
}

}  // namespace
