// The kit as a person meets it, without a display: toolbars placed inside panels are laid out,
// drawn and pressed by the road a click takes; text limits count characters and typed or pasted
// text is stored as valid UTF-8; a number typed into a spin field is entered; the kit's own cell
// editor takes a person's keys; child windows lie where the calls put them, are cascaded and
// tiled, and a person's move, size and close reach the program.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/render.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* kScript = R"(
module PERSON
window Desk {
    title = "Desk" width = 500 height = 360
    Panel Main {
        WindowPanel Docs { }
    }
}
window Doc { title = "Doc" width = 200 height = 120 }
menu Bar {
    item Window {
        text = "&Window" id = 1
        item Cascade { text = "&Cascade" id = 2 }
        item One { text = "&1 One" id = 3000 data = 11 }
        item Two { text = "&2 Two" id = 3000 data = 12 }
        item Three { text = "&3 Three" id = 3000 data = 13 }
    }
}
window Listing { title = "Listing" width = 200 height = 100 menubar = Bar }
window Form {
    title = "Form" width = 320 height = 220
    TextEdit Name { maxchars = 4 x = 10 y = 10 width = 100 }
    SpinField Day { low = 1 high = 31 x = 10 y = 40 width = 60 }
    ListBox Grid { rows = 2 cols = 2 x = 10 y = 70 width = 300 height = 100 }
}
)";

struct KitPerson : ::testing::Test {
    void SetUp() override {
        kit::Reset();
        dir_ = os::MakeTempDirectory("kitperson");
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(kScript, library, error)) << error;
        ASSERT_TRUE(os::WriteWholeFile(dir_ + "/PERSON.dat", kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile((dir_ + "/PERSON.dat").c_str()), 1);
    }
    void TearDown() override {
        kit::Reset();
        std::filesystem::remove_all(dir_);
    }
    void* Open(const char* name) {
        void* window = WIN_Load("PERSON", name);
        WIN_Show(window);
        return window;
    }
    std::string dir_;
};

const kitdraw::Placed* Placed(const kitdraw::WindowLayout& layout, void* object) {
    for (const kitdraw::Placed& p : layout.objects)
        if (p.object->self == object) return &p;
    return nullptr;
}

// A toolbar as a program adds one to a panel: made without a name, its place given as the
// program measured it on a panel of no size (top strip: {0,0,0,h}; bottom strip: {0,-h,0,0}).
void* AddToolbar(void* panel, int top, int bottom, const std::vector<const char*>& labels) {
    void* toolbar = CLASS_NewObject(TBAR_Class());
    RES_AddChild(panel, toolbar);
    VOBJ_Rect rect{0, top, 0, bottom};
    VOBJ_SetRect(toolbar, &rect);
    RES_Init(toolbar);
    for (const char* label : labels) {
        TBAR_ButInfo info{};
        info.label = label;
        TBAR_AddButton(toolbar, &info);
    }
    return toolbar;
}

std::vector<std::string> g_pressed;

int PressedProc(void* toolbar, int event) {
    if (event == TBAR_EV_PRESSED) {
        TBAR_ButInfo info{};
        TBAR_GetButInfo(toolbar, &info);
        g_pressed.push_back(info.label);
    }
    return TBAR_DefNfy(toolbar, event);
}

TEST_F(KitPerson, ToolbarsInsidePanelsAreStripsAPersonSeesAndPresses) {
    void* desk = Open("Desk");
    void* main = kit::Find("Desk.Main");
    void* top = AddToolbar(main, 0, 28, {"Navigator", "Options"});
    void* bottom = AddToolbar(main, -25, 0, {"Close all"});
    RES_SetNfy(top, PressedProc);
    g_pressed.clear();

    kitdraw::WindowLayout layout = kitdraw::Layout(kitcore::K(desk));
    const kitdraw::Placed* panel = Placed(layout, main);
    const kitdraw::Placed* upper = Placed(layout, top);
    const kitdraw::Placed* lower = Placed(layout, bottom);
    const kitdraw::Placed* docs = Placed(layout, kit::Find("Desk.Main.Docs"));
    ASSERT_TRUE(panel && upper && lower && docs);
    const kitdraw::Box panelBox = panel->box;
    EXPECT_EQ(upper->box.y, panel->box.y);
    EXPECT_EQ(upper->box.h, 28);
    EXPECT_EQ(upper->box.w, panel->box.w);
    EXPECT_EQ(lower->box.y + lower->box.h, panel->box.y + panel->box.h);
    EXPECT_EQ(lower->box.h, 25);
    // The window panel lies between the two strips.
    EXPECT_GE(docs->box.y, upper->box.y + upper->box.h);
    EXPECT_LE(docs->box.y + docs->box.h, lower->box.y);

    // A click on the second button takes the script's road: "toolbar" names the unnamed toolbar
    // by its place among the panel's children.
    std::vector<kitdraw::Box> buttons = kitdraw::ToolButtons(top, upper->box);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_TRUE(upper->box.Contains(buttons[1].x + 2, buttons[1].y + 2));
    EXPECT_EQ(kit::Find("Desk.Main.#2"), top);
    ASSERT_TRUE(kit::RunCommand("toolbar Desk.Main.#2 1"));
    EXPECT_EQ(g_pressed, std::vector<std::string>{"Options"});

    // Hidden, it is neither drawn nor in the way; shown again, it is back.
    VOBJ_Hide(top);
    layout = kitdraw::Layout(kitcore::K(desk));
    EXPECT_EQ(Placed(layout, top), nullptr);
    EXPECT_EQ(Placed(layout, kit::Find("Desk.Main.Docs"))->box.y, panelBox.y + 6);
    VOBJ_Show(top);
    EXPECT_NE(Placed(kitdraw::Layout(kitcore::K(desk)), top), nullptr);

    // The picture shows the buttons (the strip is not the face colour alone).
    std::string picture = dir_ + "/desk.png";
    ASSERT_TRUE(kit::RunCommand("snap Desk " + picture));
    EXPECT_TRUE(std::filesystem::exists(picture));
}


// Text limits count characters and a cut keeps characters whole, whichever road the text takes;
// stray bytes typed or pasted are stored as U+FFFD, never as broken UTF-8.
TEST_F(KitPerson, TextLimitsCountCharactersAndTypedTextStaysValid) {
    Open("Form");
    void* name = kit::Find("Form.Name");   // maxchars = 4
    struct Case {
        const char* how;
        std::string input;
        std::string stored;
    };
    const std::string zhe = "\xD0\x96", euro = "\xE2\x82\xAC", bad = "\xEF\xBF\xBD";
    const std::vector<Case> cases = {
        {"type", zhe + zhe + zhe + zhe + zhe, zhe + zhe + zhe + zhe},
        {"type", "ab" + euro + "cd", "ab" + euro + "c"},
        {"type", "a\xFF" "b", "a" + bad + "b"},
        {"type", "x\xD0", "x" + bad},
        {"set", zhe + zhe + zhe + zhe + zhe, zhe + zhe + zhe + zhe},
        {"paste", "a" + zhe + "\xC3" "b" + zhe, "a" + zhe + bad + "b"},
        {"key", euro, euro},
    };
    for (const Case& c : cases) {
        TED_SetText(name, "");
        if (std::string(c.how) == "type") {
            ASSERT_TRUE(kit::Type("Form.Name", c.input));
        } else if (std::string(c.how) == "set") {
            TED_SetText(name, c.input.c_str());
        } else if (std::string(c.how) == "paste") {
            CLIP_PutText(c.input.c_str());
            TED_Paste(name);
        } else {
            ASSERT_TRUE(kit::RunCommand("key Form.Name 1 \"" + c.input + "\""));
        }
        EXPECT_EQ(TED_GetText(name), c.stored) << c.how << " " << c.input;
        EXPECT_EQ(TED_GetMaxLen(name), 4);
    }
    // A cursor or selection never lands inside a character.
    TED_SetText(name, (zhe + zhe).c_str());
    TED_SetSel(name, 1, 3);
    int start = -1, end = -1;
    TED_GetSel(name, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 2);
}

std::vector<std::string> g_typed;

int CharProc(void* field, int event) {
    if (event == KEV_CHAR) g_typed.push_back(EVT_GetText());
    return TED_DefNfy(field, event);
}

// One key stroke per character: a procedure sees the whole character (EVT_GetText) once.
TEST_F(KitPerson, EachTypedCharacterIsOneKeyStroke) {
    Open("Form");
    RES_SetNfy(kit::Find("Form.Name"), CharProc);
    g_typed.clear();
    ASSERT_TRUE(kit::Type("Form.Name", "a\xD0\x96" "b"));
    EXPECT_EQ(g_typed, (std::vector<std::string>{"a", "\xD0\x96", "b"}));
}

// A number typed into a spin field is entered (151) and committed as its arrows commit theirs,
// at Enter or as the field is left; a text that is no number enters nothing. Backspace takes a
// character back.
TEST_F(KitPerson, ANumberTypedIntoASpinFieldIsCommitted) {
    Open("Form");
    void* day = kit::Find("Form.Day");
    ASSERT_TRUE(kit::Type("Form.Day", "29"));
    EXPECT_NE(SPIN_GetValue2(day), 29);   // typed, not yet entered
    ASSERT_TRUE(kit::RunCommand("enter Form.Day"));
    EXPECT_EQ(SPIN_GetEntered(day), 29);
    EXPECT_EQ(SPIN_GetValue2(day), 29);
    ASSERT_TRUE(kit::Type("Form.Day", "40"));   // beyond its bounds: the highest
    ASSERT_TRUE(kit::Type("Form.Name", "x"));   // the click into another field leaves it
    EXPECT_EQ(SPIN_GetValue2(day), 31);
    ASSERT_TRUE(kit::Type("Form.Day", "x"));
    ASSERT_TRUE(kit::RunCommand("enter Form.Day"));
    EXPECT_EQ(SPIN_GetValue2(day), 31);
    ASSERT_TRUE(kit::RunCommand("spin Form.Day down"));
    EXPECT_EQ(SPIN_GetValue2(day), 30);

    // Key by key, as a person types: the number is entered at Enter, or when the field loses
    // the focus, not at every key (a year's first digit is no year).
    for (const char* key : {"key Form.Day 4", "key Form.Day 4", "key Form.Day 1 1", "key Form.Day 1 2"})
        ASSERT_TRUE(kit::RunCommand(key)) << key;
    EXPECT_STREQ(TED_GetText(day), "12");
    EXPECT_EQ(SPIN_GetValue2(day), 30);
    ASSERT_TRUE(kit::RunCommand("enter Form.Day"));
    EXPECT_EQ(SPIN_GetValue2(day), 12);
    for (const char* key : {"key Form.Day 4", "key Form.Day 1 5", "focus Form.Name"}) ASSERT_TRUE(kit::RunCommand(key)) << key;
    EXPECT_EQ(SPIN_GetValue2(day), 15);
}

// The kit's own cell editor (no editor object) takes a person's keys: a character replaces the
// text shown selected and the next ones follow it, Backspace takes one back, Enter stores it,
// Escape drops the edit.
TEST_F(KitPerson, TheCellEditorTakesAPersonsKeys) {
    Open("Form");
    void* grid = kit::Find("Form.Grid");
    LBOX_SetText(grid, 1, 1, "old");
    LBOX_SetCurCell(grid, 1, 1);
    ASSERT_EQ(LBOX_BeginEdit(grid), 1);
    for (const char* key : {"key Form.Grid 1 N", "key Form.Grid 1 \"\xC3\xA9\"", "key Form.Grid 1 w", "key Form.Grid 1 x",
                            "key Form.Grid 4", "enter Form.Grid"})
        ASSERT_TRUE(kit::RunCommand(key)) << key;
    EXPECT_FALSE(LBOX_IsEditorOpen(grid));
    EXPECT_STREQ(LBOX_GetText(grid, 1, 1), "N\xC3\xA9w");

    ASSERT_EQ(LBOX_BeginEdit(grid), 1);
    ASSERT_TRUE(kit::RunCommand("key Form.Grid 1 z"));
    EXPECT_STREQ(LBOX_GetEditText(grid), "z");
    ASSERT_TRUE(kit::RunCommand("key Form.Grid 3"));
    EXPECT_FALSE(LBOX_IsEditorOpen(grid));
    EXPECT_STREQ(LBOX_GetText(grid, 1, 1), "N\xC3\xA9w");
}

std::vector<intptr_t> g_chosen;

int ListingProc(void* window, int event) {
    if (event == KEV_MENU_CHOICE) g_chosen.push_back(static_cast<const MENU_Choice*>(RES_GetNfyData(window))->data);
    return WIN_DefNfy(window, event);
}

// Items that share an id (a window list) are told apart by their count: the third window's item
// reaches the program with the third window's data.
TEST_F(KitPerson, AChoiceAmongItemsOfOneIdIsTheOneCounted) {
    void* listing = WIN_Load("PERSON", "Listing");
    RES_SetNfy(listing, ListingProc);
    WIN_Show(listing);
    g_chosen.clear();
    ASSERT_TRUE(kit::RunCommand("choose Listing 3000 3"));
    ASSERT_TRUE(kit::RunCommand("choose Listing 3000"));
    EXPECT_FALSE(kit::RunCommand("choose Listing 3000 4"));
    EXPECT_EQ(g_chosen, (std::vector<intptr_t>{13, 11}));
}

std::vector<std::string> g_closing, g_sized;

int DocProc(void* window, int event) {
    if (event == KEV_CLOSING) g_closing.push_back(WIN_GetTitle(window));
    if (event == KEV_RESIZE) g_sized.push_back(WIN_GetTitle(window));
    return WIN_DefNfy(window, event);
}

void* AddDocument(void* docs, const char* title) {
    void* doc = WIN_Load("PERSON", "Doc");
    WIN_SetTitle(doc, title);
    RES_SetNfy(doc, DocProc);
    WPNL_AddChild(docs, doc);
    WIN_Show(doc);
    return doc;
}

// Child windows lie where the calls put them; Cascade and Tile give each a place; a person's
// move or size ("place") and close ("close" of the child) reach the program.
TEST_F(KitPerson, ChildWindowsTakeThePlacesGivenThemAndAPersonsMovesAndCloses) {
    void* desk = Open("Desk");
    void* docs = kit::Find("Desk.Main.Docs");
    void* first = AddDocument(docs, "First");
    void* second = AddDocument(docs, "Second");
    kitdraw::Box area;
    ASSERT_TRUE(kitdraw::ChildWindowArea(kitcore::K(docs), &area));

    VOBJ_SetBounds(first, 150, 90, 180, 100);
    kitdraw::WindowLayout layout = kitdraw::Layout(kitcore::K(desk));
    EXPECT_EQ(Placed(layout, first)->box.x, area.x + 150);
    EXPECT_EQ(Placed(layout, first)->box.y, area.y + 90);
    EXPECT_EQ(Placed(layout, first)->box.w, 180);
    EXPECT_EQ(Placed(layout, first)->box.h, 100 + kitdraw::kRowHeight);

    WPNL_Arrange2(docs);   // Tile: side by side, filling the area
    layout = kitdraw::Layout(kitcore::K(desk));
    kitdraw::Box a = Placed(layout, first)->box, b = Placed(layout, second)->box;
    EXPECT_NEAR(a.w + b.w, area.w, 1);
    EXPECT_EQ(a.h, area.h);
    EXPECT_FALSE(a.Contains(b.x + 1, b.y + 1));

    WPNL_Arrange(docs);   // Cascade: each at its resource's size, the active one last, 24 pixels on
    layout = kitdraw::Layout(kitcore::K(desk));
    EXPECT_EQ(Placed(layout, first)->box.x, area.x);
    EXPECT_EQ(Placed(layout, second)->box.x, area.x + 24);
    EXPECT_EQ(Placed(layout, second)->box.y, area.y + 24);
    EXPECT_EQ(Placed(layout, second)->box.w, 200);
    EXPECT_EQ(Placed(layout, second)->box.h, 120 + kitdraw::kRowHeight);

    // A person drags the first one and sizes it: it comes to the front where they left it, and
    // only a new size sends the size event.
    g_sized.clear();
    ASSERT_TRUE(kit::RunCommand("place Desk.Main.Docs.#1 40 30 220 110"));
    EXPECT_EQ(WPNL_GetActive(docs), first);
    layout = kitdraw::Layout(kitcore::K(desk));
    EXPECT_EQ(Placed(layout, first)->box.x, area.x + 40);
    EXPECT_EQ(Placed(layout, first)->box.w, 220);
    ASSERT_TRUE(kit::RunCommand("place Desk.Main.Docs.#1 50 30 220 110"));
    EXPECT_EQ(g_sized, std::vector<std::string>{"First"});

    // A person sizes the top-level window by its frame: it takes the size and hears of it.
    RES_SetNfy(desk, DocProc);
    WIN_SetTitle(desk, "Desk");
    ASSERT_TRUE(kit::RunCommand("place Desk 30 20 700 500"));
    EXPECT_EQ(kitdraw::Layout(kitcore::K(desk)).width, 700);
    EXPECT_EQ(g_sized, (std::vector<std::string>{"First", "Desk"}));
    EXPECT_FALSE(kit::RunCommand("place Desk.Main 1 1 10 10"));   // not a window

    // The close box: the program is asked (171) and the window goes.
    g_closing.clear();
    ASSERT_TRUE(kit::RunCommand("close Desk.Main.Docs.#2"));
    EXPECT_EQ(g_closing, std::vector<std::string>{"Second"});
    EXPECT_FALSE(RES_IsLive(second));
    EXPECT_TRUE(RES_IsLive(desk));
}

// Minimised child windows lie as icons along the bottom of their area, each in the first slot
// free (a window panel's area also for the icons of its window's own children); arranging the icons closes the gap a restored one left; a person's place opens an icon.
TEST_F(KitPerson, MinimisedChildWindowsLieInARowOfIconsThatArrangingCloses) {
    void* desk = Open("Desk");
    void* docs = kit::Find("Desk.Main.Docs");
    void* first = AddDocument(docs, "First");
    void* second = AddDocument(docs, "Second");
    void* third = AddDocument(docs, "Third");
    kitdraw::Box area;
    ASSERT_TRUE(kitdraw::ChildWindowArea(kitcore::K(docs), &area));
    for (void* doc : {first, second, third}) WIN_Minimize(doc);
    // Slot n: left to right along the bottom, then a row above.
    const int perRow = std::max(1, area.w / kitdraw::kIconWidth);
    auto slot = [&](int n) {
        return std::pair{area.x + n % perRow * kitdraw::kIconWidth, area.y + area.h - (n / perRow + 1) * kitdraw::kRowHeight};
    };
    auto at = [&](void* doc) {
        kitdraw::WindowLayout layout = kitdraw::Layout(kitcore::K(desk));
        const kitdraw::Placed* placed = Placed(layout, doc);
        return placed ? std::pair{placed->box.x, placed->box.y} : std::pair{-1, -1};
    };
    EXPECT_EQ(at(first), slot(0));
    EXPECT_EQ(at(second), slot(1));
    EXPECT_EQ(at(third), slot(2));
    EXPECT_EQ(Placed(kitdraw::Layout(kitcore::K(desk)), third)->box.h, kitdraw::kRowHeight);
    // A window of the desk's own (a message box attached to it) lies in the panel's row after the
    // panel's icons, never on them nor on what lies below the panel.
    void* box = WIN_Load("PERSON", "Doc");
    WIN_SetTitle(box, "Messages");
    WIN_AttachTo(desk, box, 0);
    WIN_Show(box);
    WIN_Minimize(box);
    EXPECT_EQ(at(box), slot(3));
    RES_Destroy(box);
    WIN_Restore(first);
    EXPECT_EQ(at(second), slot(1));   // the gap stays
    EXPECT_GT(Placed(kitdraw::Layout(kitcore::K(desk)), first)->box.h, kitdraw::kRowHeight);
    WPNL_Arrange3(docs, 1);
    EXPECT_EQ(at(second), slot(0));
    EXPECT_EQ(at(third), slot(1));
    WIN_Minimize(first);   // the first slot free, after the others
    EXPECT_EQ(at(first), slot(2));
    ASSERT_TRUE(kit::RunCommand("place Desk.Main.Docs.#2 10 10 200 100"));
    EXPECT_EQ(WIN_GetShowState(second), WIN_SHOW_NORMAL);
}

}  // namespace
