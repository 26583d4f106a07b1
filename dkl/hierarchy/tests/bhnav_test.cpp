// The Business Functions object in the navigator, in process against the demo host: the user's
// file is read when the navigator starts and shown as a tree; a double click on a business
// function opens its first window, the table window of its GoTo code; a window dropped from the
// GoTo list is added to a business function or refused when one of that Label is there; a
// change is saved on Yes when the navigator ends.
#include <algorithm>
#include <string>
#include <vector>

#include "dkl/hierarchy/bftbr.h"
#include "dkl/hierarchy/bhdet.h"
#include "dkl/hierarchy/bhnav.h"
#include "dkl/shell/classes.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/goto.h"
#include "dkl/shell/goto_write.h"
#include "dkl/shell/hlnav.h"
#include "dkl/datawin/oicom.h"
#include "platform/kit/kittest.h"
#include "wkres/appwin/connect.h"
#include "wkres/appwin/hltbr.h"
#include "wkres/testing/desk_fixture.h"
#include "wkres/appwin/twin.h"

namespace {

constexpr const char* kNavGotoList = R"(list All windows
entry All items
item VEND|Vendor maintenance|FIN||||T
item VITM|Vendor items|FIN||||T
)";
constexpr const char* kNavHierarchy = "[BusinessHierarchy]\nSignature = Halcyon Desktop 95\n"
                                   "[BA1]\nLabel = Purchasing\n\n"
                                   "[BF1.BA1]\nLabel = Vendors\nInfo = Vendor upkeep\n"
                                   "[SCR0.BF1.BA1]\nAppl = FIN\nCode = VEND\nLabel = VEND\n\n";

class BusinessNavigator : public DeskFixture {
protected:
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
        ASSERT_EQ(RES_LoadFile(HL_BINARY_DIR "/lib/BHNAV.DAT"), 1);
        std::string script, error;
        ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/demo/desktop/VEND.rc", script));
        kitres::Library library;
        ASSERT_TRUE(kitres::ParseScript(script, library, error)) << error;
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "VEND.DAT"), kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(os::JoinPath(dir_, "VEND.DAT").c_str()), 1);
        GotoSource source;
        ASSERT_TRUE(GOTO_ParseList(kNavGotoList, source, &error)) << error;
        ASSERT_TRUE(GOTO_WriteFile(source, os::JoinPath(dir_, "hl-goto.bin"), &error)) << error;
        for (auto [section, key, value] : {std::tuple{"FINSRV", "SERVERUID", "DEMO"}, {"FINSRV", "SERVERPWD", "demo1234"},
                                           {"FIN", "STABUID", "DEMO"}, {"FIN", "STABPWD", "demo1234"},
                                           {"DESKTOP", "USERID", "DEMO"}, {"DESKTOP", "PASSWORD", "demo1234"}})
            ProfUpdateVar(profile_, section, key, value);
        ProfSetUserId(profile_, "DEMO");
        ProfSetPassword(profile_, "demo1234");
        ASSERT_EQ(CWIN_AppConnect(win_, "FIN"), 0);
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "DEMO.BF"), kNavHierarchy));
    }
    void OpenNavigator() {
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
        if (nav_) WIN_Close(nav_);
        BHNAV_TerminateActObj();
        desktop_->mainWin = main_;
        if (win_) RES_Destroy(win_);
        DeskFixture::TearDown();
    }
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

    ASSERT_EQ(TWIN_GetNamedTWin(nullptr, "VEND"), nullptr);
    ASSERT_TRUE(kit::RunCommand("dclick Win1.Tree \"Vendors\" icon"));
    void* table = TWIN_GetNamedTWin(nullptr, "VEND");
    ASSERT_NE(table, nullptr);
    auto* info = static_cast<BFuncInfo*>(CWIN_GetBFuncInfo(table));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->openCount, 1);
    EXPECT_EQ(BHIR_GetBAOpenCount(info->function->parent), 1);
    int a = -1, f = -1;
    EXPECT_EQ(BHNAV_GetBFuncIndexes(info, &a, &f), 1);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(f, 0);
    EXPECT_EQ(BHNAV_OpenBFuncByIndex(0, 5), 0);   // past the end: refused
}

TEST_F(BusinessNavigator, AGotoWindowDroppedOnTheHierarchyIsAddedOrRefusedAndSavedOnYes) {
    OpenNavigator();
    TVIEW_Node* area = Child(objectNode_, 0);
    TVIEW_Node* function = Child(area, 0);
    // On the screen, Go To chosen and Business Areas and Purchasing open, the tree's rows are 20
    // pixels apart from 45 down in the client area: Go To is row 3, Purchasing 5, Vendors 6. The
    // GoTo list beside it, in description order, draws VITM (its Label is its code) level with
    // row 3 and VEND, whose business function has a window "VEND" already, with row 4.
    WIN_Show(win_);
    ASSERT_TRUE(kit::RunCommand("node Win1.Tree \" Go To \""));
    TVIEW_Expand(tview_, objectNode_, 1);
    TVIEW_Expand(tview_, area, 1);
    auto row = [](int n) { return std::to_string(45 + n * 20); };
    auto dragRowTo = [&](int listRow, int x, int treeRow) {
        ASSERT_TRUE(kit::RunCommand("sweep Win1 350 " + row(listRow) + " Win1 " + std::to_string(x) + " " + row(treeRow)));
    };
    dragRowTo(4, 100, 6);   // VEND onto Vendors: refused
    EXPECT_EQ(TVIEW_GetChildCount(function), 1);
    EXPECT_EQ(BHNAV_GetCommonData()->changed, 0);
    dragRowTo(3, 100, 6);   // a new Label goes last in the business function
    ASSERT_EQ(TVIEW_GetChildCount(function), 2);
    EXPECT_STREQ(TVIEW_GetNodeText(Child(function, 1)), "VITM");
    EXPECT_EQ(BHNAV_GetCommonData()->changed, 1);
    dragRowTo(3, 90, 5);   // an area takes no window
    EXPECT_EQ(TVIEW_GetChildCount(area), 1);
    EXPECT_EQ(TVIEW_GetChildCount(function), 2);
    const auto& journal = kit::Journal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "drop GotoList on Tree refused"), 2);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "drop GotoList on Tree"), 1);

    kit::AnswerNextAlert(ALRTW_YES);
    WIN_Close(nav_);
    nav_ = nullptr;
    BHNAV_TerminateActObj();
    std::string saved;
    ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(dir_, "DEMO.BF"), saved));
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
    kit::SetScript("file \"" + os::JoinPath(dir_, "other.bf") + "\"\npress bfimport.ADDALL\npress bfimport.OK\n");
    EXPECT_EQ(BHEDT_ImportBFuncs(tview_, area), 2);
    // Each one pasted lands first in the area.
    ASSERT_EQ(TVIEW_GetChildCount(area), 3);
    EXPECT_STREQ(TVIEW_GetNodeText(TVIEW_GetRelative(tview_, area, TVIEW_CHILD, 0)), "Quotes");
    EXPECT_STREQ(TVIEW_GetNodeText(TVIEW_GetRelative(tview_, area, TVIEW_CHILD, 1)), "Vendors(1)");
    EXPECT_STREQ(TVIEW_GetNodeText(TVIEW_GetRelative(tview_, area, TVIEW_CHILD, 2)), "Vendors");
    EXPECT_EQ(BHNAV_SaveHierarchy(), 1);
    std::string saved;
    ASSERT_TRUE(os::ReadWholeFile(os::JoinPath(dir_, "DEMO.BF"), saved));
    EXPECT_NE(saved.find("[BF2.BA1]\nLabel = Vendors(1)\nInfo = theirs\n[SCR0.BF2.BA1]\nAppl = FIN\nCode = VITM\n"),
              std::string::npos) << saved;
    // A file that is not a Business Function file is refused: nothing changes.
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "notes.txt"), "hello\n"));
    kit::SetScript("file \"" + os::JoinPath(dir_, "notes.txt") + "\"\n");
    EXPECT_EQ(BHEDT_ImportBFuncs(tview_, area), 0);
    EXPECT_EQ(TVIEW_GetChildCount(area), 3);
}

TEST(BusinessEditing, UniqueLabelsAmongSiblings) {
    EXPECT_EQ(BHEDT_UniqueLabel({"New BA"}, "New BA"), "New BA(1)");
    EXPECT_EQ(BHEDT_UniqueLabel({"New BA", "New BA(1)"}, "New BA"), "New BA(2)");
    EXPECT_EQ(BHEDT_UniqueLabel({"Sales (East)"}, "Sales (East)"), "Sales (1)");
    EXPECT_EQ(BHEDT_UniqueLabel({}, "  "), "Untitled");
    EXPECT_EQ(BHEDT_UniqueLabel({"new ba  "}, "New BA"), "New BA(1)");   // case and trailing blanks aside
    EXPECT_EQ(BHEDT_UniqueLabel({std::string(32, 'x')}, std::string(40, 'x')), std::string(29, 'x') + "(1)");
    // The limit counts characters: 40 Cyrillic letters keep 32, and the suffix takes whole ones.
    std::string ya;
    for (int i = 0; i < 40; ++i) ya += "\u044F";
    EXPECT_EQ(BHEDT_UniqueLabel({}, ya), ya.substr(0, 64));
    EXPECT_EQ(BHEDT_UniqueLabel({ya.substr(0, 64)}, ya), ya.substr(0, 58) + "(1)");
}

}  // namespace

namespace {

// A business function of n windows "W0".."Wn-1" and one instance of it, as the toolbar sees them.
struct Function {
    explicit Function(int n) {
        info.function = BHIR_NewBFRec();
        instance.windows = ARR_New();
        instance.leafSources = ARR_New();
        for (int i = 0; i < n; ++i) {
            BFWindowRec* w = BHIR_NewWinRec();
            BHIR_SetWinLabel(w, ("W" + std::to_string(i)).c_str());
            ARR_Set(info.function->windows, ARR_Append(info.function->windows, sizeof(void*)), w);
            ARR_Set(instance.windows, ARR_Append(instance.windows, sizeof(void*)), nullptr);
        }
    }
    ~Function() {
        BHIR_FreeBFRec(info.function);
        ARR_Dispose(instance.windows);
        ARR_Dispose(instance.leafSources);
    }
    BFuncInfo info{};
    BFuncInstanceInfo instance{};
};

std::vector<std::string> WindowButtons(void* toolbar) {
    std::vector<std::string> labels;
    for (int i = BFTBR_FIRST_WINDOW_BUTTON; i < TBAR_GetNButtons(toolbar) - 2; ++i) {
        TBAR_ButInfo info{};
        TBAR_GoTo(toolbar, i);
        TBAR_GetButInfo(toolbar, &info);
        labels.emplace_back(info.textA ? info.textA : "");
    }
    return labels;
}

bool ArrowOn(void* toolbar, int index) { return TBAR_GoTo(toolbar, index) && TBAR_IsButtonEnabled(toolbar); }

TEST_F(BusinessNavigator, ToolbarShowsAWindowOfButtonsAndScrollsWithItsArrows) {
    OpenNavigator();
    void* toolbar = BHWGT_GetBFTBar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(TBAR_GetNButtons(toolbar), 8);   // the fixed part: navigator, min, close, arrows, separators
    struct Case {
        int entries, capacity, first;
        std::vector<std::string> shown;
        int firstAfter;
        bool left, right;
    };
    const Case cases[] = {
        {10, 4, 0, {"W0", "W1", "W2", "W3"}, 0, false, true},
        {10, 4, 3, {"W3", "W4", "W5", "W6"}, 3, true, true},
        {10, 4, 6, {"W6", "W7", "W8", "W9"}, 6, true, false},
        {10, 4, 8, {"W2", "W3", "W4", "W5"}, 2, true, true},   // past the end: lowered
        {3, 5, 2, {"W0", "W1", "W2"}, 0, false, false},
    };
    // A strip wide enough for every case's window buttons as the kit draws them.
    VOBJ_Rect rect{};
    VOBJ_GetRect(toolbar, &rect);
    VOBJ_Rect wide = rect;
    wide.right = wide.left + 2000;
    VOBJ_SetRect(toolbar, &wide);
    for (const Case& c : cases) {
        Function f(c.entries);
        f.instance.firstButton = static_cast<int16_t>(c.first);
        HLTBR_SetBFToolbarMaxBut(toolbar, c.capacity);
        BFTBR_LayoutBFTBar(toolbar, nullptr, &f.info, &f.instance);
        EXPECT_EQ(WindowButtons(toolbar), c.shown) << c.entries << "/" << c.capacity << "/" << c.first;
        EXPECT_EQ(f.instance.firstButton, c.firstAfter);
        EXPECT_EQ(ArrowOn(toolbar, 4), c.left);
        EXPECT_EQ(ArrowOn(toolbar, TBAR_GetNButtons(toolbar) - 1), c.right);
        EXPECT_FALSE(VOBJ_IsHidden(toolbar));
        BHWGT_SetBFInfoInTBar(toolbar, nullptr);
        BHWGT_SetBFInstanceInfoInTBar(toolbar, nullptr);
    }
    // The capacity follows the toolbar's width beside its fixed buttons as the kit draws them; a
    // toolbar too narrow for the fixed part gets 1.
    int last = 0;
    for (int width : {100, 1000, 2000}) {
        VOBJ_Rect r = rect;
        r.right = r.left + width;
        VOBJ_SetRect(toolbar, &r);
        BFTBR_CalculateBFToolbarMaxBut(toolbar);
        int capacity = HLTBR_GetBFToolbarMaxBut(toolbar);
        if (width == 100) EXPECT_EQ(capacity, 1);
        else EXPECT_GT(capacity, last) << width;
        last = capacity;
    }
}

TEST(BusinessFunctionWindows, TypeLettersAndWrappedLabels) {
    BFWindowRec* w = BHIR_NewWinRec();
    for (auto [letter, kind] : {std::pair{'T', 1}, {'t', 1}, {'D', 2}, {'s', 3}, {'C', 4}, {'O', 5}, {'L', 6},
                                {'R', 7}, {'Q', 8}, {'P', 9}, {'f', 10}, {'X', 0}}) {
        BHIR_SetWinKind(w, letter);
        EXPECT_EQ(BFTBR_GetWindowKind(w), kind) << letter;
    }
    BHIR_FreeWinRec(w);
    EXPECT_EQ(BHNAV_WrapLabel("Accounts payable entry"), "Accounts payable\nentry");   // blanks at 8 and 16
    EXPECT_EQ(BHNAV_WrapLabel("ABCDEFGHIJKLMNOPQRST"), "ABCDEFGHIJKLMNOPQ-\nRST");
    EXPECT_EQ(BHNAV_WrapLabel("Vendors"), "Vendors");
    EXPECT_EQ(BHNAV_WrapLabel("ABCDEFGHIJKLMNOPQ"), "ABCDEFGHIJKLMNOPQ");
}

TEST_F(BusinessNavigator, DetailListOpensAFunctionAndItsToolbarFollowsTheInstance) {
    OpenNavigator();
    void* container = HLNAV_GetActObjDetailContainer(nav_, BHNAV_OBJECT);
    ASSERT_TRUE(kit::RunCommand("node Win1.Tree \"Purchasing\""));
    TVIEW_Node* root = TVIEW_GetRoot(container);
    ASSERT_EQ(TVIEW_GetChildCount(root), 1);
    TVIEW_Node* row = TVIEW_GetRelative(container, root, TVIEW_CHILD, 0);
    EXPECT_STREQ(TVIEW_GetNodeText(row), "Vendors");
    EXPECT_STREQ(BHNAV_GetDetailColumn(row, 2), "VEND");
    ASSERT_TRUE(kit::RunCommand("dclick Win1.BFuncPanel \"Vendors\""));
    void* table = TWIN_GetNamedTWin(nullptr, "VEND");
    ASSERT_NE(table, nullptr);
    auto* info = static_cast<BFuncInfo*>(CWIN_GetBFuncInfo(table));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->openCount, 1);
    void* toolbar = BHWGT_GetBFTBar();
    EXPECT_FALSE(VOBJ_IsHidden(toolbar));
    EXPECT_EQ(WindowButtons(toolbar), std::vector<std::string>{"VEND"});
    EXPECT_EQ(BHWGT_GetBFInfoFromTBar(toolbar), info);
    // An open function's area cannot be cut or deleted.
    auto* areaData = static_cast<NodePrivateData*>(HLNAV_GetActObjNodePrivateData(tview_, TVIEW_GetRelative(tview_, objectNode_, TVIEW_CHILD, 0)));
    EXPECT_EQ(BHNAV_CheckCutDelete(areaData), 1);
    // Its last window closed: the instance goes, the counts drop, the toolbar forgets it.
    WIN_Close(table);
    EXPECT_EQ(info->openCount, 0);
    EXPECT_EQ(ARR_Count(info->instances), 0);
    EXPECT_EQ(BHIR_GetBAOpenCount(info->function->parent), 0);
    EXPECT_EQ(BHWGT_GetBFInfoFromTBar(toolbar), nullptr);
    EXPECT_EQ(BHNAV_CheckCutDelete(areaData), 0);
}

TEST_F(BusinessNavigator, ConnectionQuestionNamesTheMissingApplicationsAndWindows) {
    BFRec* function = BHIR_NewBFRec();
    for (auto [appl, label] : {std::pair{"FIN", "VEND"}, {"PAY", "Cheques"}, {"PAY", "Payees"}, {"HR", "Staff"}}) {
        BFWindowRec* w = BHIR_NewWinRec();
        BHIR_SetWinAppl(w, appl);
        BHIR_SetWinLabel(w, label);
        ARR_Set(function->windows, ARR_Append(function->windows, sizeof(void*)), w);
    }
    kit::ClearJournal();
    kit::AnswerNextAlert(ALRTW_NO);
    EXPECT_EQ(BHNAV_CheckConnections(function), ALRTW_NO);
    std::string journal;
    for (const std::string& line : kit::Journal()) journal += line + "\n";
    EXPECT_NE(journal.find("Applications <Unknown>, <Unknown> not connected."), std::string::npos) << journal;
    EXPECT_NE(journal.find("Windows Cheques, Payees, Staff  of this Business Function will not be available."),
              std::string::npos) << journal;
    // The first window's application not connected: refused at once, whatever the others are.
    BHIR_SetWinAppl(BHIR_GetWin(function, 0), "HR");
    kit::ClearJournal();
    EXPECT_EQ(BHNAV_CheckConnections(function), 1);
    journal.clear();
    for (const std::string& line : kit::Journal()) journal += line + "\n";
    EXPECT_NE(journal.find("Cannot open first window of Business Function."), std::string::npos) << journal;
    BHIR_SetWinAppl(BHIR_GetWin(function, 0), "FIN");
    for (int16_t w = 1; w < 4; ++w) BHIR_SetWinAppl(BHIR_GetWin(function, w), "FIN");
    EXPECT_EQ(BHNAV_CheckConnections(function), 2);
    BHIR_FreeBFRec(function);
}

TEST_F(BusinessNavigator, PopupItemsFollowTheSelectedNodeAndThePasteItem) {
    OpenNavigator();
    void* menu = MENU_Load("BHNAV", "BFuncActObjNodePopup");
    ASSERT_NE(menu, nullptr);
    void* insert = MENU_GetSubMenuAt(menu, MENU_FindItemText(menu, "Insert"));
    ASSERT_NE(insert, nullptr);
    void* save = MENU_GetSubMenuAt(menu, MENU_FindItemText(menu, "Save"));
    ASSERT_NE(save, nullptr);
    auto on = [&](int id) {
        return MENU_IsItemEnabled(menu, id) || MENU_IsItemEnabled(insert, id) || MENU_IsItemEnabled(save, id);
    };
    BHNAV_EnableMenu(nav_, menu, 0);   // an area
    EXPECT_TRUE(on(BHNAV_CMD_NEW_AREA));
    EXPECT_TRUE(on(BHNAV_CMD_NEW_FUNCTION));
    EXPECT_TRUE(on(BHNAV_CMD_DELETE));
    EXPECT_TRUE(on(BHNAV_CMD_CUT));
    EXPECT_FALSE(on(BHNAV_CMD_PASTE));   // nothing to paste
    EXPECT_TRUE(MENU_IsItemChecked(insert, BHNAV_CMD_NEW_AREA));
    BHNAV_SetPasteWindow(BHIR_NewWinRec());
    BHNAV_EnableMenu(nav_, menu, 0);
    EXPECT_FALSE(on(BHNAV_CMD_PASTE));   // a window does not go on an area
    BHNAV_EnableMenu(nav_, menu, 1);     // a business function without a selected row
    EXPECT_FALSE(on(BHNAV_CMD_NEW_AREA));
    EXPECT_TRUE(on(BHNAV_CMD_PASTE));
    EXPECT_FALSE(on(BHNAV_CMD_DELETE));
    EXPECT_FALSE(on(BHNAV_CMD_CUT));
    EXPECT_FALSE(on(BHNAV_CMD_IMPORT));
    BHNAV_EnableMenu(nav_, menu, 4);     // anything else
    EXPECT_TRUE(on(BHNAV_CMD_NEW_AREA));
    EXPECT_FALSE(on(BHNAV_CMD_NEW_FUNCTION));
    EXPECT_FALSE(on(BHNAV_CMD_PASTE));
    for (int id : {BHNAV_CMD_SAVE, BHNAV_CMD_SAVE_AS, BHNAV_CMD_VIEW_MODE}) EXPECT_TRUE(on(id)) << id;
    MENU_Dispose(menu);
}

}  // namespace

namespace {

// The toolbar's window button of the second window opens it by a Leaf from the first window (its
// application's leaf source); pressing it again brings it up; close-all closes both and the
// instance goes.
TEST_F(BusinessNavigator, ToolbarWindowButtonsOpenTheOtherWindowsOfTheInstance) {
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "DEMO.BF"),
                                   std::string(kNavHierarchy) + "[SCR1.BF1.BA1]\nAppl = FIN\nCode = VITM\nLabel = VITM\n\n"));
    std::string script, error;
    ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/demo/desktop/VITM.rc", script));
    kitres::Library library;
    ASSERT_TRUE(kitres::ParseScript(script, library, error)) << error;
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "VITM.DAT"), kitres::WriteLibrary(library)));
    ASSERT_EQ(RES_LoadFile(os::JoinPath(dir_, "VITM.DAT").c_str()), 1);
    OpenNavigator();
    void* toolbar = BHWGT_GetBFTBar();
    VOBJ_Rect rect{};
    VOBJ_GetRect(toolbar, &rect);
    rect.right = rect.left + 800;   // room for both window buttons
    VOBJ_SetRect(toolbar, &rect);
    ASSERT_TRUE(kit::RunCommand("dclick Win1.Tree \"Vendors\" icon"));
    void* vend = TWIN_GetNamedTWin(nullptr, "VEND");
    ASSERT_NE(vend, nullptr);
    auto* info = static_cast<BFuncInfo*>(CWIN_GetBFuncInfo(vend));
    auto* instance = static_cast<BFuncInstanceInfo*>(CWIN_GetBFuncInstanceInfo(vend));
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(ARR_Count(instance->leafSources), 1);
    ASSERT_EQ(WindowButtons(toolbar), (std::vector<std::string>{"VEND", "VITM"}));
    auto press = [&](int index) {
        ASSERT_TRUE(TBAR_GoTo(toolbar, index));
        EVT_SetCurrent(0, 0, 0, 1, 0);
        RES_Notify(toolbar, KEV_MOUSE_DOWN);
    };
    press(BFTBR_FIRST_WINDOW_BUTTON + 1);
    void* vitm = BHWGT_SlotWindow(instance->windows, 1);
    ASSERT_NE(vitm, nullptr) << TED_GetText(STBAR_GetMsg1TEd());
    EXPECT_EQ(CWIN_GetBFuncInstanceInfo(vitm), instance);
    EXPECT_EQ(BHIR_GetWin(info->function, 1)->openCount, 1);
    press(BFTBR_FIRST_WINDOW_BUTTON + 1);   // open already: brought up, nothing new
    EXPECT_EQ(BHIR_GetWin(info->function, 1)->openCount, 1);
    press(2);                               // close all
    EXPECT_EQ(TWIN_GetNamedTWin(nullptr, "VEND"), nullptr);
    EXPECT_EQ(info->openCount, 0);
    EXPECT_EQ(BHWGT_GetBFInfoFromTBar(toolbar), nullptr);
}

}  // namespace

namespace {

// A window's label edited in place in the tree goes back: window labels change only through
// their properties.
TEST_F(BusinessNavigator, AWindowLabelEditedInTheTreeGoesBack) {
    OpenNavigator();
    TVIEW_Node* window = Child(Child(Child(objectNode_, 0), 0), 0);
    TVIEW_SetFocusNode(tview_, window);
    TVIEW_SetNodeText(tview_, window, "Renamed");
    RES_Notify(tview_, KEV_EDIT_END);
    EXPECT_STREQ(TVIEW_GetNodeText(window), "VEND");
}

}  // namespace

namespace {

// A Leaf from a window that already shows the wanted table opens nothing and clears the leaf
// source, so the next press opens the window from its resource; a type letter outside the kinds
// opens nothing.
TEST_F(BusinessNavigator, ALeafToTheSameTableClearsTheLeafSourceAndUnknownKindsOpenNothing) {
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "DEMO.BF"),
                                   std::string(kNavHierarchy) + "[SCR1.BF1.BA1]\nAppl = FIN\nCode = VEND\nLabel = Again\n\n"));
    OpenNavigator();
    ASSERT_TRUE(kit::RunCommand("dclick Win1.Tree \"Vendors\" icon"));
    void* vend = TWIN_GetNamedTWin(nullptr, "VEND");
    ASSERT_NE(vend, nullptr);
    auto* info = static_cast<BFuncInfo*>(CWIN_GetBFuncInfo(vend));
    auto* instance = static_cast<BFuncInstanceInfo*>(CWIN_GetBFuncInstanceInfo(vend));
    BFWindowRec* again = BHIR_GetWin(info->function, 1);
    void* out = nullptr;
    EXPECT_EQ(BFTBR_OpenBFWindow(again, info, instance, &out), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), "A window of the business function could not be opened.");
    ASSERT_EQ(ARR_Count(instance->leafSources), 1);
    EXPECT_EQ(BHWGT_GetLeafWindow(static_cast<BFLeafSource*>(ARR_Get(instance->leafSources, 0))), nullptr);
    EXPECT_EQ(BFTBR_OpenBFWindow(again, info, instance, &out), 1);   // from the resource now
    EXPECT_NE(out, nullptr);
    EXPECT_NE(out, vend);
    EXPECT_EQ(BHWGT_SlotWindow(instance->windows, 1), out);

    BHIR_SetWinKind(again, 'X');
    ARR_Set(instance->windows, 1, nullptr);
    STBAR_SetMessage1("");
    EXPECT_EQ(BFTBR_OpenBFWindow(again, info, instance, &out), 0);
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), "A window of the business function could not be opened.");
    WIN_Close(vend);
}

}  // namespace

namespace {

// Keys in the tree on the business functions: Ctrl+C and Ctrl+V on the area add a copy, Ctrl+X
// cuts it, Delete asks first and then selects the next sibling; keys with another modifier and Delete on the object's
// own node do nothing; Enter opens the function, whose node then cannot be deleted.
TEST_F(BusinessNavigator, TreeKeysCopyPasteCutDeleteAndOpen) {
    OpenNavigator();
    TVIEW_Node* area = Child(objectNode_, 0);
    auto key = [&](const std::string& node, const std::string& keys) {
        ASSERT_TRUE(kit::RunCommand("node Win1.Tree \"" + node + "\"")) << kit::Journal().back();
        ASSERT_TRUE(kit::RunCommand("key Win1.Tree " + keys));
    };
    auto paste = [] { return BHWGT_GetPasteItem(BHNAV_GetCommonData()); };
    key("Vendors", "2 C 4");   // a modifier outside the ones keys take
    EXPECT_EQ(paste(), nullptr);
    key("Vendors", "2 C 16");
    ASSERT_NE(paste(), nullptr);
    auto copyLabel = [&] {   // the pasted copy's unique label
        for (int i = 0; i < TVIEW_GetChildCount(area); ++i)
            if (std::string text = TVIEW_GetNodeText(Child(area, i)); text != "Vendors") return text;
        return std::string();
    };
    key("Purchasing", "2 V 16");
    ASSERT_EQ(TVIEW_GetChildCount(area), 2);
    std::string copy = copyLabel();
    ASSERT_EQ(copy, "Vendors(1)");
    key(copy, "2 X 16");
    EXPECT_EQ(TVIEW_GetChildCount(area), 1);
    key("Purchasing", "2 V 16");
    ASSERT_EQ(TVIEW_GetChildCount(area), 2);
    copy = copyLabel();
    kit::AnswerNextAlert(ALRTW_NO);
    key(copy, "5");
    EXPECT_EQ(TVIEW_GetChildCount(area), 2);
    kit::AnswerNextAlert(ALRTW_YES);
    key(copy, "5");
    EXPECT_EQ(TVIEW_GetChildCount(area), 1);
    EXPECT_EQ(HLNAV_GetSelectedActObjNode(nav_), Child(area, 0));   // the next sibling
    HLNAV_SelectGivenNode(nav_, objectNode_);
    ASSERT_TRUE(kit::RunCommand("key Win1.Tree 5"));
    EXPECT_EQ(TVIEW_GetChildCount(objectNode_), 1);
    key("Vendors", "10");
    EXPECT_NE(TWIN_GetNamedTWin(nullptr, "VEND"), nullptr);
    // The table window now also answers to "Win1": the key goes to the tree directly.
    HLNAV_SelectGivenNode(nav_, Child(area, 0));
    VOBJ_SetFocus(tview_);
    EVT_SetCurrent(KEY_CODE_DELETE, 0, 0, 0, 0);
    kit::AnswerNextAlert(ALRTW_YES);   // not asked: the answer would delete it
    RES_Notify(tview_, KEV_KEY);
    EXPECT_EQ(TVIEW_GetChildCount(area), 1);
    EXPECT_NE(std::string(TED_GetText(STBAR_GetMsg1TEd())).find("Can not cut or delete"), std::string::npos);
}

// Labels typed in place take at most 32 characters, in the tree and in the detail list.
TEST_F(BusinessNavigator, LabelsRenamedInPlaceKeepAtMost32Characters) {
    OpenNavigator();
    const std::string typed = "Purchasing and receiving of every kind";   // 38 characters
    ASSERT_TRUE(kit::RunCommand("label Win1.Tree \"Purchasing\" \"" + typed + "\""));
    TVIEW_Node* area = Child(objectNode_, 0);
    EXPECT_EQ(std::string(TVIEW_GetNodeText(area)), typed.substr(0, 32));
    ASSERT_TRUE(kit::RunCommand("node Win1.Tree \"Vendors\""));
    ASSERT_TRUE(kit::RunCommand("label Win1.BFuncPanel \"Vendors\" \"Vendor upkeep for every supplier ever\""));
    EXPECT_STREQ(TVIEW_GetNodeText(Child(area, 0)), "Vendor upkeep for every supplier");
}

// A column's width changed by the user: column 1 of each row is the Label cut to the width and
// its heading is fitted again; column 2 keeps its text; a column past 2 changes nothing.
TEST_F(BusinessNavigator, DetailColumnsFollowAWidthChange) {
    OpenNavigator();
    void* container = HLNAV_GetActObjDetailContainer(nav_, BHNAV_OBJECT);
    ASSERT_TRUE(kit::RunCommand("node Win1.Tree \"Purchasing\""));
    TVIEW_Node* row = TVIEW_GetRelative(container, TVIEW_GetRoot(container), TVIEW_CHILD, 0);
    ASSERT_NE(row, nullptr);
    auto fitted = [&](const char* text, int width) {
        char* cut = OICOM_TruncateString(text, width, VOBJ_GetFont(container));
        std::string out = cut;
        STR_Dispose(cut);
        return out;
    };
    // A width change as the end of a person's drag of the heading divider delivers it.
    auto size = [&](int col, int width) {
        void* data = reinterpret_cast<void*>(static_cast<intptr_t>(col));
        TVIEW_SetColWidth(container, col, width);
        RES_NotifyData(container, KEV_COLUMN_SIZED, data);
        if (RES_IsLive(container)) RES_NotifyData(container, KEV_PRESS, data);
    };
    std::string header = TVIEW_GetColHeader(container, 1);
    size(3, 10);
    EXPECT_EQ(TVIEW_GetColHeader(container, 1), header);
    EXPECT_STREQ(BHNAV_GetDetailColumn(row, 1), "Vendors");
    size(1, 20);
    std::string cut = fitted("Vendors", 20);
    EXPECT_NE(cut.find("..."), std::string::npos) << cut;
    EXPECT_EQ(BHNAV_GetDetailColumn(row, 1), cut);
    EXPECT_EQ(TVIEW_GetColHeader(container, 1), fitted(" Business Function ", 20));
    EXPECT_STREQ(BHNAV_GetDetailColumn(row, 2), "VEND");
    size(1, 400);
    EXPECT_EQ(BHNAV_GetDetailColumn(row, 1), fitted("Vendors", 400));
}

}  // namespace

namespace {

// A person's presses on the navigator's tree, at points of its rows (20 pixels high; a node of
// depth d has its label from 4 + 16 * d + 14 pixels on): a double click opens a node, a press on
// the selected label renames it in place, and a node pressed and moved is dragged and dropped
// where the button is let go.
TEST_F(BusinessNavigator, APersonRenamesAndDragsNodesWithTheMouse) {
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "DEMO.BF"), std::string(kNavHierarchy) + "[BA2]\nLabel = Payables\n\n"));
    OpenNavigator();
    // The desktop window holding the navigator on the screen; the tree is drawn 13 pixels in and
    // 34 down in its client area. Row n's middle there:
    WIN_Show(win_);
    auto row = [](int n) { return std::to_string(34 + 1 + n * 20 + 10); };
    ASSERT_TRUE(kit::RunCommand("hit Win1 73 " + row(4)));   // Business Areas
    ASSERT_TRUE(kit::RunCommand("hit Win1 73 " + row(4) + " 1 0 2"));   // its double click opens it
    TVIEW_Node* purchasing = Child(objectNode_, 0);
    ASSERT_EQ(TVIEW_IsExpanded(objectNode_), 1);

    ASSERT_TRUE(kit::RunCommand("hit Win1 83 " + row(5)));   // Purchasing's label, twice
    ASSERT_TRUE(kit::RunCommand("hit Win1 83 " + row(5)));
    kit::AdvanceClock(500);
    void* editor = TVIEW_GetLabelEditor(tview_);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(VOBJ_GetFocus(), editor);
    ASSERT_TRUE(kit::RunCommand("type Win1.Tree.#1 \"Buying\""));
    ASSERT_TRUE(kit::RunCommand("key Win1.Tree.#1 10"));
    EXPECT_STREQ(TVIEW_GetNodeText(purchasing), "Buying");
    EXPECT_STREQ(BHIR_GetBALabel(static_cast<BAreaInfo*>(BHNAV_NodeData(tview_, purchasing)->data)->area), "Buying");

    // Buying opened, Vendors (row 6) pressed, moved and let go on Payables (row 7).
    TVIEW_Expand(tview_, purchasing, 1);
    ASSERT_TRUE(kit::RunCommand("sweep Win1 98 " + row(6) + " Win1 93 " + row(7)));
    TVIEW_Node* payables = Child(objectNode_, 1);
    ASSERT_EQ(TVIEW_GetChildCount(payables), 1);
    EXPECT_STREQ(TVIEW_GetNodeText(Child(payables, 0)), "Vendors");
    EXPECT_EQ(TVIEW_GetChildCount(purchasing), 0);
}

}  // namespace
