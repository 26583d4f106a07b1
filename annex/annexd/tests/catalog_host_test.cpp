// The catalog read against the host through RLX: a host database built from a small fixture,
// a signed-on QUOR session, and the entries the one "DBCT_1" request gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "annex/annexd/catalog.h"
#include "platform/os/os.h"
#include "platform/rlx/host.h"
#include "platform/rlx/rlx.h"
#include "platform/rlx/tests/claims_session.h"

namespace {

class CatalogFromHost : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("annex_host");
        ASSERT_FALSE(dir_.empty());
        host_.Open(dir_, std::string(HL_TEST_DATA) + "/catalog_host.sql");
        if (HasFatalFailure()) return;
    }
    void TearDown() override {
        host_.Close();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    std::string dir_;
    rlxtest::ClaimsSession host_;
};

TEST_F(CatalogFromHost, TheHostsRowsBecomeTheCatalog) {
    AttachmentDbList* list = S_GetAppDBList(host_.session);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 3);
    struct Want {
        const char* dbmsId;
        const char* netPath;
        uint32_t sizeBytes;
    } wants[] = {{"DB01", "  CN=Srv1/O=Acme!!apps\\a.nsf", 2097152u}, {"DB02", "b.nsf", 0u}, {"DB01", "other.nsf", 1024u}};
    HlLstElt* node = list->entries->head;
    for (const Want& w : wants) {
        ASSERT_NE(node, nullptr);
        auto* entry = static_cast<AttachmentDbEntry*>(node->data);
        EXPECT_STREQ(entry->dbmsId, w.dbmsId);   // the host's blank padding is cut, leading blanks kept
        EXPECT_STREQ(entry->netPath, w.netPath);
        EXPECT_EQ(entry->sizeBytes, w.sizeBytes);
        node = node->next;
    }
    EXPECT_STREQ(ATDBCOM_FindDb(list, "DB01")->fileName, "apps\\a.nsf");   // the first of a repeated id
    ATDBCOM_FreeDbList(list);

    // Each read sees the host's rows as they are now; a host without catalog rows gives an empty list.
    rlx::RunHostScript("DELETE FROM workflow_rows WHERE data_code = '27 DBCT' AND row_no > 1;");
    list = S_GetAppDBList(host_.session);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 1);
    ATDBCOM_FreeDbList(list);
    rlx::RunHostScript("DELETE FROM workflow_rows;");
    list = S_GetAppDBList(host_.session);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 0);
    ATDBCOM_FreeDbList(list);
}

TEST_F(CatalogFromHost, HostFailuresGiveNoCatalog) {
    // A field the host does not know fails its read, which ends the catalog read.
    rlx::RunHostScript("DELETE FROM workflow_fields WHERE field_name = 'FILE_NAME';");
    EXPECT_EQ(S_GetAppDBList(host_.session), nullptr);
    ASSERT_EQ(RlxCloseQUORSession(host_.rlx, &host_.session, nullptr), 0);
    QUORSESSION stale = reinterpret_cast<QUORSESSION>(dir_.data());   // not a session of RLX
    EXPECT_EQ(S_GetAppDBList(stale), nullptr);
}

}  // namespace
