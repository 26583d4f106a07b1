// Widgets as their callers rely on them: text editors, choice boxes walked and emptied, list
// boxes counted from 1, tree views, menus chosen by id, alerts and their answers.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_widgetEvents;

int Record(void* object, int event) {
    g_widgetEvents.push_back(std::string(RES_GetName(object)) + ":" + std::to_string(event));
    if (event == KEV_MENU_CHOICE) {
        auto* choice = static_cast<MENU_Choice*>(RES_GetNfyData(object));
        g_widgetEvents.push_back("choice " + std::to_string(choice->id) + "," + std::to_string(choice->data));
    }
    return CLASS_IsSubclass(RES_GetClass(object), WIN_Class()) ? WIN_DefNfy(object, event) : RES_DefNfy(object, event);
}

struct KitWidget : ::testing::Test {
    void SetUp() override {
        kit::Reset();
        g_widgetEvents.clear();
    }
    void TearDown() override { kit::Reset(); }
};

TEST_F(KitWidget, TextEditorKeepsItsLimitCursorAndSelection) {
    void* ted = CLASS_NewObject(TED_Class());
    TED_SetMaxChars(ted, 5);
    TED_SetText(ted, "abcdefgh");
    EXPECT_STREQ(TED_GetText(ted), "abcde");
    TED_SetSel(ted, 1, 3);
    TED_Copy(ted);
    TED_Insert(ted, "XYZ");   // replaces "bc", cut to the limit
    EXPECT_STREQ(TED_GetText(ted), "aXYde");   // only two of three fit
    TED_SetMaxChars(ted, 0);
    TED_SetCursor(ted, 0);
    TED_Paste(ted);
    EXPECT_STREQ(TED_GetText(ted), "bcaXYde");
    EXPECT_EQ(TED_Find(ted, "XY"), 3);
    int start = 0, end = 0;
    TED_GetSel(ted, &start, &end);
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 5);
    TED_SetTextF(ted, "%.*s", 2, "hello");
    EXPECT_STREQ(TED_GetText(ted), "he");
    TED_Clear(ted);
    EXPECT_EQ(TED_GetLen(ted), 0);
    RES_Destroy(ted);
}

TEST_F(KitWidget, ChoiceBoxIsWalkedAndEmptiedByItsCursor) {
    void* cbox = CLASS_NewObject(CBOX_Class());
    for (const char* text : {"Notify", "Route and Notify", "Route"}) CBOX_AppendItem(cbox, text, 0, 0);
    std::vector<std::string> seen;
    for (CBOX_First(cbox); CBOX_IsValid(cbox); CBOX_Next(cbox)) seen.push_back(CBOX_GetCurText(cbox));
    EXPECT_EQ(seen, (std::vector<std::string>{"Notify", "Route and Notify", "Route"}));

    CBOX_GoToIndex(cbox, 1);
    CBOX_SelectCur(cbox);
    EXPECT_EQ(CBOX_GetSelIndex(cbox), 1);
    EXPECT_STREQ(CBOX_GetText(cbox), "Route and Notify");

    int deleted = 0;
    for (CBOX_First(cbox); CBOX_IsValid(cbox); ++deleted) CBOX_DeleteItem(cbox);
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(CBOX_GetCount(cbox), 0);
    EXPECT_EQ(CBOX_HasSel(cbox), 0);
    EXPECT_EQ(CBOX_GetCurText(cbox), nullptr);
    RES_Destroy(cbox);
}

TEST_F(KitWidget, ListBoxCountsFromOneAndEditsWithItsEvents) {
    void* lbox = CLASS_NewObject(LBOX_Class());
    RES_SetName(lbox, "L");
    RES_SetNfy(lbox, Record);
    LBOX_SetSize(lbox, 2, 3);
    EXPECT_EQ(LBOX_GetCurRow(lbox), 0);   // no current row
    LBOX_SetText(lbox, 2, 3, "last");
    EXPECT_STREQ(LBOX_GetText(lbox, 2, 3), "last");
    EXPECT_STREQ(LBOX_GetText(lbox, 3, 1), "");
    EXPECT_EQ(LBOX_HasText(lbox, 1, 1), 0);

    LBOX_GoDown(lbox);   // from no current cell to the first
    EXPECT_EQ(LBOX_GetCurRow(lbox), 1);
    EXPECT_EQ(LBOX_GetCurCol(lbox), 1);
    LBOX_SetCurCell(lbox, 9, 9);          // outside the grid: current, nothing grows yet
    EXPECT_EQ(LBOX_GetCurRow(lbox), 9);
    EXPECT_EQ(LBOX_GetNRows(lbox), 2);
    LBOX_GoToCell(lbox, LBOX_Cell{2, 1});
    EXPECT_EQ(LBOX_GetCur(lbox).row, 1);
    EXPECT_EQ(LBOX_GetCur(lbox).col, 2);
    LBOX_GoToCell(lbox, LBOX_Cell{3, 2});

    ASSERT_EQ(LBOX_BeginEdit(lbox), 1);
    EXPECT_STREQ(LBOX_GetEditText(lbox), "last");
    LBOX_SetEditText(lbox, "new");
    EXPECT_EQ(LBOX_CommitEdit(lbox), 1);
    EXPECT_STREQ(LBOX_GetText(lbox, 2, 3), "new");
    EXPECT_EQ(g_widgetEvents, (std::vector<std::string>{"L:221", "L:222"}));

    LBOX_InsertRow(lbox, 1);
    EXPECT_EQ(LBOX_GetNRows(lbox), 3);
    EXPECT_EQ(LBOX_GetCurRow(lbox), 3);   // the current row moves with its data
    EXPECT_STREQ(LBOX_GetText(lbox, 3, 3), "new");

    // An open cell editor keeps to its cell while rows come and go around it.
    ASSERT_EQ(LBOX_BeginEdit(lbox), 1);   // on (3, 3)
    LBOX_SetEditText(lbox, "kept");
    LBOX_InsertRow(lbox, 1);
    LBOX_DeleteRow(lbox, 2);
    int row = 0, col = 0;
    LBOX_GetEditCell(lbox, &row, &col);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(LBOX_CommitEdit(lbox), 1);
    EXPECT_STREQ(LBOX_GetText(lbox, 3, 3), "kept");
    EXPECT_STREQ(LBOX_GetText(lbox, 1, 3), "");
    ASSERT_EQ(LBOX_BeginEdit(lbox), 1);
    LBOX_DeleteRow(lbox, 3);              // the edited row goes: its editor closes
    EXPECT_EQ(LBOX_IsEditorOpen(lbox), 0);
    EXPECT_EQ(LBOX_CommitEdit(lbox), 0);
    LBOX_Clear(lbox);
    EXPECT_EQ(LBOX_GetCurRow(lbox), 0);
    RES_Destroy(lbox);
}

TEST_F(KitWidget, ListBoxHoldsValueWordsAndGrowsByItsLastRow) {
    void* lbox = CLASS_NewObject(LBOX_Class());
    LBOX_SetSize(lbox, 1, 2);
    // A fill loop: value of the current cell, then down; each value beyond the last row grows it.
    int records[3] = {0, 0, 0};
    LBOX_GoHome(lbox);
    for (int& record : records) {
        LBOX_SetValue(lbox, reinterpret_cast<intptr_t>(&record));
        LBOX_GoDown(lbox);
    }
    EXPECT_EQ(LBOX_GetNRows(lbox), 3);
    EXPECT_EQ(LBOX_GetCurRow(lbox), 4);   // one past the last row, nothing there yet
    EXPECT_EQ(LBOX_GetValue(lbox), 0);
    LBOX_SetCurCell(lbox, 2, 1);
    EXPECT_EQ(LBOX_GetValue(lbox), reinterpret_cast<intptr_t>(&records[1]));
    // A placeholder in a far cell sizes the list; headings live in row 0 and column 0.
    LBOX_SetCurCell(lbox, 5, 2);
    LBOX_SetValue(lbox, 1);
    EXPECT_EQ(LBOX_GetNRows(lbox), 5);
    LBOX_SetText(lbox, 0, 1, "Name");
    LBOX_SetCellValue(lbox, 3, 0, 42);
    EXPECT_STREQ(LBOX_GetText(lbox, 0, 1), "Name");
    EXPECT_EQ(LBOX_GetCellValue(lbox, 3, 0), 42);
    EXPECT_EQ(LBOX_GetNRows(lbox), 5);
    EXPECT_EQ(LBOX_GetNCols(lbox), 2);
    LBOX_Clear(lbox);                      // rows go, the headings stay
    EXPECT_EQ(LBOX_GetNRows(lbox), 0);
    EXPECT_STREQ(LBOX_GetText(lbox, 0, 1), "Name");

    // Selection walks and the anchor.
    LBOX_SetSize(lbox, 4, 2);
    LBOX_SelectCell(lbox, 0, 1, 1);
    LBOX_SelectCell(lbox, 2, 2, 1);
    LBOX_SelectCell(lbox, 4, 1, 1);
    ASSERT_EQ(LBOX_GoSel(lbox), 1);
    EXPECT_EQ(LBOX_GetCurRow(lbox), 0);    // GoSel sees the heading row
    ASSERT_EQ(LBOX_GoSelFirst(lbox), 1);
    EXPECT_EQ(LBOX_GetCurRow(lbox), 2);
    LBOX_SetAnchor(lbox);
    ASSERT_EQ(LBOX_GoSelNext(lbox), 1);
    EXPECT_EQ(LBOX_GetCurRow(lbox), 4);
    EXPECT_EQ(LBOX_GoSelNext(lbox), 0);
    EXPECT_EQ(LBOX_GetAnchor(lbox).row, 2);
    LBOX_SetCurCell(lbox, 1, 2);
    ASSERT_EQ(LBOX_GoSelRowFirst(lbox), 1);
    EXPECT_EQ(LBOX_GetCurRow(lbox), 2);
    EXPECT_EQ(LBOX_GetCurCol(lbox), 2);

    // Cell attributes: a later range wins for the members its mask names; all-zero is every cell.
    int fg = 0, bg = 0, font = 0;
    LBOX_CellAttr whole{&fg, &bg, &font, nullptr};
    LBOX_AddCellAttr(lbox, 0, 0, 0, 0, LBOX_ATTR_FG | LBOX_ATTR_BG | LBOX_ATTR_FONT, &whole);
    int red = 0;
    LBOX_CellAttr row2{&red, nullptr, nullptr, nullptr};
    LBOX_AddCellAttr(lbox, 2, 1, 2, 2, LBOX_ATTR_FG, &row2);
    LBOX_CellAttr got{};
    LBOX_GetCellAttr(lbox, 2, 2, &got);
    EXPECT_EQ(got.fg, &red);
    EXPECT_EQ(got.bg, &bg);
    LBOX_GetCellAttr(lbox, 3, 1, &got);
    EXPECT_EQ(got.fg, &fg);
    LBOX_SetOption595(lbox, 1);
    EXPECT_EQ(LBOX_GetOption(lbox, 595), 1);
    EXPECT_EQ(LBOX_GetOption(lbox, 591), 0);
    RES_Destroy(lbox);
}

TEST_F(KitWidget, AFamilyCallOnAnObjectOfAnotherClassFailsThroughTheFrames) {
    void* ted = CLASS_NewObject(TED_Class());
    TryFrame frame("wrong class");
    try {
        LBOX_SetValue(ted, 1);
        ADD_FAILURE() << "no error";
    } catch (const os::NonLocalJump& jump) {
        ASSERT_TRUE(ERR_Catched(&frame, jump));
        EXPECT_EQ(frame.code, ERR_CODE_CLASS);
        EXPECT_EQ(frame.message, "LBOX_SetValue: object is not a ListBox");
    }
    RES_Destroy(ted);
}

TEST_F(KitWidget, TreeViewNodesRelationsSelectionAndDeletion) {
    void* tree = CLASS_NewObject(TVIEW_Class());
    RES_SetName(tree, "T");
    RES_SetNfy(tree, Record);
    TVIEW_Node* area = TVIEW_InsertNode(tree, nullptr, nullptr, "Area", nullptr);
    TVIEW_Node* f1 = TVIEW_InsertNode(tree, area, nullptr, "F1", nullptr);
    TVIEW_Node* f3 = TVIEW_InsertNode(tree, area, f1, "F3", nullptr);
    TVIEW_Node* f2 = TVIEW_InsertNode(tree, area, f1, "F2", nullptr);   // after F1, before F3
    EXPECT_EQ(TVIEW_GetRelative(tree, area, TVIEW_CHILD, 1), f2);
    EXPECT_EQ(TVIEW_GetRelative(tree, f2, TVIEW_NEXT, 0), f3);
    EXPECT_EQ(TVIEW_GetRelative(tree, f1, TVIEW_PREVIOUS, 0), nullptr);
    EXPECT_EQ(TVIEW_GetRelative(tree, f1, TVIEW_PARENT, 0), area);
    EXPECT_EQ(TVIEW_GetRelative(tree, area, TVIEW_PARENT, 0), TVIEW_GetRoot(tree));   // a top node's siblings are the root's children
    EXPECT_EQ(TVIEW_GetRelative(tree, TVIEW_GetRoot(tree), TVIEW_PARENT, 0), nullptr);
    EXPECT_EQ(TVIEW_GetRelative(tree, area, TVIEW_CHILD, 3), nullptr);

    TVIEW_SelectNode(tree, f1, 1);
    TVIEW_SelectNode(tree, f3, 1);   // single selection: F1 is let go
    DynArray* selected = TVIEW_GetSelNodes(tree);
    ASSERT_EQ(ARR_Count(selected), 1);
    EXPECT_EQ(ARR_Get(selected, 0), f3);
    ARR_Dispose(selected);

    g_widgetEvents.clear();
    TVIEW_DeleteNode(tree, area);
    EXPECT_EQ(g_widgetEvents, (std::vector<std::string>{"T:227", "T:227", "T:227", "T:227"}));
    EXPECT_EQ(TVIEW_GetChildCount(TVIEW_GetRoot(tree)), 0);
    EXPECT_EQ(TVIEW_GetFocusNode(tree), nullptr);
    RES_Destroy(tree);
}

TEST_F(KitWidget, MenuChoiceDropsTheMenusThenTellsTheWindow) {
    void* window = WIN_Create("W");
    RES_SetName(window, "W");
    RES_SetNfy(window, Record);
    void* bar = MENU_Create();
    RES_SetName(bar, "Bar");
    RES_SetNfy(bar, Record);
    MENU_AppendItem(bar, 100, "&File", 0);
    void* file = MENU_Create();
    RES_SetName(file, "FileMenu");
    RES_SetNfy(file, Record);
    MENU_AppendItem(file, 101, "&Open", 42);
    MENU_AppendItem(file, 102, "&Close", 0);
    MENU_AttachSubMenu(bar, 100, file);
    WIN_SetMenuBar(window, bar);
    MENU_SetItemEnabled(file, 102, 0);

    EXPECT_EQ(MENU_Choose(bar, 999), 0);
    EXPECT_TRUE(g_widgetEvents.empty());
    EXPECT_EQ(MENU_Choose(bar, 102), 0);   // disabled: the menus drop down, nothing is chosen
    EXPECT_EQ(g_widgetEvents, (std::vector<std::string>{"Bar:158", "FileMenu:158"}));
    g_widgetEvents.clear();
    EXPECT_EQ(MENU_Choose(bar, 101), 1);
    EXPECT_EQ(g_widgetEvents, (std::vector<std::string>{"Bar:158", "FileMenu:158", "W:194", "choice 101,42"}));
    EXPECT_EQ(MBAR_GetChoiceMenu(bar), file);
    EXPECT_EQ(MBAR_GetChoiceData(bar), 42);
    EXPECT_EQ(MENU_FindItemText(bar, "&File"), 0);
    EXPECT_EQ(MENU_Last(file), 102);
    EXPECT_EQ(MENU_DeleteItem(bar, 100), 1);   // the cascade goes with its item

    // A bar outlives its window; chosen then, it tells the window that shows it now.
    MENU_AppendItem(bar, 103, "&Help", 7);
    WIN_Close(window);
    void* next = WIN_Create("Next");
    RES_SetName(next, "Next");
    RES_SetNfy(next, Record);
    WIN_SetMenuBar(next, bar);
    g_widgetEvents.clear();
    EXPECT_EQ(MENU_Choose(bar, 103), 1);
    EXPECT_EQ(g_widgetEvents, (std::vector<std::string>{"Bar:158", "Next:194", "choice 103,7"}));
    RES_Destroy(bar);
    RES_Destroy(next);
}

// The owner decides the items' state when the menu drops down: an item left disabled by an earlier
// drop-down is chosen once the next one enables it, and one it disables is refused.
int g_pasteEnabled = 0;
int EnableOnDrop(void* menu, int event) {
    if (event == KEV_MENU_DROP) MENU_SetItemEnabled(menu, 202, g_pasteEnabled);
    return Record(menu, event);
}

TEST_F(KitWidget, MenuChoiceFollowsTheStateTheDropDownGives) {
    void* window = WIN_Create("W");
    RES_SetName(window, "W");
    RES_SetNfy(window, Record);
    void* bar = MENU_Create();
    RES_SetName(bar, "Bar");
    MENU_AppendItem(bar, 200, "&Edit", 0);
    void* edit = MENU_Create();
    RES_SetName(edit, "EditMenu");
    RES_SetNfy(edit, EnableOnDrop);
    MENU_AppendItem(edit, 202, "&Paste", 0);
    MENU_AttachSubMenu(bar, 200, edit);
    WIN_SetMenuBar(window, bar);
    g_pasteEnabled = 0;
    EXPECT_EQ(MENU_Choose(bar, 202), 0);   // enabled until it dropped down; then disabled
    g_pasteEnabled = 1;
    g_widgetEvents.clear();
    EXPECT_EQ(MENU_Choose(bar, 202), 1);
    EXPECT_EQ(g_widgetEvents, (std::vector<std::string>{"EditMenu:158", "W:194", "choice 202,0"}));
    WIN_Close(window);
    RES_Destroy(bar);
}

TEST_F(KitWidget, AlertsTakeScriptedAnswersElseTheirDefault) {
    struct Case { ALRTW_Alert* (*make)(const char*); int scripted; int expected; const char* journal; } cases[] = {
        {ALRTW_DefInfoAlrtW, 0, ALRTW_OK, "alert info \"Saved\" -> ok (default)"},
        {ALRTW_DefQuestionAlrtW, ALRTW_NO, ALRTW_NO, "alert question \"Saved\" -> no"},
        {ALRTW_DefQuestionAlrtW, 0, ALRTW_YES, "alert question \"Saved\" -> yes (default)"},
        {ALRTW_DefCautionAlrtW, ALRTW_CANCEL, ALRTW_CANCEL, "alert caution \"Saved\" -> cancel"},
        {ALRTW_DefCautionAlrtW, ALRTW_YES, ALRTW_OK, "alert caution \"Saved\" -> ok (default)"},  // not offered
        {ALRTW_DefAskAlrtW, ALRTW_CANCEL, ALRTW_CANCEL, "alert ask \"Saved\" -> cancel"},
    };
    for (const auto& c : cases) {
        kit::ClearJournal();
        if (c.scripted) kit::AnswerNextAlert(c.scripted);
        ALRTW_Alert* alert = c.make("Saved");
        EXPECT_EQ(ALRTW_Process(alert, nullptr), c.expected) << c.journal;
        ALRTW_Release(alert);
        ASSERT_FALSE(kit::Journal().empty());
        EXPECT_EQ(kit::Journal().back(), c.journal);
    }
}

TEST_F(KitWidget, NotifierCallsEveryClientWithItsData) {
    DynArray* notifier = NFIER_New();
    static std::vector<std::string> calls;
    calls.clear();
    auto proc = [](NFIER_Client* client, void* data) {
        calls.push_back(std::string(static_cast<const char*>(client->data)) + (data ? "+" : "-"));
    };
    NFIER_SetClientData(NFIER_AddClient(notifier, proc), const_cast<char*>("first"));
    NFIER_Client* second = NFIER_AddClient(notifier, proc);
    NFIER_SetClientData(second, const_cast<char*>("second"));
    EXPECT_EQ(static_cast<NFIER_Client*>(notifier->items[1])->proc, proc);   // the second word
    NFIER_Notify(notifier, notifier);
    NFIER_RemoveClient(notifier, second);
    NFIER_Notify(notifier, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"first+", "second+", "first-"}));
    NFIER_Dispose(notifier);

    // A client that disposes of the notifier calling it (its window closes) ends the walk.
    static DynArray* closing;
    closing = NFIER_New();
    calls.clear();
    auto disposer = [](NFIER_Client*, void*) {
        calls.push_back("disposer");
        NFIER_Dispose(closing);
    };
    NFIER_AddClient(closing, disposer);
    NFIER_SetClientData(NFIER_AddClient(closing, proc), const_cast<char*>("after"));
    NFIER_Notify(closing, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"disposer"}));

    // A client that removes the next one and adds a new one: the new one waits for the next walk,
    // even when the allocator would hand it the removed client's address.
    static DynArray* busy;
    static NFIER_Client* next;
    busy = NFIER_New();
    calls.clear();
    auto replacer = [](NFIER_Client*, void*) {
        calls.push_back("replacer");
        NFIER_RemoveClient(busy, next);
        NFIER_SetClientData(NFIER_AddClient(busy, [](NFIER_Client*, void*) { calls.push_back("new"); }), nullptr);
    };
    NFIER_AddClient(busy, replacer);
    next = NFIER_AddClient(busy, proc);
    NFIER_SetClientData(next, const_cast<char*>("next"));
    NFIER_Notify(busy, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"replacer"}));
    NFIER_Dispose(busy);
}

TEST_F(KitWidget, KeysAreObjectsReleasedApartFromTheirList) {
    void* list = KEY_NewList();
    KEY_Desc* key = KEY_NewKey();
    KEY_SetFlag(key, 1);
    KEY_SetCode(key, 0, 0);
    DynArray* keys = KEY_GetKeys(list, 1);
    ARR_Set(keys, ARR_Append(keys, 4), key);
    EVT_SetCurrent(0, 0, 0, 0, 0);
    EXPECT_EQ(KEY_Match(list), 1);
    RES_Release(key);   // released first, as a desktop does at exit
    EXPECT_EQ(ARR_Count(KEY_GetKeys(list, 0)), 0);
    EXPECT_EQ(KEY_Match(list), 0);
    RES_Release(list);
}

TEST_F(KitWidget, NextFieldSkipsWhatTakesNoInput) {
    void* window = WIN_Create("W");
    auto add = [&](CLASS_Rec* cls, const char* name, void* parent) {
        void* o = CLASS_NewObject(cls);
        RES_SetName(o, name);
        RES_AddChild(parent, o);
        return o;
    };
    void* a = add(TED_Class(), "A", window);
    void* panel = add(PANEL_Class(), "P", window);
    void* readOnly = add(TED_Class(), "RO", panel);
    VOBJ_SetEditable(readOnly, 0);
    void* b = add(CBOX_Class(), "B", panel);
    void* disabled = add(BUT_ClassB(), "D", window);
    VOBJ_Disable(disabled);
    WIN_Init(window);
    VOBJ_SetFocus(a);
    RES_Notify(window, KEV_AUTO_TAB);
    EXPECT_EQ(VOBJ_GetFocus(), b);
    RES_Notify(window, KEV_AUTO_TAB);   // round to the first
    EXPECT_EQ(VOBJ_GetFocus(), a);
    EXPECT_EQ(VOBJ_FocusNext(window, 1), b);
    WIN_Close(window);
    EXPECT_EQ(VOBJ_GetFocus(), nullptr);
}

int g_installedCalls = 0;
int InstalledButtonProc(void* button, int event) {
    ++g_installedCalls;
    return BUT_DefNfy(button, event);
}

TEST_F(KitWidget, ButtonKindsAndTheProcedureInstalledOnTheButtonClasses) {
    // A procedure installed on the button classes reaches every kind, radio buttons included.
    CLASS_Rec* classes[] = {BUT_ClassB(), PBUT_Class(), BUT_ClassD(), CBUT_Class()};
    for (CLASS_Rec* cls : classes) CLASS_SetDefNfy(cls, InstalledButtonProc);
    void* group = CLASS_NewObject(PANEL_Class());
    struct Case { CLASS_Rec* cls; int kind; } cases[] = {
        {BUT_ClassB(), 0}, {PBUT_Class(), 0}, {BUT_ClassD(), 0}, {CBUT_Class(), 1}, {RBUT_Class(), 2},
    };
    for (const Case& c : cases) {
        void* button = CLASS_NewObject(c.cls);
        RES_AddChild(group, button);
        EXPECT_EQ(BUT_GetKind(button), c.kind) << CLASS_GetName(c.cls);
        g_installedCalls = 0;
        RES_Notify(button, KEV_PRESS);
        EXPECT_EQ(g_installedCalls, 1) << CLASS_GetName(c.cls);
    }
    kit::Reset();   // the kit's own procedures are back
    EXPECT_EQ(CLASS_GetDefNfy(RBUT_Class()), BUT_DefNfy);

    // A "kind" attribute makes a plain button a check or radio button; radio buttons of a
    // group exclude each other.
    group = CLASS_NewObject(PANEL_Class());
    void* check = CLASS_NewObject(BUT_ClassB());
    RES_SetAttr(check, "kind", "1");
    RES_AddChild(group, check);
    void* radios[2];
    for (void*& radio : radios) {
        radio = CLASS_NewObject(BUT_ClassB());
        RES_SetAttr(radio, "kind", "2");
        RES_AddChild(group, radio);
    }
    EXPECT_EQ(BUT_GetKind(check), 1);
    EXPECT_EQ(BUT_GetKind(radios[0]), 2);
    BUT_Press(check);
    BUT_Press(radios[0]);
    BUT_Press(radios[1]);
    EXPECT_EQ(BUT_IsOn(check), 1);
    EXPECT_EQ(BUT_IsOn(radios[0]), 0);
    EXPECT_EQ(BUT_IsOn(radios[1]), 1);
    BUT_Press(check);
    EXPECT_EQ(BUT_IsOn(check), 0);
    RES_Destroy(group);
}

TEST(KitMeasure, FixedTextMetric) {
    EXPECT_EQ(FONT_TextWidth("abcd", 10), 24);
    EXPECT_EQ(FONT_TextWidth("abcd", 0), 24);   // the default size
    EXPECT_EQ(FONT_TextWidth(nullptr, 10), 0);
    EXPECT_EQ(FONT_TextWidth("ab", 8), 10);
}

}  // namespace
