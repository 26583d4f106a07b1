// The script's "mouse" command: a press at a point of an object, followed by the moves queued
// before it, then the release; bad words are refused in the journal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

namespace {

// Tracker appends to this log and the test compares it whole, so an extra, missing or reordered
// mouse event fails the test.
std::vector<std::string> g_mouseSeen;

std::string S_Point(const VOBJ_Point& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

int Tracker(void* panel, int event) {
    if (event == KEV_MOUSE_DOWN) {
        VOBJ_Point p{};
        VOBJ_GetMousePos(panel, &p);
        g_mouseSeen.push_back("down " + S_Point(p) + " mods " + std::to_string(EVT_GetModifiers()) + " button " +
                         std::to_string(EVT_GetButton()));
        EVT_BeginTrack(panel);
        while (EVT_TrackMouse(&p)) g_mouseSeen.push_back("move " + S_Point(p));
        g_mouseSeen.push_back("end " + S_Point(p));
        EVT_EndTrack();
    }
    if (event == KEV_MOUSE_UP) g_mouseSeen.push_back("up");
    return VOBJ_DefNfy(panel, event);
}

TEST(KitMouse, APressAtAPointFollowsTheQueuedMovesAndBadWordsAreRefused) {
    kit::Reset();
    std::string dir = os::MakeTempDirectory("kit_mouse");
    kitres::Library library;
    std::string error;
    ASSERT_TRUE(kitres::ParseScript("module M\nwindow W { Panel P { x = 10 y = 20 width = 200 height = 100 } }", library, error))
        << error;
    // RES_LoadFile takes a path, so the parsed script is first written out as a library file.
    std::string path = os::JoinPath(dir, "M.dat");
    ASSERT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(library)));
    ASSERT_EQ(RES_LoadFile(path.c_str()), 1);
    void* window = WIN_Load("M", "W");
    RES_SetNfy(PANEL_FindObject(window, "P"), Tracker);
    WIN_Init(window);
    WIN_Show(window);
    g_mouseSeen.clear();
    // The first press uses up the queued track and release, giving 40,30 and then 60,50. The
    // second finds nothing queued and ends where it began, at 1,2. The last three must add nothing
    // to the log; W holds no Q.
    kit::SetScript("track 40 30\nrelease 60 50\nmouse W.P 5 6 8\nmouse W.P 1 2\nmouse W.P x 2\nmouse W.P 1 2 shift\nmouse W.Q 1 2");
    kit::RunScript();
    EXPECT_EQ(g_mouseSeen, (std::vector<std::string>{"down 5,6 mods 8 button 1", "move 40,30", "end 60,50", "up",
                                                "down 1,2 mods 0 button 1", "end 1,2", "up"}));
    const auto& j = kit::Journal();
    for (const char* line : {"error mouse needs x and y: mouse W.P x 2", "error mouse modifiers must be a number: mouse W.P 1 2 shift"})
        EXPECT_NE(std::find(j.begin(), j.end(), line), j.end()) << line;
    WIN_Close(window);
    kit::Reset();
    // With an error code passed in, remove_all reports a failed cleanup there instead of throwing.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

}  // namespace
