// Listing actions on the host's suspense file: an action acts on every listed entry or on none,
// a refusal carries the host's message, keys typed by a user never change what the host's query
// does, and a page's request replayed later lists the same entries.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/rlx/tests/host_fixture.h"

namespace {

// Drives a suspense listing through the request strings a page would send and compares what the
// view shows with what the host stored. A request is one Header followed by any number of Key
// blocks, and Execute sends it to the view opened in SetUp. Page and GlobalMessage then read the
// view, while HostStatuses queries the database itself, so a change that reached only one of the
// two is noticed.
class ListingActions : public RlxHostTest {
protected:
    void SetUp() override {
        RlxHostTest::SetUp();
        // Action 12 sets APPRV and is refused with LST0012 for an entry in HOLD, the status entry
        // 00000003 starts with.
        rlx::RunHostScript(
            "INSERT INTO suspense_actions VALUES ('12', 'APPRV', 'HOLD', 'LST0012');"
            "INSERT INTO host_messages VALUES ('LST0012', 'ON HOLD: NOT APPROVED');");
        session_ = OpenSession();
        view_ = SustiCreateTableViewSub1(session_, "SUSF", 0, nullptr, nullptr);
        ASSERT_EQ(SustiOpenTableViewSub1(view_, session_, nullptr), 0);
    }
    void TearDown() override {
        // gtest calls TearDown even after a failed assertion in SetUp, so the view can still be
        // null here.
        if (view_) SustiFreeTableView(&view_, nullptr);
        RlxHostTest::TearDown();
    }

    static std::string Header(bool keyFlag, const char* type, const char* code, int rows) {
        char text[80];
        // Columns are positional, 58 characters in all: Header(false, "3", "12", 20) gives a
        // blank, "312", two blanks, 14 zeros, 34 blanks and "0020".
        std::snprintf(text, sizeof text, "%1s%1s%-2s  %012d%02d%34s%04d", keyFlag ? "Y" : " ", type, code, 0, 0, "", rows);
        return text;
    }
    // A key printed at the map's widths (4, 4, 6, 4, 4, 12).
    static std::string Key(const std::string& type, const std::string& agency, const std::string& number) {
        char text[40];
        // The precision cuts what the width alone would let run over, so each key stays 34
        // characters and the next one starts in its column; "'; DROP TABLE suspense; --" as a
        // number becomes "'; DROP TABL".
        std::snprintf(text, sizeof text, "%-4.4s%-4.4s%-6.6s%-4.4s%-4.4s%-12.12s", "", "", "", type.c_str(), agency.c_str(),
                      number.c_str());
        return text;
    }
    int Execute(const std::string& request) { return SustiExecute(view_, request.c_str(), nullptr); }
    std::vector<std::string> Page(const char* field = "DOC_NUMBER") {
        std::vector<std::string> values;
        char buffer[64];
        for (SUSTIREC r = SustiGetFirstRec(SustiGetSustiHandle(view_)); r; r = SustiGetNextRec(r)) {
            SustiGetRecordField(r, field, buffer, nullptr);
            values.push_back(buffer);
        }
        return values;
    }
    std::string GlobalMessage() {
        SUSTIHANDLE h = SustiGetSustiHandle(view_);
        if (SustiGetGlobalErrorCount(h) == 0) return "";
        char text[RLX_MESSAGE_TEXT_SIZE] = {};
        SustiGetGlobalMessageData(h, "MESSTEXT", text, 0, nullptr);
        return text;
    }
    std::vector<std::string> HostStatuses() {
        std::vector<std::string> statuses;
        // Ordered by entry number, so the position in the result identifies the entry.
        rlx::Statement st(rlx::HostDb(), "SELECT value FROM suspense_values WHERE field_name = 'STATUS' ORDER BY entry_no");
        while (st.Step()) statuses.push_back(st.Text(0));
        return statuses;
    }

    QUORSESSION session_ = nullptr;
    SUSTIVIEW view_ = nullptr;
};

TEST_F(ListingActions, ApprovalActsOnEveryListedEntryAndThePageShowsIt) {
    ASSERT_EQ(Execute(Header(false, "4", "01", 20)), 0);
    ASSERT_EQ(Execute(Header(false, "3", "12", 20) + Key("INV", "AG", "00000001") + Key("INV", "AG", "00000002")), 0);
    EXPECT_EQ(HostStatuses(), (std::vector<std::string>{"APPRV", "APPRV", "HOLD"}));
    // Read without listing again: the action itself must have refreshed the page.
    EXPECT_EQ(Page("STATUS"), (std::vector<std::string>{"APPRV", "APPRV", "HOLD"}));
}

TEST_F(ListingActions, RefusalsChangeNothingAndSaySo) {
    struct Case {
        std::string request, message;
    } cases[] = {
        {Header(false, "3", "12", 20) + Key("INV", "AG", "00000001") + Key("INV", "AG", "00000003"), "ON HOLD: NOT APPROVED"},
        {Header(false, "3", "15", 20) + Key("INV", "AG", "00000001"), "ACTION 15 IS NOT AVAILABLE ON THIS HOST; NOTHING WAS CHANGED"},
        {Header(false, "3", "12", 20) + Key("INV", "AG", "00000009"), "ENTRY |||INV|AG|00000009 IS NOT IN THE SUSPENSE FILE"},
        {Header(false, "3", "12", 20), "NO ENTRIES WERE LISTED FOR ACTION 12"},
    };
    // The cases share one database, so each must leave the statuses untouched for the next. In the
    // first, entry 00000001 is listed beside the held 00000003 and must stay SAVED.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        EXPECT_EQ(Execute(c.request), LISTING_ACTION_REFUSED);
        EXPECT_EQ(GlobalMessage(), c.message);
        EXPECT_EQ(HostStatuses(), (std::vector<std::string>{"SAVED", "ACCPT", "HOLD"}));
    }
}

TEST_F(ListingActions, TypedKeysNeverChangeTheHostsQuery) {
    const std::string hostile[] = {"'; DROP TABLE suspense; --", "%' OR '1'='1", "\" OR 1=1 --", "|||"};
    for (const std::string& text : hostile) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Execute(Header(true, "3", "03", 20) + Key("INV", "AG", text)), LISTING_NOTHING_MATCHED);
        EXPECT_EQ(Execute(Header(false, "3", "12", 20) + Key("INV", text, "00000001")), LISTING_ACTION_REFUSED);
        EXPECT_EQ(HostStatuses(), (std::vector<std::string>{"SAVED", "ACCPT", "HOLD"}));
    }
    // A full listing afterwards shows that all three entries survived the typed text.
    ASSERT_EQ(Execute(Header(false, "4", "01", 20)), 0);
    EXPECT_EQ(Page(), (std::vector<std::string>{"00000001", "00000002", "00000003"}));
}

TEST_F(ListingActions, AReplayedPageListsTheSameEntries) {
    ASSERT_EQ(Execute(Header(false, "4", "01", 1)), 0);
    // With one row per page, the key names the last entry already shown: 00000001 brings up
    // 00000002.
    const std::string second = Header(true, "3", "04", 1) + Key("INV", "AG", "00000001");
    ASSERT_EQ(Execute(second), 0);
    EXPECT_EQ(Page(), std::vector<std::string>{"00000002"});
    ASSERT_EQ(Execute(Header(true, "3", "04", 1) + Key("INV", "AG", "00000002")), 0);
    EXPECT_EQ(Page(), std::vector<std::string>{"00000003"});
    // The view now stands on 00000003, so the same answer as before must come from the key in the
    // request, not from the view's position.
    ASSERT_EQ(Execute(second), 0);
    EXPECT_EQ(Page(), std::vector<std::string>{"00000002"});
}

}  // namespace
