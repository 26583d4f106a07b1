// Editing the business hierarchy in the navigator's tree: new nodes, renaming, copy and paste,
// cut checks, the properties dialogs, the import window and Save As. Every change is checked to
// keep the hierarchy records, the navigator records and the tree nodes in the same order.
#include <sys/stat.h>

#include <string>
#include <vector>

#include "dkl/hierarchy/bhedit.h"
#include "dkl/hierarchy/bhnav.h"
#include "dkl/shell/classes.h"
#include "dkl/shell/dkl.h"
#include "dkl/shell/goto.h"
#include "dkl/shell/goto_write.h"
#include "dkl/shell/hlnav.h"
#include "platform/kit/kittest.h"
#include "wkres/testing/desk_fixture.h"

namespace {

// Edits a small hierarchy through a live navigator and compares the tree's texts with the records
// behind it. The fixture writes this text as the user's hierarchy file, opens the navigator on it
// and gives each test the tree view and its root node. Tests call the editing functions directly
// and answer dialogs and alerts by script, then read the kit's journal for what was shown.
// ExpectAligned closes most structural checks by walking tree, hierarchy records and navigator
// records side by side. The positions used in the tests count from this text: two areas, with two
// functions in the first and one in the second.
constexpr const char* kHierarchy =
    "[BusinessHierarchy]\nSignature = Halcyon Desktop 95\n"
    "[BA1]\nLabel = Sales (East)\n\n"
    "[BF1.BA1]\nLabel = Orders\nInfo = Order entry\n"
    "[SCR0.BF1.BA1]\nAppl = FIN\nCode = VEND\nLabel = VEND\n\n"
    "[SCR1.BF1.BA1]\nAppl = FIN\nCode = VITM\nLabel = VITM\n\n"
    "[SCR2.BF1.BA1]\nAppl = FIN\nCode = VTRN\nLabel = VTRN\n\n"
    "[BF2.BA1]\nLabel = Quotes\nInfo = \n"
    "[BA2]\nLabel = Purchasing\n\n"
    "[BF1.BA2]\nLabel = Vendors\nInfo = Vendor upkeep\n"
    "[SCR0.BF1.BA2]\nAppl = FIN\nCode = VITM\nLabel = VITM\n\n";

// SetUp builds the desktop, resources, Go To list and hierarchy file before it opens the
// navigator, and TearDown undoes this from the navigator outwards. The helpers need view_ and
// root_, so they work only once SetUp has finished.
class HierarchyEditing : public DeskFixture {
protected:
    std::string IniText() const override { return "[DESKTOP]\nApplications=\nUSERID=DEMO\n"; }
    void SetUp() override {
        DeskFixture::SetUp();
        dkl::InstallDesktopClasses();
        win_ = LoadMainWindow();
        STBAR_Init(win_);
        WIN_Init(win_);
        ASSERT_EQ(RES_LoadFile(HL_BINARY_DIR "/lib/HLNAV.DAT"), 1) << "build target dkl_resources";
        ASSERT_EQ(RES_LoadFile(HL_BINARY_DIR "/lib/goto.DAT"), 1);
        ASSERT_EQ(RES_LoadFile(HL_BINARY_DIR "/lib/BHNAV.DAT"), 1);
        ProfUpdateVar(profile_, "DESKTOP", "USERID", "DEMO");
        GotoSource source;   // the navigator's Go To list: one item
        std::string error;
        ASSERT_TRUE(GOTO_ParseList("list All windows\nentry All items\nitem VEND|Vendor maintenance|FIN||||T\n", source, &error));
        ASSERT_TRUE(GOTO_WriteFile(source, os::JoinPath(dir_, "hl-goto.bin"), &error)) << error;
        // Must be on disk before BHNAV_InitActObj runs, because the navigator's hierarchy comes
        // from it. The name follows the user id DEMO set above.
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "DEMO.BF"), kHierarchy));
        BHNAV_InitActObj();
        ASSERT_NE(BHNAV_GetCommonData(), nullptr);
        nav_ = HLNAV_OpenNavigator(HLNAV_ACT_ALL, 0, nullptr);
        ASSERT_NE(nav_, nullptr);
        view_ = HLNAV_GetActObjTView(nav_);
        // The root is the navigator's node for the business hierarchy; areas are its children,
        // functions theirs, and windows the leaves.
        root_ = static_cast<TVIEW_Node*>(HLNAV_GetActObjPtr(nav_, BHNAV_OBJECT));
        ASSERT_NE(root_, nullptr);
    }
    // Runs even when an ASSERT stopped SetUp half way, which is why the window pointers are tested
    // before use. The navigator closes before the common data it works on is ended.
    void TearDown() override {
        if (nav_) WIN_Close(nav_);
        BHNAV_CommonDataSaveless();
        // The desktop gets the base fixture's main window back before win_ is destroyed, so it
        // does not keep a pointer to a destroyed window.
        desktop_->mainWin = main_;
        if (win_) RES_Destroy(win_);
        DeskFixture::TearDown();
    }
    // Ends the navigator without the save question.
    static void BHNAV_CommonDataSaveless() {
        // The common data may not exist if SetUp failed early.
        if (BFCommonData* common = BHNAV_GetCommonData()) common->changed = 0;
        BHNAV_TerminateActObj();
    }

    // Indexes count from 0 and follow the order shown in the tree. A node fetched this way should
    // be fetched again after an edit, since the same index may then name another node.
    TVIEW_Node* Child(TVIEW_Node* node, int n) { return TVIEW_GetRelative(view_, node, TVIEW_CHILD, n); }
    TVIEW_Node* Area(int a) { return Child(root_, a); }
    TVIEW_Node* Function(int a, int f) { return Child(Area(a), f); }
    HierIR* Tree() { return BHNAV_GetCommonData()->state->tree; }
    std::vector<std::string> Texts(TVIEW_Node* parent) {
        std::vector<std::string> out;
        for (int i = 0; i < TVIEW_GetChildCount(parent); ++i) out.emplace_back(TVIEW_GetNodeText(Child(parent, i)));
        return out;
    }
    NodePrivateData* Data(TVIEW_Node* node) { return static_cast<NodePrivateData*>(HLNAV_GetActObjNodePrivateData(view_, node)); }

    // Node texts, hierarchy records and navigator records agree at every level.
    void ExpectAligned() {
        DynArray* infos = BHNAV_GetCommonData()->state->areas;
        // The counts are asserted because the loops below index all three structures by them; a
        // difference ends this helper before it reads past a list. The test that called it still
        // goes on.
        ASSERT_EQ(TVIEW_GetChildCount(root_), BHIR_GetBACount(Tree()));
        ASSERT_EQ(ARR_Count(infos), BHIR_GetBACount(Tree()));
        for (int a = 0; a < BHIR_GetBACount(Tree()); ++a) {
            BARec* area = BHIR_GetBA(Tree(), static_cast<int16_t>(a));
            auto* info = static_cast<BAreaInfo*>(ARR_Get(infos, a));
            EXPECT_EQ(info->area, area);
            // An area or function node carries its navigator record, while a window node further
            // down carries the hierarchy's own window record. Pointers are compared, so an equal
            // copy would not pass.
            EXPECT_EQ(Data(Area(a))->data, info);
            EXPECT_STREQ(TVIEW_GetNodeText(Area(a)), area->label);
            ASSERT_EQ(TVIEW_GetChildCount(Area(a)), BHIR_GetBFCount(area));
            ASSERT_EQ(ARR_Count(info->functions), BHIR_GetBFCount(area));
            for (int f = 0; f < BHIR_GetBFCount(area); ++f) {
                BFRec* function = BHIR_GetBF(area, static_cast<int16_t>(f));
                auto* fi = static_cast<BFuncInfo*>(ARR_Get(info->functions, f));
                EXPECT_EQ(fi->function, function);
                // A function that was pasted or imported must point to the area it now stands in,
                // not to the one it came from.
                EXPECT_EQ(function->parent, area);
                EXPECT_EQ(Data(Function(a, f))->data, fi);
                EXPECT_STREQ(TVIEW_GetNodeText(Function(a, f)), function->label);
                ASSERT_EQ(TVIEW_GetChildCount(Function(a, f)), BHIR_GetWinCount(function));
                for (int w = 0; w < BHIR_GetWinCount(function); ++w) {
                    EXPECT_EQ(Data(Child(Function(a, f), w))->data, BHIR_GetWin(function, static_cast<int16_t>(w)));
                    // Open instances hold one window slot for each window entry, so every edit
                    // that adds or removes a window must change them as well. With no instance
                    // open there is nothing to compare.
                    for (int i = 0; i < ARR_Count(fi->instances); ++i)
                        EXPECT_EQ(ARR_Count(static_cast<BFuncInstanceInfo*>(ARR_Get(fi->instances, i))->windows),
                                  BHIR_GetWinCount(function));
                }
            }
        }
    }
    // Looks for the text anywhere in a line of the journal, which holds all entries since it was
    // last cleared.
    bool Journaled(const std::string& text) {
        for (const std::string& line : kit::Journal())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    // These stay null until SetUp fills them, which is how TearDown knows what there is to close.
    void* win_ = nullptr;
    void* nav_ = nullptr;
    void* view_ = nullptr;
    TVIEW_Node* root_ = nullptr;
};

TEST_F(HierarchyEditing, NewAreasAndFunctionsGetUniqueLabelsAndNumberedSections) {
    // Each new area is put right after area 0, so the latest stands nearest to it and the first
    // one made ends up last of the three.
    for (int i = 0; i < 3; ++i) BHEDT_NewNode(view_, Area(0), BHEDT_NEW_BAREA);
    EXPECT_EQ(Texts(root_), (std::vector<std::string>{"Sales (East)", "New BA(2)", "New BA(1)", "New BA", "Purchasing"}));
    // Section numbers follow the order of creation, not the position: the file has BA1 and BA2, so
    // the first new area, now at index 3, is BA3 and the third, at index 1, is BA5.
    EXPECT_STREQ(BHIR_GetBASectionName(BHIR_GetBA(Tree(), 3)), "BA3");
    EXPECT_STREQ(BHIR_GetBASectionName(BHIR_GetBA(Tree(), 1)), "BA5");
    BHEDT_NewNode(view_, Area(0), BHEDT_NEW_BFUNC);        // first in the area
    // The target decides the kind here: on a function node even a request for an area makes a
    // function, placed right after Orders.
    BHEDT_NewNode(view_, Function(0, 1), BHEDT_NEW_BAREA);  // a function's sibling in either case
    EXPECT_EQ(Texts(Area(0)), (std::vector<std::string>{"New BF", "Orders", "New BF(1)", "Quotes"}));
    BFRec* created = BHIR_GetBF(BHIR_GetBA(Tree(), 0), 0);
    // The area already has BF1 and BF2, so the first new function takes number 3 although it
    // stands first.
    EXPECT_STREQ(created->section, "BF3.BA1");
    EXPECT_STREQ(created->info, "New BF");
    EXPECT_STREQ(created->icon, "bf_new.dbf");
    EXPECT_EQ(created->state, BHIR_STATE_CREATED);
    BHEDT_NewNode(view_, root_, BHEDT_NEW_BFUNC);           // nothing
    // A window node takes no new node at all, so this call changes nothing either.
    BHEDT_NewNode(view_, Child(Function(0, 1), 0), BHEDT_NEW_BAREA);
    // On the root the new area goes first. Two areas from the file, three made above and this one
    // give the 6 expected below.
    BHEDT_NewNode(view_, root_, BHEDT_NEW_BAREA);
    EXPECT_EQ(TVIEW_GetNodeText(Area(0)), std::string("New BA(3)"));
    EXPECT_EQ(TVIEW_GetChildCount(root_), 6);
    EXPECT_EQ(BHNAV_GetCommonData()->changed, 1);
    ExpectAligned();

    // What the tree shows is what is written.
    std::string path = os::JoinPath(dir_, "edited.bf");
    ASSERT_EQ(BHIR_WriteHierIR(Tree(), path.c_str()), 1);
    HierIR* back = BHIR_ReadHierFile(path.c_str());
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(BHIR_GetBACount(back), 6);
    for (int a = 0; a < 6; ++a) EXPECT_STREQ(BHIR_GetBA(back, static_cast<int16_t>(a))->label, TVIEW_GetNodeText(Area(a)));
    // Sales (East) is now area 1, because the area made on the root stands before it; its third
    // function is the one made next to Orders.
    EXPECT_STREQ(BHIR_GetBF(BHIR_GetBA(back, 1), 2)->label, "New BF(1)");
    // The hierarchy read back is separate from the navigator's and has to be freed here.
    BHIR_FreeHierIR(back);
}

TEST_F(HierarchyEditing, RenamingInTheTreeChecksLengthBlanksAndSiblings) {
    struct Case {
        std::string text;
        int accepted;
        const char* alert;
    };
    // The cases run in order on the same area, so the accepted ones change its label for those
    // after them. Blank labels are refused without an alert. The limit is 32 characters: 33 are
    // refused and 32 accepted. Siblings are compared without regard to case or trailing spaces, so
    // purchasing with two spaces clashes with Purchasing.
    const Case cases[] = {
        {"", 0, nullptr},
        {"   ", 0, nullptr},
        {std::string(33, 'a'), 0, "The label you have specified is too long."},
        {"purchasing  ", 0, "Business Area name not unique : A Business Area with the"},
        {"SALES (EAST)", 1, nullptr},   // its own label in another case
        {std::string(32, 'a'), 1, nullptr},
    };
    for (const Case& c : cases) {
        // Without this an alert from an earlier case would still be found and counted for this
        // one.
        kit::ClearJournal();
        kit::AnswerNextAlert(ALRTW_OK);
        EXPECT_EQ(BHEDT_RenameBArea(view_, Area(0), c.text.c_str()), c.accepted) << c.text;
        // A case without an alert text searches for any alert line and expects to find none.
        EXPECT_EQ(c.alert != nullptr, Journaled(c.alert ? c.alert : "alert ")) << c.text;
        if (!c.accepted) kit::AnswerNextAlert(-1);
    }
    EXPECT_EQ(BHIR_GetBA(Tree(), 0)->label, std::string(32, 'a'));
    kit::AnswerNextAlert(ALRTW_OK);
    EXPECT_EQ(BHEDT_RenameBFunc(view_, Function(0, 0), "quotes"), 0);
    EXPECT_TRUE(Journaled("Business Function name not unique"));
    // A function may be given the label it already has, as it is not compared with itself.
    EXPECT_EQ(BHEDT_RenameBFunc(view_, Function(0, 0), "Orders"), 1);
    EXPECT_EQ(BHEDT_RenameBFunc(view_, Area(0), "Orders"), 0);   // not a function node
}

TEST_F(HierarchyEditing, PastedCopiesGetUniqueLabelsAndRefusalsChangeNothing) {
    BHEDT_CopyNode(view_, Area(0));
    // The copy goes right after the node it is pasted on. Its label would clash, so the bracketed
    // East gives way to a number: the first copy is Sales (1), and the second, Sales (2), is put
    // in front of it.
    ASSERT_EQ(BHEDT_PasteNode(view_, Area(0)), 1);
    ASSERT_EQ(BHEDT_PasteNode(view_, Area(0)), 1);
    EXPECT_EQ(Texts(root_), (std::vector<std::string>{"Sales (East)", "Sales (2)", "Sales (1)", "Purchasing"}));
    EXPECT_EQ(Texts(Area(1)), (std::vector<std::string>{"Orders", "Quotes"}));
    EXPECT_EQ(Texts(Function(1, 0)), (std::vector<std::string>{"VEND", "VITM", "VTRN"}));
    // Pasting twice from one copied node must make two records, or an edit of one area would show
    // in the other.
    EXPECT_NE(BHIR_GetBA(Tree(), 1), BHIR_GetBA(Tree(), 2));   // copies of their own

    // Purchasing is now area 3. A function pasted on an area becomes its first, so Orders arrives
    // first and Orders(1) then goes ahead of it. Vendors is at index 2 by then, and pasting on it
    // puts Orders(2) right after it.
    BHEDT_CopyNode(view_, Function(0, 0));
    ASSERT_EQ(BHEDT_PasteNode(view_, Area(3)), 1);
    ASSERT_EQ(BHEDT_PasteNode(view_, Area(3)), 1);
    ASSERT_EQ(BHEDT_PasteNode(view_, Function(3, 2)), 1);
    EXPECT_EQ(Texts(Area(3)), (std::vector<std::string>{"Orders(1)", "Orders", "Vendors", "Orders(2)"}));

    BHEDT_CopyNode(view_, Area(1));
    // Cleared first, so that the text read below can only come from the refused paste.
    STBAR_SetMessage1("");
    EXPECT_EQ(BHEDT_PasteNode(view_, Function(3, 0)), 0);
    EXPECT_STREQ(TED_GetText(STBAR_GetMsg1TEd()), "A Business Area cannot be pasted on a Business Function.");
    BHEDT_CopyNode(view_, Child(Function(0, 0), 1));   // VITM
    // A window entry belongs under a function, so an area refuses it.
    EXPECT_EQ(BHEDT_PasteNode(view_, Area(0)), 0);
    EXPECT_EQ(BHEDT_PasteNode(view_, Child(Function(0, 0), 0)), 0);   // a sibling has that label
    EXPECT_EQ(BHEDT_PasteNode(view_, Function(3, 2)), 0);              // Vendors has a VITM
    // The refused pastes must leave the source function's windows as they were.
    EXPECT_EQ(Texts(Function(0, 0)), (std::vector<std::string>{"VEND", "VITM", "VTRN"}));
    BHEDT_CopyNode(view_, Child(Function(0, 0), 0));   // VEND next to Vendors' VITM
    ASSERT_EQ(BHEDT_PasteNode(view_, Child(Function(3, 2), 0)), 1);
    EXPECT_EQ(Texts(Function(3, 2)), (std::vector<std::string>{"VITM", "VEND"}));
    // The root takes no window entry, and this refusal too must leave everything aligned.
    EXPECT_EQ(BHEDT_PasteNode(view_, root_), 0);
    ExpectAligned();
}

TEST_F(HierarchyEditing, AWindowPastedOnABusinessFunctionIsPlacedInItsPropertiesDialog) {
    BHEDT_CopyNode(view_, Child(Function(0, 0), 0));   // VEND
    // The script is set before the paste because the dialog opens and runs inside that call. Down
    // moves an entry in the dialog's list, and OK puts the resulting order into the tree and the
    // records.
    kit::SetScript("press Properties1.Down\npress Properties1.OK\n");
    ASSERT_EQ(BHEDT_PasteNode(view_, Function(1, 0)), 1);
    EXPECT_EQ(Texts(Function(1, 0)), (std::vector<std::string>{"VITM", "VEND"}));
    EXPECT_EQ(BHNAV_GetCommonData()->changed, 1);
    ExpectAligned();
    // Cancelled: nothing is added.
    BHEDT_CopyNode(view_, Child(Function(0, 0), 2));   // VTRN
    kit::SetScript("press Properties1.Cancel\n");
    // The result is 1 although the dialog was cancelled, so it does not tell whether a window was
    // added; the list of texts does.
    ASSERT_EQ(BHEDT_PasteNode(view_, Function(1, 0)), 1);
    EXPECT_EQ(Texts(Function(1, 0)), (std::vector<std::string>{"VITM", "VEND"}));
    ExpectAligned();
}

TEST_F(HierarchyEditing, RemovingAWindowKeepsEveryOpenInstancesSlotsAligned) {
    auto* info = static_cast<BFuncInfo*>(Data(Function(0, 0))->data);
    DynArray* slots[2];
    void* opened[3];   // the windows open from the three entries
    // Real window objects are needed, since a slot holds a handle and reads as null when no living
    // window belongs to it.
    for (void*& w : opened) w = CLASS_NewObject(WIN_Class());
    // Sets up two open instances by hand, each with three slots in the order of the function's
    // entries VEND, VITM and VTRN.
    for (DynArray*& s : slots) {
        BFuncInstanceInfo* instance = BHWGT_NewInstanceInfo();
        instance->leafSources = ARR_New();
        s = instance->windows = ARR_New();
        for (void* w : opened) BHWGT_AppendSlotWindow(s, w);
        ARR_Set(info->instances, ARR_Append(info->instances, sizeof(void*)), instance);
    }
    // Entry 1 of the function, so slot 1 of each instance belongs to it.
    TVIEW_Node* vitm = Child(Function(0, 0), 1);
    // A window open from the entry in any instance keeps it, toolbar or not: its slot would go.
    EXPECT_EQ(BHEDT_CheckCut(view_, vitm), 0);
    // Empties the slot in the first instance only. The second still has the window open, so the
    // next check must refuse as before.
    ARR_Set(slots[0], 1, nullptr);
    EXPECT_EQ(BHEDT_CheckCut(view_, vitm), 0);
    ARR_Set(slots[1], 1, nullptr);
    ASSERT_EQ(BHEDT_CheckCut(view_, vitm), 1);
    NodePrivateData* data = Data(vitm);
    // Read from the node data before the removal, because the record itself is freed only at the
    // end.
    auto* record = BHWGT_AsWinRec(data);
    // The records and slots go first, while the node still tells which entry is meant; then the
    // node is deleted, and the window record is freed last, when nothing in the tree refers to it.
    BHEDT_RemoveNodeRecords(data, view_, vitm);
    TVIEW_DeleteNode(view_, vitm);
    BHIR_FreeWinRec(record);
    for (DynArray* s : slots) {
        // With slot 1 taken out, the third window has moved from slot 2 to slot 1 in both
        // instances, in step with VTRN in the tree.
        ASSERT_EQ(ARR_Count(s), 2);
        EXPECT_EQ(BHWGT_SlotWindow(s, 0), opened[0]);
        EXPECT_EQ(BHWGT_SlotWindow(s, 1), opened[2]);
    }
    ExpectAligned();
    // A window with an open slot in the instance the toolbar shows may not be cut.
    void* toolbar = WIN_Load("BHNAV", "Properties");
    BFTBarInfo* bar = BHWGT_NewTBarInfo();
    bar->info = info;
    bar->instance = static_cast<BFuncInstanceInfo*>(ARR_Get(info->instances, 0));
    RES_SetClient(toolbar, bar);
    BHNAV_GetCommonData()->state->toolbar = toolbar;
    // Entry 1 is VTRN now, and its window is still open in both instances.
    EXPECT_EQ(BHEDT_CheckCut(view_, Child(Function(0, 0), 1)), 0);
    ARR_Set(slots[0], 1, nullptr);
    ARR_Set(slots[1], 1, nullptr);
    EXPECT_EQ(BHEDT_CheckCut(view_, Child(Function(0, 0), 1)), 1);
    // The toolbar is detached from the navigator state and from its record before it is destroyed,
    // so neither keeps a dangling pointer. The record belongs to this test and is disposed of
    // last.
    BHNAV_GetCommonData()->state->toolbar = nullptr;
    RES_SetClient(toolbar, nullptr);
    RES_Destroy(toolbar);
    PTR_Dispose(bar);
    
}

TEST_F(HierarchyEditing, PropertiesDialogsEditACopyAndApplyOnOK) {
    // An area: a change of case only is refused here, unlike renaming in the tree.
    kit::SetScript("type Properties.Name \"PURCHASING\"\npress Properties.OK\nanswer ok\npress Properties.Cancel\n");
    // The first OK is refused with an alert and the dialog stays open, so the script has to cancel
    // it. That gives 0 and leaves the label alone.
    EXPECT_EQ(BHEDT_LoadShowProperties(view_, Area(1), nullptr), 0);
    EXPECT_TRUE(Journaled("Business Area name not unique"));
    EXPECT_STREQ(BHIR_GetBA(Tree(), 1)->label, "Purchasing");
    kit::SetScript("type Properties.Name \"Buying\"\npress Properties.OK\n");
    EXPECT_EQ(BHEDT_LoadShowProperties(view_, Area(1), nullptr), 1);
    EXPECT_STREQ(BHIR_GetBA(Tree(), 1)->label, "Buying");
    EXPECT_STREQ(TVIEW_GetNodeText(Area(1)), "Buying");

    // A business function: a 40-character label is cut to 32 on OK; the last window moved up; the
    // description and the icon taken.
    BHIR_SetBFLabel(BHIR_GetBF(BHIR_GetBA(Tree(), 0), 0), std::string(40, 'L').c_str());
    // Rows in the script count from 1, so row 3 is VTRN. Moving it up once gives VEND, VTRN, VITM.
    kit::SetScript("select Properties1.WinList 3 1\npress Properties1.Up\ntype Properties1.Info \"Orders in\"\n"
                   "press Properties1.OK\n");
    EXPECT_EQ(BHEDT_LoadShowProperties(view_, Function(0, 0), nullptr), 1);
    BFRec* orders = BHIR_GetBF(BHIR_GetBA(Tree(), 0), 0);
    EXPECT_EQ(std::string(orders->label), std::string(32, 'L'));
    EXPECT_STREQ(orders->info, "Orders in");
    EXPECT_EQ(Texts(Function(0, 0)), (std::vector<std::string>{"VEND", "VTRN", "VITM"}));
    ExpectAligned();

    // Deleting the only window disables the buttons; OK takes the node and the record away.
    kit::SetScript("press Properties1.Delete\ndump Properties1\npress Properties1.OK\n");
    EXPECT_EQ(BHEDT_LoadShowProperties(view_, Function(1, 0), nullptr), 1);
    bool listOff = false;
    // A later line about the list box overrides an earlier one, so the flag ends up with the last
    // state in the journal.
    for (const std::string& line : kit::Journal())
        if (line.find("Properties1.Windows.WinList ListBox") != std::string::npos) listOff = line.find(" disabled") != std::string::npos;
    EXPECT_TRUE(listOff);
    for (const char* line : {"Properties1.Windows.Delete Button \"Delete\" disabled",
                             "Properties1.Windows.Up Button \"Up\" disabled", "Properties1.Windows.Down Button \"Down\" disabled"})
        EXPECT_TRUE(Journaled(line)) << line;
    // The tree and the hierarchy must both be empty here; a node left behind would carry a record
    // that is gone.
    EXPECT_EQ(TVIEW_GetChildCount(Function(1, 0)), 0);
    EXPECT_EQ(BHIR_GetWinCount(BHIR_GetBF(BHIR_GetBA(Tree(), 1), 0)), 0);
    ExpectAligned();

    // The screen dialog changes nothing.
    kit::SetScript("type Properties.Name \"Other\"\npress Properties.OK\n");
    // A window entry's dialog shows its name, but the typed text reaches neither the node nor the
    // record, even on OK.
    BHEDT_LoadShowProperties(view_, Child(Function(0, 0), 0), nullptr);
    EXPECT_STREQ(TVIEW_GetNodeText(Child(Function(0, 0), 0)), "VEND");
    EXPECT_STREQ(BHIR_GetWin(BHIR_GetBF(BHIR_GetBA(Tree(), 0), 0), 0)->label, "VEND");
    // Without a node the answer is -1, which differs from the 0 of a cancelled dialog and the 1 of
    // an accepted one.
    EXPECT_EQ(BHEDT_LoadShowProperties(view_, nullptr, nullptr), -1);
}

TEST_F(HierarchyEditing, ImportWindowChoosesBusinessFunctionsThatArePastedIntoTheArea) {
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "other.bf"),
                                   "[BusinessHierarchy]\nSignature = x\n[BA1]\nLabel = Elsewhere\n\n"
                                   "[BF1.BA1]\nLabel = Orders\nInfo = theirs\n"
                                   "[SCR0.BF1.BA1]\nAppl = FIN\nCode = VITM\nLabel = VITM\n\n"
                                   "[BF2.BA1]\nLabel = Credit\nInfo = \n"
                                   "[BA2]\nLabel = Later\n\n[BF1.BA2]\nLabel = Budget\nInfo = \n"));
    // The chosen list grows to Orders, Orders(1) and Budget, the last added by a double click
    // after changing to the second area. Removing row 2 leaves Orders and Budget.
    kit::SetScript("file \"" + os::JoinPath(dir_, "other.bf") + "\"\n"
                   "press bfimport.ADD\npress bfimport.ADD\n"      // Orders and Orders(1)
                   "click bfimport.AreaList 2 1\ndclick bfimport.FuncList 1 1\n"   // Budget
                   "select bfimport.ChosenList 2 1\npress bfimport.REMOVE\n"      // Orders(1) goes
                   "draw bfimport.ChosenList\npress bfimport.OK\n");
    // The result counts the functions pasted, here 2.
    ASSERT_EQ(BHEDT_ImportBFuncs(view_, Function(0, 0)), 2);
    EXPECT_TRUE(Journaled("draw bfimport.ChosenList row 1: \"Orders\""));
    EXPECT_TRUE(Journaled("draw bfimport.ChosenList row 2: \"Budget\""));
    EXPECT_TRUE(Journaled("open bfimport \"Import Business Functions From " + os::JoinPath(dir_, "other.bf") + "\""));
    // Each lands right after the selected function, with a label unique in the area.
    EXPECT_EQ(Texts(Area(0)), (std::vector<std::string>{"Orders", "Budget", "Orders(1)", "Quotes"}));
    // The imported function brings its window entry along.
    EXPECT_EQ(Texts(Function(0, 2)), (std::vector<std::string>{"VITM"}));
    EXPECT_STREQ(BHIR_GetBF(BHIR_GetBA(Tree(), 0), 2)->info, "theirs");
    ExpectAligned();

    // Cancel, a cancelled chooser and a file that is not a hierarchy change nothing.
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "notes.txt"), "hello\n"));
    kit::SetScript("file \"" + os::JoinPath(dir_, "other.bf") + "\"\npress bfimport.ADDALL\npress bfimport.Cancel\n"
                   "file cancel\nfile \"" + os::JoinPath(dir_, "notes.txt") + "\"\n");
    // Each call uses up one part of the script: the cancelled import window, the cancelled chooser
    // and the file without the header line.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(BHEDT_ImportBFuncs(view_, Area(0)), 0);
    EXPECT_EQ(TVIEW_GetChildCount(Area(0)), 4);
    // The root is no area, so there is nowhere to paste; the script has no answer left for a
    // chooser either.
    EXPECT_EQ(BHEDT_ImportBFuncs(view_, root_), 0);
}

TEST_F(HierarchyEditing, SaveAsAddsTheExtensionAndAsksBeforeReplacing) {
    std::string txt = os::JoinPath(dir_, "X.txt"), bf = os::JoinPath(dir_, "X.bf");
    // The entries serve four calls in turn: a name with another extension, a new name, the same
    // name again with the question about replacing declined, and a cancelled chooser.
    kit::SetScript("file \"" + txt + "\"\nfile \"" + bf + "\"\nfile \"" + bf + "\"\nanswer cancel\nfile cancel\n");
    EXPECT_EQ(BHEDT_SaveAs(Tree()), 1);
    // The extension is added to the full name and does not replace the old one, so X.txt becomes
    // X.txt.bf.
    EXPECT_TRUE(os::FileExists(txt + ".bf"));
    EXPECT_FALSE(os::FileExists(txt));
    EXPECT_EQ(BHEDT_SaveAs(Tree()), 1);
    std::string before;
    ASSERT_TRUE(os::ReadWholeFile(bf, before));
    EXPECT_NE(before.find("Label = Sales (East)"), std::string::npos);
    // Makes the hierarchy differ from the saved file, so that an overwrite despite the declined
    // question would show in the comparison below.
    BHEDT_RenameBArea(view_, Area(0), "West");
    EXPECT_EQ(BHEDT_SaveAs(Tree()), 0);   // replacement declined
    EXPECT_TRUE(Journaled("This file already exists."));
    EXPECT_EQ(BHEDT_SaveAs(Tree()), 0);   // cancelled
    std::string after;
    ASSERT_TRUE(os::ReadWholeFile(bf, after));
    EXPECT_EQ(after, before);
    // File permissions do not stop the root user from writing, so the read-only case is tried only
    // as another user.
    if (geteuid() != 0) {
        chmod(bf.c_str(), 0444);
        kit::SetScript("file \"" + bf + "\"\n");
        EXPECT_EQ(BHEDT_SaveAs(Tree()), 0);
        EXPECT_TRUE(Journaled("This file exists and is read-only."));
    }
    // The name the navigator reads and the changed flag stay.
    EXPECT_STREQ(BHWGT_GetBFFileName(BHNAV_GetCommonData()), "DEMO.BF");
    // The rename above set the flag, and saving under another name must not clear it, as the
    // navigator's own file still lacks the change.
    EXPECT_EQ(BHNAV_GetCommonData()->changed, 1);
}

}  // namespace
