// The listings through hldesk on a copy of the demo installation, each run a process answered by
// an interaction script: the Document Listing pages through the suspense file (with an invoice
// stored through the host just before), approves two rows on the host, shows a refusal and
// prints the selected keys after its dialog; a selection saved in one run gives the same listing
// in the next; a choice list fills a coded field of the selection window; the Transaction Listing
// lists the demo's vendor transactions, also from the transaction selection window.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "hldesk/tests/demo_fixture.h"
#include "hldesk/tests/text_pattern.h"
#include "platform/os/os.h"
#include "platform/os/tests/run_program.h"
#include "platform/rlx/host.h"
#include "platform/rlx/rlx.h"
#include "utilbox/prof.h"

namespace {

namespace fs = std::filesystem;
using namespace hldesk_test;

class Listings : public DemoInstall {
protected:
    Listings() : DemoInstall("hldesk_listing") {}
    void SetUp() override {
        DemoInstall::SetUp();
        db_ = os::JoinPath(demo_, "host.db");
    }
    void TearDown() override {
        rlx::CloseHostDb();
        DemoInstall::TearDown();
    }

    // The sign-on answers, then the scenario's script (its comment lines dropped, @PREFS@ the
    // preference file's path); the desktop's journal without the script's echo.
    std::string Run(const std::string& scenario) {
        std::string script = Read(kData + "document-signon.txt");
        for (const std::string& line : Lines(Read(kData + scenario)))
            if (line.rfind("#", 0) != 0) script += hldesk_test::ReplaceText(line, "@PREFS@", Prefs()) + "\n";
        std::string scriptFile = os::JoinPath(dir_, "script.txt"), journal = os::JoinPath(dir_, "journal.txt");
        os::WriteWholeFile(scriptFile, script);
        os::RemoveFile(journal);
        rlx::CloseHostDb();
        std::vector<std::string> env = {
            "HL_PATH=" + demo_ + ":" + std::string(HL_BINARY_DIR) + "/catalogues", "HL_KIT_SCRIPT=" + scriptFile,
            "HL_KIT_JOURNAL=" + journal, "HL_HOSTDB=" + db_, "HL_DRIVES=" + os::JoinPath(dir_, "drives"), "TZ=UTC"};
        EXPECT_EQ(ostest::RunProgramTo({kBin + "/hldesk"}, demo_, env, "", ""), 0);
        std::string out;
        for (const std::string& line : Lines(Read(journal)))
            if (line.rfind("> ", 0) != 0) out += line + "\n";
        return out;
    }

    std::string Prefs() const { return os::JoinPath(demo_, "DEMO.wfl"); }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            lines.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }

    // The journal from "note <name>" to the next note.
    static std::string Step(const std::string& journal, const std::string& name) {
        size_t from = journal.find("note " + name + "\n");
        if (from == std::string::npos) return "";
        size_t to = journal.find("\nnote ", from + 1);
        return journal.substr(from, to == std::string::npos ? std::string::npos : to - from);
    }

    // The document numbers of the rows a step drew, in order.
    static std::vector<std::string> Numbers(const std::string& step) {
        std::vector<std::string> numbers;
        hldesk_test::ForEachMatch(step, "row [1-9][0-9]*: [^\n]*\\| \"INV\" \\| \"AP\" \\| \"([0-9]{8})\"",
                                  [&](size_t, size_t, const std::vector<std::string>& g) { numbers.push_back(g[1]); });
        return numbers;
    }

    std::map<std::string, std::string> HostStatuses() {
        rlx::CloseHostDb();
        rlx::SetHostDatabasePath(db_);
        std::map<std::string, std::string> statuses;
        {
            rlx::Statement st(rlx::HostDb(),
                              "SELECT s.doc_key, v.value FROM suspense s JOIN suspense_values v ON v.entry_no = s.entry_no "
                              "WHERE v.field_name = 'STATUS'");
            while (st.Step()) statuses[st.Text(0)] = st.Text(1);
        }
        rlx::CloseHostDb();
        return statuses;
    }

    // A new invoice of vendor V200, stored through the host as the desktop stores one.
    void StoreNewInvoice() {
        rlx::CloseHostDb();
        rlx::SetHostDatabasePath(db_);
        std::string ini = os::JoinPath(dir_, "STORE.INI");
        ASSERT_TRUE(os::WriteWholeFile(ini, "[FINSESS]\nCommunicationSession=FINCOMM\n\n[FINCOMM]\nINISection=FINSRV\n"));
        _ProfileRec* profile = nullptr;
        ASSERT_EQ(ProfCreateProfile(&profile), PROF_DONE);
        ProfSetINIFile(profile, ini.c_str());
        ProfUpdateVar(profile, "FINSRV", "SERVERUID", "DEMO");
        ProfUpdateVar(profile, "FINSRV", "SERVERPWD", "demo1234");
        RLXHANDLE rlx = nullptr;
        ASSERT_EQ(RlxInitialize(&rlx, profile, nullptr), 0);
        QUORSESSION session = nullptr;
        ASSERT_EQ(RlxOpenQUORSession(rlx, &session, "FINSESS", nullptr), 0);
        char key[45] = {};   // a new invoice of agency AP: the host gives it its number when it is stored
        std::memcpy(key + 17, "INV", 3);
        std::memcpy(key + 22, "AP", 2);
        DTIDOC doc = DtiCreateDocument(session, key);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(DtiOpenDocument(doc, 0), 0);
        DTICOMP head = nullptr;
        ASSERT_EQ(DtiGetComponent(doc, &head, "DOCH", nullptr), 0);
        ASSERT_EQ(DtiSetField(head, "VEND_NUM", "V200", nullptr), 0);
        DTIDOC made = nullptr;
        ASSERT_EQ(DtiExecuteAction(doc, &made, 'A', 59, session, nullptr), 0);
        DtiCloseDocument(&doc, nullptr);
        RlxCloseQUORSession(rlx, &session, nullptr);
        RlxTerminate(&rlx, nullptr);
        ProfDestroyProfile(&profile);
        rlx::CloseHostDb();
    }

    std::string db_;
};

TEST_F(Listings, DocumentListingPagesApprovesOnTheHostAndShowsARefusal) {
    StoreNewInvoice();
    std::map<std::string, std::string> before = HostStatuses();
    std::string keys;
    for (const auto& [key, status] : before) keys += key + " ";
    ASSERT_EQ(before.count("|||INV|AP|00000005|"), 1u) << keys;
    std::string journal = Run("listing-paging.txt");
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
    // Three pages forward show every entry once, the stored invoice among them; back shows the
    // pages as they were.
    // Rows whose key opens a document show the document icon, 16 units square and centred in the
    // first column's cell (40 wide, the least a column is drawn at, one 14-unit line high); the row
    // past the last entry shows none.
    std::string first = Step(journal, "page 1");
    EXPECT_NE(first.find("row 1: image(SUSF_Doc 12,-1,28,15) focus | \"BT\""), std::string::npos) << first;
    EXPECT_NE(first.find("row 2: image(SUSF_Doc 12,13,28,29) | \"\""), std::string::npos) << first;
    EXPECT_NE(Step(journal, "page 3").find("row 2: \"\" | \"\""), std::string::npos) << Step(journal, "page 3");
    std::vector<std::string> seen;
    for (const char* page : {"page 1", "page 2", "page 3"})
        for (const std::string& n : Numbers(Step(journal, page))) seen.push_back(n);
    EXPECT_EQ(seen, (std::vector<std::string>{"00000004", "00000001", "00000002", "00000003", "00000005"})) << journal;
    EXPECT_EQ(Numbers(Step(journal, "back to page 2")), Numbers(Step(journal, "page 2"))) << journal;
    EXPECT_EQ(Numbers(Step(journal, "back to page 1")), Numbers(Step(journal, "page 1")));
    // The two rows of page 1 approved: the page shows the host's new status.
    std::string approved = Step(journal, "approved");
    EXPECT_NE(approved.find("\"00000004\" | \"APPRV\""), std::string::npos) << approved;
    EXPECT_NE(approved.find("\"00000001\" | \"APPRV\""), std::string::npos) << approved;
    // The refusal: the host's message, the page unchanged.
    std::string refused = Step(journal, "refused");
    EXPECT_NE(refused.find("Message1 TextEdit \"DOCUMENT ON HOLD CANNOT BE APPROVED; NOTHING WAS CHANGED\""),
              std::string::npos)
        << refused;
    EXPECT_NE(refused.find("\"00000003\" | \"HOLD\""), std::string::npos) << refused;
    std::map<std::string, std::string> statuses = HostStatuses();
    EXPECT_EQ(statuses["BT|AP|000001|INV|AP|00000004|"], "APPRV");
    EXPECT_EQ(statuses["|||INV|AP|00000001|"], "APPRV");
    EXPECT_EQ(statuses["|||INV|AP|00000002|"], "ACCPT");
    EXPECT_EQ(statuses["|||INV|AP|00000003|"], "HOLD");
    // A scan takes the vendor typed in the inquiry line of the listing Go To opened.
    std::vector<std::string> v100 = Numbers(Step(journal, "scan V100"));
    EXPECT_FALSE(v100.empty()) << Step(journal, "scan V100");
    for (const std::string& number : v100) EXPECT_TRUE(number == "00000001" || number == "00000003") << number;
    EXPECT_TRUE(Numbers(Step(journal, "scan V999")).empty()) << Step(journal, "scan V999");
}

TEST_F(Listings, SavedSelectionGivesTheSameListingInANewRun) {
    std::string saved = Run("listing-selection-save.txt");
    std::string shown = Step(saved, "saved selection");
    EXPECT_EQ(Numbers(shown), (std::vector<std::string>{"00000001", "00000003"})) << saved;
    EXPECT_NE(Read(Prefs()).find("[FIN_DSEL]\nVEND_NUM=V100\n"), std::string::npos) << Read(Prefs());
    EXPECT_FALSE(os::FileExists(Prefs() + ".tmp"));
    EXPECT_FALSE(os::FileExists(Prefs() + ".lock"));
    std::string again = Run("listing-selection-run.txt");
    EXPECT_EQ(again.find("open DocSelection"), std::string::npos) << again;
    EXPECT_EQ(Step(again, "saved selection"), shown);
}

TEST_F(Listings, ChoiceListPutsTheChosenCodesIntoTheField) {
    std::string journal = Run("listing-choices.txt");
    std::string added = Step(journal, "added");
    EXPECT_NE(added.find("SelectChoices.Selected ListBox 4x1 cur=0,0 [Saved] [Accepted] [On hold] [Approved]"),
              std::string::npos)
        << added;
    EXPECT_NE(added.find("StatusArea CTEd \"Can't select the same value twice\""), std::string::npos) << added;
    EXPECT_NE(Step(journal, "chosen").find("DERIVED_STATUS CTEd \"SAVED;HOLD;APPRV\""), std::string::npos) << journal;
}

TEST_F(Listings, TransactionListingRunsOverTheDemoModule) {
    std::string journal = Run("listing-transactions.txt");
    EXPECT_NE(journal.find("open Win1 \"Transaction Listing\""), std::string::npos) << journal;
    std::string first = Step(journal, "transactions");
    EXPECT_NE(first.find("row 1: \"PAYM\" focus | \"000000000003\" | \"V100\""), std::string::npos) << first;
    EXPECT_NE(first.find("row 2: \"VEND\" | \"000000000001\" | \"V100\""), std::string::npos) << first;
    EXPECT_NE(Step(journal, "more").find("row 1: \"VEND\" focus | \"000000000002\" | \"V200\""), std::string::npos) << journal;
    std::string vendor = Step(journal, "vendor");
    EXPECT_EQ(vendor.find("V200"), std::string::npos) << vendor;
    EXPECT_NE(vendor.find("\"000000000001\" | \"V100\""), std::string::npos) << vendor;
    EXPECT_NE(vendor.find("open Win1 \"Vendor Maintenance\""), std::string::npos) << journal;
}

// A click on any cell of a listing's row selects the row: a double click on a transaction's System
// id opens it, and rows picked by their Number cells are the ones the print dialog lists.
TEST_F(Listings, AClickOnAnyCellOfARowSelectsTheRow) {
    std::string journal = Run("listing-rows.txt");
    EXPECT_NE(Step(journal, "transactions").find("open Win1 \"Vendor Maintenance\""), std::string::npos) << journal;
    std::string dialog = Step(Run("listing-rows-print.txt"), "dialog");
    EXPECT_NE(dialog.find("row 1: \"BT   AP   000001\" | \"INV  AP   00000004    \""), std::string::npos) << dialog;
    EXPECT_NE(dialog.find("row 2: \"                \" | \"INV  AP   00000001    \""), std::string::npos) << dialog;
}

// The listings' navigation keys move the selection, not only the current cell: Print and Open act
// on the row the keys picked, and Shift extends the selection.
TEST_F(Listings, TheKeysPickTheRowsThatPrintAndOpenActOn) {
    std::string journal = Run("listing-keys.txt");
    std::string down = Step(journal, "down"), shift = Step(journal, "shift");
    EXPECT_NE(down.find("row 1: \"                \" | \"INV  AP   00000001    \""), std::string::npos) << down;
    EXPECT_EQ(down.find("00000004"), std::string::npos) << down;
    EXPECT_NE(shift.find("row 1: \"BT   AP   000001\" | \"INV  AP   00000004    \""), std::string::npos) << shift;
    EXPECT_NE(shift.find("row 2: \"                \" | \"INV  AP   00000001    \""), std::string::npos) << shift;
    std::string opened = Step(Run("listing-keys-open.txt"), "opened");
    EXPECT_NE(opened.find("open Win1 \"Vendor Maintenance\""), std::string::npos) << opened;
}

TEST_F(Listings, PrintDialogListsTheSelectedKeysAndOnlyOkSendsThePrint) {
    std::string journal = Run("listing-print.txt");
    std::string dialog = Step(journal, "dialog");
    EXPECT_NE(dialog.find("row 1: \"BT   AP   000001\" | \"INV  AP   00000004    \""), std::string::npos) << dialog;
    EXPECT_NE(dialog.find("row 2: \"                \" | \"INV  AP   00000001    \""), std::string::npos) << dialog;
    EXPECT_NE(Step(journal, "cancelled").find("Message1 TextEdit \"\""), std::string::npos) << journal;
    EXPECT_NE(Step(journal, "printed").find("Message1 TextEdit \"ACTION 99 IS NOT AVAILABLE ON THIS HOST; NOTHING WAS CHANGED\""),
              std::string::npos)
        << journal;
}

TEST_F(Listings, TransactionSelectionOpensTheListingOfItsCategory) {
    std::string journal = Run("listing-transel.txt");
    EXPECT_NE(journal.find("open TranSel_NoFend \"Transaction Selection\""), std::string::npos) << journal;
    std::string shown = Step(journal, "selected");
    EXPECT_NE(shown.find("row 1: \"VEND\" focus | \"000000000002\" | \"V200\""), std::string::npos) << shown;
    EXPECT_EQ(shown.find("V100"), std::string::npos) << shown;
}

// A listing opened with data from a payment window: the payment it read is the one listed (the
// listing module holds the payment type), not every payment of the module.
TEST_F(Listings, PaymentWindowOpensItsTransactionListingWithData) {
    std::string journal = Run("listing-leaf.txt");
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
    EXPECT_NE(journal.find("open Win1 \"Payment Transactions\""), std::string::npos) << journal;
    std::string shown = Step(journal, "with data");
    EXPECT_NE(shown.find("row 1: \"PAYM\" focus | \"000000000003\" | \"V100\""), std::string::npos) << shown;
    EXPECT_EQ(shown.find("000000000004"), std::string::npos) << shown;
}

}  // namespace
