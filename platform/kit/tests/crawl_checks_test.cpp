// The crawl's checks of a window find what a person's keyboard meets: a field that keeps Tab, a
// field that cuts multi-byte text, an Escape that presses OK, two controls sharing a mnemonic, a
// mnemonic its window never hears, and the same faults in a dialog that only a button opens; a
// window without such faults gives no finding.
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

const char* kChecksScript = R"(
module CHECKS
window Plain {
    title = "Plain" width = 320 height = 160
    Label NameLabel { text = "Name" x = 10 y = 10 width = 60 }
    TextEdit Name { x = 80 y = 10 width = 100 maxchars = 8 }
    Label CityLabel { text = "City" x = 10 y = 40 width = 60 }
    TextEdit City { x = 80 y = 40 width = 100 }
    DefaultButton OK { text = "OK" x = 10 y = 100 width = 60 }
    Button Cancel { text = "Cancel" x = 80 y = 100 width = 60 }
}
window Marked {
    title = "Marked" width = 320 height = 160
    Label NameLabel { text = "&Name" x = 10 y = 10 width = 60 }
    TextEdit Name { x = 80 y = 10 width = 100 }
    CheckButton Fast { text = "&Fast" x = 10 y = 40 width = 80 }
    DefaultButton OK { text = "&OK" x = 10 y = 100 width = 60 }
    Button Cancel { text = "Cancel" x = 80 y = 100 width = 60 }
}
menu OpenerMenu {
    item Help { text = "&Help" id = 10 item About { text = "&About" id = 11 } }
}
window Opener {
    title = "Opener" width = 320 height = 100
    Button Details { text = "&Details..." x = 10 y = 10 width = 90 }
    Button Cancel { text = "Cancel" x = 110 y = 10 width = 60 }
}
window Faulty {
    title = "Faulty" width = 320 height = 160
    Label CodeLabel { text = "Code" x = 10 y = 10 width = 60 }
    TextEdit Code { x = 80 y = 10 width = 100 }
    Label NoteLabel { text = "Note" x = 10 y = 40 width = 60 }
    TextEdit Note { x = 80 y = 40 width = 100 maxchars = 6 }
    DefaultButton OK { text = "&OK" x = 10 y = 100 width = 60 }
    Button Cancel { text = "&Cancel" x = 80 y = 100 width = 60 }
    Button Copy { text = "&Copy" x = 150 y = 100 width = 60 }
    Button Print { text = "&Print" x = 220 y = 100 width = 60 }
}
window Deeper {
    title = "Deeper" width = 320 height = 160
    Label CodeLabel { text = "Code" x = 10 y = 10 width = 60 }
    TextEdit Code { x = 80 y = 10 width = 100 }
    Label NoteLabel { text = "Note" x = 10 y = 40 width = 60 }
    TextEdit Note { x = 80 y = 40 width = 100 maxchars = 6 }
    DefaultButton OK { text = "&OK" x = 10 y = 100 width = 60 }
    Button Cancel { text = "&Cancel" x = 80 y = 100 width = 60 }
    Button Copy { text = "&Copy" x = 150 y = 100 width = 60 }
    Button Print { text = "&Print" x = 220 y = 100 width = 60 }
}
)";

// Code keeps Tab, takes Escape as OK and keeps every Alt key; Note keeps its first 6 bytes
// whatever they hold.
int FaultyProc(void* object, int event) {
    std::string name = RES_GetName(object);
    if (event == KEV_KEY && name == "Code" && (EVT_GetModifiers() & EVT_MOD_ALT)) {
        VOBJ_ConsumeKey(object);
        return 1;
    }
    if (event == KEV_KEY && name == "Code" && (EVT_GetKey() == KEY_CODE_TAB || EVT_GetKey() == 3)) {
        VOBJ_ConsumeKey(object);
        if (EVT_GetKey() == 3) BUT_Press(PANEL_FindObject(VOBJ_GetWindow(object), "OK"));
        return 1;
    }
    int result = TED_DefNfy(object, event);
    if (name == "Note" && std::string(TED_GetText(object)).size() > 6) TED_SetText(object, std::string(TED_GetText(object)).substr(0, 6).c_str());
    return result;
}

// Details opens Deeper (Faulty's like) as a modal dialog, whose faults only a crawl that presses it meets.
int OpenerProc(void* object, int event) {
    if (event == KEV_PRESS && std::string(RES_GetName(object)) == "Details") {
        void* dialog = WIN_Load("CHECKS", "Deeper");
        for (const char* field : {"Code", "Note"}) RES_SetNfy(PANEL_FindObject(dialog, field), FaultyProc);
        WIN_RunModal(dialog);
        WIN_Close(dialog);
        return 1;
    }
    return BUT_DefNfy(object, event);
}

struct KitCrawlChecks : ::testing::Test {
    void SetUp() override {
        kit::Reset();
        dir_ = os::MakeTempDirectory("kitchecks");
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(kChecksScript, library, error)) << error;
        ASSERT_TRUE(os::WriteWholeFile(dir_ + "/CHECKS.dat", kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile((dir_ + "/CHECKS.dat").c_str()), 1);
    }
    void TearDown() override {
        kit::Reset();
        std::filesystem::remove_all(dir_);
    }
    // The findings the checks journal for the window.
    std::vector<std::string> Findings(const char* name, bool faulty) {
        void* window = WIN_Load("CHECKS", name);
        if (faulty)
            for (const char* field : {"Code", "Note"}) RES_SetNfy(PANEL_FindObject(window, field), FaultyProc);
        WIN_Show(window);
        kit::ClearJournal();
        KitObject* k = kitcore::K(window);
        kitcore::CheckKeys(k);
        if (kitcore::IsLive(window)) kitcore::CheckMnemonics(k);
        kitcore::CheckText(k);
        if (!kitcore::IsLive(window)) return {"the window went"};
        VOBJ_SetFocus(PANEL_FindObject(window, faulty ? "Code" : "Name"));   // Escape where the person types
        kitcore::CheckEscape(k);
        std::vector<std::string> found;
        for (const std::string& line : kit::Journal())
            if (line.rfind("keys ", 0) == 0 || line.rfind("text ", 0) == 0) found.push_back(line);
        return found;
    }
    std::string dir_;
};

TEST_F(KitCrawlChecks, AWindowAPersonCanWorkGivesNoFinding) {
    EXPECT_EQ(Findings("Plain", false), std::vector<std::string>{});
    EXPECT_EQ(Findings("Marked", false), std::vector<std::string>{});
}

// Alt with a mnemonic works its control as a click does: a label's letter focuses its field, a
// check box's toggles it, a push button's presses it; Down moves between radio buttons of a group.
TEST_F(KitCrawlChecks, MnemonicsWorkTheirControls) {
    void* window = WIN_Load("CHECKS", "Marked");
    WIN_Show(window);
    KitObject* k = kitcore::K(window);
    void* fast = PANEL_FindObject(window, "Fast");
    VOBJ_SetFocus(PANEL_FindObject(window, "OK"));
    kitcore::PersonKey(k, KEY_CODE_CTRL_CHAR, "n", EVT_MOD_ALT);
    EXPECT_EQ(kitcore::FocusObject(), PANEL_FindObject(window, "Name"));
    kitcore::PersonKey(k, KEY_CODE_CTRL_CHAR, "F", EVT_MOD_ALT);
    EXPECT_EQ(kitcore::FocusObject(), fast);
    EXPECT_EQ(BUT_IsOn(fast), 1);
    EXPECT_EQ(kitcore::MnemonicLetter("Save && E&xit"), 'x');
    EXPECT_EQ(kitcore::MnemonicLetter("R&&D"), 0);
}

// The crawl presses the buttons that open windows and checks the dialogs they open.
TEST_F(KitCrawlChecks, TheCrawlChecksTheDialogsAButtonOpens) {
    void* window = WIN_Load("CHECKS", "Opener");
    RES_SetNfy(PANEL_FindObject(window, "Details"), OpenerProc);
    WIN_SetMenuBar(window, MENU_Load("CHECKS", "OpenerMenu"));
    WIN_Show(window);
    kit::ClearJournal();
    ASSERT_TRUE(kit::RunCommand("crawl Opener"));
    std::string journal;
    for (const std::string& line : kit::Journal()) journal += line + "\n";
    EXPECT_NE(journal.find("crawl press Opener Details"), std::string::npos) << journal;
    EXPECT_NE(journal.find("keys CHECKS.Deeper Code: tab stays"), std::string::npos) << journal;
    EXPECT_NE(journal.find("keys CHECKS.Deeper Copy: mnemonic \"c\" is also Cancel's"), std::string::npos) << journal;
    EXPECT_NE(journal.find("modal Deeper unanswered (cancel button)"), std::string::npos) << journal;
}

TEST_F(KitCrawlChecks, KeptTabCutTextAndEscapeAsOkAreFound) {
    std::vector<std::string> found = Findings("Faulty", true);
    auto has = [&](const std::string& start) {
        for (const std::string& line : found)
            if (line.rfind(start, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(has("keys CHECKS.Faulty Code: tab stays")) << ::testing::PrintToString(found);
    // Six bytes hold three 2-byte characters, two 3-byte ones, one 4-byte one: cut, or cut inside.
    EXPECT_TRUE(has("text CHECKS.Faulty Note: 2-byte characters: holds 3 of 6")) << ::testing::PrintToString(found);
    EXPECT_TRUE(has("text CHECKS.Faulty Note: 4-byte characters")) << ::testing::PrintToString(found);
    EXPECT_TRUE(has("keys CHECKS.Faulty -: escape presses \"OK\"")) << ::testing::PrintToString(found);
    // Copy and Cancel share "c"; Code, where the focus lands, keeps every Alt key.
    EXPECT_TRUE(has("keys CHECKS.Faulty Copy: mnemonic \"c\" is also Cancel's")) << ::testing::PrintToString(found);
    EXPECT_TRUE(has("keys CHECKS.Faulty Print: mnemonic \"p\" does not reach it")) << ::testing::PrintToString(found);
}

}  // namespace
