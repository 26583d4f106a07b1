// Documents: key kinds, opening a stored document, walking and changing its components and
// lines, storing it through a request, new and neighbouring documents, and bad input.
#include <functional>

#include "platform/rlx/tests/host_fixture.h"

namespace {

// Returns a copy, so the result outlives the local buffer. A failed read gives "<error>", which
// shows up as a plain mismatch in the calling check.
std::string Field(DTIITEM item, const char* field) {
    char buffer[RLX_FIELD_BUFFER_SIZE];
    return DtiGetField(item, field, buffer, nullptr) == 0 ? buffer : "<error>";
}

// The parts of a document key sit at fixed offsets and end with a zero byte, so building a string
// from an offset yields just that part. The tests use 0 for the batch type, 10 for the batch
// number, 17 for the document type and 27 for the document number.
std::string KeyPart(const char* key, int offset) { return std::string(key + offset); }

}  // namespace

// Adds an open session and the key of a stored invoice to the host fixture. The base SetUp has to
// run first, because the session is opened on the host it prepares.
class RlxDtiTest : public RlxHostTest {
protected:
    void SetUp() override {
        RlxHostTest::SetUp();
        session_ = OpenSession();
    }
    // Pass 1 for a document that is already stored and 0 for a new one. The caller closes the
    // result.
    DTIDOC Open(const std::string& key, int existing = 1) {
        DTIDOC doc = DtiCreateDocument(session_, key.c_str());
        EXPECT_NE(doc, nullptr);
        EXPECT_EQ(DtiOpenDocument(doc, existing), 0);
        return doc;
    }
    QUORSESSION session_ = nullptr;
    // The first three parts name a batch and the last three a document. This one lies in no batch
    // and has two detail lines, PAPER and INK.
    const std::string first_ = MakeDocKey("", "", "", "INV", "AG", "00000001");
};

TEST(RlxDtiKeys, VerifyDocKeyGivesTheKind) {
    struct Case {
        std::string key;
        int kind;
    } cases[] = {
        {MakeDocKey("", "", "", "INV", "AG", "00000001"), 1},
        {MakeDocKey("", "", "", "INV", "", "00000001"), 1},
        {MakeDocKey("BT", "AG", "000001", "", "", ""), 2},
        {MakeDocKey("", "", "", "INV", "", ""), 3},
        {MakeDocKey("BT", "", "", "", "", ""), 4},
        {MakeDocKey("BT", "AG", "000001", "INV", "AG", "00000001"), 5},
        {MakeDocKey("", "", "", "", "", ""), 0},
        {MakeDocKey("", "", "", "", "AG", "00000001"), 0},
        {MakeDocKey("", "", "", "IN\x01", "AG", "1"), 0},
    };
    // What counts is which parts are filled. A document type with a number gives 1 with or without
    // the middle part, a full batch 2, a document type alone 3, a batch type alone 4, batch and
    // document together 5. Nothing at all, a number without a type or a control character gives 0.
    // A failure prints the document half of the key, which starts at offset 17.
    for (const Case& c : cases) EXPECT_EQ(DtiVerifyDocKey(c.key.c_str()), c.kind) << c.key.substr(17, 20);
    EXPECT_EQ(DtiVerifyDocKey(nullptr), 0);
}

// Follows one document through its life: read it, change it, store it, then open it again to see
// that the changes reached the host.
TEST_F(RlxDtiTest, StoredDocumentIsWalkedChangedAndStored) {
    DTIDOC doc = Open(first_);
    EXPECT_STREQ(DtiGetStatusText(doc), "SAVED");
    EXPECT_EQ(DtiGetAccessMode(doc), 'W');
    EXPECT_EQ(DtiGetDocumentChangeStatus(doc), ' ');
    // In these tests a value of 2 or more marks a failed or refused request, and a lower one a
    // usable document.
    EXPECT_LT(DtiGetEZStatus(doc), 2);
    EXPECT_EQ(DtiGetQUORSession(doc), session_);
    EXPECT_EQ(DtiGetNumComponents(doc), 2);

    DTICOMP head = nullptr, detail = nullptr;
    ASSERT_EQ(DtiGetNthComponent(doc, &head, 0, nullptr), 0);
    EXPECT_STREQ(DtiGetComponentId(head), "DOCH");
    EXPECT_EQ(Field(head, "VENDOR"), "V100");
    ASSERT_EQ(DtiGetComponent(doc, &detail, "DOCD", nullptr), 0);
    ASSERT_EQ(DtiGetNumLines(detail), 2);
    std::vector<std::string> descriptions;
    for (int i = 0; i < DtiGetNumLines(detail); ++i) {
        DTILINE line = nullptr;
        ASSERT_EQ(DtiGetNthLine(detail, &line, i, nullptr), 0);
        descriptions.push_back(Field(line, "DESCR"));
    }
    EXPECT_EQ(descriptions, (std::vector<std::string>{"PAPER", "INK"}));
    EXPECT_EQ(DtiGetFieldLen(detail, "DESCR"), 0);   // a line field, not one of the component
    // Kept for the deletion further down. Line handles are used here across an insertion elsewhere
    // in the same component.
    DTILINE first = nullptr;
    DtiGetNthLine(detail, &first, 0, nullptr);
    EXPECT_EQ(DtiGetFieldLen(first, "DESCR"), 20);

    // Change: the vendor, a new last line, the first line removed.
    ASSERT_EQ(DtiSetField(head, "VENDOR", "V200", nullptr), 0);
    DTILINE added = nullptr;
    // Index 2 equals the number of lines, so the new line goes to the end: PAPER, INK, new.
    ASSERT_EQ(DtiInsertNthLine(detail, &added, 2, nullptr), 0);
    ASSERT_EQ(DtiSetField(added, "DESCR", "TONER", nullptr), 0);
    // Takes the address of the handle, because it also sets the caller's variable to null.
    ASSERT_EQ(DtiDeleteLine(&first, nullptr), 0);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(DtiGetDocumentChangeStatus(doc), 'C');

    DTIDOC made = nullptr;
    // Request 59 stores the document in place, so no second document is handed back and the change
    // status returns to blank.
    ASSERT_EQ(DtiExecuteAction(doc, &made, 'A', 59, session_, nullptr), 0);
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(DtiGetDocumentChangeStatus(doc), ' ');
    ASSERT_EQ(DtiGetNumMessages(doc), 1);
    char code[RLX_MESSAGE_CODE_SIZE], text[RLX_MESSAGE_TEXT_SIZE];
    ASSERT_EQ(DtiGetNthMessageCode(doc, 0, code), 0);
    ASSERT_EQ(DtiGetNthMessageText(doc, 0, text), 0);
    EXPECT_STREQ(code, "DOC01");
    EXPECT_STREQ(text, "DOCUMENT SAVED");
    ASSERT_EQ(DtiCloseDocument(&doc, nullptr), 0);
    EXPECT_EQ(doc, nullptr);

    // The component handles belonged to the closed document, so both are fetched again from the
    // new one.
    DTIDOC again = Open(first_);
    DtiGetComponent(again, &head, "DOCH", nullptr);
    DtiGetComponent(again, &detail, "DOCD", nullptr);
    EXPECT_EQ(Field(head, "VENDOR"), "V200");
    // Two lines plus one added minus one removed makes two, now INK and TONER.
    ASSERT_EQ(DtiGetNumLines(detail), 2);
    DTILINE line = nullptr;
    DtiGetNthLine(detail, &line, 0, nullptr);
    EXPECT_EQ(Field(line, "DESCR"), "INK");
    DtiGetNthLine(detail, &line, 1, nullptr);
    EXPECT_EQ(Field(line, "DESCR"), "TONER");
    DtiCloseDocument(&again, nullptr);
}

TEST_F(RlxDtiTest, NewDocumentGetsItsNumberWhenStored) {
    // The key has no number and the document is opened with 0, so it starts with its components
    // but without status or lines.
    DTIDOC doc = Open(MakeDocKey("", "", "", "INV", "AG", ""), 0);
    EXPECT_STREQ(DtiGetStatusText(doc), "");
    EXPECT_EQ(DtiGetNumComponents(doc), 2);
    DTICOMP detail = nullptr;
    DtiGetComponent(doc, &detail, "DOCD", nullptr);
    EXPECT_EQ(DtiGetNumLines(detail), 0);
    DTILINE line = nullptr;
    // Index 0 is valid for an insertion into an empty component.
    ASSERT_EQ(DtiInsertNthLine(detail, &line, 0, nullptr), 0);
    DtiSetField(line, "AMOUNT", "1.00", nullptr);
    DTIDOC made = nullptr;
    ASSERT_EQ(DtiExecuteAction(doc, &made, 'K', 59, session_, nullptr), 0);
    // The key is read after the store because the number is filled in then. Two invoices are
    // already on the host, so this one becomes 00000003.
    const char* key = DtiGetDocumentKey(doc);
    EXPECT_EQ(KeyPart(key, 17), "INV");
    EXPECT_EQ(KeyPart(key, 27), "00000003");
    EXPECT_EQ(DtiVerifyDocKey(key), 1);
    DtiCloseDocument(&doc, nullptr);
}

// Covers requests that hand back another document (4, 5 and 33) and one that changes the document
// itself (32). A document handed back belongs to the caller and is closed separately, while the
// first stays open.
TEST_F(RlxDtiTest, RequestsLoadNeighboursCopiesAndStatuses) {
    DTIDOC doc = Open(first_);
    DTIDOC made = nullptr;
    ASSERT_EQ(DtiExecuteAction(doc, &made, 'A', 4, session_, nullptr), 0);   // next
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(KeyPart(DtiGetDocumentKey(made), 27), "00000002");
    EXPECT_EQ(DtiGetAccessMode(made), 'R');
    EXPECT_LT(DtiGetEZStatus(made), 2);
    DtiCloseDocument(&made, nullptr);

    // There is nothing before the first document, yet the call returns 0 and hands back a
    // document. The failure shows only in that document's status and message, so a caller has to
    // look at both.
    ASSERT_EQ(DtiExecuteAction(doc, &made, 'A', 5, session_, nullptr), 0);   // previous: none
    ASSERT_NE(made, nullptr);
    EXPECT_GE(DtiGetEZStatus(made), 2);
    // The target comes first: the message of the failed request moves over to the document that
    // stays open.
    ASSERT_EQ(DtiCopyMessages(doc, made, nullptr), 0);
    EXPECT_EQ(DtiGetNumMessages(doc), 1);
    DtiDestroyDocument(&made);
    EXPECT_EQ(made, nullptr);

    ASSERT_EQ(DtiExecuteAction(doc, &made, 'A', 33, session_, nullptr), 0);   // copy
    // The copy counts as changed and its key is back to kind 3, a type without a number, because
    // it has not been stored yet.
    EXPECT_EQ(DtiGetDocumentChangeStatus(made), 'C');
    EXPECT_EQ(DtiVerifyDocKey(DtiGetDocumentKey(made)), 3);
    DtiCloseDocument(&made, nullptr);

    ASSERT_EQ(DtiExecuteAction(doc, &made, 'A', 32, session_, nullptr), 0);   // approve
    EXPECT_STREQ(DtiGetStatusText(doc), "ACCPT");
    EXPECT_EQ(DtiGetAccessMode(doc), 'R');
    DTICOMP head = nullptr;
    DtiGetComponent(doc, &head, "DOCH", nullptr);
    EXPECT_NE(DtiSetField(head, "VENDOR", "X", nullptr), 0);   // read-only now
    DtiCloseDocument(&doc, nullptr);
}

// Approval changes the document in memory as well as on the host. If the host refuses the update,
// status and access mode must still be the old ones.
TEST_F(RlxDtiTest, RefusedStoreKeepsTheDocumentsStatus) {
    DTIDOC doc = Open(first_);
    DTIDOC made = nullptr;
    // Copied into a string, so the comparison does not depend on text the document may replace
    // during the request.
    std::string before = DtiGetStatusText(doc);
    char access = DtiGetAccessMode(doc);
    // The trigger aborts each update of the documents table and so forces the failure in the
    // middle of the request. It stays in the database until it is dropped below.
    rlx::RunHostScript("CREATE TRIGGER refuse BEFORE UPDATE ON documents BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    EXPECT_NE(DtiExecuteAction(doc, &made, 'A', 32, session_, nullptr), 0);   // approve, not stored
    EXPECT_EQ(DtiGetStatusText(doc), before);
    EXPECT_EQ(DtiGetAccessMode(doc), access);
    rlx::RunHostScript("DROP TRIGGER refuse;");
    DtiCloseDocument(&doc, nullptr);
}

// Two failures at different stages. A well-formed key of a known type gives a document that fails
// on opening and carries a message. An unknown type gives no document at all.
TEST_F(RlxDtiTest, MissingDocumentReportsNotFound) {
    DTIDOC doc = DtiCreateDocument(session_, MakeDocKey("", "", "", "INV", "AG", "99999999").c_str());
    ASSERT_NE(doc, nullptr);
    EXPECT_NE(DtiOpenDocument(doc, 1), 0);
    EXPECT_GE(DtiGetEZStatus(doc), 2);
    EXPECT_EQ(DtiGetNumMessages(doc), 1);
    DtiCloseDocument(&doc, nullptr);
    EXPECT_EQ(DtiCreateDocument(session_, MakeDocKey("", "", "", "XXX", "", "1").c_str()), nullptr);   // unknown type
}

// Each bad call must report failure, leave its exact text in the caller's record and change
// nothing in the document.
TEST_F(RlxDtiTest, BadInputTakesTheErrorPath) {
    DTIDOC doc = Open(first_);
    DTICOMP detail = nullptr;
    DtiGetComponent(doc, &detail, "DOCD", nullptr);
    DTILINE line = nullptr;
    DtiGetNthLine(detail, &line, 0, nullptr);
    DTIDOC closed = Open(first_);
    // Closing sets the variable it is given to null, so a second copy of the pointer is needed to
    // try out a handle that has been closed.
    DTIDOC stale = closed;
    DtiCloseDocument(&closed, nullptr);
    char buffer[RLX_FIELD_BUFFER_SIZE];
    DTIDOC made = nullptr;
    struct Case {
        const char* what;
        std::function<void(ElogRecord*)> call;
        const char* message;
    } cases[] = {
        {"unknown component", [&](ElogRecord* r) { DTICOMP c; DtiGetComponent(doc, &c, "BATH", r); },
         "component BATH does not exist in the document"},
        {"unknown field", [&](ElogRecord* r) { DtiGetField(line, "NOSUCH", buffer, r); },
         "field NOSUCH does not exist in component DOCD"},
        {"line index", [&](ElogRecord* r) { DTILINE l; DtiGetNthLine(detail, &l, 2, r); },
         "line 2 does not exist in component DOCD"},
        {"oversized value", [&](ElogRecord* r) { DtiSetField(line, "DESCR", "123456789012345678901", r); },
         "a value of 21 characters is too long for field DESCR (20)"},
        {"closed document", [&](ElogRecord* r) { DTICOMP c; DtiGetNthComponent(stale, &c, 0, r); }, "invalid or closed document item"},
        {"bad mode", [&](ElogRecord* r) { DtiExecuteAction(doc, &made, 'X', 59, session_, r); },
         "the request mode must be 'A' or 'K'"},
        {"unknown request", [&](ElogRecord* r) { DtiExecuteAction(doc, &made, 'A', 777, session_, r); },
         "request 777 is not known to the host"},
    };
    for (const Case& c : cases) {
        // A new record for each case, so the text compared cannot be left over from the case
        // before.
        CatchingRecord caller;
        EXPECT_NE(caller.Run(c.call), 0) << c.what;
        EXPECT_STREQ(caller.rec.text, c.message) << c.what;
    }
    // The oversized value was refused as a whole and not cut to 20 characters, so the old text is
    // still there.
    EXPECT_EQ(Field(line, "DESCR"), "PAPER");
    DtiCloseDocument(&doc, nullptr);
}

// The line operations of panel lists and imports, and a request sent with DtiExecute.
TEST_F(RlxDtiTest, LinesAreInsertedCopiedFilledAndNumbered) {
    DTIDOC doc = Open(first_);
    DTICOMP lines = nullptr;
    ASSERT_EQ(DtiGetComponent(doc, &lines, "DOCD", nullptr), 0);
    DTILINE first = nullptr, made = nullptr, before = nullptr, start = nullptr;
    ASSERT_EQ(DtiGetNthLine(lines, &first, 0, nullptr), 0);
    // Eight digits and the closing zero.
    char number[9];
    ASSERT_EQ(DtiGetDOCDLineNum(first, number), 0);
    EXPECT_STREQ(number, "00000001");
    // The line goes between PAPER and INK.
    ASSERT_EQ(DtiInsertAfterLine(lines, &made, first, nullptr), 0);
    ASSERT_EQ(DtiGetDOCDLineNum(made, number), 0);
    EXPECT_STREQ(number, "00000000");   // not numbered by the host yet
    EXPECT_EQ(DtiGetLineStatus(made), 'C');
    ASSERT_EQ(DtiCopyLine(first, made, nullptr), 0);
    EXPECT_EQ(Field(made, "DESCR"), "PAPER");
    ASSERT_EQ(DtiInsertBeforeLine(lines, &before, nullptr, nullptr), 0);   // before no line: last
    // The five lines now stand in this order: start, PAPER, made, INK, before.
    ASSERT_EQ(DtiInsertAfterLine(lines, &start, nullptr, nullptr), 0);     // after no line: first
    ASSERT_EQ(DtiGetNumLineFields(before, nullptr), 2);
    EXPECT_STREQ(DtiGetNthLineFieldName(before, 0, nullptr), "AMOUNT");
    EXPECT_STREQ(DtiGetNthLineFieldName(before, 1, nullptr), "DESCR");
    EXPECT_EQ(DtiGetNthLineFieldName(before, 2, nullptr), nullptr);
    // Fixed-width data is cut by the field lengths in field order. The first 10 characters go to
    // AMOUNT, the next 20 to DESCR, and EXTRA lies beyond the last field and is dropped. AMOUNT
    // keeps its leading blanks, while DESCR comes back without its trailing ones.
    ASSERT_EQ(DtiSetLineData(before, "      7.25STAPLES             EXTRA", nullptr), 0);
    EXPECT_EQ(Field(before, "AMOUNT"), "      7.25");
    EXPECT_EQ(Field(before, "DESCR"), "STAPLES");
    ASSERT_EQ(DtiSetField(start, "AMOUNT", "1.00", nullptr), 0);   // the host wants an amount on every line
    ASSERT_EQ(DtiSetLineStatus(start, 'T'), 0);
    EXPECT_EQ(DtiGetLineStatus(start), 'T');
    EXPECT_NE(DtiSetLineStatus(start, 'X'), 0);
    ASSERT_EQ(DtiChangeNthLine(lines, 1, nullptr), 0);
    // With five lines the valid indexes are 0 to 4.
    EXPECT_NE(DtiChangeNthLine(lines, 9, nullptr), 0);

    // DtiExecute takes no request number, so it has to be set on the document beforehand.
    ASSERT_EQ(DtiSetRequest(doc, 59), 0);
    EXPECT_EQ(DtiGetRequest(doc), 59);
    ASSERT_EQ(DtiSetAttachments(doc, 'A'), 0);
    EXPECT_EQ(DtiExecute(doc, nullptr), 0);
    EXPECT_EQ(DtiGetDocumentChangeStatus(doc), ' ');
    DtiCloseDocument(&doc, nullptr);

    doc = Open(first_);
    ASSERT_EQ(DtiGetComponent(doc, &lines, "DOCD", nullptr), 0);
    // Two stored lines plus the three inserted ones.
    EXPECT_EQ(DtiGetNumLines(lines), 5);
    DTILINE last = nullptr;
    ASSERT_EQ(DtiGetNthLine(lines, &last, 4, nullptr), 0);
    EXPECT_EQ(Field(last, "DESCR"), "STAPLES");
    ASSERT_EQ(DtiGetDOCDLineNum(last, number), 0);
    // The store numbered the lines by position, so the fifth line has number 5 although it was
    // made before the one that now stands first.
    EXPECT_STREQ(number, "00000005");
    DtiCloseDocument(&doc, nullptr);
}

TEST_F(RlxDtiTest, HandlesCopiesBatchesAndReadOnlyOpens) {
    DTIDOC doc = Open(first_);
    DTIDOC copy = nullptr;
    // No number in the target key: the copy gets its own when it is stored.
    std::string target = MakeDocKey("", "", "", "INV", "AG", "");
    ASSERT_EQ(DtiCopyDocument(doc, &copy, target.c_str(), nullptr), 0);
    EXPECT_EQ(DtiGetDocumentChangeStatus(copy), 'C');
    DTICOMP lines = nullptr;
    ASSERT_EQ(DtiGetComponent(copy, &lines, "DOCD", nullptr), 0);
    EXPECT_EQ(DtiGetNumLines(lines), 2);
    DtiSetRequest(copy, 59);
    EXPECT_EQ(DtiExecute(copy, nullptr), 0);
    EXPECT_STREQ(KeyPart(DtiGetDocumentKey(copy), 27).c_str(), "00000003");
    // A copy must keep the document type. INV to PO is refused, and the caller's variable stays
    // null.
    std::string otherType = MakeDocKey("", "", "", "PO", "AG", "");
    DTIDOC refused = nullptr;
    EXPECT_NE(DtiCopyDocument(doc, &refused, otherType.c_str(), nullptr), 0);
    EXPECT_EQ(refused, nullptr);
    DtiCloseDocument(&copy, nullptr);

    DtiSetRequest(doc, 4);   // "next" needs a place for the new document: DtiExecute refuses it
    EXPECT_EQ(DtiExecute(doc, nullptr), 2);
    DtiCloseDocument(&doc, nullptr);

    DTIDOC handle = DtiCreateDocHandle(session_, first_.c_str());
    // Opening for read gives access mode 'R' whatever the document's status, and from then on
    // setting a field fails.
    ASSERT_EQ(DtiOpenDocumentForRead(handle, 1), 0);
    EXPECT_EQ(DtiGetAccessMode(handle), 'R');
    DTICOMP head = nullptr;
    ASSERT_EQ(DtiGetComponent(handle, &head, "DOCH", nullptr), 0);
    EXPECT_NE(DtiSetField(head, "VENDOR", "V999", nullptr), 0);

    std::string inBatch = MakeDocKey("BT", "AG", "000001", "INV", "AG", "00000001");
    // This document is never opened. Only its key is needed, because the new document takes its
    // batch from it.
    DTIDOC current = DtiCreateDocHandle(session_, inBatch.c_str());
    DTIDOC fresh = DtiCreateNewBatchDocument(current, session_, target.c_str());
    ASSERT_NE(fresh, nullptr);
    // The target key names no batch, so these parts can only come from the current document.
    EXPECT_EQ(KeyPart(DtiGetDocumentKey(fresh), 0), "BT");
    EXPECT_EQ(KeyPart(DtiGetDocumentKey(fresh), 10), "000001");
    EXPECT_EQ(DtiGetNumComponents(fresh), 2);
    DtiCloseDocument(&fresh, nullptr);
    DtiCloseDocument(&current, nullptr);
    DtiCloseDocument(&handle, nullptr);
}

// A stored document keeps its suspense entry in step, so the document listing shows it.
TEST_F(RlxDtiTest, StoresKeepTheDocumentListingInStep) {
    DTIDOC doc = DtiCreateDocument(session_, MakeDocKey("", "", "", "INV", "AG", "").c_str());
    ASSERT_EQ(DtiOpenDocument(doc, 0), 0);
    // A null place for the new document is accepted here, since a store in place hands none back.
    ASSERT_EQ(DtiExecuteAction(doc, nullptr, 'A', 59, session_, nullptr), 0);
    // Copied before the document is closed, because the listing is searched for this number later.
    std::string number = KeyPart(DtiGetDocumentKey(doc), 27);
    ASSERT_EQ(DtiExecuteAction(doc, nullptr, 'A', 32, session_, nullptr), 0);   // status ACCPT
    DtiCloseDocument(&doc, nullptr);

    SUSTIVIEW view = SustiCreateTableViewSub1(session_, "SUSF", 0, nullptr, nullptr);
    char header[64];
    // The widths add up to 58 characters (1+1+2+1+1+12+2+34+4), which fits the buffer with its
    // closing zero. The columns are positional, so blank ones have to be written out too.
    std::snprintf(header, sizeof header, "%1s%1s%-2s%1s%1s%-12s%-2s%34s%04d", "", "4", "01", "", "", "000000000000", "00",
                  "", 20);
    ASSERT_EQ(SustiExecute(view, header, nullptr), 0);
    int found = 0;
    char buffer[RLX_FIELD_BUFFER_SIZE];
    for (SUSTIREC r = SustiGetFirstRec(SustiGetSustiHandle(view)); r; r = SustiGetNextRec(r)) {
        SustiGetRecordField(r, "DOC_NUMBER", buffer, nullptr);
        // The listing also holds other documents, so records are picked by number.
        if (number != buffer) continue;
        ++found;
        SustiGetRecordField(r, "STATUS", buffer, nullptr);
        EXPECT_STREQ(buffer, "ACCPT");
    }
    // Exactly one record: the approval updated the entry made by the first store and did not add a
    // second.
    EXPECT_EQ(found, 1);
    SustiFreeTableView(&view, nullptr);
}

// A request whose checks fail is refused: the messages sit on the line or the document they are
// about, and nothing is stored.
TEST_F(RlxDtiTest, RequestChecksLeaveMessagesOnLinesAndDocument) {
    DTIDOC doc = Open(first_);
    DTICOMP head = nullptr, lines = nullptr;
    ASSERT_EQ(DtiGetComponent(doc, &head, "DOCH", nullptr), 0);
    ASSERT_EQ(DtiGetComponent(doc, &lines, "DOCD", nullptr), 0);
    ASSERT_EQ(DtiSetField(head, "VENDOR", "V999", nullptr), 0);
    DTILINE second = nullptr;
    ASSERT_EQ(DtiGetNthLine(lines, &second, 1, nullptr), 0);
    // Blanks count as no amount.
    ASSERT_EQ(DtiSetField(second, "AMOUNT", "  ", nullptr), 0);
    // The call returns 0 although the request is refused: the result says that the request ran,
    // while the status of 2 and the messages say how it ended.
    ASSERT_EQ(DtiExecuteAction(doc, nullptr, 'A', 57, session_, nullptr), 0);
    EXPECT_EQ(DtiGetEZStatus(doc), 2);
    ASSERT_EQ(DtiGetNumMessages(doc), 1);
    char code[RLX_MESSAGE_CODE_SIZE], text[RLX_MESSAGE_TEXT_SIZE];
    DtiGetNthMessageCode(doc, 0, code);
    EXPECT_STREQ(code, "D0010");
    ASSERT_EQ(DtiGetNumMessages(second), 1);
    DtiGetNthMessageText(second, 0, text);
    EXPECT_STREQ(text, "AMOUNT REQUIRED");
    DTILINE first = nullptr;
    DtiGetNthLine(lines, &first, 0, nullptr);
    // The message belongs to the second line alone. The first line has its amount and stays
    // without one.
    EXPECT_EQ(DtiGetNumMessages(first), 0);
    EXPECT_EQ(DtiGetDocumentChangeStatus(doc), 'C');   // still to be stored
    DtiCloseDocument(&doc, nullptr);

    // Opened again to read the host's copy, since the document in memory still held V999.
    doc = Open(first_);
    DtiGetComponent(doc, &head, "DOCH", nullptr);
    EXPECT_EQ(Field(head, "VENDOR"), "V100");   // nothing was stored
    DtiCloseDocument(&doc, nullptr);
}

// A header component is its own line 0; fixed-width data fills its fields and is stored with it.
TEST_F(RlxDtiTest, HeaderComponentTakesFixedWidthDataAsItsLine) {
    DTIDOC doc = Open(MakeDocKey("", "", "", "INV", "AG", ""), 0);
    DTICOMP header = nullptr, detail = nullptr;
    ASSERT_EQ(DtiGetComponent(doc, &header, "DOCH", nullptr), 0);
    ASSERT_EQ(DtiGetComponent(doc, &detail, "DOCD", nullptr), 0);
    DTILINE line = nullptr;
    ASSERT_EQ(DtiGetNthLine(header, &line, 0, nullptr), 0);
    // The header stands for its own single line, so both handles are the same pointer and index 1
    // does not exist.
    EXPECT_EQ(line, header);
    EXPECT_NE(DtiGetNthLine(header, &line, 1, nullptr), 0);
    EXPECT_NE(DtiGetNthLine(detail, &line, 0, nullptr), 0);   // a detail component has no line until one is made
    // A detail component is not a line itself, so line data has no fields to go to until a line is
    // inserted.
    EXPECT_NE(DtiSetLineData(detail, "x", nullptr), 0);
    ASSERT_EQ(DtiSetLineData(header, "V900    ignored", nullptr), 0);
    EXPECT_EQ(Field(header, "VENDOR"), "V900");
    ASSERT_EQ(DtiInsertNthLine(detail, &line, 0, nullptr), 0);
    // The data may end early: AMOUNT takes its 10 characters, and PENS fills only the start of
    // DESCR.
    ASSERT_EQ(DtiSetLineData(line, "      2.00PENS", nullptr), 0);
    DTIDOC made = nullptr;
    ASSERT_EQ(DtiExecuteAction(doc, &made, 'K', 59, session_, nullptr), 0);
    // The length is given because the key has zero bytes between its parts. A plain conversion
    // would stop at the first one, and with an empty batch type that leaves nothing. The copy is
    // made before closing, as the key belongs to the document.
    std::string key(DtiGetDocumentKey(doc), RLX_DOCKEY_SIZE);
    DtiCloseDocument(&doc, nullptr);
    doc = Open(key);
    ASSERT_EQ(DtiGetComponent(doc, &header, "DOCH", nullptr), 0);
    EXPECT_EQ(Field(header, "VENDOR"), "V900");
    DtiCloseDocument(&doc, nullptr);
}
