// Menu commands chosen while a document window acts: row commands through the window's panels,
// document requests, closing (also through "close all"), and the commands that need a document.
#include <string>
#include <vector>

#include "dkl/shell/nmbar.h"
#include "dkl/testing/doc_fixture.h"
#include "platform/routeview/routeview.h"

namespace {

class DocMenu : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        // Every header field of the window exists on the host: a save raises no alert of its own.
        rlx::RunHostScript("INSERT INTO document_fields VALUES ('INV', 'DOCH', 'REMARK', 'C', 20);\n");
    }
    static void* List(const char* name) { return kit::Find(std::string("Win1.") + name); }
    static int Rows(const char* name) { return PNLST_GetNumRows(List(name)); }
    static int DocLines(void* win) {
        DTICOMP comp = nullptr;
        DtiGetComponent(DWIN_GetDoc(win), &comp, "DOCD", nullptr);
        return comp ? DtiGetNumLines(comp) : -1;
    }
    // The invoice window is still there (its list found under the main window).
    static bool IsOpen() { return kit::Find("Win1.Lines") != nullptr; }
};

// The window's panels pass a row command on until one list has carried it out: each command
// changes the document once, and both views follow.
TEST_F(DocMenu, RowCommandsChangeTheDocumentOnceAndBothViewsFollow) {
    void* win = OpenInvoice("00000001");
    ASSERT_NE(win, nullptr);
    ASSERT_EQ(Rows("Lines"), 2);
    struct Case {
        int id, lines;
    };
    // Insert after, insert before, duplicate, select all then delete (no question without its
    // text: the placeholder line stays).
    for (Case c : {Case{65476, 3}, Case{65475, 4}, Case{65478, 5}, Case{65472, 5}, Case{65477, 1}}) {
        SCOPED_TRACE(c.id);
        NMBAR_MItemSelected(win, c.id, nullptr);
        EXPECT_EQ(DocLines(win), c.lines);
        EXPECT_EQ(Rows("Lines"), c.lines);
        EXPECT_EQ(Rows("Lines2"), c.lines);
    }
    EXPECT_EQ(DtiGetLineStatus(PNLST_GetNthRowLine(List("Lines"), 0)), 'T');
}

TEST_F(DocMenu, SaveRunsTheRequestAndOnlyForADocumentWindow) {
    void* win = OpenInvoice("00000001");
    ASSERT_NE(win, nullptr);
    NMBAR_MItemSelected(win, 65476, nullptr);
    // Not a document window: nothing is stored. An id of the request map the menu does not
    // list (2001) runs nothing either.
    NMBAR_MItemSelected(win_, 2059, nullptr);
    NMBAR_MItemSelected(win, 2001, nullptr);
    EXPECT_EQ(HostLines("00000001"), 2);
    EXPECT_STREQ(DWIN_GetLastDocAction(win), "OPEN");
    // Save stores the three lines; the question that follows, answered No, keeps the window.
    kit::AnswerNextAlert(ALRTW_NO);
    NMBAR_MItemSelected(win, 2059, nullptr);
    EXPECT_EQ(HostLines("00000001"), 3);
    EXPECT_STREQ(DWIN_GetLastDocAction(win), "SAVE");
    EXPECT_TRUE(IsOpen());
    // Close: an unchanged document closes without a question.
    kit::ClearJournal();
    NMBAR_MItemSelected(win, 2039, nullptr);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(JournalCount("alert"), 0);
}

TEST_F(DocMenu, CloseAllAsksAboutAChangedDocumentAndCancelKeepsIt) {
    void* win = OpenInvoice("00000001");
    ASSERT_NE(win, nullptr);
    NMBAR_MItemSelected(win, 65476, nullptr);
    kit::AnswerNextAlert(ALRTW_CANCEL);
    NMBAR_MItemSelected(win, 3001, nullptr);
    EXPECT_EQ(JournalCount("has changed. Save the changes ?"), 1);
    ASSERT_TRUE(IsOpen());
    EXPECT_EQ(CWIN_GetNotifierFlag(win), 0);
    EXPECT_EQ(HostLines("00000001"), 2);
    kit::AnswerNextAlert(ALRTW_YES);
    NMBAR_MItemSelected(win, 3001, nullptr);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(HostLines("00000001"), 3);
}

TEST_F(DocMenu, CommandsThatNeedADocumentTellTheUserWithoutOne) {
    kit::ClearJournal();
    NMBAR_MItemSelected(win_, 65523, nullptr);
    NMBAR_MItemSelected(win_, 4608, nullptr);
    NMBAR_MItemSelected(win_, 65479, nullptr);   // go to line: no document, no dialog
    EXPECT_EQ(JournalCount(" You are not in a document."), 1);
    EXPECT_EQ(JournalCount("Comments may only be added to Documents."), 1);
    EXPECT_EQ(JournalCount("GotoLine"), 0);
}

// Workflow comments and the manual route go to the workflow library for a document window.
TEST_F(DocMenu, WorkflowCommandsOfADocumentWindowReachTheWorkflowLibrary) {
    void* win = OpenInvoice("00000001");
    ASSERT_NE(win, nullptr);
    routeview::ClearJournal();
    kit::ClearJournal();
    NMBAR_MItemSelected(win, 4608, nullptr);
    NMBAR_MItemSelected(win, 4359, nullptr);
    std::vector<std::string> journal = routeview::Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_NE(journal[0].find("add workflow comments"), std::string::npos) << journal[0];
    EXPECT_NE(journal[1].find("manual route"), std::string::npos) << journal[1];
    EXPECT_EQ(JournalCount("Comments may only be added to Documents."), 0);
}

}  // namespace
