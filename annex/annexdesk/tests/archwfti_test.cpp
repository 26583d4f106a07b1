// Attachment index rows on the host: marked rows read over several pages, deleted only once
// their list file exists, restored rows appended, and new databases added to the catalog.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "annex/annexdesk/archwfti.h"
#include "annex/annexdesk/tests/arch_fixture.h"
#include "platform/nsfstore/nsfstore.h"
#include "platform/rlx/host.h"
#include "platform/rlx/rlx.h"
#include "platform/rlx/tests/claims_session.h"

using namespace annexdesk_test;

namespace {

// Runs the index functions against a host database opened in the test's temporary directory and
// filled from index_host.sql. Tests put rows into workflow_rows, call the functions through
// host_.session, then count or read the rows again. One index row is stored as several table rows,
// one per field, held together by row_no. Failures are injected into named host calls and must be
// cleared after each test.
class IndexRows : public WorkDir {
protected:
    void SetUp() override {
        // The base class creates the directory and sets dir, which host_.Open needs.
        WorkDir::SetUp();
        host_.Open(dir, std::string(HL_TEST_DATA) + "/index_host.sql");
        // A fatal assertion inside a helper ends only that helper, so anything added after this
        // point must check for it first.
        if (HasFatalFailure()) return;
    }
    void TearDown() override {
        // The host is closed before WorkDir::TearDown deletes the directory it was opened in.
        // Clearing the injections keeps an unused failure from hitting the next test.
        host_.Close();
        rlx::ClearInjections();
        WorkDir::TearDown();
    }
    // Adds a row of the set with the fields (name, value) under the key "SUSF".
    static void AddRow(const std::string& set, int rowNo, const std::vector<std::pair<std::string, std::string>>& fields) {
        // Every field becomes its own table row with the same row_no, so a row with nine fields
        // takes nine inserts.
        for (const auto& [name, value] : fields) {
            rlx::Statement st(rlx::HostDb(), "INSERT INTO workflow_rows VALUES(?, 'SUSF', '', ?, 5, ?, ?)");
            st.Bind(1, set).Bind(2, static_cast<long long>(rowNo)).Bind(3, name).Bind(4, value);
            st.Run();
        }
    }
    static int CountRows(const std::string& set) {
        // DISTINCT is needed because a plain count would give the number of fields. If the query
        // yields nothing, -1 cannot be mistaken for an empty set.
        rlx::Statement st(rlx::HostDb(), "SELECT COUNT(DISTINCT row_no) FROM workflow_rows WHERE data_code = ?");
        st.Bind(1, set);
        return st.Step() ? static_cast<int>(st.Int(0)) : -1;
    }
    static std::string Id(int n) {
        char text[16];
        std::snprintf(text, sizeof text, "%08d", n);
        return text;
    }
    rlxtest::ClaimsSession host_;
};

TEST_F(IndexRows, MarkedRowsOverTwoPagesAreReadAndDeletedAfterTheArchiveFile) {
    // 60 marked rows (a page holds 50) and 5 that are not marked, mixed.
    for (int i = 1; i <= 65; ++i)
        AddRow("27 ATSS", i,
               {{"SUSPENSE_ID", "SUSP" + std::to_string(i)}, {"DBMS_ID", i % 2 ? "DB01" : "DB09"},
                {"OBJECT_ID", Id(i)}, {"OBJECT_NAME", "file " + std::to_string(i) + ".pdf"},
                {"RETIRED_FLAG", i % 13 == 0 ? "" : (i % 2 ? "C" : "M")}, {"ATTACHMENT_DT", "2026-12-01"},
                {"ATTACHMENT_DESC", "  inner  blanks"}, {"ATTACHMENT_SIZE", "100"}, {"WORK_CATEGORY", "APPR"}});
    AttachmentDbEntry db{};
    std::strcpy(db.dbmsId, "DB01");
    std::strcpy(db.netPath, "srv!!apps/one.nsf");
    HlLst* dbList = HlLstCreate();
    // The list holds a pointer to a local variable, so it is given no destroy function, and db
    // must outlive the list's use.
    HlLstAdd(dbList, &db);

    HlLst* records = S_GetAttchtsForArchival(host_.session, dbList);
    ASSERT_NE(records, nullptr);
    std::vector<ArchiveRecord*> all = Records(records);
    // Rows 13, 26, 39, 52 and 65 have an empty flag, which leaves 60 of 65. The first page brings
    // 50 of them and the second the other 10.
    ASSERT_EQ(all.size(), 60u);
    EXPECT_STREQ(all[0]->SUSPENSE_ID, "SUSP1");
    // The database is looked up by DBMS_ID in dbList: odd rows carry DB01, so they get its
    // netPath.
    EXPECT_STREQ(all[0]->database, "srv!!apps/one.nsf");
    EXPECT_STREQ(all[1]->database, "");             // DB09 is not in the list
    EXPECT_STREQ(all[0]->ATTACHMENT_DESC, "  inner  blanks");
    EXPECT_STREQ(all[0]->WORK_CATEGORY, "APPR");   // blank padding removed
    EXPECT_STREQ(all[0]->status, "NO_ERROR");
    // Row 65 is unmarked, so the last record is 64; this also shows that the second page follows
    // the first in order.
    EXPECT_STREQ(all.back()->SUSPENSE_ID, "SUSP64");
    EXPECT_EQ(CountRows("27 ATSS"), 65);   // reading deletes nothing

    char* file = ARCH_CreateArchiveFile("ARCH01", ".ark", records);
    ASSERT_NE(file, nullptr);
    HlLst* back = ARCH_CreateList("ARCH01", ".ark", nullptr);
    // The file is read back before the delete, since afterwards it is the only place that holds
    // these rows.
    ASSERT_EQ(HlLstGetCount(back), 60);
    // The delete gets no list, only the session, and the host picks the marked rows: 65 less 60
    // leaves 5. Success is 1 here, whereas the functions writing purge files return 0.
    ASSERT_EQ(S_SendDeleteMsgToServer(host_.session), 1);
    EXPECT_EQ(CountRows("27 ATSS"), 5);

    // Nothing marked is left: an empty list, not none.
    HlLst* again = S_GetAttchtsForArchival(host_.session, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(HlLstGetCount(again), 0);
    std::free(file);
    HlLstDestroy(records);
    HlLstDestroy(back);
    HlLstDestroy(again);
    HlLstDestroy(dbList);
}

TEST_F(IndexRows, AFailedPageGivesNoListSoNothingIsDeleted) {
    // All 55 rows are marked, so a second page is needed after the first 50.
    for (int i = 1; i <= 55; ++i) AddRow("27 ATSS", i, {{"SUSPENSE_ID", "S" + std::to_string(i)}, {"RETIRED_FLAG", "C"}});
    // The first page comes, the second fails.
    rlx::ScriptResult("WftiGetWFData", 0, 1);
    rlx::InjectFailure("WftiGetWFData", "host went away", 1);
    // The 50 records already read must not be returned. A caller would write them to a file and
    // then delete all 55 marked rows, losing five.
    EXPECT_EQ(S_GetAttchtsForArchival(host_.session, nullptr), nullptr);
    EXPECT_EQ(S_GetAttchtsForArchival(nullptr, nullptr), nullptr);
    EXPECT_EQ(CountRows("27 ATSS"), 55);
}

TEST_F(IndexRows, PurgeRowsCarryTheTableIdAndAreDeleted) {
    AddRow("27 ATIX", 1, {{"TABLE_ID", "VEND"}, {"TABLE_KEY", "V100"}, {"OBJECT_ID", Id(7)}, {"RETIRED_FLAG", "P"}});
    AddRow("27 ATIX", 2, {{"TABLE_ID", "VEND"}, {"TABLE_KEY", "V200"}, {"OBJECT_ID", Id(8)}, {"RETIRED_FLAG", ""}});
    HlLst* records = S_GetAttchtsForPurge(host_.session, nullptr);
    ASSERT_EQ(HlLstGetCount(records), 1);
    // Rows of this set have a TABLE_ID instead of a SUSPENSE_ID, and its value is carried in the
    // record's SUSPENSE_ID field.
    EXPECT_STREQ(Records(records)[0]->SUSPENSE_ID, "VEND");
    EXPECT_STREQ(Records(records)[0]->RETIRED_FLAG, "P");
    ASSERT_EQ(ARCH_CreatePurgeFile("p.prg", records, nullptr), 0);
    ASSERT_EQ(S_SendIndexDeleteMsgToServer(host_.session), 1);
    // The row for V200 has no flag, so it is neither listed nor deleted.
    EXPECT_EQ(CountRows("27 ATIX"), 1);
    HlLstDestroy(records);
}

TEST_F(IndexRows, RestoredRecordsAreAppendedToTheIndex) {
    AddRow("27 ATSS", 1, {{"SUSPENSE_ID", "KEEP"}, {"RETIRED_FLAG", ""}});
    HlLst* none = List({});
    ASSERT_EQ(ARCHWFTI_SendAttchtsForRestore(none, host_.session), 1);   // count 0 is sent and accepted
    EXPECT_EQ(CountRows("27 ATSS"), 1);
    HlLst* records = List({Record({"S1", "10", Id(1), "", "a.pdf", "2026-01-01", "one", "APPR", "DB01"}),
                           Record({"S2", "20", Id(2), "", "b.pdf", "2026-01-02", "two", "APPR", "DB01"})});
    ASSERT_EQ(ARCHWFTI_SendAttchtsForRestore(records, host_.session), 1);
    // The existing row keeps number 1 and the two records become rows 2 and 3. Row 3 must
    // therefore hold b.pdf, which the query below confirms.
    EXPECT_EQ(CountRows("27 ATSS"), 3);
    rlx::Statement st(rlx::HostDb(), "SELECT value FROM workflow_rows WHERE data_code = '27 ATSS' AND row_no = 3 "
                                     "AND field_name = 'OBJECT_NAME'");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Text(0), "b.pdf");
    // A refused request destroys the caller's list (the sanitizers see it freed once).
    rlx::InjectFailure("WftiGetWFData", "refused", 1);
    EXPECT_EQ(ARCHWFTI_SendAttchtsForRestore(records, host_.session), 0);
    // Only this list is destroyed here. The accepted request left records with the caller, but the
    // refused one has already freed it, so a second destroy would be a double free.
    HlLstDestroy(none);
}

// A delete whose record names fields deletes the rows it selects, marked or not.
TEST_F(IndexRows, ADeleteNamingARowDeletesThatRowOnly) {
    AddRow("27 ATSS", 1, {{"SUSPENSE_ID", "S1"}, {"OBJECT_ID", Id(1)}, {"RETIRED_FLAG", ""}});
    AddRow("27 ATSS", 2, {{"SUSPENSE_ID", "S2"}, {"OBJECT_ID", Id(2)}, {"RETIRED_FLAG", "C"}});
    AddRow("27 ATSS", 3, {{"SUSPENSE_ID", "S3"}, {"OBJECT_ID", Id(3)}, {"RETIRED_FLAG", ""}});
    WFTIINSTANCE instance = WftiCreateInstance(host_.session, nullptr);
    ASSERT_NE(instance, nullptr);
    // The record must be created before its fields can be set, and the instance is terminated only
    // after the send.
    ASSERT_EQ(WftiCreateInfo(instance, "ATSS_1", 1, nullptr), 0);
    WftiSetMiscField(WftiGetWFInfoStruct(instance), "SUSPENSE_ID", "S1", 0, 0, 5, nullptr);
    WftiSetMiscField(WftiGetWFInfoStruct(instance), "OBJECT_ID", Id(1).c_str(), 0, 0, 5, nullptr);
    // The record selects by SUSPENSE_ID S1 and OBJECT_ID 00000001, which match row 1 alone.
    ASSERT_EQ(S_SendAttachWFData(instance, ARCHWFTI_DELETE_ATSS, "SUSF", nullptr, "ATSS", 0, "3", nullptr), 0);
    WftiTerminateInstance(&instance);
    EXPECT_EQ(CountRows("27 ATSS"), 2);
    HlLst* marked = S_GetAttchtsForArchival(host_.session, nullptr);
    ASSERT_EQ(HlLstGetCount(marked), 1);
    // S2 was the only marked row. Finding it still there shows that the delete went by the named
    // fields and not by the flag.
    EXPECT_STREQ(Records(marked)[0]->SUSPENSE_ID, "S2");
    HlLstDestroy(marked);
}

TEST_F(IndexRows, NewDatabasesJoinTheCatalog) {
    // Zero-initialising leaves the identifier empty, which is why the lookup of DB01 at the end
    // finds no path.
    AttachmentDbEntry db{};
    std::strcpy(db.serverName, "CN=Srv2");
    std::strcpy(db.fileName, "apps/new.nsf");
    HlLst* dbList = HlLstCreate();
    HlLstAdd(dbList, &db);
    ASSERT_EQ(ARCHWFTI_UpdateHostDBList(dbList, host_.session), 1);
    rlx::Statement st(rlx::HostDb(), "SELECT value FROM workflow_rows WHERE data_code = '27 DBCT' AND field_name = "
                                     "'FILE_NAME'");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Text(0), "apps/new.nsf");
    EXPECT_EQ(S_FindDatabasePath(dbList, "DB01"), nullptr);
    HlLstDestroy(dbList);
}

}  // namespace
