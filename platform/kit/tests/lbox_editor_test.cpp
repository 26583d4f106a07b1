// A list box's cell editor when an editor object is attached: the cell's text goes into the
// object (all of it selected), the keys typed while it is open are the object's, and the commit
// takes the object's text. Window dumps show cells as their procedure draws them, and dotted
// names reach the n-th of repeated panels.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_editorSeen;

int EditorProc(void* editor, int event) {
    if (event == KEV_KEY || event == KEV_CHAR) g_editorSeen.push_back(std::to_string(event) + ":" + std::to_string(EVT_GetKey()));
    return TED_DefNfy(editor, event);
}

// Column 1 draws the value word's record name, whatever text the cell holds.
int DrawingProc(void* lbox, int event) {
    if (event == KEV_CELL_DRAW) {
        LBOX_Cell cell{};
        LBOX_GetEventCell(lbox, &cell);
        if (cell.row >= 1 && cell.col == 1) {
            LBOX_DrawText(lbox, cell.row == 1 ? "Alice" : "Bob");
            return 1;
        }
    }
    return LBOX_DefNfy(lbox, event);
}

struct KitListEditor : ::testing::Test {
    void SetUp() override {
        kit::Reset();
        g_editorSeen.clear();
    }
    void TearDown() override { kit::Reset(); }

    static void* Window(const char* name) {
        void* window = WIN_Create(name);
        RES_SetName(window, name);
        return window;
    }
    static void* Child(void* parent, CLASS_Rec* cls, const char* name) {
        void* object = CLASS_NewObject(cls);
        RES_SetName(object, name);
        RES_AddChild(parent, object);
        return object;
    }
};

TEST_F(KitListEditor, TheAttachedEditorHoldsTheTextTakesTheKeysAndIsCommitted) {
    void* window = Window("W");
    void* lbox = Child(window, LBOX_Class(), "L");
    LBOX_SetSize(lbox, 2, 2);
    LBOX_SetText(lbox, 1, 2, "Desk stapler");
    void* editor = CLASS_NewObject(TED_Class());
    RES_SetNfy(editor, EditorProc);
    LBOX_SetEditor(lbox, editor, 0);
    WIN_Show(window);

    LBOX_SetCurCell(lbox, 1, 2);
    ASSERT_EQ(LBOX_BeginEdit(lbox), 1);
    EXPECT_STREQ(TED_GetText(editor), "Desk stapler");
    int start = 0, end = 0;
    TED_GetSel(editor, &start, &end);
    EXPECT_EQ(end - start, 12);   // the whole text selected: typing replaces it

    // Keys typed into the list while its editor is open reach the editor object.
    kit::SetScript("key W.L 1 S\nkey W.L 1 t\n");
    kit::RunScript();
    EXPECT_EQ(g_editorSeen, (std::vector<std::string>{"106:1", "108:1", "106:1", "108:1"}));
    EXPECT_STREQ(LBOX_GetEditText(lbox), "St");
    EXPECT_STREQ(LBOX_GetText(lbox, 1, 2), "Desk stapler");   // not until the commit
    ASSERT_EQ(LBOX_CommitEdit(lbox), 1);
    EXPECT_STREQ(LBOX_GetText(lbox, 1, 2), "St");

    // The program's own text and the script's type go through the object too; closed, the
    // list takes no keys for it.
    ASSERT_EQ(LBOX_BeginEdit(lbox), 1);
    LBOX_SetEditText(lbox, "Stapler");
    EXPECT_STREQ(TED_GetText(editor), "Stapler");
    LBOX_CommitEdit(lbox);
    // The script's type is a person's typing: the cell commits at Enter, not before.
    kit::SetScript("type W.L \"Heavy stapler\"\n");
    kit::RunScript();
    EXPECT_STREQ(LBOX_GetEditText(lbox), "Heavy stapler");
    EXPECT_STREQ(LBOX_GetText(lbox, 1, 2), "Stapler");
    kit::SetScript("enter W.L\n");
    kit::RunScript();
    EXPECT_STREQ(LBOX_GetText(lbox, 1, 2), "Heavy stapler");
    g_editorSeen.clear();
    kit::SetScript("key W.L 22\n");
    kit::RunScript();
    EXPECT_TRUE(g_editorSeen.empty());
    WIN_Close(window);
    RES_Destroy(editor);
}

// The kit's own cell editor under a person's typing (the script's type): nothing is stored until
// the person presses Enter or Tab or leaves the list (a button pressed); Escape keeps the cell as
// it was. (A press on another cell is the program's to handle: a grid may keep editing.)
int g_editorCommits = 0;
int CommitCountProc(void* lbox, int event) {
    if (event == KEV_EDIT_END) ++g_editorCommits;
    return LBOX_DefNfy(lbox, event);
}

TEST_F(KitListEditor, TypingIntoTheOwnCellEditorCommitsOnlyAtEnterTabOrLeavingTheCell) {
    void* window = Window("W");
    void* lbox = Child(window, LBOX_Class(), "L");
    Child(window, BUT_ClassB(), "B");
    LBOX_SetSize(lbox, 2, 2);
    RES_SetNfy(lbox, CommitCountProc);
    WIN_Show(window);
    struct Case {
        const char* leave;   // what the person does after typing "North" over cell 1,1's "old"
        const char* stored;
        int commits;
    };
    const Case cases[] = {{"", "old", 0},        {"enter W.L", "North", 1}, {"tab W.L", "North", 1},
                          {"press W.B", "North", 1}, {"key W.L 3", "old", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leave);
        LBOX_CancelEdit(lbox);
        LBOX_SetText(lbox, 1, 1, "old");
        LBOX_SetCurCell(lbox, 1, 1);
        g_editorCommits = 0;
        // Typed twice: the second typing replaces the first, as Ctrl+A and the keys do.
        kit::SetScript(std::string("type W.L \"Sou\"\ntype W.L \"North\"\n") + c.leave + "\n");
        kit::RunScript();
        EXPECT_STREQ(LBOX_GetText(lbox, 1, 1), c.stored);
        EXPECT_EQ(g_editorCommits, c.commits);
        EXPECT_EQ(LBOX_IsEditorOpen(lbox), *c.leave ? 0 : 1);
    }
    WIN_Close(window);
}

TEST_F(KitListEditor, DumpsShowDrawnCellsAndNamesReachTheNthRepeatedPanel) {
    void* window = Window("W");
    void* lbox = Child(window, LBOX_Class(), "L");
    RES_SetNfy(lbox, DrawingProc);
    LBOX_SetSize(lbox, 2, 2);
    LBOX_SetCellValue(lbox, 1, 1, 1);
    LBOX_SetCellValue(lbox, 2, 1, 1);
    LBOX_SetText(lbox, 1, 2, "10");
    LBOX_SetCellValue(lbox, 2, 2, 7);
    void* list = Child(window, PANEL_Class(), "Lines");
    for (const char* text : {"template", "first", "second"}) {
        void* row = Child(list, PANEL_Class(), "Row");
        TED_SetText(Child(row, TED_Class(), "DESCR"), text);
    }
    WIN_Show(window);
    std::string dump = kit::DumpWindow("W");
    // Drawn texts where the procedure draws them, the cell's own text or value word elsewhere.
    EXPECT_NE(dump.find("W.L ListBox 2x2 cur=0,0 [Alice|10] [Bob|#7]"), std::string::npos) << dump;
    EXPECT_STREQ(TED_GetText(kit::Find("W.Lines.Row#3.DESCR")), "second");
    EXPECT_STREQ(TED_GetText(kit::Find("W.Lines.Row#1.DESCR")), "template");
    EXPECT_EQ(kit::Find("W.Lines.Row#4.DESCR"), nullptr);
    WIN_Close(window);
}

}  // namespace
