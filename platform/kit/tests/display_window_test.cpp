// Top-level windows on a virtual X server (HL_KIT_DISPLAY=1), with a program of the test's own:
// a person's size of the real window reaches the program as the size event (111) with the new
// size, the program's call that places the window moves the real one, a pop-up menu opened by a
// quick right click stays up for the choice, and a press that follows the mouse gets its moves.
// Skipped when Xvfb is not installed (scripts/install-deps.sh installs it).
#include "platform/kit/tests/xscreen.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace xscreen;

class KitDisplayWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        dir_ = os::MakeTempDirectory("kitwindow");
        display_ = StartXvfb(&xvfb_);
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
        journal_ = dir_ + "/journal.txt";
        app_ = Spawn({std::string(HL_BINARY_DIR) + "/tests/kit_display_probe"}, dir_,
                     {"DISPLAY=" + display_, "HL_KIT_DISPLAY=1", "HL_KIT_CLOCK=wall", "HL_KIT_JOURNAL=" + journal_,
                      "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"},
                     -1);
        ASSERT_GT(app_, 0) << "the program did not start";
        window_ = FindWindow(display_, "^Display probe$", 60000);
        ASSERT_FALSE(window_.empty()) << Read(journal_);
    }
    void TearDown() override {
        Stop(&app_, SIGKILL);
        Stop(&xvfb_, SIGTERM);
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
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
    // "x,y" of the real window on the screen.
    std::string Position() {
        Place at = WindowPlace(display_, window_);
        return at.width > 0 ? std::to_string(at.x) + "," + std::to_string(at.y) : "";
    }

    size_t VisibleWindows() { return Windows(display_, ".", true).size(); }

    std::string dir_, display_, journal_, window_;
    pid_t xvfb_ = -1, app_ = -1;
};

TEST_F(KitDisplayWindow, APersonsSizeReachesTheProgramAsTheSizeEvent) {
    X("windowsize " + window_ + " 500 360");
    ASSERT_TRUE(Journaled("note sized 500 360")) << Read(journal_);
    EXPECT_NE(Read(journal_).find("> place Probe "), std::string::npos) << Read(journal_);
    // The program's layout follows: the window is drawn at the size the person gave it.
    Place sized = WindowPlace(display_, window_);
    EXPECT_EQ(std::to_string(sized.width) + "x" + std::to_string(sized.height), "500x360");
}

TEST_F(KitDisplayWindow, TheProgramsPlacingCallMovesTheRealWindow) {
    ASSERT_TRUE(Journaled("display open"));
    X("mousemove --window " + window_ + " 60 32 click 1");
    ASSERT_TRUE(Journaled("note moved")) << Read(journal_);
    EXPECT_TRUE(Until([&] { return Position() == "200,150"; }, 20000)) << Position();
    EXPECT_EQ(Read(journal_).find("note sized"), std::string::npos) << "a move is no size";
}

// A quick right click (press and release) opens the pop-up menu, which stays up for the choice:
// the release of the click that opened it does not close it.
TEST_F(KitDisplayWindow, AQuickRightClickLeavesThePopUpMenuUpForAChoice) {
    ASSERT_TRUE(Journaled("display open"));
    size_t before = VisibleWindows();
    X("mousemove --window " + window_ + " 265 32 mousedown 3 mouseup 3");   // on "Menu"
    ASSERT_TRUE(Until([&] { return VisibleWindows() > before; }, 30000)) << Read(journal_);
    EXPECT_EQ(Read(journal_).find("note popup"), std::string::npos) << Read(journal_);
    X("key Down Return");
    EXPECT_TRUE(Journaled("note popup 7")) << Read(journal_);
}

// A pop-up menu opened by the keys (Shift+F10 on "Menu", reached by Shift+Tab) opens at that
// button, not where the person last clicked ("Idle", at the window's left).
TEST_F(KitDisplayWindow, APopUpOpenedByKeysOpensAtTheFocusedWidget) {
    ASSERT_TRUE(Journaled("display open"));
    X("mousemove --window " + window_ + " 65 72 click 1");   // on "Idle"
    ASSERT_TRUE(Journaled("note idle wakeups ")) << Read(journal_);
    std::vector<std::string> before = Windows(display_, ".", true);
    X("key shift+Tab shift+Tab shift+F10");
    std::string menu;
    ASSERT_TRUE(Until([&] {
        for (const std::string& w : Windows(display_, ".", true))
            if (std::find(before.begin(), before.end(), w) == before.end()) menu = w;
        return !menu.empty();
    }, 30000)) << Read(journal_);
    Place at = WindowPlace(display_, menu), probe = WindowPlace(display_, window_);
    // "Menu" spans 220 to 310 across and 20 to 44 down; the pop-up opens under its middle.
    EXPECT_GT(at.x - probe.x, 200) << "menu at " << at.x << "," << at.y << ", window at " << probe.x << "," << probe.y;
    EXPECT_LT(at.x - probe.x, 320) << "menu at " << at.x << "," << at.y << ", window at " << probe.x << "," << probe.y;
    EXPECT_LT(at.y - probe.y, 80) << "menu at " << at.x << "," << at.y << ", window at " << probe.x << "," << probe.y;
    X("key Escape");
    EXPECT_TRUE(Journaled("note popup 0")) << Read(journal_);
}

// A menu a person chooses from leaves nothing of itself behind: the heap the program holds after
// the 25th choice is where it was after the 5th.
TEST_F(KitDisplayWindow, MenusAPersonChoosesFromLeaveNothingBehind) {
    ASSERT_TRUE(Journaled("display open"));
    auto chosen = [&] {
        std::string text = Read(journal_);
        size_t n = 0;
        for (size_t at = text.find("note heap "); at != std::string::npos; at = text.find("note heap ", at + 1)) ++n;
        return n;
    };
    auto heap = [&] {
        std::string text = Read(journal_);
        size_t at = text.rfind("note heap ");
        return at == std::string::npos ? 0.0 : std::strtod(text.c_str() + at + 10, nullptr);
    };
    double early = 0;
    for (size_t round = 1; round <= 25; ++round) {
        size_t before = VisibleWindows();
        X("mousemove --window " + window_ + " 265 32 mousedown 3 mouseup 3");   // on "Menu"
        ASSERT_TRUE(Until([&] { return VisibleWindows() > before; }, 30000)) << Read(journal_);
        X("key Down Return");
        ASSERT_TRUE(Until([&] { return chosen() == round; }, 30000)) << Read(journal_);
        ASSERT_TRUE(Journaled("note popup 7"));
        if (round == 5) early = heap();
    }
    EXPECT_LT((heap() - early) / 20, 1024.0) << "bytes kept per menu, from " << early << " to " << heap();
}

// A press on a widget whose program follows the held button (a drag) gets the person's moves
// until the release, in the widget's coordinates.
TEST_F(KitDisplayWindow, APressThatTracksTheMouseGetsThePersonsMovesUntilTheRelease) {
    ASSERT_TRUE(Journaled("display open"));
    X("mousemove --window " + window_ + " 365 32 mousedown 1");   // on "Drag", at (45, 12) of it
    X("mousemove --window " + window_ + " 385 52");
    X("mousemove --window " + window_ + " 405 72 mouseup 1");
    ASSERT_TRUE(Journaled("note dragged ")) << Read(journal_);
    EXPECT_NE(Read(journal_).find(" to 85,52"), std::string::npos) << Read(journal_);
    EXPECT_EQ(Read(journal_).find("note dragged 0 "), std::string::npos) << Read(journal_);
}

// A person who types on at once after the key that opens a window (before the window is on the
// screen, the keyboard still on the window behind) types into the window that opens, which the
// program made the active one: the key is not left to the window behind it.
TEST_F(KitDisplayWindow, AKeyTypedAheadReachesTheWindowJustOpened) {
    ASSERT_TRUE(Journaled("display open"));
    auto count = [&](const std::string& line) {
        std::string text = Read(journal_);
        int n = 0;
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
        return n;
    };
    // "Later" takes the focus with a click; its window closes itself a second after it opens.
    X("mousemove --window " + window_ + " 165 72 click 1");
    ASSERT_TRUE(Until([&] { return count("close Later") == 1; }, 30000)) << Read(journal_);
    for (int round = 2; round <= 3; ++round) {
        X("key --delay 0 Return x");
        ASSERT_TRUE(Until([&] { return count("> key ") >= 2 * round - 2; }, 30000)) << Read(journal_);
        std::string journal = Read(journal_);
        std::string key = journal.substr(journal.rfind("> key "));
        EXPECT_EQ(key.substr(0, key.find('\n')), "> key Later 1 \"x\"") << "round " << round << "\n" << journal;
        ASSERT_TRUE(Until([&] { return count("close Later") >= round; }, 30000)) << journal;
    }
}

// An idle program sleeps: over half a second with nothing to do it wakes only for its timer and
// paints only what its last event changed (a loop that woke to poll every few milliseconds, or
// drew its windows again each time, wakes and paints many times); the timer fires without any
// input, and a post from another thread ends the sleep at once.
TEST_F(KitDisplayWindow, AnIdleProgramSleepsUntilItsTimerOrAPost) {
    ASSERT_TRUE(Journaled("display open"));
    X("mousemove --window " + window_ + " 65 72 click 1");   // on "Idle"
    ASSERT_TRUE(Journaled("note idle wakeups ")) << Read(journal_);
    std::string journal = Read(journal_);
    unsigned long wakeups = 99, paints = 99;
    ASSERT_EQ(std::sscanf(journal.c_str() + journal.find("note idle wakeups "), "note idle wakeups %lu paints %lu", &wakeups, &paints), 2);
    EXPECT_LE(wakeups, 6u) << journal;
    EXPECT_LE(paints, 3u) << journal;
    int fd = -1;
    ASSERT_TRUE(Until([&] { return (fd = open((dir_ + "/wake").c_str(), O_WRONLY | O_NONBLOCK)) >= 0; }, 30000));
    close(fd);
    EXPECT_TRUE(Journaled("note posted")) << Read(journal_);
}

}  // namespace
