// Calls the desktop programs make beside the list boxes: handlers per object name, walks over
// loaded resources and copies of their objects, custom alerts, number scans, tree hit tests and
// drawing, a choice box's list and field, labels, notebooks and the key symbol; an alert's title.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Drives the toolkit's calls directly and through short interaction scripts, then compares what
// they returned, journalled or recorded. Objects come either from create calls or from resource
// text that LoadScript turns into a loaded library. Script lines are queued first and taken by
// kit::RunScript or, for alerts, by ALRTW_Process. The fixture resets the kit around each test,
// but g_seen lies outside the kit, so a test that compares it clears it before its script runs.
struct KitCalls : ::testing::Test {
    void SetUp() override { kit::Reset(); }
    void TearDown() override { kit::Reset(); }
};

// Parses the text, writes it as a binary library in a new temporary directory and loads that file,
// so a test covers the writer and loader as well as the parser. A failed ASSERT returns from this
// function only: the test is marked failed, but the caller goes on.
void LoadScript(const char* script) {
    kitres::Library library;
    std::string error;
    ASSERT_TRUE(kitres::ParseScript(script, library, error)) << error;
    std::string dir = os::MakeTempDirectory("kitcalls");
    ASSERT_TRUE(os::WriteWholeFile(dir + "/LIB.dat", kitres::WriteLibrary(library)));
    ASSERT_EQ(RES_LoadFile((dir + "/LIB.dat").c_str()), 1);
}

// Filled by the event procedures below, which are plain functions and have no other place to leave
// their results.
std::vector<std::string> g_seen;
// Returns 1 without calling BUT_DefNfy. The press of PBut1 adds no "procedure" line while this
// handler is registered, so the handler stands in front of the button's own procedure.
int OpenPressed(void* button, int event) {
    g_seen.push_back(std::string("handler ") + RES_GetName(button) + " " + std::to_string(event));
    return 1;
}
// Records presses only, but passes every event on to the default procedure so that the button
// keeps its normal behaviour.
int Plain(void* object, int event) {
    if (event == KEV_PRESS) g_seen.push_back(std::string("procedure ") + RES_GetName(object));
    return BUT_DefNfy(object, event);
}

TEST_F(KitCalls, WindowHandlersTakeOneEventOfANamedObject) {
    void* window = WIN_Create("Open");
    RES_SetName(window, "Open");
    for (const char* name : {"PBut1", "PBut2"}) {
        void* button = CLASS_NewObject(BUT_ClassB());
        RES_SetName(button, name);
        RES_SetNfy(button, Plain);
        RES_AddChild(window, button);
    }
    // The lower-case name is deliberate: it must match the object PBut1, so handler names are
    // compared without regard to case.
    WIN_AddNfyHandler(window, "pbut1", KEV_PRESS, OpenPressed);
    WIN_Show(window);
    g_seen.clear();
    kit::SetScript("press Open.PBut1\npress Open.PBut2\n");
    kit::RunScript();
    // A null handler for the same window, name and event removes the registration, and the next
    // press reaches Plain again as the third entry.
    WIN_AddNfyHandler(window, "PBut1", KEV_PRESS, nullptr);   // removed again
    ASSERT_TRUE(kit::RunCommand("press Open.PBut1"));
    EXPECT_EQ(g_seen, (std::vector<std::string>{"handler PBut1 150", "procedure PBut2", "procedure PBut1"}));
    WIN_Close(window);
}

TEST_F(KitCalls, ResourceWalksCopiesAndListTexts) {
    LoadScript(R"(module LIB
strings Messages { items = ("first", "second") }
window Win1 : Window { title = "One" Panel Body { TextEdit Name { text = "x" } } }
menu Pop { item A { text = "A" id = 1 } }
window Win2 : Window { title = "Two" }
)");
    std::vector<std::string> windows;
    // The walk by class passes over the strings and the menu and gives the windows in the order of
    // the module text.
    for (void* w = RES_FirstOfClass(WIN_Class()); w; w = RES_NextOfClass(w, WIN_Class())) windows.push_back(WIN_GetTitle(w));
    EXPECT_EQ(windows, (std::vector<std::string>{"One", "Two"}));
    int all = 0;
    for (void* r = RES_First(); r; r = RES_Next(r)) ++all;
    // Messages, Win1, Pop and Win2 make four; the nested Body and Name are not counted, since the
    // walk visits only top-level resources.
    EXPECT_EQ(all, 4);

    // Name lies inside Body, so the search has to go down through nested panels.
    void* name = PANEL_FindObject(RES_Get("LIB", "Win1"), "Name");
    ASSERT_NE(name, nullptr);
    TED_SetText(name, "edited");
    void* copy = RES_Instantiate(name, 1);   // from the library, not from the edited object
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, name);
    EXPECT_STREQ(TED_GetText(copy), "x");
    RES_Release(copy);

    // List positions count from 0, so 1 is the second text and 2 is already past the end and gives
    // null. The returned string belongs to the caller, who frees it with STR_Dispose.
    char* second = RES_LoadListString("LIB", "Messages", 1);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second, "second");
    STR_Dispose(second);
    EXPECT_EQ(RES_LoadListString("LIB", "Messages", 2), nullptr);
}

TEST_F(KitCalls, CustomAlertOffersTheAnswersOfItsSpecification) {
    ALRTW_Alert* alert = ALRTW_CreateAlrtW(ALRTW_QUESTION, "Save the rule?");
    // Answers and labels pair up by position. The third label is null, so ALRTW_CANCEL gets no
    // button although it is listed, and ALRTW_NO is the default.
    ALRTW_Spec spec{1, {0, 0}, {ALRTW_YES, ALRTW_NO, ALRTW_CANCEL}, {"Save", "Discard", nullptr}, ALRTW_NO, {0, 0}, 1};
    ALRTW_SetSpec(alert, &spec);
    ALRTW_SetOrigin(alert, 90, 210);
    kit::SetScript("answer yes\nanswer cancel\n");
    EXPECT_EQ(ALRTW_Process(alert, nullptr), ALRTW_YES);
    EXPECT_EQ(ALRTW_Process(alert, nullptr), ALRTW_NO);   // no Cancel button: the default
    ALRTW_Release(alert);
    const auto& journal = kit::Journal();
    // A custom alert's line gives the button's label with the answer word in brackets; "(default)"
    // follows when the scripted answer could not be used.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "alert custom \"Save the rule?\" -> Save (yes)"), journal.end());
    EXPECT_NE(std::find(journal.begin(), journal.end(), "alert custom \"Save the rule?\" -> Discard (no) (default)"),
              journal.end());
}

// A program titles its alert; without a title (or with it taken back) the kind's title stands
// and the journal line is the plain one.
TEST_F(KitCalls, AnAlertCarriesTheTitleItIsGiven) {
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW("Registry was updated.");
    // One answer for each of the three ALRTW_Process calls below.
    kit::SetScript("answer ok\nanswer ok\nanswer ok\n");
    ALRTW_SetTitle(alert, "HALCYON Ferrule");
    ALRTW_Process(alert, nullptr);
    ALRTW_SetTitle(alert, nullptr);
    ALRTW_Process(alert, nullptr);
    ALRTW_SetTitle(alert, "");
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    const auto& journal = kit::Journal();
    // std::count compares whole lines, so the titled line is not counted among the two plain ones;
    // those come from the null and the empty title.
    EXPECT_EQ(std::count(journal.begin(), journal.end(),
                         "alert info \"Registry was updated.\" -> ok titled \"HALCYON Ferrule\""),
              1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "alert info \"Registry was updated.\" -> ok"), 2);
}

TEST_F(KitCalls, NumbersAreScannedWhole) {
    struct Case {
        const char* text;
        int ok;
        // Blanks around a number are allowed, but anything left over fails it: "12:30" is not read
        // as 12. Hexadecimal, "nan" and "inf" are refused too, although strtod would take them.
        double value;
    } cases[] = {{"12", 1, 12}, {" -3.5 ", 1, -3.5}, {"1e3", 1, 1000}, {"12:30", 0, 0},
                 {"", 0, 0},    {"0x10", 0, 0},      {"nan", 0, 0},   {"inf", 0, 0}};
    for (const Case& c : cases) {
        double value = 0;
        EXPECT_EQ(STR_ScanValue(c.text, &value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

int TreeProc(void* tree, int event) {
    // A right click may land on no node, so the hit is tested before its text is read.
    if (event == KEV_MOUSE_DOWN && EVT_GetButton() == 3) {
        TVIEW_Node* hit = TVIEW_GetHit(tree);
        g_seen.push_back(std::string("right click on ") + (hit ? TVIEW_GetNodeText(hit) : "nothing"));
    }
    if (event == KEV_DOUBLE_CLICK) g_seen.push_back(std::string("open ") + TVIEW_GetNodeText(TVIEW_GetHit(tree)));
    return TVIEW_DefNfy(tree, event);
}

TEST_F(KitCalls, TreeNodesAreShownDrawnAndHit) {
    void* window = WIN_Create("Nav");
    RES_SetName(window, "Nav");
    void* tree = CLASS_NewObject(TVIEW_Class());
    RES_SetName(tree, "Tree");
    RES_SetNfy(tree, TreeProc);
    RES_AddChild(window, tree);
    WIN_Show(window);
    // The second argument is the parent and the third the sibling to follow: Sales goes under
    // Areas, and Reports comes after Areas at the top level.
    TVIEW_Node* areas = TVIEW_InsertNode(tree, nullptr, nullptr, "Areas", nullptr);
    TVIEW_Node* sales = TVIEW_InsertNode(tree, areas, nullptr, "Sales", nullptr);
    TVIEW_InsertNode(tree, nullptr, areas, "Reports", nullptr);
    EXPECT_EQ(TVIEW_IsNodeShown(tree, sales), 0);
    TVIEW_Expand(tree, areas, 1);
    EXPECT_EQ(TVIEW_IsNodeShown(tree, sales), 1);
    TVIEW_SetOptions(tree, TVIEW_GetOptions(tree) | 0x10);
    // Equality with 0x10 alone also shows that a new tree starts with no other option set.
    EXPECT_EQ(TVIEW_GetOptions(tree), 0x10u);
    g_seen.clear();
    kit::SetScript("draw Nav.Tree\nrclick Nav.Tree Sales\ndclick Nav.Tree Reports\n");
    kit::RunScript();
    std::vector<std::string> drawn;
    for (const std::string& line : kit::Journal())
        if (line.rfind("draw ", 0) == 0) drawn.push_back(line);
    // Each shown node gives one line, with two more spaces per level. Sales appears only because
    // Areas was expanded above.
    EXPECT_EQ(drawn, (std::vector<std::string>{"draw Nav.Tree \"Areas\"", "draw Nav.Tree   \"Sales\"",
                                               "draw Nav.Tree \"Reports\""}));
    EXPECT_EQ(g_seen, (std::vector<std::string>{"right click on Sales", "open Reports"}));
    // The hit can still be read after the script has ended, and the node it names must be
    // selected.
    EXPECT_EQ(TVIEW_IsSelected(TVIEW_GetHit(tree)), 1);
    WIN_Close(window);
}

TEST_F(KitCalls, ChoiceBoxListFieldLabelsNotebooksAndKeys) {
    LoadScript("module LIB\nwindow W : Window { ChoiceBox Box { kind = 3 } }\n");
    void* window = WIN_Load("LIB", "W");
    ASSERT_NE(window, nullptr);
    WIN_Init(window);
    void* box = PANEL_FindObject(window, "Box");
    CBOX_AppendItem(box, "Retail", 1, 11);
    CBOX_AppendItem(box, "Wholesale", 2, 22);
    void* list = CBOX_GetList(box);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(LBOX_GetNRows(list), 2);
    // Rows and columns count from 1, so the second item appended is row 2, column 1.
    EXPECT_STREQ(LBOX_GetText(list, 2, 1), "Wholesale");
    EXPECT_EQ(LBOX_GetCellValue(list, 2, 1), 22);
    // "Ret" is not one of the items; the field must hold it as given, not completed to "Retail".
    CBOX_SetText(box, "Ret");
    EXPECT_STREQ(TED_GetText(CBOX_GetField(box)), "Ret");
    EXPECT_EQ(CBOX_GetList(box), list);   // the same list, kept by the box
    WIN_Close(window);

    void* label = CLASS_NewObject(LABEL_Class());
    LABEL_SetText(label, "Row 3 of 9");
    EXPECT_STREQ(LABEL_GetText(label), "Row 3 of 9");
    RES_Destroy(label);

    void* book = CLASS_NewObject(NBOOK_Class());
    void* page = CLASS_NewObject(NBOOK_PageClass());
    RES_AddChild(book, page);
    EXPECT_EQ(NBOOK_GetPagePanel(book, 0), page);
    NBOOK_SetTabOrient(book, 3);
    EXPECT_EQ(NBOOK_GetTabOrient(book), 3);
    RES_Destroy(book);

    void* grey = CLR_New(200, 100, 0);
    CLR_RGB shades[3];
    CLR_DeriveShades(grey, shades);
    // The expected values fit a first shade halfway to white (200 + 55 / 2 = 227.5, cut to 227)
    // and a last one at three quarters (200 * 3 / 4 = 150); the middle one is slightly darker, 100
    // down to 87.
    EXPECT_EQ(shades[0].red, 227);
    EXPECT_EQ(shades[1].green, 87);
    EXPECT_EQ(shades[2].red, 150);
    RES_Release(grey);

    void* focusWindow = WIN_Create("Focus");
    void* panel = CLASS_NewObject(PANEL_Class());
    void* field = CLASS_NewObject(TED_Class());
    RES_AddChild(focusWindow, panel);
    RES_AddChild(panel, field);
    WIN_Show(focusWindow);
    VOBJ_SetFocus(field);
    EXPECT_EQ(VOBJ_HasFocus(panel), 0);
    EXPECT_EQ(VOBJ_HasFocus(panel, 1), 1);   // a field inside it has the focus
    EXPECT_EQ(VOBJ_HasFocus(field), 1);
    WIN_Close(focusWindow);

    // Sets the current event by hand, so the key can be read without a window. Ctrl must not turn
    // the letter into a control character.
    EVT_SetCurrent(KEY_CODE_CHAR, 'e', EVT_MOD_CTRL, 0, 0);
    EXPECT_EQ(EVT_KeyToChar(EVT_GetKeySym()), 'e');
    EXPECT_EQ(TED_MeasureText(TED_GetScratch(), "abc"), TED_MeasureText(TED_GetScratch(), "xyz"));
}

}  // namespace

namespace {
// The wait pointer's changes are kept in order; setting the state it already has adds nothing.
TEST_F(KitCalls, WaitPointerChangesAreKeptInOrder) {
    MSW_SetWaitCursor(1);
    MSW_SetWaitCursor(1);
    MSW_SetWaitCursor(0);
    MSW_SetWaitCursor(0);
    EXPECT_EQ(kit::WaitCursorChanges(), (std::vector<bool>{true, false}));
    // Reset must empty the record too, or one test's changes would show up in the next.
    kit::Reset();
    EXPECT_TRUE(kit::WaitCursorChanges().empty());
}
}  // namespace

namespace {
// Items that share an id are reached by position.
TEST_F(KitCalls, MenuItemsByPosition) {
    void* menu = MENU_Create();
    MENU_AppendItem(menu, 3000, "&1 One", 11);
    // A null text with id 0 makes a separator, which takes up a position of its own: "&2 Two" is
    // therefore at 2, counting from 0.
    MENU_AppendItem(menu, 0, nullptr, 0);
    MENU_AppendItem(menu, 3000, "&2 Two", 22);
    EXPECT_EQ(MENU_IsSeparatorAt(menu, 1), 1);
    EXPECT_STREQ(MENU_GetItemTextAt(menu, 2), "&2 Two");
    EXPECT_EQ(MENU_GetItemDataAt(menu, 2), 22);
    EXPECT_EQ(MENU_GetItemTextAt(menu, 3), nullptr);
    MENU_SetItemCheckAt(menu, 2, MENU_ITEM_CHECK, 1);
    MENU_SetItemCheckAt(menu, 1, MENU_ITEM_CHECK, 1);   // a separator keeps its kind
    EXPECT_EQ(MENU_IsItemCheckedAt(menu, 2), 1);
    // Item 0 has the same id, 3000, as the checked item, so a check applied by id would show here.
    EXPECT_EQ(MENU_IsItemCheckedAt(menu, 0), 0);
    EXPECT_EQ(MENU_IsItemCheckedAt(menu, 1), 0);
    void* cascade = MENU_Create();
    MENU_AttachSubMenuAt(menu, 2, cascade);
    EXPECT_EQ(MENU_GetSubMenuAt(menu, 2), cascade);
    EXPECT_EQ(MENU_GetSubMenuAt(menu, 0), nullptr);
    EXPECT_EQ(MENU_DeleteItemAt(menu, 1), 1);
    EXPECT_EQ(MENU_GetCount(menu), 2);
    // Only two items are left, so position 5 does not exist and the call reports 0.
    EXPECT_EQ(MENU_DeleteItemAt(menu, 5), 0);
    MENU_Dispose(menu);
}
}  // namespace
