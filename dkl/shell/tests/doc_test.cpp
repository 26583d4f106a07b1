// The document window over a demo invoice: its title, two panel lists of the invoice's lines kept
// in step through inserts, deletes and pastes (the host document read back after each step), the
// close question, and the panel list's pool and scrolling arithmetic.
#include <algorithm>
#include <cstring>
#include <string>

#include "dkl/testing/doc_fixture.h"

namespace {

class DocWindow : public DocFixture {
protected:
    static void* List(const char* name) { return kit::Find(std::string("Win1.") + name); }
    static int Rows(const char* name) { return PNLST_GetNumRows(List(name)); }
    static DTICOMP Lines(void* win) {
        DTICOMP comp = nullptr;
        DtiGetComponent(DWIN_GetDoc(win), &comp, "DOCD", nullptr);
        return comp;
    }
    static void Command(void* list, int event) {
        FieldValueMsg request{nullptr, 1};
        RES_NotifyData(list, event, &request);
    }
    void Save(void* win) { DWIN_ExecuteDTIRequest(win, 2059, 'A', 1); }
};

TEST_F(DocWindow, OpensTitledAndKeepsBothViewsAndTheHostInStep) {
    void* win = OpenInvoice("00000001");
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(std::string(WIN_GetTitle(win)), "Batch:" + std::string(18, ' ') + "Document: INV  AP   00000001    ");
    ASSERT_TRUE(List("Lines") && List("Lines2"));
    EXPECT_EQ(Rows("Lines"), 2);
    EXPECT_EQ(Rows("Lines2"), 2);
    EXPECT_EQ(DWIN_GetFocusPnlst(win), List("Lines2"));   // the last list bound

    // One insert after row 0: exactly one host line, one row in each view.
    PNLST_SetCurRow(List("Lines"), 0);
    Command(List("Lines"), 10013);
    EXPECT_EQ(DtiGetNumLines(Lines(win)), 3);
    EXPECT_EQ(Rows("Lines"), 3);
    EXPECT_EQ(Rows("Lines2"), 3);
    EXPECT_EQ(PNLST_GetNthRowLine(List("Lines"), 1), PNLST_GetNthRowLine(List("Lines2"), 1));
    Save(win);
    std::string descr;
    EXPECT_EQ(HostLines("00000001", &descr), 3);
    EXPECT_EQ(descr, "Copier paper||Toner|");

    // Deleting every row leaves one placeholder line ('T'), current and selected, in both views.
    Command(List("Lines"), 10009);
    EXPECT_EQ(PNLST_GetNumSelected(List("Lines2")), 3);
    Command(List("Lines"), 10015);
    ASSERT_EQ(DtiGetNumLines(Lines(win)), 1);
    EXPECT_EQ(Rows("Lines"), 1);
    EXPECT_EQ(Rows("Lines2"), 1);
    EXPECT_EQ(DtiGetLineStatus(PNLST_GetNthRowLine(List("Lines"), 0)), 'T');
    EXPECT_EQ(PNLST_IsRowSelected(List("Lines"), 0), 1);
    Save(win);
    EXPECT_EQ(HostLines("00000001"), 1);

    // Five rows, the last current: pasting two lines appends one and fills the last two rows.
    for (int i = 0; i < 4; ++i) {
        PNLST_SetCurRow(List("Lines"), PNLST_GetNumRows(List("Lines")) - 1);
        Command(List("Lines"), 10013);
    }
    ASSERT_EQ(Rows("Lines"), 5);
    ASSERT_EQ(PNLST_GotoLineNumber(List("Lines"), 5), 1);
    VOBJ_SetFocus(PNLST_GetNthRowPanel(List("Lines"), 5 - 1 - PNLST_GetTopRow(List("Lines"))));
    std::string clip = "DESCR[0]\vPens\vLINE_AMT[0]\v3.00\vDESCR[1]\vInk\v";
    RES_NotifyData(List("Lines"), 10055, clip.data());
    EXPECT_EQ(DtiGetNumLines(Lines(win)), 6);
    EXPECT_EQ(Rows("Lines"), 6);
    EXPECT_EQ(Rows("Lines2"), 6);
    EXPECT_EQ(PNLST_GetCurRow(List("Lines")), 4);
    // The placeholder became a changed line with the first insert, so the save keeps all six.
    Save(win);
    EXPECT_EQ(Rows("Lines"), 6);
    descr.clear();
    EXPECT_EQ(HostLines("00000001", &descr), 6);
    EXPECT_EQ(descr, "||||Pens|Ink|");

    // A changed document asks before closing; Cancel keeps it open with its notifier flag cleared.
    PNLST_SetCurRow(List("Lines"), 0);
    Command(List("Lines"), 10013);
    ASSERT_NE(DtiGetDocumentChangeStatus(DWIN_GetDoc(win)), ' ');
    CWIN_SetNotifierFlag(win, 1);
    kit::AnswerNextAlert(ALRTW_CANCEL);
    EXPECT_EQ(DWIN_ConfirmCloseUnsavedDoc(win), 0);
    EXPECT_EQ(CWIN_GetNotifierFlag(win), 0);
    EXPECT_NE(DWIN_GetDoc(win), nullptr);
    EXPECT_EQ(HostLines("00000001"), 6);   // nothing stored by the question
}

TEST_F(DocWindow, PastingWithoutAFocusedRowIsRefused) {
    void* win = OpenInvoice("00000001");
    ASSERT_NE(win, nullptr);
    VOBJ_SetFocus(win);
    kit::ClearJournal();
    std::string clip = "DESCR[0]\vPens\v";
    RES_NotifyData(List("Lines"), 10055, clip.data());
    EXPECT_EQ(JournalCount("Cursor not in any document line.  Cannot paste document line(s)."), 1);
    EXPECT_EQ(DtiGetNumLines(Lines(win)), 2);
}

TEST_F(DocWindow, PoolHoldsOnlyTheRowsThatFitAndPagesByWholeRows) {
    rlx::RunHostScript("INSERT INTO documents VALUES ('|||INV|AP|00000040|', 'INV', 'SAVED', 'W', 0);\n");
    std::string sql;
    for (int i = 1; i <= 40; ++i)
        sql += "INSERT INTO document_lines VALUES ('|||INV|AP|00000040|', 'DOCD', " + std::to_string(i) + ");\n";
    rlx::RunHostScript(sql);
    void* win = OpenInvoice("00000040");
    ASSERT_NE(win, nullptr);
    void* six = List("Lines");
    EXPECT_EQ(PNLST_GetNumRowPanels(six), 6);
    EXPECT_EQ(PNLST_GetMaxRowPanels(six), 6);
    EXPECT_EQ(PNLST_GetVirtualHeight(six), 2 * 0 + 40 * 20);

    // Going to a line: out of range gives 0; the current line gives 1 at once.
    EXPECT_EQ(PNLST_GotoLineNumber(six, 0), 0);
    EXPECT_EQ(PNLST_GotoLineNumber(six, 41), 0);
    EXPECT_EQ(PNLST_GotoLineNumber(six, PNLST_GetCurRow(six) + 1), 1);
    EXPECT_EQ(PNLST_GoRow(six, -1), 0);
    EXPECT_EQ(PNLST_GoRow(six, 40), 0);

    // Paging on the five-panel view of the same lines.
    void* five = List("Lines2");
    ASSERT_EQ(PNLST_GetNumRowPanels(five), 5);
    struct Case {
        int (*page)(void*);
        int topBefore, topAfter;
    };
    for (Case c : {Case{PNLST_PageUp, 0, 3}, Case{PNLST_PageDown, 3, 0}, Case{PNLST_PageUp, 35, 35}}) {
        pnlst::ShowFromRow(five, c.topBefore);
        c.page(five);
        EXPECT_EQ(PNLST_GetTopRow(five), c.topAfter) << c.topBefore;
    }
    // The panels show the rows from the top: the row panel at position p holds row top + p.
    pnlst::ShowFromRow(five, 10);
    EXPECT_EQ(static_cast<PnLstRow*>(RES_GetClient(PNLST_GetNthRowPanel(five, 2)))->line, PNLST_GetNthRowLine(five, 12));

    // Dragging the scroll bar: a row fraction of 0.02 or more shows the next row.
    PNLST_SetScrollRange(six, 800, 0);
    EXPECT_EQ(pnlst::TopRowForValue(six, 200), 10);       // exactly row 10
    EXPECT_EQ(pnlst::TopRowForValue(six, 200 + 0), 10);
    PNLST_SetScrollRange(six, 80000, 0);                  // 100 values per pixel
    EXPECT_EQ(pnlst::TopRowForValue(six, 20000 + 20), 10);   // 0.01 of a row
    EXPECT_EQ(pnlst::TopRowForValue(six, 20000 + 60), 11);   // 0.03 of a row
}

TEST_F(DocWindow, SelectionShowsTheLineStatusAndDetailFollowsOneSelectedRow) {
    void* win = OpenInvoice("00000001");
    ASSERT_NE(win, nullptr);
    void* list = List("Lines");
    void* detail = kit::Find("Win1.LineDetail");
    void* shown = kit::Find("Win1.LineDetail.DESCR");
    ASSERT_TRUE(detail && shown);
    PNLST_SetCurRow(list, 1);
    pnlst::SelectByModifiers(list, 0);
    pnlst::NotifySelection(list);
    EXPECT_EQ(std::string(STBAR_GetMessage2()), "Status: SAVED    Ln 2/2");
    EXPECT_EQ(std::string(TED_GetText(shown)), "Toner");
    EXPECT_EQ(PNLST_GetNumSelected(List("Lines2")), 1);   // the alternate view selects with it
    // Ctrl-click adds row 0: two rows selected, the detail lets go of its line.
    PNLST_SetCurRow(list, 0);
    pnlst::SelectByModifiers(list, EVT_MOD_CTRL);
    pnlst::NotifySelection(list);
    EXPECT_EQ(PNLST_GetNumSelected(list), 2);
    EXPECT_EQ(static_cast<DocPanelRec*>(RES_GetClient(detail))->line, nullptr);
    // A plain click on row 0 leaves only it selected; deselecting it clears the status text.
    pnlst::SelectByModifiers(list, 0);
    EXPECT_EQ(PNLST_GetNumSelected(list), 1);
    EXPECT_EQ(PNLST_IsRowSelected(list, 1), 0);
    pnlst::SelectByModifiers(list, EVT_MOD_CTRL);
    EXPECT_EQ(PNLST_GetNumSelected(list), 0);
    EXPECT_EQ(std::string(STBAR_GetMessage2()), "");
}

TEST_F(DocWindow, RequestMapRecordsActionsAndKeyStringDropsOneLetterBlanks) {
    void* win = OpenInvoice("00000001");
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(DWIN_IsValidDocAction(win, 2050), 1);
    EXPECT_EQ(DWIN_IsValidDocAction(win, 2050), 1);
    EXPECT_STREQ(DWIN_GetLastDocAction(win), "APRV");
    EXPECT_EQ(DWIN_IsValidDocAction(win, 1999), 0);
    EXPECT_EQ(DWIN_IsValidDocAction(main_, 2050), 0);
    char key[DOCKEY_SIZE] = {};
    std::memcpy(key + 0, "AB", 2);
    std::memcpy(key + 5, "C", 1);
    std::memcpy(key + 10, "X1", 2);
    std::memcpy(key + 17, "DOC", 3);
    std::memcpy(key + 22, "12", 2);
    char* text = DWIN_GetDocKeyString(key);
    EXPECT_STREQ(text, "AB CX1 DOC 12 ");
    PTR_Dispose(text);
}

}  // namespace

namespace {

class DocRequests : public DocFixture {};

TEST_F(DocRequests, ApproveAndRunRecordsTheActionAndRunsBothRequests) {
    void* win = OpenInvoice("00000001");
    ASSERT_NE(win, nullptr);
    rlx::ClearCallLog();
    DWIN_ExecuteDTIRequest(win, 2050, 'A', 1);
    EXPECT_STREQ(DWIN_GetLastDocAction(win), "APRV");
    auto log = rlx::CallLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), std::string("DtiExecuteAction")), 2);
    EXPECT_STREQ(DtiGetStatusText(DWIN_GetDoc(win)), "RUN");
}

TEST_F(DocRequests, ReadOnlyDocumentClosesWithoutAQuestion) {
    void* win = OpenInvoice("00000002");
    ASSERT_NE(win, nullptr);
    kit::ClearJournal();
    EXPECT_EQ(DWIN_ConfirmCloseUnsavedDoc(win), 1);
    EXPECT_EQ(JournalCount("alert"), 0);
}

TEST_F(DocRequests, DefaultsAreSavedAndLoadedThroughTheTypesFile) {
    setenv("HL_PATH", (dir_ + ":" HL_BINARY_DIR "/catalogues").c_str(), 1);
    void* win = OpenInvoice("00000001");
    ASSERT_NE(win, nullptr);
    kit::ClearJournal();
    RES_Notify(win, 10044);   // no file yet
    EXPECT_EQ(JournalCount("Cannot locate defaults for [INV]"), 1);
    RES_Notify(win, 10043);
    EXPECT_NE(Read(dir_ + "/INVDFT.INI").find("[INV]"), std::string::npos);
    DTILINE header = HeaderLine(win);
    DtiSetField(header, "VEND_NUM", "V999", nullptr);
    RES_Notify(win, 10044);
    EXPECT_EQ(Field(header, "VEND_NUM"), "V100");
    EXPECT_EQ(std::string(TED_GetText(kit::Find("Win1.Header.VEND_NUM"))), "V100");
}

TEST_F(DocRequests, GoToLineAsksForTheNumberAndMovesTheFocusedList) {
    LoadLibrary(R"(module GotoLine
window Win1 : CWin {
    title = "Go To Line"
    TextEdit LineNum { maxchars = 5 }
    Button OK { text = "OK" }
    Button Cancel { text = "Cancel" }
}
)", "GOTOLINE.DAT");
    void* win = OpenInvoice("00000001");
    ASSERT_NE(win, nullptr);
    void* list = DWIN_GetFocusPnlst(win);
    ASSERT_NE(list, nullptr);
    kit::SetScript("type Win1.LineNum \"x\"\npress Win1.OK\ntype Win1.LineNum \"2\"\npress Win1.OK\n");
    EXPECT_EQ(WMGR_GotoLineNumber(win), 2);
    EXPECT_EQ(JournalCount("Invalid Line Number"), 1);
    EXPECT_EQ(PNLST_GetCurRow(list), 1);
    EXPECT_EQ(PNLST_IsRowSelected(list, 1), 1);
    kit::SetScript("type Win1.LineNum \"9\"\npress Win1.OK\n");
    EXPECT_EQ(WMGR_GotoLineNumber(win), 9);
    EXPECT_EQ(JournalCount("Line Out of Range"), 1);
    EXPECT_EQ(WMGR_GotoLineNumber(main_), 0);   // not a document window
}

}  // namespace

namespace {

class DocKeys : public DocFixture {
protected:
    void* OpenNewInvoice(const char* number) {
        DTIDOC doc = DtiCreateDocument(session_, InvoiceKey(number).c_str());
        if (!doc || DtiOpenDocument(doc, 0) != 0) return nullptr;
        void* win = DWIN_LoadDoc(doc, win_, "FIN", 0);
        if (win) WIN_Init(win);
        return win;
    }
    static void Enter(void* list) {
        EVT_SetCurrent(KEY_CODE_ENTER, '\n', 0, 0, 0);
        RES_Notify(list, KEV_KEY);
    }
};

TEST_F(DocKeys, EnterOnTheLastRowAddsALineOnlyToANewDocument) {
    void* fresh = OpenNewInvoice("00000077");
    ASSERT_NE(fresh, nullptr);
    void* list = kit::Find("Win1.Lines");
    ASSERT_EQ(PNLST_GetNumRows(list), 1);   // the component was added with one line
    VOBJ_SetFocus(PNLST_GetNthRowPanel(list, 0));
    Enter(list);
    EXPECT_EQ(PNLST_GetNumRows(list), 2);
    EXPECT_EQ(PNLST_GetNumRows(kit::Find("Win1.Lines2")), 2);
    WIN_Close(fresh);

    void* saved = OpenInvoice("00000001");
    ASSERT_NE(saved, nullptr);
    list = kit::Find("Win1.Lines");
    VOBJ_SetFocus(PNLST_GetNthRowPanel(list, 1));
    Enter(list);
    EXPECT_EQ(PNLST_GetNumRows(list), 2);   // a document with a status text gets none
}

}  // namespace

namespace {

class DocLines : public DocFixture {};

TEST_F(DocLines, AMissingComponentIsAddedWithTheTypesMinimumOfLines) {
    rlx::RunHostScript(
        "INSERT INTO document_components VALUES ('PO', 'DOCH', 1), ('PO', 'DOCD', 2);\n"
        "INSERT INTO document_fields VALUES ('PO', 'DOCD', 'ITEM', 'L', 10);\n");
    LoadLibrary(R"(module PO
window Win1 : DWIN {
    PnLst Items {
        Component = "DOCD"
        x = 0 y = 0 width = 300 height = 100
        Panel Row { x = 0 y = 0 width = 300 height = 20 CTEd ITEM { } }
    }
}
string DOCLINES { text = "3" }
)", "PO.DAT");
    std::string key(RLX_DOCKEY_SIZE, '\0');
    key.replace(17, 2, "PO");
    key.replace(22, 2, "AP");
    key.replace(27, 8, "00000501");
    DTIDOC doc = DtiCreateDocument(session_, key.c_str());
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(DtiOpenDocument(doc, 0), 0);
    void* win = DWIN_LoadDoc(doc, win_, "FIN", 0);
    ASSERT_NE(win, nullptr);
    WIN_Init(win);
    void* list = kit::Find("Win1.Items");
    ASSERT_NE(list, nullptr);
    DTICOMP comp = nullptr;
    ASSERT_EQ(DtiGetComponent(doc, &comp, "DOCD", nullptr), 0);
    EXPECT_EQ(DtiGetNumLines(comp), 3);
    EXPECT_EQ(PNLST_GetNumRows(list), 3);
    EXPECT_EQ(PNLST_GetNumRowPanels(list), 3);   // fewer lines than the five that fit

    // A duplicate copies the current line's values into a new line after it.
    DtiSetField(PNLST_GetNthRowLine(list, 1), "ITEM", "BOLTS", nullptr);
    PNLST_SetCurRow(list, 1);
    FieldValueMsg data{nullptr, 1};
    RES_NotifyData(list, 10014, &data);
    EXPECT_EQ(data.count, 0);   // the command goes no further
    ASSERT_EQ(PNLST_GetNumRows(list), 4);
    EXPECT_EQ(Field(PNLST_GetNthRowLine(list, 2), "ITEM"), "BOLTS");
    EXPECT_NE(PNLST_GetNthRowLine(list, 2), PNLST_GetNthRowLine(list, 1));
    EXPECT_EQ(PNLST_GetCurRow(list), 2);
}

}  // namespace

namespace {

class DocDelete : public DocFixture {};

TEST_F(DocDelete, DeletingAsksFirstAndNeedsASelectedRow) {
    LoadLibrary(R"(module PnLst
string NoLinesSelectedStr { text = "Select the lines to delete first." }
string DeleteConfirmStr { text = "Delete the selected lines?" }
)", "PNLST.DAT");
    void* win = OpenInvoice("00000001");
    ASSERT_NE(win, nullptr);
    void* list = kit::Find("Win1.Lines");
    FieldValueMsg data{nullptr, 1};
    kit::ClearJournal();
    RES_NotifyData(list, 10015, &data);
    EXPECT_EQ(JournalCount("Select the lines to delete first."), 1);
    EXPECT_EQ(PNLST_GetNumRows(list), 2);
    PNLST_SetCurRow(list, 0);
    pnlst::SelectByModifiers(list, 0);
    kit::AnswerNextAlert(ALRTW_NO);
    RES_NotifyData(list, 10015, &data);
    EXPECT_EQ(PNLST_GetNumRows(list), 2);
    kit::AnswerNextAlert(ALRTW_YES);
    RES_NotifyData(list, 10015, &data);
    EXPECT_EQ(PNLST_GetNumRows(list), 1);
    EXPECT_EQ(PNLST_GetNumRows(kit::Find("Win1.Lines2")), 1);
    DTILINE line = PNLST_GetNthRowLine(list, 0);
    EXPECT_EQ(Field(line, "DESCR"), "Toner");
    EXPECT_EQ(data.count, 0);
}

}  // namespace
