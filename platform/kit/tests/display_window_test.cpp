// Top-level windows on a virtual X server (HL_KIT_DISPLAY=1), with a program of the test's own:
// a person's size of the real window reaches the program as the size event (111) with the new
// size, the program's call that places the window moves the real one, a pop-up menu opened by a
// quick right click stays up for the choice, and a press that follows the mouse gets its moves.
// Child windows keep their places when made active, a window taller than the screen takes the
// screen's size and scrolls, the clipboard is the display's, and numbers read and write alike under
// a person's decimal comma (the probe runs under de_DE.UTF-8 where it is installed).
// Skipped when Xvfb is not installed (scripts/install-deps.sh installs it).
#include "platform/kit/tests/xscreen.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <locale.h>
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
        if (locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr)) {
            freelocale(comma);
            locale_ = "de_DE.UTF-8";
        }
        app_ = StartProbe(dir_, journal_);
        ASSERT_GT(app_, 0) << "the program did not start";
        window_ = FindWindow(display_, "^Display probe$", 60000);
        ASSERT_FALSE(window_.empty()) << Read(journal_);
    }
    void TearDown() override {
        Stop(&app_, SIGKILL);
        Stop(&xvfb_, SIGTERM);
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    pid_t StartProbe(const std::string& dir, const std::string& journal) {
        std::vector<std::string> env{"DISPLAY=" + display_, "HL_KIT_DISPLAY=1", "HL_KIT_CLOCK=wall", "HL_KIT_JOURNAL=" + journal,
                                     "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
        if (!locale_.empty()) env.insert(env.end(), {"LANG=" + locale_, "LC_ALL=" + locale_});
        return Spawn({std::string(HL_BINARY_DIR) + "/tests/kit_display_probe"}, dir, env, -1);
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

    std::string dir_, display_, journal_, window_, locale_;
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

// Numbers the program reads and writes keep the point under a person's decimal comma: "4.50"
// reads as 4.5 (not 4) and 4.5 is written "4.50" (not "4,50"); typed text still takes UTF-8.
TEST_F(KitDisplayWindow, NumbersKeepTheirPointUnderADecimalComma) {
    if (locale_.empty()) GTEST_SKIP() << "no de_DE.UTF-8 locale (scripts/install-deps.sh makes one)";
    ASSERT_TRUE(Journaled("display open"));
    X("mousemove --window " + window_ + " 65 112 click 1");   // "Number"
    EXPECT_TRUE(Journaled("note number 4.5 4.50")) << Read(journal_);
}

// Making a child window active, by a click on its caption with no drag, moves neither it nor the
// other one: a click where a window's button is drawn meets that button.
TEST_F(KitDisplayWindow, ChildWindowsStayWhereTheyAreWhenMadeActive) {
    ASSERT_TRUE(Journaled("display open"));
    X("mousemove --window " + window_ + " 165 112 click 1");   // "Kids": A, and B over it
    std::string kids = FindWindow(display_, "^Probe kids$", 30000);
    ASSERT_FALSE(kids.empty()) << Read(journal_);
    ASSERT_TRUE(Until([&] { return HasKeyboard(display_, kids); }, 30000));
    X("mousemove --window " + kids + " 100 16 click 1");   // A's caption: A comes up
    X("mousemove --window " + kids + " 250 40 click 1");   // B's caption, right of A: B comes up
    X("mousemove --window " + kids + " 20 40 click 1");    // A's button, left of B
    ASSERT_TRUE(Journaled("note pressed ")) << Read(journal_);
    EXPECT_NE(Read(journal_).find("note pressed InA"), std::string::npos) << Read(journal_);
    EXPECT_EQ(Read(journal_).find("> place"), std::string::npos) << Read(journal_);
}

// A window taller than the screen takes the screen's size, and its scroll panel scrolls: Tab to a
// field out of view brings it into view, the wheel and a drag of the bar's thumb move it, and a
// click then meets the field drawn under it. The window opens owing its focus to F0, so the first
// Tab moves on from there: 29 Tabs reach F29.
TEST_F(KitDisplayWindow, AWindowTallerThanTheScreenTakesItsSizeAndScrolls) {
    ASSERT_TRUE(Journaled("display open"));
    X("mousemove --window " + window_ + " 265 112 click 1");   // "Tall": fields F0 to F29, 100 apart
    std::string tall = FindWindow(display_, "^Probe tall$", 30000);
    ASSERT_FALSE(tall.empty()) << Read(journal_);
    ASSERT_TRUE(Until([&] { return HasKeyboard(display_, tall); }, 30000));
    Place at = WindowPlace(display_, tall);
    EXPECT_GE(at.y, 0);
    EXPECT_LE(at.y + at.height, 768);
    std::string tabs = "key --delay 20";
    for (int i = 0; i < 29; ++i) tabs += " Tab";
    X(tabs);
    X("type zu");
    ASSERT_TRUE(Journaled("> key Tall.F29 1 \"u\"")) << Read(journal_);
    // The last field lies at the bottom of the panel's view, its contents 2,950 high.
    int scrolled = 2950 - at.height;
    X("mousemove --window " + tall + " 100 " + std::to_string(at.height - 12) + " click 1");
    EXPECT_TRUE(Journaled("person click Tall.F29")) << Read(journal_);
    X("mousemove --window " + tall + " 300 300 click 4 click 4 click 4 click 4 click 4");   // 5 notches up: 300 pixels
    scrolled -= 300;
    int field = (scrolled + 300 - 20) / 100;   // the field drawn across y = 300
    X("mousemove --window " + tall + " 100 " + std::to_string(20 + 100 * field - scrolled + 12) + " click 1");
    EXPECT_TRUE(Journaled("person click Tall.F" + std::to_string(field))) << Read(journal_);
    // The thumb, dragged from where it is to the top, shows the first field.
    int track = at.height, thumb = std::max(16, track * track / 2950);
    int thumbAt = (track - thumb) * scrolled / (2950 - track);
    X("mousemove --window " + tall + " 391 " + std::to_string(thumbAt + thumb / 2) + " mousedown 1");
    X("mousemove --window " + tall + " 391 " + std::to_string(thumbAt / 2) + " mousemove --window " + tall + " 391 0 mouseup 1");
    X("mousemove --window " + tall + " 100 32 click 1");
    EXPECT_TRUE(Journaled("person click Tall.F0")) << Read(journal_);
}

// With a display the clipboard is the display's: text copied in one program pastes in another.
// Each window opens with its keys going to its first field, F0.
TEST_F(KitDisplayWindow, TextCopiedInOneProgramPastesInAnother) {
    ASSERT_TRUE(Journaled("display open"));
    X("mousemove --window " + window_ + " 265 112 click 1");   // "Tall"
    std::string tall = FindWindow(display_, "^Probe tall$", 30000);
    ASSERT_FALSE(tall.empty()) << Read(journal_);
    ASSERT_TRUE(Until([&] { return HasKeyboard(display_, tall); }, 30000));
    X("type Gruss");
    X("key ctrl+a ctrl+c Tab");
    ASSERT_TRUE(Journaled("note left F0 \"Gruss\"")) << Read(journal_);
    std::string other = dir_ + "/other", otherJournal = other + "/journal.txt";
    std::filesystem::create_directories(other);
    pid_t second = StartProbe(other, otherJournal);
    ASSERT_GT(second, 0);
    std::string window;
    ASSERT_TRUE(Until([&] {
        for (const std::string& w : Windows(display_, "^Display probe$"))
            if (w != window_) window = w;
        return !window.empty() && HasKeyboard(display_, window);
    }, 60000));
    X("mousemove --window " + window + " 265 112 click 1");   // its own "Tall"
    std::string secondTall;
    ASSERT_TRUE(Until([&] {
        for (const std::string& w : Windows(display_, "^Probe tall$"))
            if (w != tall) secondTall = w;
        return !secondTall.empty() && HasKeyboard(display_, secondTall);
    }, 60000));
    X("key ctrl+v Tab");
    EXPECT_TRUE(Until([&] { return Read(otherJournal).find("note left F0 \"Gruss\"") != std::string::npos; }, 30000))
        << Read(otherJournal);
    Stop(&second, SIGKILL);
}

}  // namespace
