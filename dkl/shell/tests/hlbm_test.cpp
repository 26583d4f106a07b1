// Bookmarks against the demo host: a document bookmark and a table bookmark are added through the
// dialog, stored as records of 555 and 2,612 bytes, listed in the navigator's "Documents" and
// "Tables" lists, and opened again: the table view comes back with the same data (the host's call
// log shows it put back and queried), the document already open is brought forward. Names are
// unique across both lists, even before a list was ever shown.
#include <algorithm>
#include <string>

#include "dkl/shell/classes.h"
#include "dkl/shell/goto.h"
#include "dkl/shell/goto_write.h"
#include "dkl/shell/hlbm.h"
#include "dkl/shell/hlnav.h"
#include "dkl/datawin/oicom.h"
#include "dkl/testing/doc_fixture.h"
#include "platform/btrieve/btrieve.h"
#include "wkres/appwin/twin.h"

namespace {

class Bookmarks : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        dkl::InstallDesktopClasses();
        ASSERT_EQ(RES_LoadFile(HL_BINARY_DIR "/lib/HLNAV.DAT"), 1) << "build target dkl_resources";
        ASSERT_EQ(RES_LoadFile(HL_BINARY_DIR "/lib/goto.DAT"), 1);
        ASSERT_EQ(RES_LoadFile(HL_BINARY_DIR "/lib/HLBM.DAT"), 1) << "build target dkl_desk_resources";
        std::string script, error;
        ASSERT_TRUE(os::ReadWholeFile(std::string(HL_SOURCE_DIR) + "/demo/desktop/VEND.rc", script));
        kitres::Library library;
        ASSERT_TRUE(kitres::ParseScript(script, library, error)) << error;
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir_, "VEND.DAT"), kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(os::JoinPath(dir_, "VEND.DAT").c_str()), 1);
        HLBM_NAV_InitCommonData();
        nav_ = HLNAV_OpenNavigator(HLNAV_ACT_BOOKMARKS, 0, nullptr);
        ASSERT_NE(nav_, nullptr);
        ASSERT_NE(S_BookmarkData(), nullptr);
    }
    void TearDown() override {
        for (int i = WIN_GetCount(); i >= 1; --i)
            if (void* w = WIN_GetNth(i); w != win_ && TWIN_IsTWin(w)) WIN_Close(w);
        if (nav_) RES_Destroy(nav_);
        HLBM_NAV_TerminateCommonData();
        DocFixture::TearDown();
    }
    // Adds a bookmark for the window through the dialog, named as given.
    int Add(void* window, const std::string& name) {
        WIN_Activate(window);
        kit::SetScript("type Win1.TEDName \"" + name + "\"\npress Win1.OK\n");
        return HLBM_AddBookmark();
    }
    // Every stored record's type letter and length, in name order.
    std::vector<std::string> Stored() {
        std::vector<std::string> out;
        char pos[kBtrvPositionBlockSize];
        char key[256];
        std::snprintf(key, sizeof key, "%s", S_BookmarkData()->path);
        if (BTRV(B_OPEN, pos, nullptr, nullptr, key, B_MODE_READ_ONLY) != B_OK) return out;
        std::vector<char> data(4096);
        for (int op = B_GET_FIRST;; op = B_GET_NEXT) {
            uint16_t length = static_cast<uint16_t>(data.size());
            if (BTRV(op, pos, data.data(), &length, key, 0) != B_OK) break;
            out.push_back(std::string(data.data(), 8) + data[34] + std::to_string(length));
        }
        BTRV(B_CLOSE, pos, nullptr, nullptr, nullptr, 0);
        return out;
    }
    std::vector<std::string> Listed(const char* viewName) {
        std::vector<std::string> names;
        void* view = PANEL_FindObject(nav_, viewName);
        for (TVIEW_Node* n = view ? TVIEW_GetRelative(view, TVIEW_GetRoot(view), TVIEW_CHILD, 0) : nullptr; n;
             n = TVIEW_GetRelative(view, n, TVIEW_NEXT, 0)) {
            std::string text = TVIEW_GetNodeText(n);
            text = text.substr(0, text.find('\t'));
            names.push_back(text.substr(text.find_first_not_of(' ')));  // cells are cut with a leading blank
        }
        return names;
    }
    // Selects the navigator's node of that label (event 217 to the tree's handlers).
    void SelectList(const char* label) {
        void* tree = HLNAV_GetActObjTView(nav_);
        auto* bookmarks = static_cast<TVIEW_Node*>(HLNAV_GetActObjPtr(nav_, HLNAV_ACT_BOOKMARKS));
        ASSERT_NE(bookmarks, nullptr);
        for (int i = 0; i < TVIEW_GetChildCount(bookmarks); ++i) {
            TVIEW_Node* node = TVIEW_GetRelative(tree, bookmarks, TVIEW_CHILD, i);
            if (std::string(TVIEW_GetNodeText(node)) == label) {
                TVIEW_SelectNode(tree, node, 1);
                return;
            }
        }
        FAIL() << "no node " << label;
    }
    void* nav_ = nullptr;
};

TEST_F(Bookmarks, DocumentAndTableBookmarksAreStoredListedAndOpenedAgain) {
    void* invoice = OpenInvoice("00000001");
    ASSERT_NE(invoice, nullptr);
    ASSERT_EQ(1, Add(invoice, "Invoice 7"));
    GotoItem item = GOTO_MakeItem("VEND", "Vendor maintenance", "FIN", 'T');
    ASSERT_EQ(1, ACTN_OpenTableViewWin(win_, &item, "FIN"));
    void* table = TWIN_GetNamedTWin(nullptr, "VEND");
    ASSERT_NE(table, nullptr);
    char* saved = GtiExtractTableData(TWIN_GetTableView(table), nullptr);
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(1, Add(table, "Vendors"));
    EXPECT_EQ((std::vector<std::string>{"Invoice D555", "Vendors T2612"}), Stored());

    SelectList("Documents");
    EXPECT_EQ(std::vector<std::string>{"Invoice 7"}, Listed("DocumentTView"));
    SelectList("Tables");
    EXPECT_EQ(std::vector<std::string>{"Vendors"}, Listed("TableTView"));

    // The table bookmark opens a new table window over the same data.
    WIN_Close(table);
    rlx::ClearCallLog();
    void* view = PANEL_FindObject(nav_, "TableTView");
    TVIEW_SelectNode(view, TVIEW_GetRelative(view, TVIEW_GetRoot(view), TVIEW_CHILD, 0), 1);
    HLNAV_MItemSelected(nav_, 1612, nullptr);
    void* reopened = TWIN_GetNamedTWin(nullptr, "VEND");
    ASSERT_NE(reopened, nullptr);
    EXPECT_NE(reopened, table);
    char* again = GtiExtractTableData(TWIN_GetTableView(reopened), nullptr);
    EXPECT_STREQ(saved, again);
    auto log = rlx::CallLog();
    auto created = std::find(log.begin(), log.end(), "GtiCreateTableView");
    EXPECT_NE(created, log.end());
    EXPECT_NE(std::find(created, log.end(), "GtiPopulateTableData"), log.end()) << "the new view gets the saved data";
    std::free(saved);
    std::free(again);

    // The document bookmark brings the window that shows the document forward.
    SelectList("Documents");
    view = PANEL_FindObject(nav_, "DocumentTView");
    TVIEW_SelectNode(view, TVIEW_GetRelative(view, TVIEW_GetRoot(view), TVIEW_CHILD, 0), 1);
    int before = WIN_GetCount();
    kit::ClearJournal();
    HLNAV_MItemSelected(nav_, 1612, nullptr);
    EXPECT_EQ(before, WIN_GetCount());
    std::string title = WIN_GetTitle(invoice);
    EXPECT_EQ(1, JournalCount("open Win1 \"" + title));

    // Closed, the document is opened again from the host in a new window.
    std::string key(DWIN_GetDocKey(invoice), 45);
    WIN_Close(invoice);
    ASSERT_EQ(OICOM_IsDocumentOpen(key.data()), nullptr);
    kit::ClearJournal();
    HLNAV_MItemSelected(nav_, 1612, nullptr);
    void* reopenedDoc = OICOM_IsDocumentOpen(key.data());
    ASSERT_NE(reopenedDoc, nullptr) << kit::DiagnosticText();
    EXPECT_NE(DWIN_GetDoc(reopenedDoc), nullptr);
    EXPECT_EQ(title, WIN_GetTitle(reopenedDoc));
    EXPECT_EQ(0, JournalCount("Could not open"));
}

TEST_F(Bookmarks, NamesAreUniqueAcrossBothListsAndCheckedByTheDialog) {
    void* invoice = OpenInvoice("00000001");
    ASSERT_NE(invoice, nullptr);
    // A table record stored by an earlier session, its list never shown in this one.
    BookmarkRec stored{};
    std::snprintf(stored.name, sizeof stored.name, "Shared");
    stored.type = 'T';
    ASSERT_EQ(1, S_WriteBookmark(&stored, 0));
    kit::ClearJournal();
    WIN_Activate(invoice);
    kit::SetScript("type Win1.TEDName \"Shared\"\npress Win1.OK\ndump Win1\n"
                   "type Win1.TEDName \"  \"\npress Win1.OK\ndump Win1\npress Win1.Cancel\n");
    EXPECT_EQ(1, HLBM_AddBookmark());
    EXPECT_EQ(1, JournalCount("A bookmark with that name already exists"));
    EXPECT_EQ(1, JournalCount("Bookmark names must be 1 to 32 characters"));
    EXPECT_EQ((std::vector<std::string>{"Shared  T2612"}), Stored()) << "nothing added, nothing overwritten";
    // Any other window cannot be bookmarked.
    void* plain = CWIN_Create();
    WPNL_AddChild(WMGR_GetMainPanel(), plain);
    WIN_Init(plain);
    WIN_Activate(plain);
    ASSERT_EQ(plain, WPNL_GetActive(WMGR_GetMainPanel()));
    kit::AnswerNextAlert(ALRTW_OK);
    EXPECT_EQ(1, HLBM_AddBookmark());
    EXPECT_EQ(1, JournalCount("Only documents and tables can be bookmarked."));
}

// Editing only the description keeps a table bookmark's data; deleting two asks with the count.
TEST_F(Bookmarks, EditingKeepsTheTableDataAndDeletingAsksFirst) {
    GotoItem item = GOTO_MakeItem("VEND", "Vendor maintenance", "FIN", 'T');
    ASSERT_EQ(1, ACTN_OpenTableViewWin(win_, &item, "FIN"));
    void* table = TWIN_GetNamedTWin(nullptr, "VEND");
    ASSERT_NE(table, nullptr);
    char* saved = GtiExtractTableData(TWIN_GetTableView(table), nullptr);
    ASSERT_EQ(1, Add(table, "Vendors"));
    ASSERT_EQ(1, Add(table, "Vendors 2"));
    SelectList("Tables");
    void* view = PANEL_FindObject(nav_, "TableTView");
    TVIEW_Node* first = TVIEW_GetRelative(view, TVIEW_GetRoot(view), TVIEW_CHILD, 0);
    TVIEW_SelectNode(view, first, 1);
    kit::SetScript("type Win1.TEDDesc \"Open vendors\"\npress Win1.OK\n");
    HLNAV_MItemSelected(nav_, 1611, nullptr);
    BookmarkRec rec{};
    std::snprintf(rec.name, sizeof rec.name, "Vendors");
    rec.type = 'T';
    ASSERT_EQ(1, S_ReadBookmark(&rec));
    EXPECT_STREQ("Open vendors", rec.description);
    EXPECT_STREQ(saved, rec.tableData) << "the view's data is kept";
    PTR_Dispose(rec.tableData);
    std::free(saved);
    // The list was built again with the edited row selected again, and only it.
    auto row = [&](int i) { return TVIEW_GetRelative(view, TVIEW_GetRoot(view), TVIEW_CHILD, i); };
    ASSERT_NE(row(1), nullptr);
    EXPECT_TRUE(TVIEW_IsSelected(row(0)));
    EXPECT_FALSE(TVIEW_IsSelected(row(1)));
    // Without the dialog's resources the edit fails as a whole: an alert, and both rows stay selected.
    TVIEW_SelectNode(view, row(1), 1);
    RES_UnloadModule("HLBM");
    kit::AnswerNextAlert(ALRTW_OK);
    kit::ClearJournal();
    HLNAV_MItemSelected(nav_, 1611, nullptr);
    EXPECT_EQ(1, JournalCount("Could not update bookmark(s)"));
    EXPECT_TRUE(TVIEW_IsSelected(row(0)));
    EXPECT_TRUE(TVIEW_IsSelected(row(1)));

    TVIEW_SelectNode(view, row(0), 1);
    TVIEW_SelectNode(view, row(1), 1);
    kit::AnswerNextAlert(ALRTW_YES);
    kit::ClearJournal();
    HLNAV_MItemSelected(nav_, 1610, nullptr);
    EXPECT_EQ(1, JournalCount("Are you sure you want to delete these 2 bookmarks?"));
    EXPECT_TRUE(Stored().empty());
    EXPECT_TRUE(Listed("TableTView").empty());
}

// A column heading sorts the list (each press flips the direction); a label edited in place renames.
TEST_F(Bookmarks, ListsSortByColumnAndRenameInPlace) {
    for (const char* name : {"beta", "Alpha", "gamma"}) {
        BookmarkRec rec{};
        std::snprintf(rec.name, sizeof rec.name, "%s", name);
        std::snprintf(rec.application, sizeof rec.application, "FIN");
        std::snprintf(rec.applicationName, sizeof rec.applicationName, "%s", name[0] == 'g' ? "A app" : "B app");
        rec.type = 'T';
        ASSERT_EQ(1, S_WriteBookmark(&rec, 0));
    }
    SelectList("Tables");
    void* view = PANEL_FindObject(nav_, "TableTView");
    EXPECT_EQ((std::vector<std::string>{"beta", "Alpha", "gamma"}), Listed("TableTView")) << "as stored";
    RES_NotifyData(view, KEV_PRESS, reinterpret_cast<void*>(intptr_t{3}));  // application name
    EXPECT_EQ((std::vector<std::string>{"gamma", "Alpha", "beta"}), Listed("TableTView"));
    RES_NotifyData(view, KEV_PRESS, reinterpret_cast<void*>(intptr_t{3}));
    EXPECT_EQ((std::vector<std::string>{"beta", "Alpha", "gamma"}), Listed("TableTView"));

    TVIEW_Node* node = TVIEW_GetRelative(view, TVIEW_GetRoot(view), TVIEW_CHILD, 0);  // beta
    TVIEW_SetFocusNode(view, node);
    TVIEW_SetNodeText(view, node, "  Alpha ");
    RES_Notify(view, KEV_EDIT_END);
    EXPECT_STREQ("There is another bookmark with that name", TED_GetText(STBAR_GetMsg1TEd()));
    node = TVIEW_GetRelative(view, TVIEW_GetRoot(view), TVIEW_CHILD, 0);
    TVIEW_SetFocusNode(view, node);
    TVIEW_SetNodeText(view, node, "delta\n");
    RES_Notify(view, KEV_EDIT_END);
    std::vector<std::string> names = Listed("TableTView");
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"Alpha", "delta", "gamma"}), names);
    EXPECT_EQ((std::vector<std::string>{"Alpha   T2612", "delta   T2612", "gamma   T2612"}), Stored());
}

// A column dragged narrower fits that column of every row and its heading; the press that ends the
// drag does not sort, the next one does. Dragged wide again, the whole texts come back.
TEST_F(Bookmarks, AColumnWidthChangeFitsItsCellsAndHeadingWithoutSorting) {
    for (const char* name : {"beta", "Alpha"}) {
        BookmarkRec rec{};
        std::snprintf(rec.name, sizeof rec.name, "%s", name);
        std::snprintf(rec.application, sizeof rec.application, "FIN");
        std::snprintf(rec.applicationName, sizeof rec.applicationName, "Financial ledgers of %s", name);
        rec.type = 'T';
        ASSERT_EQ(1, S_WriteBookmark(&rec, 0));
    }
    SelectList("Tables");
    void* view = PANEL_FindObject(nav_, "TableTView");
    auto column = [&](int col) {
        std::vector<std::string> cells;
        for (TVIEW_Node* n = TVIEW_GetRelative(view, TVIEW_GetRoot(view), TVIEW_CHILD, 0); n;
             n = TVIEW_GetRelative(view, n, TVIEW_NEXT, 0)) {
            std::string text = TVIEW_GetNodeText(n);
            for (int i = 1; i < col; ++i) text = text.substr(text.find('\t') + 1);
            cells.push_back(text.substr(0, text.find('\t')));
        }
        return cells;
    };
    // A width change as the end of a person's drag of the heading divider delivers it (the drag
    // itself is the kit's and the desktop's process tests').
    auto size = [&](int col, int width) {
        void* data = reinterpret_cast<void*>(static_cast<intptr_t>(col));
        TVIEW_SetColWidth(view, col, width);
        RES_NotifyData(view, KEV_COLUMN_SIZED, data);
        RES_NotifyData(view, KEV_PRESS, data);
    };
    size(3, 400);
    std::vector<std::string> wide = column(3);
    ASSERT_EQ(2u, wide.size());
    EXPECT_NE(std::string::npos, wide[0].find("Financial ledgers of beta")) << wide[0];
    EXPECT_EQ((std::vector<std::string>{"beta", "Alpha"}), Listed("TableTView")) << "the closing press does not sort";
    size(3, 40);
    std::vector<std::string> narrow = column(3);
    ASSERT_EQ(2u, narrow.size());
    for (size_t i = 0; i < narrow.size(); ++i) EXPECT_LT(narrow[i].size(), wide[i].size()) << narrow[i];
    std::string heading = TVIEW_GetColHeader(view, 3);
    EXPECT_EQ(std::string::npos, heading.find("Application")) << heading;
    EXPECT_EQ((std::vector<std::string>{"beta", "Alpha"}), Listed("TableTView"));
    // An ordinary heading press sorts; the whole texts and heading come back at a wide width.
    RES_NotifyData(view, KEV_PRESS, reinterpret_cast<void*>(intptr_t{1}));
    EXPECT_EQ((std::vector<std::string>{"Alpha", "beta"}), Listed("TableTView"));
    size(3, 400);
    EXPECT_NE(std::string::npos, std::string(TVIEW_GetColHeader(view, 3)).find("Application"));
    EXPECT_EQ((std::vector<std::string>{wide[1], wide[0]}), column(3));
}

}  // namespace
