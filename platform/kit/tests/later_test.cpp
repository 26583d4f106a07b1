// The later families through the interaction script and the journal: file choosers, the new
// resource kinds (fonts, cursors, patterns, scripts), radio groups, the wall-clock main loop,
// posts from another thread, spin fields, charts, help windows, tracking, drag sources and the
// clipboard.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/later.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Fixture for the later families: each test starts from a reset kit and its own temporary
// directory, and loads resources by way of a real library file. Most tests then queue script
// lines, run them, and compare both the objects' state and the journal, so the journal is the
// record of what the kit did.
struct KitLater : ::testing::Test {
    std::string dir;
    void SetUp() override {
        kit::Reset();
        dir = os::MakeTempDirectory("kit_later");
        // The tests build paths as dir + "/name", so an empty dir would have them write at the
        // root of the file system.
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        // The timer test turns the wall clock on and does not turn it off itself. Doing it here
        // also covers a test that stops early at a failed assertion.
        kit::UseWallClock(false);
        kit::Reset();
    }
    // Turns script text into a library, writes that to a file under dir and loads the file, so the
    // parser, the writer and the loader all take part. A failed ASSERT leaves only this helper:
    // the calling test runs on without the module.
    void Load(const char* script, const char* file) {
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(script, library, error)) << error;
        std::string path = os::JoinPath(dir, file);
        ASSERT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(path.c_str()), 1) << kit::DiagnosticText();
    }
    // Compares whole lines for equality, so a prefix or a part of a line does not match. It says
    // nothing of where in the journal the line stands or how often.
    bool Journaled(const std::string& line) const {
        const auto& j = kit::Journal();
        return std::find(j.begin(), j.end(), line) != j.end();
    }
};

// ---- File choosers ------------------------------------------------------------------------------

TEST_F(KitLater, FileChoosersTakeTheScriptsAnswersAndNothingElse) {
    FSELW_TypeList* types = FSELW_InitTypeList();
    FSELW_AddType(types, "BF Files (*.BF)", "*.BF");
    // Each chooser call below takes the next "file" line: the first gets user.BF, the second the
    // cancel, the third plain.txt. The fourth finds the script used up and comes back as cancelled
    // instead of waiting.
    kit::SetScript("file " + dir + "/user.BF\nfile cancel\nfile plain.txt");
    char path[300] = "";
    ASSERT_EQ(FSELW_SelectFile("Save Business Functions As:", "*.BF", types, path, sizeof path), 1);
    EXPECT_EQ(std::string(path), dir + "/user.BF");
    EXPECT_EQ(std::string(FSELW_GetCurDir()), dir + "/");   // the chooser remembers where it ended
    EXPECT_EQ(FSELW_SelectFile("Import", "*.BF", types, path, sizeof path), 0);
    // The cancelled chooser left the directory alone, so plain.txt is still joined to the one
    // user.BF was chosen in. The returned string belongs to the caller, who frees it with
    // STR_Dispose.
    char* chosen = FSELW_ChooseFile("Choose a New File", "", nullptr);   // a bare name: in that directory
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(std::string(chosen), dir + "/plain.txt");
    STR_Dispose(chosen);
    EXPECT_EQ(FSELW_SelectFile("Nobody answers", "", types, path, sizeof path), 0);
    // A program puts back the directory it remembered; none goes back to the working directory.
    FSELW_SetCurDir("/tmp");
    // The directory is kept with a closing slash even when it was set without one.
    EXPECT_EQ(std::string(FSELW_GetCurDir()), "/tmp/");
    FSELW_SetCurDir(nullptr);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(FSELW_GetCurDir()), std::string(cwd) + "/");
    kit::SetScript("file " + std::string(400, 'x'));   // a path that does not fit is refused
    // The limit is the size argument, 10 here, and not the 300 bytes the array really has. The
    // refusal looks like a cancel to the caller: the result is 0.
    EXPECT_EQ(FSELW_SelectFile("Small", "", types, path, 10), 0);
    FSELW_DisposeTypeList(types);
    EXPECT_TRUE(Journaled("file \"Save Business Functions As:\" -> \"" + dir + "/user.BF\""));
    EXPECT_TRUE(Journaled("file \"Import\" cancelled"));
    EXPECT_TRUE(Journaled("file \"Nobody answers\" cancelled"));
}

// The chooser a person answers is a kit window: it lists the folder (folders first, files by the
// type patterns), opens a folder on a double click, takes a clicked file into its name, and
// answers with OK or Enter in the name; its close cancels.
TEST_F(KitLater, TheChooserWindowListsOpensFoldersAndAnswersAFile) {
    ASSERT_TRUE(os::MakeDirectories(dir + "/sub"));
    for (const char* file : {"a.ini", "b.txt", "sub/c.ini"}) ASSERT_TRUE(os::WriteWholeFile(dir + "/" + file, "x"));
    // Rows count from one. In dir the list is ../, sub/, a.ini, so the double click on row 2 opens
    // sub. There the list is ../, c.ini, so the same row 2 is now the file, and OK answers with
    // it. The dump has to come first, while dir itself is still listed.
    kit::SetScript("dump FileChooser\ndclick FileChooser.Files 2 1\nclick FileChooser.Files 2 1\npress FileChooser.OK");
    std::string path;
    // The pattern is in capitals and the files are in small letters: matching ignores case.
    // Folders are listed whatever the pattern says, while b.txt is left out.
    ASSERT_TRUE(kitcore::ChooseFileInWindow("Open", "", dir + "/", {"*.INI"}, &path));
    EXPECT_EQ(path, dir + "/sub/c.ini");
    std::string listed;
    for (const std::string& line : kit::Journal()) listed += line + "\n";
    EXPECT_NE(listed.find("[../] [sub/] [a.ini]\n"), std::string::npos) << listed;
    EXPECT_EQ(listed.find("b.txt"), std::string::npos) << listed;

    // No new.ini was ever written: the chooser also answers with a name that does not exist yet,
    // as saving needs.
    kit::SetScript("keys FileChooser \"new.ini\" {Enter}");
    ASSERT_TRUE(kitcore::ChooseFileInWindow("Save As", "", dir + "/", {}, &path));
    EXPECT_EQ(path, dir + "/new.ini");
    kit::SetScript("close FileChooser");
    // The proposed name is only a suggestion; closing the window does not turn it into an answer.
    EXPECT_FALSE(kitcore::ChooseFileInWindow("Save As", "proposed.ini", dir + "/", {}, &path));
    EXPECT_EQ(kit::Find("FileChooser"), nullptr);   // gone once answered
    EXPECT_FALSE(Journaled("error"));
}

// A chooser asked to open on a folder removed since it was last used opens on the nearest parent
// that still exists, lists it and draws it.
TEST_F(KitLater, TheChooserOpensOnTheNearestFolderThatStillExists) {
    ASSERT_TRUE(os::WriteWholeFile(dir + "/kept.ini", "x"));
    std::string picture = dir + "/chooser.png";
    kit::SetScript("snap FileChooser " + picture + "\ndump FileChooser\npress FileChooser.Cancel");
    std::string path;
    // Neither gone nor gone/deeper was ever made, so the chooser has to climb two levels to reach
    // dir. The result is false because the script ends with Cancel; the snap and the dump are
    // taken before that, while the window is still open.
    EXPECT_FALSE(kitcore::ChooseFileInWindow("Open", "", dir + "/gone/deeper/", {"*.ini"}, &path));
    EXPECT_TRUE(os::FileExists(picture));
    std::string listed;
    for (const std::string& line : kit::Journal()) listed += line + "\n";
    EXPECT_NE(listed.find("\"" + dir + "/\""), std::string::npos) << listed;
    EXPECT_NE(listed.find("[kept.ini]"), std::string::npos) << listed;

    EXPECT_FALSE(Journaled("error"));
}

TEST_F(KitLater, FileHelpersCheckBuildAndCopyWhole) {
    std::string a = os::JoinPath(dir, "a.txt");
    ASSERT_TRUE(os::WriteWholeFile(a, "hello"));
    char built[64];
    EXPECT_EQ(std::string(FNAME_Build(built, sizeof built, dir.c_str(), "b.txt")), os::JoinPath(dir, "b.txt"));
    char tiny[5];
    EXPECT_EQ(std::string(FNAME_Build(tiny, sizeof tiny, "/dir", "name")), "/dir");   // cut, terminated
    char accented[8];   // "/d/" and an "e" with its combining accent would need 9 bytes: the cut keeps the letter whole
    // Plain "/d/abe" with its terminator takes 7 bytes and would fit in the 8, but it would strip
    // the accent from its letter. The cut therefore goes back before the "e".
    EXPECT_EQ(std::string(FNAME_Build(accented, sizeof accented, "/d", "abe\u0301")), "/d/ab");
    EXPECT_EQ(FMGR_Exists(a.c_str()), 1);
    EXPECT_EQ(FMGR_IsFile(a.c_str()), 1);
    EXPECT_EQ(FMGR_IsFile(dir.c_str()), 0);
    // The destination is still the path of b.txt that FNAME_Build left in built above.
    EXPECT_EQ(FMGR_Copy(a.c_str(), built), 1);
    std::string copied;
    ASSERT_TRUE(os::ReadWholeFile(built, copied));
    EXPECT_EQ(copied, "hello");
    EXPECT_EQ(FMGR_Copy(os::JoinPath(dir, "missing").c_str(), built), 0);
}

// ---- Resource kinds -----------------------------------------------------------------------------

const char* const kKinds = R"(module APPL
font KEYFONT { size = 013 face = "Mono" }
object DATAFONT : Font { size = 11 }
cursor CustHorzResize { file = "hsplit.cur" hotx = 8 hoty = 8 }
pattern Frame { index = 16 thickness = 3 }
colour Blue { rgb = (0, 0, 255) }
script OnOK { object = "OK" event = 150 text = "note script ran\nnote second line" }
script Quiet { object = "Other" event = 150 handled = 0 text = "note quiet" }
window Form {
    title = "Form" width = 0100
    Panel Body {
        RadioButton PAY_1 { group = "PAY" checked = 1 }
        RadioButton PAY_2 { group = "PAY" }
        RadioButton SHIP_1 { group = "SHIP" checked = 1 }
        RadioButton SHIP_2 { group = "SHIP" }
        Button OK { text = "OK" }
        Button Other { text = "Other" }
    }
}
)";

// Checks each new kind through its own getters, then the links between kinds: pointers and fonts
// set on objects, and scripts bound to an object's name and event. Shared handles such as keyFont
// are used up to the unloading of the module and not after it.
TEST_F(KitLater, FontsCursorsPatternsAndScriptsAreResourceKinds) {
    Load(kKinds, "APPL.dat");
    void* keyFont = RES_GetHandle("APPL", "KEYFONT");
    ASSERT_NE(keyFont, nullptr);
    EXPECT_EQ(RES_GetClass(keyFont), FONT_Class());
    EXPECT_EQ(FONT_GetSize(keyFont), 13);               // "013" is decimal
    EXPECT_STREQ(RES_GetAttr(keyFont, "face"), "Mono");
    EXPECT_EQ(FONT_GetSize(RES_Get("APPL", "DATAFONT")), 11);   // the window builder's way still works
    EXPECT_EQ(RES_Exists("APPL", "KEYFONT", FONT_Class()), 1);
    EXPECT_EQ(RES_Exists("APPL", "CustHorzResize", CUR_Class()), 1);
    EXPECT_EQ(RES_GetHandle("APPL", "KEYFONT"), keyFont);    // shared: the same each time
    RES_Release(keyFont);                                    // does nothing to a shared handle
    EXPECT_EQ(RES_GetHandle("APPL", "KEYFONT"), keyFont);
    void* pattern = PAT_FromRes("APPL", "Frame");
    EXPECT_EQ(PAT_GetIndex(pattern), 16);
    EXPECT_EQ(PAT_GetThickness(pattern), 3);
    EXPECT_EQ(PAT_GetThickness(PAT_GetStock1191()), 1);
    EXPECT_EQ(RES_GetHandle("APPL", "Nope"), nullptr);

    void* window = WIN_Load("APPL", "Form");
    ASSERT_NE(window, nullptr);
    VOBJ_Rect r{};
    VOBJ_GetRect(window, &r);
    // The script says width = 0100, which is 100; read as octal it would be 64.
    EXPECT_EQ(r.right - r.left, 100);
    void* cursor = RES_GetHandle("APPL", "CustHorzResize");
    VOBJ_SetPointer(window, cursor);
    EXPECT_EQ(VOBJ_GetPointer(window), cursor);
    // An object has either a pointer resource or a stock pointer: setting the stock one clears the
    // resource set above, so VOBJ_GetPointer goes back to null.
    VOBJ_SetStockPointer(window, 11);
    EXPECT_EQ(VOBJ_GetPointer(window), nullptr);
    EXPECT_EQ(VOBJ_GetStockPointer(window), 11);
    void* ok = PANEL_FindObject(window, "OK");
    VOBJ_SetFont(ok, keyFont);
    EXPECT_EQ(VOBJ_GetFont(ok), keyFont);
    // The object measures text with the font just given to it, so the width agrees with a direct
    // measurement at size 13, the size of KEYFONT.
    EXPECT_EQ(VOBJ_TextWidth(ok, "ab"), FONT_TextWidth("ab", 13));

    // A script resource runs for the object of its name and event; "handled = 0" runs but
    // lets the caller go on.
    EXPECT_EQ(RES_RunScript(ok, KEV_PRESS), 1);
    // The result 0 has two causes: here a script ran but has handled = 0, while on the next line
    // no script is bound to the event at all. Only the journal tells them apart, which is why
    // "note quiet" is looked for below.
    EXPECT_EQ(RES_RunScript(PANEL_FindObject(window, "Other"), KEV_PRESS), 0);
    EXPECT_EQ(RES_RunScript(ok, KEV_CREATE), 0);
    EXPECT_TRUE(Journaled("script APPL.OnOK 150"));
    EXPECT_TRUE(Journaled("note script ran"));
    EXPECT_TRUE(Journaled("note second line"));
    EXPECT_TRUE(Journaled("note quiet"));
    RES_Destroy(window);
    RES_UnloadModule("APPL");
    // The first OK button went with its window, so a new one is given the same name. With the name
    // and the event of OnOK both matching, a result of 0 shows that the script itself is no longer
    // there.
    void* orphan = CLASS_NewObject(BUT_ClassB());
    RES_SetName(orphan, "OK");
    EXPECT_EQ(RES_RunScript(orphan, KEV_PRESS), 0);   // gone with its module
    RES_Release(orphan);
}

TEST_F(KitLater, RadioButtonsAreExclusiveWithinTheirGroupOnly) {
    Load(kKinds, "APPL.dat");
    void* window = WIN_Load("APPL", "Form");
    WIN_Init(window);
    WIN_Show(window);
    // PAY_1 and SHIP_1 start checked. PAY_2 turns PAY_1 off, SHIP_2 turns SHIP_1 off, and SHIP_1
    // then takes its group back. All four buttons share one parent, so the group attribute alone
    // keeps the two sets apart.
    kit::SetScript("press Form.PAY_2\npress Form.SHIP_2\npress Form.SHIP_1");
    kit::RunScript();
    EXPECT_EQ(BUT_IsOn(PANEL_FindObject(window, "PAY_1")), 0);
    EXPECT_EQ(BUT_IsOn(PANEL_FindObject(window, "PAY_2")), 1);   // the other group left it on
    EXPECT_EQ(BUT_IsOn(PANEL_FindObject(window, "SHIP_1")), 1);
    EXPECT_EQ(BUT_IsOn(PANEL_FindObject(window, "SHIP_2")), 0);
    WIN_Close(window);
}

TEST_F(KitLater, NumbersAreDecimalUnlessWrittenInHex) {
    struct Case {
        const char* text;
        bool ok;
        int64_t value;
    };
    // A leading zero changes nothing: 010 is ten, and 08, which is no octal number, is eight. Hex
    // needs the 0x or 0X prefix and at least one digit after it. A bad number such as 09x or a
    // bare 0x makes the whole script fail to parse.
    const Case cases[] = {{"010", true, 10}, {"08", true, 8}, {"-007", true, -7}, {"0x10", true, 16},
                          {"0X1f", true, 31}, {"0", true, 0},  {"09x", false, 0}, {"0x", false, 0}};
    for (const Case& c : cases) {
        kitres::Library library;
        std::string error;
        bool ok = kitres::ParseScript(std::string("module M\nwindow W { width = ") + c.text + " }", library, error);
        EXPECT_EQ(ok, c.ok) << c.text << ": " << error;
        if (ok) {
            EXPECT_EQ(library.resources[0].Attr("width")->number, c.value) << c.text;
        }
    }
}

// The path is text to library, library to bytes and back, then library to text and back. Comparing
// the first with the third shows a loss in the binary form or in the script writer alike. A new
// resource kind added to kKinds is covered by this test as well.
TEST_F(KitLater, NewKindsRoundTripThroughLibraryAndScript) {
    kitres::Library first, second, third;
    std::string error;
    ASSERT_TRUE(kitres::ParseScript(kKinds, first, error)) << error;
    ASSERT_TRUE(kitres::ReadLibrary(kitres::WriteLibrary(first), second, error)) << error;
    ASSERT_TRUE(kitres::ParseScript(kitres::WriteScript(second), third, error)) << error;
    EXPECT_TRUE(kitres::EqualContent(first, third));
}

// ---- Main loop and threads ------------------------------------------------------------------------

int g_ticks = 0;

// Starts its own timer again on the first and second tick and quits the loop on the third, so the
// count ends at exactly 3.
void LaterTick(void*) {
    if (++g_ticks < 3)
        EVT_StartTimer(LaterTick, nullptr, 20);
    else
        EVT_Quit();
}

TEST_F(KitLater, TimerProgramRunsUnderTheWallClockUntilItQuitsItself) {
    kit::UseWallClock(true);
    g_ticks = 0;
    EVT_StartTimer(LaterTick, nullptr, 20);
    auto start = std::chrono::steady_clock::now();
    EVT_MainLoop();   // no script: the loop waits for the timers instead of returning
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(g_ticks, 3);
    // Three waits of 20 ms one after the other make 60 ms; the bound of 55 leaves some room for
    // rounding. There is no upper bound, since a busy machine may take longer.
    EXPECT_GE(elapsed.count(), 55);
    // The loop was ended by EVT_Quit, which does not leave this line. It has to be checked before
    // the second loop below, which does write it.
    EXPECT_FALSE(Journaled("main loop ended: no more input"));

    // Without timers, posts or script there is nothing to wait for: the loop ends.
    EVT_MainLoop();
    EXPECT_TRUE(Journaled("main loop ended: no more input"));
}

struct Received {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
};
// Has no lock: the entries are added in Receive, which is meant to run on the GUI thread only. The
// test checks this through the recorded thread ids. Tests that use it clear it first.
Received g_received;

// The pointer carries a small number and points at nothing, so there is nothing to free and
// nothing that must outlive the post.
void Receive(void* argument) {
    g_received.order.push_back(static_cast<int>(reinterpret_cast<intptr_t>(argument)));
    g_received.threads.push_back(std::this_thread::get_id());
}

int g_laterEvents = 0;
// Counts the first user event and quits the main loop on the second, which lets the worker thread
// end the loop with its last post.
int CountEvents(void* object, int event) {
    if (event == KEV_USER + 1) ++g_laterEvents;
    if (event == KEV_USER + 2) EVT_Quit();
    return RES_DefNfy(object, event);
}

TEST_F(KitLater, PostsFromAnotherThreadArriveInOrderOnTheGuiThread) {
    g_received = Received();
    g_laterEvents = 0;
    void* target = CLASS_NewObject(RES_Class());
    RES_SetNfy(target, CountEvents);
    void* gone = CLASS_NewObject(RES_Class());
    const int kCount = 500;
    // Must come before the thread starts: with posting closed and nothing queued yet, the main
    // loop could find nothing to wait for and end before the first post arrives.
    EVT_OpenPosting();
    std::thread worker([&] {
        for (int i = 0; i < kCount; ++i) {
            EVT_PostToGui(Receive, reinterpret_cast<void*>(static_cast<intptr_t>(i)));
            if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // True for i = 0, 100, 200, 300 and 400: five notifications, the kCount / 100 expected
            // below.
            if (i % 100 == 0) EVT_PostNfyToGui(target, KEV_USER + 1, nullptr);
        }
        EVT_PostNfyToGui(gone, KEV_USER + 1, nullptr);   // destroyed before delivery: dropped
        EVT_PostNfyToGui(target, KEV_USER + 2, nullptr);
        EVT_ClosePosting();
    });
    // The worker may post to this object before or after the release. Either way delivery waits
    // for the main loop, which starts only after this line, so the object is gone by then.
    RES_Release(gone);
    EVT_MainLoop();   // waits for the posts while posting is open; the last one quits
    // The worker refers to the locals of this test, so it must have finished before they go and
    // before target is released.
    worker.join();
    ASSERT_EQ(static_cast<int>(g_received.order.size()), kCount);
    for (int i = 0; i < kCount; ++i) ASSERT_EQ(g_received.order[static_cast<size_t>(i)], i);
    for (auto id : g_received.threads) ASSERT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(g_laterEvents, kCount / 100);
    RES_Release(target);
}

TEST_F(KitLater, LongLoopsDispatchOneTurnAtATime) {
    g_received = Received();
    void* target = CLASS_NewObject(RES_Class());
    EXPECT_EQ(EVT_IsPending(), 0);
    // With nothing queued, a dispatch returns 0 at once and does not wait.
    EXPECT_EQ(EVT_DispatchOne(), 0);
    WIN_PostNfy(target, KEV_USER + 5);
    EVT_PostToGui(Receive, reinterpret_cast<void*>(7));
    EXPECT_EQ(EVT_IsPending(), 1);
    EXPECT_EQ(EVT_DispatchOne(), 1);   // the queued event
    EXPECT_EQ(EVT_IsPending(), 1);
    EVT_Yield();                       // and everything else that waits
    EXPECT_EQ(EVT_IsPending(), 0);
    EXPECT_EQ(g_received.order, std::vector<int>{7});
    RES_Release(target);

    void* colour = CLR_New(200, 100, 0);
    CLR_RGB shades[3];
    CLR_DeriveShades(colour, shades);
    // The first shade is lighter than the colour and the other two are darker. Red 200 becomes
    // 227, half of the way to 255 rounded down; green 100 falls to 87 in the second and red 200 to
    // 150 in the third.
    EXPECT_EQ(shades[0].red, 227);
    EXPECT_EQ(shades[1].green, 87);
    EXPECT_EQ(shades[2].red, 150);
    RES_Release(colour);
}

// ---- Spin fields, charts, help windows ------------------------------------------------------------

int g_spinEvents = 0;
// A typed number is only entered until the program commits it: on KEV_SCROLL this takes the
// entered value and sets it as the field's own. Without that step SPIN_GetValue2 would not be
// shown to follow the typing.
int SpinProc(void* spin, int event) {
    if (event == KEV_SCROLL) SPIN_SetValue(spin, SPIN_GetEntered(spin));
    if (event == KEV_PRESS || event == KEV_SCROLL) ++g_spinEvents;
    return SPIN_DefNfy(spin, event);
}

TEST_F(KitLater, SpinFieldsKeepTheirNumberWithinBoundsAndCommitOnArrowsAndTyping) {
    Load("module D\nwindow Date { Panel P { SpinField Day { low = 1 high = 31 } } }", "D.dat");
    void* window = WIN_Load("D", "Date");
    void* day = PANEL_FindObject(window, "Day");
    RES_SetNfy(day, SpinProc);
    WIN_Init(window);
    WIN_Show(window);
    SPIN_SetValue(day, 31);
    SPIN_SetLimit(day, 31);
    EXPECT_EQ(SPIN_GetValue2(day), 31);
    kit::SetScript("spin Date.Day up\nspin Date.Day down\nspin Date.Day 40\nspin Date.Day 7\nspin Date.Day x\ndump Date");
    kit::RunScript();
    // One event for each of the four well-formed lines, up, down, 40 and 7. The "x" is refused
    // with an error in the journal and reaches no handler, so the field keeps the 7.
    EXPECT_EQ(g_spinEvents, 4);
    EXPECT_EQ(SPIN_GetValue2(day), 7);
    EXPECT_STREQ(TED_GetText(day), "7");
    EXPECT_TRUE(Journaled("  Date.P.Day SpinField 7 committed=7"));
    EXPECT_TRUE(Journaled("error spin needs up, down or a number: spin Date.Day x"));
    SPIN_SetValue(day, 0);   // below the bounds
    // A value below low = 1 is raised to it, not refused.
    EXPECT_EQ(SPIN_GetValue(day), 1);
    WIN_Close(window);
}

TEST_F(KitLater, ChartsDrawTheirDataIntoTheJournal) {
    void* chart = CLASS_NewObject(CHART_Class());
    RES_SetName(chart, "Sales");
    EXPECT_EQ(CHART_GetMode(chart), 0);
    double values[6] = {1, 2.5, -3, 4, 5, 6};
    CHART_SetNRows(chart, 2);
    CHART_SetNCols(chart, 3);
    // The third member is the size of one element in bytes, 8 for a double. The values lie row by
    // row: the first three are row 1, the next three row 2.
    CHART_Data data{values, 0, 8, 0, 7};
    CHART_SetData(chart, &data);
    CHART_SetLabel(chart, "Q1");
    CHART_SetColLabel(chart, 1, "Jan");
    CHART_SetType(chart, 1);
    CHART_SetStyle(chart, 2);
    EXPECT_EQ(CHART_GetMode(chart), 1);
    CHART_Format format{};
    CHART_GetFormat(chart, &format);
    EXPECT_EQ(format.type, 1);
    format.scale = 100;
    // The format was read first and only its scale changed, so writing it back keeps type 1 and
    // style 2, as the journaled line shows.
    CHART_SetFormat(chart, &format);
    // The chart keeps the pointer and not a copy: the 9 shows up in the next drawing without
    // another CHART_SetData. The array must therefore live as long as the chart may draw.
    values[0] = 9;   // read when drawn
    CHART_Redraw(chart);
    EXPECT_TRUE(Journaled("chart Sales \"Q1\" type 1 style 2 2x3 [9,2.5,-3] [4,5,6]"));
    // Labelled rows follow the values, an unlabelled one as "".
    CHART_SetRowLabel(chart, 2, "South");
    // Rows and columns count from one. A label never set reads as an empty string, not as null.
    EXPECT_STREQ(CHART_GetRowLabel(chart, 1), "");
    CHART_Redraw(chart);
    EXPECT_TRUE(Journaled("chart Sales \"Q1\" type 1 style 2 2x3 [9,2.5,-3] [4,5,6] rows \"\",\"South\""));
    EXPECT_STREQ(CHART_GetColLabel(chart, 1), "Jan");
    EXPECT_STREQ(CHART_GetColLabel(chart, 2), "");
    CHART_Data floats{values, 0, 4, 0, 7};
    CHART_SetData(chart, &floats);   // refused: the kit reads doubles
    EXPECT_TRUE(Journaled("error chart Sales: element size 4 is not supported"));
    RES_Release(chart);
}

TEST_F(KitLater, HelpWindowsShowTopicsOfTheirFile) {
    std::string file = os::JoinPath(dir, "APP.HLP");
    ASSERT_TRUE(os::WriteWholeFile(file, "[Contents]\nWelcome\n[ACCTNO]\nThe account number.\nSecond line.\n"));
    void* help = HELPW_Create();
    // Creating the window may already have initialised it, so this is asked first to keep the
    // initialisation from running twice.
    if (!RES_IsInitialized(help)) RES_Init(help);
    void* part2 = HELPW_GetPart(help, 2);
    ASSERT_NE(part2, nullptr);
    EXPECT_NE(RES_GetParent(part2), nullptr);   // inside its container
    EXPECT_EQ(HELPW_GetOptPart(help), nullptr);
    EXPECT_EQ(HELPW_SetFile(help, os::JoinPath(dir, "missing.HLP").c_str()), 0);
    ASSERT_EQ(HELPW_SetFile(help, file.c_str()), 1);
    // Topics are numbered from zero in file order, so Contents is 0 and ACCTNO is 1. Names match
    // without regard to case, and -1 means no such topic, since 0 is a real one.
    EXPECT_EQ(HELPW_FindTopic(help, "acctno"), 1);
    EXPECT_EQ(HELPW_FindTopic(help, "NOPE"), -1);
    EXPECT_EQ(HELPW_ShowTopic(help, 1), 1);
    EXPECT_STREQ(TED_GetText(HELPW_GetPart(help, 7)), "The account number.\nSecond line.");
    EXPECT_EQ(HELPW_Show(help), 1);
    EXPECT_EQ(WIN_IsVisible(help), 1);
    EXPECT_TRUE(Journaled("help APP.HLP \"ACCTNO\""));
    // A person reads on with the buttons: the previous topic, Back, the index, a found keyword.
    ASSERT_TRUE(kit::Press("HelpWindow.Tools.Prev"));
    EXPECT_STREQ(TED_GetText(HELPW_GetPart(help, 7)), "Welcome");
    ASSERT_TRUE(kit::Press("HelpWindow.Tools.Back"));
    EXPECT_STREQ(TED_GetText(HELPW_GetPart(help, 7)), "The account number.\nSecond line.");
    ASSERT_TRUE(kit::Press("HelpWindow.Tools.Index"));
    EXPECT_STREQ(TED_GetText(HELPW_GetPart(help, 7)), "Contents\nACCTNO");
    ASSERT_TRUE(kit::Type("HelpWindow.Bottom.Search", "contents"));
    ASSERT_TRUE(kit::RunCommand("enter HelpWindow.Bottom.Search"));
    EXPECT_STREQ(TED_GetText(HELPW_GetPart(help, 7)), "Welcome");
    EXPECT_EQ(VOBJ_IsEditable(HELPW_GetPart(help, 7)), 0);   // the text is read, not typed into
    ASSERT_TRUE(kit::Press("HelpWindow.Bottom.Close"));
    // Close only hides the window; the object lives on until HELPW_Dispose at the end.
    EXPECT_EQ(WIN_IsVisible(help), 0);
    // An unknown part number raises an error instead of returning null. The error arrives as an
    // exception, and ERR_Catched must confirm that it is meant for this frame, which is why the
    // frame is set up before the call.
    TryFrame frame("test");
    try {
        HELPW_GetPart(help, 10);
        ADD_FAILURE() << "part 10 exists";
    } catch (const os::NonLocalJump& jump) {
        ASSERT_TRUE(ERR_Catched(&frame, jump));
    }
    HELPW_Dispose(help);
}

int g_drawn = 0;
// The default handling runs first, and the palette's state is read after it. Each drawn cell adds
// its index plus one, so cell 0 counts too and the sum shows which cells were drawn. A double
// click ends the modal run with the chosen cell plus 100.
int PaletteProc(void* palette, int event) {
    int result = PAL_DefNfy(palette, event);
    if (event == PAL_EV_DRAW_CELL) g_drawn += 1 + PAL_GetDrawCell(palette);
    if (event == PAL_EV_DOUBLE_CLICK) WIN_EndModal(VOBJ_GetWindow(palette), PAL_GetChosen(palette) + 100);
    return result;
}

TEST_F(KitLater, PaletteCellsAreChosenDrawnAndDoubleClicked) {
    Load("module PTWIN\nwindow Win1 { Palette Cells { } Button OK { } Button Cancel { } }", "PTWIN.dat");
    void* window = WIN_Load("PTWIN", "Win1");
    void* palette = RES_GetChild(window, 0);
    ASSERT_EQ(RES_GetClass(palette), PAL_Class());
    RES_SetNfy(palette, PaletteProc);
    WIN_Init(window);
    DynArray* cells = ARR_New();
    void* pictures[3];
    for (void*& picture : pictures) {
        picture = CLASS_NewObject(IMG_Class());
        ARR_Set(cells, ARR_Append(cells, 4), picture);
    }
    PAL_SetCellList(palette, cells);
    PAL_SetCellSize(palette, 22, 22);
    EXPECT_EQ(PAL_GetChosen(palette), -1);
    EXPECT_EQ(PAL_GetChosenObject(palette), nullptr);
    kit::SetScript("palette Win1.Cells 5\npalette Win1.Cells 2\npalette Win1.Cells 1 double");
    // Cell 5 does not exist, as there are three, and the script goes on past the error. Cell 2 is
    // chosen without ending anything; the double click on cell 1 then ends the run with 1 + 100.
    EXPECT_EQ(WIN_RunModal(window), 101);
    EXPECT_EQ(PAL_GetChosenObject(palette), pictures[1]);
    EXPECT_TRUE(Journaled("error no cell 5 in Win1.Cells"));
    // Drawing during the modal run may have counted already, so the sum starts afresh for the one
    // redraw below.
    g_drawn = 0;
    RES_Notify(palette, KEV_REDRAW);
    EXPECT_EQ(g_drawn, 1 + 2 + 3);   // one 210 per cell
    int w = 0, h = 0;
    PAL_GetCellSize(palette, &w, &h);
    EXPECT_EQ(w, 22);
    WIN_Close(window);
    // The test made the pictures and the list, so it gives them back itself, and only after
    // closing the window whose palette uses them.
    for (void* picture : pictures) RES_Release(picture);
    ARR_Dispose(cells);
}

// ---- Mouse, drags, clipboard, print areas ---------------------------------------------------------

std::vector<std::string> g_laterTrace;

// Follows the mouse in a loop of its own inside the mouse-down event. EVT_TrackMouse returns true
// for each move and false on the release, having filled in p that time too, so the line after the
// loop reports the release position. EVT_BeginTrack and EVT_EndTrack belong together.
int Splitter(void* bar, int event) {
    if (event == KEV_MOUSE_DOWN) {
        EVT_BeginTrack(bar);
        EVT_SetMouseMode(0);
        VOBJ_Point p{};
        while (EVT_TrackMouse(&p)) g_laterTrace.push_back("move " + std::to_string(p.x));
        g_laterTrace.push_back("up " + std::to_string(p.x));
        EVT_EndTrack();
    }
    return VOBJ_DefNfy(bar, event);
}

// DND_BeginDrag returns at once and leaves the drag under way; a later drop finishes it.
int StartDrag(void* source, int event) {
    if (event == KEV_MOUSE_DOWN) DND_BeginDrag(source, "Drag to Toolbar", source);
    return VOBJ_DefNfy(source, event);
}

// A drag is accepted unless the target says otherwise, so only the refusal calls DND_Accept, with
// 0. KEV_DROP follows only after an accepted KEV_DRAG_OVER, which is why "dropped" in the trace
// proves the acceptance.
int Target(void* target, int event) {
    if (event == KEV_DRAG_OVER) {
        DND_Drag* drag = DND_GetDrag();
        g_laterTrace.push_back(std::string("over ") + (drag ? drag->type : "none"));
        if (!drag || std::strcmp(drag->type, "Drag to Toolbar") != 0) DND_Accept(target, 0);
    }
    if (event == KEV_DROP) g_laterTrace.push_back("dropped");
    return VOBJ_DefNfy(target, event);
}

TEST_F(KitLater, TrackingFollowsScriptedMovesAndProgramDragsAreDropped) {
    Load("module M\nwindow W { Panel P { x = 10 y = 20 width = 200 height = 100\n"
         "Label Bar { x = 5 y = 5 width = 4 height = 80 } Label Src { x = 50 y = 5 width = 20 height = 20 }\n"
         "Panel Dst { x = 100 y = 5 width = 50 height = 50 } } }",
         "M.dat");
    void* window = WIN_Load("M", "W");
    RES_SetNfy(PANEL_FindObject(window, "Bar"), Splitter);
    RES_SetNfy(PANEL_FindObject(window, "Src"), StartDrag);
    void* dst = PANEL_FindObject(window, "Dst");
    RES_SetNfy(dst, Target);
    DND_EnableDrop(dst);
    WIN_Init(window);
    WIN_Show(window);
    g_laterTrace.clear();
    // The track and release lines stand before the click because the click on Bar enters the
    // tracking loop, which uses up the moves queued by then. The first drop ends the drag that Src
    // began, so the second finds none.
    kit::SetScript("track 30 1\ntrack 45 1\nrelease 50 1\nclick W.Bar\nclick W.Src\ndrop W.Dst\ndrop W.Dst");
    kit::RunScript();
    EXPECT_EQ(g_laterTrace, (std::vector<std::string>{"move 30", "move 45", "up 50", "over Drag to Toolbar", "dropped"}));
    EXPECT_TRUE(Journaled("drag Src \"Drag to Toolbar\""));
    EXPECT_TRUE(Journaled("drop Src on Dst"));
    EXPECT_TRUE(Journaled("error no drag under way for: drop W.Dst"));
    DND_BeginDrag(dst, "Any", nullptr);
    // P never had DND_EnableDrop called on it, and that alone refuses the drop, whatever the type.
    EXPECT_EQ(DND_DropOn(PANEL_FindObject(window, "P"), 0, 0), 0);
    EXPECT_TRUE(Journaled("drop Dst on P refused (not a drop target)"));
    DND_BeginDrag(window, "Other", nullptr);
    EXPECT_EQ(DND_DropOn(dst, 0, 0), 0);                // the target refuses this type
    EXPECT_EQ(DND_GetDrag(), nullptr);                  // the drag ended anyway
    EXPECT_TRUE(Journaled("drop W on Dst refused"));

    // Positions: the part of the window at a point, and a position seen from another object.
    VOBJ_Point at{10 + 100 + 3, 20 + 5 + 3};
    EXPECT_EQ(WIN_GetPartAt(window, &at), dst);
    EVT_SetMousePos(dst, 3, 3);
    EXPECT_EQ(MOUSE_GetObject(), dst);
    VOBJ_Point p{};
    // The mouse was put at (3, 3) inside Dst, which lies at (100, 5) in P, so seen from P it is at
    // (103, 8).
    VOBJ_GetMousePos(PANEL_FindObject(window, "P"), &p);
    EXPECT_EQ(p.x, 103);
    EXPECT_EQ(p.y, 8);
    VOBJ_Rect r{0, 0, 10, 10};
    // The corner of Dst comes out with the offsets of its parents added: 10 + 100 = 110 across and
    // 20 + 5 = 25 down.
    WIN_MapRect(dst, nullptr, &r);
    EXPECT_EQ(r.left, 110);
    EXPECT_EQ(r.top, 25);
    WIN_Close(window);
}

TEST_F(KitLater, DroppingTheProgramsDragIsRefusedWhenTheTargetSaysSo) {
    void* target = CLASS_NewObject(PANEL_Class());
    RES_SetName(target, "Tray");
    RES_SetNfy(target, Target);
    DND_EnableDrop(target);
    g_laterTrace.clear();
    // A drag may have no source object; the journal then names it "?". The target is still asked,
    // and since it refuses the type, the trace holds no "dropped".
    DND_BeginDrag(nullptr, "Files", nullptr);
    EXPECT_EQ(DND_DropOn(target, 0, 0), 0);
    EXPECT_EQ(g_laterTrace, std::vector<std::string>{"over Files"});
    EXPECT_TRUE(Journaled("drop ? on Tray refused"));
    RES_Release(target);
}

TEST_F(KitLater, ClipboardIsSharedWithTextEditors) {
    void* field = CLASS_NewObject(TED_Class());
    TED_SetText(field, "hello world");
    // The end of the selection is not part of it: 0 to 5 takes the five letters of "hello".
    TED_SetSel(field, 0, 5);
    TED_Copy(field);
    EXPECT_STREQ(CLIP_GetText(), "hello");
    CLIP_PutText("pasted ");
    TED_SetCursor(field, 0);
    TED_Paste(field);
    // Asks only whether the text begins with what was pasted; what follows it is left open.
    EXPECT_EQ(std::string(TED_GetText(field)).rfind("pasted ", 0), 0u);
    CLIP_PutText(nullptr);
    // Putting null empties the clipboard, and an empty clipboard reads as "" and not as null.
    EXPECT_STREQ(CLIP_GetText(), "");
    RES_Release(field);

    void* window = WIN_Create("Print");
    VOBJ_Rect frame{30, 40, 230, 140};
    VOBJ_SetRect(window, &frame);
    VOBJ_Rect area{};
    WIN_GetPrintArea(window, &area);
    // The print area has the size of the window moved to the origin: 230 - 30 = 200 wide and 140 -
    // 40 = 100 high.
    EXPECT_EQ(area.right, 200);
    EXPECT_EQ(area.bottom, 100);
    EXPECT_EQ(area.left, 0);
    RES_Destroy(window);
}

}  // namespace
