// Screen capture: a rectangle gives a bitmap of its size and a journal line; an empty one none;
// objects are released once.
#include "platform/wkscr/wkscr.h"

#include <gtest/gtest.h>

#include "platform/kit/kittest.h"

TEST(ScreenCapture, CapturesAreJournaledAndReleasedOnce) {
    kit::ClearJournal();
    WkScrRect rect{10, 20, 110, 70};
    HBITMAP bitmap = CopyScreenToBitmap(&rect);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(100, bitmap->width);
    EXPECT_EQ(50, bitmap->height);
    WkScrRect empty{10, 20, 10, 70};
    EXPECT_EQ(nullptr, CopyScreenToBitmap(&empty));
    ASSERT_EQ(2u, kit::Journal().size());
    EXPECT_EQ("wkscr copy 10 20 110 70", kit::Journal()[0]);
    HPALETTE palette = GetSystemPalette();
    EXPECT_EQ(1, DeleteObject(bitmap));
    EXPECT_EQ(0, DeleteObject(bitmap));
    EXPECT_EQ(1, DeleteObject(palette));
}
