// Where a person's keys land in the desktop, driven with a person's keys and clicks only: a
// retyped user id after a refused password, the new invoice line after Insert and Duplicate, the
// window under a closed sticky note, the new scratch-pad entry's name, and the chart of the rows a
// person selected (by clicks and from the keyboard).
#include <gtest/gtest.h>

#include <sstream>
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

// A person's keys around the desktop's dialogs: after Options is left by Escape the tree keeps its
// business area selected, so Shift+F10 opens that area's pop-up menu, not the navigator's own;
// after Close all the first Shift+Tab moves; the help window is left by Escape and by Alt+F4 (no
// window manager); Separator chosen with Down in the customisation's special list enables Add as
// a click on it does; Apply that turns itself off hands the focus on to the next control.
TEST_F(DesktopFocus, DialogsHandTheKeysBackAndEveryWindowIsLeftByKeys) {
    Result r = DesktopText("node Win1.Tree \" Business Areas \"\nkeys Win1 {Right} {Down}\nchoose Win1 1552\nkeys Win1 {Escape}\n"
                           "note options\nkeys Win1 {Shift+F10}\npopup 0\n"
                           "node Win1.Tree \" Go To \"\ntype Win1.Code \"vend\"\nenter Win1.Code\nchoose Win1 3001\n"
                           "note close all\nkeys Win1 {Shift+Tab}\nkeys Win1 {Shift+Tab}\n"
                           "note help\nchoose Win1 65504\nkeys HelpWindow {Escape}\nnote help again\nchoose Win1 65504\n"
                           "keys HelpWindow {Alt+F4}\n"
                           "note separator\nchoose Win1 65496\nkey CustToolbarWin.LBoxSButtons 22\npress CustToolbarWin.AddPBut\n"
                           "dump CustToolbarWin\npage CustToolbarWin.NBook1 1\nclick CustToolbarWin.LBoxButtons 1 1\n"
                           "type CustToolbarWin.STEdHelpCaption \"Another\"\nkey CustToolbarWin.PButApply 1 \" \"\n"
                           "note applied\nkeys CustToolbarWin {Tab}\n"
                           "close CustToolbarWin\nanswer no\nnote end\nclose Win1\nanswer yes\n");
    ExpectClean(r);
    std::string options = Step(r.journal, "options");
    EXPECT_TRUE(Holds(options, "popup BFuncActObjNodePopup -> 0")) << options;
    std::string raw = Read(os::JoinPath(dir_, "journal.txt"));   // with the keys' own lines
    size_t from = raw.find("note close all"), to = raw.find("note help", from);
    std::vector<std::string> keys;
    std::istringstream lines(raw.substr(from, to - from));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("> key Win1.", 0) == 0) keys.push_back(line);
    ASSERT_EQ(keys.size(), 2u) << raw.substr(from, to - from);
    EXPECT_NE(keys[0], keys[1]);
    // Escape and Alt+F4 put the help window away (for its next use) and give the keys back to the
    // desktop, whose menu opens it again.
    EXPECT_TRUE(Holds(Step(r.journal, "help again"), "open HelpWindow")) << r.journal;
    EXPECT_LT(raw.find("> key HelpWindow.Contents 3"), raw.find("note help again")) << raw;
    EXPECT_LT(raw.find("> key HelpWindow 54 \"\" 32"), raw.find("note separator")) << raw;
    EXPECT_TRUE(Holds(Step(r.journal, "separator"), "Separator Button")) << Step(r.journal, "separator");
    // Apply, pressed by Space, turns itself off: the focus went on to the next control, where the
    // Tab starts.
    size_t applied = raw.find("note applied");
    std::string tab = raw.substr(raw.find("> key CustToolbarWin.", applied));
    tab = tab.substr(0, tab.find('\n'));
    EXPECT_TRUE(tab == "> key CustToolbarWin.PButReset 7" || tab == "> key CustToolbarWin.DeletePBut 7") << tab;
}

// The chart window is left by Escape and by Ctrl+F4, as the desktop's other child windows are by
// Ctrl+F4.
TEST_F(DesktopFocus, TheChartWindowIsLeftByEscapeAndCtrlF4) {
    Result r = DesktopText(kFocusVendorItems + "click Win1.Lines_LBOX 1 2\nclick Win1.CHART_PRICES\nkeys Win1 {Escape}\n"
                           "note escape\nclick Win1.Lines_LBOX 1 2\nclick Win1.CHART_PRICES\nkeys Win1 {Ctrl+F4}\n"
                           "note end\nclose Win1\nanswer no\nclose Win1\nanswer yes\n");
    ExpectClean(r);
    EXPECT_LT(r.journal.find("close ChartWin"), r.journal.find("note escape")) << r.journal;
    EXPECT_TRUE(Holds(Step(r.journal, "escape"), "close ChartWin")) << r.journal;
}

}  // namespace
