// The key windows of documents run modally against the demo invoices: key checks that keep the
// entry window open, an existing invoice opened by its number, the copy window refusing a target
// of another type, and the information window showing a key.
#include <cstring>
#include <string>

#include "dkl/testing/doc_fixture.h"
#include "dkl/shell/wmgr_doc.h"

namespace {

class DocEntry : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        DynArray* types = ARR_New();   // FIN's document types, as the Go To database lists them
        ARR_Set(types, ARR_Append(types, sizeof(char*)), strdup("FInvoice{INV}"));
        desktop_->documentList = types;
        WIN_Show(win_);   // the desktop's main window, as the key windows find it
        for (HlLstElt* e = desktop_->applications->head; e; e = e->next) {
            auto* app = static_cast<LogicalAppRec*>(e->data);
            if (!app->moduleSuffix && std::strcmp(app->logicalName, "FIN") == 0) app->moduleSuffix = strdup("F");
        }
    }
    static int Count(const std::string& text) {
        int n = 0;
        for (const std::string& line : kit::Journal()) n += line.find(text) != std::string::npos;
        return n;
    }
    static std::string Key(const char* type, const char* number) {
        std::string key(RLX_DOCKEY_SIZE, '\0');
        key.replace(17, std::string(type).size(), type);
        key.replace(27, std::string(number).size(), number);
        return key;
    }
};

// No type chosen: the key stays all zero and mode 0 reports it in the message field, the window
// staying open; with the type of the key given, invoice 1 (typed with leading blanks, which the
// user is told of) opens in its document window.
TEST_F(DocEntry, KeyChecksKeepTheWindowOpenAndAValidNumberOpensTheInvoice) {
    kit::ClearJournal();
    kit::SetScript("press Win1.OK\ndump Win1\npress Win1.Cancel\n");
    EXPECT_EQ(WMGR_OpenDocumentEntryWin(nullptr, nullptr, 0, 1, 1, win_, "FIN"), nullptr);
    EXPECT_EQ(Count("Win1.Message TextEdit \"INVALID/INCOMPLETE KEY\""), 1) << kit::DiagnosticText() << [] {
        std::string j;
        for (const std::string& line : kit::Journal()) j += line + "\n";
        return j;
    }();
    rlx::RunHostScript("INSERT INTO document_fields VALUES ('INV', 'DOCH', 'REMARK', 'C', 20);\n");
    kit::SetScript("type Win1.DocPart2 \"AP\"\ntype Win1.DocPart3 \" 00000001\"\npress Win1.OK\ndump Win1\n");
    std::string key = Key("INV", "");
    void* opened = WMGR_OpenDocumentEntryWin("Open", key.c_str(), 0, 1, 1, win_, "FIN");
    EXPECT_EQ(Count("alert info \"The document number contains leading spaces, which will be removed.\""), 1);
    ASSERT_NE(opened, nullptr) << kit::DiagnosticText() << [] {
        std::string j;
        for (const std::string& line : kit::Journal()) j += line + "\n";
        return j;
    }();
    EXPECT_TRUE(DWIN_IsDWin(opened));
    EXPECT_EQ(std::string(DWIN_GetDocKey(opened) + 27), "00000001");
    WIN_Close(opened);
}

// Enter typed by a person in the document number presses the window's default OK.
TEST_F(DocEntry, EnterInTheNumberPressesOK) {
    kit::SetScript("type Win1.DocPart2 \"AP\"\ntype Win1.DocPart3 \"00000001\"\nkeys Win1 {Enter}\n");
    std::string key = Key("INV", "");
    void* opened = WMGR_OpenDocumentEntryWin("Open", key.c_str(), 0, 1, 1, win_, "FIN");
    ASSERT_NE(opened, nullptr) << kit::DiagnosticText();
    EXPECT_EQ(std::string(DWIN_GetDocKey(opened) + 27), "00000001");
    WIN_Close(opened);
}

TEST_F(DocEntry, ACopyBetweenTypesIsRefusedAndTheInfoWindowShowsTheKey) {
    void* win = OpenInvoice("00000001");
    ASSERT_NE(win, nullptr);
    kit::ClearJournal();
    std::string source = Key("INV", "00000001"), target = Key("PO", "00000009");
    EXPECT_EQ(WMGR_CopyDocument("Target Document for COPY", target.c_str(), 1, DWIN_GetDoc(win), source.c_str(),
                                "copydoc", "FIN"),
              nullptr);
    EXPECT_EQ(Count("alert info"), 1);
    EXPECT_EQ(Count("open Win1 \"Target Document for COPY\""), 0);   // closed before it ran
    kit::SetScript("dump Win1\npress Win1.OK\n");
    EXPECT_EQ(WMGR_OpenDocumentInfoWin("FIN", "About", source.c_str()), 0);
    EXPECT_EQ(Count("Win1.DocPart3 TextEdit \"00000001\""), 1);
    WIN_Close(win);
}

// Re-entry: the window shows the current key without its number; another number replaces the
// invoice window by the new invoice's.
TEST_F(DocEntry, ReEntryReplacesTheDocumentWindowByTheNewNumbersOne) {
    rlx::RunHostScript("INSERT INTO document_fields VALUES ('INV', 'DOCH', 'REMARK', 'C', 20);\n");
    void* win = OpenInvoice("00000001");
    ASSERT_NE(win, nullptr);
    kit::ClearJournal();
    kit::SetScript("dump Win1\ntype Win1.DocPart3 \"00000003\"\npress Win1.OK\n");
    WMGR_ReEnterDocument(win);
    EXPECT_EQ(Count("Win1.DocPart2 TextEdit \"AP\""), 1);
    EXPECT_EQ(Count("Win1.DocPart3 TextEdit \"\""), 1);   // the number is typed anew
    // The old invoice's window is gone (its address may already hold a new object: titles tell).
    for (int i = 1; i <= WIN_GetChildCount(win_); ++i)
        EXPECT_EQ(std::string(WIN_GetTitle(WIN_GetChild(win_, i))).find("00000001"), std::string::npos);
    EXPECT_EQ(WIN_GetChildCount(win_), 1);
    EXPECT_EQ(Count("open Win1 \"Batch:" + std::string(18, ' ') + "Document: INV  AP   00000003"), 1);
}

}  // namespace
