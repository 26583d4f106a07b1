// The display, as a person uses it: the desktop on a copy of the demo installation runs on a
// virtual X server with HL_KIT_DISPLAY=1; a person signs on with the mouse and keyboard (Enter in
// the password field answers the first panel), opens "VEND" from the Go To panel, reads vendor
// V100, picks it from the Window menu's list, drags it by its caption and closes it by its close
// box, then leaves from the File menu (a second run presses the desktop's toolbar and edits a
// grid cell of "VITM" key by key and stores it; a third clicks the navigator tree's expander and
// its empty area); the journal shows what the person's input became, and a screenshot of the
// desktop shows the vendor's lines in the grid.
// Skipped when Xvfb is not installed (scripts/install-deps.sh installs it).
#include "platform/kit/tests/xscreen.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using namespace xscreen;

int Dark(const Screen& s, int left, int top, int right, int bottom) {
    int dark = 0;
    for (int y = std::max(0, top); y < bottom && y < s.height; ++y)
        for (int x = std::max(0, left); x < right && x < s.width; ++x) {
            uint32_t c = s.At(x, y);
            if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 200) ++dark;
        }
    return dark;
}

class KitDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        dir_ = os::MakeTempDirectory("kitdisplay");
        demo_ = dir_ + "/demo";
        fs::copy(std::string(HL_BINARY_DIR) + "/demo-image", demo_, fs::copy_options::recursive);
        display_ = StartXvfb(&xvfb_);
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    }
    void TearDown() override {
        Stop(&app_, SIGKILL);
        Stop(&xvfb_, SIGTERM);
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // A person's input (xclient::Act's steps); a step the display did not take is told.
    std::string X(const std::string& steps) {
        std::string wrong = Act(display_, steps, 60);
        if (!wrong.empty()) std::printf("input \"%s\": %s\n", steps.c_str(), wrong.c_str());
        return wrong;
    }
    std::string Window(const std::string& title) {
        return FindWindow(display_, "^" + title + "$", 60000);
    }
    // Waits until the journal holds a line (true), at most a minute.
    bool AwaitJournal(const std::string& text, int times = 1, int milliseconds = 60000) {
        return Until([&] {
            std::string journal = Read(journal_);
            size_t count = 0;
            for (size_t at = journal.find(text); at != std::string::npos; at = journal.find(text, at + 1)) ++count;
            return count >= static_cast<size_t>(times);
        }, milliseconds);
    }
    // A click a busy program may not take yet (it is still starting): made again until the
    // journal shows the command it became.
    bool ClickUntil(const std::string& window, int x, int y, const std::string& command) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            X("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
            if (AwaitJournal(command, 1, 5000 + attempt * 5000)) return true;
        }
        return false;
    }
    size_t VisibleWindows() { return Windows(display_, ".", true).size(); }
    // The user ID and password typed, then OK pressed, or Enter in the password field.
    void SignOn(const std::string& window, bool enter = false) {
        X("mousemove --window " + window + " 180 72 click 1 type --delay 5 DEMO");
        X("mousemove --window " + window + " 180 97 click 1 type --delay 5 demo1234");
        if (enter) X("key Return");
        else X("mousemove --window " + window + " 170 163 click 1");
    }
    // Starts the desktop on the display, signs on as a person would (the desktop, then
    // Financials' host session and its own pair) and shows the navigator's Go To panel.
    void StartAndSignOn() {
        journal_ = demo_ + "/journal.txt";
        int out = open((dir_ + "/output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        app_ = Spawn({std::string(HL_BINARY_DIR) + "/bin/hldesk"}, demo_,
                     {"DISPLAY=" + display_, "HL_KIT_DISPLAY=1", "HL_KIT_JOURNAL=" + journal_,
                      "HL_KIT_PICTURES=" + demo_ + "/pictures",
                      "HL_PATH=" + demo_ + ":" + std::string(HL_BINARY_DIR) + "/catalogues",
                      // The toolkit keeps font and theme caches to the end of the process.
                      "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"},
                     out);
        close(out);
        ASSERT_GT(app_, 0) << "the program did not start";
        SignOn(Window("Sign-on"), true);
        ASSERT_TRUE(AwaitJournal("modal GATEIN_DESKTOP_1 -> 1")) << Read(journal_);
        std::string answered;
        for (int panel = 1; panel <= 2; ++panel) {
            ASSERT_TRUE(AwaitJournal("open GATEIN_SECTION_SIGNON", panel)) << Read(journal_);
            // The panel answered before may still be on the screen a moment: the new one is another.
            std::string window;
            ASSERT_TRUE(Until([&] { return (window = Window("Application Sign-on")) != answered; }, 60000));
            answered = window;
            SignOn(window);
            ASSERT_TRUE(AwaitJournal("modal GATEIN_SECTION_SIGNON -> 1", panel)) << Read(journal_);
        }
        desktop_ = Window("HALCYON Desktop - DEMO");
        ASSERT_FALSE(desktop_.empty());
        ASSERT_TRUE(AwaitJournal("display open"));
        ASSERT_TRUE(ClickUntil(desktop_, 80, 162, "person click Win1.Tree \" Go To \"")) << Read(journal_);
    }
    // A menu of the menu bar opened by a click on its title, an item chosen by its mnemonic once
    // the menu is on the screen, until the journal shows the choice.
    bool Menu(const std::string& window, int titleX, const std::string& mnemonic, const std::string& chosen) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            size_t before = VisibleWindows();
            X("mousemove --window " + window + " " + std::to_string(titleX) + " 10 click 1");
            if (Until([&] { return VisibleWindows() > before; }, 5000 + attempt * 5000)) {
                X("key " + mnemonic);
                if (AwaitJournal(chosen, 1, 10000)) return true;
            }
            X("key Escape");
            Until([&] { return VisibleWindows() <= before; }, 5000);
        }
        return false;
    }
    Screen Shot(const std::string& window) { return WindowShot(display_, window); }

    std::string dir_, demo_, display_, journal_, desktop_;
    pid_t xvfb_ = -1, app_ = -1;
};

TEST_F(KitDisplay, PersonSignsOnOpensVendFromGoToAndLeaves) {
    StartAndSignOn();
    if (HasFatalFailure()) return;
    const std::string& desktop = desktop_;

    // "vend" typed into the Go To panel's code field, Enter.
    X("mousemove --window " + desktop + " 335 95 click 1 type --delay 20 vend");
    ASSERT_TRUE(AwaitJournal("> key Win1.Code 1 \"d\"")) << Read(journal_);
    X("key Return");
    ASSERT_TRUE(AwaitJournal("open Win1 \"Vendor Maintenance\"")) << Read(journal_);
    // Vendor V100 read: its number typed into the key field, Read from the Actions menu.
    X("mousemove --window " + desktop + " 140 119 click 1 type --delay 20 V100");
    ASSERT_TRUE(AwaitJournal("> key Win1.VEND_NUM 1 \"0\"", 2)) << Read(journal_);
    ASSERT_TRUE(Menu(desktop, 80, "r", "> choose Win1 1001")) << Read(journal_);

    // The screenshot: not blank; the vendor window's caption on top of the navigator's, and its
    // grid with V100's two lines drawn in rows 1 and 2 (rows 3 to 5 empty). A busy machine
    // draws it later: the screen is taken again until the caption and both rows are there (a
    // screen taken while the program draws may show the first row only).
    const uint32_t caption = 0x3D598C;
    const int gridTop = 65;   // the grid's first line below the window's caption (its headings)
    Screen shot;
    int captionX = -1, captionY = -1;
    Until([&] {
        shot = Shot(desktop);
        captionX = captionY = -1;
        for (int y = 0; y < shot.height && captionX < 0; ++y)
            for (int x = 0; x + 200 < shot.width; ++x) {
                // A caption's top left corner: caption colour, with none to its left or above.
                if (shot.At(x, y) != caption || (x > 0 && shot.At(x - 1, y) == caption) ||
                    (y > 0 && shot.At(x, y - 1) == caption))
                    continue;
                int run = 0, above = 0;
                while (x + run < shot.width && shot.At(x + run, y) == caption) ++run;
                for (int i = 0; y > 0 && i < run; ++i) above += shot.At(x + i, y - 1) == caption;
                if (run >= 200 && above == 0 && x > 20) {   // the second caption, moved on by the cascade
                    captionX = x;
                    captionY = y;
                    break;
                }
            }
        int row1 = captionY + 20 + gridTop + 20, row2 = row1 + 20;
        return captionX >= 0 && Dark(shot, captionX + 2, row1 + 2, captionX + 500, row1 + 18) > 30 &&
               Dark(shot, captionX + 2, row2 + 2, captionX + 500, row2 + 18) > 30;
    }, 30000);
    ASSERT_GT(shot.width, 0);
    EXPECT_TRUE(ManyColours(shot, 20));
    EXPECT_GT(Dark(shot, 0, 0, shot.width, shot.height), 1000);
    ASSERT_GE(captionX, 0) << "no vendor window caption in the screenshot";
    int client = captionY + 20;
    for (int row = 1; row <= 2; ++row)
        EXPECT_GT(Dark(shot, captionX + 2, client + gridTop + row * 20 + 2, captionX + 500, client + gridTop + row * 20 + 18), 30)
            << "row " << row << " caption at " << captionX << "," << captionY;
    for (int row = 3; row <= 5; ++row)
        EXPECT_EQ(Dark(shot, captionX + 2, client + gridTop + row * 20 + 2, captionX + 500, client + gridTop + row * 20 + 18), 0)
            << "row " << row << " caption at " << captionX << "," << captionY;

    // The Window menu is prepared before it drops down: its first drop-down already lists the
    // open windows, the vendor window third.
    ASSERT_TRUE(Menu(desktop, 142, "3", "> choose Win1 3000 3")) << Read(journal_);

    // The vendor window dragged by its caption, then closed by its close box.
    int width = 0;
    while (captionX + width < shot.width && shot.At(captionX + width, captionY) == caption) ++width;
    X("mousemove --window " + desktop + " " + std::to_string(captionX + 60) + " " + std::to_string(captionY + 8) +
      " mousedown 1 mousemove --window " + desktop + " " + std::to_string(captionX + 80) + " " +
      std::to_string(captionY + 18) + " mousemove --window " + desktop + " " + std::to_string(captionX + 100) + " " +
      std::to_string(captionY + 38) + " mouseup 1");
    ASSERT_TRUE(AwaitJournal("> place Win1.")) << Read(journal_);
    Screen moved;
    EXPECT_TRUE(Until([&] {
        moved = Shot(desktop);
        return moved.width == shot.width && moved.At(captionX + 40 + 5, captionY + 30 + 2) == caption;
    }, 20000)) << "the caption does not lie 40 on, 30 down";
    X("mousemove --window " + desktop + " " + std::to_string(captionX + 40 + width - 8) + " " +
      std::to_string(captionY + 30 + 10) + " click 1");
    ASSERT_TRUE(AwaitJournal("close Win1 \"Vendor Maintenance\"")) << Read(journal_);

    // File > Exit, by its mnemonic.
    ASSERT_TRUE(Menu(desktop, 25, "x", "> choose Win1 65407")) << Read(journal_);
    int status = -1;
    Until([&] { return waitpid(app_, &status, WNOHANG) != 0; }, 60000);
    app_ = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read(dir_ + "/output.txt");

    std::string journal = Read(journal_);
    for (const char* line : {"> key GATEIN_DESKTOP_1.USERID 1 \"O\"", "> key GATEIN_DESKTOP_1.PASSWORD 1 \"*\"",
                             "> key GATEIN_DESKTOP_1.PASSWORD 10 \"\\n\"", "> choose Win1 65407",
                             "close Win1 \"HALCYON Desktop - DEMO\"", "picture Win1 \""})
        EXPECT_NE(journal.find(line), std::string::npos) << line << "\n" << journal;
    EXPECT_EQ(journal.find("demo1234"), std::string::npos);
    EXPECT_EQ(journal.find("error"), std::string::npos) << journal;
}

}  // namespace

namespace {

// A grid cell edited and stored with the mouse and keyboard: the vendor items of V100 read, a
// description typed into line 2 and stored; the host database holds it. The items window has
// neither a File nor a Window menu, so the run ends there.
TEST_F(KitDisplay, PersonEditsAGridCellAndStoresIt) {
    StartAndSignOn();
    if (HasFatalFailure()) return;
    // The desktop's toolbar lies along the top of its main panel: its first button (Navigator).
    ASSERT_TRUE(ClickUntil(desktop_, 40, 42, "person toolbar Win1.")) << Read(journal_);
    X("mousemove --window " + desktop_ + " 335 95 click 1 type --delay 20 vitm");
    ASSERT_TRUE(AwaitJournal("> key Win1.Code 1 \"m\"")) << Read(journal_);
    X("key Return");
    ASSERT_TRUE(AwaitJournal("open Win1 \"Vendor Items\"")) << Read(journal_);
    X("mousemove --window " + desktop_ + " 140 119 click 1 type --delay 20 V100");
    ASSERT_TRUE(AwaitJournal("> key Win1.VEND_NUM 1 \"0\"", 2)) << Read(journal_);
    ASSERT_TRUE(Menu(desktop_, 80, "r", "> choose Win1 1001")) << Read(journal_);
    X("mousemove --window " + desktop_ + " 150 192 click 1");
    ASSERT_TRUE(AwaitJournal("person click Win1.Lines_LBOX 2 2")) << Read(journal_);
    // Each key goes to the grid's cell editor as the script's "key" sends it, Enter too.
    X("type --delay 20 'Toner, blue'");
    X("key Return");
    ASSERT_TRUE(AwaitJournal("> key Win1.Lines_LBOX 10 \"\\n\"")) << Read(journal_);
    for (const char* line : {"> key Win1.Lines_LBOX 1 \"T\"", "> key Win1.Lines_LBOX 1 \",\"", "> key Win1.Lines_LBOX 1 \" \""})
        EXPECT_NE(Read(journal_).find(line), std::string::npos) << line;
    ASSERT_TRUE(Menu(desktop_, 80, "s", "> choose Win1 1011")) << Read(journal_);
    std::string stored;
    Until([&] {
        stored = Output("sqlite3 " + demo_ + "/host.db \"SELECT value FROM table_rows WHERE table_name = 'VITM' AND "
                        "field_name = 'DESCR' AND row_no = 2\"");
        return stored == "Toner, blue\n";
    }, 30000);
    EXPECT_EQ(stored, "Toner, blue\n");
    EXPECT_EQ(Read(journal_).find("error"), std::string::npos) << Read(journal_);
}

// A person's clicks on the navigator's tree carry the part they hit: the expander of " Business
// Areas " opens it (its first area is then drawn in the row below), and a right click in the empty
// area pops the navigator's own menu up.
TEST_F(KitDisplay, PersonClicksATreesExpanderAndItsEmptyArea) {
    StartAndSignOn();
    if (HasFatalFailure()) return;
    X("mousemove --window " + desktop_ + " 40 182 click 1");
    ASSERT_TRUE(AwaitJournal("person click Win1.Tree \" Business Areas \" expander")) << Read(journal_);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    X("mousemove --window " + desktop_ + " 100 202 click 1");
    ASSERT_TRUE(AwaitJournal("person click Win1.Tree \"Purchasing\"")) << Read(journal_);
    X("mousemove --window " + desktop_ + " 100 400 click 3");
    ASSERT_TRUE(AwaitJournal("person rclick Win1.Tree @empty")) << Read(journal_);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    X("key Escape");
    ASSERT_TRUE(AwaitJournal("popup DefPopupMenu -> 0")) << Read(journal_);
    EXPECT_EQ(Read(journal_).find("error"), std::string::npos) << Read(journal_);
}

// Help > Contents brings the help window up across the middle of the desktop, just below its top,
// where a person looks for it, not in the screen's corner.
TEST_F(KitDisplay, PersonOpensHelpAcrossTheMiddleOfTheDesktop) {
    StartAndSignOn();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Menu(desktop_, 258, "c", "open HelpWindow \"HALCYON Desktop Help\"")) << Read(journal_);
    std::string help = Window("HALCYON Desktop Help");
    ASSERT_FALSE(help.empty()) << Read(journal_);
    // X, Y, width and height of a window on the screen.
    auto place = [&](const std::string& window) {
        Place at = WindowPlace(display_, window);
        return std::vector<int>{at.x, at.y, at.width, at.height};
    };
    std::vector<int> desk = place(desktop_), shown = place(help);
    ASSERT_GT(shown[2], 0) << "the help window " << help << " is not on the screen";
    EXPECT_NEAR(shown[0] + shown[2] / 2, desk[0] + desk[2] / 2, 4) << "desktop " << desk[0] << " " << desk[2]
                                                                    << ", help " << shown[0] << " " << shown[2];
    EXPECT_GE(shown[1], desk[1]);
}

}  // namespace
