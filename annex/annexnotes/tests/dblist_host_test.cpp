// The database list built from rows the host returned: a signed-on session on a small host
// fixture, one read of the catalog rows, and ATTCHDB_CreateDbList over them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "annex/annexnotes/annexnotes.h"
#include "platform/os/os.h"
#include "platform/rlx/host.h"
#include "platform/rlx/rlx.h"
#include "platform/rlx/tests/claims_session.h"

namespace {

class DbListFromHost : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = os::MakeTempDirectory("annexnotes_host");
        ASSERT_FALSE(dir_.empty());
        oldDir_ = std::filesystem::current_path().string();
        os::SetCurrentDirectory(dir_);
        host_.Open(dir_, std::string(HL_TEST_DATA) + "/dblist_host.sql");
        if (HasFatalFailure()) return;
        ASSERT_EQ(ATTCHDB_InitFuncs(&table_), 0);
    }
    void TearDown() override {
        if (wf_) WftiTerminateInstance(&wf_);
        host_.Close();
        os::SetCurrentDirectory(oldDir_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    // Reads the catalog rows into a fresh instance; their number.
    int ReadRows() {
        if (wf_) WftiTerminateInstance(&wf_);
        wf_ = WftiCreateInstance(host_.session, nullptr);
        WftiCreateInfo(wf_, "DBCT_1", 1, nullptr);
        WftiSetHeaderField(wf_, "WFTI_SUB_FUNC_CD", "02", nullptr);
        WftiSetHeaderField(wf_, "WFTI_COMP_NAME", "DBCT_1", nullptr);
        if (WftiGetWFData(wf_, 27, 0, "3", "SUSF", "", nullptr) != 0) return -1;
        return WftiGetNumRecs(wf_, nullptr);
    }
    std::string dir_, oldDir_;
    rlxtest::ClaimsSession host_;
    WFTIINSTANCE wf_ = nullptr;
    AttchDbFunctionTable table_{};
};

TEST_F(DbListFromHost, RowsBecomeTheListAndABadRowDiscardsIt) {
    ASSERT_EQ(ReadRows(), 2);
    ElogRecord rec;
    ElogEnter(&rec, nullptr, __FILE__, "test", "TEST", "testing");
    DbcatInfo* info = table_.createDbList(wf_, 2, &rec);
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->count, 2);
    auto* first = static_cast<DbcatEntry*>(info->list->head->data);
    auto* second = static_cast<DbcatEntry*>(info->list->head->next->data);
    EXPECT_STREQ(first->netPath, "alpha!!att\\d1.nsf");
    EXPECT_STREQ(second->netPath, "local.nsf");
    table_.terminateAppInfo(&info);

    info = table_.createDbList(wf_, 0, &rec);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->count, 0);
    EXPECT_EQ(info->list, nullptr);
    table_.terminateAppInfo(&info);

    // A failing host call (a row the reply does not have) gives no list.
    EXPECT_EQ(table_.createDbList(wf_, 3, &rec), nullptr);

    // A row whose server and name make too long a path discards the rows read before it.
    rlx::RunHostScript("UPDATE workflow_rows SET value = '" + std::string(200, 's') +
                       "' WHERE row_no = 2 AND field_name = 'SERVER_NAME';"
                       "UPDATE workflow_rows SET value = '" + std::string(200, 'f') +
                       "' WHERE row_no = 2 AND field_name = 'DATABASE_NAME';");
    ASSERT_EQ(ReadRows(), 2);
    info = table_.createDbList(wf_, 2, &rec);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->count, -1);
    EXPECT_EQ(info->list, nullptr);
    table_.terminateAppInfo(&info);
}

}  // namespace
