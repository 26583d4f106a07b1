// The audit: stored attachments compared with host links (in order or not), the report against
// its expected file, the host's link rows read over pages and the orphan links' rows deleted, and
// the attachments database's ids read and its orphans deleted against the host program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "annex/annexdesk/audit.h"
#include "annex/annexdesk/tests/arch_fixture.h"
#include "annex/annexdesk/tests/audit_seed.h"
#include "annex/annexqry/tests/host_process.h"
#include "platform/os/os.h"
#include "platform/rlx/host.h"
#include "platform/rlx/tests/claims_session.h"

namespace {

// Each comparison case builds an AuditData with MakeData, lets AUDIT_CompareLists sort its entries
// into matches, orphan attachments and orphan links, and reads the result lists back as short
// strings with Names. The report tests write header, orphans and totals in that order into one
// file under a fixed clock and time zone. The host link tests put rows straight into the host
// database, then read or delete them through a session. The stored id tests start a host process
// and check its journal, so they see which requests were sent as well as the return values.
struct Link {
    std::string id;
    char indicator;
    std::string key;
};

// Builds the two input lists in the order given and leaves the three result lists to
// AUDIT_CompareLists. Stored entries get an empty database id and no key, while every link starts
// with DB01. The caller releases the result with AUDIT_FreeData.
AuditData* MakeData(const std::vector<std::string>& stored, const std::vector<Link>& links) {
    AuditData* data = AUDIT_NewData();
    for (const auto& id : stored) {
        AuditEntry* e = AUDIT_NewEntry();
        AUDIT_SetObjectId(e, id.c_str());
        AUDIT_SetDbmsId(e, "");
        HlLstAdd(data->storedAttachments, e);
    }
    for (const auto& link : links) {
        AuditEntry* e = AUDIT_NewEntry();
        AUDIT_SetObjectId(e, link.id.c_str());
        AUDIT_SetDbmsId(e, "DB01");
        AUDIT_SetOtherKey(e, link.key.c_str());
        AUDIT_SetTableInd(e, link.indicator);
        HlLstAdd(data->hostLinks, e);
    }
    return data;
}

// "id" for a stored entry, "id/key" for a link.
std::vector<std::string> Names(HlLst* list) {
    std::vector<std::string> out;
    for (HlLstElt* e = list->head; e; e = e->next) {
        auto* entry = static_cast<AuditEntry*>(e->data);
        const char* key = AUDIT_GetOtherKey(entry);
        // A stored entry never had a key set, so its getter gives null and only the id is printed.
        // That is how a match list can show "2" for the attachment next to "2/L1" for its link.
        out.push_back(std::string(AUDIT_GetObjectId(entry)) + (key ? "/" + std::string(key) : ""));
    }
    return out;
}

using Names_ = std::vector<std::string>;

// A match list holds the stored entry once, followed by each link to it: attachment 2 with links
// L1 and L2 gives "2", "2/L1", "2/L2". Both kinds of indicator count as links to the attachment.
TEST(AuditCompare, MatchesAndOrphansWhetherTheListsArriveInOrderOrNot) {
    struct Case {
        const char* what;
        std::vector<std::string> stored;
        std::vector<Link> links;
        // Expected lists are in ascending id order even when the input is not. Links with the same
        // id keep their arrival order, so L2 comes before L4 in the unsorted case.
        Names_ matches, orphanAttachments, orphanLinks;
    };
    const std::vector<Case> cases = {
        {"in order", {"1", "2", "4"}, {{"2", 'A', "L1"}, {"2", 'X', "L2"}, {"3", 'X', "L3"}, {"5", 'A', "L4"}},
         {"2", "2/L1", "2/L2"}, {"1", "4"}, {"3/L3", "5/L4"}},
        // Out of order, a plain merge would take 2 and 4 for orphans and delete them.
        {"unsorted", {"4", "1", "2"}, {{"5", 'A', "L1"}, {"2", 'A', "L2"}, {"3", 'X', "L3"}, {"2", 'X', "L4"}},
         {"2", "2/L2", "2/L4"}, {"1", "4"}, {"3/L3", "5/L1"}},
        {"no stored", {}, {{"3", 'A', "L1"}, {"1", 'A', "L2"}}, {}, {}, {"1/L2", "3/L1"}},
        {"no links", {"1", "2", "3"}, {}, {}, {"1", "2", "3"}, {}},
        {"nothing", {}, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        AuditData* data = MakeData(c.stored, c.links);
        // The result is 1 for empty lists too; having nothing to compare is not a failure.
        EXPECT_EQ(AUDIT_CompareLists(data), 1);
        EXPECT_EQ(Names(data->matches), c.matches) << c.what;
        EXPECT_EQ(Names(data->orphanAttachments), c.orphanAttachments) << c.what;
        EXPECT_EQ(Names(data->orphanLinks), c.orphanLinks) << c.what;
        AUDIT_FreeData(data);
    }
}

TEST(AuditEntryTest, SettersCopyAndGettersOnNoEntry) {
    AuditEntry* e = AUDIT_NewEntry();
    EXPECT_EQ(AUDIT_GetTableInd(e), 'A');
    EXPECT_EQ(AUDIT_GetObjectId(e), nullptr);
    std::string id = "00000001";
    AUDIT_SetObjectId(e, id.c_str());
    // Changing the caller's string after the call shows that the entry holds its own copy and not
    // the pointer.
    id[0] = 'X';
    EXPECT_STREQ(AUDIT_GetObjectId(e), "00000001");
    AUDIT_SetObjectId(e, "00000002");
    EXPECT_STREQ(AUDIT_GetObjectId(e), "00000002");
    AUDIT_FreeEntry(e);
    // Getters accept a null entry and answer as a new entry does: no id, and indicator 'A'.
    EXPECT_EQ(AUDIT_GetObjectId(nullptr), nullptr);
    EXPECT_EQ(AUDIT_GetTableInd(nullptr), 'A');
}

// The extension is looked for after the last separator of either kind, so the dot in "AUDIT.OLD"
// or "a.b" is left alone and .ADT is appended. An existing extension is replaced, and a lower-case
// .adt becomes .ADT.
TEST(AuditFileNameTest, OnlyTheFileNamesDotCounts) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C:\\AUDIT\\MAY.TXT", "C:\\AUDIT\\MAY.ADT"},
        {"C:\\AUDIT.OLD\\MAY", "C:\\AUDIT.OLD\\MAY.ADT"},
        {"/srv/a.b/may", "/srv/a.b/may.ADT"},
        {"/srv/may.adt", "/srv/may.ADT"},
        {"may", "may.ADT"},
    };
    for (const auto& [chosen, want] : cases) EXPECT_EQ(annexdesk::AuditFileName(chosen), want) << chosen;
}

// Fixes the time zone and the report's time so that the written report can be compared byte for
// byte with a stored file, then restores the zone for the tests that follow.
class AuditReport : public annexdesk_test::WorkDir {
protected:
    void SetUp() override {
        WorkDir::SetUp();
        const char* tz = std::getenv("TZ");
        // The value is copied before setenv runs, because the pointer from getenv may not survive
        // the change. hadTz_ keeps an unset TZ apart from an empty one, which TearDown must
        // restore differently.
        oldTz_ = tz ? tz : "";
        hadTz_ = tz != nullptr;
        setenv("TZ", "UTC", 1);
        tzset();
        annexdesk::SetAuditReportTime(1110204909);   // March 07, 2005 02:15:09 PM
    }
    void TearDown() override {
        annexdesk::SetAuditReportTime(0);
        hadTz_ ? setenv("TZ", oldTz_.c_str(), 1) : unsetenv("TZ");
        tzset();
        WorkDir::TearDown();
    }
    std::string oldTz_;
    bool hadTz_ = false;
};

TEST_F(AuditReport, EqualsTheExpectedFileAndReplacesAnEarlierOne) {
    std::string expected;
    ASSERT_TRUE(os::ReadWholeFile(std::string(HL_TEST_DATA) + "/audit_report.ADT", expected));
    // The earlier file is longer than the new report, so a header that overwrote without
    // truncating would leave a tail behind and fail the final comparison.
    ASSERT_TRUE(os::WriteWholeFile("R.ADT", "an earlier report that is longer than the new one\n" + expected));
    AuditData* data = MakeData({"1", "2", "4"}, {{"00000005", 'A', "S1"}, {"00000002", 'A', "S2"},
                                                 {"00000003", 'X', "VENDV100"}, {"00000002", 'X', "VENDV200"}});
    // The links carry eight-character ids, so the stored ids are padded to the same form, "2" to
    // "00000002". Unpadded, none of them would match a link.
    for (HlLstElt* e = data->storedAttachments->head; e; e = e->next) {
        auto* entry = static_cast<AuditEntry*>(e->data);
        AUDIT_SetObjectId(entry, ("0000000" + std::string(AUDIT_GetObjectId(entry))).c_str());
    }
    AUDIT_CompareLists(data);
    int counts[4] = {0, 0, 0, 0};
    ASSERT_EQ(AUDIT_WriteReportHeader(nullptr, "R.ADT"), 1);
    ASSERT_EQ(AUDIT_WriteOrphans(nullptr, data, "R.ADT", &counts[0], &counts[1], &counts[2], &counts[3]), 1);
    // Three attachments are stored and 1 and 4 have no link, giving 3 and 2. Of the four links,
    // those to 5 and 3 have no attachment, giving 4 and 2.
    EXPECT_EQ(std::vector<int>(counts, counts + 4), (std::vector<int>{3, 2, 4, 2}));
    // The totals go to the end of the file that the header began, so the three writers must run in
    // this order.
    ASSERT_EQ(AUDIT_WriteTotals(nullptr, "R.ADT", counts[0], counts[1], counts[2], counts[3]), 1);
    AUDIT_FreeData(data);
    EXPECT_EQ(Read("R.ADT"), expected);
}

// Each percentage is orphans over entries: 1 of 3 gives 33.33 and 1 of 4 gives 25.00. A count of
// zero prints 0.00 instead of dividing by it. The total line adds both rows first, so 4 + 4
// entries with 4 + 1 orphans give 5 of 8, or 62.50.
TEST_F(AuditReport, PercentageFieldsAndFilesThatCannotBeWritten) {
    ASSERT_EQ(AUDIT_WriteTotals(nullptr, "T.ADT", 3, 1, 0, 0), 1);
    ASSERT_EQ(AUDIT_WriteTotals(nullptr, "U.ADT", 4, 4, 4, 1), 1);
    std::string t = Read("T.ADT"), u = Read("U.ADT");
    EXPECT_NE(t.find("Database(s)             3           1       33.33%\n"), std::string::npos) << t;
    EXPECT_NE(t.find("HALCYON                 0           0        0.00%\n"), std::string::npos) << t;
    EXPECT_NE(u.find("Database(s)             4           4      100.00%\n"), std::string::npos) << u;
    EXPECT_NE(u.find("HALCYON                 4           1       25.00%\n"), std::string::npos) << u;
    EXPECT_NE(u.find("Total                   8           5       62.50%\n"), std::string::npos) << u;
    // No path, or a folder that is not there: nothing written, 0.
    AuditData* data = MakeData({}, {});
    int n = 0;
    EXPECT_EQ(AUDIT_WriteReportHeader(nullptr, nullptr), 0);
    EXPECT_EQ(AUDIT_WriteReportHeader(nullptr, "none/R.ADT"), 0);
    EXPECT_EQ(AUDIT_WriteOrphans(nullptr, data, "none/R.ADT", &n, &n, &n, &n), 0);
    EXPECT_EQ(AUDIT_WriteTotals(nullptr, nullptr, 1, 1, 1, 1), 0);
    EXPECT_EQ(n, 0);
    AUDIT_FreeData(data);
    // A failed write must not create the missing folder either.
    EXPECT_FALSE(os::FileExists("none"));
}

// Opens a session on a host database loaded from a script inside the test's own folder, which is
// why the base SetUp has to run first.
class AuditHostLinks : public annexdesk_test::WorkDir {
protected:
    void SetUp() override {
        WorkDir::SetUp();
        host_.Open(dir, std::string(HL_TEST_DATA) + "/index_host.sql");
    }
    void TearDown() override {
        host_.Close();
        // An injected failure would otherwise stay armed and hit the host calls of the next test.
        rlx::ClearInjections();
        WorkDir::TearDown();
    }
    // One host row is stored as several records, one per field, tied together by the set name and
    // the row number. Fields of the same row must therefore be passed with the same rowNo.
    static void AddRow(const std::string& set, int rowNo, const std::vector<std::pair<std::string, std::string>>& fields) {
        for (const auto& [name, value] : fields) {
            rlx::Statement st(rlx::HostDb(), "INSERT INTO workflow_rows VALUES(?, 'SUSF', '', ?, 5, ?, ?)");
            st.Bind(1, set).Bind(2, static_cast<long long>(rowNo)).Bind(3, name).Bind(4, value);
            st.Run();
        }
    }
    // Gives the object ids still present in a set, in row order, so a test can name exactly the
    // rows that survived a delete.
    static std::vector<std::string> ObjectIds(const std::string& set) {
        std::vector<std::string> out;
        rlx::Statement st(rlx::HostDb(),
                          "SELECT value FROM workflow_rows WHERE data_code = ? AND field_name = 'OBJECT_ID' ORDER BY row_no");
        st.Bind(1, set);
        while (st.Step()) out.push_back(st.Text(0));
        return out;
    }
    rlxtest::ClaimsSession host_;
};

TEST_F(AuditHostLinks, EveryLinkIsReadOverPages) {
    for (int i = 1; i <= 130; ++i) {
        char id[16];
        // 131 is prime, so multiplying by 37 and taking the remainder gives each id from 1 to 130
        // once, in mixed order: 37, 74, 111, 17 and so on. A row lost or read twice at a page
        // boundary changes the count checked below.
        std::snprintf(id, sizeof id, "%08d", (i * 37) % 131);
        AddRow("27 ATSV", i, {{"OBJECT_ID", id}, {"DBMS_ID", "DB01"}, {"ATSV_OTHER_KEY", "KEY" + std::to_string(i)},
                              {"ATTACH_TABLE_IND", i % 2 ? "A" : "X"}});
    }
    AuditData* data = AUDIT_NewData();
    ASSERT_EQ(ATADT_ReadLinks(host_.session, data, ""), 1);
    ASSERT_EQ(HlLstGetCount(data->hostLinks), 130);
    auto* first = static_cast<AuditEntry*>(data->hostLinks->head->data);
    // The first entry is the first host row, not the lowest id: reading keeps the host's order and
    // leaves sorting to the comparison.
    EXPECT_STREQ(AUDIT_GetObjectId(first), "00000037");
    EXPECT_STREQ(AUDIT_GetDbmsId(first), "DB01");
    EXPECT_STREQ(AUDIT_GetOtherKey(first), "KEY1");   // blank padding removed
    EXPECT_EQ(AUDIT_GetTableInd(first), 'A');
    AUDIT_FreeData(data);
    // A host that fails the second page gives no list; no session gives none either.
    data = AUDIT_NewData();
    rlx::InjectFailure("WftiGetWFData", "host went away", 1);
    EXPECT_EQ(ATADT_ReadLinks(host_.session, data, ""), 0);
    EXPECT_EQ(ATADT_ReadLinks(nullptr, data, ""), 0);
    EXPECT_EQ(ATADT_GetAttachmentWftiData(nullptr, "CLAIMS", data, ""), 0);
    AUDIT_FreeData(data);
}

// For indicator 'A' the link's key is the suspense id; otherwise it is the table id followed
// directly by the table key, so "VENDV100" stands for VEND and V100. The rows for object 2 have no
// orphan link and must remain.
TEST_F(AuditHostLinks, OrphanLinksDeleteTheirSuspenseOrTableRows) {
    AddRow("27 ATSS", 1, {{"SUSPENSE_ID", "S1"}, {"DBMS_ID", "DB01"}, {"OBJECT_ID", "00000005"}});
    AddRow("27 ATSS", 2, {{"SUSPENSE_ID", "S2"}, {"DBMS_ID", "DB01"}, {"OBJECT_ID", "00000002"}});
    AddRow("27 ATIX", 1, {{"TABLE_ID", "VEND"}, {"TABLE_KEY", "V100"}, {"DBMS_ID", "DB02"}, {"OBJECT_ID", "00000003"}});
    AddRow("27 ATIX", 2, {{"TABLE_ID", "EMPL"}, {"TABLE_KEY", "E7"}, {"DBMS_ID", "DB01"}, {"OBJECT_ID", "00000006"}});
    AddRow("27 ATIX", 3, {{"TABLE_ID", "VEND"}, {"TABLE_KEY", "V200"}, {"DBMS_ID", "DB01"}, {"OBJECT_ID", "00000002"}});
    // An indicator other than "A" is a table-index link.
    AuditData* data = MakeData({}, {{"00000005", 'A', "S1"}, {"00000003", 'X', "VENDV100"}, {"00000006", 'Z', "EMPLE7"}});
    for (HlLstElt* e = data->hostLinks->head; e; e = e->next) {
        auto* entry = static_cast<AuditEntry*>(e->data);
        // MakeData gives every link DB01, but the host row for this object is under DB02, so the
        // entry is brought in line with its row.
        if (std::string(AUDIT_GetObjectId(entry)) == "00000003") AUDIT_SetDbmsId(entry, "DB02");
    }
    // With no stored attachments, all three links become orphans.
    AUDIT_CompareLists(data);
    EXPECT_EQ(ATADT_DeleteLinks(host_.session, data), 0);
    EXPECT_EQ(ObjectIds("27 ATSS"), (Names_{"00000002"}));
    EXPECT_EQ(ObjectIds("27 ATIX"), (Names_{"00000002"}));
    // Nothing to delete: 0 without asking the host; no session: -1.
    EXPECT_EQ(ATADT_DeleteLinks(nullptr, data), -1);
    AUDIT_FreeData(data);
    // The only entry is a stored one, so the orphan link list is empty and the null session does
    // not matter.
    data = MakeData({"1"}, {});
    AUDIT_CompareLists(data);
    EXPECT_EQ(ATADT_DeleteLinks(nullptr, data), 0);
    EXPECT_EQ(ATADT_DeleteOrphanedWftiData(nullptr, "CLAIMS", nullptr), -1);
    AUDIT_FreeData(data);
}

// Runs the audit against a real host process that journals its requests. Teardown ends the
// connection before the host stops, and removes the folder last because the host's journal lies in
// it.
class AuditStored : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(inst_.Create("audit")); }
    void TearDown() override {
        ANXDSK_Terminate(&connection_);
        host_.Stop();
        inst_.Destroy();
    }
    void StartHost() {
        ASSERT_TRUE(host_.Start(inst_.dir, {"--journal", os::JoinPath(inst_.dir, "journal.txt")}));
        // The port is known only once the host has started, and the connection reads the profile,
        // so the order is host, profile, connection.
        ASSERT_TRUE(inst_.WriteIni("TCP", host_.port));
        ASSERT_EQ(ANXDSK_AnnexQryInit(&connection_, inst_.profile, "APP"), 0);
    }
    // "code field1" of the requests after the seeding (first blocks only).
    std::vector<std::string> Requests() {
        std::vector<std::string> lines, out;
        os::ReadLines(os::JoinPath(inst_.dir, "journal.txt"), lines);
        for (const auto& line : lines) {
            // Skips two fields ended by "|" and keeps the rest as the request header, which the
            // lines below read by fixed position. The header must be at least 72 characters long,
            // since substr throws when it starts past the end.
            std::string h = line.substr(line.find('|', line.find('|') + 1) + 1);
            if (h.substr(72, 2) == "02" || h.substr(72, 2) == "99") continue;
            out.push_back(h.substr(44, 2) + " " + h.substr(46, 8));
        }
        return out;
    }
    annexqry_test::Installation inst_;
    annexqry_test::HostProcess host_;
    AnnexConnection connection_{};
};

TEST_F(AuditStored, StoredIdsAreReadAndExactlyTheOrphansAreDeleted) {
    StartHost();
    // Four files are stored, but the third id in the answer is blank. The reader has to skip it,
    // so three entries are expected.
    ASSERT_TRUE(annexdesk_test::SeedStoredIds(&connection_, inst_.dir, 4, {"00000001", "00000002", "        ", "00000004"}));
    // Counts the requests made by the seeding, so that only later ones are compared.
    size_t seeded = Requests().size();
    AuditData* data = MakeData({}, {{"00000002", 'A', "S2"}, {"00000003", 'X', "VENDV100"}, {"00000009", 'A', "S9"}});
    ASSERT_EQ(AUDIT_GetStoredAttachments(&connection_, data), 1);
    EXPECT_EQ(Names(data->storedAttachments), (Names_{"00000001", "00000002", "00000004"}));
    AUDIT_CompareLists(data);
    // One more orphan that the attachments database does not have: its delete is refused.
    AuditEntry* ghost = AUDIT_NewEntry();
    AUDIT_SetObjectId(ghost, "00000077");
    // The same entry is put in both lists, as a compared orphan would be, and AUDIT_FreeData must
    // still release it only once.
    HlLstAdd(data->storedAttachments, ghost);
    HlLstAdd(data->orphanAttachments, ghost);
    // The result counts deletes that failed: 1 and 4 succeed, and 77 is refused.
    EXPECT_EQ(AUDIT_DeleteOrphanAttachmentsCounted(&connection_, data), 1);
    AUDIT_FreeData(data);
    std::vector<std::string> requests = Requests();
    // One id query comes first, then one delete per orphan in list order. A refused delete is
    // still sent, and 2 is absent because a link refers to it.
    EXPECT_EQ(std::vector<std::string>(requests.begin() + static_cast<long>(seeded), requests.end()),
              (Names_{"19 00000000", "07 00000001", "07 00000004", "07 00000077"}));
    // Reading the ids must leave no .ID file behind in the installation folder.
    for (const auto& entry : std::filesystem::directory_iterator(inst_.dir))
        EXPECT_NE(entry.path().extension().string(), ".ID") << entry.path();
    // Without a connection nothing is read and every orphan counts as not deleted.
    data = MakeData({"1"}, {});
    EXPECT_EQ(AUDIT_GetStoredAttachments(nullptr, data), 0);
    AUDIT_CompareLists(data);
    EXPECT_EQ(AUDIT_DeleteOrphanAttachmentsCounted(nullptr, data), 1);
    AUDIT_FreeData(data);
}

}  // namespace
