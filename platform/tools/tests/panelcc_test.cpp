// panelcc and the kit together: scripts compile to libraries that decompile to the same content,
// malformed scripts fail, and a program runs a library compiled by panelcc under an interaction
// script, its notify procedures seeing create, the scripted events and destroy in order.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the panelcc binary as a child process, checks its exit codes, output files and error text,
// then loads the libraries it writes into the kit inside this process. In the scenario, notify
// procedures log events to g_seen and results to g_notes while the script plays the user inside
// EVT_MainLoop(), and the checks start once that loop has returned. Nothing empties the two logs,
// so the exact comparisons rely on both being empty when the scenario begins. The last test needs
// no such logs: it proves order from the kit's journal.
const std::string kPanelcc = std::string(HL_BINARY_DIR) + "/bin/panelcc";
// The fixtures sit beside this file, in tests/data.
const std::string kData = HL_TEST_DATA;

// A failed read is recorded as a test failure, but the caller carries on with whatever text holds.
// ASSERT_TRUE would not compile here, as it needs a function returning void.
std::string ReadAll(const std::string& path) {
    std::string text;
    EXPECT_TRUE(os::ReadWholeFile(path, text)) << path;
    return text;
}

TEST(KitPanelcc, CompileDecompileRoundTrip) {
    std::string dir = os::MakeTempDirectory("kit_panelcc");
    std::string dat = os::JoinPath(dir, "demo.dat");
    std::string rc2 = os::JoinPath(dir, "demo2.rc");
    std::string dat2 = os::JoinPath(dir, "demo2.dat");
    std::string rc3 = os::JoinPath(dir, "demo3.rc");
    // Each stage reads the file written by the one before, so a failed stage ends the test instead
    // of causing misleading failures further on.
    ASSERT_EQ(os::StartProcess({kPanelcc, kData + "/demo.rc", "-o", dat}, true), 0);
    ASSERT_EQ(os::StartProcess({kPanelcc, "-d", dat, "-o", rc2}, true), 0);
    ASSERT_EQ(os::StartProcess({kPanelcc, rc2, "-o", dat2}, true), 0);
    ASSERT_EQ(os::StartProcess({kPanelcc, "-d", dat2, "-o", rc3}, true), 0);
    EXPECT_EQ(ReadAll(dat), ReadAll(dat2));
    EXPECT_EQ(ReadAll(rc2), ReadAll(rc3));
    // The two equalities would still hold if the first compile dropped a field, since both sides
    // would lack it. This literal piece pins the real values and the indentation.
    EXPECT_NE(ReadAll(rc2).find("item Report {\n            text = \"&Report\"\n            id = 101\n            data = 7\n"),
              std::string::npos);
}

TEST(KitPanelcc, MalformedInputFailsAndWritesNothing) {
    std::string dir = os::MakeTempDirectory("kit_panelcc");
    std::string rc = os::JoinPath(dir, "bad.rc");
    std::string dat = os::JoinPath(dir, "bad.dat");
    ASSERT_TRUE(os::WriteWholeFile(rc, "module M\nwindow W {\n  title = \n}\n"));
    // No -o is given, so the check that follows looks for bad.dat beside the script.
    EXPECT_EQ(os::StartProcess({kPanelcc, rc}, true), 1);
    EXPECT_FALSE(os::FileExists(dat));
    // Must come after the check that bad.dat is absent, because it creates that same path. The
    // library ends after five bytes.
    ASSERT_TRUE(os::WriteWholeFile(dat, "HLKR\x01"));
    EXPECT_EQ(os::StartProcess({kPanelcc, "-d", dat}, true), 1);
    EXPECT_EQ(os::StartProcess({kPanelcc, os::JoinPath(dir, "missing.rc")}, true), 1);
    // A call without arguments gives 2, which keeps wrong usage apart from the 1 given for input
    // that fails.
    EXPECT_EQ(os::StartProcess({kPanelcc}, true), 2);
}

// Definitions nested in the text, or placed into one another by their names, count towards one
// nesting limit: deep input is refused with a message instead of overflowing the stack.
TEST(KitPanelcc, NestedDefinitionsAreBoundedAcrossDefinitions) {
    // Opens all the braces first and closes them afterwards, so the depth comes from the text
    // alone; the repeated name adds none. With levels = 2 the body is (TextEdit "M.W.a" {
    // (TextEdit "M.W.a" { }) }).
    auto nested = [](int levels) {
        std::string text = "module M\nwindow W { }\n";
        for (int i = 0; i < levels; ++i) text += "(TextEdit \"M.W.a\" { ";
        for (int i = 0; i < levels; ++i) text += "}) ";
        return text;
    };
    auto chained = [](int levels) {  // M.W.a, M.W.a.a, ... each its own definition
        std::string text = "module M\nwindow W { }\n", name = "M.W";
        // The += inside the expression lengthens name on each pass, so every definition names the
        // one before it as its parent while the text itself stays one level deep.
        for (int i = 0; i < levels; ++i) text += "(Panel \"" + (name += ".a") + "\" { })\n";
        return text;
    };
    // The cases bracket the limit: 20 chained levels must pass and 70 must not, in either form.
    // The 20000 case is deep enough to strain a parser that recurses without a bound.
    const struct {
        std::string script;
        bool accepted;
    } cases[] = {{nested(20000), false}, {nested(70), false}, {chained(70), false}, {chained(20), true}};
    std::string dir = os::MakeTempDirectory("kit_panelcc");
    std::string rc = os::JoinPath(dir, "deep.rc"), dat = os::JoinPath(dir, "deep.dat"), err = os::JoinPath(dir, "err");
    for (const auto& c : cases) {
        ASSERT_TRUE(os::WriteWholeFile(rc, c.script));
        // Clears a library left by an earlier case, so the existence check speaks for this run
        // alone, whatever order the cases take.
        os::RemoveFile(dat);
        // Goes through the shell for the sake of the 2> redirection, which captures the error text
        // for the check below.
        int rcode = std::system((kPanelcc + " '" + rc + "' -o '" + dat + "' 2> '" + err + "'").c_str());
        // std::system() returns a wait status, not the exit code: exit code 1 sits in the second
        // byte, 1 * 256 = 256. A crash gives another value, so it does not pass as a refusal.
        EXPECT_EQ(rcode, c.accepted ? 0 : 256) << c.script.substr(0, 80);
        EXPECT_EQ(os::FileExists(dat), c.accepted);
        if (!c.accepted) EXPECT_NE(ReadAll(err).find("nesting too deep"), std::string::npos) << ReadAll(err);
    }
}

// ---- The scenario -----------------------------------------------------------------------------

struct Seen {
    // A copy of the name, because the object is gone by the time the checks read the log.
    std::string object;
    int event;
    // Whether the client slot was filled when the event arrived, before the procedure changed it.
    bool hadClient;
};
std::vector<Seen> g_seen;
std::vector<std::string> g_notes;

struct ClientRecord {
    std::string name;
};

// Has to run before TrackClient() in each procedure: create is then logged with an empty slot, and
// destroy with the record still in place.
void See(void* object, int event) {
    g_seen.push_back({RES_GetName(object), event, RES_GetClient(object) != nullptr});
}

// Every object keeps a client record from its create event to its destroy event.
void TrackClient(void* object, int event) {
    if (event == KEV_CREATE) RES_SetClient(object, new ClientRecord{RES_GetName(object)});
    if (event == KEV_DESTROY) {
        // The slot is a void pointer, so the cast is needed for the record's string to be
        // destroyed too.
        delete static_cast<ClientRecord*>(RES_GetClient(object));
        RES_SetClient(object, nullptr);
    }
}

int AppWinProc(void* window, int event) {
    See(window, event);
    TrackClient(window, event);
    // The script advances the clock by 999 and then by 1, so this timer fires once, at 999 + 1 =
    // 1000.
    if (event == KEV_CREATE && std::string(RES_GetName(window)) == "Main") VOBJ_SetTimer(window, 1000);
    if (event == KEV_MENU_CHOICE) {
        // The notify data is read as a MENU_Choice only under this event.
        auto* choice = static_cast<MENU_Choice*>(RES_GetNfyData(window));
        g_notes.push_back("menu " + std::to_string(choice->id) + " data " + std::to_string(choice->data));
    }
    if (event == KEV_TIMER) g_notes.push_back("tick at " + std::to_string(EVT_GetTime()));
    return WIN_DefNfy(window, event);
}

// Declared ahead because InstallWidgetProcs() and WidgetProc() refer to each other.
int WidgetProc(void* object, int event);

// Each kit class has its own default procedure: a program installs its own on each of them.
void InstallWidgetProcs(bool install) {
    CLASS_SetDefNfy(BUT_ClassB(), install ? WidgetProc : BUT_DefNfy);
    CLASS_SetDefNfy(BUT_ClassD(), install ? WidgetProc : BUT_DefNfy);
    CLASS_SetDefNfy(TED_Class(), install ? WidgetProc : TED_DefNfy);
}

// One procedure serves buttons and text fields alike: it logs, tracks the client record, acts on a
// press by the object's name, then passes the event on to a default procedure.
int WidgetProc(void* object, int event) {
    See(object, event);
    TrackClient(object, event);
    std::string name = RES_GetName(object);
    if (event == KEV_PRESS && name == "Delete") {
        void* window = VOBJ_GetWindow(object);
        std::string text = std::string("Delete ") + TED_GetText(PANEL_FindObject(window, "Name")) + "?";
        ALRTW_Alert* alert = ALRTW_DefQuestionAlrtW(text.c_str());
        // Waits for the script's answer. "answer no" comes back as 1, hence the note "delete
        // answered 1".
        int answer = ALRTW_Process(alert, nullptr);
        ALRTW_Release(alert);
        g_notes.push_back("delete answered " + std::to_string(answer));
    }
    if (event == KEV_PRESS && name == "Details") {
        // Installed only around the load, so Ask's widgets get WidgetProc and the class defaults
        // are back before the window runs.
        InstallWidgetProcs(true);
        void* ask = WIN_Load("DEMO", "Ask");
        InstallWidgetProcs(false);
        WIN_Init(ask);
        // Runs a nested loop, so WidgetProc() is entered again for Ask's widgets while this press
        // is still being handled. The result is the number given to WIN_EndModal(): 4 from OK, 3
        // from Cancel.
        int result = WIN_RunModal(ask);
        // The text is read before WIN_Close(), while the field still exists.
        g_notes.push_back("details " + std::to_string(result) + " " + TED_GetText(PANEL_FindObject(ask, "Reason")));
        WIN_Close(ask);
    }
    if (event == KEV_PRESS && name == "OK") WIN_EndModal(VOBJ_GetWindow(object), 4);
    if (event == KEV_PRESS && name == "Cancel") WIN_EndModal(VOBJ_GetWindow(object), 3);
    return CLASS_IsSubclass(RES_GetClass(object), BUT_ClassB()) ? BUT_DefNfy(object, event) : TED_DefNfy(object, event);
}

// Keeps the order of arrival. Objects that share a name are merged, and an unknown name gives an
// empty list.
std::vector<int> EventsOf(const std::string& name) {
    std::vector<int> out;
    for (const Seen& s : g_seen)
        if (s.object == name) out.push_back(s.event);
    return out;
}

TEST(KitScenario, ScriptDrivesAProgramBuiltFromAPanelccLibrary) {
    std::string dir = os::MakeTempDirectory("kit_scenario");
    std::string journal = os::JoinPath(dir, "journal.txt");
    ::setenv("HL_KIT_JOURNAL", journal.c_str(), 1);
    ::setenv("HL_KIT_SCRIPT", (kData + "/demo.script").c_str(), 1);
    std::string dat = os::JoinPath(dir, "DEMO.dat");
    ASSERT_EQ(os::StartProcess({kPanelcc, kData + "/demo.rc", "-o", dat}, true), 0);
    kit::Reset();

    // Static storage keeps the record's address valid after the test body returns, and {} zeroes
    // the fields not set here. Main is an AppWin, so the class and its procedure must be in place
    // before WIN_Load().
    static CLASS_Rec appWin{};
    appWin.name = "AppWin";
    appWin.base = WIN_Class();
    ASSERT_EQ(CLASS_Register(&appWin), 1);
    CLASS_SetDefNfy(&appWin, AppWinProc);
    ASSERT_EQ(RES_LoadModule("DEMO", dat.c_str()), 1);

    // The widgets take the procedures installed on their classes while the window loads.
    InstallWidgetProcs(true);
    void* main = WIN_Load("DEMO", "Main");
    ASSERT_NE(main, nullptr);
    WIN_Init(main);
    WIN_Show(main);
    InstallWidgetProcs(false);

    EVT_MainLoop();

    EXPECT_EQ(WIN_GetCount(), 0);
    // The refused choice of item 102 leaves no note.
    EXPECT_EQ(g_notes, (std::vector<std::string>{"delete answered 1", "details 4 audit", "menu 101 data 7",
                                                 "tick at 1000"}));
    // The window: created, activated, the scripted events (told of each widget the focus goes
    // to: Name, then the Delete and Details buttons pressed), then closing, exit and destroy.
    std::vector<int> mainEvents = EventsOf("Main");
    EXPECT_EQ(mainEvents, (std::vector<int>{0, 117, 114, 116, 116, 116, 118, 117, 114, 194, 119, 195, 171, 193, 1}));
    // A press is a person's click: the button takes the focus, 104, 150 at the release, 105.
    EXPECT_EQ(EventsOf("Delete"), (std::vector<int>{0, 114, 116, 104, 150, 105, 115, 1}));
    // Typing "Alice": the click into it (114, 116, 104, 105), Ctrl+A, a key and a character per
    // letter; the change reported before the press on Delete acts (128).
    EXPECT_EQ(EventsOf("Name"),
              (std::vector<int>{0, 114, 116, 104, 105, 106, 106, 108, 106, 108, 106, 108, 106, 108, 106, 108, 128, 115, 1}));
    EXPECT_EQ(EventsOf("OK"), (std::vector<int>{0, 114, 116, 104, 150, 105, 1}));
    // The client slot is filled from the create event's procedure to the destroy event's.
    for (const Seen& s : g_seen)
        EXPECT_EQ(s.hadClient, s.event != KEV_CREATE) << s.object << " " << s.event;

    // Lines starting with ">" echo a script command, and the lines after it show what it caused. A
    // command that cannot be carried out adds an error line and the script goes on. The whole list
    // is compared, so an extra line fails the test as surely as a missing one.
    std::vector<std::string> expected = {
        "open Main \"Accounts\"",
        "> type Main.Name \"Alice\"",
        "> press Main.Delete",
        "> answer no",
        "alert question \"Delete Alice?\" -> no",
        "> press Main.Details",
        "open Ask \"Details\"",
        "> type Ask.Reason \"audit\"",
        "> press Ask.OK",
        "modal Ask -> 4",
        "close Ask \"Details\"",
        "> choose Main 101",
        "> choose Main 102",
        "error no enabled menu item 102 in Main",
        "> press Main.Missing",
        "error no object Main.Missing for: press Main.Missing",
        "> advance 999",
        "> advance 1",
        "> dump Main",
        "dump Main \"Accounts\"",
        "  Main.Body Panel \"\"",
        "  Main.Body.Name TextEdit \"Alice\"",
        "  Main.Body.Delete Button \"Delete\"",
        "  Main.Body.Details Button \"Details...\"",
        "> close Main",
        "close Main \"Accounts\"",
        "main loop ended: no more input",
    };
    EXPECT_EQ(kit::Journal(), expected);
    std::string file = ReadAll(journal);
    std::string joined;
    for (const std::string& line : expected) joined += line + "\n";
    EXPECT_EQ(file, joined);
    ::unsetenv("HL_KIT_JOURNAL");
    ::unsetenv("HL_KIT_SCRIPT");
    // Environment variables belong to the whole process, so both are cleared before this reset and
    // later tests find no script or journal path in them.
    kit::Reset();
}

}  // namespace

// ---- Toolbars and the later resource kinds through panelcc -----------------------------------

int ToolbarScript(void* toolbar, int event) {
    if (event == TBAR_EV_PRESSED) RES_RunScript(toolbar, event);
    return TBAR_DefNfy(toolbar, event);
}

TEST(KitPanelcc, ToolbarsFontsCursorsPatternsAndScriptsCompileAndLoad) {
    std::string dir = os::MakeTempDirectory("kit_panelcc");
    std::string dat = os::JoinPath(dir, "LATER.dat");
    std::string rc2 = os::JoinPath(dir, "later2.rc");
    std::string dat2 = os::JoinPath(dir, "later2.dat");
    ASSERT_EQ(os::StartProcess({kPanelcc, kData + "/later.rc", "-o", dat}, true), 0);
    ASSERT_EQ(os::StartProcess({kPanelcc, "-d", dat, "-o", rc2}, true), 0);
    ASSERT_EQ(os::StartProcess({kPanelcc, rc2, "-o", dat2}, true), 0);
    EXPECT_EQ(ReadAll(dat), ReadAll(dat2));
    EXPECT_NE(ReadAll(rc2).find("font APPLFONT {\n    size = 12\n"), std::string::npos);

    kit::Reset();
    ASSERT_EQ(RES_LoadModule("LATER", dat.c_str()), 1);
    EXPECT_EQ(FONT_GetSize(RES_GetHandle("LATER", "APPLFONT")), 12);
    EXPECT_EQ(RES_Exists("LATER", "LeftArrow", CUR_Class()), 1);
    EXPECT_EQ(PAT_GetThickness(PAT_FromRes("LATER", "Hatch")), 2);
    // A separate toolbar, loaded outside any window, so the test has to release it itself.
    void* spare = RES_Load("LATER", "TBarMain");
    ASSERT_NE(spare, nullptr);
    EXPECT_EQ(TBAR_GetNButtons(spare), 3);
    RES_Release(spare);

    void* main = WIN_Load("LATER", "Main");
    ASSERT_NE(main, nullptr) << kit::DiagnosticText();
    // Set on this one object after loading, unlike the scenario, which sets procedures on whole
    // classes before it.
    RES_SetNfy(PANEL_FindObject(main, "Tools"), ToolbarScript);
    WIN_Init(main);
    WIN_Show(main);
    kit::SetScript("toolbar Main.Tools Save\ntoolbar Main.Tools Help\nclose Main");
    EVT_MainLoop();
    const auto& journal = kit::Journal();
    // Gives the index of the first matching line, or journal.size() when there is none. A missing
    // line therefore cannot be less than another, and since each right-hand line is the next
    // check's left-hand one, the chain proves presence as well as order.
    auto at = [&](const std::string& line) { return std::find(journal.begin(), journal.end(), line) - journal.begin(); };
    EXPECT_LT(at("> toolbar Main.Tools Save"), at("script LATER.SaveAll 221"));
    EXPECT_LT(at("script LATER.SaveAll 221"), at("note toolbar pressed"));
    EXPECT_LT(at("note toolbar pressed"), at("close Main \"Toolbar demo\""));
    // Any index other than the size means the line was found. The refused button does not stop the
    // script, which still closes Main.
    EXPECT_NE(at("error Main.Tools button Help cannot be pressed (disabled or not a button)"),
              static_cast<long>(journal.size()));
    kit::Reset();
}
