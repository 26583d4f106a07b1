// The desktop from the keyboard alone, driven with a person's keys: Tab leaves the navigator's tree
// for the Go To fields and the README's task is done from there; the Go To fields edit at the caret
// and over the selection; Shift+F10 and the Menu key open the pop-up menus of the tree, a bookmark
// list and the business functions' detail list; Ctrl+Tab leaves the To Do List's cells for its
// buttons; Enter presses OK in Go To Line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hldesk/tests/desktop_session.h"
#include "platform/os/os.h"

namespace {

using namespace hldesk_test;

bool KeysHold(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class DesktopKeyboard : public DesktopSession {
protected:
    static void ExpectClean(const Result& r) { ExpectCleanRun(r); }
};

TEST_F(DesktopKeyboard, TheNavigatorsKeysReachGoToWhoseFieldsEditAtTheCaret) {
    Result r = DesktopText("node Win1.Tree \" Go To \"\nclick Win1.Code\n"
                           "keys Win1 vendmaint {Ctrl+A} {Backspace}\nnote cleared\ndump Win1\n"
                           "keys Win1 vitm {Home} {Right} {Backspace}\nnote caret\ndump Win1\n"
                           "keys Win1 {End} x {Shift+Left} {Delete}\nnote deleted\ndump Win1\n"
                           "note popup\nnode Win1.Tree \" Go To \"\nkeys Win1 {Shift+F10}\npopup 0\n"
                           "note road\nkeys Win1 {Tab} {Ctrl+A} vend {Enter} V100 {Alt+A}\npopup 1001\n"
                           "choose Win1 1609\ntype Win1.TEDName \"Zeta\"\npress Win1.OK\nchoose Win1 3001\n"
                           "node Win1.Tree \"Tables\"\nnote bookmarks\nkeys Win1 {Tab} {Down} {Shift+F10}\npopup 0\n"
                           "node Win1.Tree \" Business Areas \"\nnote detail\nkeys Win1 {Right} {Tab} {Down} {Menu}\npopup 0\n"
                           "note end\nclose Win1\nclose Win1\nanswer yes\n");
    ExpectClean(r);
    const std::string code = "GotoPanel.Code TextEdit ";
    EXPECT_TRUE(KeysHold(Step(r.journal, "cleared"), code + "\"\"")) << Step(r.journal, "cleared");
    EXPECT_TRUE(KeysHold(Step(r.journal, "caret"), code + "\"itm\"")) << Step(r.journal, "caret");
    EXPECT_TRUE(KeysHold(Step(r.journal, "deleted"), code + "\"itm\"")) << Step(r.journal, "deleted");
    EXPECT_TRUE(KeysHold(Step(r.journal, "popup"), "popup GotoMenu -> 0")) << Step(r.journal, "popup");
    // Tab left the tree: the code went to the Go To field, Enter opened the table, its keys read V100.
    std::string road = Step(r.journal, "road");
    EXPECT_TRUE(KeysHold(road, "open Win1 \"Vendor Maintenance\"")) << road;
    EXPECT_TRUE(KeysHold(road, "menu Win1 \"&Actions\" -> 1001")) << road;
    // Tab goes on from the tree to the bookmark list, whose row the keys pick for its pop-up menu.
    EXPECT_TRUE(KeysHold(Step(r.journal, "bookmarks"), "popup BookmarkPopupMenu -> 0")) << Step(r.journal, "bookmarks");
    EXPECT_TRUE(KeysHold(Step(r.journal, "detail"), "popup BFuncActObjNodePopup -> 0")) << Step(r.journal, "detail");
}

TEST_F(DesktopKeyboard, CtrlTabLeavesTheToDoListsCellsForItsButtons) {
    Result r = DesktopText("choose Win1 7002\nkeys Win1 {Tab} {Tab} Pay {Ctrl+Tab} {Tab} {Tab} {Tab} {Space}\n"
                           "note end\nclose Win1\nanswer yes\n");
    ExpectClean(r);
    // Space on "Save and close" saved and closed the list: the exit asks nothing about it.
    EXPECT_LT(r.journal.find("close Win1 \"To Do List\""), r.journal.find("note end")) << r.journal;
    EXPECT_FALSE(KeysHold(r.journal, "Save changes to Todo List?")) << r.journal;
    EXPECT_TRUE(KeysHold(Read(os::JoinPath(demo_, "DEMO.tdl")), "Pay")) << r.journal;
}

TEST_F(DesktopKeyboard, EnterPressesOkInGoToLine) {
    Result r = DesktopText("click Win1.Lines.Row#1.DESCR\nchoose Win1 65479\nkeys Win1 2 {Enter}\nnote end\n"
                           "close Win1\nanswer no\nclose Win1\nanswer yes\n",
                           {"--document", "FIN", "|||INV|AP|00000001|"});
    ExpectClean(r);
    EXPECT_TRUE(KeysHold(r.journal, "modal Win1 -> 2")) << r.journal;
    EXPECT_LT(r.journal.find("close Win1 \"Go To Line\""), r.journal.find("note end")) << r.journal;
}

}  // namespace
