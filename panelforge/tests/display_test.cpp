// panelforge in a real window on a virtual X server with no window manager: a person clicks a row
// of the resource list and presses End; at once, with no other input, the screen shows the list
// as the kit's own picture of that state shows it (scrolled to the last row, which is selected).
// Skipped when Xvfb is not installed.
#include "platform/kit/tests/xpicture.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The list's part of a window picture, framed as a picture of its own (a pixel on each side and
// the title bar above), so the screen's list can be held against it alone.
xscreen::Screen PfListPart(const xscreen::Screen& picture, const xscreen::Place& part) {
    xscreen::Screen out;
    out.width = part.width + 2;
    out.height = part.height + xscreen::kPictureTitle + 1;
    out.rgb.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (int y = 0; y < part.height; ++y)
        for (int x = 0; x < part.width; ++x)
            out.rgb[static_cast<size_t>((xscreen::kPictureTitle + y) * out.width + 1 + x)] =
                picture.At(1 + part.x + x, xscreen::kPictureTitle + part.y + y);
    return out;
}

const std::string kPfBin = std::string(HL_BINARY_DIR) + "/bin/";
const xscreen::Place kPfList{14, 36, 470, 230};   // the resource list in the window's client area

TEST(PanelforgeScreen, EndInTheResourceListIsDrawnAtOnce) {
    if (!xscreen::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    const std::string dir = os::MakeTempDirectory("pfscreen");
    ASSERT_EQ(os::StartProcess({kPfBin + "panelcc", std::string(HL_TEST_DATA) + "/../../../demo/desktop/INV.rc", "-o",
                                dir + "/INV.DAT"}, true), 0);
    // The kit's picture of the list after the same click and key, drawn without a display.
    ASSERT_TRUE(os::WriteWholeFile(dir + "/end.txt", "click ResEditor.Resources 2 1\nkey ResEditor.Resources 28\n"
                                                     "snap ResEditor " + dir + "/end.png\nchoose ResEditor 103\n"));
    setenv("HL_KIT_SCRIPT", (dir + "/end.txt").c_str(), 1);
    setenv("HL_KIT_JOURNAL", (dir + "/end-journal.txt").c_str(), 1);
    EXPECT_EQ(os::StartProcess({kPfBin + "panelforge", dir + "/INV.DAT"}, true), 0);
    unsetenv("HL_KIT_SCRIPT");
    unsetenv("HL_KIT_JOURNAL");
    const xscreen::Screen ended = xscreen::ReadPng(dir + "/end.png");
    ASSERT_GT(ended.width, 0) << xscreen::Read(dir + "/end-journal.txt");

    pid_t xvfb = -1;
    const std::string display = xscreen::StartXvfb(&xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    const std::string journal = dir + "/journal.txt";
    pid_t app = xscreen::Spawn({kPfBin + "panelforge", "INV.DAT"}, dir,
                               {"DISPLAY=" + display, "HL_KIT_DISPLAY=1", "HL_KIT_CLOCK=wall", "HL_KIT_JOURNAL=" + journal,
                                "HL_KIT_PICTURES=" + dir + "/pictures", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"},
                               -1);
    ASSERT_GT(app, 0) << "the program did not start";
    auto x = [&](const std::string& steps) { EXPECT_EQ(xscreen::Act(display, steps, 60), "") << steps; };
    auto journaled = [&](const std::string& line) {
        return xscreen::Until([&] { return xscreen::Read(journal).find(line) != std::string::npos; }, 60000);
    };
    const std::string window = xscreen::FindWindow(display, "^Resource Editor$", 60000);
    EXPECT_FALSE(window.empty()) << xscreen::Read(journal);
    if (!window.empty()) {
        x("mousemove --window " + window + " 99 83 click 1");
        EXPECT_TRUE(journaled("person click ResEditor.Resources 2 1")) << xscreen::Read(journal);
        x("key End");
        EXPECT_TRUE(journaled("> key ResEditor.Resources 28")) << xscreen::Read(journal);
        // End changed what the list shows: the kit's picture of it is not the list as it opened.
        const xscreen::Screen opened = xscreen::ReadPng(dir + "/pictures/001-ResEditor-open.png");
        const xscreen::Screen list = PfListPart(ended, kPfList);
        EXPECT_GT(xscreen::Unlike(opened, 1 + kPfList.x, xscreen::kPictureTitle + kPfList.y, list), 0.02);
        double unlike = 1;
        xscreen::Screen screen;
        xscreen::Until([&] {
            xscreen::Place at = xscreen::WindowPlace(display, window);
            unlike = xscreen::RootShot(display, &screen) ? xscreen::Unlike(screen, at.x + kPfList.x, at.y + kPfList.y, list) : 1;
            return unlike <= 0.01;
        }, 20000);
        EXPECT_LE(unlike, 0.01) << "the screen's list is not the kit's picture of it after End";
    }
    xscreen::Stop(&app, SIGKILL);
    xscreen::Stop(&xvfb, SIGTERM);
    if (!testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
