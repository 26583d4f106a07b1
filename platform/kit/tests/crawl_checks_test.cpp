// The crawl's checks of a window find what a person's keyboard meets: a field that keeps Tab, a
// field that cuts multi-byte text, an Escape that presses OK, two controls sharing a mnemonic, a
// mnemonic its window never hears, and the same faults in a dialog that only a button opens; a
// window without such faults gives no finding.
#include "platform/kit/kit.h"
#include "platform/kit/kittest.h"
#include "platform/kit/person.h"
#include "platform/kit/resformat.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"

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
window Lists {
    title = "Lists" width = 320 height = 200
    ListBox Rows { x = 10 y = 10 width = 200 height = 100 rows = 3 cols = 1 }
    Button Add { text = "Add" x = 10 y = 130 width = 60 }
    Button Open { text = "Open" x = 80 y = 130 width = 60 }
    Button Close { text = "Close" x = 150 y = 130 width = 60 }
}
window Values {
    title = "Values" width = 320 height = 200
    TextEdit Entry { x = 10 y = 10 width = 200 }
    ListBox Added { x = 10 y = 40 width = 200 height = 80 rows = 0 cols = 1 }
    DefaultButton OK { text = "OK" x = 10 y = 130 width = 60 }
    Button Cancel { text = "Cancel" x = 80 y = 130 width = 60 }
}
window Dialog {
    title = "Dialog" width = 200 height = 100
    Button Cancel { text = "Cancel" x = 10 y = 40 width = 60 }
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
window Graphemes {
    title = "Graphemes" width = 320 height = 160
    Label SplitLabel { text = "Split" x = 10 y = 10 width = 60 }
    TextEdit Split { x = 80 y = 10 width = 100 }
    Label QuietLabel { text = "Quiet" x = 10 y = 40 width = 60 }
    TextEdit Quiet { x = 80 y = 40 width = 100 }
    Label StepLabel { text = "Step" x = 10 y = 70 width = 60 }
    TextEdit Step { x = 80 y = 70 width = 100 maxchars = 12 }
    DefaultButton OK { text = "OK" x = 10 y = 120 width = 60 }
    Button Cancel { text = "Cancel" x = 80 y = 120 width = 60 }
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

// Split keeps its first 20 code points, whatever graphemes they part; Quiet its first 20
// characters in whole graphemes, without a word; Step moves its caret right a code point at a time.
int GraphemeFaultsProc(void* object, int event) {
    std::string name = RES_GetName(object);
    if (event == KEV_CHAR && name == "Step" && EVT_GetKey() == KEY_CODE_RIGHT && EVT_GetModifiers() == 0) {
        std::string text = TED_GetText(object);
        size_t at = static_cast<size_t>(TED_GetCursor(object));
        if (at < text.size()) TED_SetCursor(object, static_cast<int>(at + os::Utf8CharLength(text, at)));
        VOBJ_ConsumeKey(object);
        return 1;
    }
    int result = TED_DefNfy(object, event);
    std::string text = TED_GetText(object);
    if (name == "Split" && os::Utf8Count(text) > 20) {
        size_t at = 0;
        for (int i = 0; i < 20; ++i) at += os::Utf8CharLength(text, at);
        TED_SetText(object, text.substr(0, at).c_str());
    }
    if (name == "Quiet" && os::Utf8Count(text) > 20) TED_SetText(object, os::Utf8Cut(text, 20).c_str());
    return result;
}

// Add follows the list's first row: the sound list hears the row from the selection's report (215),
// which keys and clicks both make; the faulty one only from a pointer's press.
int SoundRowsProc(void* list, int event) {
    int rc = LBOX_DefNfy(list, event);
    if (event == KEV_CELL_CLICK) VOBJ_SetEditable(PANEL_FindObject(VOBJ_GetWindow(list), "Add"), LBOX_GetCurRow(list) == 1);
    return rc;
}
int ClickOnlyRowsProc(void* list, int event) {
    if (event == KEV_MOUSE_DOWN) {
        LBOX_Cell cell{};
        LBOX_GetEventCell(list, &cell);
        VOBJ_SetEditable(PANEL_FindObject(VOBJ_GetWindow(list), "Add"), cell.row == 1);
    }
    return LBOX_DefNfy(list, event);
}

// A window that hands the focus to its first control whenever it is made active (a dialog closed
// over it then leaves the keys elsewhere than on the control that opened it).
int RefocusingWindowProc(void* window, int event) {
    int rc = WIN_DefNfy(window, event);
    if (event == KEV_ACTIVATE) VOBJ_SetFocus(PANEL_FindObject(window, "Rows"));
    return rc;
}

// A window whose close asks "Save the changes?" (Yes and No): the faulty one closes on any answer
// but Yes, Escape's included; the sound one stays on Cancel.
int g_askedAnswer = 0;
int AskingWindowProc(void* window, int event, bool sound) {
    if (event == KEV_CLOSING) {
        ALRTW_Alert* ask = ALRTW_DefQuestionAlrtW("Save the changes?");
        g_askedAnswer = ALRTW_Process(ask, nullptr);
        ALRTW_Release(ask);
        if (sound && g_askedAnswer == ALRTW_CANCEL) return 1;
    }
    return WIN_DefNfy(window, event);
}
int SoundAskingProc(void* window, int event) { return AskingWindowProc(window, event, true); }
int FaultyAskingProc(void* window, int event) { return AskingWindowProc(window, event, false); }

// Enter in the Entry field adds its value to the list: the sound field uses the key up, the faulty
// one leaves it to the window, which presses OK as well.
int g_okPresses = 0;
int EntryProc(void* field, int event, bool sound) {
    int rc = TED_DefNfy(field, event);
    if (event == KEV_TEXT_CHANGED && *TED_GetText(field)) {
        void* list = PANEL_FindObject(VOBJ_GetWindow(field), "Added");
        int row = LBOX_GetNRows(list) + 1;
        LBOX_SetText(list, row, 1, TED_GetText(field));
        TED_SetText(field, "");
        if (sound) VOBJ_ConsumeKey(field);
    }
    return rc;
}
int SoundEntryProc(void* field, int event) { return EntryProc(field, event, true); }
int FaultyEntryProc(void* field, int event) { return EntryProc(field, event, false); }
int CountOkProc(void* button, int event) {
    if (event == KEV_PRESS) ++g_okPresses;
    return BUT_DefNfy(button, event);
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
        if (faulty && std::string(name) == "Faulty")
            for (const char* field : {"Code", "Note"}) RES_SetNfy(PANEL_FindObject(window, field), FaultyProc);
        if (faulty && std::string(name) == "Graphemes")
            for (const char* field : {"Split", "Quiet", "Step"}) RES_SetNfy(PANEL_FindObject(window, field), GraphemeFaultsProc);
        WIN_Show(window);
        kit::ClearJournal();
        KitObject* k = kitcore::K(window);
        kitcore::CheckKeys(k);
        if (kitcore::IsLive(window)) kitcore::CheckMnemonics(k);
        kitcore::CheckText(k);
        kitcore::CheckGraphemes(k);
        if (!kitcore::IsLive(window)) return {"the window went"};
        VOBJ_SetFocus(PANEL_FindObject(window, faulty ? (std::string(name) == "Faulty" ? "Code" : "Split") : "Name"));   // Escape where the person types
        kitcore::CheckEscape(k);
        std::vector<std::string> found;
        for (const std::string& line : kit::Journal())
            if (line.rfind("keys ", 0) == 0 || line.rfind("text ", 0) == 0) found.push_back(line);
        return found;
    }
    // The key findings journaled since the last look.
    static std::vector<std::string> KeyFindings() {
        std::vector<std::string> found;
        for (const std::string& line : kit::Journal())
            if (line.rfind("keys ", 0) == 0) found.push_back(line);
        kit::ClearJournal();
        return found;
    }
    void* ListsWindow(NfyProc rows) {
        void* window = WIN_Load("CHECKS", "Lists");
        void* list = PANEL_FindObject(window, "Rows");
        RES_SetNfy(list, rows);
        WIN_Show(window);
        for (int r = 1; r <= 3; ++r) LBOX_SetText(list, r, 1, ("row " + std::to_string(r)).c_str());
        kit::ClearJournal();
        return window;
    }
    std::string dir_;
};

bool HasFinding(const std::vector<std::string>& found, const std::string& part) {
    for (const std::string& line : found)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

// A list whose buttons follow only a pointer's press is found; one that hears the selection's
// report passes (the kit's list reports a selection made by keys as a click's).
TEST_F(KitCrawlChecks, ButtonsThatFollowOnlyClicksOnARowAreFound) {
    void* sound = ListsWindow(SoundRowsProc);
    kitcore::CheckListByKeysAndClicks(kitcore::K(sound), kitcore::K(PANEL_FindObject(sound, "Rows")));
    EXPECT_EQ(KeyFindings(), std::vector<std::string>{});
    WIN_Close(sound);
    void* faulty = ListsWindow(ClickOnlyRowsProc);
    kitcore::CheckListByKeysAndClicks(kitcore::K(faulty), kitcore::K(PANEL_FindObject(faulty, "Rows")));
    std::vector<std::string> found = KeyFindings();
    EXPECT_TRUE(HasFinding(found, "keys CHECKS.Lists Rows: row by keys leaves Add=off where a click on the row leaves Add=on"))
        << ::testing::PrintToString(found);
}

// After a dialog opened from Open is closed, the keys go on from Open; a window that moves its
// focus as it is made active again is found.
TEST_F(KitCrawlChecks, AFocusNotBackOnTheDialogsOpenerIsFound) {
    for (bool faulty : {false, true}) {
        void* window = ListsWindow(SoundRowsProc);
        if (faulty) RES_SetNfy(window, RefocusingWindowProc);
        void* open = PANEL_FindObject(window, "Open");
        VOBJ_SetFocus(open);
        kitcore::FocusWatch watch = kitcore::WatchFocus(kitcore::K(window));
        void* dialog = WIN_Load("CHECKS", "Dialog");
        WIN_Show(dialog);
        kitcore::UserClose(dialog);
        ASSERT_FALSE(kitcore::IsLive(dialog));
        kitcore::CheckFocusAfterDialogs(watch);
        std::vector<std::string> found = KeyFindings();
        if (faulty)
            EXPECT_TRUE(HasFinding(found, "keys CHECKS.Lists Open: after a dialog the focus is on Lists.Rows")) << ::testing::PrintToString(found);
        else
            EXPECT_EQ(found, std::vector<std::string>{});
        WIN_Close(window);
    }
}

// Escape on the question a closing window asks keeps the window; a window that closes on it
// (losing what it held) is found.
TEST_F(KitCrawlChecks, AQuestionWhoseEscapeThrowsTheDataAwayIsFound) {
    for (bool faulty : {false, true}) {
        void* window = ListsWindow(SoundRowsProc);
        RES_SetNfy(window, faulty ? FaultyAskingProc : SoundAskingProc);
        kitcore::CloseByEscapingQuestions(kitcore::K(window));
        EXPECT_EQ(g_askedAnswer, ALRTW_CANCEL);
        std::vector<std::string> found = KeyFindings();
        EXPECT_EQ(kitcore::IsLive(window), !faulty);
        if (faulty)
            EXPECT_TRUE(HasFinding(found, "keys CHECKS.Lists -: escape on the question \"Save the changes?\" closes the window"))
                << ::testing::PrintToString(found);
        else
            EXPECT_EQ(found, std::vector<std::string>{});
        if (kitcore::IsLive(window)) RES_Destroy(window);
    }
}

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

// A field that parts a grapheme, one that leaves text out without a word and one whose Right
// stops inside a grapheme are each found; the kit's own fields of the plain window are not.
TEST_F(KitCrawlChecks, SplitGraphemesUntoldCutsAndCaretStepsInsideAGraphemeAreFound) {
    std::vector<std::string> found = Findings("Graphemes", true);
    auto has = [&](const std::string& start) {
        for (const std::string& line : found)
            if (line.rfind(start, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(has("text CHECKS.Graphemes Split: a grapheme split")) << ::testing::PrintToString(found);
    EXPECT_TRUE(has("text CHECKS.Graphemes Quiet: text left out untold (one grapheme more)")) << ::testing::PrintToString(found);
    EXPECT_TRUE(has("text CHECKS.Graphemes Step: Right")) << ::testing::PrintToString(found);
    EXPECT_FALSE(has("text CHECKS.Graphemes Step: a grapheme")) << ::testing::PrintToString(found);
}

// Enter that adds a field's value and also presses OK is found; a field that uses the key up is not.
TEST_F(KitCrawlChecks, EnterThatActsInAFieldAndPressesOkIsFound) {
    for (bool faulty : {false, true}) {
        void* window = WIN_Load("CHECKS", "Values");
        RES_SetNfy(PANEL_FindObject(window, "Entry"), faulty ? FaultyEntryProc : SoundEntryProc);
        RES_SetNfy(PANEL_FindObject(window, "OK"), CountOkProc);
        WIN_Show(window);
        kit::ClearJournal();
        g_okPresses = 0;
        kitcore::CheckEnterInFields(kitcore::K(window));
        std::vector<std::string> found = KeyFindings();
        EXPECT_EQ(g_okPresses, 0);   // the check notes the press without making it
        EXPECT_EQ(LBOX_GetNRows(PANEL_FindObject(window, "Added")), 1);
        if (faulty)
            EXPECT_TRUE(HasFinding(found, "keys CHECKS.Values Entry: enter acts in the field and presses \"OK\" too"))
                << ::testing::PrintToString(found);
        else
            EXPECT_EQ(found, std::vector<std::string>{});
        WIN_Close(window);
    }
}

}  // namespace
