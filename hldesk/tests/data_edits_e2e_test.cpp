// The data windows as a user edits them, through hldesk on a copy of the demo installation: the
// vendor items grid's focus keys, protected cells, typed characters, record view, Cut fields and
// scratch pad; the invoice's lines deleted and duplicated, its fields copied and pasted, its row
// and page keys; a free-form note, a sticky note and a vendor's header fields kept across
// sessions. Each run's effects are read from the journal and the host database; under the
// sanitizer build a memory fault ends the run with a report and a failing status.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "hldesk/tests/desktop_session.h"
#include "hldesk/tests/picture_pixel.h"
#include "platform/os/os.h"

namespace {

using namespace hldesk_test;

const std::string kVendorItems =
    "node Win1.Tree \" Go To \"\ntype Win1.Code \"vitm\"\nenter Win1.Code\n"
    "type Win1.Header.VEND_NUM \"V100\"\nchoose Win1 1001\n";
const std::string kVendors =
    "node Win1.Tree \" Go To \"\ntype Win1.Code \"vend\"\nenter Win1.Code\ntype Win1.VEND_NUM \"V100\"\nchoose Win1 1001\n";
const std::string kStoreAndExit = "choose Win1 1011\nanswer yes\nclose Win1\nanswer yes\n";
const std::vector<std::string> kInvoice = {"--document", "FIN", "|||INV|AP|00000001|"};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A character typed into the vendor items grid's cell editor `count` times, key by key: the keys
// and the text they make.
std::pair<std::string, std::string> TypedInGrid(const std::string& character, int count) {
    std::pair<std::string, std::string> out;
    for (int i = 0; i < count; ++i) {
        out.first += "key Win1.Lines_LBOX 1 \"" + character + "\"\n";
        out.second += character;
    }
    return out;
}

class DataEdits : public DesktopSession {
protected:
    // One field of the vendor items' host lines of V100, in line order.
    std::vector<std::string> ItemField(const char* field) {
        return HostStrings(db_, std::string("SELECT value FROM table_rows WHERE table_name = 'VITM' AND row_key = 'V100' "
                                            "AND field_name = '") + field + "' ORDER BY row_no");
    }
    // A header field of invoice 1 on the host.
    std::string InvoiceHeader(const char* field) {
        auto values = HostStrings(db_, std::string("SELECT value FROM document_values WHERE doc_key LIKE '%INV|AP|00000001%' "
                                                   "AND component = 'DOCH' AND field_name = '") + field + "'");
        return values.empty() ? "(none)" : values[0];
    }
    static void ExpectClean(const Result& r) {
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_FALSE(Has(r.output, "Sanitizer")) << r.output;
    }
};

// Ctrl+Tab and Ctrl+Shift+Tab leave the grid for the next and previous field; the record view
// opened by a double click on a protected cell shows the clicked row with its protected fields
// read-only, and opened again after its OK it takes another row's edit; a click on a protected cell of another row leaves nothing typed to any row.
TEST_F(DataEdits, GridFocusKeysProtectedCellsAndTheRecordView) {
    Result r = DesktopText(kVendorItems +
                           "click Win1.Lines_LBOX 2 2\nkey Win1.Lines_LBOX 7 0 16\n"
                           "click Win1.Lines_LBOX 3 2\nkey Win1.Lines_LBOX 7 0 24\n"
                           "note view\nclick Win1.Lines_LBOX 2 2\ndclick Win1.Lines_LBOX 5 1\ndump VITM_REC\n"
                           "type VITM_REC.1 \"RENAMED\"\ntype VITM_REC.4 \"0.01\"\ntype VITM_REC.2 \"meant for PENS\"\n"
                           "press VITM_REC.OK\n"
                           "dclick Win1.Lines_LBOX 4 2\ntype VITM_REC.2 \"Ink, blue\"\npress VITM_REC.OK\n"
                           "note protected click\nclick Win1.Lines_LBOX 1 2\nclick Win1.Lines_LBOX 2 4\n"
                           "type Win1.Lines_LBOX \"62.00\"\nnote end\n" + kStoreAndExit);
    ExpectClean(r);
    std::string view = DesktopSession::Step(r.journal, "view");
    EXPECT_TRUE(Has(view, "VITM_REC.1 TextEdit \"PENS\" readonly")) << view;
    EXPECT_TRUE(Has(view, "Record  5 of  5 Current Records")) << view;
    // The view leaves the screen at its OK and comes back at the next double click.
    size_t first = view.find("open VITM_REC"), second = view.find("open VITM_REC", first + 1);
    EXPECT_NE(second, std::string::npos) << view;
    EXPECT_TRUE(Has(DesktopSession::Step(r.journal, "protected click"), "has no cell to edit")) << r.journal;
    EXPECT_EQ(ItemField("ITEM"), (std::vector<std::string>{"PAPER", "TONER", "STAPLER", "INK", "PENS"}));
    EXPECT_EQ(ItemField("PRICE"), (std::vector<std::string>{"4.50", "61.00", "12.00", "9.90", "3.20"}));
    EXPECT_EQ(ItemField("DESCR"), (std::vector<std::string>{"Copier paper, A4", "Toner cartridge", "  Desk stapler  ",
                                                           "Ink, blue", "meant for PENS"}));
}

// What a person types into the record view is written to its cell as the field is left, with no
// Enter: by OK, by Tab, by a click on another field, by Next and by Previous.
TEST_F(DataEdits, TheRecordViewKeepsTypedTextWhenItsFieldIsLeft) {
    Result r = DesktopText(kVendorItems +
                           "dclick Win1.Lines_LBOX 4 2\nkeys VITM_REC {Ctrl+A} Ink, {Space} red\nclick VITM_REC.OK\n"
                           "dclick Win1.Lines_LBOX 5 2\nkeys VITM_REC {End} Y {Tab}\nclick VITM_REC.OK\n"
                           "dclick Win1.Lines_LBOX 3 2\nkeys VITM_REC {End} Z\nclick VITM_REC.4\nclick VITM_REC.OK\n"
                           "dclick Win1.Lines_LBOX 1 2\ntype VITM_REC.2 \"Paper, A3\"\npress VITM_REC.Next\n"
                           "type VITM_REC.2 \"Toner, black\"\npress VITM_REC.Previous\npress VITM_REC.OK\n" +
                           kStoreAndExit);
    ExpectClean(r);
    EXPECT_EQ(ItemField("DESCR"), (std::vector<std::string>{"Paper, A3", "Toner, black", "Desk staplerZ",
                                                           "Ink, red", "Pens, blueY"}));
}

// A click on a protected cell of the row being edited goes back to the typed text, which the next
// keys go on; once Esc has taken the typed text back, keys after such a click reach no cell.
TEST_F(DataEdits, KeysAfterAClickOnAProtectedCellOfTheSameRow) {
    Result r = DesktopText(kVendors +
                           "click Win1.Lines_LBOX 1 2\nkey Win1.Lines_LBOX 1 Y\nclick Win1.Lines_LBOX 1 3\n"
                           "key Win1.Lines_LBOX 1 Z\nenter Win1.Lines_LBOX\n"
                           "click Win1.Lines_LBOX 2 2\nkey Win1.Lines_LBOX 1 X\nkey Win1.Lines_LBOX 3\n"
                           "click Win1.Lines_LBOX 2 3\nkey Win1.Lines_LBOX 1 7\nkey Win1.Lines_LBOX 1 7\n"
                           "enter Win1.Lines_LBOX\nnote typed\ndump Win1\nnote end\nclose Win1\nanswer no\n"
                           "close Win1\nanswer yes\n");
    ExpectClean(r);
    std::string typed = DesktopSession::Step(r.journal, "typed");
    EXPECT_TRUE(Has(typed, "[PAPER|YZ|4.50] [TONER|Toner cartridge|61.00]")) << typed;
}

// The vendor items window shows no vendor's lines before a vendor is read, so there is nothing a
// Store could write without a vendor number.
TEST_F(DataEdits, VendorItemsShowNoLinesBeforeARead) {
    Result r = DesktopText("node Win1.Tree \" Go To \"\ntype Win1.Code \"vitm\"\nenter Win1.Code\nnote unread\ndump Win1\n"
                           "note end\nclose Win1\nanswer yes\n");
    ExpectClean(r);
    std::string unread = DesktopSession::Step(r.journal, "unread");
    EXPECT_TRUE(Has(unread, "Lines_LBOX CLBox")) << unread;
    EXPECT_FALSE(Has(unread, "PAPER")) << unread;
}

// The description takes 30 characters typed key by key: 16 two-byte ones and an "x" stay in the
// cell (the byte count reached 30 at the fifteenth), and the date after it stays empty.
TEST_F(DataEdits, AGridCellCountsTypedCharactersNotBytes) {
    auto [keys, typed] = TypedInGrid("\u00E9", 16);
    Result r = DesktopText(kVendorItems + "click Win1.Lines_LBOX 2 2\n" + keys + "key Win1.Lines_LBOX 1 x\n" +
                           "click Win1.Lines_LBOX 3 2\nnote typed\ndump Win1\nnote end\nclose Win1\nanswer no\n"
                           "close Win1\nanswer yes\n");
    ExpectClean(r);
    std::string shown = DesktopSession::Step(r.journal, "typed");
    EXPECT_TRUE(Has(shown, "[TONER|" + typed + "x||61.00]")) << shown;
}

// A description of the field's full width in Cyrillic (30 characters, 60 bytes) is stored by the
// host and shown whole in the next session.
TEST_F(DataEdits, AFullWidthCyrillicDescriptionIsStoredAndReadBack) {
    auto [keys, typed] = TypedInGrid("\u0416", 30);
    Result stored = DesktopText(kVendorItems + "click Win1.Lines_LBOX 2 2\n" + keys + "click Win1.Lines_LBOX 3 2\n" +
                                kStoreAndExit);
    ExpectClean(stored);
    EXPECT_FALSE(Has(stored.journal, "too long")) << stored.journal;
    EXPECT_EQ(ItemField("DESCR")[1], typed);
    Result next = DesktopText(kVendorItems + "note shown\ndump Win1\nnote end\nclose Win1\nanswer yes\n");
    ExpectClean(next);
    EXPECT_TRUE(Has(DesktopSession::Step(next.journal, "shown"), "[TONER|" + typed + "|")) << next.journal;
}

// Cut fields takes the text being typed in the selected row before it cuts, so Paste fields puts
// it into another row; a scratch-pad entry chosen from the grid's own menu is pasted into the grid.
TEST_F(DataEdits, CutFieldsKeepsTheTypedTextAndTheGridMenuPastesFromTheScratchPad) {
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(demo_, "SPAD.INI"),
                                   "[ENTRIES]\nrowdescr=\vDESCR[0]\vFrom the scratch pad\v\n"));
    Result r = DesktopText(kVendorItems +
                           "click Win1.Lines_LBOX 1 2\nkey Win1.Lines_LBOX 1 N\nkey Win1.Lines_LBOX 1 e\n"
                           "key Win1.Lines_LBOX 1 w\nchoose Win1 65414\nclick Win1.Lines_LBOX 4 2\nchoose Win1 65416\n"
                           "click Win1.Lines_LBOX 3 2\nrclick Win1.Lines_LBOX 3 2\npopup -124\npress Win2.OK\n" +
                           kStoreAndExit);
    ExpectClean(r);
    EXPECT_EQ(ItemField("DESCR"), (std::vector<std::string>{"", "Toner cartridge", "From the scratch pad", "New",
                                                           "Pens, blue"}));
}

// A chart of the grid's prices where one is negative cannot be a pie: Pie is disabled and the
// chart shows bars side by side.
TEST_F(DataEdits, AGridChartOverANegativePriceIsNoPie) {
    HostRun(db_, "UPDATE table_rows SET value = '-9.90' WHERE table_name = 'VITM' AND row_no = 4 AND field_name = 'PRICE';");
    Result r = DesktopText(kVendorItems + "click Win1.Lines_LBOX 3 2\nkey Win1.Lines_LBOX 22 0 8\npress Win1.CHART_PRICES\n"
                           "note chart\ndump ChartWin\npress ChartWin.CHART_TYPE_PANEL.CHART_PIE\n"
                           "press ChartWin.CHART_ACTION_PANEL.Refresh\nnote end\nclose Win1\nanswer yes\n");
    ExpectClean(r);
    std::string chart = DesktopSession::Step(r.journal, "chart");
    EXPECT_TRUE(Has(chart, "CHART_PIE RadioButton off \"Pie\" disabled")) << chart;
    EXPECT_TRUE(Has(chart, "chart CHART \"Prices\" type 1 style 0 2x1 [12] [-9.9]")) << chart;
}

// Deleting every line of the invoice with the focus in one of them, then duplicating the new line
// and saving, and a click in the header afterwards: no freed field is used.
TEST_F(DataEdits, DeletedLinesHoldingTheFocusAndASaveAfterDuplicatingTheNewLine) {
    Result r = DesktopText("type Win1.Lines.Row#3.ACCOUNT \"\"\nchoose Win1 65472\nchoose Win1 65477\n"
                           "click Win1.Header.VEND_NUM\nchoose Win1 65478\nchoose Win1 2059\n"
                           "close Win1\nanswer no\nclose Win1\nanswer yes\n", kInvoice);
    ExpectClean(r);
}

// A field marked with Shift+click, copied and pasted through its own menu keeps its amount (the
// pasted amount is the one the host holds, so nothing is written back).
TEST_F(DataEdits, CopyAndPasteFieldsFromAMarkedFieldsMenuKeepItsValue) {
    Result r = DesktopText("click Win1.Header.TOTAL 8\nrclick Win1.Header.TOTAL\npopup -121\n"
                           "rclick Win1.Header.INV_DATE\npopup -120\nchoose Win1 2059\nclose Win1\nanswer yes\n", kInvoice);
    ExpectClean(r);
    EXPECT_EQ(InvoiceHeader("TOTAL"), "65.50");
}

// Shift+Down and Ctrl+Up in a line's field move the current line (the keys that select lines in a panel list).
TEST_F(DataEdits, ModifiedRowKeysMoveTheCurrentLine) {
    Result r = DesktopText("key Win1.Lines.Row#2.DESCR 22 0 8\nnote down\ndump Win1\n"
                           "key Win1.Lines.Row#3.DESCR 21 0 16\nnote up\ndump Win1\nnote end\n"
                           "close Win1\nanswer yes\n", kInvoice);
    ExpectClean(r);
    EXPECT_TRUE(Has(DesktopSession::Step(r.journal, "down"), "Message2 TextEdit \"Status: SAVED    Ln 2/2\"")) << r.journal;
    EXPECT_TRUE(Has(DesktopSession::Step(r.journal, "up"), "Message2 TextEdit \"Status: SAVED    Ln 1/2\"")) << r.journal;
}

// The invoice vendor's Code details opens the vendor window on that vendor; Choose in the vendor
// list of the vendor items' Find Code gives back the vendor clicked.
TEST_F(DataEdits, CodeDetailsAndChooseInTheVendorList) {
    Result details = DesktopText("rclick Win1.Header.VEND_NUM\npopup -26\ndump Win1\nclose Win1\nclose Win1\n"
                                 "answer yes\n", kInvoice);
    ExpectClean(details);
    EXPECT_TRUE(Has(details.journal, "open Win1 \"Vendor Maintenance\"")) << details.journal;
    EXPECT_TRUE(Has(details.journal, "[PAPER|Copier paper, A4|4.50] [TONER|Toner cartridge|61.00]")) << details.journal;
    Result chosen = DesktopText("node Win1.Tree \" Go To \"\ntype Win1.Code \"vitm\"\nenter Win1.Code\n"
                                "type Win1.Header.VEND_NUM \"V2\"\nrclick Win1.Header.VEND_NUM\npopup -27\n"
                                "toolbar Win1.TBar1 VENDLIST\nclick Win1.Panel.Win1#4.Lines_LBOX 2 1\n"
                                "toolbar Win1.Panel.Win1#4.TBar1 Choose\nnote chosen\ndump Win1\nclose Win1\nanswer yes\n");
    ExpectClean(chosen);
    EXPECT_TRUE(Has(DesktopSession::Step(chosen.journal, "chosen"), "Header.VEND_NUM CTEd \"V200\"")) << chosen.journal;
}

// A sticky note typed into its field is saved and shown again in the next session.
TEST_F(DataEdits, ATypedStickyNoteIsSavedAndReadBack) {
    Result first = DesktopText(kVendors + "choose Win1 7001\ntype Win1.Note \"Call this vendor about toner\"\n"
                                          "press Win1.Save\nclose Win1\nanswer yes\n");
    ExpectClean(first);
    Result second = DesktopText(kVendors + "choose Win1 7001\ndump Win1\nclose Win1\nclose Win1\nanswer yes\n");
    ExpectClean(second);
    EXPECT_TRUE(Has(second.journal, "Win1.Note TextEdit \"Call this vendor about toner\"")) << second.journal;
}

// Names, descriptions and notes in letters beyond A to Z: a bookmark name or description too long
// for its record is refused with the reason and stays typed, a shorter one is kept; a sticky note
// longer than its record is refused on Save with the number of its letters the record keeps, and a
// note that fits is saved whole.
TEST_F(DataEdits, BookmarkNamesAndStickyNotesKeepWholeCharacters) {
    std::string note = "a", tooLongNote = "a", description;
    for (int i = 0; i < 255; ++i) note += "\u0436";
    for (int i = 0; i < 300; ++i) tooLongNote += "\u0436";
    for (int i = 0; i < 199; ++i) description += "\u05d0";
    const std::string tooLong = "\u041f\u043e\u0441\u0442\u0430\u0432\u0449\u0438\u043a\u0438 "
                                "\u0431\u0443\u043c\u0430\u0433\u0438";   // 17 characters, 33 bytes
    Result first = DesktopText(kVendors + "choose Win1 1609\ntype Win1.TEDName \"" + tooLong + "\"\npress Win1.OK\n"
                               "note refused\ndump Win1\ntype Win1.TEDName \"B\u00fccher & Papier\"\n"
                               "type Win1.TEDDesc \"" + description + "\"\npress Win1.OK\nnote description\ndump Win1\n"
                               "type Win1.TEDDesc \"" + description.substr(0, 127 * 2) + "\"\nnote kept\npress Win1.OK\n"
                               "note note\nchoose Win1 7001\ntype Win1.Note \"" + tooLongNote + "\"\npress Win1.Save\n"
                               "note shorter\ntype Win1.Note \"" + note + "\"\npress Win1.Save\n"
                               "close Win1\nanswer yes\n");
    ExpectClean(first);
    std::string refused = DesktopSession::Step(first.journal, "refused");
    EXPECT_TRUE(Has(refused, "Win1.TEDName TextEdit \"" + tooLong + "\"")) << refused;
    EXPECT_TRUE(Has(refused, "Win1.Status TextEdit \" Name too long: at most 16 characters of these letters are kept\"")) << refused;
    std::string longDescription = DesktopSession::Step(first.journal, "description");
    EXPECT_TRUE(Has(longDescription, "Win1.TEDDesc TextEdit \"" + description + "\"")) << longDescription;
    EXPECT_TRUE(Has(longDescription, "Win1.Status TextEdit \" Description too long: at most 127 characters of these letters "
                                     "are kept\"")) << longDescription;
    EXPECT_TRUE(Has(DesktopSession::Step(first.journal, "kept"), "close Win1 \"Add Bookmark\"")) << first.journal;
    EXPECT_TRUE(Has(first.journal.substr(first.journal.find("note note\n")),
                    "The note is too long to save: at most 256 characters of these letters are kept. Shorten it and save again."))
        << first.journal;
    Result second = DesktopText(kVendors + "choose Win1 1609\ntype Win1.TEDName \"B\u00fccher & Papier\"\npress Win1.OK\n"
                                "note again\ndump Win1\npress Win1.Cancel\nchoose Win1 7001\nnote shown\ndump Win1\n"
                                "note end\nclose Win1\nanswer yes\n");
    ExpectClean(second);
    std::string whole = "a";
    for (int i = 0; i < 255; ++i) whole += "\u0436";
    EXPECT_TRUE(Has(DesktopSession::Step(second.journal, "shown"), "Win1.Note TextEdit \"" + whole + "\"")) << second.journal;
    EXPECT_TRUE(Has(DesktopSession::Step(second.journal, "again"), "A bookmark with that name already exists"))
        << second.journal;
}

// The Go To search takes the 70 characters its fields hold whatever their bytes: 40 Cyrillic
// letters (80 bytes) are searched for, not refused as too long.
TEST_F(DataEdits, TheGoToSearchCountsCharactersNotBytes) {
    std::string typed;
    for (int i = 0; i < 40; ++i) typed += "\u0436";
    Result r = DesktopText("node Win1.Tree \" Go To \"\ntype Win1.Code \"" + typed + "\"\nnote typed\ndump Win1\nnote end\n"
                           "close Win1\nanswer yes\n");
    ExpectClean(r);
    EXPECT_TRUE(Has(DesktopSession::Step(r.journal, "typed"), "Code TextEdit \"" + typed + "\"")) << r.journal;
    EXPECT_FALSE(Has(r.journal, "String exceeded allowable length")) << r.journal;
}

// The vendor's name stored with the vendor's header is shown by a Read in the next session; it
// belongs to that vendor: a Read of another vendor does not show it, and that vendor's Store does
// not write it under its own number.
TEST_F(DataEdits, AStoredHeaderFieldIsReadBackInTheNextSession) {
    Result first = DesktopText(kVendors + "type Win1.VEND_NAME \"Acme Office Supply\"\nchoose Win1 1011\n"
                                          "type Win1.VEND_NUM \"V200\"\nchoose Win1 1001\nnote other\ndump Win1\n"
                                          "note end\nchoose Win1 1011\nclose Win1\nanswer yes\n");
    ExpectClean(first);
    std::string other = DesktopSession::Step(first.journal, "other");
    EXPECT_TRUE(Has(other, "Header.VEND_NAME CTEd \"\"")) << other;
    EXPECT_EQ(HostStrings(db_, "SELECT row_key FROM table_key_header_values WHERE table_name = 'VEND' AND "
                               "field_name = 'VEND_NAME' AND value = 'Acme Office Supply'"),
              std::vector<std::string>{"V100"});
    Result second = DesktopText(kVendors + "dump Win1\nclose Win1\nclose Win1\nanswer yes\n");
    ExpectClean(second);
    EXPECT_TRUE(Has(second.journal, "Header.VEND_NAME CTEd \"Acme Office Supply\"")) << second.journal;
}

// A note with a line wider than the host keeps is refused whole: the user's text stays in the
// field and the host keeps the previous note.
TEST_F(DataEdits, ANoteWithAnOverLongLineIsRefusedAndTheTypedTextStays) {
    const std::string wide(81, 'x');
    Result r = DesktopText("node Win1.Tree \" Go To \"\ntype Win1.Code \"note\"\nenter Win1.Code\n"
                           "type Win1.VEND_NUM \"V100\"\nchoose Win1 4864\ntype Win1.TEXT \"short\\n" + wide +
                           "\\nlast\"\nchoose Win1 4865\nnote after\ndump Win1\nnote end\nclose Win1\nanswer no\n"
                           "close Win1\nanswer yes\n");
    ExpectClean(r);
    std::string after = DesktopSession::Step(r.journal, "after");
    EXPECT_TRUE(Has(r.journal, "is longer than 80")) << r.journal;
    EXPECT_TRUE(Has(after, "Win1.TEXT CMTEd \"short\\n" + wide + "\\nlast\"")) << after;
    EXPECT_EQ(HostStrings(db_, "SELECT text FROM free_form_texts WHERE table_name = 'NOTE' ORDER BY line_no"),
              (std::vector<std::string>{"Preferred supplier for paper.", "Net 30 days."}));
}

}  // namespace

namespace {

// A click on a grid cell opens its editor with the whole text selected, and the selection is
// drawn: typing replaces what the person sees highlighted.
TEST_F(DataEdits, TheGridCellEditorDrawsItsSelection) {
    std::string picture = os::JoinPath(dir_, "editor.png");
    Result r = DesktopText(kVendorItems + "click Win1.Lines_LBOX 2 2\nsnap Win1 " + picture +
                           "\nclose Win1\nanswer no\nclose Win1\nanswer yes\n");
    // TONER's Description cell: at the start of "Toner cartridge", and right of its end.
    EXPECT_EQ(PixelOf(picture, 145, 210), "179,204,243") << r.journal;
    EXPECT_EQ(PixelOf(picture, 300, 210), "255,255,217") << r.journal;
}

// The Find Code window opened from the invoice's vendor field keeps its toolbar inside its frame:
// the window's border runs along the bottom under the buttons and down its right side beside them.
TEST_F(DataEdits, TheFindCodeToolbarLiesInsideItsWindow) {
    std::string picture = os::JoinPath(dir_, "findcode.png");
    Result r = DesktopText("choose Win1 2042\ntype Win1.DocPart2 \"AP\"\ntype Win1.DocPart3 \"00000001\"\npress Win1.OK\n"
                           "rclick Win1.Header.VEND_NUM\npopup -27\nsnap Win1 " + picture +
                           "\nclose Win1\nanswer yes\nclose Win1\nanswer yes\nanswer yes\n");
    ASSERT_NE(r.journal.find("open Win1 \"Find Code on Vendor Maintenance\""), std::string::npos) << r.journal;
    const std::string border = "158,158,153";
    EXPECT_EQ(PixelOf(picture, 298, 423), border) << "bottom edge under the Choose button";
    EXPECT_EQ(PixelOf(picture, 566, 410), border) << "right edge beside the toolbar";
}

// The widest run of columns without ink (no pixel darker than the cells' grey) in a picture's band
// of rows y0..y1, from x0 to x1: the room between two texts of a row.
int WidestGapOf(const std::string& png, int x0, int x1, int y0, int y1) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    int widest = -1;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        const unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s), run = 0;
        for (int x = x0; x <= x1; ++x) {
            bool ink = false;
            for (int y = y0; y <= y1 && !ink; ++y) {
                uint32_t c = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
                ink = ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 3 * 200;
            }
            run = ink ? 0 : run + 1;
            widest = std::max(widest, run);
        }
    }
    cairo_surface_destroy(s);
    return widest;
}

// The transaction listing's System id column shows all twelve digits: between the last digit and
// the vendor lie the cell's margin, the column's edge and the next cell's margin, not the edge
// alone, as when the last digit was cut.
TEST_F(DataEdits, TheTransactionListingDrawsTheSystemIdWhole) {
    std::string picture = os::JoinPath(dir_, "listing.png");
    Result r = DesktopText("node Win1.Tree \" Go To \"\nnode Win1.Tree \"Listings\"\ntype Win1.Code \"vtrn\"\n"
                           "enter Win1.Code\nclose Win1.Panel.Win1\ndraw Win1.Panel.Win1.Main.LBox\nsnap Win1 " + picture +
                           "\nclose Win1\nanswer yes\n");
    ASSERT_NE(r.journal.find("\"000000000003\""), std::string::npos) << r.journal;
    // Row 1 ("PAYM", "000000000003", "V100") from the first digit's left to the vendor's "V".
    EXPECT_GE(WidestGapOf(picture, 54, 162, 176, 190), 10) << r.journal;
}

// A new selection is charted: the chart window's Refresh charts the rows a person selected after
// the chart opened, and so does "Chart prices" once the chart window is closed. A click from the
// grid into a header field unselects the rows, and they are no longer drawn selected.
TEST_F(DataEdits, TheChartFollowsANewSelectionAndTheGridDrawsWhatItHolds) {
    std::string picture = os::JoinPath(dir_, "unselected.png");
    Result r = DesktopText(kVendorItems + "click Win1.Lines_LBOX 1 1\nclick Win1.Lines_LBOX 3 1 8\npress Win1.CHART_PRICES\n"
                           "click Win1.Lines_LBOX 4 1\nclick Win1.Lines_LBOX 5 1 8\nnote refresh\n"
                           "press ChartWin.CHART_ACTION_PANEL.Refresh\nnote again\nclose ChartWin\npress Win1.CHART_PRICES\n"
                           "note end\nclose ChartWin\nclick Win1.Lines_LBOX 4 1\nclick Win1.Lines_LBOX 5 1 8\nclick Win1.Header.VEND_NUM\n"
                           "snap Win1 " + picture +
                           "\nclose Win1\nanswer no\nclose Win1\nanswer yes\n");
    ExpectClean(r);
    const std::string charted = "chart CHART \"Prices\" type 1 style 0 2x1 [9.9] [3.2]";
    EXPECT_TRUE(Has(DesktopSession::Step(r.journal, "refresh"), charted)) << r.journal;
    EXPECT_TRUE(Has(DesktopSession::Step(r.journal, "again"), charted)) << r.journal;
    // INK's and PENS's Item cells look like PAPER's, which was never selected again.
    EXPECT_EQ(PixelOf(picture, 100, 257), PixelOf(picture, 100, 197)) << r.journal;
    EXPECT_EQ(PixelOf(picture, 100, 277), PixelOf(picture, 100, 197)) << r.journal;
}

// The colours chosen in the options reach the screen: the vendor items grid draws its protected
// columns in the read-only colour (Red) and the row clicked in the selected-row colour (Gold).
TEST_F(DataEdits, TheGridDrawsTheColoursChosenInTheOptions) {
    os::WriteWholeFile(os::JoinPath(demo_, "DEMO.INI"),
                       Read(os::JoinPath(demo_, "DEMO.INI")) + "\n[User Options]\nProtColor = Red\nSelectColor = Gold\n");
    std::string picture = os::JoinPath(dir_, "grid.png");
    Result r = DesktopText(kVendorItems + "click Win1.Lines_LBOX 2 1\nsnap Win1 " + picture + "\n" + kStoreAndExit);
    ExpectClean(r);
    // In the picture: PAPER's Price (a protected column), TONER's Description (the row clicked).
    EXPECT_EQ(PixelOf(picture, 545, 197), "255,0,0") << r.journal;
    EXPECT_EQ(PixelOf(picture, 320, 217), "255,215,0") << r.journal;
}

}  // namespace

namespace {

// Characters typed past a full description go on into the Due cell, which refuses them as no
// date with a word before anything is stored; a date typed there is stored.
TEST_F(DataEdits, ADateCellRefusesWhatIsNotADate) {
    auto [keys, typed] = TypedInGrid("\u00FC", 30);
    Result r = DesktopText(kVendorItems + "click Win1.Lines_LBOX 2 2\n" + keys + "key Win1.Lines_LBOX 1 r\n"
                           "key Win1.Lines_LBOX 1 d\nclick Win1.Lines_LBOX 3 2\nnote typed\ndump Win1\n"
                           "click Win1.Lines_LBOX 4 3\nkeys Win1 010227\nclick Win1.Lines_LBOX 5 2\nnote end\n" + kStoreAndExit);
    ExpectClean(r);
    EXPECT_TRUE(Has(r.journal, "alert info \"\\\"rd\\\" is not a date (DD MM YY).\"")) << r.journal;
    auto due = [&](int row, const char* field) {
        auto v = HostStrings(db_, "SELECT value FROM table_rows WHERE table_name = 'VITM' AND row_key = 'V100' AND row_no = " +
                                      std::to_string(row) + " AND field_name = '" + field + "'");
        return v.empty() ? std::string("(none)") : v[0];
    };
    EXPECT_EQ(ItemField("DESCR")[1], typed);
    EXPECT_NE(due(2, "DUE_D"), "rd");
    EXPECT_EQ(due(2, "DUE_D").find_first_not_of(" 0123456789"), std::string::npos) << due(2, "DUE_D");
    EXPECT_EQ(due(4, "DUE_D"), "01");
    EXPECT_EQ(due(4, "DUE_M"), "02");
    EXPECT_EQ(due(4, "DUE_Y"), "27");
}

}  // namespace

namespace {

// How many pixels of a picture have the colour "r,g,b" (within the rounding of a drawn colour).
int PixelsOfColour(const std::string& png, int r, int g, int b) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    int n = 0;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < cairo_image_surface_get_height(s); ++y)
            for (int x = 0; x < cairo_image_surface_get_width(s); ++x) {
                uint32_t c = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
                n += std::abs(static_cast<int>((c >> 16) & 0xFF) - r) <= 2 && std::abs(static_cast<int>((c >> 8) & 0xFF) - g) <= 2 &&
                     std::abs(static_cast<int>(c & 0xFF) - b) <= 2;
            }
    }
    cairo_surface_destroy(s);
    return n;
}

// An area chart of three rows' prices (one column each) draws every series: the largest, first,
// hides neither of the others.
TEST_F(DataEdits, AnAreaChartOfOneColumnShowsEverySeries) {
    std::string picture = os::JoinPath(dir_, "area.png");
    Result r = DesktopText(kVendorItems + "click Win1.Lines_LBOX 2 2\nkey Win1.Lines_LBOX 22 0 16\nkey Win1.Lines_LBOX 22 0 16\n"
                           "press Win1.Header.CHART_PRICES\npress ChartWin.CHART_AREA\npress ChartWin.Refresh\nsnap ChartWin " +
                           picture + "\nclose ChartWin\nclose Win1\nanswer no\nclose Win1\nanswer yes\n");
    ExpectClean(r);
    EXPECT_NE(r.journal.find("type 3"), std::string::npos) << r.journal;
    EXPECT_GT(PixelsOfColour(picture, 51, 102, 204), 100) << r.journal;   // TONER
    EXPECT_GT(PixelsOfColour(picture, 217, 84, 26), 100) << r.journal;    // STAPLER
    EXPECT_GT(PixelsOfColour(picture, 51, 161, 43), 100) << r.journal;    // INK
}

}  // namespace
