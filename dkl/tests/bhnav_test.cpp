// The Business Functions object in the navigator, in process against the demo host: the user's
// file is read when the navigator starts and shown as a tree; a double click on a business
// function opens its first window, the table window of its GoTo code; a window dropped from the
// GoTo list is added to a business function or refused when one of that Label is there; a
// change is saved on Yes when the navigator ends.
#include <string>

#include "dkl/bhnav.h"
#include "dkl/classes.h"
#include "dkl/dkl.h"
#include "dkl/goto.h"
#include "dkl/goto_write.h"
#include "dkl/hlnav.h"
#include "platform/kit/kittest.h"
#include "wkres/connect.h"
#include "wkres/tests/desk_fixture.h"
#include "wkres/twin.h"

namespace {

// The file order is VEND, VITM, but the list shows descriptions in order, so "Vendor items" (VITM)
// is row 1 and "Vendor maintenance" (VEND) is row 2.
constexpr const char* kGotoList = R"(list All windows
entry All items
item VEND|Vendor maintenance|FIN||||T
item VITM|Vendor items|FIN||||T
)";
// A section name carries its parents: SCR0.BF1.BA1 is the first window of the first function of
// the first area. Windows count from 0, functions and areas from 1.
constexpr const char* kHierarchy = "[BusinessHierarchy]\nSignature = Halcyon Desktop 95\n"
                                   "[BA1]\nLabel = Purchasing\n\n"
                                   "[BF1.BA1]\nLabel = Vendors\nInfo = Vendor upkeep\n"
                                   "[SCR0.BF1.BA1]\nAppl = FIN\nCode = VEND\nLabel = VEND\n\n";

// Sets up a connected desktop with one area, one function and one window in the user's file. A
// test calls OpenNavigator before it uses nav_, tview_ or objectNode_.
class BusinessNavigator : public DeskFixture {
protected:
    // The sections form a chain by name: FIN leads to FINSESS, that to FINCOMM, and that to
    // FINSRV, where SetUp puts the server's user entries.
    std::string IniText() const override {
        return "[DESKTOP]\nApplications=FIN\nUSERID=DEMO\n\n"
               "[FIN]\nName=FIN\nModuleSuffix=F\nRLXSession=FINSESS\n\n"
               "[FINSESS]\nCommunicationSession=FINCOMM\n\n[FINCOMM]\nINISection=FINSRV\n";
    }
    void SetUp() override {
        DeskFixture::SetUp();
        dkl::InstallDesktopClasses();
        S_ReloadApplications(desktop_);
        win_ = LoadMainWindow();
        STBAR_Init(win_);
        WIN_Init(win_);
        ASSERT_EQ(RES_LoadFile(HL_BINARY_DIR "/lib/HLNAV.DAT"), 1) << "build target dkl_resources";
        ASSERT_EQ(RES_LoadFile(HL_BINARY_DIR "/lib/goto.DAT"), 1);
        // VEND's table window is compiled from the demo script and loaded here, so that opening
        // the VEND code has a window to load.
        std::string script, error;
        ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/demo/desktop/VEND.rc", script));
        kitres::Library library;
        ASSERT_TRUE(kitres::ParseScript(script, library, error)) << error;
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "VEND.DAT"), kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(os::JoinPath(dir_, "VEND.DAT").c_str()), 1);
        // The readable list is parsed and written in the binary form to the test's own directory.
        GotoSource source;
        ASSERT_TRUE(GOTO_ParseList(kGotoList, source, &error)) << error;
        ASSERT_TRUE(GOTO_WriteFile(source, os::JoinPath(dir_, "hl-goto.bin"), &error)) << error;
        // The first entry names std::tuple so that the list's element type can be deduced; the
        // others are converted to it. These entries must be in the profile before CWIN_AppConnect
        // is called.
        for (auto [section, key, value] : {std::tuple{"FINSRV", "SERVERUID", "DEMO"}, {"FINSRV", "SERVERPWD", "demo1234"},
                                           {"FIN", "STABUID", "DEMO"}, {"FIN", "STABPWD", "demo1234"},
                                           {"DESKTOP", "USERID", "DEMO"}, {"DESKTOP", "PASSWORD", "demo1234"}})
            ProfUpdateVar(profile_, section, key, value);
        ProfSetUserId(profile_, "DEMO");
        ProfSetPassword(profile_, "demo1234");
        ASSERT_EQ(CWIN_AppConnect(win_, "FIN"), 0);
        // The file is named after the user ID and must exist before OpenNavigator, where
        // BHNAV_InitActObj reads it.
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "DEMO.BF"), kHierarchy));
    }
    void OpenNavigator() {
        // Reads the tree first, since the navigator shows what has been read. The common data is
        // checked at once, so an unread file fails here and not later as an empty tree.
        BHNAV_InitActObj();
        ASSERT_NE(BHNAV_GetCommonData(), nullptr) << "no tree read";
        nav_ = HLNAV_OpenNavigator(HLNAV_ACT_ALL, 0, nullptr);
        ASSERT_NE(nav_, nullptr);
        tview_ = HLNAV_GetActObjTView(nav_);
        objectNode_ = static_cast<TVIEW_Node*>(HLNAV_GetActObjPtr(nav_, BHNAV_OBJECT));
        ASSERT_NE(objectNode_, nullptr);
    }
    void TearDown() override {
        for (int i = WIN_GetCount(); i >= 1; --i)
            if (void* w = WIN_GetNth(i); w != win_ && TWIN_IsTWin(w)) WIN_Close(w);
        // A test that closes the navigator itself sets nav_ to null, so it is not closed a second
        // time.
        if (nav_) WIN_Close(nav_);
        BHNAV_TerminateActObj();
        desktop_->mainWin = main_;
        if (win_) RES_Destroy(win_);
        DeskFixture::TearDown();
    }
    // The child's position counts from 0; tview_ must have been set by OpenNavigator.
    TVIEW_Node* Child(TVIEW_Node* node, int n) { return TVIEW_GetRelative(tview_, node, TVIEW_CHILD, n); }
    void* win_ = nullptr;
    void* nav_ = nullptr;
    void* tview_ = nullptr;
    TVIEW_Node* objectNode_ = nullptr;
};

TEST_F(BusinessNavigator, ABusinessFunctionOpensItsTableWindowOnTheDemoHost) {
    OpenNavigator();
    ASSERT_EQ(TVIEW_GetChildCount(objectNode_), 1);
    TVIEW_Node* area = Child(objectNode_, 0);
    EXPECT_STREQ(TVIEW_GetNodeText(area), "Purchasing");
    TVIEW_Node* function = Child(area, 0);
    EXPECT_STREQ(TVIEW_GetNodeText(function), "Vendors");
    EXPECT_STREQ(TVIEW_GetNodeText(Child(function, 0)), "VEND");

    // No VEND window is open yet, so the one found after the double click must come from it.
    ASSERT_EQ(TWIN_GetNamedTWin(nullptr, "VEND"), nullptr);
    ASSERT_TRUE(kit::RunCommand("dclick Win1.Tree \"Vendors\""));
    void* table = TWIN_GetNamedTWin(nullptr, "VEND");
    ASSERT_NE(table, nullptr);
    auto* info = static_cast<BFuncInfo*>(CWIN_GetBFuncInfo(table));
    ASSERT_NE(info, nullptr);
    // One opened window counts both for its function and for the area above it.
    EXPECT_EQ(info->openCount, 1);
    EXPECT_EQ(BHIR_GetBAOpenCount(info->function->parent), 1);
    int a = -1, f = -1;
    // Both indexes count from 0, though the file calls the same pair BA1 and BF1.
    EXPECT_EQ(BHNAV_GetBFuncIndexes(info, &a, &f), 1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(BHNAV_OpenBFuncByIndex(0, 5), 0);   // past the end: refused
}

TEST_F(BusinessNavigator, AGotoWindowDroppedOnTheHierarchyIsAddedOrRefusedAndSavedOnYes) {
    OpenNavigator();
    TVIEW_Node* area = Child(objectNode_, 0);
    TVIEW_Node* function = Child(area, 0);
    void* lbox = GOTO_GetGotoLBox(nav_);
    ASSERT_NE(lbox, nullptr);
    // The GoTo item's Label is its code; the business function has a window "VEND" already.
    auto dragRowTo = [&](int row, const char* node) {
        // The drag follows the user's steps: select the row, start the drag from the list, pick
        // the target node, then drop.
        ASSERT_TRUE(kit::RunCommand("click Win1.GotoList " + std::to_string(row) + " 1"));
        GOTO_CopyItemToPaste(lbox, 1);
        ASSERT_NE(DND_GetDrag(), nullptr);
        ASSERT_TRUE(kit::RunCommand(std::string("node Win1.Tree \"") + node + "\""));
        ASSERT_TRUE(kit::RunCommand("drop Win1.Tree"));
    };
    // VEND is already in the function, so the drop adds nothing and the tree is not marked
    // changed.
    dragRowTo(2, "Vendors");   // description order: row 2 is VEND
    EXPECT_EQ(TVIEW_GetChildCount(function), 1);
    EXPECT_EQ(BHNAV_GetCommonData()->changed, 0);
    dragRowTo(1, "Vendors");      // a new Label goes last in the business function
    ASSERT_EQ(TVIEW_GetChildCount(function), 2);
    EXPECT_STREQ(TVIEW_GetNodeText(Child(function, 1)), "VITM");
    EXPECT_EQ(BHNAV_GetCommonData()->changed, 1);
    dragRowTo(1, "Purchasing");   // an area takes no window
    EXPECT_EQ(TVIEW_GetChildCount(area), 1);
    EXPECT_EQ(TVIEW_GetChildCount(function), 2);

    // The answer has to be waiting before the navigator closes, because the question comes up
    // while it is ending.
    kit::AnswerNextAlert(ALRTW_YES);
    WIN_Close(nav_);
    nav_ = nullptr;
    BHNAV_TerminateActObj();
    std::string saved;
    ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(dir_, "DEMO.BF"), saved));
    // The function held SCR0, so the added window is written as SCR1.
    EXPECT_NE(saved.find("[SCR1.BF1.BA1]\nAppl = FIN\nCode = VITM\nLabel = VITM\n"), std::string::npos) << saved;
}

}  // namespace

namespace {

TEST_F(BusinessNavigator, BusinessFunctionsImportedFromAFileChosenThroughTheFileChooser) {
    OpenNavigator();
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "other.bf"),
                                   "[BusinessHierarchy]\nSignature = x\n[BA1]\nLabel = Elsewhere\n\n"
                                   "[BF1.BA1]\nLabel = Vendors\nInfo = theirs\n"
                                   "[SCR0.BF1.BA1]\nAppl = FIN\nCode = VITM\nLabel = VITM\n\n"
                                   "[BF2.BA1]\nLabel = Quotes\nInfo = \n"));
    TVIEW_Node* area = TVIEW_GetRelative(tview_, objectNode_, TVIEW_CHILD, 0);
    // The script is set first because the import runs its file chooser and window before it
    // returns. ADDALL takes both functions of the other file, hence the result 2.
    kit::SetScript("file \"" + os::JoinPath(dir_, "other.bf") + "\"\npress bfimport.ADDALL\npress bfimport.OK\n");
    EXPECT_EQ(BHEDT_ImportBFuncs(tview_, area), 2);
    // Each one pasted lands first in the area.
    ASSERT_EQ(TVIEW_GetChildCount(area), 3);
    // Vendors is pasted first and Quotes then lands in front of it. The imported Vendors meets a
    // sibling of that name and becomes Vendors(1); the original moves to the end.
    EXPECT_STREQ(TVIEW_GetNodeText(TVIEW_GetRelative(tview_, area, TVIEW_CHILD, 0)), "Quotes");
    EXPECT_STREQ(TVIEW_GetNodeText(TVIEW_GetRelative(tview_, area, TVIEW_CHILD, 1)), "Vendors(1)");
    EXPECT_STREQ(TVIEW_GetNodeText(TVIEW_GetRelative(tview_, area, TVIEW_CHILD, 2)), "Vendors");
    EXPECT_EQ(BHNAV_SaveHierarchy(), 1);
    std::string saved;
    ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(dir_, "DEMO.BF"), saved));
    // The saved number follows the place in the area: Vendors(1) is second, so it is BF2 here
    // although it was BF1 in the file it came from. Its window VITM comes along.
    EXPECT_NE(saved.find("[BF2.BA1]\nLabel = Vendors(1)\nInfo = theirs\n[SCR0.BF2.BA1]\nAppl = FIN\nCode = VITM\n"),
              std::string::npos) << saved;
    // A file that is not a Business Function file is refused: nothing changes.
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "notes.txt"), "hello\n"));
    // No button presses are scripted: the file is refused before there is an import window to
    // answer.
    kit::SetScript("file \"" + os::JoinPath(dir_, "notes.txt") + "\"\n");
    EXPECT_EQ(BHEDT_ImportBFuncs(tview_, area), 0);
    EXPECT_EQ(TVIEW_GetChildCount(area), 3);
}

// Needs no desktop, since the function works only on the labels it is given.
TEST(BusinessEditing, UniqueLabelsAmongSiblings) {
    EXPECT_EQ(BHEDT_UniqueLabel({"New BA"}, "New BA"), "New BA(1)");
    // Counts up until the label is free: (1) is taken, so (2) is used.
    EXPECT_EQ(BHEDT_UniqueLabel({"New BA", "New BA(1)"}, "New BA"), "New BA(2)");
    // An ending in parentheses is replaced, not extended: "(East)" gives way to "(1)".
    EXPECT_EQ(BHEDT_UniqueLabel({"Sales (East)"}, "Sales (East)"), "Sales (1)");
    // A blank label gets a name even when there are no siblings.
    EXPECT_EQ(BHEDT_UniqueLabel({}, "  "), "Untitled");
    EXPECT_EQ(BHEDT_UniqueLabel({"new ba  "}, "New BA"), "New BA(1)");   // case and trailing blanks aside
    // Labels hold at most 32 characters. The 40 are cut to 32, which is taken, so 29 are kept to
    // leave room for the three of "(1)".
    EXPECT_EQ(BHEDT_UniqueLabel({std::string(32, 'x')}, std::string(40, 'x')), std::string(29, 'x') + "(1)");
}

}  // namespace
