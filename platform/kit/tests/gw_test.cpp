// The generic-window library's start, class installation and end, in and out of order, and the
// trace output's mode.
#include <gtest/gtest.h>

#include "platform/kit/kit.h"

TEST(KitStart, InstallNeedsAStartAndAnEndUndoesIt) {
    GW_Exit();
    EXPECT_EQ(GW_IsStarted(), 0);
    EXPECT_EQ(GW_Install(), 0);      // not started yet
    EXPECT_EQ(GW_Init(), 1);
    EXPECT_EQ(GW_Init(), 1);         // a second start is harmless
    EXPECT_EQ(GW_Install(), 1);
    EXPECT_EQ(GW_Install(), 1);
    EXPECT_EQ(GW_IsStarted(), 1);
    EXPECT_EQ(GW_Exit(), 1);
    EXPECT_EQ(GW_Exit(), 0);         // already ended
    EXPECT_EQ(GW_Install(), 0);
}

TEST(KitStart, OnlyTheDiagnosticTraceModeIsAccepted) {
    EXPECT_EQ(STR_SetPrintMode(0), 0);
    EXPECT_EQ(STR_SetPrintMode(1), -1);
    EXPECT_EQ(STR_SetPrintMode(0), 0);
}
