// formsmith in real windows on a virtual X server, with no window manager and under one: a person
// opens the Settings window with a click, closes it with its Close button and moves the mouse
// away; the main window under it has the keyboard again, so Alt+F drops the File menu and X
// chooses Exit. Skipped when Xvfb or the window manager are not installed.
#include "platform/kit/tests/xscreen.h"
#include "platform/os/os.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class FormsmithScreen : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!xscreen::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        if (!GetParam().empty() && !xscreen::OnPath(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
        dir_ = os::MakeTempDirectory("fsscreen");
        display_ = xscreen::StartXvfb(&xvfb_);
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
        if (!GetParam().empty()) {
            wm_ = xscreen::StartWindowManager(display_, GetParam(), dir_);
            ASSERT_GT(wm_, 0) << GetParam() << " did not start";
        }
        journal_ = dir_ + "/journal.txt";
        app_ = xscreen::Spawn({std::string(HL_BINARY_DIR) + "/bin/formsmith"}, dir_,
                     {"DISPLAY=" + display_, "HL_KIT_DISPLAY=1", "HL_KIT_CLOCK=wall", "HL_KIT_JOURNAL=" + journal_,
                      "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"},
                     -1);
        ASSERT_GT(app_, 0) << "the program did not start";
    }
    void TearDown() override {
        xscreen::Stop(&app_, SIGKILL);
        xscreen::Stop(&wm_, SIGKILL);
        xscreen::Stop(&xvfb_, SIGTERM);
        if (!dir_.empty() && !HasFailure()) std::filesystem::remove_all(dir_);
    }
    // A person's input (xclient::Act's steps); a step the display did not take fails the test.
    void X(const std::string& steps) { EXPECT_EQ(xscreen::Act(display_, steps, 60), "") << steps; }
    bool Journaled(const std::string& line) {
        return xscreen::Until([&] { return xscreen::Read(journal_).find(line) != std::string::npos; }, 60000);
    }
    std::string dir_, display_, journal_;
    pid_t xvfb_ = -1, wm_ = -1, app_ = -1;
};

TEST_P(FormsmithScreen, AfterSettingsClosesAltFOpensTheMainWindowsFileMenu) {
    std::string mainWindow = xscreen::FindWindow(display_, "^FORMSMITH$", 60000);
    ASSERT_FALSE(mainWindow.empty()) << xscreen::Read(journal_);
    ASSERT_TRUE(Journaled("display open")) << xscreen::Read(journal_);
    X("mousemove --window " + mainWindow + " 154 106 click 1");   // Settings...
    ASSERT_TRUE(Journaled("open Settings")) << xscreen::Read(journal_);
    std::string settings = xscreen::FindWindow(display_, "^FORMSMITH Settings$", 60000);
    ASSERT_FALSE(settings.empty()) << xscreen::Read(journal_);
    X("mousemove --window " + settings + " 499 163 click 1");   // Close
    ASSERT_TRUE(Journaled("close Settings")) << xscreen::Read(journal_);
    X("mousemove 1015 760");   // the pointer over nothing of the program's
    X("key alt+f");
    X("sleep 1 key x");   // the menu's Exit
    EXPECT_TRUE(Journaled("> choose FSMAIN 102")) << xscreen::Read(journal_);
    int status = -1;
    EXPECT_TRUE(xscreen::Until([&] { return waitpid(app_, &status, WNOHANG) == app_; }, 60000)) << xscreen::Read(journal_);
    if (WIFEXITED(status)) app_ = -1;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FormsmithScreen, ::testing::Values("", "openbox"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             return info.param.empty() ? std::string("none") : info.param;
                         });

}  // namespace
