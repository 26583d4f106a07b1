// A person's keys take the kit's own road (kitcore::PersonKey, what the display sends for each key
// pressed): the focused widget gets them, the text edit keeps its caret and selection, Enter
// reports once and presses the default button, keys find a field when nothing had the focus, and
// F10 and Alt with a mnemonic drop the menu.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/person.h"
#include "platform/kit/render.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* kKeysScript = R"(
module KEYS
menu Bar {
    item File { text = "&File" id = 1 item Exit { text = "E&xit" id = 11 } }
    item Edit { text = "&Edit" id = 2 item Undo { text = "&Undo" id = 21 } }
}
window Entry {
    title = "Entry" width = 320 height = 200 menubar = Bar
    TextEdit Hidden { hidden = 1 }
    TextEdit Code { x = 10 y = 10 width = 100 }
    TextEdit Name { x = 10 y = 40 width = 100 }
    ChoiceBox Kind { x = 150 y = 10 width = 100 }
    MultiTextEdit Notes { x = 150 y = 40 width = 150 height = 50 }
    Button Other { text = "Other" x = 10 y = 100 width = 60 }
    DefaultButton OK { text = "OK" x = 80 y = 100 width = 60 }
}
window Ask {
    title = "Ask" width = 200 height = 100
    TextEdit Reason { x = 10 y = 10 width = 100 }
    Button Cancel { text = "Cancel" x = 10 y = 40 width = 60 }
}
)";

// One key as the display gives it.
struct Key {
    int code;
    std::string character;
    unsigned mods;
};

const Key kHome{20, "", 0}, kEnd{28, "", 0}, kLeft{23, "", 0}, kBack{4, "", 0}, kDelete{5, "", 0};
const Key kShiftHome{20, "", 8}, kShiftLeft{23, "", 8}, kCtrlA{2, "A", 16}, kEnter{10, "\n", 0};
Key Char(const char* c) { return Key{1, c, 0}; }

std::vector<std::string> g_events;   // "<object> <event>" as the procedures saw them

int RecordingProc(void* object, int event) {
    if (event == KEV_TEXT_CHANGED || event == KEV_PRESS) g_events.push_back(std::string(RES_GetName(object)) + " " + std::to_string(event));
    return kitcore::IsA(object, BUT_ClassB()) ? BUT_DefNfy(object, event) : TED_DefNfy(object, event);
}

struct KitPersonKeys : ::testing::Test {
    void SetUp() override {
        kit::Reset();
        g_events.clear();
        dir_ = os::MakeTempDirectory("kitkeys");
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(kKeysScript, library, error)) << error;
        ASSERT_TRUE(os::WriteWholeFile(dir_ + "/KEYS.dat", kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile((dir_ + "/KEYS.dat").c_str()), 1);
        window_ = WIN_Load("KEYS", "Entry");
        for (const char* name : {"Code", "Name", "Notes", "Other", "OK"}) RES_SetNfy(PANEL_FindObject(window_, name), RecordingProc);
        WIN_Show(window_);
    }
    void TearDown() override {
        kit::Reset();
        std::filesystem::remove_all(dir_);
    }
    void Press(const std::vector<Key>& keys) {
        for (const Key& k : keys) kitcore::PersonKey(kitcore::K(window_), k.code, k.character, k.mods);
    }
    std::string dir_;
    void* window_ = nullptr;
};

TEST_F(KitPersonKeys, TypingEditsAtTheCaretAndReplacesTheSelection) {
    void* code = kit::Find("Entry.Code");
    struct Case {
        const char* name;
        std::vector<Key> keys;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"at the caret", {kLeft, kLeft, Char("Z")}, "DEZMO"},
        {"Home", {kHome, Char("X")}, "XDEMO"},
        {"End and Backspace", {kHome, kEnd, kBack}, "DEM"},
        {"Delete at Home", {kHome, kDelete}, "EMO"},
        {"Shift+Home replaces", {kShiftHome, Char("Q")}, "Q"},
        {"Shift+Left twice", {kShiftLeft, kShiftLeft, Char("!")}, "DE!"},
        {"Ctrl+A replaces", {kHome, kCtrlA, Char("V"), Char("2")}, "V2"},
        {"a selection shown whole", {Char("X")}, "X"},
    };
    for (const Case& c : cases) {
        TED_SetText(code, "DEMO");
        if (std::string(c.name) == "a selection shown whole") TED_SelectAll(code);
        VOBJ_SetFocus(code);
        Press(c.keys);
        EXPECT_STREQ(TED_GetText(code), c.text) << c.name;
    }
    // Characters report no Enter; Enter reports once.
    EXPECT_TRUE(g_events.empty()) << g_events.front();
}

TEST_F(KitPersonKeys, EnterReportsOnceAndPressesTheDefaultButton) {
    void* name = kit::Find("Entry.Name");
    VOBJ_SetFocus(name);
    Press({Char("g"), Char("l"), Char("0"), Char("1")});
    EXPECT_TRUE(g_events.empty());
    Press({kEnter});
    EXPECT_EQ(g_events, (std::vector<std::string>{"Name 210", "OK 150"}));
    // Enter on a focused push button presses that one.
    g_events.clear();
    VOBJ_SetFocus(kit::Find("Entry.Other"));
    Press({kEnter});
    EXPECT_EQ(g_events, (std::vector<std::string>{"Other 150"}));
    // Enter in a multi-line field starts a new line, reporting nothing.
    g_events.clear();
    VOBJ_SetFocus(kit::Find("Entry.Notes"));
    Press({Char("a"), kEnter, Char("b")});
    EXPECT_STREQ(TED_GetText(kit::Find("Entry.Notes")), "a\nb");
    EXPECT_TRUE(g_events.empty());
    // The journal holds each key as the script's own line.
    const std::vector<std::string>& journal = kit::Journal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "> key Entry.Name 1 \"g\""), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "> key Entry.Name 10 \"\\n\""), journal.end());
}

TEST_F(KitPersonKeys, KeysFindTheFirstFieldWhenNothingHasTheFocus) {
    VOBJ_SetFocus(nullptr);
    Press({Char("v"), Char("1")});
    EXPECT_STREQ(TED_GetText(kit::Find("Entry.Code")), "v1");
    EXPECT_EQ(VOBJ_GetFocus(), kit::Find("Entry.Code"));
}

TEST_F(KitPersonKeys, AChoiceBoxFieldEditsAtItsCaret) {
    void* kind = kit::Find("Entry.Kind");
    CBOX_SetText(kind, "V100");
    VOBJ_SetFocus(kind);
    Press({kHome, Char("X"), kEnd, kBack, Char("9")});
    EXPECT_STREQ(CBOX_GetText(kind), "XV109");
    ASSERT_TRUE(kit::RunCommand("type Entry.Kind \"V200\""));   // the script's typing replaces it
    EXPECT_STREQ(CBOX_GetText(kind), "V200");
}

int g_menuChoice = 0;
int MenuWindowProc(void* window, int event) {
    if (event == KEV_MENU_CHOICE) g_menuChoice = static_cast<const MENU_Choice*>(RES_GetNfyData(window))->id;
    return WIN_DefNfy(window, event);
}

// F10 and Alt with a title's mnemonic drop that menu; without a display the script's next popup
// answer is the choice, made as the script's "choose" makes it. Ctrl+Tab leaves a field for the
// next one; the script's "keys" sends a person's keys by name.
TEST_F(KitPersonKeys, MenuKeysDropTheMenuAndModifiersReachTheWidget) {
    RES_SetNfy(window_, MenuWindowProc);
    g_menuChoice = 0;
    kit::SetScript("popup 11\n");
    VOBJ_SetFocus(kit::Find("Entry.Code"));
    Press({Key{2, "F", 0x20}});
    EXPECT_EQ(g_menuChoice, 11);
    kit::SetScript("popup 21\n");
    Press({Key{60, "", 0}});   // F10: the first menu, whose items hold no 21
    EXPECT_EQ(g_menuChoice, 11);
    kit::SetScript("popup 21\n");
    ASSERT_TRUE(kit::RunCommand("keys Entry {Alt+e}"));
    EXPECT_EQ(g_menuChoice, 21);
    const std::vector<std::string>& journal = kit::Journal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "menu Entry \"&File\" -> 11"), journal.end());
    // Alt with a letter no title has goes to the field, which does not type it.
    Press({Key{2, "Q", 0x20}});
    EXPECT_STREQ(TED_GetText(kit::Find("Entry.Code")), "");

    ASSERT_TRUE(kit::RunCommand("keys Entry ab {Ctrl+Tab} cd {Shift+Tab} {Ctrl+A} x"));
    EXPECT_STREQ(TED_GetText(kit::Find("Entry.Code")), "x");
    EXPECT_STREQ(CBOX_GetText(kit::Find("Entry.Kind")), "cd");   // beside Code: the next in reading order
    EXPECT_FALSE(kit::RunCommand("keys Entry {Hyper+Q}"));
}

// A modal window takes the focus as it opens: a person's keys go to its field, and Escape
// closes it.
TEST_F(KitPersonKeys, ADialogTakesTheFocusAndEscapeClosesIt) {
    void* ask = WIN_Load("KEYS", "Ask");
    kit::SetScript("keys Ask why {Escape}\n");
    EXPECT_EQ(WIN_RunModal(ask), 0);
    const std::vector<std::string>& journal = kit::Journal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "> key Ask.Reason 1 \"y\""), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "close Ask \"Ask\""), journal.end());
}

}  // namespace

namespace {

const char* kControlsScript = R"(
module CTRLS
menu RowMenu { item Open { text = "&Open" id = 31 } item Drop { text = "&Delete" id = 32 } }
window Controls {
    title = "Controls" width = 520 height = 320
    TextEdit Later { x = 10 y = 250 width = 100 }
    TextEdit First { x = 10 y = 10 width = 100 }
    ChoiceBox Side { items = ("Left", "Right", "Range", "None") x = 120 y = 10 width = 100 }
    Notebook Book {
        x = 10 y = 50 width = 250 height = 180
        Panel General { text = "General" TextEdit Days { x = 10 y = 10 width = 80 } }
        Panel Conditions { text = "Conditions" Button New { text = "New" x = 10 y = 10 width = 60 } }
    }
    ListBox Rows { rows = 5 cols = 2 select = rows x = 270 y = 50 width = 240 height = 120 }
    TreeView Tree { x = 270 y = 180 width = 240 height = 60 }
    Button Close { text = "Close" x = 120 y = 250 width = 80 }
}
window Modal {
    title = "Modal" width = 200 height = 100
    TextEdit Number { x = 10 y = 10 width = 80 }
    Button OK { text = "OK" x = 10 y = 40 width = 60 }
    Button Cancel { text = "Cancel" x = 80 y = 40 width = 60 }
}
)";

std::vector<std::string> g_popups;   // "<object> <row or node>" of each pop-up menu opened

// A right press opens the row menu on what is selected (as the programs' lists and trees do).
int PopupProc(void* object, int event) {
    bool tree = kitcore::IsA(object, TVIEW_Class());
    if (event == KEV_MOUSE_DOWN && EVT_GetButton() == 3) {
        std::string at;
        if (tree) {
            DynArray* selected = TVIEW_GetSelNodes(object);
            at = selected && selected->count ? TVIEW_GetNodeText(static_cast<TVIEW_Node*>(selected->items[0])) : "-";
            ARR_Dispose(selected);
        } else {
            for (int r = 1; r <= LBOX_GetNRows(object); ++r)
                if (LBOX_IsSelected(object, r, 1)) at += std::to_string(r);
        }
        g_popups.push_back(std::string(RES_GetName(object)) + " " + at);
    }
    return tree ? TVIEW_DefNfy(object, event) : LBOX_DefNfy(object, event);
}

struct KitControlKeys : ::testing::Test {
    void SetUp() override {
        kit::Reset();
        g_popups.clear();
        dir_ = os::MakeTempDirectory("kitctrlkeys");
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(kControlsScript, library, error)) << error;
        ASSERT_TRUE(os::WriteWholeFile(dir_ + "/CTRLS.dat", kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile((dir_ + "/CTRLS.dat").c_str()), 1);
        window_ = WIN_Load("CTRLS", "Controls");
        void* tree = PANEL_FindObject(window_, "Tree");
        TVIEW_InsertNode(tree, nullptr, TVIEW_InsertNode(tree, nullptr, nullptr, "Tables", nullptr), "Documents", nullptr);
        RES_SetNfy(tree, PopupProc);
        RES_SetNfy(PANEL_FindObject(window_, "Rows"), PopupProc);
        WIN_Show(window_);
    }
    void TearDown() override {
        kit::Reset();
        std::filesystem::remove_all(dir_);
    }
    void Keys(const std::string& keys) { ASSERT_TRUE(kit::RunCommand("keys Controls " + keys)) << keys; }
    std::string Focus() const {
        void* focus = VOBJ_GetFocus();
        return focus ? RES_GetName(focus) : "";
    }
    std::string dir_;
    void* window_ = nullptr;
};

// Tab visits every shown, enabled control in reading order and comes back round; a hidden notebook
// page is passed by; in the window just opened the first Tab moves on from its first control (the
// focus it was owed); in a window with no focus, owed none, the first Shift+Tab lands on the last.
TEST_F(KitControlKeys, TabVisitsTheShownControlsInReadingOrder) {
    std::vector<std::string> visits;
    for (int i = 0; i < 8; ++i) {
        Keys("{Tab}");
        visits.push_back(Focus());
    }
    EXPECT_EQ(visits, (std::vector<std::string>{"Side", "Days", "Rows", "Tree", "Later", "Close", "First", "Side"}));
    Keys("{Shift+Tab}");
    EXPECT_EQ(Focus(), "First");
    VOBJ_SetFocus(nullptr);
    Keys("{Shift+Tab}");
    EXPECT_EQ(Focus(), "Close");
    // A disabled control is passed by too.
    VOBJ_Disable(kit::Find("Controls.Rows"));
    VOBJ_SetFocus(kit::Find("Controls.Days"));
    Keys("{Tab}");
    EXPECT_EQ(Focus(), "Tree");
}

// Ctrl+Page Down / Ctrl+Tab turn the notebook holding the focus (round the end), Ctrl+Page Up /
// Ctrl+Shift+Tab back; the focus goes to the page's first control and Tab then stays on the page
// shown.
TEST_F(KitControlKeys, CtrlPageDownAndCtrlTabTurnTheNotebook) {
    void* book = kit::Find("Controls.Book");
    VOBJ_SetFocus(kit::Find("Controls.Days"));
    struct Step { const char* keys; int page; const char* focus; };
    const Step steps[] = {{"{Ctrl+PageDown}", 1, "New"}, {"{Ctrl+PageDown}", 0, "Days"}, {"{Ctrl+Tab}", 1, "New"},
                          {"{Ctrl+Shift+Tab}", 0, "Days"}, {"{Ctrl+PageUp}", 1, "New"}};
    for (const Step& step : steps) {
        Keys(step.keys);
        EXPECT_EQ(NBOOK_GetCurPage(book), step.page) << step.keys;
        EXPECT_EQ(Focus(), step.focus) << step.keys;
    }
    Keys("{Shift+Tab}");
    EXPECT_EQ(Focus(), "Side");
    // Outside a notebook Ctrl+Tab moves the focus as Tab does.
    Keys("{Ctrl+Tab}");
    EXPECT_EQ(Focus(), "New");
}

// A choice box's keys choose among its items and its text is always the chosen item's: Down, Up,
// Home, End and a typed letter (the next item starting with it); other typing changes nothing.
TEST_F(KitControlKeys, AChoiceBoxChoosesFromItsKeys) {
    void* side = kit::Find("Controls.Side");
    VOBJ_SetFocus(side);
    struct Step { const char* keys; const char* text; };
    const Step steps[] = {{"{Down}", "Left"}, {"{Down}", "Right"}, {"{Up}", "Left"}, {"{End}", "None"},
                          {"{Home}", "Left"}, {"r", "Right"}, {"r", "Range"}, {"r", "Right"}, {"x", "Right"},
                          {"{Backspace}", "Right"}, {"{Ctrl+A} {Delete}", "Right"}, {"{Alt+Down} {F4}", "Right"}};
    for (const Step& step : steps) {
        Keys(step.keys);
        EXPECT_STREQ(CBOX_GetText(side), step.text) << step.keys;
        ASSERT_GE(CBOX_GetSelIndex(side), 0) << step.keys;
        CBOX_GoToIndex(side, CBOX_GetSelIndex(side));
        EXPECT_STREQ(CBOX_GetCurText(side), step.text) << step.keys;
    }
}

// A list's keys move the selection: Down and End select the row alone, Shift extends from the
// anchor, Ctrl moves only the current row and Ctrl+Space toggles it; so do a tree's that keeps
// several nodes selected.
TEST_F(KitControlKeys, ListKeysMoveAndExtendTheSelection) {
    void* rows = kit::Find("Controls.Rows");
    VOBJ_SetFocus(rows);
    auto selected = [&] {
        std::string out;
        for (int r = 1; r <= LBOX_GetNRows(rows); ++r)
            if (LBOX_IsSelected(rows, r, 1) && LBOX_IsSelected(rows, r, 2)) out += std::to_string(r);
        return out;
    };
    struct Step { const char* keys; const char* rows; };
    const Step steps[] = {{"{Down}", "1"}, {"{Down}", "2"}, {"{Shift+Down} {Shift+Down}", "234"}, {"{Home}", "1"},
                          {"{Shift+End}", "12345"}, {"{Up}", "4"}, {"{Ctrl+Up} {Ctrl+Up} {Ctrl+Space}", "24"},
                          {"{Ctrl+Space}", "4"}, {"{PageUp}", "1"}, {"{PageDown}", "5"}};
    for (const Step& step : steps) {
        Keys(step.keys);
        EXPECT_EQ(selected(), step.rows) << step.keys;
    }
    // A tree that keeps several selected takes the same keys over its rows.
    void* tree = kit::Find("Controls.Tree");
    TVIEW_SetSelMode(tree, 2);
    TVIEW_Node* last = TVIEW_InsertNode(tree, nullptr, TVIEW_GetRelative(tree, TVIEW_GetRoot(tree), TVIEW_CHILD, 1), "Forms", nullptr);
    ASSERT_NE(last, nullptr);
    VOBJ_SetFocus(tree);
    auto nodes = [&] {
        std::string out;
        for (int i = 0; TVIEW_Node* n = TVIEW_GetRelative(tree, TVIEW_GetRoot(tree), TVIEW_CHILD, i); ++i)
            if (TVIEW_IsSelected(n)) out += std::string(TVIEW_GetNodeText(n)).substr(0, 1);
        return out;
    };
    const Step treeSteps[] = {{"{Down}", "T"}, {"{Shift+Down} {Shift+Down}", "TDF"}, {"{Home}", "T"},
                              {"{Ctrl+Down} {Ctrl+Down} {Ctrl+Space}", "TF"}, {"{Ctrl+Space}", "T"}};
    for (const Step& step : treeSteps) {
        Keys(step.keys);
        EXPECT_EQ(nodes(), step.rows) << "tree " << step.keys;
    }
}

// Shift+F10 and the Menu key open the pop-up menu of what the focused list or tree has in hand
// (as a right click there does); a right click on a list's row not selected selects it first.
TEST_F(KitControlKeys, ThePopupKeysAndARightClickOpenTheMenuOnTheSelection) {
    VOBJ_SetFocus(kit::Find("Controls.Rows"));
    Keys("{Down} {Down} {Shift+F10}");
    ASSERT_TRUE(kit::RunCommand("rclick Controls.Rows 4 1"));
    VOBJ_SetFocus(kit::Find("Controls.Tree"));
    Keys("{Down} {Down} {Menu}");
    EXPECT_EQ(g_popups, (std::vector<std::string>{"Rows 2", "Rows 4", "Tree Documents"}));
}

// Enter in a modal window that marks no default button presses its OK button.
TEST_F(KitControlKeys, EnterPressesADialogsOkButton) {
    void* modal = WIN_Load("CTRLS", "Modal");
    RES_SetNfy(PANEL_FindObject(modal, "OK"), [](void* button, int event) {
        if (event == KEV_PRESS) WIN_EndModal(VOBJ_GetWindow(button), 7);
        return BUT_DefNfy(button, event);
    });
    kit::SetScript("keys Modal 25 {Enter}\n");
    EXPECT_EQ(WIN_RunModal(modal), 7);
    EXPECT_STREQ(TED_GetText(PANEL_FindObject(modal, "Number")), "25");
    WIN_Close(modal);
}

}  // namespace

// A list's navigation keys scroll it the least needed to show the row they make current, down as
// well as up, so the person sees where the keys went.
TEST(KitPersonListKeys, NavigationKeysBringTheCurrentRowIntoView) {
    kit::Reset();
    const std::string dir = os::MakeTempDirectory("kitlistkeys");
    kitres::Library library;
    std::string error;
    ASSERT_TRUE(kitres::ParseScript("module ROWS\nwindow Rows {\n title = \"Rows\" width = 240 height = 160\n"
                                    " ListBox L { rows = 30 cols = 1 x = 10 y = 10 width = 200 height = 110 }\n}\n",
                                    library, error))
        << error;
    ASSERT_TRUE(os::WriteWholeFile(dir + "/ROWS.dat", kitres::WriteLibrary(library)));
    ASSERT_EQ(RES_LoadFile((dir + "/ROWS.dat").c_str()), 1);
    void* window = WIN_Load("ROWS", "Rows");
    void* list = PANEL_FindObject(window, "L");
    for (int row = 1; row <= 30; ++row) LBOX_SetText(list, row, 1, ("row " + std::to_string(row)).c_str());
    WIN_Show(window);
    VOBJ_SetFocus(list);
    kitdraw::Box box;
    ASSERT_TRUE(kitdraw::DrawnBox(kitcore::K(list), &box));
    struct Step { const char* what; int code; int row; };
    const Step steps[] = {{"End", 28, 30}, {"Home", 20, 1}, {"Page Down", 25, 11}, {"Down", 22, 12}, {"Up", 21, 11}};
    for (const Step& step : steps) {
        kitcore::PersonKey(kitcore::K(window), step.code, "", 0);
        EXPECT_EQ(LBOX_GetCurRow(list), step.row) << step.what;
        kitdraw::Box cell;
        EXPECT_TRUE(kitdraw::CellBox(kitcore::K(list), box, step.row, 1, &cell)) << step.what << ": row " << step.row << " is not drawn";
    }
    kit::Reset();
    std::filesystem::remove_all(dir);
}
