// A multi-line field holding more lines than it shows: the drawing keeps the caret's line in view,
// and a person scrolls it with Up, Down, Page Up, Page Down, Ctrl+Home and Ctrl+End, its scroll
// bar and the wheel, so every line can be read.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/render.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct KitMultiLine : ::testing::Test {
    void* win = nullptr;
    void* log = nullptr;
    std::string dir;
    void SetUp() override {
        kit::Reset();
        dir = os::MakeTempDirectory("kitmted");
        win = CLASS_NewObject(WIN_Class());
        RES_SetName(win, "W");
        VOBJ_SetBounds(win, 0, 0, 320, 200);
        log = CLASS_NewObject(TED_MTEdClass());
        RES_SetName(log, "Log");
        VOBJ_SetBounds(log, 10, 10, 300, 156);   // ten lines of 15 pixels
        RES_AddChild(win, log);
        WIN_Init(win);
        std::string text;
        for (int i = 1; i <= 40; ++i) text += "Line " + std::to_string(i) + (i < 40 ? "\n" : "");
        TED_SetText(log, text.c_str());   // the caret at the end, as after a build's log
        WIN_Show(win);
        VOBJ_SetFocus(log);
    }
    void TearDown() override {
        kit::Reset();
        std::filesystem::remove_all(dir);
    }
    // The first line drawn, after drawing the window as a person sees it.
    int FirstShown() {
        std::string error;
        EXPECT_TRUE(kitdraw::WriteWindowPicture(kitcore::K(win), dir + "/w.png", &error)) << error;
        return kitdraw::FirstRow(kitcore::K(log));
    }
    std::string LineAtCaret() {
        std::string text = TED_GetText(log);
        size_t at = static_cast<size_t>(TED_GetCursor(log));
        size_t from = at ? text.rfind('\n', at - 1) : std::string::npos;
        from = from == std::string::npos ? 0 : from + 1;
        return text.substr(from, text.find('\n', from) - from);
    }
};

TEST_F(KitMultiLine, TheCaretsLineStaysInViewAsKeysMoveIt) {
    EXPECT_EQ(FirstShown(), 31);   // lines 31 to 40: the end, where the caret is
    // Each key, then the line holding the caret and the first line drawn.
    struct Step {
        const char* key;
        const char* line;
        int first;
    };
    const Step steps[] = {
        {"key W.Log 20 \"\" 16", "Line 1", 1},      // Ctrl+Home
        {"key W.Log 25", "Line 10", 1},              // Page Down: nine lines on
        {"key W.Log 25", "Line 19", 10},
        {"key W.Log 22", "Line 20", 11},             // Down
        {"key W.Log 26", "Line 11", 11},             // Page Up
        {"key W.Log 21", "Line 10", 10},             // Up
        {"key W.Log 28 \"\" 16", "Line 40", 31},    // Ctrl+End
    };
    for (const Step& s : steps) {
        ASSERT_TRUE(kit::RunCommand(s.key));
        EXPECT_EQ(LineAtCaret(), s.line) << s.key;
        EXPECT_EQ(FirstShown(), s.first) << s.key;
    }
    ASSERT_TRUE(kit::RunCommand("key W.Log 28 \"\" 24"));   // Shift+Ctrl+End at the end selects nothing more
    int start = 0, end = 0;
    TED_GetSel(log, &start, &end);
    EXPECT_EQ(start, end);
    ASSERT_TRUE(kit::RunCommand("key W.Log 20 \"\" 24"));   // Shift+Ctrl+Home: all of it
    TED_GetSel(log, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, TED_GetLen(log));
}

TEST_F(KitMultiLine, TheScrollBarAndTheWheelScrollWithoutMovingTheCaret) {
    ASSERT_TRUE(kit::RunCommand("key W.Log 20 \"\" 16"));
    EXPECT_EQ(FirstShown(), 1);
    ASSERT_TRUE(kit::RunCommand("mouse W.Log 290 140"));   // the bar's lower half: a field's height down
    EXPECT_EQ(FirstShown(), 11);
    ASSERT_TRUE(kit::RunCommand("mouse W.Log 290 140"));
    ASSERT_TRUE(kit::RunCommand("mouse W.Log 290 140"));
    ASSERT_TRUE(kit::RunCommand("mouse W.Log 290 140"));
    EXPECT_EQ(FirstShown(), 31);   // no further than the last line
    ASSERT_TRUE(kit::RunCommand("mouse W.Log 290 10"));    // the upper half
    EXPECT_EQ(FirstShown(), 21);
    kitdraw::ScrollField(kitcore::K(log), -3);             // the wheel
    EXPECT_EQ(FirstShown(), 18);
    EXPECT_EQ(LineAtCaret(), "Line 1");
}

}  // namespace
