// The crawl's checks of a window find what a person's keyboard meets: a field that keeps Tab, a
// field that cuts multi-byte text, an Escape that presses OK; a window without such faults gives
// no finding.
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
window Faulty {
    title = "Faulty" width = 320 height = 160
    Label CodeLabel { text = "Code" x = 10 y = 10 width = 60 }
    TextEdit Code { x = 80 y = 10 width = 100 }
    Label NoteLabel { text = "Note" x = 10 y = 40 width = 60 }
    TextEdit Note { x = 80 y = 40 width = 100 maxchars = 6 }
    DefaultButton OK { text = "OK" x = 10 y = 100 width = 60 }
    Button Cancel { text = "Cancel" x = 80 y = 100 width = 60 }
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

// Code keeps Tab, and takes Escape as OK; Note keeps its first 6 bytes whatever they hold.
int FaultyProc(void* object, int event) {
    std::string name = RES_GetName(object);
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
    std::string dir_;
};

TEST_F(KitCrawlChecks, AWindowAPersonCanWorkGivesNoFinding) {
    EXPECT_EQ(Findings("Plain", false), std::vector<std::string>{});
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

}  // namespace
