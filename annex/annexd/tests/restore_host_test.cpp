// The host side of a restore on a given catalog: new databases found once each, local ones left
// out, ids taken from the catalog, local records dropped in order, entries sorted by server.
#include "annex/annexd/restore_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the restore's list functions on two linked lists made fresh for each test: a catalog of
// known databases and a list of archive records. Records name their database by path, and the
// functions under test compare those paths with the catalog to fill in ids, collect unknown
// databases or drop local records. TearDown frees both lists together with their elements.
struct Lists : ::testing::Test {
    HlLst* catalog = HlLstCreate();
    HlLst* records = HlLstCreate();
    void SetUp() override {
        HlLstSetDestroyFunc(catalog, std::free);
        HlLstSetDestroyFunc(records, ARCH_RecordDestroyFunc);
        AddCatalog("DB01", "CN=Srv1/O=Acme!!work\\w1.nsf");
        AddCatalog("DB02", "work2.nsf");
    }
    void TearDown() override {
        HlLstDestroy(catalog);
        HlLstDestroy(records);
    }
    void AddCatalog(const char* id, const char* netPath) {
        // Allocated with calloc because the list releases its elements with std::free; fields not
        // set here, such as serverName, stay zero.
        auto* e = static_cast<AttachmentDbEntry*>(std::calloc(1, sizeof(AttachmentDbEntry)));
        std::snprintf(e->dbmsId, sizeof e->dbmsId, "%s", id);
        std::snprintf(e->netPath, sizeof e->netPath, "%s", netPath);
        HlLstAdd(catalog, e);
    }
    ArchiveRecord* AddRecord(const char* name, const char* db, const char* id = "") {
        ArchiveRecord* r = ARCH_NewRecord();
        ARCH_SetField(r, 4, name);
        ARCH_SetField(r, 8, id);
        ARCH_SetField(r, 9, db);
        HlLstAdd(records, r);
        return r;
    }
};

TEST_F(Lists, NewDatabasesAreFoundOnceAndKnownOnesGetTheirIds) {
    // Differs from the first catalog path only in case, so it counts as known and its id changes
    // from OLD to DB01.
    ArchiveRecord* known = AddRecord("a", "cn=srv1/o=acme!!WORK\\W1.NSF", "OLD");
    AddRecord("b", "Srv2!!new\\n1.nsf");
    AddRecord("c", "SRV2!!NEW\\N1.NSF");   // the same database, other case
    AddRecord("d", "local\\l1.nsf");        // local: the host cannot reach it
    AddRecord("e", "Alpha!!x.nsf");
    HlLst* fresh = RestoreNewDbEntries(records, catalog);
    ASSERT_NE(fresh, nullptr);
    EXPECT_STREQ(known->DBMS_ID, "DB01");
    // Of the five records, a is in the catalog, c repeats b and d has no server part, which leaves
    // b and e.
    ASSERT_EQ(HlLstGetCount(fresh), 2);
    auto* first = static_cast<AttachmentDbEntry*>(fresh->head->data);
    EXPECT_STREQ(first->serverName, "Srv2");
    EXPECT_STREQ(first->fileName, "new\\n1.nsf");
    HlLst* sorted = DbEntryListSortByServer(fresh, HlLstGetCount(fresh));
    ASSERT_NE(sorted, nullptr);
    EXPECT_STREQ(static_cast<AttachmentDbEntry*>(sorted->head->data)->serverName, "Alpha");
    HlLstDestroy(sorted);   // nodes only
    HlLstDestroy(fresh);

    RestoreDropLocalRecords(records);
    std::vector<std::string> left;
    for (HlLstElt* n = records->head; n; n = n->next) left.push_back(static_cast<ArchiveRecord*>(n->data)->OBJECT_NAME);
    // c stays although it repeats b: only the local path of d makes a record go.
    EXPECT_EQ(left, (std::vector<std::string>{"a", "b", "c", "e"}));
}

TEST_F(Lists, HostRegistrationNeedsRecordsAndSkipsKnownDatabases) {
    EXPECT_EQ(RestoreUpdateHostDbListIn(nullptr, catalog, nullptr), 0);
    EXPECT_EQ(RestoreUpdateHostDbListIn(records, catalog, nullptr), 0);   // empty
    AddRecord("a", "CN=Srv1/O=Acme!!work\\w1.nsf");
    AddRecord("d", "local\\l1.nsf");
    EXPECT_EQ(RestoreUpdateHostDbListIn(records, catalog, nullptr), 1);   // nothing new: no host call

    ArchiveRecord* r = AddRecord("x", "WORK2.NSF", "db02");
    AddCatalog("DB09", "elsewhere.nsf");
    RestoreSetDbIds(records, catalog);
    EXPECT_STREQ(r->DBMS_ID, "db02");   // equal ignoring case: kept
    // The second catalog entry is DB02, which record x matches by path; its id now differs in more
    // than case, so the next call must overwrite db02.
    std::snprintf(static_cast<AttachmentDbEntry*>(catalog->head->next->data)->dbmsId, 10, "DB22");
    RestoreSetDbIds(records, catalog);
    EXPECT_STREQ(r->DBMS_ID, "DB22");
}

}  // namespace
