// The catalog read against a scripted host: the calls and arguments it makes, how rows become
// entries, and that every failure (a refused request, a failure raised into its error record)
// gives no list and leaves nothing behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "annex/annexd/catalog.h"
#include "platform/os/os.h"

namespace {

// The rows and switches are set by a test before the read; the calls and the instance count are
// filled in by the callbacks during it.
struct ScriptedHost {
    std::vector<std::map<std::string, std::string>> rows;
    int dataResult = 0;
    bool raiseInFieldRead = false;
    std::vector<std::string> calls;
    // Goes up on create and down on terminate, so a value other than 0 after a test means an
    // instance was leaked or ended twice.
    int liveInstances = 0;
};
// Points at the current fixture's host, so the callbacks may run only between SetUp and the end of
// that test.
ScriptedHost* g_host = nullptr;

void* CreateInstance(void* session, ElogRecord*) {
    // The session is read as text, which is why the tests pass an application name for it. A null
    // session must be turned away before this call.
    g_host->calls.push_back(std::string("create ") + static_cast<const char*>(session));
    ++g_host->liveInstances;
    return g_host;
}
int CreateInfo(void*, const char* component, int records, ElogRecord*) {
    g_host->calls.push_back("info " + std::string(component) + " " + std::to_string(records));
    return 0;
}
int SetHeaderField(void*, const char* field, const char* text, ElogRecord*) {
    g_host->calls.push_back("header " + std::string(field) + "=" + text);
    return 0;
}
int GetWFData(void*, int code, int rows, const char* action, const char* key1, const char* key2, ElogRecord*) {
    g_host->calls.push_back("data " + std::to_string(code) + " " + std::to_string(rows) + " " + action + " " + key1 +
                            " [" + key2 + "]");
    return g_host->dataResult;
}
void* GetWFInfoStruct(void* instance) { return instance; }
int GetNumRecs(void*, ElogRecord*) { return static_cast<int>(g_host->rows.size()); }
int GetMiscField(void*, const char* field, char* buffer, int, int row, int selector, ElogRecord* rec) {
    // Checked on every field read, since these reads are not recorded in calls.
    EXPECT_EQ(selector, 5);
    // Raised before the buffer is written, so the reader has no value to fall back on.
    if (g_host->raiseInFieldRead) return ElogRaise(rec, ELOG_FAILURE, 99, "host gone");
    // A field missing from the script reads as empty text.
    std::snprintf(buffer, 1024, "%s", g_host->rows[static_cast<size_t>(row)][field].c_str());
    return 0;
}
int TerminateInstance(void*) {
    --g_host->liveInstances;
    return 0;
}
const CatalogHost kHost = {CreateInstance, CreateInfo, SetHeaderField, GetWFData,
                           GetWFInfoStruct, GetNumRecs, GetMiscField, TerminateInstance};

struct CatalogRead : ::testing::Test {
    ScriptedHost host;
    std::string oldDir, dir;
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir = cwd;
        dir = os::MakeTempDirectory("annex_catalog");
        ASSERT_EQ(chdir(dir.c_str()), 0);   // for ERROR.LOG
        g_host = &host;
        annexd::SetCatalogHost(&kHost);
    }
    void TearDown() override {
        // Runs after each test, so the failure paths are also held to ending the instance they
        // created.
        EXPECT_EQ(host.liveInstances, 0);
        annexd::SetCatalogHost(nullptr);
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

TEST_F(CatalogRead, RowsBecomeEntriesInCatalogOrder) {
    host.rows = {
        {{"DBMS_ID", "DB01      "}, {"SERVER_NAME", "  CN=Srv1/O=Acme  "}, {"FILE_NAME", "apps\\a.nsf "}, {"DATABASE_SIZE", "2048"}},
        {{"DBMS_ID", "DB02"}, {"SERVER_NAME", ""}, {"FILE_NAME", "b.nsf"}, {"DATABASE_SIZE", "x"}},
        {{"DBMS_ID", "TOOLONGID12"}, {"SERVER_NAME", ""}, {"FILE_NAME", "c.nsf"}, {"DATABASE_SIZE", "1"}},
        {{"DBMS_ID", "DB04"}, {"SERVER_NAME", ""}, {"FILE_NAME", "d.nsf"}, {"DATABASE_SIZE", "4194304"}},   // 4 GiB
    };
    char app[] = "CLAIMS";
    AttachmentDbList* list = S_GetAppDBList(app);
    ASSERT_NE(list, nullptr);
    // The whole sequence is compared, so an extra request or a changed order fails too: one data
    // call has to bring all rows.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"create CLAIMS", "info DBCT_1 1", "header WFTI_SUB_FUNC_CD=02",
                                                    "header WFTI_COMP_NAME=DBCT_1", "data 27 0 3 SUSF []"}));
    // Four rows give three entries. TOOLONGID12 has 11 characters and is dropped, not shortened,
    // as a cut id could name another database.
    ASSERT_EQ(list->count, 3);   // the row whose id does not fit is left out
    auto* first = static_cast<AttachmentDbEntry*>(list->entries->head->data);
    auto* second = static_cast<AttachmentDbEntry*>(list->entries->head->next->data);
    EXPECT_STREQ(first->dbmsId, "DB01");
    EXPECT_STREQ(first->serverName, "  CN=Srv1/O=Acme");   // leading blanks are kept
    EXPECT_STREQ(first->fileName, "apps\\a.nsf");
    EXPECT_STREQ(first->netPath, "  CN=Srv1/O=Acme!!apps\\a.nsf");
    // The host gives the size in units of 1024 bytes: 2048 * 1024 = 2097152.
    EXPECT_EQ(first->sizeBytes, 2097152u);
    EXPECT_STREQ(second->netPath, "b.nsf");
    // A size that is not a number becomes 0, but the row is kept.
    EXPECT_EQ(second->sizeBytes, 0u);
    auto* third = static_cast<AttachmentDbEntry*>(list->entries->head->next->next->data);
    // 4194304 * 1024 = 4294967296, one more than 32 bits can hold; plain truncation would give 0.
    EXPECT_EQ(third->sizeBytes, UINT32_MAX);   // too large for 32 bits: the largest room, not 0
    ATDBCOM_FreeDbList(list);
}

TEST_F(CatalogRead, FailuresGiveNoList) {
    char app[] = "CLAIMS";
    AttachmentDbList* empty = S_GetAppDBList(app);   // no rows: a list, not none
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->count, 0);
    ATDBCOM_FreeDbList(empty);

    host.dataResult = 1;
    EXPECT_EQ(S_GetAppDBList(app), nullptr);
    host.dataResult = 0;
    // One row is needed here: without it no field would be read and the raise would never happen.
    host.rows = {{{"DBMS_ID", "DB01"}}};
    host.raiseInFieldRead = true;
    EXPECT_EQ(S_GetAppDBList(app), nullptr);
    EXPECT_EQ(S_GetAppDBList(nullptr), nullptr);
}

}  // namespace
