// Faults found by driving the kit from outside, each pinned: a library by a bare name in the
// working directory, tree-node deletion that re-enters, the warning alert's Cancel, timers
// stopped by argument, pointer-sized modal results, choice boxes that do not report a chosen
// item twice, protected check buttons and an edited title kept by RES_SaveModule.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct KitFault : ::testing::Test {
    void SetUp() override { kit::Reset(); }
    void TearDown() override { kit::Reset(); }
};

std::string OneWindowLibrary(const char* title) {
    kitres::Library library;
    std::string error;
    // The title is pasted into the script unescaped, so it must not contain a quote. EXPECT is
    // used because ASSERT cannot return from a function that yields a value.
    EXPECT_TRUE(kitres::ParseScript(std::string("module APP\nwindow Main : Window {\n  title = \"") + title + "\"\n}\n",
                                    library, error))
        << error;
    return kitres::WriteLibrary(library);
}

TEST_F(KitFault, ABareLibraryNameIsFoundInTheWorkingDirectory) {
    std::string dir = os::MakeTempDirectory("kitlib");
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(os::WriteWholeFile(dir + "/APP.dat", OneWindowLibrary("Orders")));
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    const char* path = std::getenv("HL_PATH");
    // Copied into a string because the pointer from getenv may not outlive the unsetenv below.
    std::string savedPath = path ? path : "";
    unsetenv("HL_PATH");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    int loaded = RES_LoadModule("APP", "APP.dat");
    // Directory and environment belong to the whole process, so both are put back before the load
    // result is checked; later tests would otherwise inherit them.
    ASSERT_EQ(chdir(previous), 0);
    if (path) setenv("HL_PATH", savedPath.c_str(), 1);
    EXPECT_EQ(loaded, 1);
}

TEST_F(KitFault, AnEditedTitleSurvivesSavingTheModule) {
    std::string dir = os::MakeTempDirectory("kitsave");
    ASSERT_TRUE(os::WriteWholeFile(dir + "/APP.dat", OneWindowLibrary("Old")));
    ASSERT_EQ(RES_LoadModule("APP", (dir + "/APP.dat").c_str()), 1);
    void* window = RES_Get("APP", "Main");
    ASSERT_NE(window, nullptr);
    WIN_SetTitle(window, "New");
    ASSERT_EQ(RES_SaveModule("APP", (dir + "/SAVED.dat").c_str()), 1);
    // Dropping the loaded module here means the title read below can come only from SAVED.dat, not
    // from the window edited in memory.
    kit::Reset();
    ASSERT_EQ(RES_LoadModule("APP", (dir + "/SAVED.dat").c_str()), 1);
    EXPECT_STREQ(WIN_GetTitle(RES_Get("APP", "Main")), "New");
}

// A 227 handler that deletes a node of the subtree being deleted (and a node outside it).
std::vector<std::string> g_deleted;
// Doubles as a one-shot switch: while it is non-null, the next deletion event triggers the nested
// deletions.
TVIEW_Node* g_alsoDelete = nullptr;
TVIEW_Node* g_outside = nullptr;
int DeletingTree(void* tree, int event) {
    if (event == KEV_NODE_DELETED) {
        g_deleted.push_back(TVIEW_GetNodeText(static_cast<TVIEW_Node*>(RES_GetNfyData(tree))));
        if (TVIEW_Node* node = g_alsoDelete) {
            // Cleared before the nested calls because TVIEW_DeleteNode sends the same event back
            // into this procedure; left set, B's deletion would start the nested deletions again.
            g_alsoDelete = nullptr;
            TVIEW_DeleteNode(tree, node);
            TVIEW_DeleteNode(tree, g_outside);
        }
    }
    return TVIEW_DefNfy(tree, event);
}

TEST_F(KitFault, DeletingANodeSurvivesAHandlerThatDeletesOthers) {
    void* tree = CLASS_NewObject(TVIEW_Class());
    RES_SetNfy(tree, DeletingTree);
    RES_Init(tree);
    TVIEW_Node* a = TVIEW_InsertNode(tree, nullptr, nullptr, "A", nullptr);
    g_outside = TVIEW_InsertNode(tree, nullptr, a, "B", nullptr);
    TVIEW_Node* a1 = TVIEW_InsertNode(tree, a, nullptr, "A1", nullptr);
    TVIEW_Node* a2 = TVIEW_InsertNode(tree, a, a1, "A2", nullptr);
    // With no sibling to follow, a node goes in front, so A1y, inserted last, comes before A1x and
    // is the first to be deleted.
    TVIEW_InsertNode(tree, a1, nullptr, "A1x", nullptr);
    TVIEW_InsertNode(tree, a1, nullptr, "A1y", nullptr);
    g_deleted.clear();
    g_alsoDelete = a2;
    // Traced: A1y's event asks for A2 and B to be deleted. A2 already belongs to the running
    // deletion, so it is not reported there but keeps its turn after A1. B lies outside and goes
    // at once, which puts it second in the list.
    TVIEW_DeleteNode(tree, a);
    // Each node of A's subtree once, children first; B (outside) deleted from the handler.
    EXPECT_EQ(g_deleted, (std::vector<std::string>{"A1y", "B", "A1x", "A1", "A2", "A"}));
    EXPECT_EQ(TVIEW_GetChildCount(TVIEW_GetRoot(tree)), 0);
    RES_Destroy(tree);
}

TEST_F(KitFault, TheWarningAlertOffersOkAndCancel) {
    // Each ALRTW_Process call takes the next scripted answer, and one alert can be run repeatedly.
    // The third answer names a button this alert lacks and ends as OK.
    kit::SetScript("answer cancel\nanswer ok\nanswer yes\n");
    ALRTW_Alert* alert = ALRTW_DefWarningAlrtW("Discard the changes?");
    EXPECT_EQ(ALRTW_Process(alert, nullptr), ALRTW_CANCEL);
    EXPECT_EQ(ALRTW_Process(alert, nullptr), ALRTW_OK);
    EXPECT_EQ(ALRTW_Process(alert, nullptr), ALRTW_OK);   // yes: not offered
    ALRTW_Release(alert);
}

std::vector<intptr_t> g_fired;
// The pointer is only a carrier for a small integer and is never dereferenced.
void Tick(void* argument) { g_fired.push_back(reinterpret_cast<intptr_t>(argument)); }

TEST_F(KitFault, TimersAreStoppedByTheirArgument) {
    g_fired.clear();
    EVT_StartTimer(Tick, reinterpret_cast<void*>(0), 100);
    EVT_StartTimer(Tick, reinterpret_cast<void*>(1), 100);
    EVT_StartTimer(Tick, reinterpret_cast<void*>(1), 150);
    EVT_StopTimer(reinterpret_cast<void*>(1));   // application 1's timers, whatever their ids
    // By 200 the timers set for 100 and 150 would both have fired, so a lone 0 proves that both
    // with argument 1 were stopped. It also shows that a timer fires once, not again at 200.
    kit::AdvanceClock(200);
    EXPECT_EQ(g_fired, (std::vector<intptr_t>{0}));
    int id = EVT_StartTimer(Tick, reinterpret_cast<void*>(2), 10);
    EVT_StopTimerId(id);
    kit::AdvanceClock(20);
    // The size is still the 1 from before: the timer due after 10 was stopped by its id, so
    // advancing by 20 adds nothing.
    EXPECT_EQ(g_fired.size(), 1u);
}

struct Collected {
    std::vector<std::string> values;
};
// Static storage keeps the address valid after the button's procedure has returned and the modal
// run hands it back.
Collected g_collected;
int EndWithRecord(void* button, int event) {
    // The result travels as intptr_t because an int would cut off the upper half of a 64-bit
    // pointer.
    if (event == KEV_PRESS) WIN_EndModal(VOBJ_GetWindow(button), reinterpret_cast<intptr_t>(&g_collected));
    return BUT_DefNfy(button, event);
}

TEST_F(KitFault, AModalRunEndsWithAPointer) {
    void* window = WIN_Create("Pick");
    RES_SetName(window, "Pick");
    void* ok = CLASS_NewObject(BUT_ClassB());
    RES_SetName(ok, "OK");
    RES_SetNfy(ok, EndWithRecord);
    RES_AddChild(window, ok);
    // The script has to be in place before WIN_RunModal, which does not return until something
    // ends the run. Pick.OK is resolved through the names set above.
    kit::SetScript("press Pick.OK\n");
    EXPECT_EQ(reinterpret_cast<Collected*>(WIN_RunModal(window)), &g_collected);
    WIN_Close(window);
}

std::vector<int> g_boxEvents;
int CountChoices(void* box, int event) {
    if (event == KEV_CHOICE_MADE) g_boxEvents.push_back(event);
    return CBOX_DefNfy(box, event);
}

TEST_F(KitFault, ChoosingAnItemReportsItOnceAndProtectedCheckButtonsKeepTheirState) {
    void* window = WIN_Create("Form");
    RES_SetName(window, "Form");
    void* box = CLASS_NewObject(CBOX_Class());
    RES_SetName(box, "Kind");
    RES_SetNfy(box, CountChoices);
    RES_AddChild(window, box);
    CBOX_AppendItem(box, "Retail", 1, 0);
    CBOX_AppendItem(box, "Wholesale", 2, 0);
    void* locked = CLASS_NewObject(CBUT_Class());
    RES_SetName(locked, "Locked");
    RES_AddChild(window, locked);
    WIN_Show(window);
    // Cleared after the window is shown, so that nothing sent during setup enters the counts.
    g_boxEvents.clear();
    // A program selecting an item and reporting it itself: one 172.
    CBOX_GoToIndex(box, 1);
    // Moving to an item and selecting it must stay silent. If either also sent the event, the
    // explicit RES_Notify below would bring the count to 2.
    CBOX_SelectCur(box);
    RES_Notify(box, KEV_CHOICE_MADE);
    EXPECT_EQ(g_boxEvents.size(), 1u);
    // The user's choice: one 172 as well.
    ASSERT_TRUE(kit::RunCommand("pick Form.Kind 0"));
    // The count is cumulative: one from the program's notification and one from the pick.
    EXPECT_EQ(g_boxEvents.size(), 2u);
    EXPECT_EQ(CBOX_GetSelIndex(box), 0);

    // The same press is tried twice: with editing off the state stays 0, with editing on it
    // becomes 1. The second half proves that the press itself works, so the first result is due to
    // the protection.
    VOBJ_SetEditable(locked, 0);
    BUT_Press(locked);
    EXPECT_EQ(BUT_IsOn(locked), 0);
    VOBJ_SetEditable(locked, 1);
    BUT_Press(locked);
    EXPECT_EQ(BUT_IsOn(locked), 1);
    WIN_Close(window);
}

}  // namespace

namespace {

// A code field that opens a modal dialog on Enter (consuming the key), and a dialog whose field
// the script types into before pressing OK.
constexpr const char* kEnterOpensDialog = R"(module ENTRY
window Main : Window {
  title = "Main"
  TextEdit Code { }
}
window Dialog : Window {
  title = "Dialog"
  TextEdit Message { }
  Button OK { text = "OK" }
}
)";

int S_DialogOkNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    WIN_EndModal(VOBJ_GetWindow(button), 1);
    return 1;
}

int S_CodeNfy(void* field, int event) {
    if (event != KEV_KEY || EVT_GetKey() != KEY_CODE_ENTER) return TED_DefNfy(field, event);
    // The key is consumed before the dialog opens, because the modal run below handles further
    // keys while this notification is still on the stack.
    VOBJ_ConsumeKey(field);
    void* dialog = WIN_Load("ENTRY", "Dialog");
    RES_SetNfy(PANEL_FindObject(dialog, "OK"), S_DialogOkNfy);
    WIN_Init(dialog);
    // Returns only once S_DialogOkNfy has ended the run, so the procedure must be attached before
    // this and the dialog closed after it.
    WIN_RunModal(dialog);
    WIN_Close(dialog);
    return 1;
}

TEST_F(KitFault, KeysTypedInADialogOpenedByEnterStayInTheDialog) {
    kitres::Library library;
    std::string error;
    ASSERT_TRUE(kitres::ParseScript(kEnterOpensDialog, library, error)) << error;
    std::string dir = os::MakeTempDirectory("kitenter");
    ASSERT_TRUE(os::WriteWholeFile(dir + "/ENTRY.dat", kitres::WriteLibrary(library)));
    ASSERT_EQ(RES_LoadFile((dir + "/ENTRY.dat").c_str()), 1);
    void* main = WIN_Load("ENTRY", "Main");
    RES_SetNfy(PANEL_FindObject(main, "Code"), S_CodeNfy);
    WIN_Init(main);
    WIN_Show(main);
    // Queued rather than run directly: the enter command below does not return while the dialog is
    // open, so these lines must be played from inside the modal run. INV goes to Code, then Q to
    // Message, and Code must still read INV.
    kit::SetScript("type Dialog.Message \"Q\"\npress Dialog.OK\n");
    ASSERT_TRUE(kit::RunCommand("type Main.Code \"INV\""));
    ASSERT_TRUE(kit::RunCommand("enter Main.Code"));
    EXPECT_STREQ(TED_GetText(PANEL_FindObject(main, "Code")), "INV");   // not "INVQ"
    WIN_Close(main);
}

int g_panelWindowCloses = 0;

// Counts the request and still passes it on, so that the default procedure can carry out the
// close.
int S_CountCloseNfy(void* window, int event) {
    if (event == KEV_CLOSING) ++g_panelWindowCloses;
    return WIN_DefNfy(window, event);
}

TEST_F(KitFault, WindowsInAPanelAreAskedToCloseWithTheirWindow) {
    void* main = WIN_Create("Main");
    void* panel = CLASS_NewObject(WPNL_Class());
    RES_AddChild(main, panel);
    WIN_Init(main);
    WIN_Show(main);
    // The counter is a global that outlives the test, so it starts from zero here.
    g_panelWindowCloses = 0;
    for (const char* title : {"First", "Second"}) {
        void* child = WIN_Create(title);
        RES_SetNfy(child, S_CountCloseNfy);
        // The child joins the panel before it is initialized and shown. Closing main alone must
        // then reach both children and leave no window counted.
        WPNL_AddChild(panel, child);
        WIN_Init(child);
        WIN_Show(child);
    }
    EXPECT_EQ(WIN_Close(main), 1);
    EXPECT_EQ(g_panelWindowCloses, 2);   // each heard the close, not only destroyed
    EXPECT_EQ(WIN_GetCount(), 0);
}

}  // namespace
