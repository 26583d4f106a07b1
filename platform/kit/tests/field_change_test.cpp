// A field a person changed reports its value (128) once, as the focus leaves it (Tab, a click on
// another widget, a button's press) and before a command acts on its window (a menu command, a
// key the window acts on, the person's close); Enter's 210 reports it too, and a field the
// program filled reports nothing. The script's verbs are the person's input: `type` commits
// nothing of its own, `press` is a click that takes the focus (the change reported first), `key`
// takes only codes a keyboard makes.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/person.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const char* kFieldScript = R"(
module FIELDS
menu Bar {
    item File { text = "&File" id = 1 item Save { text = "&Save" id = 11 } }
}
window Entry {
    title = "Entry" width = 320 height = 200 menubar = Bar
    TextEdit Code { x = 10 y = 10 width = 100 }
    TextEdit Name { x = 10 y = 40 width = 100 }
    ChoiceBox Kind { x = 150 y = 10 width = 100 }
    Button Other { text = "Other" x = 10 y = 100 width = 60 }
    DefaultButton OK { text = "OK" x = 80 y = 100 width = 60 }
}
)";

std::vector<std::string> g_fieldEvents;   // "<object> <event>" as the procedures saw them

int FieldProc(void* object, int event) {
    if (event == KEV_VALUE_ENTERED || event == KEV_TEXT_CHANGED)
        g_fieldEvents.push_back(std::string(RES_GetName(object)) + " " + std::to_string(event) + " " + TED_GetText(object));
    if (kitcore::IsA(object, CBOX_Class())) return CBOX_DefNfy(object, event);
    return TED_DefNfy(object, event);
}

int ButtonProc(void* object, int event) {
    if (event == KEV_PRESS) g_fieldEvents.push_back(std::string(RES_GetName(object)) + " 150");
    return BUT_DefNfy(object, event);
}

int WindowProc(void* window, int event) {
    if (event == KEV_MENU_CHOICE) g_fieldEvents.push_back("menu " + std::to_string(static_cast<MENU_Choice*>(RES_GetNfyData(window))->id));
    if (event == KEV_CLOSING) g_fieldEvents.push_back("closing");
    return WIN_DefNfy(window, event);
}

struct KitFieldChange : ::testing::Test {
    void SetUp() override {
        kit::Reset();
        g_fieldEvents.clear();
        dir_ = os::MakeTempDirectory("kitfields");
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(kFieldScript, library, error)) << error;
        ASSERT_TRUE(os::WriteWholeFile(dir_ + "/FIELDS.dat", kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile((dir_ + "/FIELDS.dat").c_str()), 1);
        window_ = WIN_Load("FIELDS", "Entry");
        for (const char* name : {"Code", "Name", "Kind"}) RES_SetNfy(PANEL_FindObject(window_, name), FieldProc);
        for (const char* name : {"Other", "OK"}) RES_SetNfy(PANEL_FindObject(window_, name), ButtonProc);
        RES_SetNfy(window_, WindowProc);
        WIN_Show(window_);
    }
    void TearDown() override {
        kit::Reset();
        std::filesystem::remove_all(dir_);
    }
    void Keys(const std::string& line) { ASSERT_TRUE(kit::RunCommand("keys Entry " + line)); }
    void* window_ = nullptr;
    std::string dir_;
};

using Events = std::vector<std::string>;

TEST_F(KitFieldChange, AChangedFieldReportsOnceAsTheFocusLeavesIt) {
    VOBJ_SetFocus(kit::Find("Entry.Code"));
    Keys("{End} 15 {Tab}");   // typed, then left by Tab
    EXPECT_EQ(g_fieldEvents, (Events{"Code 128 15"}));
    g_fieldEvents.clear();
    Keys("{Tab} {Shift+Tab} {Shift+Tab}");   // passed through without a change: nothing
    EXPECT_TRUE(g_fieldEvents.empty()) << g_fieldEvents.front();
    // Enter reports it (210); leaving then reports nothing more.
    Keys("{Ctrl+A} V2 {Enter}");
    Keys("{Tab}");
    EXPECT_EQ(g_fieldEvents, (Events{"Code 210 V2", "OK 150"}));
    // A program's own text is no person's change; keys that change nothing leave no mark.
    g_fieldEvents.clear();
    TED_SetText(kit::Find("Entry.Name"), "filled");
    VOBJ_SetFocus(kit::Find("Entry.Name"));
    Keys("{Home} {End} {Shift+Home} {Tab}");
    EXPECT_TRUE(g_fieldEvents.empty()) << g_fieldEvents.front();
}

TEST_F(KitFieldChange, TheFieldReportsBeforeTheInputThatMovedTheFocus) {
    // A button's press is a person's click: the focus moves to the button, and the field left
    // reports first, so the button acts on the window as it is.
    ASSERT_TRUE(kit::RunCommand("type Entry.Code \"V100\""));
    EXPECT_TRUE(g_fieldEvents.empty()) << "type commits nothing of its own: " << g_fieldEvents.front();
    EXPECT_EQ(kitcore::FocusObject(), kit::Find("Entry.Code"));
    ASSERT_TRUE(kit::RunCommand("press Entry.Other"));
    EXPECT_EQ(g_fieldEvents, (Events{"Code 128 V100", "Other 150"}));
    EXPECT_EQ(kitcore::FocusObject(), kit::Find("Entry.Other"));
    // `type` into another field is a click there, and a person's click on a button takes the
    // focus: the field left reports first.
    g_fieldEvents.clear();
    ASSERT_TRUE(kit::RunCommand("type Entry.Name \"Ink\""));
    ASSERT_TRUE(kit::RunCommand("type Entry.Code \"V200\""));
    ASSERT_TRUE(kit::RunCommand("click Entry.Other"));
    EXPECT_EQ(g_fieldEvents, (Events{"Name 128 Ink", "Code 128 V200", "Other 150"}));
    EXPECT_EQ(kitcore::FocusObject(), kit::Find("Entry.Other"));
    // `type` replaces the whole text; an empty text clears it.
    ASSERT_TRUE(kit::RunCommand("type Entry.Name \"\""));
    g_fieldEvents.clear();
    ASSERT_TRUE(kit::RunCommand("enter Entry.Name"));
    EXPECT_EQ(g_fieldEvents, (Events{"Name 210 ", "OK 150"}));
}

TEST_F(KitFieldChange, ACommandOnTheWindowFindsThePendingChangeReported) {
    // A menu command: the field reports before the choice, and keeps the focus.
    ASSERT_TRUE(kit::RunCommand("type Entry.Code \"A1\""));
    ASSERT_TRUE(kit::RunCommand("choose Entry 11"));
    EXPECT_EQ(g_fieldEvents, (Events{"Code 128 A1", "menu 11"}));
    EXPECT_EQ(kitcore::FocusObject(), kit::Find("Entry.Code"));
    // A key the window acts on (Ctrl with a letter that is no editing key of the field).
    g_fieldEvents.clear();
    Keys("B2 {Ctrl+S}");
    EXPECT_EQ(g_fieldEvents, (Events{"Code 128 A1B2"}));
    // The person's close of the window.
    g_fieldEvents.clear();
    Keys("C3");
    ASSERT_TRUE(kit::RunCommand("close Entry"));
    EXPECT_EQ(g_fieldEvents, (Events{"Code 128 A1B2C3", "closing"}));
}

TEST_F(KitFieldChange, TheKeyVerbTakesOnlyCodesAKeyboardMakes) {
    std::string error;
    for (const char* line : {"key Entry.Code 65", "key Entry.Code 8", "key Entry.Code 0"}) {
        EXPECT_FALSE(kit::RunCommand(line, &error)) << line;
        EXPECT_NE(error.find("no key of a keyboard has code"), std::string::npos) << error;
    }
    for (int code : {1, 2, 3, 4, 5, 7, 10, 20, 21, 22, 23, 24, 25, 26, 28, 51, 60, 62})
        EXPECT_TRUE(kitcore::KeyboardMakes(code)) << code;
    EXPECT_TRUE(kit::RunCommand("key Entry.Code 1 \"x\""));
    EXPECT_STREQ(TED_GetText(kit::Find("Entry.Code")), "x");
}

}  // namespace
