// The Document Listing grid's keys on a small grid (a protected column, then two editable ones):
// Tab walks the editable cells without opening the editor, the focus-change keys close the editor
// and ask the window for the next or previous field, and the cell editor refuses a character
// once its text fills the column.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dkl/listings/listing.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "wkres/widgets/clbox.h"
#include "wkres/widgets/specs.h"
#include "wkres/testing/desk_fixture.h"

namespace {

constexpr const char* kGridRc = R"(module KEYGRID
object P1 : ColSp { Header = "A" Type = "N" EditWidth = 4 Protected = 1 }
object E2 : ColSp { Header = "B" Type = "N" EditWidth = 4 }
object E3 : ColSp { Header = "C" Type = "N" EditWidth = 4 }
window W { CLBox G { rows = 3 cols = 3 ColSpecs = (KEYGRID.P1, KEYGRID.E2, KEYGRID.E3) } TextEdit Ed { } }
)";
constexpr const char* kKeysRc = R"(module DklKeys
keys LBoxKeysTabNext { key { code = 7 mods = 16 } }
keys LBoxKeysTabPrev { key { code = 7 mods = 24 } }
)";

std::vector<int> g_autoTabs;   // the direction of each 107 the window received

// The request carries the desktop's record {key description, direction}, which its windows read.
int S_Window(void* window, int event) {
    if (event == KEV_AUTO_TAB) {
        auto* record = static_cast<intptr_t*>(RES_GetNfyData(window));
        g_autoTabs.push_back(record ? static_cast<int>(record[1]) : -1);
        return 1;
    }
    return WIN_DefNfy(window, event);
}

int S_Grid(void* grid, int event) { return event == KEV_KEY ? listing::ListFocusKeyProc(grid) : CLBOX_DefNfy(grid, event); }

class ListingKeys : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        COLSP_Install();
        CLBOX_Install();
        Load(kKeysRc, "DklKeys");
        Load(kGridRc, "KEYGRID");
        CLBOX_InitModule();
        win_ = WIN_Load("KEYGRID", "W");
        ASSERT_NE(win_, nullptr);
        WIN_Init(win_);
        RES_SetNfy(win_, S_Window);
        grid_ = kit::Find("W.G");
        RES_SetNfy(grid_, S_Grid);
        VOBJ_SetFocus(grid_);
        if (LBOX_IsEditorOpen(grid_)) LBOX_CancelEdit(grid_);   // the grid's first focus opens one
        g_autoTabs.clear();
    }
    void TearDown() override {
        if (win_) RES_Destroy(win_);
        CLBOX_TerminateModule();
        DeskFixture::TearDown();
    }
    void Load(const char* script, const char* file) {
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(script, library, error)) << error;
        std::string path = os::JoinPath(dir_, std::string(file) + ".DAT");
        ASSERT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(path.c_str()), 1);
    }
    // A key stroke on the object; whether it was consumed.
    static bool Stroke(void* object, int key, unsigned mods, int event = KEV_KEY, int character = 0) {
        EVT_SetCurrent(key, character, mods, 0, 0);
        RES_Notify(object, event);
        return VOBJ_IsConsumed() != 0;
    }
    std::pair<int, int> Cur() const { return {LBOX_GetCurRow(grid_), LBOX_GetCurCol(grid_)}; }
    void* win_ = nullptr;
    void* grid_ = nullptr;
};

TEST_F(ListingKeys, TabWalksTheEditableCellsWithoutOpeningTheEditor) {
    LBOX_SetCurCell(grid_, 1, 1);
    struct Step {
        unsigned mods;
        std::pair<int, int> to;
    } steps[] = {{0, {1, 2}}, {0, {1, 3}}, {0, {2, 2}}, {EVT_MOD_SHIFT, {1, 3}}, {EVT_MOD_SHIFT, {1, 2}}};
    for (const Step& s : steps) {
        EXPECT_TRUE(Stroke(grid_, KEY_CODE_TAB, s.mods));
        EXPECT_EQ(Cur(), s.to) << "mods " << s.mods;
        EXPECT_EQ(LBOX_IsEditorOpen(grid_), 0);
    }
    EXPECT_TRUE(g_autoTabs.empty());
}

TEST_F(ListingKeys, FocusChangeKeysEndEditingAndAskTheWindowForTheNextOrPreviousField) {
    LBOX_SetCurCell(grid_, 1, 2);
    ASSERT_EQ(LBOX_BeginEdit(grid_), 1);
    LBOX_SetEditText(grid_, "AB");
    Stroke(grid_, KEY_CODE_TAB, EVT_MOD_CTRL);
    EXPECT_EQ(LBOX_IsEditorOpen(grid_), 0);
    EXPECT_STREQ(LBOX_GetText(grid_, 1, 2), "AB");   // the edit was taken, not dropped
    Stroke(grid_, KEY_CODE_TAB, EVT_MOD_CTRL | EVT_MOD_SHIFT);
    EXPECT_EQ(g_autoTabs, (std::vector<int>{0, 1}));
    // A Tab while the editor is open is the editor's, not a move to another cell.
    ASSERT_EQ(LBOX_BeginEdit(grid_), 1);
    Stroke(grid_, KEY_CODE_TAB, 0);
    EXPECT_EQ(Cur(), (std::pair<int, int>{1, 2}));
}

TEST_F(ListingKeys, TheCellEditorRefusesACharacterOnlyWhenTheTextFillsTheColumn) {
    void* editor = kit::Find("W.Ed");
    struct Case {
        const char* text;
        int length, key;
        bool select, refused;
    } cases[] = {
        {"ABCD", 4, KEY_CODE_CHAR, false, true},      // full: refused with a beep
        {"ABC", 4, KEY_CODE_CHAR, false, false},      // room left
        {"ABCD", 4, KEY_CODE_CHAR, true, false},      // a selection is replaced
        {"ABCD", 4, KEY_CODE_DELETE, false, false},   // not a character
        {"\xC3\x84\xC3\x96", 4, KEY_CODE_CHAR, false, false},   // two characters in four bytes: room left
        {"\xC3\x84\xE2\x82\xAC\xF0\x9D\x84\x9E\xC3\xA9", 4, KEY_CODE_CHAR, false, true},   // four characters: full
    };
    for (const Case& c : cases) {
        TED_SetText(editor, c.text);
        if (c.select) TED_SelectAll(editor);
        else TED_SetSel(editor, 0, 0);
        kit::ClearJournal();
        EVT_SetCurrent(c.key, 'x', 0, 0, 0);
        listing::CellEditorEndKey(editor, c.length);
        const auto& j = kit::Journal();
        bool beeped = std::find(j.begin(), j.end(), "beep") != j.end();
        EXPECT_EQ(beeped, c.refused) << c.text << " key " << c.key;
        EXPECT_EQ(VOBJ_IsConsumed() != 0, c.refused) << c.text << " key " << c.key;
    }
}

}  // namespace
