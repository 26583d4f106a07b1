// Table views: creating, opening and reading a view, the results of executing actions (72, 110,
// other), stored lines, messages read page by page, and bad input taking the error path.
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/rlx/tests/host_fixture.h"

namespace {

std::string Header(GTIVIEW view, const char* field) {
    char buffer[RLX_FIELD_BUFFER_SIZE];
    return GtiGetHeaderField(view, field, buffer, nullptr) == 0 ? buffer : "<error>";
}

std::string LineField(GTIVIEW view, const char* field, int line) {
    char buffer[RLX_FIELD_BUFFER_SIZE];
    return GtiGetLineField(view, field, line, buffer, nullptr) == 0 ? buffer : "<error>";
}

}  // namespace

class RlxGtiTest : public RlxHostTest {
protected:
    void SetUp() override {
        RlxHostTest::SetUp();
        session_ = OpenSession();
        view_ = GtiCreateTableView(session_, "VEND", 0, "A", 1000, nullptr);
        ASSERT_NE(view_, nullptr);
        ASSERT_EQ(GtiOpenTableView(view_, session_, nullptr), 0);
    }
    void TearDown() override {
        if (view_) GtiCloseTableView(&view_, nullptr);
        RlxHostTest::TearDown();
    }
    int Execute(int action, GTIVIEW* result) {
        GtiSetActionRequest(view_, action);
        return GtiExecute(view_, view_, result, nullptr);
    }
    QUORSESSION session_ = nullptr;
    GTIVIEW view_ = nullptr;
};

TEST_F(RlxGtiTest, OpenedViewShowsHeaderAndLinesOfItsKey) {
    EXPECT_STREQ(GtiGetTableName(view_), "VEND");
    EXPECT_EQ(GtiGetQUORSession(view_), session_);
    EXPECT_EQ(GtiGetActionRequest(view_), 1000);
    EXPECT_EQ(Header(view_, "NAME"), "ACME");
    EXPECT_EQ(Header(view_, "VEND_ID"), "");
    EXPECT_EQ(LineField(view_, "ITEM", 1), "BOLTS");
    EXPECT_EQ(LineField(view_, "QTY", 2), "20");
    EXPECT_EQ(LineField(view_, "ITEM", 3), "<error>");   // key "A" holds two lines
    EXPECT_EQ(GtiGetFieldLen(view_, "NAME"), 30);
    EXPECT_EQ(GtiGetFieldLen(view_, "NOSUCH"), 0);

    ASSERT_EQ(GtiSetHeaderField(view_, "VEND_ID", "V100", nullptr), 0);
    EXPECT_EQ(Header(view_, "VEND_ID"), "V100");
    ASSERT_EQ(GtiSetLineField(view_, "ITEM", 2, "WASHERS", nullptr), 0);
    EXPECT_EQ(LineField(view_, "ITEM", 2), "WASHERS");
    EXPECT_EQ(GtiGetLineChangeStatus(view_, 1), 'C');
    EXPECT_EQ(GtiGetLineChangeStatus(view_, 0), 'U');
}

TEST_F(RlxGtiTest, LineCountPadsTheViewWithBlankLines) {
    GTIVIEW view = GtiCreateTableView(session_, "VEND", 5, "", 1000, nullptr);
    ASSERT_EQ(GtiOpenTableView(view, session_, nullptr), 0);
    EXPECT_EQ(LineField(view, "ITEM", 3), "SCREWS");
    EXPECT_EQ(LineField(view, "ITEM", 5), "");
    EXPECT_EQ(LineField(view, "ITEM", 6), "<error>");
    GtiCloseTableView(&view, nullptr);
}

TEST_F(RlxGtiTest, ExecuteAnswersNewViewShownViewOrRefresh) {
    GtiSetHeaderField(view_, "VEND_ID", "V7", nullptr);
    GTIVIEW result = nullptr;

    EXPECT_EQ(Execute(1004, &result), 72);
    ASSERT_NE(result, nullptr);
    EXPECT_NE(result, view_);
    EXPECT_STREQ(GtiGetTableName(result), "VLIST");
    EXPECT_EQ(Header(result, "VEND_ID"), "V7");   // header fields of the same name go along
    EXPECT_EQ(LineField(result, "ITEM", 1), "LISTED");
    EXPECT_EQ(LineField(result, "ITEM", 4), "");   // the table's screen has four lines
    EXPECT_EQ(LineField(result, "ITEM", 5), "<error>");
    EXPECT_EQ(GtiCloseTableView(&result, nullptr), 0);

    GTIVIEW other = GtiCreateTableView(session_, "VEND", 0, "B", 1000, nullptr);
    GtiSetActionRequest(view_, 1005);
    EXPECT_EQ(GtiExecute(view_, other, &result, nullptr), 110);
    EXPECT_EQ(result, other);
    EXPECT_EQ(LineField(other, "ITEM", 1), "SCREWS");
    GtiCloseTableView(&other, nullptr);

    result = nullptr;
    GtiSetLineField(view_, "ITEM", 1, "CHANGED", nullptr);
    EXPECT_EQ(Execute(1001, &result), 0);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(LineField(view_, "ITEM", 1), "BOLTS");   // refreshed from the host

    GtiSetNthField(view_, 1, "VLIST", nullptr);
    EXPECT_EQ(Execute(1008, &result), 72);   // GoTo the table named in field 1
    EXPECT_STREQ(GtiGetTableName(result), "VLIST");
    GtiCloseTableView(&result, nullptr);
    result = nullptr;
    for (const char* named : {"vend    ", "        "}) {   // the view's own table or none: a refresh
        GtiSetNthField(view_, 1, named, nullptr);
        EXPECT_EQ(Execute(1008, &result), 0) << '"' << named << '"';
        EXPECT_EQ(result, nullptr);
    }

    rlx::ScriptResult("GtiExecute", 42);
    EXPECT_EQ(Execute(1001, &result), 42);
}

// A storing action as the grid sends it: the selected lines written, every other line blanked.
TEST_F(RlxGtiTest, StoringActionKeepsChangedLines) {
    GTIVIEW result = nullptr;
    GtiSetActionRequest(view_, 1011);
    ASSERT_EQ(GtiSetLineSelectStatus(view_, 0, 'S'), 0);
    ASSERT_EQ(GtiSetLineField(view_, "QTY", 1, "99", nullptr), 0);
    ASSERT_EQ(GtiSetLineField(view_, "ITEM", 2, " ", nullptr), 0);   // the unselected line, blanked
    ASSERT_EQ(GtiSetLineField(view_, "QTY", 2, " ", nullptr), 0);
    EXPECT_EQ(GtiExecute(view_, view_, &result, nullptr), 36);
    EXPECT_EQ(GtiGetLineChangeStatus(view_, 0), 'U');
    GTIVIEW again = GtiCreateTableView(session_, "VEND", 0, "A", 1000, nullptr);
    ASSERT_EQ(GtiOpenTableView(again, session_, nullptr), 0);
    EXPECT_EQ(LineField(again, "QTY", 1), "99");
    EXPECT_EQ(LineField(again, "ITEM", 2), "NUTS");   // the blanked line was no line: the row is kept
    EXPECT_EQ(LineField(again, "QTY", 2), "20");
    GtiCloseTableView(&again, nullptr);

    // A new line stored under a blank-padded key is found again under the key itself; the
    // untouched padding line after it is no line.
    GTIVIEW padded = GtiCreateTableView(session_, "VEND", 3, "  B ", 1011, nullptr);
    ASSERT_EQ(GtiOpenTableView(padded, session_, nullptr), 0);
    ASSERT_EQ(GtiSetLineField(padded, "ITEM", 2, "WASHERS", nullptr), 0);
    ASSERT_EQ(GtiSetLineSelectStatus(padded, 1, 'S'), 0);
    ASSERT_EQ(GtiSetLineSelectStatus(padded, 2, 'S'), 0);
    EXPECT_EQ(GtiExecute(padded, padded, &result, nullptr), 36);
    GtiCloseTableView(&padded, nullptr);
    again = GtiCreateTableView(session_, "VEND", 0, "B", 1000, nullptr);
    ASSERT_EQ(GtiOpenTableView(again, session_, nullptr), 0);
    EXPECT_EQ(LineField(again, "ITEM", 2), "WASHERS");
    EXPECT_EQ(LineField(again, "ITEM", 3), "<error>");   // no blank row was added
    GtiCloseTableView(&again, nullptr);
}

TEST_F(RlxGtiTest, MessagesArePagedThroughErrorLine) {
    GTIVIEW result = nullptr;
    ASSERT_EQ(Execute(1001, &result), 0);
    int count = 0;
    ASSERT_EQ(GtiGetNumErrors(view_, &count), 0);
    EXPECT_EQ(count, 3);
    char line[40];
    ASSERT_EQ(GtiGetLineField(view_, "ERROR_LINE", 1, line, nullptr), 0);
    EXPECT_STREQ(line, "01-G0001 VENDOR NOT FOUND");
    ASSERT_EQ(GtiGetLineField(view_, "ERROR_LINE", 2, line, nullptr), 0);
    EXPECT_STREQ(line, "02-G0002 QUANTITY MISSING");
    EXPECT_NE(GtiGetLineField(view_, "ERROR_LINE", 3, line, nullptr), 0);   // the page has two lines

    EXPECT_EQ(Execute(1003, nullptr), 0);   // next page of messages
    GtiGetNumErrors(view_, &count);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(GtiGetLineField(view_, "ERROR_LINE", 1, line, nullptr), 0);
    EXPECT_STREQ(line, "01-G0003 LINE REJECTED");
    EXPECT_NE(GtiGetLineField(view_, "ERROR_LINE", 2, line, nullptr), 0);
}

// A host message of multibyte text: the error line keeps 30 of its characters and the 40-byte
// buffer ends on a whole one, never on the first byte of a character.
TEST_F(RlxGtiTest, ErrorLineOfMultibyteTextEndsOnACharacter) {
    std::string text = "a";
    for (int i = 0; i < 40; ++i) text += "\xC3\x9C";  // Ü
    rlx::RunHostScript("UPDATE host_messages SET message_text = '" + text + "' WHERE message_code = 'G0002'");
    ASSERT_EQ(Execute(1001, nullptr), 0);
    char line[40];
    ASSERT_EQ(GtiGetLineField(view_, "ERROR_LINE", 2, line, nullptr), 0);
    EXPECT_EQ(std::string(line), "02-G0002 " + text.substr(0, 29));  // 14 whole Ü; a 15th needs byte 40
}

// Values handed to a caller's buffer end on a whole character where the buffer ends inside one.
TEST(RlxCopyOut, EndsOnAWholeCharacter) {
    const std::string clef = "\xF0\x9D\x84\x9E";  // a 4-byte character
    struct Case {
        std::string text;
        size_t size;
        std::string expected;
    } cases[] = {
        {"ab" + clef, 6, "ab"},             // the character runs over the last byte
        {"ab" + clef, 7, "ab" + clef},      // exactly fits with its terminator
        {"abc" + clef, 6, "abc"},           // would end after its first byte
        {"\xC3\xA4\xC3\xB6", 4, "\xC3\xA4"},  // äö: the second straddles the end
        {"plain", 3, "pl"},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(c.size, 'x');
        rlx::CopyOut(buffer.data(), buffer.size(), c.text);
        EXPECT_EQ(std::string(buffer.data()), c.expected) << c.text << " in " << c.size;
    }
}

TEST_F(RlxGtiTest, SelectStatusByIndexFromZero) {
    EXPECT_EQ(GtiGetLineSelectStatus(view_, 0), 'U');
    ASSERT_EQ(GtiSetLineSelectStatus(view_, 1, 'S'), 0);
    EXPECT_EQ(GtiGetLineSelectStatus(view_, 1), 'S');
    EXPECT_EQ(GtiGetNumSelectedLines(view_), 1);
    EXPECT_EQ(GtiSetLineSelectStatus(view_, 0, 'X'), 1);
    EXPECT_EQ(GtiSetLineSelectStatus(view_, 2, 'S'), 1);
}

TEST_F(RlxGtiTest, JumpFillsTheTargetView) {
    GtiSetHeaderField(view_, "VEND_ID", "V9", nullptr);
    GTIVIEW target = GtiCreateTableView(session_, "VLIST", 0, "", 1000, nullptr);
    GTIVIEW result = nullptr;
    ASSERT_EQ(GtiSetActionMap(view_, TableDefActionMap), 0);
    EXPECT_EQ(GtiJump(view_, target, &result, nullptr), 72);
    EXPECT_EQ(result, target);
    EXPECT_EQ(Header(target, "VEND_ID"), "V9");
    EXPECT_EQ(GtiIsValidAction(view_, 1004), 1);
    EXPECT_EQ(GtiIsValidAction(view_, 4864), 0);
    GtiCloseTableView(&target, nullptr);
}

TEST_F(RlxGtiTest, HelpTableShowsTheTopicText) {
    GTIVIEW help = GtiCreateTableView(session_, "HELP", 0, "A B CD E SCREENS VEND", 1004, nullptr);
    ASSERT_EQ(GtiOpenTableView(help, session_, nullptr), 0);
    EXPECT_EQ(LineField(help, "HELP_TEXT", 1), "The vendor screen.");
    EXPECT_EQ(LineField(help, "HELP_TEXT", 2), "Enter a vendor id.");
    GtiCloseTableView(&help, nullptr);
}

TEST_F(RlxGtiTest, BadInputTakesTheErrorPath) {
    GTIVIEW closed = GtiCreateTableView(session_, "VEND", 0, "", 1000, nullptr);
    GTIVIEW stale = closed;
    GtiCloseTableView(&closed, nullptr);
    std::string longValue(31, 'X');
    char buffer[RLX_FIELD_BUFFER_SIZE];
    struct Case {
        const char* what;
        std::function<void(ElogRecord*)> call;
        const char* message;
    } cases[] = {
        {"unknown table", [&](ElogRecord* r) { GtiCreateTableView(session_, "NOSUCH", 0, "", 1000, r); },
         "table NOSUCH is not known to the host"},
        {"unknown header field", [&](ElogRecord* r) { GtiGetHeaderField(view_, "QTY", buffer, r); },
         "field QTY is not a header field of table VEND"},
        {"line 0", [&](ElogRecord* r) { GtiGetLineField(view_, "ITEM", 0, buffer, r); }, "line 0 does not exist in table VEND"},
        {"line past the end", [&](ElogRecord* r) { GtiSetLineField(view_, "ITEM", 99, "X", r); },
         "line 99 does not exist in table VEND"},
        {"oversized value", [&](ElogRecord* r) { GtiSetHeaderField(view_, "NAME", longValue.c_str(), r); },
         "a value of 31 characters is too long for field NAME (30)"},
        {"closed view", [&](ElogRecord* r) { GtiSetHeaderField(stale, "NAME", "X", r); }, "invalid or closed table view"},
        {"null view", [&](ElogRecord* r) { GtiExecute(nullptr, nullptr, nullptr, r); }, "invalid or closed table view"},
        {"negative line count", [&](ElogRecord* r) { GtiCreateTableView(session_, "VEND", -1, "", 1000, r); },
         "a table view cannot hold -1 lines"},
    };
    for (const Case& c : cases) {
        CatchingRecord caller;
        EXPECT_NE(caller.Run(c.call), 0) << c.what;
        EXPECT_STREQ(caller.rec.text, c.message) << c.what;
        c.call(nullptr);   // without a record the call only returns its failure
    }
    EXPECT_EQ(Header(view_, "NAME"), "ACME");   // nothing was changed by the failures
}

// Field widths count characters: a 30-wide field takes 30 accented or Cyrillic letters (60 bytes)
// and gives them back whole; one more character is refused, counted in characters.
TEST_F(RlxGtiTest, FieldWidthsCountCharactersNotBytes) {
    std::string accented, cyrillic;
    for (int i = 0; i < 30; ++i) accented += "\xC3\xA9", cyrillic += "\xD0\x96";
    for (const std::string& full : {accented, cyrillic}) {
        ASSERT_EQ(GtiSetHeaderField(view_, "NAME", full.c_str(), nullptr), 0);
        EXPECT_EQ(Header(view_, "NAME"), full);
        ASSERT_EQ(GtiSetLineField(view_, "ITEM", 1, full.substr(0, 2 * 10).c_str(), nullptr), 0);
        EXPECT_EQ(LineField(view_, "ITEM", 1), full.substr(0, 2 * 10));
    }
    CatchingRecord caller;
    std::string over = accented + "\xC3\xA9";
    EXPECT_NE(caller.Run([&](ElogRecord* r) { GtiSetHeaderField(view_, "NAME", over.c_str(), r); }), 0);
    EXPECT_STREQ(caller.rec.text, "a value of 31 characters is too long for field NAME (30)");
}

// A table whose header names its key fields: the key typed into the header chooses the rows, and
// a store writes only the selected line, under that key, while the grid blanks the rest.
TEST_F(RlxGtiTest, KeyedTableReadsAndStoresByTheHeaderKey) {
    GTIVIEW stock = GtiCreateTableView(session_, "STOCK", 0, nullptr, 1000, nullptr);   // opened by name
    ASSERT_EQ(GtiOpenTableView(stock, session_, nullptr), 0);
    EXPECT_EQ(LineField(stock, "ITEM", 1), "");   // no key yet: no other key's rows stand in for it
    ASSERT_EQ(GtiSetHeaderField(stock, "STORE", "S1", nullptr), 0);
    GTIVIEW result = nullptr;
    GtiSetActionRequest(stock, 1001);
    ASSERT_EQ(GtiExecute(stock, stock, &result, nullptr), 0);
    EXPECT_EQ(LineField(stock, "ITEM", 1), "PAPER");
    EXPECT_EQ(LineField(stock, "ITEM", 2), "TONER");
    EXPECT_EQ(LineField(stock, "ITEM", 3), "");   // S10 is another store, not a longer key of S1

    ASSERT_EQ(GtiInitTableView(stock, 10, "ITEM", nullptr), 0);   // the grid has ten rows
    EXPECT_EQ(LineField(stock, "ITEM", 10), "");
    GtiSetActionRequest(stock, 1011);
    ASSERT_EQ(GtiSetLineSelectStatus(stock, 0, 'S'), 0);
    ASSERT_EQ(GtiSetLineSelectStatus(stock, 2, 'S'), 0);
    ASSERT_EQ(GtiSetLineField(stock, "PRICE", 1, "5.00", nullptr), 0);
    ASSERT_EQ(GtiSetLineField(stock, "ITEM", 3, "DESK", nullptr), 0);   // a new line
    ASSERT_EQ(GtiSetLineField(stock, "PRICE", 3, "120.00", nullptr), 0);
    for (int line = 1; line <= 10; ++line) {
        if (line == 1 || line == 3) continue;
        for (const char* field : {"ITEM", "PRICE"}) ASSERT_EQ(GtiSetLineField(stock, field, line, " ", nullptr), 0);
    }
    ASSERT_EQ(GtiExecute(stock, stock, &result, nullptr), 0);
    GtiCloseTableView(&stock, nullptr);

    GTIVIEW again = GtiCreateTableView(session_, "STOCK", 0, "S1", 1000, nullptr);
    ASSERT_EQ(GtiOpenTableView(again, session_, nullptr), 0);
    EXPECT_EQ(Header(again, "STORE"), "S1");   // a key text given at creation fills the key field
    EXPECT_EQ(LineField(again, "PRICE", 1), "5.00");
    EXPECT_EQ(LineField(again, "ITEM", 2), "TONER");
    EXPECT_EQ(LineField(again, "PRICE", 2), "61.00");
    EXPECT_EQ(LineField(again, "ITEM", 3), "DESK");
    EXPECT_EQ(LineField(again, "ITEM", 4), "");   // padding, not a stored row of blanks
    GtiCloseTableView(&again, nullptr);
    GTIVIEW other = GtiCreateTableView(session_, "STOCK", 0, "S10", 1000, nullptr);
    ASSERT_EQ(GtiOpenTableView(other, session_, nullptr), 0);
    EXPECT_EQ(LineField(other, "ITEM", 1), "CHAIR");
    EXPECT_EQ(LineField(other, "ITEM", 2), "");
    GtiCloseTableView(&other, nullptr);

    // New lines need the whole key (four rows are stored, line 5 is padding; 1012 has no checks).
    GTIVIEW blank = GtiCreateTableView(session_, "STOCK", 5, "", 1012, nullptr);
    ASSERT_EQ(GtiOpenTableView(blank, session_, nullptr), 0);
    ASSERT_EQ(GtiSetLineField(blank, "ITEM", 5, "LAMP", nullptr), 0);
    CatchingRecord caller;
    EXPECT_NE(caller.Run([&](ElogRecord* r) { GtiExecute(blank, blank, &result, r); }), 0);
    EXPECT_STREQ(caller.rec.text, "the key of table STOCK must be complete before new lines are stored");
    GtiCloseTableView(&blank, nullptr);
}

TEST_F(RlxGtiTest, FieldWalkAndDataTextCarryTheHeader) {
    GTIVIEW stock = GtiCreateTableView(session_, "STOCK", 0, "S1", 1000, nullptr);
    ASSERT_EQ(GtiOpenTableView(stock, session_, nullptr), 0);
    GtiSetHeaderField(stock, "CITY", "LYON", nullptr);
    ASSERT_EQ(GtiGetNumFields(stock), 4);
    std::vector<std::string> names;
    for (int i = 0; i < GtiGetNumFields(stock); ++i) names.push_back(GtiGetNthFieldName(stock, i, nullptr));
    EXPECT_EQ(names, (std::vector<std::string>{"STORE", "CITY", "ITEM", "PRICE"}));
    EXPECT_EQ(GtiGetNthFieldName(stock, 4, nullptr), nullptr);
    char buffer[RLX_FIELD_BUFFER_SIZE];
    ASSERT_EQ(GtiGetNthField(stock, 0, buffer, nullptr), 0);
    EXPECT_STREQ(buffer, "S1");
    ASSERT_EQ(GtiGetNthField(stock, 2, buffer, nullptr), 0);
    EXPECT_STREQ(buffer, "PAPER");
    EXPECT_EQ(GtiIsFieldProtected(stock, "STORE"), 1);
    EXPECT_EQ(GtiIsFieldProtected(stock, "CITY"), 0);

    char* data = GtiExtractTableData(stock, nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data, "STORE=S1\nCITY=LYON\n");
    GTIVIEW copy = GtiCreateTableView(session_, "STOCK", 0, nullptr, 1000, nullptr);
    ASSERT_EQ(GtiPopulateTableData(copy, data, nullptr), 0);
    std::free(data);
    EXPECT_EQ(Header(copy, "STORE"), "S1");
    EXPECT_EQ(Header(copy, "CITY"), "LYON");
    ASSERT_EQ(GtiOpenTableView(copy, session_, nullptr), 0);
    EXPECT_EQ(LineField(copy, "ITEM", 2), "TONER");
    EXPECT_NE(GtiPopulateTableData(copy, "CITY=A CITY FAR TOO LONG\n", nullptr), 0);
    EXPECT_EQ(Header(copy, "CITY"), "LYON");
    EXPECT_NE(GtiInitTableView(copy, 4, "NOSUCH", nullptr), 0);
    EXPECT_EQ(GtiInitTableView(copy, 4, "ERROR_LINE", nullptr), 0);   // a message grid
    GtiCloseTableView(&copy, nullptr);
    GtiCloseTableView(&stock, nullptr);
}

// An action whose checks fail does nothing but leave the host's messages on the view.
TEST_F(RlxGtiTest, ActionChecksRefuseBlankValues) {
    GTIVIEW stock = GtiCreateTableView(session_, "STOCK", 0, "S1", 1011, nullptr);
    ASSERT_EQ(GtiOpenTableView(stock, session_, nullptr), 0);
    ASSERT_EQ(GtiSetLineSelectStatus(stock, 2, 'S'), 0);
    ASSERT_EQ(GtiSetLineField(stock, "ITEM", 3, "DESK", nullptr), 0);   // no price
    GTIVIEW result = nullptr;
    EXPECT_EQ(GtiExecute(stock, stock, &result, nullptr), 0);
    int count = 0;
    GtiGetNumErrors(stock, &count);
    EXPECT_EQ(count, 1);
    char line[40];
    ASSERT_EQ(GtiGetLineField(stock, "ERROR_LINE", 1, line, nullptr), 0);
    EXPECT_STREQ(line, "01-S0002 ENTER A PRICE");
    EXPECT_EQ(LineField(stock, "ITEM", 3), "DESK");   // the user's line is still there to complete
    GtiSetHeaderField(stock, "STORE", "", nullptr);
    GtiSetLineField(stock, "PRICE", 3, "99.00", nullptr);
    EXPECT_EQ(GtiExecute(stock, stock, &result, nullptr), 0);
    ASSERT_EQ(GtiGetLineField(stock, "ERROR_LINE", 1, line, nullptr), 0);
    EXPECT_STREQ(line, "01-S0001 ENTER A STORE");
    GtiCloseTableView(&stock, nullptr);

    GTIVIEW again = GtiCreateTableView(session_, "STOCK", 0, "S1", 1000, nullptr);
    ASSERT_EQ(GtiOpenTableView(again, session_, nullptr), 0);
    EXPECT_EQ(LineField(again, "ITEM", 3), "");   // nothing was stored
    GtiCloseTableView(&again, nullptr);
}

// A key text given after the request template "%s %s %s%s %s" keys the view as the bare key does.
TEST_F(RlxGtiTest, KeyTextAfterTheRequestTemplate) {
    for (const char* keyText : {"%s %s %s%s %s S1", "S1"}) {
        GTIVIEW view = GtiCreateTableView(session_, "STOCK", 0, keyText, 1000, nullptr);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(GtiOpenTableView(view, session_, nullptr), 0);
        EXPECT_EQ(Header(view, "STORE"), "S1") << keyText;
        EXPECT_EQ(LineField(view, "ITEM", 1), "PAPER") << keyText;
        GtiCloseTableView(&view, nullptr);
    }
    GTIVIEW view = GtiCreateTableView(session_, "STOCK", 0, "%s %s %s%s %s", 1000, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Header(view, "STORE"), "");
    GtiCloseTableView(&view, nullptr);
}
