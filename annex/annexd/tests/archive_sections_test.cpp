// Section lists of the archive panels: additions without duplicates, and the database lists the
// runs take from them (local server, catalog sizes, defaults, empty sections).
#include "annex/annexd/archive_sections.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// These tests build server lists in memory, mostly through ArchiveServerListAddPair, and check how
// ArchiveServerListToDbList flattens them into one entry per server and database. Sizes come from
// an optional catalog, with kArchiveDefaultDbSize as the fallback. The source list, the catalog
// and the result are freed separately. Databases copies the names of the server at one index, so
// they can be compared as a vector.
std::vector<std::string> Databases(ArchiveServerList* list, int i) {
    std::vector<std::string> out;
    auto* entry = static_cast<ArchiveServerEntry*>(ARR_Get(list, i));
    for (int j = 0; j < ARR_Count(entry->databases); ++j) out.push_back(static_cast<char*>(ARR_Get(entry->databases, j)));
    return out;
}

TEST(ArchiveSections, PairsAreAddedOncePerServerInOrder) {
    ArchiveServerList* list = ARR_New();
    EXPECT_EQ(ArchiveServerListAddPair(list, "Local", "arch\\a1.nsf"), 1);
    // The result tells whether something was added: 0 for a pair already there, which leaves the
    // list unchanged.
    EXPECT_EQ(ArchiveServerListAddPair(list, "Local", "arch\\a1.nsf"), 0);
    EXPECT_EQ(ArchiveServerListAddPair(list, "Srv1", "x.nsf"), 1);
    EXPECT_EQ(ArchiveServerListAddPair(list, "Local", "arch\\a2.nsf"), 1);
    EXPECT_EQ(ArchiveServerListAddPair(list, "srv1", "x.nsf"), 1);   // names compare exactly
    ASSERT_EQ(ARR_Count(list), 3);
    // The second Local database was added after Srv1 but joins the existing Local entry, so
    // servers keep the order of their first appearance.
    EXPECT_EQ(Databases(list, 0), (std::vector<std::string>{"arch\\a1.nsf", "arch\\a2.nsf"}));
    EXPECT_EQ(Databases(list, 1), (std::vector<std::string>{"x.nsf"}));
    ArchiveServerListFree(list);
}

TEST(ArchiveSections, DbListTakesLocalAsEmptyServerAndSizesFromTheCatalog) {
    ArchiveServerList* list = ARR_New();
    ArchiveServerListAddPair(list, "Local", "arch\\a1.nsf");
    ArchiveServerListAddPair(list, "Local", "arch\\a2.nsf");
    ArchiveServerListAddPair(list, "Srv1", "b.nsf");

    HlLst* catalog = HlLstCreate();
    HlLstSetDestroyFunc(catalog, std::free);
    // The catalog names the local server with an empty string, and the first path differs in case
    // from the list's, so finding its 5000 proves that file names are matched without regard to
    // case.
    struct { const char* server; const char* file; uint32_t size; } rows[] = {
        {"", "ARCH\\A1.NSF", 5000}, {"", "arch\\a2.nsf", 0}};
    for (const auto& r : rows) {
        auto* e = static_cast<AttachmentDbEntry*>(std::calloc(1, sizeof(AttachmentDbEntry)));
        std::snprintf(e->serverName, sizeof e->serverName, "%s", r.server);
        std::snprintf(e->fileName, sizeof e->fileName, "%s", r.file);
        e->sizeBytes = r.size;
        // Called once the server and file names are filled in, as the net path is made from them.
        NSFSTORE_WriteNetPath(e);
        HlLstAdd(catalog, e);
    }
    // The same list is converted twice, with the catalog and then with none. The cast gives both
    // elements one type, which the braced list needs.
    for (HlLst* cat : {catalog, static_cast<HlLst*>(nullptr)}) {
        AttachmentDbList* dbs = ArchiveServerListToDbList(list, cat);
        ASSERT_NE(dbs, nullptr);
        ASSERT_EQ(dbs->count, 3);
        // These pointers are borrowed from the result and end with ArchiveDbListFree, so the
        // checks come before it.
        std::vector<AttachmentDbEntry*> e;
        for (HlLstElt* n = dbs->entries->head; n; n = n->next) e.push_back(static_cast<AttachmentDbEntry*>(n->data));
        EXPECT_STREQ(e[0]->serverName, "");
        EXPECT_STREQ(e[0]->netPath, "arch\\a1.nsf");
        EXPECT_EQ(e[0]->sizeBytes, cat ? 5000u : kArchiveDefaultDbSize);
        EXPECT_EQ(e[1]->sizeBytes, kArchiveDefaultDbSize);   // a catalog size of 0
        EXPECT_STREQ(e[2]->serverName, "Srv1");
        EXPECT_EQ(e[2]->sizeBytes, kArchiveDefaultDbSize);   // not in the catalog
        EXPECT_STREQ(e[2]->dbmsId, "");
        ArchiveDbListFree(dbs);
    }
    HlLstDestroy(catalog);
    ArchiveServerListFree(list);
}

TEST(ArchiveSections, ServersWithoutDatabasesGiveAnEmptyList) {
    ArchiveServerList* list = ARR_New();
    ArchiveServerEntry* entry = ArchiveServerEntryNew();
    std::snprintf(entry->name, sizeof entry->name, "Srv1");
    // The entry is put in by hand because ArchiveServerListAddPair takes a database along with the
    // server.
    ARR_Set(list, ARR_Append(list, sizeof(ArchiveServerEntry*)), entry);
    AttachmentDbList* dbs = ArchiveServerListToDbList(list, nullptr);
    // Nothing to convert still gives a list object with count 0, not nullptr, and it has to be
    // freed like any other.
    ASSERT_NE(dbs, nullptr);
    EXPECT_EQ(dbs->count, 0);
    ArchiveDbListFree(dbs);
    ArchiveServerListFree(list);
}

}  // namespace
