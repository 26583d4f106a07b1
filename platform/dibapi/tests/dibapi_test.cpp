// Bitmap printing: a capture becomes a DIB that prints as a BMP file of its size (with the dialog
// or directly), a cancelled dialog prints nothing, and errors are shown.
#include "platform/dibapi/dibapi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/kit/kittest.h"
#include "platform/os/os.h"

TEST(BitmapPrinting, ADibPrintsAsABmpFileOrIsCancelled) {
    kit::Reset();
    std::string dir = os::MakeTempDirectory("dibapi");
    setenv("HL_PRINT_DIR", dir.c_str(), 1);
    WkScrRect rect{0, 0, 3, 2};
    HBITMAP bitmap = CopyScreenToBitmap(&rect);
    HPALETTE palette = GetSystemPalette();
    HDIB dib = BitmapToDIB(bitmap, palette);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(DIB_OK, PrintDIBNoDlg(dib, 1, 0, 0, "Main", nullptr));
    EXPECT_EQ(54 + 2 * 12, os::FileSize(os::JoinPath(dir, "print1.bmp"))) << "rows padded to 4 bytes";
    DibSetNextDialogResult(DIB_ERR_CANCELLED);
    EXPECT_EQ(DIB_ERR_CANCELLED, PrintDIB(dib, 1, 0, 0, "Main", nullptr));
    EXPECT_FALSE(os::FileExists(os::JoinPath(dir, "print2.bmp")));
    EXPECT_EQ(DIB_OK, PrintDIB(dib, 1, 0, 0, "Main", nullptr));
    EXPECT_EQ(nullptr, BitmapToDIB(nullptr, palette));
    kit::AnswerNextAlert(4);
    DIBError(DIB_ERR_FILE);
    const auto& j = kit::Journal();
    EXPECT_NE(std::find(j.begin(), j.end(), "dibapi print \"Main\" 3x2 option 1 direct"), j.end());
    EXPECT_NE(std::find(j.begin(), j.end(), "dibapi error 4"), j.end());
    DestroyDIB(dib);
    DeleteObject(bitmap);
    DeleteObject(palette);
    unsetenv("HL_PRINT_DIR");
}
