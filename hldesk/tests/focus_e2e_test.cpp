// Where a person's keys land in the desktop, driven with a person's keys and clicks only: a
// retyped user id after a refused password, the new invoice line after Insert and Duplicate, the
// window under a closed sticky note, the new scratch-pad entry's name, and the chart of the rows a
// person selected (by clicks and from the keyboard).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hldesk/tests/desktop_session.h"
#include "platform/os/os.h"

namespace {

using namespace hldesk_test;

const std::string kFocusVendorItems =
    "node Win1.Tree \" Go To \"\ntype Win1.Code \"vitm\"\nenter Win1.Code\n"
    "type Win1.Header.VEND_NUM \"V100\"\nchoose Win1 1001\n";
const std::vector<std::string> kFocusInvoice = {"--document", "FIN", "|||INV|AP|00000001|"};

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class DesktopFocus : public DesktopSession {
protected:
    static void ExpectClean(const Result& r) { ExpectCleanRun(r); }
};

// A wrong password brings the sign-on panel back with the user id filled in; the person types the
// user id again over it (the first field's text is selected as the panel opens) and signs on.
TEST_F(DesktopFocus, AUserIdTypedAgainAfterARefusedPasswordReplacesTheFilledInOne) {
    const std::string signOn = "keys GATEIN_DESKTOP_1 DEMO {Tab} wrong {Enter}\n"
                               "keys GATEIN_DESKTOP_1 DEMO {Tab} demo1234 {Enter}\n"
                               "keys GATEIN_SECTION_SIGNON DEMO {Tab} demo1234 {Enter}\n"
                               "keys GATEIN_SECTION_SIGNON DEMO {Tab} demo1234 {Enter}\n"
                               "note signed on\nclose Win1\nanswer yes\n";
    Result r = SignedOnBy(signOn);
    ExpectClean(r);
    EXPECT_TRUE(Holds(r.journal, "Sign-on attempt failed")) << r.journal;
    EXPECT_FALSE(Holds(r.journal, "Too many unsuccessful")) << r.journal;
    EXPECT_TRUE(Holds(Step(r.journal, "signed on"), "close Win1")) << r.journal;
}

// After Insert line before, Insert line after and Duplicate line the new line has the focus: what
// the person types next fills it, and Tab goes on inside the line, never to the header.
TEST_F(DesktopFocus, TheNewLineTakesTheKeysAfterInsertAndDuplicate) {
    Result r = DesktopText("click Win1.Lines.Row#1.DESCR\nchoose Win1 65475\nkeys Win1 7.25 {Tab} Before\n"
                           "click Win1.Lines.Row#1.DESCR\nchoose Win1 65476\nkeys Win1 8.50 {Tab} After\n"
                           "click Win1.Lines.Row#1.DESCR\nchoose Win1 65478\nkeys Win1 {Tab} Copied\n"
                           "note lines\ndump Win1\nnote end\nclose Win1\nanswer no\nclose Win1\nanswer yes\n",
                           kFocusInvoice);
    ExpectClean(r);
    std::string lines = Step(r.journal, "lines");
    EXPECT_TRUE(Holds(lines, "Header.VEND_NUM CTEd \"V100\"")) << lines;
    for (const char* typed : {"\"7.25\"", "\"Before\"", "\"8.50\"", "\"After\"", "\"Copied\""})
        EXPECT_TRUE(Holds(lines, typed)) << typed << "\n" << lines;
}

// A sticky note closed over the vendor window leaves the vendor window active with its menus.
TEST_F(DesktopFocus, TheWindowUnderAClosedStickyNoteIsActiveAgain) {
    Result r = DesktopText("node Win1.Tree \" Go To \"\ntype Win1.Code \"vend\"\nenter Win1.Code\n"
                           "choose Win1 7001\nclick Win1.Close\nchoose Win1 1001\nchoose Win1 1609\nclick Win1.Cancel\n"
                           "close Win1\nanswer yes\n");
    ExpectClean(r);
}

// "New from clipboard" opens the new entry's name for editing: the name the person types and
// Enter name it, and the scratch pad saves it.
TEST_F(DesktopFocus, TheNewScratchPadEntryTakesItsNameFromTheKeys) {
    Result r = DesktopText("node Win1.Tree \" Go To \"\nclick Win1.Code\nkeys Win1 Kontonummer {Ctrl+A} {Ctrl+C}\n"
                           "choose Win1 7006\nclick Win1.New\nkeys Win1 Konto {Enter}\nclick Win1.SaveClose\n"
                           "close Win1\nanswer yes\n");
    ExpectClean(r);
    std::string spad = Read(os::JoinPath(demo_, "SPAD.INI"));
    EXPECT_TRUE(Holds(spad, "Konto")) << spad;
    EXPECT_TRUE(Holds(spad, "Kontonummer")) << spad;
    EXPECT_FALSE(Holds(spad, "FieldName")) << spad;
}

// The chart button charts the rows a person selected: by a click and a Shift+click on the rows
// and a click on the button, and from the keyboard (Shift+Down, Ctrl+Shift+Tab to the button,
// Space).
TEST_F(DesktopFocus, TheChartButtonChartsThePersonsSelectedRows) {
    Result r = DesktopText(kFocusVendorItems + "note clicks\nclick Win1.Lines_LBOX 1 2\nclick Win1.Lines_LBOX 3 2 8\n"
                           "click Win1.CHART_PRICES\nclose ChartWin\n"
                           "note keys\nclick Win1.Lines_LBOX 1 2\nkeys Win1 {Shift+Down} {Shift+Down} {Ctrl+Shift+Tab} {Space}\n"
                           "close ChartWin\nnote end\nclose Win1\nanswer no\nclose Win1\nanswer yes\n");
    ExpectClean(r);
    for (const char* step : {"clicks", "keys"}) {
        std::string chart = Step(r.journal, step);
        EXPECT_TRUE(Holds(chart, "chart CHART \"Prices\" type 1 style 0 3x1")) << step << "\n" << chart;
        EXPECT_FALSE(Holds(chart, "Select row(s) before charting")) << step << "\n" << chart;
    }
}

// A click into another child window's body makes it the active one, as a click on its caption
// does: the main window takes that window's menus. With the navigator clicked the vendor window's
// Read is not on the menu bar; a click into the vendor field brings it back, and it reads.
TEST_F(DesktopFocus, AClickIntoAChildWindowsBodyMakesItActive) {
    Result r = DesktopText("node Win1.Tree \" Go To \"\ntype Win1.Code \"vend\"\nenter Win1.Code\n"
                           "note navigator\nnode Win1.Tree \" Go To \"\nchoose Win1 1001\n"
                           "note vendor\nclick Win1.VEND_NUM\nkeys Win1 V100\nchoose Win1 1001\ndump Win1\nnote end\n"
                           "close Win1\nanswer yes\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(Holds(Step(r.journal, "navigator"), "error no enabled menu item 1001")) << r.journal;
    std::string vendor = Step(r.journal, "vendor");
    EXPECT_FALSE(Holds(vendor, "error")) << vendor;
    EXPECT_TRUE(Holds(vendor, "[PAPER|Copier paper, A4|4.50]")) << vendor;
}

}  // namespace
