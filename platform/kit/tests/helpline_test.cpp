// Help lines, captions, the reset of a window's state and the script's "point" command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

namespace {

// Checks how help lines, captions and pointer events behave on a window, and where the script
// parser puts definitions written in parentheses. The first two tests load the same small window
// through S_LoadWindow and read results back from getters or the journal. Watcher appends to this
// vector, which outlives a test, so it is cleared just before the commands being measured. The
// definitions test opens no window: it compares the script written back from the parsed library,
// or the error text.
std::vector<std::string> g_helpSeen;

// Ends every journal line with a newline, so one find searches the whole journal and a failed
// check can print it.
std::string S_Journal() {
    std::string all;
    for (const std::string& line : kit::Journal()) all += line + "\n";
    return all;
}

int Watcher(void* object, int event) {
    // 102 reports the pointer coming onto an object and 103 its leaving. The event is recorded
    // first and still gets its default handling.
    if (event == 102 || event == 103) g_helpSeen.push_back(std::string(RES_GetName(object)) + " " + std::to_string(event));
    return VOBJ_DefNfy(object, event);
}

// Takes the route of a real resource: script text, library bytes, a file, then the loaded window.
// The checks are EXPECT because gtest's ASSERT needs a function returning void, so a failed step
// is reported and the later ones still run.
void* S_LoadWindow() {
    std::string dir = os::MakeTempDirectory("kit_help");
    kitres::Library library;
    std::string error;
    EXPECT_TRUE(kitres::ParseScript("module H\nwindow W { TextEdit A { caption = \"First\" } TextEdit B { } }", library, error))
        << error;
    std::string path = os::JoinPath(dir, "H.dat");
    EXPECT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(library)));
    EXPECT_EQ(RES_LoadFile(path.c_str()), 1);
    void* window = WIN_Load("H", "W");
    WIN_Init(window);
    WIN_Show(window);
    return window;
}

TEST(KitHelpLine, HelpLinesAreKeptAndJournaledAndCaptionsReadTheResource) {
    kit::Reset();
    void* window = S_LoadWindow();
    EXPECT_STREQ(WIN_GetHelpLine(window), "");
    WIN_SetHelpLine(window, "Press \"Build\"");
    EXPECT_STREQ(WIN_GetHelpLine(window), "Press \"Build\"");
    // The journal escapes the quotes inside the text: once C++ has read this literal, the line
    // sought is help line W "Press \"Build\"".
    EXPECT_NE(S_Journal().find("help line W \"Press \\\"Build\\\"\""), std::string::npos) << S_Journal();
    void* a = PANEL_FindObject(window, "A");
    void* b = PANEL_FindObject(window, "B");
    EXPECT_STREQ(TED_GetCaption(a), "First");
    EXPECT_STREQ(TED_GetCaption(b), "");
    TED_SetCaption(b, "Document Code");
    EXPECT_STREQ(TED_GetCaption(b), "Document Code");
    WIN_Close(window);
}

TEST(KitHelpLine, PointLeavesTheOldObjectAndEntersTheNewOneAndResetForgetsIt) {
    kit::Reset();
    void* window = S_LoadWindow();
    RES_SetNfy(PANEL_FindObject(window, "A"), Watcher);
    RES_SetNfy(PANEL_FindObject(window, "B"), Watcher);
    g_helpSeen.clear();
    kit::RunCommand("point W.A");
    kit::RunCommand("point W.B");
    kit::RunCommand("point W.B");
    // Pointing at B a second time enters it again but leaves nothing, hence two B 102 and no B
    // 103.
    EXPECT_EQ(g_helpSeen, (std::vector<std::string>{"A 102", "A 103", "B 102", "B 102"}));
    // Gives the reset a capture and a stock pointer to undo; the capture is read back right after
    // it.
    MSW_SetCapture(window);
    VOBJ_SetStockPointer(window, 3);
    WIN_ResetState(window);
    EXPECT_EQ(MSW_GetCapture(), nullptr);
    g_helpSeen.clear();
    kit::RunCommand("point W.A");   // the reset forgot B: nothing leaves
    EXPECT_EQ(g_helpSeen, (std::vector<std::string>{"A 102"}));
    WIN_Close(window);
    kit::RunCommand("point W.A");   // the window is gone: an error line, no call on a freed object
    EXPECT_NE(S_Journal().find("error no object W.A"), std::string::npos) << S_Journal();
}

// A definition in parentheses is put where its full name says; "name: value" is an attribute.
TEST(KitDefinitions, DefinitionsArePlacedByTheirFullNamesOrRefused) {
    kitres::Library library;
    std::string error;
    // F goes into panel P of window W of module D, as its name spells out. The second name is
    // written d.w.p.L, so the path is matched whatever its case, while L keeps its own.
    ASSERT_TRUE(kitres::ParseScript("module D\nwindow W { Panel P { AltViews: \"x\" }\n"
                                    "(TextEdit\n\"D.W.P.F\" { caption = \"a (b)\" })\n}\n"
                                    "(ListBox \"d.w.p.L\" { rows = 2 })\n",
                                    library, error)) << error;
    std::string script = kitres::WriteScript(library);
    // The text written back shows the colon form turned into "=", F before L as they were defined,
    // and the parentheses inside the quoted caption taken as plain text.
    EXPECT_NE(script.find("Panel P {\n        AltViews = \"x\"\n        TextEdit F {\n            caption = \"a (b)\"\n"
                          "        }\n        ListBox L {"), std::string::npos) << script;
    for (const char* bad : {"module D\nwindow W { }\n(TextEdit \"D.W.Q.F\" { })\n",   // no such panel
                            "module D\nwindow W { }\n(TextEdit \"E.W.F\" { })\n",     // another module
                            "module D\nwindow W { TextEdit F { } }\n(TextEdit \"D.W.F\" { })\n",   // twice
                            "module D\nwindow W { }\n(TextEdit \"D.W.F\" { }\n"}) {  // not closed
        kitres::Library fresh;
        EXPECT_FALSE(kitres::ParseScript(bad, fresh, error)) << bad;
        EXPECT_NE(error.find("line "), std::string::npos) << error;
    }
}

}  // namespace
