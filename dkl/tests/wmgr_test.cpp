// The main-window lookup and the wait state as a lock of the desktop: a second "on" changes
// nothing, the first "off" ends it.
#include "dkl/dkl.h"
#include "wkres/tests/desk_fixture.h"

namespace {

using WaitState = DeskFixture;

TEST_F(WaitState, IsALockFlagOfTheMainWindowsDesktop) {
    WIN_Init(main_);
    EXPECT_EQ(WMGR_GetMainWin(), main_);
    WMGR_SetWaitState(main_, 1);
    EXPECT_EQ(CWIN_IsLocked(main_), 1);
    EXPECT_EQ(MSW_IsWaitCursor(), 1);
    WMGR_SetWaitState(main_, 1);   // a second "on" does nothing
    WMGR_SetWaitState(main_, 0);   // the first "off" ends it
    EXPECT_EQ(CWIN_IsLocked(main_), 0);
    EXPECT_EQ(MSW_IsWaitCursor(), 0);
    WMGR_SetWaitState(main_, 0);   // an "off" while unlocked changes nothing
    EXPECT_EQ(CWIN_IsLocked(main_), 0);
}

TEST_F(WaitState, NoMainWindowWithoutADesktopWindow) {
    static_cast<CWinRec*>(main_)->desktop = nullptr;
    WIN_Init(main_);
    EXPECT_EQ(WMGR_GetMainWin(), nullptr);
    EXPECT_EQ(WMGR_GetMainPanel(), nullptr);
    static_cast<CWinRec*>(main_)->desktop = desktop_;
}

TEST(DklLibInit, SecondCallReturnsOne) {
    DKL_LibInit();
    EXPECT_EQ(DKL_LibInit(), 1);
}

}  // namespace
