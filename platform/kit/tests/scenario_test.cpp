// The interaction script and the journal on their own: modal dialogs left without input, popups,
// malformed commands, warnings from a message module and the walk over the open windows.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the kit without a display: scripted commands press, type, close and choose, and the tests
// compare return values, window state and journal text. Dialog builds a one-button window whose
// EndOnPress procedure ends a modal run, and other tests swap in procedures that record, consume
// or redirect an event before passing it to the default. The fixture resets the kit before and
// after each test, because window counts and the journal comparison assume that nothing is left
// over from another test.
struct KitScript : ::testing::Test {
    void SetUp() override { kit::Reset(); }
    void TearDown() override { kit::Reset(); }
};

// Ends the modal run of the button's own window with 4, then still lets the default handling run.
// As an unanswered run gives 0, a result of 4 shows that the press really arrived here.
int EndOnPress(void* button, int event) {
    if (event == KEV_PRESS) WIN_EndModal(VOBJ_GetWindow(button), 4);
    return BUT_DefNfy(button, event);
}

// The name serves as both title and resource name, which is why the journal shows it twice, as in
// Confirm "Confirm". Only the BUT_ClassD button is taken when a modal run has no input. The button
// is added first, so it is child 0, and the caller closes the window.
void* Dialog(const char* name, bool withDefault) {
    void* window = WIN_Create(name);
    RES_SetName(window, name);
    void* button = CLASS_NewObject(withDefault ? BUT_ClassD() : BUT_ClassB());
    RES_SetName(button, "OK");
    RES_SetNfy(button, EndOnPress);
    RES_AddChild(window, button);
    return window;
}

TEST_F(KitScript, ModalWithoutInputTakesItsDefaultButtonElseEndsWithZero) {
    void* withDefault = Dialog("Confirm", true);
    EXPECT_EQ(WIN_RunModal(withDefault), 4);
    void* without = Dialog("Plain", false);
    EXPECT_EQ(WIN_RunModal(without), 0);
    // The whole journal is compared, so order counts: the unanswered line comes before the result
    // line. The default button is really pressed, which takes the run through EndOnPress to 4.
    EXPECT_EQ(kit::Journal(), (std::vector<std::string>{
                                  "open Confirm \"Confirm\"", "modal Confirm unanswered (default button)",
                                  "modal Confirm -> 4", "open Plain \"Plain\"", "modal Plain unanswered",
                                  "modal Plain -> 0"}));
    // Closed only after the comparison, since closing a window writes a journal line too.
    WIN_Close(withDefault);
    WIN_Close(without);

    void* disabled = Dialog("Locked", true);   // a disabled default button cannot be taken
    VOBJ_Disable(RES_GetChild(disabled, 0));
    EXPECT_EQ(WIN_RunModal(disabled), 0);
    // The last entry is the result line of the run, so the unanswered line is the one before it.
    EXPECT_EQ(kit::Journal().at(kit::Journal().size() - 2), "modal Locked unanswered");
    WIN_Close(disabled);
}

TEST_F(KitScript, ModalRunTakesTheFollowingCommands) {
    void* dialog = Dialog("Confirm", false);
    void* field = CLASS_NewObject(TED_Class());
    RES_SetName(field, "Reason");
    RES_AddChild(dialog, field);
    // After the C++ escapes the script reads "late \"payment\"", and its own backslashes then keep
    // the inner quotes as text. The modal run takes commands only until the press ends it.
    kit::SetScript("type Confirm.Reason \"late \\\"payment\\\"\"\npress Confirm.OK\nnote after");
    EXPECT_EQ(WIN_RunModal(dialog), 4);
    EXPECT_STREQ(TED_GetText(field), "late \"payment\"");
    EXPECT_FALSE(kit::ScriptExhausted());   // the note is left for the main loop
    EVT_MainLoop();
    // The loop runs the note and returns, leaving one more entry behind it, so the note is second
    // to last.
    EXPECT_EQ(kit::Journal().at(kit::Journal().size() - 2), "note after");
    WIN_Close(dialog);
}

std::vector<int> g_fieldEvents;
// Records the event first, so a consumed key is still listed. The key must be consumed before the
// default handling for the character event to be held back.
int HelpKeyField(void* field, int event) {
    g_fieldEvents.push_back(event);
    if (event == KEV_KEY && EVT_GetKey() == KEY_CODE_F1) VOBJ_ConsumeKey(field);   // help key
    return TED_DefNfy(field, event);
}

TEST_F(KitScript, KeysGoToTheFieldWhichMayConsumeThem) {
    void* window = WIN_Create("W");
    RES_SetName(window, "W");
    void* field = CLASS_NewObject(TED_Class());
    RES_SetName(field, "F");
    RES_SetNfy(field, HelpKeyField);
    RES_AddChild(window, field);
    WIN_Show(window);
    // Drops whatever events building and showing the window caused, so the list below holds only
    // those of the key command.
    g_fieldEvents.clear();
    ASSERT_TRUE(kit::RunCommand("key W.F 1 a"));
    // The field did not have the focus yet, so the command moves it there first: two focus events,
    // then the key and its character.
    EXPECT_EQ(g_fieldEvents, (std::vector<int>{KEV_FOCUS_IN, KEV_FIELD_FOCUS, KEV_KEY, KEV_CHAR}));
    EXPECT_EQ(EVT_GetChar(), 'a');
    g_fieldEvents.clear();
    ASSERT_TRUE(kit::RunCommand("key W.F 51"));   // consumed on 106: no 108 follows
    // The field already has the focus, so no focus events come before the key this time.
    EXPECT_EQ(g_fieldEvents, (std::vector<int>{KEV_KEY}));
    EXPECT_EQ(VOBJ_GetFocus(), field);
    WIN_Close(window);
}

// A window whose Close only iconifies it, as a program may choose.
int IconifyOnClose(void* window, int event) {
    if (event == KEV_CONTROL_MENU && MENU_GetChoice(WIN_GetControlMenu(window)) == WIN_CONTROL_CLOSE) {
        WIN_Minimize(window);
        // Returning without WIN_DefNfy keeps the default from closing the window after it was
        // minimized.
        return 1;
    }
    return WIN_DefNfy(window, event);
}

TEST_F(KitScript, CloseIsTheControlMenusCloseChoice) {
    void* box = WIN_Create("Errors");
    RES_SetName(box, "Errors");
    RES_SetNfy(box, IconifyOnClose);
    WIN_Show(box);
    // The command succeeds although the window stays open: it delivers the choice, and the
    // procedure decides what follows. A minimized window still counts as open.
    ASSERT_TRUE(kit::RunCommand("close Errors"));
    EXPECT_EQ(WIN_GetShowState(box), WIN_SHOW_MINIMIZED);
    EXPECT_EQ(WIN_GetCount(), 1);
    RES_SetNfy(box, WIN_DefNfy);           // the kit's default closes it
    ASSERT_TRUE(kit::RunCommand("close Errors"));
    EXPECT_EQ(WIN_GetCount(), 0);
}

TEST_F(KitScript, PopupsAreAnsweredFromTheScript) {
    void* menu = MENU_Create();
    MENU_AppendItem(menu, 5, "&Rename", 50);
    MENU_AppendItem(menu, 6, "&Delete", 60);
    MENU_SetItemEnabled(menu, 6, 0);
    // Each MENU_Popup call takes one popup line, in order, so the third call below finds the
    // script used up.
    kit::SetScript("popup 5\npopup 6");
    EXPECT_EQ(MENU_Popup(menu, nullptr), 5);
    EXPECT_EQ(MENU_HasChoice(menu), 1);
    EXPECT_EQ(MENU_Popup(menu, nullptr), 0);   // a disabled item cannot be chosen
    // The refused popup also clears the choice left by the first one, so a handler cannot mistake
    // the old 5 for a new answer.
    EXPECT_EQ(MENU_HasChoice(menu), 0);
    EXPECT_EQ(MENU_Popup(menu, nullptr), 0);   // nothing scripted
    RES_Destroy(menu);
}

TEST_F(KitScript, MalformedCommandsAreRefusedWithAReason) {
    void* window = WIN_Create("W");
    RES_SetName(window, "W");
    WIN_Show(window);
    // W exists but is neither a button nor has a menu bar, so "press W" and "choose W 7" get past
    // the lookup and fail on the object itself, while "press W.Nothing" fails in the lookup.
    struct Case { const char* command; const char* error; } cases[] = {
        {"press", "missing object: press"},
        {"press W.Nothing", "no object W.Nothing for: press W.Nothing"},
        {"press W", "W is not a button"},
        {"answer perhaps", "bad answer: answer perhaps"},
        {"advance soon", "bad advance: advance soon"},
        {"choose W 7", "W has no menu bar"},
        {"jump W", "unknown command: jump W"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(kit::RunCommand(c.command, &error)) << c.command;
        EXPECT_EQ(error, c.error);
        // The reason goes to the caller's string and, behind the word error, to the journal as
        // well.
        EXPECT_EQ(kit::Journal().back(), std::string("error ") + c.error);
    }
    EXPECT_TRUE(kit::RunCommand("  # a comment"));
}

TEST_F(KitScript, WarningsComeFromTheMessageModule) {
    kitres::Library library;
    std::string error;
    // The module is built from text, written to a file and loaded, because ERR_Warn finds its
    // messages by the name of a loaded module.
    ASSERT_TRUE(kitres::ParseScript("module msgs\nstrings Warnings { items = (\"No window for this view\") }",
                                    library, error));
    std::string dir = os::MakeTempDirectory("kit_script");
    std::string path = os::JoinPath(dir, "msgs.dat");
    ASSERT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(library)));
    ASSERT_EQ(RES_LoadFile(path.c_str()), 1);
    // Numbers count from 0, so 0 is the single item of the list. 4 lies past its end and gives the
    // general text with number and module instead.
    ERR_Warn("msgs", 0);
    EXPECT_EQ(kit::Journal().back(), "alert info \"No window for this view\" -> ok (default)");
    ERR_Warn("msgs", 4);
    EXPECT_EQ(kit::Journal().back(), "alert info \"Warning 4 of module msgs\" -> ok (default)");
}

TEST_F(KitScript, ChildWindowsLiveInAWindowPanel) {
    void* main = WIN_Create("Main");
    void* panel = CLASS_NewObject(WPNL_Class());
    RES_AddChild(main, panel);
    WIN_Show(main);
    void* child = WIN_Create("Child");
    WPNL_AddChild(panel, child);
    WIN_Show(child);
    EXPECT_EQ(WIN_GetCount(), 1);                 // only top-level windows count
    EXPECT_EQ(WIN_GetChildCount(main), 1);
    EXPECT_EQ(WPNL_GetActive(panel), child);
    EXPECT_EQ(WIN_GetRoot(child), main);
    WIN_SetParent(child, nullptr);                // becomes a top-level window
    EXPECT_EQ(WIN_GetChildCount(main), 0);
    EXPECT_EQ(WIN_GetCount(), 2);
    EXPECT_EQ(WPNL_GetActive(panel), nullptr);
    // Put back under the panel, so that closing the main window has a child to take along.
    WPNL_AddChild(panel, child);
    EXPECT_EQ(WIN_Close(main), 1);                // the child closes with it
    EXPECT_EQ(WIN_GetCount(), 0);
    EXPECT_EQ(kit::Journal().back(), "close ? \"Main\"");   // a window without a resource name
}

TEST_F(KitScript, WalkOverOpenWindowsStopsWhenAsked) {
    std::vector<void*> windows;
    for (const char* title : {"A", "B", "C"}) {
        windows.push_back(WIN_Create(title));
        WIN_Show(windows.back());
    }
    EXPECT_EQ(WIN_GetCount(), 3);
    // WIN_GetNth counts from 1, so 2 is the second window, B.
    EXPECT_EQ(WIN_GetNth(2), windows[1]);
    EXPECT_EQ(WIN_GetActive(), windows[2]);
    // Static, so the lambda can reach it without a capture; it outlives the test and is therefore
    // cleared first.
    static std::vector<std::string> seen;
    seen.clear();
    WIN_ForEach([](void* window, void*) -> int {
        seen.push_back(WIN_GetTitle(window));
        // Nonzero goes on, zero stops: after A the size is 1 and the walk continues, after B it is
        // 2 and C is not visited.
        return seen.size() < 2;
    }, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
    WIN_Close(windows[2]);
    EXPECT_EQ(WIN_GetActive(), windows[1]);   // the previous window becomes active again
}

// A dialog opened from a window that was made active again (a person's click) hands back to that
// window as it closes, not to a window shown after it (a server window below the main one).
TEST_F(KitScript, AClosedDialogHandsBackToTheWindowItWasOpenedFrom) {
    void* main = WIN_Create("Main");
    WIN_Show(main);
    void* server = WIN_Create("Server");
    WIN_Show(server);
    // Without this, Server would be both the window shown last and the active one, and the test
    // could not tell the two rules apart.
    WIN_Activate(main);
    void* report = WIN_Create("Report");
    WIN_Show(report);
    ASSERT_EQ(WIN_GetActive(), report);
    WIN_Close(report);
    EXPECT_EQ(WIN_GetActive(), main);
    WIN_Close(main);
    EXPECT_EQ(WIN_GetActive(), server);
}

}  // namespace
