// The QUOR session accessors the dictionary tool reads: a messaging handle per session, the
// application identifier, the QUOR user id and password; nothing for a closed session.
#include "platform/lnq/lnq.h"
#include "platform/rlx/tests/host_fixture.h"

TEST_F(RlxHostTest, SessionAccessorsOfTheTransferLayer) {
    QUORSESSION session = OpenSession();
    LNQHANDLE messaging = RlxGetMessagingHandle(session);
    ASSERT_NE(messaging, nullptr);
    EXPECT_EQ(RlxGetMessagingHandle(session), messaging);   // one handle per session
    EXPECT_STREQ(RlxGetApplicationId(session), "FINSESS");
    RlxSetUserId(session, "AB12");
    RlxSetPassword(session, "XY34");
    EXPECT_STREQ(RlxGetQuorUserId(session), "AB12");
    EXPECT_STREQ(RlxGetQuorPassword(session), "    ");     // known only from a front-end logon

    RlxReleaseMessagingHandle(session);
    RlxCloseQUORSession(rlx_, &session, nullptr);
    QUORSESSION closed = session;
    EXPECT_EQ(RlxGetMessagingHandle(closed), nullptr);
    EXPECT_STREQ(RlxGetApplicationId(closed), "");
}
