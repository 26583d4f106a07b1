// The program launcher: "LAUNCH.INI" found along HL_PATH, the first line of the key wins (a line
// for key 2 before it changes nothing), its program starts as a real process with the words of
// the line as its arguments (no shell), a line naming a missing program logs and starts nothing,
// and a missing launch file says so. Print screen captures the main window and prints it.
#include "dkl/shell/nmbar_launch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "dkl/shell/dkl.h"
#include "platform/dibapi/dibapi.h"
#include "wkres/testing/desk_fixture.h"

namespace {

class Launcher : public DeskFixture {
protected:
    void SetUp() override {
        DeskFixture::SetUp();
        win_ = LoadMainWindow();
        STBAR_Init(win_);
        WIN_Init(win_);
        bin_ = os::JoinPath(dir_, "bin");
        os::MakeDirectories(bin_);
        setenv("HL_PATH", bin_.c_str(), 1);
    }
    void TearDown() override {
        desktop_->mainWin = main_;
        if (win_) RES_Destroy(win_);
        DeskFixture::TearDown();
    }
    // A program that writes its arguments into the marker file named by its first argument.
    std::string Program(const char* name) {
        std::string path = os::JoinPath(bin_, name);
        os::WriteWholeFile(path, "#!/bin/sh\nout=\"$1\"; shift\necho \"$@\" > \"$out\"\n");
        chmod(path.c_str(), 0755);
        return path;
    }
    static bool WaitFor(const std::string& path) {
        for (int i = 0; i < 1000 && !os::FileExists(path); ++i) usleep(2000);
        usleep(20000);  // the line is written
        return os::FileExists(path);
    }
    void* win_ = nullptr;
    std::string bin_;
};

TEST_F(Launcher, TheFirstLineOfTheKeyStartsItsProgramAsARealProcess) {
    // Paths relative to the current directory keep the lines within the command's 77 characters.
    Program("one");
    Program("two");
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(bin_, "LAUNCH.INI"),
                                   "2 bin/two m2 two\n"
                                   "1 bin/one m1 first ;touch injected\n"
                                   "1 bin/one m1 second\n"
                                   "3 bin/missing now"));
    NMBAR_RunLaunchCommand(win_, 3010, nullptr);
    ASSERT_TRUE(WaitFor("m1"));
    EXPECT_EQ("first ;touch injected\n", Read("m1")) << "the words are arguments, not a shell command";
    EXPECT_FALSE(os::FileExists("injected"));
    EXPECT_FALSE(os::FileExists("m2"));
    EXPECT_EQ(1, JournalCount("exec \"bin/one m1 first"));

    // The last line has no line end and keeps its whole command; its program is missing.
    NMBAR_RunLaunchCommand(win_, 3012, nullptr);
    EXPECT_NE(std::string::npos, Read("ERROR.LOG").find("Could not find Application file bin/missing now."));
    EXPECT_STREQ("action is invalid on active window", TED_GetText(STBAR_GetMsg1TEd()));
    EXPECT_EQ(0, JournalCount("exec \"bin/missing"));

    setenv("HL_PATH", dir_.c_str(), 1);
    NMBAR_RunLaunchCommand(win_, 3011, nullptr);
    EXPECT_NE(std::string::npos, Read("ERROR.LOG").find("Could not find Application file LAUNCH.INI in path HL_PATH"));
}

// A program whose path holds a blank starts, with the words after it as its arguments.
TEST_F(Launcher, AProgramWhosePathHoldsABlankStarts) {
    Program("my prog");
    ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(bin_, "LAUNCH.INI"), "1 bin/my prog m3 with blank\n"));
    NMBAR_RunLaunchCommand(win_, 3010, nullptr);
    ASSERT_TRUE(WaitFor("m3"));
    EXPECT_EQ("with blank\n", Read("m3"));
}

TEST_F(Launcher, AnApplicationCommandThatStartsNothingIsReported) {
    kit::AnswerNextAlert(ALRTW_OK);
    NMBAR_RunLaunchCommand(win_, 1712, (bin_ + "/absent --flag").c_str());
    EXPECT_EQ(1, JournalCount("Error launching \\\"" + bin_ + "/absent --flag\\\": (2)"));
    EXPECT_FALSE(MSW_IsWaitCursor());
}

TEST_F(Launcher, PrintScreenCapturesTheMainWindowAndPrintsIt) {
    WIN_SetTitle(win_, "Desktop");
    VOBJ_Rect frame{0, 0, 640, 480};
    VOBJ_SetRect(win_, &frame);
    kit::ClearJournal();
    NMBAR_RunLaunchCommand(win_, 3014, nullptr);
    WkScrRect r = NMBAR_WholeWindowRect(win_);
    EXPECT_EQ(1, JournalCount("wkscr copy " + std::to_string(r.left) + " " + std::to_string(r.top)));
    EXPECT_EQ(1, JournalCount("dibapi print \"Desktop\""));
    EXPECT_EQ(1, JournalCount(" direct"));
    DibSetNextDialogResult(DIB_ERR_CANCELLED);
    NMBAR_RunLaunchCommand(win_, 3007, nullptr);
    EXPECT_EQ(1, JournalCount("dibapi print \"Desktop\" cancelled"));
    EXPECT_EQ(0, JournalCount("dibapi error"));
}

// A child window that hangs below the main window is captured down to the top of the status bar.
TEST_F(Launcher, PrintScreenOfAChildWindowIsClippedAtTheStatusBar) {
    VOBJ_Rect frame{0, 0, 800, 600}, status{0, 570, 800, 600}, hanging{100, 400, 400, 700};
    VOBJ_SetRect(win_, &frame);
    VOBJ_SetRect(PANEL_FindObject(win_, "STATUSBAR"), &status);
    void* child = CWIN_Create();
    WPNL_AddChild(WMGR_GetMainPanel(), child);
    VOBJ_SetRect(child, &hanging);
    WIN_Init(child);
    WIN_SetTitle(child, "Vendors");
    WIN_Activate(child);
    ASSERT_EQ(child, WPNL_GetActive(WMGR_GetMainPanel()));
    WkScrRect r = NMBAR_ChildWindowRect(child, win_);
    EXPECT_EQ(101, r.left);
    EXPECT_EQ(400, r.right);
    EXPECT_EQ(570, r.bottom) << "clipped at the top of the status bar";
    EXPECT_GE(r.top, 0);
    EXPECT_LT(r.top, r.bottom);
    kit::ClearJournal();
    NMBAR_RunLaunchCommand(win_, 3008, nullptr);
    EXPECT_EQ(1, JournalCount("wkscr copy 101 " + std::to_string(r.top) + " 400 570"));
    EXPECT_EQ(1, JournalCount("dibapi print \"Vendors\""));
    // Minimised, the child gives way to the whole main window.
    WIN_Minimize(child);
    NMBAR_RunLaunchCommand(win_, 3008, nullptr);
    EXPECT_EQ(1, JournalCount("dibapi print \"\""));
}

}  // namespace
