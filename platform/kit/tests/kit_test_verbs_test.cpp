// The low-level verbs (mouse, track, release, focus, notify, drag, drop) are the kit's own tests': a script
// refuses them unless the program allowed them, whether it comes from HL_KIT_SCRIPT or the C++
// API, and the rest of the script still runs.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/kittestverbs.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<int> g_verbsPressed;   // events the button heard

int VerbsButtonNfy(void* button, int event) {
    if (event == KEV_PRESS) g_verbsPressed.push_back(event);
    return BUT_DefNfy(button, event);
}

// A window "W" with a field "F" and a button "B"; the allowance is off for the test and back on after.
struct KitTestVerbsRefused : ::testing::Test {
    void SetUp() override {
        kit::Reset();
        kit::AllowKitTestVerbs(false);
        g_verbsPressed.clear();
    }
    void TearDown() override {
        unsetenv("HL_KIT_SCRIPT");
        kit::AllowKitTestVerbs(true);
        kit::Reset();
    }
    static void* Window() {
        void* window = WIN_Create("W");
        RES_SetName(window, "W");
        void* field = CLASS_NewObject(TED_Class());
        RES_SetName(field, "F");
        RES_AddChild(window, field);
        void* button = CLASS_NewObject(BUT_ClassB());
        RES_SetName(button, "B");
        RES_SetNfy(button, VerbsButtonNfy);
        RES_AddChild(window, button);
        WIN_Show(window);
        return window;
    }
};

TEST_F(KitTestVerbsRefused, EachLowLevelVerbIsAnErrorAndDoesNothing) {
    Window();
    void* field = kit::Find("W.F");
    void* before = VOBJ_GetFocus();
    for (const char* line : {"mouse W.B 2 2", "track 2 2", "release 2 2", "focus W.F", "notify W.B 150", "NOTIFY W.B 150",
                             "drag W.B W.F", "drop W.F"}) {
        SCOPED_TRACE(line);
        std::string error;
        EXPECT_FALSE(kit::RunCommand(line, &error));
        std::string verb = std::string(line).substr(0, std::string(line).find(' '));
        for (char& c : verb) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(error, verb + " is not a person's input (the kit's own tests only): " + line);
        EXPECT_EQ(kit::Journal().back(), "error " + error);
    }
    EXPECT_TRUE(g_verbsPressed.empty());
    EXPECT_EQ(VOBJ_GetFocus(), before);
    EXPECT_NE(before, field);
    // A person's verbs still work; the kit's own tests get the low-level ones back.
    EXPECT_TRUE(kit::RunCommand("press W.B"));
    kit::AllowKitTestVerbs(true);
    EXPECT_TRUE(kit::RunCommand("notify W.B 150"));
    EXPECT_EQ(g_verbsPressed.size(), 2u);
}

// A program's script file: the refused line is journaled as an error, as a malformed line is, and
// the script goes on with the next line.
TEST_F(KitTestVerbsRefused, AProgramsScriptFileGoesOnPastARefusedLine) {
    std::string dir = os::MakeTempDirectory("kit_verbs");
    std::string script = os::JoinPath(dir, "script.txt");
    ASSERT_TRUE(os::WriteWholeFile(script, "notify W.B 150\npress W.B\n"));
    setenv("HL_KIT_SCRIPT", script.c_str(), 1);
    kit::Reset();   // the environment is read again
    Window();
    EVT_MainLoop();
    const std::vector<std::string>& journal = kit::Journal();
    auto has = [&](const std::string& line) { return std::find(journal.begin(), journal.end(), line) != journal.end(); };
    EXPECT_TRUE(has("error notify is not a person's input (the kit's own tests only): notify W.B 150"));
    EXPECT_TRUE(has("> press W.B"));
    EXPECT_EQ(g_verbsPressed.size(), 1u);
    std::filesystem::remove_all(dir);
}

}  // namespace
