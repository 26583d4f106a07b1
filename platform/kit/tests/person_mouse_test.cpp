// A person's mouse in the kit, without a display: a click at a point of a window as drawn (the
// script's `hit`, the display's road) reaches the widget there with the events the script's verb
// for it gives; Shift and Ctrl clicks select several rows; a push button presses only when the
// button is released over it; a click in a field places its caret; the click map names a widget
// that a click at its centre misses.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/person.h"
#include "platform/kit/render.h"
#include "platform/kit/resformat.h"
#include "platform/kit/tview_detail.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* kMouseScript = R"(
module MOUSE
window Clicks {
    title = "Clicks" width = 520 height = 360
    Button Go { text = "Go" x = 10 y = 10 width = 80 height = 26 }
    TextEdit Name { x = 100 y = 10 width = 150 height = 24 }
    ListBox Grid { rows = 4 cols = 2 x = 10 y = 50 width = 240 height = 120 }
    ListBox Servers { rows = 4 cols = 3 select = rows x = 260 y = 50 width = 240 height = 120 }
    TreeView Tree { x = 10 y = 180 width = 240 height = 120 }
    Notebook Book {
        x = 260 y = 180 width = 240 height = 120
        Panel One { text = "One" }
        Panel Two { text = "Two" }
    }
}
window Covered {
    title = "Covered" width = 300 height = 200
    Button Under { text = "Under" x = 10 y = 10 width = 100 height = 26 }
    ListBox Over { rows = 2 cols = 1 x = 0 y = 0 width = 200 height = 100 }
    Button Free { text = "Free" x = 10 y = 150 width = 100 height = 26 }
}
)";

std::vector<std::string> g_mouseEvents;

std::string JournalText() {
    std::string text;
    for (const std::string& line : kit::Journal()) text += line + "\n";
    return text;
}

std::string MouseName(void* o) { return RES_GetName(o) ? RES_GetName(o) : "?"; }

// Every mouse, click and press event, with the button, modifiers and double-click flag.
void RecordMouse(void* o, int event) {
    static const int kWatched[] = {KEV_MOUSE_DOWN, KEV_MOUSE_UP, KEV_CELL_CLICK, KEV_DOUBLE_CLICK, KEV_PRESS,
                                   KEV_TVIEW_NODE_CLICK, KEV_TVIEW_CLIENT_CLICK, KEV_PAGE_CHANGED};
    for (int watched : kWatched)
        if (event == watched)
            g_mouseEvents.push_back(MouseName(o) + " " + std::to_string(event) + " b" + std::to_string(EVT_GetButton()) + " m" +
                               std::to_string(EVT_GetModifiers()) + (EVT_IsDoubleClick() ? " dbl" : ""));
}
int MouseButtonProc(void* o, int event) { return RecordMouse(o, event), BUT_DefNfy(o, event); }
int MouseListProc(void* o, int event) { return RecordMouse(o, event), LBOX_DefNfy(o, event); }
int MouseTreeProc(void* o, int event) { return RecordMouse(o, event), TVIEW_DefNfy(o, event); }
int MouseBookProc(void* o, int event) { return RecordMouse(o, event), NBOOK_DefNfy(o, event); }

struct KitMouse : ::testing::Test {
    void SetUp() override {
        kit::Reset();
        dir_ = os::MakeTempDirectory("kitmouse");
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(kMouseScript, library, error)) << error;
        ASSERT_TRUE(os::WriteWholeFile(dir_ + "/MOUSE.dat", kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile((dir_ + "/MOUSE.dat").c_str()), 1);
        window_ = WIN_Load("MOUSE", "Clicks");
        WIN_Show(window_);
        RES_SetNfy(kit::Find("Clicks.Go"), MouseButtonProc);
        RES_SetNfy(kit::Find("Clicks.Grid"), MouseListProc);
        RES_SetNfy(kit::Find("Clicks.Servers"), MouseListProc);
        RES_SetNfy(kit::Find("Clicks.Tree"), MouseTreeProc);
        RES_SetNfy(kit::Find("Clicks.Book"), MouseBookProc);
        tree_ = kit::Find("Clicks.Tree");
        TVIEW_Node* root = TVIEW_GetRoot(tree_);
        TVIEW_Node* parent = TVIEW_InsertNode(tree_, root, nullptr, "Areas", nullptr);
        TVIEW_InsertNode(tree_, parent, nullptr, "Vendors", nullptr);
        TVIEW_Expand(tree_, parent, 1);
        g_mouseEvents.clear();
    }
    void TearDown() override {
        kit::Reset();
        std::filesystem::remove_all(dir_);
    }
    // The drawn point of a hit on an object of the window.
    std::pair<int, int> Point(kitdraw::Hit hit) {
        KitObject* window = kitcore::K(window_);
        kitdraw::WindowLayout layout = kitdraw::Layout(window);
        for (const kitdraw::Placed& p : layout.objects)
            if (p.object == hit.object) hit.box = p.box;
        int x = -1, y = -1;
        EXPECT_TRUE(kitdraw::DrawnPoint(window, layout, hit, &x, &y));
        return {x, y};
    }
    kitdraw::Hit Cell(const char* list, int row, int col) {
        kitdraw::Hit hit;
        hit.kind = kitdraw::Hit::Cell;
        hit.object = kitcore::K(kit::Find(list));
        hit.row = row;
        hit.col = col;
        return hit;
    }
    std::string Hit(std::pair<int, int> at, const std::string& more = "") {
        return "hit Clicks " + std::to_string(at.first) + " " + std::to_string(at.second) + more;
    }
    std::vector<std::string> Run(const std::string& command) {
        g_mouseEvents.clear();
        EXPECT_TRUE(kit::RunCommand(command)) << command;
        return g_mouseEvents;
    }
    std::string dir_;
    void* window_ = nullptr;
    void* tree_ = nullptr;
};

// Each script verb and a person's click at the drawn point of what it names give the same events
// in the same order, and the person's click is journaled as that verb (`press` and `select` as
// the click they are).
TEST_F(KitMouse, APersonsClickAndTheScriptsVerbGiveTheSameEvents) {
    kitdraw::Hit node;
    node.kind = kitdraw::Hit::Node;
    node.object = kitcore::K(tree_);
    node.node = TVIEW_GetRelative(tree_, TVIEW_GetRelative(tree_, TVIEW_GetRoot(tree_), TVIEW_FIRST_CHILD, 0), TVIEW_FIRST_CHILD, 0);
    node.part = TVIEW_HIT_LABEL;
    kitdraw::Hit go;
    go.kind = kitdraw::Hit::Object;
    go.object = kitcore::K(kit::Find("Clicks.Go"));
    kitdraw::Hit tab;
    tab.kind = kitdraw::Hit::Tab;
    tab.object = kitcore::K(kit::Find("Clicks.Book"));
    tab.index = 1;
    struct Case {
        std::string verb;
        kitdraw::Hit hit;
        std::string more;      // button, modifiers, count of the person's click
        std::string as = "";   // the verb the person's click is journaled as, when another
    };
    const std::vector<Case> cases = {
        {"click Clicks.Go", go, ""},
        {"press Clicks.Go", go, "", "click Clicks.Go"},
        {"select Clicks.Grid 3 1", Cell("Clicks.Grid", 3, 1), "", "click Clicks.Grid 3 1"},
        {"click Clicks.Grid 2 1", Cell("Clicks.Grid", 2, 1), ""},
        {"dclick Clicks.Grid 3 2", Cell("Clicks.Grid", 3, 2), " 1 0 2"},
        {"rclick Clicks.Grid 1 2", Cell("Clicks.Grid", 1, 2), " 3"},
        {"click Clicks.Tree \"Vendors\"", node, ""},
        {"dclick Clicks.Tree \"Vendors\"", node, " 1 0 2"},
        {"rclick Clicks.Tree \"Vendors\"", node, " 3"},
        {"page Clicks.Book 1", tab, ""},
    };
    for (const Case& c : cases) {
        if (c.verb.rfind("page", 0) == 0) NBOOK_SetCurPage(kit::Find("Clicks.Book"), 0);
        std::vector<std::string> scripted = Run(c.verb);
        if (c.verb.rfind("page", 0) == 0) NBOOK_SetCurPage(kit::Find("Clicks.Book"), 0);
        EXPECT_FALSE(scripted.empty()) << c.verb;
        std::string journal = JournalText();
        std::vector<std::string> person = Run(Hit(Point(c.hit), c.more));
        EXPECT_EQ(person, scripted) << c.verb;
        std::string as = c.as.empty() ? c.verb : c.as;
        EXPECT_NE(JournalText().find("person " + as, journal.size()), std::string::npos) << c.verb << "\n" << JournalText();
    }
}

// A Shift click selects from the anchor to the clicked row, a Ctrl click adds or takes away one;
// a list of records (select = rows) selects whole rows, so its first column tells the rows
// chosen wherever the person clicked.
TEST_F(KitMouse, ShiftAndCtrlClicksSelectSeveralRows) {
    struct Case {
        const char* list;
        int col;
    };
    for (const Case& c : {Case{"Clicks.Grid", 2}, Case{"Clicks.Servers", 3}}) {
        void* list = kit::Find(c.list);
        auto selected = [&] {
            std::string rows;
            for (int r = 1; r <= 4; ++r) rows += LBOX_IsSelected(list, r, c.col) ? '1' : '.';
            return rows;
        };
        ASSERT_TRUE(kit::RunCommand(Hit(Point(Cell(c.list, 1, c.col)))));
        EXPECT_EQ(selected(), "1...") << c.list;
        ASSERT_TRUE(kit::RunCommand(Hit(Point(Cell(c.list, 3, c.col)), " 1 " + std::to_string(EVT_MOD_SHIFT))));
        EXPECT_EQ(selected(), "111.") << c.list;
        ASSERT_TRUE(kit::RunCommand(Hit(Point(Cell(c.list, 2, c.col)), " 1 " + std::to_string(EVT_MOD_CTRL))));
        EXPECT_EQ(selected(), "1.1.") << c.list;
        ASSERT_TRUE(kit::RunCommand(Hit(Point(Cell(c.list, 4, c.col)), " 1 " + std::to_string(EVT_MOD_CTRL))));
        EXPECT_EQ(selected(), "1.11") << c.list;
        // The cell click reaches the list with the modifiers, for lists that select by themselves.
        EXPECT_NE(std::find(g_mouseEvents.begin(), g_mouseEvents.end(),
                            MouseName(list) + " " + std::to_string(KEV_CELL_CLICK) + " b1 m" + std::to_string(EVT_MOD_CTRL)),
                  g_mouseEvents.end());
        ASSERT_TRUE(kit::RunCommand(Hit(Point(Cell(c.list, 2, c.col)))));
        EXPECT_EQ(selected(), ".1..") << c.list;
    }
    void* servers = kit::Find("Clicks.Servers");
    EXPECT_TRUE(LBOX_IsSelected(servers, 2, 1) && LBOX_IsSelected(servers, 2, 2));
    EXPECT_FALSE(LBOX_IsSelected(kit::Find("Clicks.Grid"), 2, 1));
}

// A push button is pressed by a press and release over it; a press that slides off before the
// release only has its 104 and 105.
TEST_F(KitMouse, AButtonPressesOnlyWhenReleasedOverIt) {
    KitObject* window = kitcore::K(window_);
    kitdraw::Hit go;
    go.kind = kitdraw::Hit::Object;
    go.object = kitcore::K(kit::Find("Clicks.Go"));
    auto [x, y] = Point(go);
    kitcore::PersonMouse(window, kitcore::MouseKind::Press, 1, x, y, 0, 1);
    kitcore::PersonMouse(window, kitcore::MouseKind::Release, 1, x + 200, y, 0, 1);
    EXPECT_EQ(g_mouseEvents, (std::vector<std::string>{"Go 104 b1 m0", "Go 105 b1 m0"}));
    g_mouseEvents.clear();
    kitcore::PersonMouse(window, kitcore::MouseKind::Press, 1, x, y, 0, 1);
    kitcore::PersonMouse(window, kitcore::MouseKind::Release, 1, x + 2, y, 0, 1);
    EXPECT_EQ(g_mouseEvents, (std::vector<std::string>{"Go 104 b1 m0", "Go 150 b1 m0", "Go 105 b1 m0"}));
    // Disabled, it takes no click at all.
    g_mouseEvents.clear();
    VOBJ_Disable(kit::Find("Clicks.Go"));
    kitcore::PersonMouse(window, kitcore::MouseKind::Press, 1, x, y, 0, 1);
    kitcore::PersonMouse(window, kitcore::MouseKind::Release, 1, x, y, 0, 1);
    EXPECT_TRUE(g_mouseEvents.empty());
}

// A person's click in a field puts the caret at the character drawn under the pointer, a Shift
// click selects from there to the next click; the script's click leaves the caret where it was.
TEST_F(KitMouse, AClickInAFieldPutsTheCaretWhereItLands) {
    void* name = kit::Find("Clicks.Name");
    TED_SetText(name, "abcdef");
    kitdraw::Hit field;
    field.kind = kitdraw::Hit::Object;
    field.object = kitcore::K(name);
    auto [x, y] = Point(field);   // the field lies from x 100 to 250
    struct Case {
        int x;
        unsigned mods;
        int start, end;
    };
    const Case cases[] = {{245, 0, 6, 6}, {102, 0, 0, 0}, {245, EVT_MOD_SHIFT, 0, 6}, {x - 60, 0, -1, -1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(kit::RunCommand("hit Clicks " + std::to_string(c.x) + " " + std::to_string(y) + " 1 " + std::to_string(c.mods)));
        int start = -1, end = -1;
        TED_GetSel(name, &start, &end);
        if (c.start < 0) {   // within the text: a caret between its characters
            EXPECT_EQ(start, end) << c.x;
            EXPECT_GT(start, 0) << c.x;
            EXPECT_LT(start, 6) << c.x;
        } else {
            EXPECT_EQ(start, c.start) << c.x;
            EXPECT_EQ(end, c.end) << c.x;
        }
    }
    TED_SetCursor(name, 2);
    ASSERT_TRUE(kit::RunCommand("click Clicks.Name"));
    EXPECT_EQ(TED_GetCursor(name), 2);
}

// A person's double click in a field selects the word under the pointer (a blank between words
// alone), a triple click the whole text; in a list the third press is a click again, so a row a
// person clicks three times is opened (226) once.
TEST_F(KitMouse, DoubleAndTripleClicksInAFieldSelectAWordAndTheWholeText) {
    void* name = kit::Find("Clicks.Name");
    TED_SetText(name, "alpha beta, gamma");
    kitdraw::Hit field;
    field.kind = kitdraw::Hit::Object;
    field.object = kitcore::K(name);
    const int y = Point(field).second;
    KitObject* window = kitcore::K(window_);
    kitdraw::WindowLayout layout = kitdraw::Layout(window);
    kitdraw::Box box;
    for (const kitdraw::Placed& p : layout.objects)
        if (p.object == field.object) box = p.box;
    // The drawn x where a click puts the caret at the place in the text.
    auto xOf = [&](int place) {
        for (int x = box.x; x < box.x + box.w; ++x)
            if (kitdraw::FieldCaretAt(field.object, box, x) == place) return x;
        ADD_FAILURE() << "no x for " << place;
        return box.x;
    };
    struct Case {
        int place, count;
        int start, end;
    };
    const Case cases[] = {{8, 2, 6, 10},  {8, 3, 0, 17},   {10, 2, 6, 10},   // "beta", whole, "beta" touching the caret
                          {1, 2, 0, 5},   {12, 2, 12, 17}, {17, 2, 12, 17},  // "alpha", "gamma", "gamma" at the end
                          {11, 2, 11, 12}};                                   // the blank after ","
    for (const Case& c : cases) {
        SCOPED_TRACE("place " + std::to_string(c.place) + " count " + std::to_string(c.count));
        const std::string at = std::to_string(xOf(c.place)) + " " + std::to_string(y);
        for (int press = 1; press <= c.count; ++press) ASSERT_TRUE(kit::RunCommand("hit Clicks " + at + " 1 0 " + std::to_string(press)));
        int start = -1, end = -1;
        TED_GetSel(name, &start, &end);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(VOBJ_GetFocus(), name);
    }
    // A secret field's double click takes the whole text: it shows no words.
    RES_SetAttr(name, "secret", "1");
    TED_SetText(name, "ab cd");
    ASSERT_TRUE(kit::RunCommand("hit Clicks " + std::to_string(box.x + 8) + " " + std::to_string(y) + " 1 0 1"));
    ASSERT_TRUE(kit::RunCommand("hit Clicks " + std::to_string(box.x + 8) + " " + std::to_string(y) + " 1 0 2"));
    int start = -1, end = -1;
    TED_GetSel(name, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);

    auto [cx, cy] = Point(Cell("Clicks.Grid", 2, 1));
    std::vector<std::string> events;
    for (int press = 1; press <= 3; ++press) {
        std::vector<std::string> got = Run(Hit({cx, cy}, " 1 0 " + std::to_string(press)));
        events.insert(events.end(), got.begin(), got.end());
    }
    EXPECT_EQ(std::count(events.begin(), events.end(), "Grid 226 b1 m0 dbl"), 1) << ::testing::PrintToString(events);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Grid 215 b1 m0"), 3) << ::testing::PrintToString(events);
}

// A person's drag over a field (the script's sweep) selects from where the press put the caret
// to where the pointer came; the release there keeps it.
TEST_F(KitMouse, ADragOverAFieldSelectsItsText) {
    void* name = kit::Find("Clicks.Name");
    TED_SetText(name, "abcdef");
    kitdraw::Hit field;
    field.kind = kitdraw::Hit::Object;
    field.object = kitcore::K(name);
    auto [x, y] = Point(field);   // the field lies from x 100 to 250
    ASSERT_TRUE(kit::RunCommand("sweep Clicks 102 " + std::to_string(y) + " Clicks 245 " + std::to_string(y)));
    int start = -1, end = -1;
    TED_GetSel(name, &start, &end);
    EXPECT_EQ(std::min(start, end), 0);
    EXPECT_EQ(std::max(start, end), 6);
    EXPECT_EQ(VOBJ_GetFocus(), name);
    EXPECT_NE(JournalText().find("person click Clicks.Name"), std::string::npos) << JournalText();
}

int g_dragged = 0;
std::vector<std::string> g_drops;

// A list that starts a drag of its row when pressed, and a tree that takes drops on its nodes.
int DragListProc(void* o, int event) {
    if (event == KEV_CELL_CLICK) DND_BeginDrag(o, "Row", &g_dragged);
    return LBOX_DefNfy(o, event);
}
int DropTreeProc(void* o, int event) {
    if (event == KEV_DROP) {
        TVIEW_Node* node = TVIEW_GetHit(o);
        g_drops.push_back(node ? TVIEW_GetNodeText(node) : "no node");
    }
    return TVIEW_DefNfy(o, event);
}

// A drag a press on a list started is dropped where the person lets the button go: on the tree
// node there; over nothing that takes a drop it ends there, so no later click drops it.
TEST_F(KitMouse, ADragFromAListIsDroppedOrEndedAtTheRelease) {
    RES_SetNfy(kit::Find("Clicks.Grid"), DragListProc);
    RES_SetNfy(tree_, DropTreeProc);
    DND_EnableDrop(tree_);
    g_drops.clear();
    kitdraw::Hit node;
    node.kind = kitdraw::Hit::Node;
    node.object = kitcore::K(tree_);
    node.node = TVIEW_GetRelative(tree_, TVIEW_GetRelative(tree_, TVIEW_GetRoot(tree_), TVIEW_FIRST_CHILD, 0), TVIEW_FIRST_CHILD, 0);
    node.part = TVIEW_HIT_LABEL;
    const std::pair<int, int> from = Point(Cell("Clicks.Grid", 2, 1));
    const auto [tx, ty] = Point(node);
    const int fx = from.first, fy = from.second;
    auto sweep = [fx, fy](int x, int y) {
        return "sweep Clicks " + std::to_string(fx) + " " + std::to_string(fy) + " Clicks " + std::to_string(x) + " " + std::to_string(y);
    };
    ASSERT_TRUE(kit::RunCommand(sweep(tx, ty)));
    EXPECT_EQ(g_drops, std::vector<std::string>{"Vendors"});
    EXPECT_EQ(DND_GetDrag(), nullptr);
    EXPECT_NE(JournalText().find("drop Grid on Tree"), std::string::npos) << JournalText();
    // Let go over the window's face: the drag ends there and a later click on the tree drops nothing.
    ASSERT_TRUE(kit::RunCommand(sweep(400, 340)));
    EXPECT_EQ(DND_GetDrag(), nullptr);
    EXPECT_NE(JournalText().find("drop Grid cancelled"), std::string::npos) << JournalText();
    ASSERT_TRUE(kit::RunCommand(Hit({tx, ty})));
    EXPECT_EQ(g_drops.size(), 1u);
}

// In a tree that keeps several nodes selected, a Ctrl click adds or takes away a node and a Shift
// click selects the nodes shown from the last click to it; a plain click selects one alone.
TEST_F(KitMouse, CtrlAndShiftClicksSelectSeveralNodes) {
    TVIEW_SetSelMode(tree_, 2);
    TVIEW_Node* root = TVIEW_GetRoot(tree_);
    TVIEW_Node* areas = TVIEW_GetRelative(tree_, root, TVIEW_FIRST_CHILD, 0);
    TVIEW_Node* last = areas;
    for (const char* text : {"Buyers", "Carriers"}) last = TVIEW_InsertNode(tree_, root, last, text, nullptr);
    TVIEW_Node* vendors = TVIEW_GetRelative(tree_, areas, TVIEW_FIRST_CHILD, 0);
    TVIEW_Node* buyers = TVIEW_GetRelative(tree_, areas, TVIEW_NEXT, 0);
    std::vector<TVIEW_Node*> shown = {areas, vendors, buyers, last};
    auto hitNode = [&](TVIEW_Node* node, unsigned mods) {
        kitdraw::Hit hit;
        hit.kind = kitdraw::Hit::Node;
        hit.object = kitcore::K(tree_);
        hit.node = node;
        hit.part = TVIEW_HIT_LABEL;
        EXPECT_TRUE(kit::RunCommand(Hit(Point(hit), " 1 " + std::to_string(mods)))) << TVIEW_GetNodeText(node);
    };
    auto selected = [&] {
        std::string out;
        for (TVIEW_Node* n : shown) out += TVIEW_IsSelected(n) ? '1' : '.';
        return out;
    };
    hitNode(buyers, 0);
    EXPECT_EQ(selected(), "..1.");
    hitNode(last, EVT_MOD_CTRL);
    EXPECT_EQ(selected(), "..11");
    hitNode(buyers, EVT_MOD_CTRL);
    EXPECT_EQ(selected(), "...1");
    hitNode(vendors, EVT_MOD_SHIFT);
    EXPECT_EQ(selected(), ".11.");   // from Buyers, the last click, up to Vendors
    hitNode(last, 0);
    EXPECT_EQ(selected(), "...1");
}

// The click map passes a window whose widgets a click at their centre reaches, and names one that
// a list drawn over it hides, with where the click lands.
TEST_F(KitMouse, TheClickMapNamesAWidgetAClickAtItsCentreMisses) {
    std::string before = JournalText();
    kitcore::JournalClickMapOnce(kitcore::K(window_));
    EXPECT_EQ(JournalText().find("clickmap", before.size()), std::string::npos) << JournalText();
    void* covered = WIN_Load("MOUSE", "Covered");
    WIN_Show(covered);
    kitcore::JournalClickMapOnce(kitcore::K(covered));
    std::string journal = JournalText().substr(before.size());
    EXPECT_NE(journal.find("clickmap MOUSE.Covered click Covered.Under: lands on click Covered.Over 2 1 at 60,23"),
              std::string::npos)
        << journal;
    EXPECT_EQ(journal.find("Covered.Free"), std::string::npos) << journal;
}

}  // namespace
