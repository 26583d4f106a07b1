// The kit's windows on a virtual X server, with no window manager and under two common ones: a
// window opened over another, a window opened during a modal run, an alert, the file chooser and a
// help window made as a plain resource each come on the screen as the kit's picture of it and
// take the keyboard; the windows the modal run lets in take a person's clicks and keys, and a
// window it shuts out beeps. One server per
// window manager, one run of the test's program (<build>/tests/kit_display_probe) on it.
// Skipped when Xvfb is not installed, and for a window manager that is not
// (scripts/install-deps.sh installs them all).
#include "platform/kit/tests/xpicture.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using namespace xscreen;

class KitScreen : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        if (!GetParam().empty() && !OnPath(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
        dir_ = os::MakeTempDirectory("kitscreen");
        display_ = StartXvfb(&xvfb_);
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
        if (!GetParam().empty()) {
            wm_ = StartWindowManager(display_, GetParam(), dir_);
            ASSERT_GT(wm_, 0) << GetParam() << " did not start: " << Read(dir_ + "/" + GetParam() + ".log");
        }
        journal_ = dir_ + "/journal.txt";
        app_ = Spawn({std::string(HL_BINARY_DIR) + "/tests/kit_display_probe"}, dir_,
                     {"DISPLAY=" + display_, "HL_KIT_DISPLAY=1", "HL_KIT_CLOCK=wall", "HL_KIT_JOURNAL=" + journal_,
                      "HL_KIT_PICTURES=" + dir_ + "/pictures", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"},
                     -1);
        ASSERT_GT(app_, 0) << "the program did not start";
    }
    void TearDown() override {
        Stop(&app_, SIGKILL);
        Stop(&wm_, SIGKILL);
        Stop(&xvfb_, SIGTERM);
        if (!dir_.empty() && !HasFailure()) std::filesystem::remove_all(dir_);
    }
    // A person's input (xclient::Act's steps); a step the display did not take is told.
    std::string X(const std::string& steps) {
        std::string wrong = Act(display_, steps, 60);
        if (!wrong.empty()) std::printf("input \"%s\": %s\n", steps.c_str(), wrong.c_str());
        return wrong;
    }
    bool Journaled(const std::string& line) {
        return Until([&] { return Read(journal_).find(line) != std::string::npos; }, 60000);
    }
    std::string Window(const std::string& title) {
        return FindWindow(display_, "^" + title + "$", 60000);
    }
    void Click(const std::string& window, int x, int y) {
        X("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }
    // The picture the kit took of a window (or an alert) when it opened, the last one journaled.
    std::string Picture(const std::string& name) {
        std::string journal = Read(journal_), marker = "picture " + name + " \"";
        size_t at = journal.rfind(marker);
        if (at == std::string::npos) return "";
        at += marker.size();
        return dir_ + "/pictures/" + journal.substr(at, journal.find('"', at) - at);
    }
    // The window, once it is on the screen, shows what the kit's picture of it shows.
    void ExpectPictured(const std::string& window, const std::string& name) {
        ASSERT_FALSE(window.empty()) << name << " is not on the screen\n" << Read(journal_);
        std::string picture = Picture(name);
        ASSERT_FALSE(picture.empty()) << "no picture of " << name << "\n" << Read(journal_);
        EXPECT_LE(AwaitPicture(display_, window, picture, dir_ + "/screen.png"), 0.1)
            << name << " on the screen is not its picture " << picture;
    }

    int Beeps() {
        std::string journal = Read(journal_);
        int beeps = 0;
        for (size_t at = journal.find("\nbeep\n"); at != std::string::npos; at = journal.find("\nbeep\n", at + 1)) ++beeps;
        return beeps;
    }

    // A window's place on the screen and its size.
    bool ScreenGeometryOf(const std::string& window, int* x, int* y, int* w, int* h) {
        Place at = WindowPlace(display_, window);
        *x = at.x, *y = at.y, *w = at.width, *h = at.height;
        return at.width > 0;
    }

    std::string dir_, display_, journal_;
    pid_t xvfb_ = -1, wm_ = -1, app_ = -1;
};

TEST_P(KitScreen, WindowsComeOnTheScreenAndTheModalRunLetsInItsOwn) {
    std::string probe = Window("Display probe");
    ExpectPictured(probe, "Probe");

    // A modal window opened over the first: on the screen, and in front of the program's others.
    Click(probe, 165, 32);
    ASSERT_TRUE(Journaled("open Dialog")) << Read(journal_);
    std::string dialog = Window("Probe dialog");
    ExpectPictured(dialog, "Dialog");

    // A window the modal run opens takes a person's click and keys (no grab shuts it out).
    Click(dialog, 65, 32);
    ASSERT_TRUE(Journaled("open Page")) << Read(journal_);
    std::string page = Window("Probe page");
    ExpectPictured(page, "Page");
    Click(page, 110, 32);
    X("type --delay 20 ok");
    Click(page, 65, 72);
    ASSERT_TRUE(Journaled("picture alert")) << Read(journal_);
    std::string alert = Window("Question");
    ExpectPictured(alert, "alert");
    // While the alert is up the program's other windows take nothing (a press in the dialog below
    // its page), and the alert keeps the keyboard.
    Click(dialog, 220, 300);
    ASSERT_TRUE(Until([&] { return Beeps() == 1; }, 30000)) << Read(journal_);
    // The alert took the keyboard when it opened; a window manager that gave it to the dialog
    // with the press hands it back as the program brings the alert to the front, and a person
    // presses Enter once the alert is active again.
    Until([&] { return HasKeyboard(display_, alert); }, 10000);
    X("key Return");
    ASSERT_TRUE(Journaled("note field ok answer 2")) << Read(journal_);

    // A window the modal run shuts out beeps and does nothing.
    Click(probe, 65, 32);
    EXPECT_TRUE(Until([&] { return Beeps() == 2; }, 30000)) << Read(journal_);

    // A person asked for a file answers in the kit's chooser window: a name typed, Enter.
    Click(page, 265, 72);
    ASSERT_TRUE(Journaled("open FileChooser \"Probe file\"")) << Read(journal_);
    ExpectPictured(Window("Probe file"), "FileChooser");
    X("type --delay 20 out.txt");
    X("key Return");
    ASSERT_TRUE(Journaled("note file " + dir_ + "/out.txt")) << Read(journal_);
    // The chooser closed: the page under it has the keyboard again, at the widget that had it. A
    // person types once the chooser has left the screen and the page is active.
    Until([&] { return FirstWindow(display_, "^Probe file$").empty() && HasKeyboard(display_, page); }, 10000);
    X("type --delay 20 x");
    ASSERT_TRUE(Until(
        [&] {
            std::string text = Read(journal_);
            size_t closed = text.find("close FileChooser");
            size_t key = closed == std::string::npos ? closed : text.find("> key Page.", closed);
            return key != std::string::npos && text.find(" 1 \"x\"", key) != std::string::npos;
        },
        60000))
        << Read(journal_);

    // Help made as a plain resource is a window of its own on the screen.
    Click(page, 165, 72);
    ASSERT_TRUE(Journaled("open HelpWindow \"Probe help\"")) << Read(journal_);
    ExpectPictured(Window("Probe help"), "HelpWindow");

    EXPECT_EQ(Read(journal_).find("note moved"), std::string::npos) << "the shut-out window took a click";
    EXPECT_EQ(Read(journal_).find("error"), std::string::npos) << Read(journal_);
}

// A window its program closes by itself (a timer, no input) while the person has moved the mouse
// on meanwhile: the window under it takes the keyboard, and the person's next key reaches it
// with the pointer over nothing of the program's.
TEST_P(KitScreen, TheWindowUnderAClosedOneTakesTheKeys) {
    std::string probe = Window("Display probe");
    ASSERT_FALSE(probe.empty()) << Read(journal_);
    Click(probe, 165, 72);
    ASSERT_TRUE(Journaled("open Later")) << Read(journal_);
    for (int step = 0; step < 5; ++step) X("mousemove " + std::to_string(1010 - step) + " " + std::to_string(750 - step));
    ASSERT_TRUE(Journaled("close Later")) << Read(journal_);
    X("mousemove 1015 760");
    // A person types once the closed window has left the screen and the one under it is active.
    Until([&] { return FirstWindow(display_, "^Probe later$").empty() && HasKeyboard(display_, probe); }, 10000);
    X("key x");
    EXPECT_TRUE(Until(
        [&] {
            std::string text = Read(journal_);
            return text.find("> key Probe.", text.find("close Later")) != std::string::npos;
        },
        30000))
        << Read(journal_);
}

// An alert opens centred on the window that asks, not over the window that came on the screen
// last (here a window far to the lower right).
TEST_P(KitScreen, AnAlertOpensCentredOnTheWindowThatAsks) {
    std::string probe = Window("Display probe");
    ASSERT_FALSE(probe.empty()) << Read(journal_);
    Click(probe, 265, 72);   // "Side"
    ASSERT_TRUE(Journaled("open Side")) << Read(journal_);
    ASSERT_FALSE(Window("Probe side").empty()) << Read(journal_);
    Click(probe, 365, 72);   // "Confirm", from the probe's own window
    ASSERT_TRUE(Journaled("picture alert")) << Read(journal_);
    std::string alert = Window("Question");
    ASSERT_FALSE(alert.empty()) << Read(journal_);
    int px = 0, py = 0, pw = 0, ph = 0, ax = 0, ay = 0, aw = 0, ah = 0;
    ASSERT_TRUE(Until([&] { return ScreenGeometryOf(probe, &px, &py, &pw, &ph) && ScreenGeometryOf(alert, &ax, &ay, &aw, &ah) && aw > 0; }, 30000));
    // Window managers frame windows differently: a title bar's height is allowed either way.
    EXPECT_NEAR(ax + aw / 2, px + pw / 2, 40) << "alert " << ax << "," << ay << " probe " << px << "," << py;
    EXPECT_NEAR(ay + ah / 2, py + ph / 2, 40) << "alert " << ax << "," << ay << " probe " << px << "," << py;
    X("key Return");
    EXPECT_TRUE(Journaled("note confirm answer")) << Read(journal_);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, KitScreen, ::testing::Values("", "openbox", "fluxbox"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param.empty() ? std::string("none") : info.param;
                         });

}  // namespace
