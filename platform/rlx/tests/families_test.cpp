// Free-form views, the front end, workflow rows, listings and lookups against the fixture host.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rlx/tests/host_fixture.h"

// Opens a session on the fixture's host for each test, after the base SetUp has prepared that
// host.
class RlxFamilyTest : public RlxHostTest {
protected:
    void SetUp() override {
        RlxHostTest::SetUp();
        session_ = OpenSession();
    }
    QUORSESSION session_ = nullptr;
};

namespace {

// Reads the view's text into a full-size buffer; returning through c_str cuts the result at the
// first NUL, so the unused tail is dropped.
std::string Stream(FFTIVIEW view) {
    std::string buffer(FFTI_STREAM_BUFFER_SIZE, '\0');
    if (FftiGetFFDataStream(view, buffer.data(), nullptr) != 0) return "<error>";
    return buffer.c_str();
}

// Builds the 58-character listing header: key flag at 0, type at 1, code at 2, two blanks, twelve
// zeros at 6, "00" at 18, 34 blanks at 20 and the row count at 54. For example, type "4", code
// "01" and 2 rows give " 401  " + "000000000000" + "00" + 34 blanks + "0002". An empty string
// under %1s still prints one blank, which keeps the offsets fixed. A key sets the flag to "Y" and
// follows at 58.
std::string ListingRequest(const char* type, const char* code, int rows, const std::string& key = "") {
    char header[64];
    std::snprintf(header, sizeof header, "%1s%1s%-2s%1s%1s%-12s%-2s%34s%04d", key.empty() ? "" : "Y", type, code, "", "",
                  "000000000000", "00", "", rows);
    return header + key;
}

// Walks the view's current page from first to last record, so the result shows both which
// documents are listed and in what order.
std::vector<std::string> RecordNumbers(SUSTIVIEW view) {
    std::vector<std::string> numbers;
    char buffer[RLX_FIELD_BUFFER_SIZE];
    for (SUSTIREC r = SustiGetFirstRec(SustiGetSustiHandle(view)); r; r = SustiGetNextRec(r)) {
        SustiGetRecordField(r, "DOC_NUMBER", buffer, nullptr);
        numbers.push_back(buffer);
    }
    return numbers;
}

}  // namespace

TEST_F(RlxFamilyTest, FreeFormTextIsStoredAndReadBack) {
    FFTIVIEW view = FftiCreateInstance(session_, "NOTE", nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(FftiGetTableName(view), "NOTE");
    ASSERT_EQ(FftiSetHeaderDataField(view, "NOTE_KEY", "K1", nullptr), 0);
    // The carriage return is not kept: the text comes back below with plain line feeds.
    ASSERT_EQ(FftiSetFFDataStream(view, "first line\r\nsecond line\n", nullptr), 0);
    FftiSetAction(view, 4865, nullptr);
    EXPECT_EQ(FftiExecute(view, nullptr), 0);
    // Clearing empties the view's own text, so what the next execute brings back must come from
    // the host and not from the view.
    ASSERT_EQ(FftisClearScreen(view, nullptr), 0);
    EXPECT_EQ(Stream(view), "");
    FftiSetHeaderDataField(view, "NOTE_KEY", "K1", nullptr);
    FftiSetAction(view, 4864, nullptr);
    EXPECT_EQ(FftiExecute(view, nullptr), 0);
    EXPECT_EQ(Stream(view), "first line\nsecond line\n");

    std::string big;
    // 1005 lines are accepted by the set call; the cut shows at the storing execute, which answers
    // 666. Of the 1005 lines of 5 characters, 999 come back, which is 4995 characters.
    for (int i = 0; i < 1005; ++i) big += "line\n";
    ASSERT_EQ(FftiSetFFDataStream(view, big.c_str(), nullptr), 0);
    FftiSetAction(view, 4865, nullptr);
    EXPECT_EQ(FftiExecute(view, nullptr), 666);   // only 999 lines are kept
    FftiSetAction(view, 4864, nullptr);
    EXPECT_EQ(FftiExecute(view, nullptr), 0);
    EXPECT_EQ(Stream(view).size(), 999u * 5);

    // Sizes are checked when a value is set, not at execute: a line of 81 characters and a key of
    // 11 are both refused here.
    EXPECT_NE(FftiSetFFDataStream(view, std::string(81, 'x').c_str(), nullptr), 0);
    EXPECT_NE(FftiSetHeaderDataField(view, "NOTE_KEY", "12345678901", nullptr), 0);
    FftiTerminateInstance(&view);
    EXPECT_EQ(view, nullptr);

    // A table without a program still gets an instance and fails at execute with -1, while a table
    // of the wrong kind gets no instance at all.
    FFTIVIEW noProgram = FftiCreateInstance(session_, "NOPROG", nullptr);
    EXPECT_EQ(FftiExecute(noProgram, nullptr), -1);
    FftiTerminateInstance(&noProgram);
    EXPECT_EQ(FftiCreateInstance(session_, "VEND", nullptr), nullptr);   // not a free-form table
}

// Runs the cases in order on one handle. They depend on each other: BOB's accepted change to
// "bobnew" is what makes the sign-on and the refused changes after it use that password, so rows
// cannot be moved freely.
TEST_F(RlxFamilyTest, FrontEndAnswersStatuses) {
    FETIHANDLE fe = nullptr;
    ASSERT_EQ(FetiOpenFrontendInterface(&fe, session_, nullptr), 0);
    struct Case {
        const char* request;
        const char* user;
        const char* password;
        const char* newPassword;
        int status;
    } cases[] = {
        {"01", "", "", "", 1},              // the front end does not know the user yet
        {"02", "ALICE", "secret1", "", 0},
        {"02", "ALICE", "bad", "", 8},
        {"02", "NOBODY", "x", "", 6},
        {"02", "", "", "", 1},
        {"02", "BOB", "bobpw", "", 88},     // password expires in two days
        {"03", "BOB", "bobpw", "ab", 48},
        {"03", "BOB", "bobpw", "bobpw", 40},
        {"03", "BOB", "bobpw", "bobnew", 0},
        {"02", "BOB", "bobnew", "", 88},
        {"03", "BOB", "bobnew", "ninechars", 50},   // too long: refused with a status, not an error
        {"03", "BOB", "bobnew", "ab cd", 50},
        {"02", "ALICELONGID", "secret1", "", 6},
    };
    for (const Case& c : cases) {
        // All four inputs are set for every case, empty ones too, so that nothing is carried over
        // from the case before.
        FetiSetRequest(fe, c.request, nullptr);
        FetiSetUserid(fe, c.user, nullptr);
        FetiSetPassword(fe, c.password, nullptr);
        FetiSetNewPassword(fe, c.newPassword, nullptr);
        int status = -1;
        // The call itself returns 0 even when the sign-on is refused; the answer is in status,
        // which starts at -1 so that an unwritten result would not match.
        ASSERT_EQ(FetiExecute(fe, &status, nullptr), 0);
        EXPECT_EQ(status, c.status) << c.request << " " << c.user << " " << c.newPassword;
    }
    // The last case left an unknown user in the handle, so ALICE signs on again before the login
    // status is set.
    FetiSetRequest(fe, "02", nullptr);
    FetiSetUserid(fe, "ALICE", nullptr);
    FetiSetPassword(fe, "secret1", nullptr);
    int status = -1;
    FetiExecute(fe, &status, nullptr);
    ASSERT_EQ(FetiSetLoginStatus(fe, "Y", nullptr), 0);
    FetiCloseFrontendInterface(&fe);
    EXPECT_EQ(fe, nullptr);

    // A new handle on the same session: the login status set through the closed one has to outlive
    // it.
    ASSERT_EQ(FetiOpenFrontendInterface(&fe, session_, nullptr), 0);
    FetiSetRequest(fe, "01", nullptr);
    FetiExecute(fe, &status, nullptr);
    EXPECT_EQ(status, 0);   // known now: no sign-on asked
    EXPECT_STREQ(FetiGetUserid(fe), "ALICE");
    // An unknown request code and a login status that is no flag are refused by the setters,
    // before any execute.
    EXPECT_NE(FetiSetRequest(fe, "04", nullptr), 0);
    EXPECT_NE(FetiSetLoginStatus(fe, "maybe", nullptr), 0);
    FetiCloseFrontendInterface(&fe);
}

TEST_F(RlxFamilyTest, WorkflowRowsArePagedAndReplaced) {
    WFTIINSTANCE wf = WftiCreateInstance(session_, nullptr);
    ASSERT_NE(wf, nullptr);
    EXPECT_EQ(WftiGetQUORSession(wf), session_);
    ASSERT_EQ(WftiOpenFunctionSpecificTran(wf, "WFRULES", nullptr), 0);
    char buffer[RLX_FIELD_BUFFER_SIZE];
    // Fetched once and used for the reads and changes below; the rows behind it are those of the
    // latest request.
    WFTIROWS rows = WftiGetWFInfoStruct(wf);
    // "1" is the first page, "2" the next page of that read, "1" again the first page.
    struct Page {
        const char* action;
        int recs;
        bool more;
        const char* firstId;
    } pages[] = {{"1", 2, true, "R1    "}, {"2", 1, false, "R3    "}, {"2", 0, false, nullptr}, {"1", 2, true, "R1    "}};
    for (const Page& p : pages) {
        ASSERT_EQ(WftiGetWFData(wf, 3, 2, p.action, "FIN", "", nullptr), 0) << p.action;
        EXPECT_EQ(WftiGetNumRecs(wf, nullptr), p.recs) << p.action;
        EXPECT_EQ(WftiIsMoreData(wf, nullptr) != 0, p.more) << p.action;
        // An empty page has no record 0 to read.
        if (!p.firstId) continue;
        ASSERT_EQ(WftiGetMiscField(rows, "RULE_ID", buffer, 0, 0, 0, nullptr), 0);
        EXPECT_STREQ(buffer, p.firstId);   // blank-padded to the field's length
    }
    // The loop ended on the first page, so record 1 exists. Its empty description reads back as 20
    // blanks, the full length of the field.
    ASSERT_EQ(WftiGetMiscField(rows, "RULE_DESC", buffer, 0, 1, 0, nullptr), 0);
    EXPECT_EQ(std::string(buffer), std::string(20, ' '));
    // A row count of 0 sets no page limit and an empty key selects all keys, so this returns FIN's
    // three rows and one more.
    ASSERT_EQ(WftiGetWFData(wf, 3, 0, "1", "", "", nullptr), 0);   // rows of other keys stay apart
    EXPECT_EQ(WftiGetNumRecs(wf, nullptr), 4);

    // Makes one record to send. The refused sets that follow cover a 7-character value for a
    // 6-character field, an unknown field, and record 1 when just record 0 was made.
    ASSERT_EQ(WftiCreateInfo(wf, "RULE_1", 1, nullptr), 0);
    ASSERT_EQ(WftiSetMiscField(rows, "RULE_ID", "R9", 0, 0, 0, nullptr), 0);
    EXPECT_NE(WftiSetMiscField(rows, "RULE_ID", "TOOLONG", 0, 0, 0, nullptr), 0);
    EXPECT_NE(WftiSetMiscField(rows, "NOSUCH", "X", 0, 0, 0, nullptr), 0);
    EXPECT_NE(WftiSetMiscField(rows, "RULE_ID", "X", 0, 1, 0, nullptr), 0);
    // One record made and one sent: FIN's three rows are replaced by R9, and the read after it
    // finds that row alone.
    ASSERT_EQ(WftiGetWFData(wf, 3, 1, "3", "FIN", "", nullptr), 0);
    ASSERT_EQ(WftiGetWFData(wf, 3, 0, "1", "FIN", "", nullptr), 0);
    ASSERT_EQ(WftiGetNumRecs(wf, nullptr), 1);
    WftiGetMiscField(rows, "RULE_ID", buffer, 0, 0, 0, nullptr);
    EXPECT_STREQ(buffer, "R9    ");
    // An unknown action and a negative data code are refused.
    EXPECT_NE(WftiGetWFData(wf, 3, 0, "9", "FIN", "", nullptr), 0);
    EXPECT_NE(WftiGetWFData(wf, -1, 0, "1", "FIN", "", nullptr), 0);
    WftiTerminateInstance(&wf);
    EXPECT_EQ(wf, nullptr);
    EXPECT_NE(WftiGetMiscField(rows, "RULE_ID", buffer, 0, 0, 0, nullptr), 0);   // rows went with the instance

    // Room for four letters and the NUL. The question marks make sure that "APPR" was written by
    // the call.
    char category[5] = "????";
    EXPECT_EQ(WftiGetWorkUnitWorkCategory(session_, "        INV AG  00000001    ", category, nullptr), 0);
    EXPECT_STREQ(category, "APPR");
    EXPECT_NE(WftiGetWorkUnitWorkCategory(session_, "NOTINFLOW", category, nullptr), 0);
}

namespace {

// Runs one request on a fresh instance: records made (ITEM or DBMS_ID values, "" for none
// made), the header's sub-function (none when empty), the data code, rows and action; gives
// the reply's values of `field` or "<error>".
std::string WorkflowRequest(QUORSESSION session, const char* field, std::vector<const char*> records, const char* sub,
                            int code, int rows, const char* key1) {
    WFTIINSTANCE wf = WftiCreateInstance(session, nullptr);
    // An empty list makes no records at all, while {""} makes one record with a blank field. The
    // cases below rely on that difference.
    if (!records.empty()) {
        WftiCreateInfo(wf, "REQ_1", static_cast<int>(records.size()), nullptr);
        for (size_t i = 0; i < records.size(); ++i)
            WftiSetMiscField(WftiGetWFInfoStruct(wf), field, records[i], 0, static_cast<int>(i), 5, nullptr);
    }
    // An empty sub-function leaves the header field unset instead of setting it to blanks.
    if (*sub) WftiSetHeaderField(wf, "WFTI_SUB_FUNC_CD", sub, nullptr);
    std::string reply;
    if (WftiGetWFData(wf, code, rows, "3", key1, "", nullptr) != 0) {
        // The instance is ended on this path too, as no caller ever sees it.
        WftiTerminateInstance(&wf);
        return "<error>";
    }
    char buffer[RLX_FIELD_BUFFER_SIZE];
    for (int i = 0; i < WftiGetNumRecs(wf, nullptr); ++i) {
        WftiGetMiscField(WftiGetWFInfoStruct(wf), field, buffer, 0, i, 5, nullptr);
        std::string value = buffer;
        // Removes the blank padding. For a value of blanks alone the search gives npos, npos + 1
        // is 0, and the whole text is erased.
        value.erase(value.find_last_not_of(' ') + 1);
        reply += (reply.empty() ? "" : ",") + value;
    }
    WftiTerminateInstance(&wf);
    return reply;
}

}  // namespace

// Action "3" changes rows only when the request sends records made for it, or when the host's
// functions make the sub-function a change; otherwise it reads, selected by the records.
TEST_F(RlxFamilyTest, WorkflowActionThreeReadsOrChangesByWhatTheRequestCarries) {
    // One request and what it must answer. The field after holds a second, plain read, which shows
    // whether the first request changed the stored rows.
    struct Case {
        const char* what;
        const char* field;
        std::vector<const char*> records;
        const char* sub;
        int code, rows;
        const char* key1;
        const char* reply;
        const char* after;   // the rows read afterwards with sub-function "02"
    } cases[] = {
        {"catalog read: one empty record, none sent", "DBMS_ID", {""}, "02", 27, 0, "SUSF", "DB01,DB02", "DB01,DB02"},
        {"no records made: a read", "DBMS_ID", {}, "02", 27, 0, "SUSF", "DB01,DB02", "DB01,DB02"},
        {"read selected by a record", "DBMS_ID", {"DB02"}, "02", 27, 1, "SUSF", "DB02", "DB01,DB02"},
        {"a read function never changes", "DBMS_ID", {"DB09"}, "02", 27, 1, "SUSF", "", "DB01,DB02"},
        {"a change function replaces", "ITEM", {"X", "Y"}, "01", 30, 2, "", "X,Y", "X,Y"},
        {"a change sending more records than made", "ITEM", {"B"}, "01", 30, 100, "", "<error>", "A,B"},
        {"a delete of marked rows is refused, nothing is lost", "DBMS_ID", {""}, "05", 27, 0, "SUSF", "<error>",
         "DB01,DB02"},
    };
    for (const Case& c : cases) {
        // Every case gets a fresh host, because the changing ones would spoil the rest: after
        // "X,Y" is stored, the next case could not find "A,B". The base versions are called by
        // name, so the session has to be opened here. The last SetUp is matched by the TearDown
        // that the test framework runs.
        RlxHostTest::TearDown();
        RlxHostTest::SetUp();
        session_ = OpenSession();
        EXPECT_EQ(WorkflowRequest(session_, c.field, c.records, c.sub, c.code, c.rows, c.key1), c.reply) << c.what;
        // Sends no records, so this is a read whatever the case before it did.
        EXPECT_EQ(WorkflowRequest(session_, c.field, {}, "02", c.code, 0, c.key1), c.after) << c.what;
    }
    // Without functions for the data code, records sent replace the rows of the keys; more rows
    // wanted than records made is a read.
    EXPECT_EQ(WorkflowRequest(session_, "RULE_ID", {"R2"}, "", 3, 100, "FIN"), "R2");
    // One made and one sent: this replaces FIN's rows, as the read on the next line confirms.
    EXPECT_EQ(WorkflowRequest(session_, "RULE_ID", {"R5"}, "", 3, 1, "FIN"), "R5");
    EXPECT_EQ(WorkflowRequest(session_, "RULE_ID", {}, "", 3, 0, "FIN"), "R5");
    // OPS still has its own row, so the replacement above stayed within the key FIN.
    EXPECT_EQ(WorkflowRequest(session_, "RULE_ID", {"R7"}, "", 3, 0, "OPS"), "R7");   // none sent: a read
}

TEST_F(RlxFamilyTest, SuspenseListingPagesLocatesAndFilters) {
    char module[] = "SUSF";
    SUSTIVIEW view = SustiCreateTableViewSub1(session_, module, 0, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(SustiOpenTableViewSub1(view, session_, nullptr), 0);
    // Asks for two of the three documents; the same text is sent again further down to start over
    // from the first page.
    std::string first = ListingRequest("4", "01", 2);
    ASSERT_EQ(SustiCreateTableViewSub2(view, first.c_str(), nullptr), 0);
    ASSERT_EQ(SustiOpenTableViewSub2(view, session_, nullptr), 0);
    SUSTIHANDLE records = SustiGetSustiHandle(view);
    EXPECT_EQ(SustiGetNumRecs(records), 2);
    EXPECT_EQ(RecordNumbers(view), (std::vector<std::string>{"00000001", "00000002"}));
    // The flag is still clear because a third document follows this page.
    EXPECT_EQ(SustiGetReturnFlags(records) & LISTING_FLAG_NO_MORE, 0);
    // The saved key is that of the last record on the page; its document number starts at
    // character 27 and runs to the end.
    EXPECT_STREQ(SustiGetSaveDocKey(records) + 27, "00000002");
    EXPECT_EQ(SustiGetTotalErrorCount(records), 1);
    // The selection record is the first of the page, so the next one is 00000002, the record that
    // has the page's one error.
    SUSTIREC second = SustiGetNextRec(SustiGetSelectionRec(records));
    ASSERT_EQ(SustiGetRecErrorCount(second), 1);
    char text[RLX_MESSAGE_TEXT_SIZE];
    ASSERT_EQ(SustiGetRecMessageData(second, "MESSCODE", text, 0, nullptr), 0);
    EXPECT_STREQ(text, "G0003");
    // The transaction listing's message calls read the same page the same way.
    EXPECT_EQ(StiGetTotalErrorCount(records), 1);
    EXPECT_EQ(StiGetGlobalErrorCount(records), SustiGetGlobalErrorCount(records));
    STIREC tranSecond = StiGetNextRec(StiGetSelectionRec(records));
    ASSERT_EQ(StiGetRecErrorCount(tranSecond), 1);
    char tranText[RLX_FIELD_BUFFER_SIZE] = "";
    ASSERT_EQ(StiGetRecMessageData(tranSecond, "MESSCODE", tranText, 0, nullptr), 0);
    EXPECT_STREQ(tranText, "G0003");
    EXPECT_NE(StiGetRecMessageData(tranSecond, "MESSCODE", tranText, 5, nullptr), 0);   // no such message

    // Code "04" goes on from where the last page ended. The records handle taken earlier now shows
    // the new page.
    std::string more = ListingRequest("3", "04", 2);
    EXPECT_EQ(SustiExecute(view, more.c_str(), nullptr), 0);
    EXPECT_EQ(RecordNumbers(view), (std::vector<std::string>{"00000003"}));
    EXPECT_NE(SustiGetReturnFlags(records) & LISTING_FLAG_NO_MORE, 0);

    char format[64];
    ASSERT_EQ(SustiGetDocKeyFormatStr(view, format, nullptr), 0);
    // The widths 4 + 4 + 6 + 4 + 4 + 12 add up to 34, the key length checked below. Precision
    // equals width, so a long value is cut and cannot shift the parts behind it.
    EXPECT_STREQ(format, "%-4.4s%-4.4s%-6.6s%-4.4s%-4.4s%-12.12s");
    EXPECT_EQ(SustiGetMapDocKeyLen(view), 34);
    char key[64];
    // The host's own format builds the key: 14 blanks, "INV ", "AG  " and "00000002    ".
    std::snprintf(key, sizeof key, format, "", "", "", "INV", "AG", "00000002");
    // A key is given, so ListingRequest sets the flag "Y" and puts the key after the header. The
    // listing is then positioned on that document.
    std::string locate = ListingRequest("3", "03", 1, key);
    EXPECT_EQ(SustiExecute(view, locate.c_str(), nullptr), 0);
    EXPECT_EQ(RecordNumbers(view), (std::vector<std::string>{"00000002"}));

    // The filter stays on the view and takes effect at the next execute: the unchanged first-page
    // request now finds one document.
    ASSERT_EQ(SustiSetSec2(view, "orgb"), 0);
    EXPECT_EQ(SustiExecute(view, first.c_str(), nullptr), 0);
    EXPECT_EQ(RecordNumbers(view), (std::vector<std::string>{"00000003"}));
    SustiSetSec2(view, "ZZZZ");
    // A listing without matches has a result of its own, while a request shorter than the header
    // is refused as an error.
    EXPECT_EQ(SustiExecute(view, first.c_str(), nullptr), LISTING_NOTHING_MATCHED);
    EXPECT_NE(SustiExecute(view, "too short", nullptr), 0);

    int offset = -1;
    EXPECT_EQ(SustiGetFieldOffset(view, "STATUS", &offset), 0);
    // STATUS comes right after the 34-character key and takes characters 34 to 38.
    EXPECT_EQ(offset, 34);
    EXPECT_EQ(SustiGetFieldLen(view, "STATUS"), 5);
    EXPECT_NE(SustiGetFieldOffset(view, "NOSUCH", &offset), 0);
    ASSERT_EQ(SustiFreeTableView(&view, nullptr), 0);
    EXPECT_EQ(view, nullptr);
    // The handle is used after its view was freed, and has to answer as empty.
    EXPECT_EQ(SustiGetNumRecs(records), 0);   // the records went with the view
}

// Steps back and forth through the saved page texts. Going back from "page one" gives null but
// leaves the position there, so the next step forward is "page two" and not "page one" again.
TEST_F(RlxFamilyTest, ListingKeepsPageTextsForPreviousAndNext) {
    STIVIEW view = StiCreateTableViewSub1(session_, "VEND", 0, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(StiGetCurSelection(view), nullptr);
    StiSaveTranStr(view, "page one");
    StiSaveTranStr(view, "page two");
    EXPECT_STREQ(StiGetCurSelection(view), "page two");
    EXPECT_STREQ(StiGetPrevSelection(view), "page one");
    EXPECT_EQ(StiGetPrevSelection(view), nullptr);
    EXPECT_STREQ(StiGetNextSelection(view), "page two");
    StiDisposeSelections(view);
    EXPECT_EQ(StiGetCurSelection(view), nullptr);

    std::string request = ListingRequest("1", "01", 2);
    EXPECT_EQ(StiExecute(view, request.c_str(), nullptr), 0);
    STIHANDLE records = StiGetStiHandle(view);
    int count = 0;
    for (STIREC r = StiGetFirstRec(records); r; r = StiGetNextRec(r)) ++count;
    EXPECT_EQ(count, 2);
    // Two records were listed, and the saved key is that of the page's last one.
    EXPECT_STREQ(StiGetSaveTranKey(records), "NUTS");   // the key is the map's first element, ITEM
    StiFreeTableView(&view, nullptr);
}

TEST_F(RlxFamilyTest, SuspenseDocumentIsOpenedForEdit) {
    SUSTIVIEW view = SustiCreateTableViewSub1(session_, "SUSF", 0, nullptr, nullptr);
    DTIDOC doc = nullptr;
    std::string key = MakeDocKey("", "", "", "INV", "AG", "00000001");
    // Success is told by this value together with a document that the caller must close. The same
    // key passed with a length of 12 is refused below.
    EXPECT_EQ(SustiExecuteSuspense(view, key.c_str(), 37, &doc, nullptr), SUSTI_DOCUMENT_RETURNED);
    ASSERT_NE(doc, nullptr);
    EXPECT_STREQ(DtiGetStatusText(doc), "SAVED");
    DtiCloseDocument(&doc, nullptr);
    EXPECT_NE(SustiExecuteSuspense(view, key.c_str(), 12, &doc, nullptr), SUSTI_DOCUMENT_RETURNED);
    SustiFreeTableView(&view, nullptr);
}

TEST_F(RlxFamilyTest, DatabaseLookupAnswersCodes) {
    struct Case {
        const char* table;
        const char* key;
        const char* field;
        int code;
        const char* value;
    } cases[] = {
        {"STATE", "CA", "STATE_NAME", 0, "CALIFORNIA"},
        {"STATE", "TX", "STATE_NAME", 6, ""},
        {"STATE", "NY", "CAPITAL", 4, ""},
        {"NOSUCH", "CA", "STATE_NAME", 3, ""},
    };
    // A failed lookup does not fail the execute: that returns 0 in all four cases, and the code
    // comes with the field's value. Key TX gives 6, field CAPITAL gives 4 and table NOSUCH gives
    // 3, each with an empty value.
    for (const Case& c : cases) {
        DBTIHANDLE lookup = nullptr;
        ASSERT_EQ(DbtiOpenDatabaseLookup(&lookup, session_, nullptr), 0);
        DbtiSetLookupTableName(lookup, c.table, nullptr);
        DbtiSetLookupKey(lookup, c.key, nullptr);
        DbtiSetNthReturnFieldName(lookup, 0, c.field, nullptr);
        ASSERT_EQ(DbtiExecute(lookup, nullptr), 0);
        char value[260], name[36];
        EXPECT_EQ(DbtiGetNthReturnFieldValue(lookup, 0, value, nullptr), c.code) << c.table << " " << c.key;
        EXPECT_STREQ(value, c.value);
        ASSERT_EQ(DbtiGetNthReturnFieldName(lookup, 0, name, nullptr), 0);
        // The field's name can be read back even when its value was not found.
        EXPECT_STREQ(name, c.field);
        EXPECT_NE(DbtiGetNthReturnFieldValue(lookup, 1, value, nullptr), 0);   // never requested
        DbtiCloseDatabaseLookup(&lookup);
        EXPECT_EQ(lookup, nullptr);
    }
}

TEST_F(RlxFamilyTest, TextLookupSaysWhetherTheDocumentHasText) {
    struct Case {
        const char* number;
        int result;
    } cases[] = {{"00000001", 0}, {"00000002", 1}};
    for (const Case& c : cases) {
        TTIHANDLE lookup = nullptr;
        ASSERT_EQ(TtiOpenTextLookup(&lookup, session_, nullptr), 0);
        TtiSetField(lookup, "TRANS_CODE", "INV", nullptr);
        TtiSetField(lookup, "TRANS_NUMBER_AGENCY", "AG", nullptr);
        TtiSetField(lookup, "TRANS_NUMBER_NUMBER", c.number, nullptr);
        // A refused field name does not spoil the lookup: the execute below still answers from the
        // three fields already set.
        EXPECT_NE(TtiSetField(lookup, "NOT_A_FIELD", "X", nullptr), 0);
        // The result is 0 for a document with text and 1 for one without.
        EXPECT_EQ(TtiExecute(lookup, RlxGetDocTextProgName(session_), nullptr), c.result);
        TtiCloseTextLookup(&lookup);
    }
}

TEST_F(RlxFamilyTest, FindRequestCarriesSelectionRecords) {
    SUSTISELTRAN tran = nullptr;
    ASSERT_EQ(SustiOpenSelectionTran(session_, &tran, "SUSF", "SUSF", 1, nullptr), 0);
    int size = SustiGetSelRecSize(tran);
    EXPECT_EQ(size, 41);   // the map ends with FPROCESS_CENTURY at 39, 2 characters
    ASSERT_EQ(SustiSetSelectionField(tran, "STATUS", "HOLD", 0, nullptr), 0);
    EXPECT_NE(SustiSetSelectionField(tran, "STATUS", "TOOLONG", 0, nullptr), 0);
    EXPECT_NE(SustiSetSelectionField(tran, "STATUS", "X", 1, nullptr), 0);   // one record only
    // Growing the transaction to two records makes index 1 valid, which was refused just above.
    ASSERT_EQ(SustiReallocTran(session_, &tran, 2, nullptr), 0);
    ASSERT_EQ(SustiSetSelectionField(tran, "STATUS", "SAVED", 1, nullptr), 0);
    char* block = SustiCopySelTranToBuffer(tran);
    ASSERT_NE(block, nullptr);
    // Two records of 41 characters make 82. The length shows that they are blank-padded and joined
    // without a NUL between them.
    EXPECT_EQ(std::string(block).size(), 2u * static_cast<size_t>(size));
    std::string selections(block);
    // The block belongs to the caller and is released with free, so its text is copied first.
    std::free(block);

    SUSTIVIEW view = SustiCreateTableViewSub1(session_, "SUSF", 0, nullptr, nullptr);
    SustiOpenTableViewSub1(view, session_, nullptr);
    std::string find = ListingRequest("2", "01", 5);
    // Offset 18 is where the header keeps its "00", after the flag, type, code, two blanks and
    // twelve zeros. The selections go in at 58, straight after the header, as no key is given.
    find.replace(18, 2, "02");   // two selection records follow the header
    find += selections;
    ASSERT_EQ(SustiAllocDocSelStr(view, find.c_str(), nullptr, nullptr), 0);
    EXPECT_STREQ(SustiGetDocSelStr(view), find.c_str());
    EXPECT_EQ(SustiExecute(view, find.c_str(), nullptr), 0);
    // A document has one STATUS and the records ask for HOLD and SAVED, so two hits mean that a
    // match with either record is enough.
    EXPECT_EQ(RecordNumbers(view), (std::vector<std::string>{"00000001", "00000003"}));

    SustiClearTranBuffer(tran);
    block = SustiCopySelTranToBuffer(tran);
    // Clearing blanks the fields but keeps both records, so the block is still 82 characters long.
    EXPECT_EQ(std::string(block), std::string(2u * static_cast<size_t>(size), ' '));
    std::free(block);
    SustiCloseSelectionTran(session_, &tran);
    EXPECT_EQ(tran, nullptr);
    SustiFreeTableView(&view, nullptr);
}

// A handle opened on a closed session is refused, and nothing of it is left behind.
TEST_F(RlxFamilyTest, HandlesOnAClosedSessionAreRefused) {
    // Keeps the old handle value, since the close call is given the address of session_ itself.
    QUORSESSION closed = session_;
    ASSERT_EQ(RlxCloseQUORSession(rlx_, &session_, nullptr), 0);
    DBTIHANDLE dbti = nullptr;
    TTIHANDLE tti = nullptr;
    FETIHANDLE fe = nullptr;
    EXPECT_EQ(WftiCreateInstance(closed, nullptr), nullptr);
    EXPECT_NE(DbtiOpenDatabaseLookup(&dbti, closed, nullptr), 0);
    EXPECT_NE(TtiOpenTextLookup(&tti, closed, nullptr), 0);
    EXPECT_NE(FetiOpenFrontendInterface(&fe, closed, nullptr), 0);
    // The handles started as null and must still be null, so a refused open hands out nothing that
    // would need closing.
    EXPECT_EQ(dbti, nullptr);
    EXPECT_EQ(tti, nullptr);
    EXPECT_EQ(fe, nullptr);
}

// Key 2 of a workflow request is 4 bytes: a short text, or an integer's bytes, never read past.
TEST_F(RlxFamilyTest, WorkflowKeyTwoIsReadAsFourBytesAtMost) {
    WFTIINSTANCE wf = WftiCreateInstance(session_, nullptr);
    WftiSetHeaderField(wf, "WFTI_SUB_FUNC_CD", "02", nullptr);
    // Four bytes of 0x41 read as "AAAA" in either byte order. Taken as a C string, the key would
    // run on past the variable.
    int moduleInteger = 0x41414141;   // no NUL among its bytes
    ASSERT_EQ(WftiGetWFData(wf, 27, 0, "3", "SUSF", &moduleInteger, nullptr), 0);
    EXPECT_EQ(WftiGetNumRecs(wf, nullptr), 0);   // rows of key 2 "AAAA": none
    // All four bytes are now NUL, so the same variable is an empty key.
    moduleInteger = 0;
    ASSERT_EQ(WftiGetWFData(wf, 27, 0, "3", "SUSF", &moduleInteger, nullptr), 0);
    EXPECT_EQ(WftiGetNumRecs(wf, nullptr), 2);   // an empty key matches every key

    // A delete of marked rows leaves the host's message with the instance.
    WftiCreateInfo(wf, "DBCT_1", 1, nullptr);
    WftiSetHeaderField(wf, "WFTI_SUB_FUNC_CD", "12", nullptr);
    CatchingRecord caller;
    // The call's own return value is dropped here; Run reports whether the error reached the
    // record passed in.
    EXPECT_NE(caller.Run([&](ElogRecord* r) { WftiGetWFData(wf, 27, 0, "3", "SUSF", "", r); }), 0);
    EXPECT_STREQ(caller.rec.text, "workflow function 12 of data code 27 is not available on this host");
    // The failure is told twice: lower-case text in the caller's record, and an upper-case message
    // that stays with the instance.
    ASSERT_EQ(WftiGetNumMessages(wf, nullptr), 1);
    char text[RLX_MESSAGE_TEXT_SIZE];
    ASSERT_EQ(WftiGetNthMessageText(wf, 0, text, nullptr), 0);
    EXPECT_STREQ(text, "FUNCTION 12 OF WORKFLOW DATA 27 IS NOT AVAILABLE ON THIS HOST");
    WftiTerminateInstance(&wf);
}

// Listing codes that would act on the listed entries are refused with a global message; the
// page stays as it was.
TEST_F(RlxFamilyTest, ListingActionsAreRefusedWithAMessage) {
    SUSTIVIEW view = SustiCreateTableViewSub1(session_, "SUSF", 0, nullptr, nullptr);
    std::string first = ListingRequest("4", "01", 2);
    ASSERT_EQ(SustiExecute(view, first.c_str(), nullptr), 0);
    SUSTIHANDLE records = SustiGetSustiHandle(view);
    // Kept for the end of the test, where the next page must report these as the flags of the page
    // before it.
    int flagsBefore = SustiGetReturnFlags(records);
    for (const char* code : {"05", "12", "16", "99"}) {
        std::string action = ListingRequest("3", code, 2, std::string(34, ' '));
        EXPECT_EQ(SustiExecute(view, action.c_str(), nullptr), LISTING_ACTION_REFUSED) << code;
        // The count stays at 1 through all four refusals, so the message of the previous one is
        // replaced and not added to. That is why the text read after the loop names code 99, the
        // last one.
        EXPECT_EQ(SustiGetGlobalErrorCount(records), 1) << code;
        EXPECT_EQ(RecordNumbers(view), (std::vector<std::string>{"00000001", "00000002"})) << code;
    }
    char text[RLX_MESSAGE_TEXT_SIZE];
    ASSERT_EQ(SustiGetGlobalMessageData(records, "MESSTEXT", text, 0, nullptr), 0);
    EXPECT_STREQ(text, "ACTION 99 IS NOT AVAILABLE ON THIS HOST; NOTHING WAS CHANGED");

    std::string more = ListingRequest("3", "04", 2);
    // The refused actions did not move the listing: the next page still follows the first one and
    // reaches the end.
    ASSERT_EQ(SustiExecute(view, more.c_str(), nullptr), 0);
    EXPECT_EQ(SustiGetSaveFlags(records), flagsBefore);   // the flags of the page before this execute
    EXPECT_NE(SustiGetReturnFlags(records) & LISTING_FLAG_NO_MORE, 0);
    SustiFreeTableView(&view, nullptr);
}

// A transaction listing over a module's map: key and selection formats and lengths, a scan by
// key with a selection, and the leaf request for one transaction.
TEST_F(RlxFamilyTest, TransactionListingFollowsTheModulesMap) {
    STIVIEW view = StiCreateTableViewSub1(session_, "TRNS", 0, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    // The map has three elements. The first two become the key and the third is left as the
    // selection; asking for four is refused and leaves the two in place.
    ASSERT_EQ(StiSetNumKeysInMap(view, 2), 0);
    EXPECT_NE(StiSetNumKeysInMap(view, 4), 0);
    EXPECT_EQ(StiGetNumKeysInMap(view), 2);
    EXPECT_EQ(StiGetNumMapElts(view), 3);
    EXPECT_STREQ(StiGetNthFieldName(view, 1, nullptr), "XKM_TRANS_SYSTEM_ID");
    // Numbers start at 0, so 3 is one past the end.
    EXPECT_EQ(StiGetNthFieldName(view, 3, nullptr), nullptr);
    char format[512];
    ASSERT_EQ(StiGetSendRecvTranKeyFormatStr(view, format, nullptr), 0);
    // The commas separate the parts in the format but are not counted in the lengths: 4 + 12 = 16
    // for the key. The selection has 2 characters plus a 1-character flag, which makes 3.
    EXPECT_STREQ(format, "%-4.4s,%-12.12s");
    ASSERT_EQ(StiGetSendRecvTranSelFormatStr(view, format, nullptr), 0);
    EXPECT_STREQ(format, "%-2.2s,%1.1s");
    int keyLength = 0, selLength = 0;
    ASSERT_EQ(StiGetMapSendRecvTranKeyLen(view, &keyLength, nullptr), 0);
    ASSERT_EQ(StiGetMapSendRecvTranSelLen(view, &selLength, nullptr), 0);
    EXPECT_EQ(keyLength, 16);
    EXPECT_EQ(selLength, 3);

    // Collects the listed ids in order and checks that the host's record count agrees with the
    // records actually walked.
    auto systemIds = [&] {
        std::vector<std::string> ids;
        char buffer[RLX_FIELD_BUFFER_SIZE];
        STIHANDLE records = StiGetStiHandle(view);
        for (STIREC r = StiGetFirstRec(records); r; r = StiGetNextRec(r))
            if (StiGetRecordField(r, "XKM_TRANS_SYSTEM_ID", buffer, nullptr) == 0) ids.push_back(buffer);
        EXPECT_EQ(StiGetNumRecs(records), static_cast<int>(ids.size()));
        return ids;
    };
    EXPECT_EQ(StiExecute(view, ListingRequest("4", "01", 10).c_str(), nullptr), 0);
    EXPECT_EQ(systemIds(), (std::vector<std::string>{"000000000003", "000000000001", "000000000002"}));   // PAYM < VEND
    // Scan from key "VEND" with the selection STATE = "CA".
    std::string scan = ListingRequest("1", "02", 10) + "VEND            " + "CAY";
    EXPECT_EQ(StiExecute(view, scan.c_str(), nullptr), 0);
    EXPECT_EQ(systemIds(), (std::vector<std::string>{"000000000001"}));
    // In the leaf request a blank separates the two key parts, and a line of name and value
    // follows. The answer is the one transaction named.
    std::string leaf = ListingRequest("3", "23", 10) + "VEND 000000000002" + "STORE=S1\n";
    EXPECT_EQ(StiExecute(view, leaf.c_str(), nullptr), 0);
    EXPECT_EQ(systemIds(), (std::vector<std::string>{"000000000002"}));
    EXPECT_EQ(StiExecute(view, ListingRequest("3", "05", 10).c_str(), nullptr), LISTING_ACTION_REFUSED);

    ASSERT_EQ(StiAllocTranSelStr(view, scan.c_str(), nullptr, nullptr), 0);
    EXPECT_STREQ(StiGetTranSelStr(view), scan.c_str());
    StiFreeTranSelStr(view);
    // Once freed, the text reads as null, while the view itself goes on until the next call.
    EXPECT_EQ(StiGetTranSelStr(view), nullptr);
    StiFreeTableView(&view, nullptr);
    CatchingRecord caller;
    // An unknown module is reported through the error record, with its name in the text.
    EXPECT_NE(caller.Run([&](ElogRecord* r) { StiCreateTableViewSub1(session_, "SUSE", 0, nullptr, r); }), 0);
    EXPECT_STREQ(caller.rec.text, "transaction-listing module SUSE is not known to the host");
}

TEST_F(RlxFamilyTest, FreeFormHeaderByNumberAndFromTableData) {
    FFTIVIEW view = FftiCreateInstance(session_, "NOTE", nullptr);
    ASSERT_NE(view, nullptr);
    // Header fields are numbered from 1, unlike the map elements of a listing; number 1 is
    // NOTE_KEY, as the read by name shows.
    ASSERT_EQ(FftiSetNthHeaderDataField(view, 1, "K1", nullptr), 0);
    char buffer[RLX_FIELD_BUFFER_SIZE];
    ASSERT_EQ(FftiGetHeaderDataField(view, "NOTE_KEY", buffer, nullptr), 0);
    EXPECT_STREQ(buffer, "K1");
    EXPECT_NE(FftiSetNthHeaderDataField(view, 2, "X", nullptr), 0);
    // The table data has one name and value per line. The STORE line does not make the call fail,
    // and NOTE_KEY is taken over.
    ASSERT_EQ(FftiPopulateFFormData(view, "STORE=S1\nNOTE_KEY=K2\n", nullptr), 0);
    ASSERT_EQ(FftiGetNthHeaderDataField(view, 1, buffer, nullptr), 0);
    EXPECT_STREQ(buffer, "K2");
    // A value too long for the field fails the call, and the read after it shows that the earlier
    // K2 is still there.
    EXPECT_NE(FftiPopulateFFormData(view, "NOTE_KEY=ELEVEN CHARS\n", nullptr), 0);
    FftiGetNthHeaderDataField(view, 1, buffer, nullptr);
    EXPECT_STREQ(buffer, "K2");
    FftiTerminateInstance(&view);
}

// The calls added for the desktop refuse null handles and buffers through their failure values.
TEST_F(RlxFamilyTest, NewCallsRefuseNullHandlesAndBuffers) {
    char buffer[RLX_FIELD_BUFFER_SIZE];
    int length = 0;
    EXPECT_NE(GtiInitTableView(nullptr, 4, "ITEM", nullptr), 0);
    EXPECT_EQ(GtiGetNumFields(nullptr), 0);
    EXPECT_EQ(GtiGetNthFieldName(nullptr, 0, nullptr), nullptr);
    EXPECT_NE(GtiGetNthField(nullptr, 0, buffer, nullptr), 0);
    EXPECT_EQ(GtiExtractTableData(nullptr, nullptr), nullptr);
    EXPECT_NE(GtiPopulateTableData(nullptr, "A=B\n", nullptr), 0);
    EXPECT_EQ(DtiCreateDocHandle(nullptr, nullptr), nullptr);
    EXPECT_EQ(DtiCreateNewBatchDocument(nullptr, session_, nullptr), nullptr);
    EXPECT_NE(DtiCopyDocument(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_NE(DtiExecute(nullptr, nullptr), 0);
    EXPECT_NE(DtiInsertAfterLine(nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_NE(DtiCopyLine(nullptr, nullptr, nullptr), 0);
    EXPECT_NE(DtiGetDOCDLineNum(nullptr, buffer), 0);
    EXPECT_EQ(DtiGetNthLineFieldName(nullptr, 0, nullptr), nullptr);
    EXPECT_NE(DtiSetLineData(nullptr, "x", nullptr), 0);
    EXPECT_NE(FftiSetNthHeaderDataField(nullptr, 1, "x", nullptr), 0);
    EXPECT_NE(FftiPopulateFFormData(nullptr, "", nullptr), 0);
    EXPECT_EQ(SustiGetSaveFlags(nullptr), 0);
    EXPECT_NE(StiSetNumKeysInMap(nullptr, 1), 0);
    EXPECT_EQ(StiGetNthFieldName(nullptr, 0, nullptr), nullptr);
    EXPECT_NE(StiGetSendRecvTranKeyFormatStr(nullptr, buffer, nullptr), 0);
    EXPECT_NE(StiGetMapSendRecvTranKeyLen(nullptr, &length, nullptr), 0);
    EXPECT_NE(StiGetRecordField(nullptr, "X", buffer, nullptr), 0);
    // A live view this time, so the refusals below can come from nothing but the null output
    // pointers.
    STIVIEW view = StiCreateTableViewSub1(session_, "TRNS", 0, nullptr, nullptr);
    EXPECT_NE(StiGetMapSendRecvTranSelLen(view, nullptr, nullptr), 0);
    EXPECT_NE(StiGetSendRecvTranSelFormatStr(view, nullptr, nullptr), 0);
    StiFreeTableView(&view, nullptr);
}
