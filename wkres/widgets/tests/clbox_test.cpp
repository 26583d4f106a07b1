// The grid list box: cell-cursor moves over a plain grid (only column 3 editable), and a table
// window over five vendor lines of the demo host driven by the kit's interaction script: what
// it shows (drawing journal), a split date typed and sent in parts, a store with one selected
// row read back from the host database, range selection with Shift, protected cells, the
// column menu and the question about changed rows that are not selected.
#include <algorithm>
#include <string>
#include <vector>

#include "dkl/datawin/bind.h"
#include "platform/kit/kittest.h"
#include "platform/kit/resformat.h"
#include "wkres/widgets/clbox.h"
#include "wkres/widgets/specs.h"
#include "wkres/testing/desk_fixture.h"
#include "wkres/appwin/twin.h"
#include "wkres/appwin/useropts.h"
#include "wkres/widgets/wgtconv.h"

namespace {

constexpr const char* kClboxVendRc = R"(module VEND
object ItemCol : ColSp { FieldName = "ITEM" Header = "Item" Type = "N" TERMPRESSFields = ("ITEM") EditWidth = 12 Key = 1 Protected = 1 }
object DescrCol : ColSp { FieldName = "DESCR" Header = "Description" Type = "N" TERMPRESSFields = ("DESCR") EditWidth = 30 }
object DueCol : ColSp { FieldName = "DUE" Header = "Due" Type = "D" TERMPRESSFields = ("DUE_D", "DUE_M", "DUE_Y") MaskString = "DD MM YY" EditWidth = 8 }
object PriceCol : ColSp { FieldName = "PRICE" Header = "Price" Type = "N" TERMPRESSFields = ("PRICE") EditWidth = 10 Protected = 1 }
object DESCR_lkup : Lkup { LookupTableName = "ITEMS" LookupFldName = "DESCR" }
window Sized : TWin {
    PanelList Lines { x = 0 y = 0 width = 400 height = 200
        CLBox G { x = 10 y = 20 width = 300 height = 150 rows = 2 cols = 1 ColSpecs = (VEND.ItemCol) } }
    TextEdit DESCR { }
}
window Win1 : TWin {
    title = "Vendors"
    CLBox Lines_LBOX { rows = 5 cols = 4 ColSpecs = (VEND.ItemCol, VEND.DescrCol, VEND.DueCol, VEND.PriceCol) }
}
)";

// The column menu and its key as the desktop ships them.
std::string ShippedPopUpRc() {
    std::string text;
    os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/hldesk/res/LBoxPopUpMod.rc", text);
    return text;
}

constexpr const char* kEditMenuRc = R"(module PopUp
menu TEdMenu {
    item Cut { text = "Cu&t" id = -128 }
    item Copy { text = "&Copy" id = -127 }
    item Paste { text = "&Paste" id = -126 }
    item Find { text = "&Find code" id = -27 }
    item Describe { text = "&Describe code" id = -28 }
    item Details { text = "Code &details" id = -26 }
    item Special { text = "&Special find code" id = -21 }
}
)";

// Five columns, only the third editable, in a plain window (no table view).
constexpr const char* kPlainRc = R"(module PLAIN
object P1 : ColSp { Header = "A" Type = "N" EditWidth = 4 Protected = 1 }
object P2 : ColSp { Header = "B" Type = "N" EditWidth = 4 Protected = 1 }
object P3 : ColSp { Header = "C" Type = "8" TERMPRESSFields = ("D", "M", "Y") EditWidth = 10 }
object P4 : ColSp { Header = "D" Type = "N" EditWidth = 4 Protected = 1 }
object P5 : ColSp { Header = "E" Type = "N" EditWidth = 4 Protected = 1 }
window Plain { CLBox G { rows = 4 cols = 5 ColSpecs = (PLAIN.P1, PLAIN.P2, PLAIN.P3, PLAIN.P4, PLAIN.P5) } }
)";

class Grid : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        TWIN_Install();
        COLSP_Install();
        CLBOX_Install();
        LKUPR_Install();
        FLDSP_Install();
        Load(kClboxVendRc, "VEND");
        Load(ShippedPopUpRc().c_str(), "POPUP");
        Load(kPlainRc, "PLAIN");
        Load(kEditMenuRc, "EDITMENU");
        CLBOX_InitModule();
        // Five lines for vendor V100, a date of three parts, a description with blanks around it.
        rlx::RunHostScript(
            "INSERT INTO table_fields VALUES ('VEND', 'DUE_D', 'L', 4, 2), ('VEND', 'DUE_M', 'L', 5, 2), ('VEND', 'DUE_Y', 'L', 6, 2);\n"
            "INSERT INTO table_rows VALUES ('VEND', 4, 'V100', 'ITEM', 'STAPLER'), ('VEND', 4, 'V100', 'DESCR', '  Desk stapler  '),"
            " ('VEND', 4, 'V100', 'PRICE', '12.00'), ('VEND', 5, 'V100', 'ITEM', 'INK'), ('VEND', 5, 'V100', 'DESCR', 'Ink, black'),"
            " ('VEND', 5, 'V100', 'PRICE', '9.90'), ('VEND', 6, 'V100', 'ITEM', 'PENS'), ('VEND', 6, 'V100', 'DESCR', 'Pens, blue'),"
            " ('VEND', 6, 'V100', 'PRICE', '3.20'), ('VEND', 1, 'V100', 'DUE_D', '15'), ('VEND', 1, 'V100', 'DUE_M', '06'),"
            " ('VEND', 1, 'V100', 'DUE_Y', '27');\n");
        session_ = ConnectFin();
    }

    void TearDown() override {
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

    GTIVIEW ReadVendor(const char* vendor) {
        GTIVIEW view = GtiCreateTableView(session_, "VEND", 10, "", 1000, nullptr);
        EXPECT_EQ(GtiOpenTableView(view, session_, nullptr), 0);
        GtiSetHeaderField(view, "VEND_NUM", vendor, nullptr);
        GtiSetActionRequest(view, 1001);
        GtiExecute(view, view, nullptr, nullptr);
        return view;
    }

    // The vendor's window shown with its lines; the grid as grid_.
    void* OpenWindow() {
        view_ = ReadVendor("V100");
        void* win = TWIN_Open(view_, main_, "FIN", 0);
        EXPECT_NE(win, nullptr);
        if (!win) return nullptr;
        WIN_Init(win);
        grid_ = kit::Find("Win1.Lines_LBOX");
        EXPECT_NE(grid_, nullptr);
        RES_NotifyData(win, 10001, nullptr);
        return win;
    }

    static std::string Line(GTIVIEW view, const char* field, int line) {
        char value[RLX_FIELD_BUFFER_SIZE] = "";
        GtiGetLineField(view, field, line, value, nullptr);
        std::string text = value;
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    // The select statuses of lines 1 to 5 ("USSSS").
    std::string Selected() const {
        std::string out;
        for (int i = 0; i < 5; ++i) out += GtiGetLineSelectStatus(view_, i);
        return out;
    }

    void Run(const std::string& script) {
        kit::SetScript(script);
        kit::RunScript();
    }

    QUORSESSION session_ = nullptr;
    GTIVIEW view_ = nullptr;
    void* grid_ = nullptr;
};

TEST_F(Grid, EditableCellMovesWrapAroundTheGrid) {
    void* win = WIN_Load("PLAIN", "Plain");
    ASSERT_NE(win, nullptr);
    WIN_Init(win);
    void* g = kit::Find("Plain.G");
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(CLBOX_GetNumRow(g), 4);
    EXPECT_EQ(CLBOX_IsLBoxEditable(g), 1);
    EXPECT_STREQ(CLBOX_GetCellContents(g, 0, 3), "C");   // row 0: the headings
    EXPECT_EQ(CLBOX_GetCellContents(g, 1, 0), nullptr);   // column 0 holds no data
    EXPECT_EQ(CLBOX_GetColEditWidth(g, 6), -1);           // no specification

    enum Op { Next, Prev, NextEd, PrevEd, NextRow, PrevRow, EdBeg, EdEnd };
    struct Case {
        Op op;
        int16_t col, row;
        int16_t toCol, toRow;
        int result;
    } cases[] = {
        {Next, 5, 4, 1, 1, -1}, {Prev, 1, 1, 5, 4, -1}, {Next, 5, 2, 1, 3, -1}, {Prev, 1, 3, 5, 2, -1},
        {NextEd, 3, 2, 3, 3, 1}, {NextEd, 3, 4, 3, 1, 1}, {NextEd, 1, 2, 3, 2, 1}, {PrevEd, 3, 1, 3, 4, 1},
        {PrevEd, 5, 2, 3, 2, 1}, {NextRow, 2, 4, 2, 1, -1}, {PrevRow, 2, 1, 2, 4, -1},
        {EdBeg, 5, 2, 3, 2, 1}, {EdEnd, 1, 4, 3, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.op) + " from " + std::to_string(c.col) + "," + std::to_string(c.row));
        LBOX_Cell from{c.col, c.row};
        LBOX_GoToCell(g, from);
        int result = -1;
        switch (c.op) {
            case Next: CLBOX_NextCell(g, from); break;
            case Prev: CLBOX_PrevCell(g, from); break;
            case NextEd: result = CLBOX_NextEditableCell(g, from); break;
            case PrevEd: result = CLBOX_PrevEditableCell(g, from); break;
            case NextRow: CLBOX_NextRow(g, from); break;
            case PrevRow: CLBOX_PrevRow(g, from); break;
            case EdBeg: result = CLBOX_EditableBegRow(g, from); break;
            case EdEnd: result = CLBOX_EditableEndRow(g, from); break;
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(LBOX_GetCurCol(g), c.toCol);
        EXPECT_EQ(LBOX_GetCurRow(g), c.toRow);
    }

    // Without an editable column every editable move answers 0 and the cursor stays.
    CLBOX_SetColEditableFlag(g, 3, 0);
    LBOX_Cell at{2, 2};
    LBOX_GoToCell(g, at);
    EXPECT_EQ(CLBOX_NextEditableCell(g, at), 0);
    EXPECT_EQ(CLBOX_PrevEditableCell(g, at), 0);
    EXPECT_EQ(CLBOX_EditableBegRow(g, at), 0);
    EXPECT_EQ(CLBOX_EditableEndRow(g, at), 0);
    EXPECT_EQ(CLBOX_EditableHome(g), 0);
    EXPECT_EQ(LBOX_GetCurCol(g), 2);
    EXPECT_EQ(LBOX_GetCurRow(g), 2);
    CLBOX_SetColEditableFlag(g, 3, 1);

    // Colours: kind 3 changes nothing; a row colour replaces the row's previous one.
    CLBOX_SetColors(g, 2, 1, 3, nullptr, CLR_GetBlue());
    EXPECT_EQ(CLBOX_GetRowCellContext(g, 2), 0);
    CLBOX_SetColors(g, 2, 1, 1, nullptr, CLR_GetBlue());
    intptr_t first = CLBOX_GetRowCellContext(g, 2);
    CLBOX_SetColors(g, 2, 1, 1, nullptr, CLR_GetStock54());
    EXPECT_NE(CLBOX_GetRowCellContext(g, 2), first);
    LBOX_CellAttr attr{};
    LBOX_GetCellAttr(g, 2, 3, &attr);
    EXPECT_EQ(attr.bg, CLR_GetStock54());

    // The long date of column 3: eight typed digits become two, two and four; "-" a blank.
    Run("click Plain.G 1 3\ntype Plain.G \"31122027\"\nclick Plain.G 2 3\ntype Plain.G \"1-2-2027\"\nenter Plain.G\n");
    EXPECT_STREQ(CLBOX_GetCellContents(g, 1, 3), "31 12 2027");
    EXPECT_STREQ(CLBOX_GetCellContents(g, 2, 3), "1 2 2027");
    WIN_Close(win);
}

TEST_F(Grid, ShowsTrimmedLinesAndSendsTheTypedDateInParts) {
    void* win = OpenWindow();
    ASSERT_NE(win, nullptr);
    std::vector<std::string> drawn = kit::Draw("Win1.Lines_LBOX");
    ASSERT_EQ(drawn.size(), 6u) << ::testing::PrintToString(drawn);
    EXPECT_EQ(drawn[0], "draw Win1.Lines_LBOX row 0: \"Item\" | \"Description\" | \"Due\" | \"Price\"");
    // The cursor starts on the first editable cell of row 1.
    EXPECT_EQ(drawn[1], "draw Win1.Lines_LBOX row 1: \"PAPER\" | \"Copier paper, A4\" focus | \"15 06 27\" | \"4.50\"");
    EXPECT_NE(drawn[3].find("\"Desk stapler\""), std::string::npos) << drawn[3];   // trimmed
    EXPECT_NE(drawn[5].find("\"PENS\""), std::string::npos) << drawn[5];

    // Six digits into the date of line 2: three pairs shown, three parts sent.
    Run("click Win1.Lines_LBOX 2 3\ntype Win1.Lines_LBOX \"010299\"\nenter Win1.Lines_LBOX\n");
    EXPECT_STREQ(CLBOX_GetCellContents(grid_, 2, 3), "01 02 99");
    EXPECT_EQ(Line(view_, "DUE_D", 2), "01");
    EXPECT_EQ(Line(view_, "DUE_M", 2), "02");
    EXPECT_EQ(Line(view_, "DUE_Y", 2), "99");
    EXPECT_EQ(GtiGetLineChangeStatus(view_, 1), 'C');
    // Slashes and one-digit parts: blanks shown, leading zeros sent.
    Run("click Win1.Lines_LBOX 3 3\ntype Win1.Lines_LBOX \"1/2/99\"\nenter Win1.Lines_LBOX\n");
    EXPECT_STREQ(CLBOX_GetCellContents(grid_, 3, 3), "1 2 99");
    EXPECT_EQ(Line(view_, "DUE_D", 3), "01");
    EXPECT_EQ(Line(view_, "DUE_M", 3), "02");
    // The same text again writes nothing and leaves the line unchanged.
    GtiSetLineChangeStatus(view_, 2, 'U');
    Run("click Win1.Lines_LBOX 3 3\ntype Win1.Lines_LBOX \"1 2 99\"\nenter Win1.Lines_LBOX\n");
    EXPECT_EQ(GtiGetLineChangeStatus(view_, 2), 'U');
    WIN_Close(win);
}

TEST_F(Grid, StoreWithOneSelectedRowChangesOnlyThatRowOnTheHost) {
    void* win = OpenWindow();
    ASSERT_NE(win, nullptr);
    Run("click Win1.Lines_LBOX 2 2\ntype Win1.Lines_LBOX \"Toner, black\"\n"
        "click Win1.Lines_LBOX 4 2\ntype Win1.Lines_LBOX \"Stapler, heavy\"\n"
        "click Win1.Lines_LBOX 2 2\n");
    EXPECT_EQ(Selected(), "USUUU");
    // Line 4 changed but not selected: the window asks before the store (answered No).
    Run("answer no\n");
    TWIN_ExecuteAction(win, 1011);
    EXPECT_EQ(JournalCount("alert question \"Data in line(s) 4 have been changed, but the line(s) is/are unselected.  "
                           "Do you want to select them before executing the action?\" -> no"), 1);
    GTIVIEW again = ReadVendor("V100");
    EXPECT_EQ(Line(again, "DESCR", 2), "Toner, black");
    EXPECT_EQ(Line(again, "DESCR", 4), "Ink, black");     // changed but unselected: not stored
    EXPECT_EQ(Line(again, "ITEM", 1), "PAPER");           // blanked in the view only
    EXPECT_EQ(Line(again, "ITEM", 5), "PENS");
    GtiCloseTableView(&again, nullptr);
    WIN_Close(win);
}

TEST_F(Grid, ShiftDownSelectsARangeAndProtectedCellsPickTheirRow) {
    void* win = OpenWindow();
    ASSERT_NE(win, nullptr);
    Run("click Win1.Lines_LBOX 2 2\nkey Win1.Lines_LBOX 22 0 8\nkey Win1.Lines_LBOX 22 0 8\nkey Win1.Lines_LBOX 22 0 8\n");
    EXPECT_EQ(Selected(), "USSSS");
    EXPECT_EQ(LBOX_GetCurRow(grid_), 5);
    EXPECT_EQ(TWIN_GetCursorPos(win), 8);   // row 5 + 3
    // Down on the last row wraps to row 1, which alone is selected.
    Run("key Win1.Lines_LBOX 22\n");
    EXPECT_EQ(LBOX_GetCurRow(grid_), 1);
    EXPECT_EQ(Selected(), "SUUUU");
    // A click on a protected cell of the cursor's row leaves the cursor where it was; on another
    // row it picks that row and stays on the clicked cell, where nothing can be typed.
    Run("click Win1.Lines_LBOX 3 2\nclick Win1.Lines_LBOX 3 4\n");
    EXPECT_EQ(LBOX_GetCurRow(grid_), 3);
    EXPECT_EQ(LBOX_GetCurCol(grid_), 2);
    Run("click Win1.Lines_LBOX 5 4\n");
    EXPECT_EQ(LBOX_GetCurRow(grid_), 5);
    EXPECT_EQ(LBOX_GetCurCol(grid_), 4);
    EXPECT_EQ(Selected(), "UUUUS");
    // Typing into a protected cell is refused: the editor does not open there.
    LBOX_CancelEdit(grid_);
    LBOX_Cell item{1, 2};
    LBOX_GoToCell(grid_, item);
    EXPECT_EQ(LBOX_BeginEdit(grid_), 0);
    WIN_Close(win);
}

TEST_F(Grid, TheColumnMenuNeverHidesTheLastVisibleColumn) {
    void* win = OpenWindow();
    ASSERT_NE(win, nullptr);
    void* menu = CLBOX_GetPopUpMenu(grid_);
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(MENU_GetItemText(menu, 103), "Due");
    // Shift+F10 opens the column menu, as a desktop's context menu key does.
    Run("click Win1.Lines_LBOX 1 1\nkeys Win1 {Shift+F10}\npopup 101\nkeys Win1 {Shift+F10}\npopup 102\n"
        "keys Win1 {Shift+F10}\npopup 104\n");
    EXPECT_EQ(CLBOX_GetColMinimized(grid_, 1), 1);
    EXPECT_EQ(CLBOX_GetColMinimized(grid_, 2), 1);
    EXPECT_EQ(CLBOX_GetColMinimized(grid_, 4), 1);
    EXPECT_EQ(LBOX_GetColWidth(grid_, 1), 1);
    // Column 3 alone is visible: its item is disabled, "hide all" too, and choosing it changes nothing.
    Run("keys Win1 {Shift+F10}\npopup 103\n");
    EXPECT_EQ(CLBOX_GetColMinimized(grid_, 3), 0);
    EXPECT_EQ(MENU_IsItemEnabled(menu, 103), 0);
    EXPECT_EQ(MENU_IsItemEnabled(menu, 99), 0);
    EXPECT_EQ(MENU_IsItemEnabled(menu, 98), 1);
    // "Show all" brings the hidden columns back at their saved widths.
    Run("keys Win1 {Shift+F10}\npopup 98\n");
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(CLBOX_GetColMinimized(grid_, c), 0) << c;
    EXPECT_GT(LBOX_GetColWidth(grid_, 1), 1);
    WIN_Close(win);
}

TEST_F(Grid, TheEditMenuOffersLookupsOnlyForColumnsWithALookup) {
    void* win = OpenWindow();
    ASSERT_NE(win, nullptr);
    // No row selected: the menu does not open.
    Run("click Win1.Lines_LBOX 2 2\n");
    RES_NotifyData(grid_, 10010, nullptr);
    Run("rclick Win1.Lines_LBOX 2 2\n");
    EXPECT_EQ(JournalCount("alert info \"Select a row to perform this action.\""), 1);
    EXPECT_EQ(JournalCount("popup TEdMenu"), 0);
    // The description has "DESCR_lkup": find code can be chosen; the date has none: it cannot.
    Run("click Win1.Lines_LBOX 2 2\nrclick Win1.Lines_LBOX 2 2\npopup -27\n"
        "click Win1.Lines_LBOX 2 3\nrclick Win1.Lines_LBOX 2 3\npopup -27\nrclick Win1.Lines_LBOX 2 3\npopup -128\n");
    EXPECT_EQ(JournalCount("popup TEdMenu -> -27"), 1);
    EXPECT_EQ(JournalCount("popup TEdMenu -> 0"), 1);
    EXPECT_EQ(JournalCount("popup TEdMenu -> -128"), 1);
    WIN_Close(win);
}

TEST_F(Grid, ListStylesColourTheRowsAndGiveWayToTheNextStyle) {
    void* mainWin = LoadMainWindow();   // the user options live with the desktop's main window
    WIN_Init(mainWin);
    if (!desktop_->userOptions) desktop_->userOptions = S_CreateUserOptions();
    void* win = OpenWindow();
    ASSERT_NE(win, nullptr);
    CWIN_OptionsSetLBoxStyle("Striped");
    RES_Notify(grid_, KEV_ACTIVATE);
    LBOX_CellAttr attr{};
    LBOX_GetCellAttr(grid_, 3, 2, &attr);
    EXPECT_EQ(attr.bg, CLR_GetStock54());
    LBOX_GetCellAttr(grid_, 2, 2, &attr);
    EXPECT_EQ(attr.bg, CLR_GetStock86());
    CWIN_OptionsSetLBoxStyle("Default");
    RES_Notify(grid_, KEV_ACTIVATE);
    LBOX_GetCellAttr(grid_, 3, 2, &attr);
    EXPECT_EQ(attr.bg, CLR_GetStock86());   // the stripes went with the old style
    CWIN_OptionsSetBlueDataBg(1);
    RES_Notify(grid_, KEV_ACTIVATE);
    LBOX_GetCellAttr(grid_, 3, 2, &attr);
    EXPECT_EQ(attr.bg, CLR_GetBlue());
    WIN_Close(win);
    desktop_->mainWin = main_;
    RES_Destroy(mainWin);
}

TEST_F(Grid, ClearAndExecuteBlanksTheLinesAndRunsTheClearAction) {
    void* win = OpenWindow();
    ASSERT_NE(win, nullptr);
    Run("click Win1.Lines_LBOX 2 2\n");
    rlx::ClearCallLog();
    Run("keys Win1 {F12}\n");
    // Every field of the five lines blanked (6 fields each), the action requested and run, and
    // the window refreshed from what the host answered.
    std::vector<std::string> calls = rlx::CallLog();
    auto execute = std::find(calls.begin(), calls.end(), "GtiExecute");
    ASSERT_NE(execute, calls.end());
    EXPECT_EQ(std::count(calls.begin(), execute, "GtiSetLineField"), 30);
    EXPECT_EQ(std::count(calls.begin(), execute, "GtiSetActionRequest"), 1);
    EXPECT_EQ(std::count(execute, calls.end(), "GtiGetLineField"), 30);
    EXPECT_EQ(GtiGetActionRequest(view_), 1004);
    EXPECT_STREQ(CLBOX_GetCellContents(grid_, 5, 1), "PENS");
    WIN_Close(win);
}

TEST_F(Grid, HostFailuresAreShownAndLeaveTheGridAsItWas) {
    // The view refuses the grid's set-up: the alert names what was being done and the model is
    // given back (the window is destroyed by the kit's frame or closed here).
    view_ = ReadVendor("V100");
    void* win = TWIN_Open(view_, main_, "FIN", 0);
    ASSERT_NE(win, nullptr);
    rlx::InjectFailure("GtiInitTableView", "view is busy");
    TryFrame frame("test");
    bool failed = false;
    try {
        WIN_Init(win);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        failed = true;
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(JournalCount("alert info \"initializing the table view\""), 1);
    void* grid = kit::Find("Win1.Lines_LBOX");
    if (grid) {
        EXPECT_EQ(CLBOX_GetCellInfoPtr(grid), nullptr);
    }
    if (kit::Find("Win1")) WIN_Close(win);

    // A failing read keeps the cell's text and the grid goes on with the next cells.
    void* again = OpenWindow();
    ASSERT_NE(again, nullptr);
    rlx::InjectFailure("GtiGetLineField", "line gone");
    CLBOX_GetTableFieldData(grid_, 1, 1);
    EXPECT_STREQ(CLBOX_GetCellContents(grid_, 1, 1), "PAPER");
    EXPECT_EQ(JournalCount("alert info \"line gone\""), 1);
    WIN_Close(again);
}

TEST_F(Grid, FieldRequestsAndRowCommands) {
    void* win = OpenWindow();
    ASSERT_NE(win, nullptr);
    void* spec = FLDSP_Create();
    FLDSP_SetFieldName(spec, "DUE_M");
    FieldValueRec value{spec, "old"};
    FieldValueMsg request{&value, 1};
    // No row selected: an empty answer, and the request is served all the same.
    RES_NotifyData(grid_, 10010, &request);
    EXPECT_EQ(request.count, 0);
    EXPECT_EQ(CLBOX_GetShiftSelRow(grid_), -1);
    request.count = 1;
    RES_NotifyData(grid_, 10001, &request);
    EXPECT_EQ(request.count, 0);
    EXPECT_STREQ(value.value, "");
    // Line 1 selected: its month; a set writes the part into its run of the cell.
    GtiSetLineSelectStatus(view_, 0, 'S');
    request.count = 1;
    RES_NotifyData(grid_, 10001, &request);
    EXPECT_STREQ(value.value, "06");
    std::snprintf(value.value, sizeof value.value, "%s", "11");
    request.count = 1;
    RES_NotifyData(grid_, 10000, &request);
    EXPECT_STREQ(CLBOX_GetCellContents(grid_, 1, 3), "15 11 27");
    EXPECT_EQ(Line(view_, "DUE_M", 1), "11");
    // An unknown field leaves the request pending.
    FLDSP_SetFieldName(spec, "NOSUCH");
    request.count = 1;
    RES_NotifyData(grid_, 10001, &request);
    EXPECT_EQ(request.count, 1);
    RES_Release(spec);
    // Select all, then exactly the changed lines.
    request.count = 1;
    RES_NotifyData(grid_, 10009, &request);
    EXPECT_EQ(Selected(), "SSSSS");
    GtiSetLineChangeStatus(view_, 3, 'C');
    RES_NotifyData(grid_, 10011, &request);
    EXPECT_EQ(Selected(), "SUUSU");   // line 1 was written by the field request
    EXPECT_EQ(request.count, 0);
    WIN_Close(win);
}

TEST_F(Grid, TheTableWindowFitsItsGridToThePanelListOnResize) {
    void* win = WIN_Load("VEND", "Sized");
    ASSERT_NE(win, nullptr);
    WIN_Init(win);
    auto* t = static_cast<TWinRec*>(win);
    EXPECT_EQ(t->lboxMargin[0], 100);
    EXPECT_EQ(t->lboxMargin[1], 50);
    EXPECT_EQ(t->lboxRect[2], 300);
    void* list = kit::Find("Sized.Lines");
    void* grid = kit::Find("Sized.Lines.G");
    ASSERT_TRUE(list && grid);
    struct Case {
        int width, height;
        int gridWidth, gridHeight;
    } cases[] = {
        {600, 300, 478, 230},   // 0 + 600 - 10 - 100 - 12, 0 + 300 - 20 - 50
        {100, 50, 300, 150},    // never below the size the grid had at creation
    };
    for (const Case& c : cases) {
        VOBJ_SetBounds(list, 0, 0, c.width, c.height);
        RES_Notify(win, KEV_RESIZE);
        VOBJ_Rect rect{};
        VOBJ_GetRect(grid, &rect);
        EXPECT_EQ(rect.right - rect.left, c.gridWidth) << c.width;
        EXPECT_EQ(rect.bottom - rect.top, c.gridHeight) << c.height;
        EXPECT_EQ(rect.left, 10);
    }
    WIN_Close(win);
}

TEST_F(Grid, WidgetsBindByTheirWindowClassAndServeTheirOwnField) {
    void* sized = WIN_Load("VEND", "Sized");
    void* plain = WIN_Load("PLAIN", "Plain");
    ASSERT_TRUE(sized && plain);
    WIN_Init(sized);
    WIN_Init(plain);
    void* edit = kit::Find("Sized.DESCR");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(WGT_GetBinding(edit), WGT_BIND_TABLE);
    EXPECT_EQ(WGT_GetBinding(kit::Find("Plain.G")), WGT_BIND_NONE);
    void* spec = FLDSP_Create();
    FieldValueRec value{spec, ""};
    FieldValueMsg request{&value, 1};
    struct Case {
        const char* field;
        int pending, serves;
    } cases[] = {{"DESCR", 1, 1}, {"descr", 1, 0}, {"ITEM", 1, 0}, {"DESCR", 0, 0}};
    for (const Case& c : cases) {
        FLDSP_SetFieldName(spec, c.field);
        request.count = c.pending;
        EXPECT_EQ(WGT_ServesRequest(edit, &request), c.serves) << c.field << " " << c.pending;
    }
    RES_Release(spec);
    // A header field with the focus: cursor position 3, once the window has a view.
    TWIN_SetCursorPos(sized, 7);
    WGT_TableHeaderFocus(edit);
    EXPECT_EQ(TWIN_GetCursorPos(sized), 7);   // no view
    GTIVIEW view = ReadVendor("V100");
    TWIN_SetTableView(sized, view);
    WGT_TableHeaderFocus(edit);
    EXPECT_EQ(TWIN_GetCursorPos(sized), 3);

    // A host step of a widget: the record's text (the host's message) in an alert, the failure
    // caught by the widget's own frame, the host left as it was.
    int done = WGT_HostStep("CTEd", "cted", "CTED_SetTableFieldData", "dkl", "setting a header field's value",
                            [&](ElogRecord* rec) { GtiSetHeaderField(view, "STATE", "NY", rec); });
    EXPECT_EQ(done, 1);
    rlx::InjectFailure("GtiSetHeaderField", "field is protected");
    done = WGT_HostStep("CTEd", "cted", "CTED_SetTableFieldData", "dkl", "setting a header field's value",
                        [&](ElogRecord* rec) { GtiSetHeaderField(view, "STATE", "TX", rec); });
    EXPECT_EQ(done, 0);
    EXPECT_EQ(JournalCount("alert info \"field is protected\""), 1);
    char state[RLX_FIELD_BUFFER_SIZE] = "";
    GtiGetHeaderField(view, "STATE", state, nullptr);
    EXPECT_EQ(std::string(state).substr(0, 2), "NY");
    WIN_Close(sized);
    WIN_Close(plain);
}

}  // namespace

// A click with Shift picks the rows from the one picked before to the clicked one; with Ctrl it
// adds or takes away the clicked row alone: the modifiers of a person's click reach the grid.
TEST_F(Grid, ShiftAndCtrlClicksPickSeveralRows) {
    void* win = OpenWindow();
    ASSERT_NE(win, nullptr);
    Run("click Win1.Lines_LBOX 2 2\nclick Win1.Lines_LBOX 4 2 8\n");
    EXPECT_EQ(Selected(), "USSSU");
    Run("click Win1.Lines_LBOX 3 2 16\n");
    EXPECT_EQ(Selected(), "USUSU");
    Run("click Win1.Lines_LBOX 5 2 16\n");
    EXPECT_EQ(Selected(), "USUSS");
    Run("click Win1.Lines_LBOX 1 2\n");
    EXPECT_EQ(Selected(), "SUUUU");
    WIN_Close(win);
}
