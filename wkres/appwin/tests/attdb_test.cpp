// An application's attachment database information: read from the host's catalog through the
// application's session on first request, kept while connected, none without a connection.
#include "wkres/appwin/cwinattdb.h"
#include "wkres/testing/desk_fixture.h"

namespace {

using AttDBInfo = DeskFixture;

TEST_F(AttDBInfo, ComesFromTheHostCatalogOfAConnectedApplication) {
    EXPECT_EQ(CWIN_AppGetAttDBInfo(main_, "FIN"), nullptr);   // not connected
    QUORSESSION session = ConnectFin();
    ASSERT_NE(session, nullptr);
    CwinAttDBInfo* info = CWIN_AppGetAttDBInfo(main_, "FIN");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(reinterpret_cast<int32_t*>(info)[1], 2);   // the count is the record's second field
    ASSERT_EQ(info->count, 2);
    auto* first = static_cast<AttachmentDbEntry*>(info->entries->head->data);
    auto* second = static_cast<AttachmentDbEntry*>(info->entries->head->next->data);
    EXPECT_STREQ(first->dbmsId, "DB01");
    EXPECT_STREQ(first->fileName, "apps\\claims1.nsf");
    EXPECT_EQ(first->sizeBytes, 2048u * 1024u);
    EXPECT_STREQ(second->dbmsId, "DB02");
    EXPECT_EQ(CWIN_AppGetAttDBInfo(main_, "FIN"), info);   // kept, not read again

    // The catalog read through one session does not outlive it.
    CWIN_AppSetQUORSession(main_, "FIN", nullptr);
    EXPECT_EQ(CWIN_AppGetAttDBInfo(main_, "FIN"), nullptr);
    CWIN_AppSetQUORSession(main_, "FIN", session);
}

TEST_F(AttDBInfo, NoneForUnknownApplicationsMissingArgumentsOrAFailingHost) {
    ConnectFin();
    EXPECT_EQ(CWIN_AppGetAttDBInfo(main_, "HR"), nullptr);
    EXPECT_EQ(CWIN_AppGetAttDBInfo(main_, nullptr), nullptr);
    EXPECT_EQ(CWIN_AppGetAttDBInfo(nullptr, "FIN"), nullptr);
    EXPECT_EQ(CWIN_AppGetAttDBInfo(main_, "fin"), nullptr);   // logical names match exactly
    rlx::InjectFailure("WftiGetWFData", "host down");
    EXPECT_EQ(CWIN_AppGetAttDBInfo(main_, "FIN"), nullptr);
    rlx::ClearInjections();
    EXPECT_NE(CWIN_AppGetAttDBInfo(main_, "FIN"), nullptr);   // a later request reads again
}

}  // namespace
