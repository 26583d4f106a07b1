// Document text of a demo invoice: the host's text service decides whether the text window opens
// (or the document's own text flag "C" says so at once); the "TextTable" editor shows the text and
// stores it back in lines of the line field's length.
#include "dkl/datawin/lkup.h"
#include "dkl/testing/doc_fixture.h"
#include "wkres/widgets/specs.h"

namespace {

const char* const kTextResources = R"(
object DocTextNum : FldSp { FieldName = "DocumentKeyNumber" }
object DOCH_TEXT_LKup : Lkup { LookupTableName = "INVTEXT" LookupKyBldFldSpec = (INV.DocTextNum) }
strings TTIFIELDS { items = ("DocumentKeyType", "DocumentKeySecurity", "DocumentKeyNumber", " ", " ", " ", " ", " ", " ",
    " ", " ", "DOCH TEXT_FLAG", " ", " ") }
window TextTable {
    title = "Invoice text"
    width = 420
    height = 240
    TextEdit TEXT_LINE { }
    Button OK { text = "OK" }
    Button Cancel { text = "Cancel" }
    TableTextEdit DOC_NUM { }
}
)";

}  // namespace

class DocText : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        LKUPR_Init();
        RES_UnloadModule("INV");
        std::string inv = kInvRc;   // the header shows the text flag too
        inv.replace(inv.find("CTEd CODE"), 0, "CTEd TEXT_FLAG { maxchars = 1 }\n        ");
        LoadLibrary((inv + kTextResources).c_str(), "INV.DAT");
    }
    // Asks for the text of the invoice's header; the editor window, or null when none opened.
    void* ShowText(void* inv) {
        LKUP_ShowDocText(PANEL_FindObject(PANEL_FindObject(inv, "Header"), "VEND_NUM"));
        return Editor();
    }
    static void* Editor() {
        for (int i = 1; i <= WIN_GetCount(); ++i)
            if (void* w = WIN_GetNth(i); WIN_GetTitle(w) && std::string(WIN_GetTitle(w)) == "Invoice text") return w;
        if (void* main = WMGR_GetMainWin())
            for (int i = 1; i <= WIN_GetChildCount(main); ++i)
                if (void* w = WIN_GetChild(main, i); WIN_GetTitle(w) && std::string(WIN_GetTitle(w)) == "Invoice text")
                    return w;
        return nullptr;
    }
    // The text table's lines 1 to 13 for invoice 1, as the host now keeps them.
    std::vector<std::string> StoredLines() {
        GTIVIEW view = GtiCreateTableView(session_, "INVTEXT", 0, "%s %s %s%s %s 00000001", 1045, nullptr);
        GtiOpenTableView(view, session_, nullptr);
        std::vector<std::string> lines;
        for (int i = 1; i <= 13; ++i) {
            char buffer[RLX_FIELD_BUFFER_SIZE] = "";
            GtiGetLineField(view, "TEXT_LINE", i, buffer, nullptr);
            std::string line = buffer;
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(line);
        }
        GtiCloseTableView(&view, nullptr);
        return lines;
    }
};

TEST_F(DocText, EditorShowsTheTextAndStoresItInLinesOfTheLineLength) {
    void* inv = OpenInvoice("00000001");
    ASSERT_NE(inv, nullptr);
    void* editor = ShowText(inv);
    ASSERT_NE(editor, nullptr) << kit::DiagnosticText();
    EXPECT_STREQ(TED_GetText(RES_GetChild(editor, 0)),
                 "Deliver to the loading dock behind the office building; the front desk does not sign for parcels.");
    EXPECT_STREQ(TED_GetText(PANEL_FindObject(editor, "DOC_NUM")), "00000001");

    std::string text = std::string(60, 'a') + std::string(60, 'b') + std::string(10, 'c');
    TED_SetText(RES_GetChild(editor, 0), text.c_str());
    RES_Notify(PANEL_FindObject(editor, "OK"), 150);
    EXPECT_EQ(Editor(), nullptr);
    std::vector<std::string> expected(13);
    expected[0] = std::string(60, 'a');
    expected[1] = std::string(60, 'b');
    expected[2] = std::string(10, 'c');
    EXPECT_EQ(StoredLines(), expected);

    // Cancel closes without storing.
    editor = ShowText(inv);
    ASSERT_NE(editor, nullptr);
    TED_SetText(RES_GetChild(editor, 0), "changed");
    RES_Notify(PANEL_FindObject(editor, "Cancel"), 150);
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_EQ(StoredLines(), expected);
}

// The document's text flag decides first: "C" opens at once, a blank asks nobody and opens nothing;
// otherwise the host's text index answers (invoice 3 has no text there).
TEST_F(DocText, TextFlagAndTheHostDecideWhetherTheWindowOpens) {
    struct Case {
        const char* number;
        const char* flag;
        bool opens;
    } cases[] = {{"00000003", "C", true}, {"00000003", " ", false}, {"00000003", "Y", false}, {"00000001", "Y", true}};
    for (const Case& c : cases) {
        void* inv = OpenInvoice(c.number);
        ASSERT_NE(inv, nullptr);
        DtiSetField(HeaderLine(inv), "TEXT_FLAG", c.flag, nullptr);
        RES_Notify(inv, 10001);   // the header shows the flag
        void* editor = ShowText(inv);
        EXPECT_EQ(editor != nullptr, c.opens) << c.number << " " << c.flag;
        if (editor) WIN_Close(editor);
        WIN_Close(inv);
    }
}
