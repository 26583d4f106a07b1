// The error box against the demo host: table messages read page by page, document messages with
// their line references, "EBoxMsgs" replacements and "CANCEL", the row store, and the box
// following the active window.
#include <algorithm>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "dkl/datawin/hlp.h"
#include "platform/kit/resformat.h"
#include "wkres/testing/desk_fixture.h"

namespace {

// Each test starts with a FIN session and a main window that has its own message content. Data
// windows and the box are recorded in members so that TearDown can release them; table views are
// closed by the tests themselves through TearDownViews. Expected rows come from reading the
// content back, not from the list box, except where the box itself is tested.
class EBox : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        LoadModule("module EBox\nstrings ColumnHeadings { items = (\"Ref\", \"Message\") }\n"
                   "window Win1 : CWin { title = \"Errors\"\n ListBox MessageLBox { } }\n");
        session_ = ConnectFin();
        mainContent_ = EBOX_CreateContent();
        CWIN_SetEBoxContent(main_, mainContent_);
    }
    void TearDown() override {
        // A window's content is fetched and freed while the window still exists, and the window's
        // pointer to it is cleared before the window is destroyed, so no window is left pointing
        // at freed content.
        for (void* w : windows_) {
            EBOX_DestroyContent(CWIN_GetEBoxContent(w));
            CWIN_SetEBoxContent(w, nullptr);
            RES_Destroy(w);
        }
        // The box may be showing the main window's content, so it goes before that content is
        // freed. The fixture's base comes last because main_ and the host belong to it.
        if (box_) RES_Destroy(box_);
        CWIN_SetEBoxContent(main_, nullptr);
        EBOX_DestroyContent(mainContent_);
        DeskFixture::TearDown();
    }

    void LoadModule(const std::string& script) {
        kitres::Library library;
        std::string error;
        ASSERT_TRUE(kitres::ParseScript(script, library, error)) << error;
        // The counter gives each module its own file: the module of SetUp is m1.dat, and one
        // loaded later by a test is m2.dat, so the first is not overwritten.
        std::string path = os::JoinPath(dir_, "m" + std::to_string(++modules_) + ".dat");
        ASSERT_TRUE(os::WriteWholeFile(path, kitres::WriteLibrary(library)));
        ASSERT_EQ(RES_LoadFile(path.c_str()), 1);
    }

    // A data window of FIN with its own content.
    void* DataWindow() {
        void* w = CWIN_Create();
        auto* rec = static_cast<CWinRec*>(w);
        rec->desktop = desktop_;
        rec->app = S_FindApp(main_, "FIN");
        CWIN_SetEBoxContent(w, EBOX_CreateContent());
        // Recording the window hands both it and its new content to TearDown; a test must not
        // destroy either.
        windows_.push_back(w);
        return w;
    }

    static std::vector<std::string> Column(void* window, int column) {
        std::vector<std::string> out;
        auto* content = static_cast<EBoxContent*>(CWIN_GetEBoxContent(window));
        // Row 0 holds the headings, so reading starts at 1 and the result is shifted by one:
        // Column(w, 2)[0] is the code of content row 1. The texts are copied, so the result stays
        // valid when the rows are refilled.
        for (int r = 1; r < ARR_Count(content); ++r) {
            auto* row = static_cast<EBoxRowContent*>(ARR_Get(content, r));
            out.push_back(VSTR_GetStr(column == 0 ? row->reference : column == 1 ? row->text : row->code));
        }
        return out;
    }

    // EMP's read (1001) answers with `count` messages E0001...; a view of `lines` lines.
    GTIVIEW TableWithMessages(int count, int lines) {
        std::string sql;
        // Every message needs two host rows, its text under the code and an entry tying the code
        // to action 1001 of EMP in order i. For i = 3 these are E0003 with "EMPLOYEE MESSAGE 3"
        // and sequence 3.
        for (int i = 1; i <= count; ++i) {
            char code[16];
            std::snprintf(code, sizeof code, "E%04d", i);
            sql += "INSERT INTO host_messages VALUES ('" + std::string(code) + "', 'EMPLOYEE MESSAGE " +
                   std::to_string(i) + "');\n";
            sql += "INSERT INTO table_action_messages VALUES ('EMP', 1001, " + std::to_string(i) + ", '" + code + "');\n";
        }
        // The messages must be on the host before the action is executed, since the answer to that
        // action carries them.
        rlx::RunHostScript(sql);
        GTIVIEW view = GtiCreateTableView(session_, "EMP", lines, "", 1001, nullptr);
        EXPECT_NE(view, nullptr);
        EXPECT_EQ(GtiOpenTableView(view, session_, nullptr), 0);
        GtiSetActionRequest(view, 1001);
        GtiExecute(view, view, nullptr, nullptr);
        views_.push_back(view);
        return view;
    }

    void TearDownViews() {
        for (GTIVIEW& v : views_) GtiCloseTableView(&v, nullptr);
        views_.clear();
    }

    QUORSESSION session_ = nullptr;
    void* mainContent_ = nullptr;
    void* box_ = nullptr;
    std::vector<void*> windows_;
    std::vector<GTIVIEW> views_;
    int modules_ = 0;
};

TEST_F(EBox, TwelveTableMessagesInPagesOfFiveGiveRowsOneToTwelve) {
    void* w = DataWindow();
    GTIVIEW view = TableWithMessages(12, 5);
    int remaining = 0;
    // The host counts all messages of the answer, not just those on the first page: 12 here,
    // although a page holds 5. They arrive as pages of 5, 5 and 2.
    ASSERT_EQ(GtiGetNumErrors(view, &remaining), 0);
    ASSERT_EQ(remaining, 12);
    long before = EVT_GetTime();
    EXPECT_EQ(EBOX_FillFromTableView(w, view), 12);
    EXPECT_EQ(EVT_GetTime() - before, 2000);   // two next-page requests, each after a pause of 1000 ms
    std::vector<std::string> codes = Column(w, 2), texts = Column(w, 1), refs = Column(w, 0);
    ASSERT_EQ(codes.size(), 12u);
    for (int i = 0; i < 12; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "E%04d", i + 1);
        EXPECT_EQ(codes[i], code);
        EXPECT_EQ(texts[i], "EMPLOYEE MESSAGE " + std::to_string(i + 1));
        // Only the part after the two-digit line number is compared here, because that number
        // restarts on each page; message 6 reads "01-E0006".
        EXPECT_EQ(refs[i].substr(2), std::string("-") + code);   // "<line on the page>-<code>"
    }
    EXPECT_EQ(refs[5].substr(0, 2), "01");   // the second page starts again at line 1
    TearDownViews();
}

TEST_F(EBox, CancelEntryDropsARowAndAReplacementTakesTheText) {
    // The replacements have to be loaded before the fill that looks them up. The lower-case
    // "cancel" also shows that the word is matched without regard to case.
    LoadModule("module EBoxMsgs\nstring E0002 { text = \"cancel\" }\nstring E0003 { text = \"Ask the clerk\" }\n");
    void* w = DataWindow();
    GTIVIEW view = TableWithMessages(4, 10);
    EXPECT_EQ(EBOX_FillFromTableView(w, view), 3);
    EXPECT_EQ(Column(w, 2), (std::vector<std::string>{"E0001", "E0003", "E0004"}));
    EXPECT_EQ(Column(w, 1)[1], "Ask the clerk");
    char text[RLX_MESSAGE_TEXT_SIZE];
    // The three answers side by side: a cancelled code, a replaced one, and a code without an
    // entry in the module, which keeps the host's text.
    EXPECT_EQ(EBOX_GetModifiedMessageText(w, "E0002", text), EBOX_MSG_DROPPED);
    EXPECT_EQ(EBOX_GetModifiedMessageText(w, "E0003", text), EBOX_MSG_REPLACED);
    EXPECT_EQ(EBOX_GetModifiedMessageText(w, "E0009", text), EBOX_MSG_HOST_TEXT);
    // A later retrieval with fewer rows leaves none of the old ones behind.
    EBOX_Refresh(nullptr, w, 1);
    EXPECT_EQ(Column(w, 2).size(), 1u);
    TearDownViews();
}

TEST_F(EBox, DocumentMessageOnLineThreeOfDOCDReadsD03) {
    rlx::RunHostScript(
        "INSERT INTO document_lines VALUES ('|||INV|AP|00000003|', 'DOCD', 2), ('|||INV|AP|00000003|', 'DOCD', 3);\n"
        "INSERT INTO document_values VALUES ('|||INV|AP|00000003|', 'DOCD', 2, 'ACCOUNT', '6100'),"
        " ('|||INV|AP|00000003|', 'DOCD', 3, 'ACCOUNT', '9999');\n");
    // The key is a block of fixed fields separated by NUL bytes, with type at 17, organisation at
    // 22 and number at 27. Its first bytes stay NUL for the empty leading parts, so it cannot be
    // handled as an ordinary C string.
    std::string key(RLX_DOCKEY_SIZE, '\0');
    key.replace(17, 3, "INV");
    key.replace(22, 2, "AP");
    key.replace(27, 8, "00000003");
    DTIDOC doc = DtiCreateDocument(session_, key.c_str());
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(DtiOpenDocument(doc, 1), 0);
    DTIDOC made = nullptr;
    DtiExecuteAction(doc, &made, 'A', 59, session_, nullptr);
    void* w = DataWindow();
    EXPECT_EQ(EBOX_FillFromDocument(w, doc), 2);
    EXPECT_EQ(Column(w, 0), (std::vector<std::string>{"D01-D0015", "D03-D0015"}));
    EXPECT_EQ(Column(w, 2), (std::vector<std::string>{"D0015", "D0015"}));
    EXPECT_EQ(Column(w, 1)[1], "ACCOUNT NOT KNOWN");
    DtiDestroyDocument(&doc);
}

TEST_F(EBox, TransactionListingMessagesComeThroughItsOwnCalls) {
    // An action the host does not take on listed transactions leaves a global message on the page.
    char header[64];
    // The widths add up to 58 characters, which fit the buffer with the closing NUL. Empty
    // arguments become blanks of the given width, and this keeps the later fields at their places.
    std::snprintf(header, sizeof header, "%1s%1s%-2s%1s%1s%-12s%-2s%34s%04d", "", "1", "99", "", "", "000000000000", "00",
                  "", 2);
    STIVIEW view = StiCreateTableViewSub1(session_, "VEND", 0, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    StiExecute(view, header, nullptr);
    void* w = DataWindow();
    EXPECT_EQ(EBOX_FillFromTranListing(w, view), 1);
    EXPECT_EQ(Column(w, 0), std::vector<std::string>{"LST0099"});
    EXPECT_NE(Column(w, 1)[0].find("ACTION 99 IS NOT AVAILABLE"), std::string::npos);
    EXPECT_EQ(EBOX_FillFromTranListing(w, nullptr), 0);
    StiFreeTableView(&view, nullptr);
}

TEST_F(EBox, RowStoreRewritesInPlaceAndAppendsPastTheEnd) {
    // This content is attached to no window, so the test has to destroy it itself.
    auto* content = static_cast<EBoxContent*>(EBOX_CreateContent());
    EXPECT_EQ(ARR_Count(content), 1);
    EXPECT_STREQ(EBOX_GetNthMessage(content, 0), "Message");   // the heading row
    EBOX_AddRowContent(content, 7, "r1", "first", "c1");       // past the end: appended as row 1
    EBOX_AddRowContent(content, 1, "r1", "again", "c1");       // rewritten in place
    // The index 7 did not stretch the store: the count is 2, the heading and one row.
    EXPECT_EQ(ARR_Count(content), 2);
    EXPECT_STREQ(EBOX_GetNthMessage(content, 1), "again");
    EXPECT_STREQ(EBOX_GetNthMessage(content, 5), "");
    EBOX_DeleteRowContent(content, 1);
    EXPECT_EQ(ARR_Count(content), 1);
    EBOX_DestroyContent(content);
    EXPECT_STREQ(EBOX_GetNthMessage(nullptr, 1), "");
}

TEST_F(EBox, FollowsTheActiveWindowAndFallsBackToTheMainWindow) {
    box_ = EBOX_LoadInit(main_);
    ASSERT_NE(box_, nullptr);
    // The main window must know the box before sources are switched, because the calls below name
    // only the source window and never the box.
    CWIN_SetEBoxWin(main_, box_);
    EXPECT_EQ(CWIN_GetEBoxContent(box_), mainContent_);
    void* a = DataWindow();
    void* b = DataWindow();
    // One row in a's content makes it differ from the empty contents of b and the main window.
    EBOX_AddRowContent(static_cast<EBoxContent*>(CWIN_GetEBoxContent(a)), 1, "01-X", "from a", "X");
    EBOX_SetSourceWin(a, 1);
    EXPECT_EQ(CWIN_GetEBoxContent(box_), CWIN_GetEBoxContent(a));
    void* lbox = PANEL_FindObject(box_, "MessageLBox");
    ASSERT_NE(lbox, nullptr);
    // The content counts 2 rows with its heading, but the list shows only the message.
    EXPECT_EQ(LBOX_GetNRows(lbox), 1);   // one message row
    EBOX_SetSourceWin(b, 1);
    EXPECT_EQ(CWIN_GetEBoxContent(box_), CWIN_GetEBoxContent(b));
    EBOX_SetSourceWin(b, 0);
    // Releasing b leads back to the main window's content, not to a, which was the source before
    // b.
    EXPECT_EQ(CWIN_GetEBoxContent(box_), mainContent_);
    RES_Notify(a, KEV_MOUSE_DOWN);   // a click in a window makes it the box's source
    EXPECT_EQ(CWIN_GetEBoxContent(box_), CWIN_GetEBoxContent(a));
}

TEST(HostHelp, SelectionTexts) {
    // The placeholders are still unfilled in the result; the function adds only the name at the
    // end.
    EXPECT_EQ(HLP_ScreenHelpSelection("VENDOR"), "%s %s %s%s %s SCREENS VENDOR");
    EXPECT_EQ(HLP_MessageHelpSelection("V0003"), "%s %s %s%s %s V0003");
}

}  // namespace
