// Toolbars: a window resource with a toolbar loads; the script presses a button (221) and hovers
// (223/224); the cursor-based calls, layout, looks with their own fonts, and the class check.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kToolbarScript = R"(module TB
picture Save { file = "save.bmp" }
toolbar Spare { button One { label = "One" } }
toolbar Paging { width = 200 height = 26
    button Prev { label = "Prev" kind = 1 } button Next { label = "Next" kind = 2 } button Close { label = "Close" kind = 3 } }
window Main {
    title = "Main"
    TBar Tools {
        width = 300 height = 30
        button Save { label = "Save all" kind = 0 picture = TB.Save data = 31 }
        button Help { label = "Help" kind = 1 }
        separator { }
        button Off { label = "Locked" kind = 4 disabled = 1 }
        break { }
        button Next { label = "Next row" kind = 5 width = 50 }
    }
}
)";

struct KitToolbar : ::testing::Test {
    std::string dir;
    void SetUp() override {
        kit::Reset();
        dir = os::MakeTempDirectory("kit_tb");
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(kToolbarScript, library, error)) << error;
        std::string path = os::JoinPath(dir, "TB.dat");
        ASSERT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(path.c_str()), 1);
    }
    void TearDown() override { kit::Reset(); }
};

std::vector<std::string> g_toolbarSeen;

int ToolbarProc(void* toolbar, int event) {
    if (event == TBAR_EV_PRESSED || event == TBAR_EV_ENTER || event == TBAR_EV_LEAVE) {
        TBAR_ButInfo info{};
        TBAR_GetButInfo(toolbar, &info);
        g_toolbarSeen.push_back(std::to_string(event) + " " + std::to_string(TBAR_GetCurIndex(toolbar)) + " " + info.label);
    }
    return TBAR_DefNfy(toolbar, event);
}

TEST_F(KitToolbar, WindowWithAToolbarLoadsAndTheScriptPressesItsButtons) {
    void* window = WIN_Load("TB", "Main");
    ASSERT_NE(window, nullptr) << kit::DiagnosticText();
    void* toolbar = PANEL_FindObject(window, "Tools");
    ASSERT_NE(toolbar, nullptr);
    RES_SetNfy(toolbar, ToolbarProc);
    WIN_Init(window);
    WIN_Show(window);
    g_toolbarSeen.clear();

    kit::SetScript("toolbar Main.Tools 1\ntoolbar Main.Tools \"Save all\"\ntoolbar Main.Tools 3\ntoolbar Main.Tools 2\n"
                   "hover Main.Tools 0\nhover Main.Tools 1\ndump Main");
    kit::RunScript();
    EXPECT_EQ(g_toolbarSeen, (std::vector<std::string>{"223 1 Help", "221 1 Help", "224 1 Help", "223 0 Save all", "221 0 Save all",
                                                "224 0 Save all", "223 0 Save all", "224 0 Save all", "223 1 Help"}));
    const auto& journal = kit::Journal();
    auto has = [&](const std::string& line) { return std::find(journal.begin(), journal.end(), line) != journal.end(); };
    EXPECT_TRUE(has("error Main.Tools button 3 cannot be pressed (disabled or not a button)"));
    EXPECT_TRUE(has("error Main.Tools button 2 cannot be pressed (disabled or not a button)"));
    EXPECT_TRUE(has("  Main.Tools TBar 6 buttons cur=1 [Save all|Help|-|Locked (disabled)|/|Next row]"));

    // The data word and the picture came from the resource; the layout puts buttons side by side
    // and starts a new row after the break.
    TBAR_GoTo(toolbar, 0);
    EXPECT_EQ(reinterpret_cast<intptr_t>(TBAR_GetButData(toolbar)), 31);
    TBAR_ButInfo info{};
    TBAR_GetButInfo(toolbar, &info);
    EXPECT_EQ(info.image1, RES_GetHandle("TB", "Save"));
    EXPECT_EQ(TBAR_GetButX(toolbar), 4);
    TBAR_GoTo(toolbar, 2);
    EXPECT_EQ(TBAR_GetButX(toolbar), 4 + 22 + 2 + 22 + 2);   // after two buttons
    VOBJ_Rect sep{};
    TBAR_GetButRect(toolbar, &sep);
    EXPECT_EQ(sep.right - sep.left, 10);
    ASSERT_EQ(TBAR_SetCursorToKind(toolbar, 5), 1);
    EXPECT_EQ(TBAR_GetCurIndex(toolbar), 5);
    EXPECT_EQ(TBAR_GetButX(toolbar), 4);
    EXPECT_GT(TBAR_GetButY(toolbar), 2 + 22);
    VOBJ_Rect last{};
    TBAR_GoLast(toolbar);
    TBAR_GetButRect(toolbar, &last);
    EXPECT_EQ(last.right - last.left, 50);
    TBAR_Info layout{};
    TBAR_GetInfo(toolbar, &layout);
    EXPECT_EQ(layout.buttonCount, 6);
    EXPECT_EQ(layout.rows, 2);
    EXPECT_EQ(layout.width, 300);
    WIN_Close(window);

    // A copy of the resource's toolbar has the same buttons, laid out the same way.
    void* copy = RES_Instantiate(PANEL_FindObject(RES_Get("TB", "Main"), "Tools"), 1);
    ASSERT_NE(copy, nullptr);
    RES_Init(copy);
    EXPECT_EQ(TBAR_GetNButtons(copy), 6);
    ASSERT_EQ(TBAR_SetCursorToKind(copy, 5), 1);
    EXPECT_EQ(TBAR_GetButX(copy), 4);
    EXPECT_GT(TBAR_GetButY(copy), 2 + 22);
    RES_Release(copy);
}

// A button's drawn right edge follows its text, not the size it was given: a long label reaches
// further than a short one, whatever width both were given.
TEST_F(KitToolbar, ADrawnButtonIsAsWideAsItsText) {
    void* window = WIN_Load("TB", "Main");
    void* toolbar = PANEL_FindObject(window, "Tools");
    ASSERT_NE(toolbar, nullptr);
    ASSERT_EQ(TBAR_GoTo(toolbar, 0), 1);   // "Save all"
    int first = TBAR_GetButDrawnRight(toolbar);
    ASSERT_EQ(TBAR_GoTo(toolbar, 1), 1);   // "Help", beside it
    int second = TBAR_GetButDrawnRight(toolbar);
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    TBAR_ButInfo info{};
    TBAR_GetButInfo(toolbar, &info);
    info.label = "Help on everything this toolbar offers";
    TBAR_SetButInfo(toolbar, &info);
    TBAR_SetButSize(toolbar, 20, 18);
    EXPECT_GT(TBAR_GetButDrawnRight(toolbar) - first, second - first + 100);
    RES_Destroy(window);
}

TEST_F(KitToolbar, ButtonsAreAddedChangedAndDeletedAtTheCursor) {
    void* toolbar = RES_Load("TB", "Spare");
    ASSERT_NE(toolbar, nullptr);
    RES_SetNfy(toolbar, ToolbarProc);
    RES_Init(toolbar);
    g_toolbarSeen.clear();
    TBAR_ButInfo info{6, 0, "MOD", nullptr, "Module", "MOD", nullptr, "MOD", nullptr};
    EXPECT_EQ(TBAR_AddButton(toolbar, &info), 1);
    EXPECT_EQ(g_toolbarSeen, std::vector<std::string>{"223 1 Module"});   // a button was added

    // A handler may change the info it got from the kit and set it back.
    TBAR_ButInfo got{};
    TBAR_GetButInfo(toolbar, &got);
    got.label = "Renamed";
    TBAR_SetButInfo(toolbar, &got);
    TBAR_GetButInfo(toolbar, &got);
    EXPECT_STREQ(got.label, "Renamed");
    EXPECT_STREQ(got.textA, "MOD");

    // Looks own their fonts: changing the size of one button's font leaves the stock font alone.
    TBAR_ButLook look{};
    TBAR_GetButLook(toolbar, &look);
    look.state[0].font = FONT_GetStock(1);
    look.state[0].pattern = PAT_GetStock1203();
    TBAR_SetButLook(toolbar, &look);
    TBAR_GetButLook(toolbar, &look);
    EXPECT_NE(look.state[0].font, FONT_GetStock(1));
    EXPECT_EQ(FONT_IsBold(look.state[0].font), 1);
    for (auto& state : look.state) FONT_SetSize(state.font, 80);
    TBAR_SetButLook(toolbar, &look);
    TBAR_GetButLook(toolbar, &look);
    EXPECT_EQ(FONT_GetSize(look.state[2].font), 80);
    EXPECT_EQ(FONT_GetSize(FONT_GetStock(1)), FONT_DEFAULT_SIZE);
    EXPECT_EQ(PAT_GetIndex(look.state[0].pattern), 1203);

    TBAR_SetButFlag(toolbar, 1);
    TBAR_SetButSize(toolbar, 43, 18);
    VOBJ_Rect r{};
    TBAR_GetButRect(toolbar, &r);
    EXPECT_EQ(r.right - r.left, 43);
    EXPECT_EQ(TBAR_GetButFlag(toolbar), 1);

    RES_Notify(toolbar, TBAR_EV_DISABLE_ALL);
    EXPECT_EQ(TBAR_IsButtonEnabled(toolbar), 0);
    RES_Notify(toolbar, TBAR_EV_ENABLE_ALL);
    EXPECT_EQ(TBAR_IsButtonEnabled(toolbar), 1);

    EXPECT_EQ(TBAR_GoTo(toolbar, 0), 1);
    EXPECT_EQ(TBAR_InsertButton(toolbar, &info), 0);   // before the cursor
    EXPECT_EQ(TBAR_GetNButtons(toolbar), 3);
    TBAR_GoLast(toolbar);
    EXPECT_EQ(TBAR_DeleteButton(toolbar), 1);
    EXPECT_EQ(TBAR_GetCurIndex(toolbar), 1);
    while (TBAR_DeleteButton(toolbar)) {
    }
    EXPECT_EQ(TBAR_GetNButtons(toolbar), 0);
    EXPECT_EQ(TBAR_GetCurIndex(toolbar), -1);
    EXPECT_EQ(TBAR_GoLast(toolbar), 0);
    RES_Release(toolbar);
}

// The owner's kinds 2 and 3 in a resource's "button" entries are plain buttons: laid out side by
// side at the button width and pressed like any other. Kinds 2 and 3 given through the calls are
// still a separator and a row break (the desktop toolbars build theirs that way).
TEST_F(KitToolbar, ResourceButtonsOfKindsTwoAndThreeArePlainButtons) {
    void* toolbar = RES_Load("TB", "Paging");
    ASSERT_NE(toolbar, nullptr);
    RES_SetNfy(toolbar, ToolbarProc);
    RES_Init(toolbar);
    g_toolbarSeen.clear();
    for (int i = 0; i < 3; ++i) {
        TBAR_GoTo(toolbar, i);
        VOBJ_Rect r{};
        TBAR_GetButRect(toolbar, &r);
        EXPECT_EQ(r.left, 4 + i * (22 + 2)) << i;
        EXPECT_EQ(r.top, 2) << i;
        EXPECT_EQ(r.right - r.left, 22) << i;
    }
    TBAR_GoTo(toolbar, 1);
    RES_Notify(toolbar, KEV_MOUSE_DOWN);
    TBAR_GoTo(toolbar, 2);
    RES_Notify(toolbar, KEV_MOUSE_DOWN);
    EXPECT_EQ(g_toolbarSeen, (std::vector<std::string>{"221 1 Next", "221 2 Close"}));
    TBAR_ButInfo info{};
    TBAR_GetButInfo(toolbar, &info);
    EXPECT_EQ(info.kind, 3);   // the owner still reads its own kind

    // Changing a resource button's info keeps it a button; buttons added by calls follow the kind.
    TBAR_SetButInfo(toolbar, &info);
    TBAR_ButInfo sep{TBAR_KIND_SEPARATOR, 0, "", nullptr, "sep", "", nullptr, "", nullptr};
    TBAR_ButInfo brk{TBAR_KIND_ROWBREAK, 0, "", nullptr, "brk", "", nullptr, "", nullptr};
    TBAR_ButInfo last{0, 0, "", nullptr, "Last", "", nullptr, "", nullptr};
    TBAR_GoLast(toolbar);
    TBAR_AddButton(toolbar, &sep);
    TBAR_AddButton(toolbar, &brk);
    TBAR_AddButton(toolbar, &last);
    g_toolbarSeen.clear();
    TBAR_GoTo(toolbar, 3);
    RES_Notify(toolbar, KEV_MOUSE_DOWN);   // a separator is not pressed
    TBAR_GoTo(toolbar, 2);
    RES_Notify(toolbar, KEV_MOUSE_DOWN);
    EXPECT_EQ(g_toolbarSeen, std::vector<std::string>{"221 2 Close"});
    TBAR_GoTo(toolbar, 3);
    VOBJ_Rect r{};
    TBAR_GetButRect(toolbar, &r);
    EXPECT_EQ(r.right - r.left, 10);
    TBAR_GoLast(toolbar);
    EXPECT_EQ(TBAR_GetButX(toolbar), 4);   // a new row after the break
    EXPECT_GT(TBAR_GetButY(toolbar), 2 + 22);
    RES_Release(toolbar);
}

TEST_F(KitToolbar, CallsOnTheWrongObjectOrWithoutAButtonFailThroughTheErrorFrames) {
    void* field = CLASS_NewObject(TED_Class());
    void* toolbar = CLASS_NewObject(TBAR_Class());
    auto fails = [](auto&& call) {
        TryFrame frame("test");
        try {
            call();
            return std::string();
        } catch (const os::NonLocalJump& jump) {
            if (!ERR_Catched(&frame, jump)) throw;
            return frame.message;
        }
    };
    EXPECT_NE(fails([&] { TBAR_GetNButtons(field); }).find("object is not a TBar"), std::string::npos);
    EXPECT_NE(fails([&] { TBAR_GetButData(toolbar); }).find("stands on no button"), std::string::npos);
    RES_Release(field);
    RES_Release(toolbar);
}

}  // namespace
