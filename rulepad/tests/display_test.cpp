// rulepad's sign-on in real windows under fluxbox, typed by a person's keys only: the application
// sign-on panel comes up as the desktop's panel closes, and the person types the user id at once.
// Under this window manager the keyboard stays a moment on the window behind (the splash): the
// first key still reaches the new panel, never a beep. Skipped when Xvfb or fluxbox is not
// installed.
#include "platform/kit/tests/xscreen.h"
#include "platform/os/os.h"
#include "platform/rlx/host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

TEST(RulepadScreen, TheFirstKeyInTheNextSignOnPanelReachesIt) {
    if (!xscreen::OnPath("Xvfb") || !xscreen::OnPath("fluxbox")) GTEST_SKIP() << "Xvfb or fluxbox is not installed";
    const std::string dir = os::MakeTempDirectory("rulepad-screen");
    ASSERT_FALSE(dir.empty());
    for (const char* file : {"host.db", "DEMO.INI", "DEMO.PRO", "RULEPAD.tba"}) {
        std::string bytes;
        ASSERT_TRUE(os::ReadWholeFile(std::string(HL_BINARY_DIR) + "/demo-image/" + file, bytes)) << file;
        ASSERT_TRUE(os::WriteWholeFile(os::JoinPath(dir, file), bytes));
    }
    const std::string db = os::JoinPath(dir, "host.db");
    rlx::SetHostDatabasePath(db);
    rlx::SetPasswordHashIterations(1000);   // quick sign-ons
    rlx::SetUserPassword("DEMO", "demo1234");
    rlx::CloseHostDb();
    pid_t xvfb = -1, wm = -1, app = -1;
    const std::string display = xscreen::StartXvfb(&xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    wm = xscreen::StartWindowManager(display, "fluxbox", dir);
    const std::string journal = dir + "/journal.txt";
    if (wm > 0)
        app = xscreen::Spawn({std::string(HL_BINARY_DIR) + "/bin/rulepad"}, dir,
                             {"DISPLAY=" + display, "HL_KIT_DISPLAY=1", "HL_KIT_CLOCK=wall", "HL_KIT_JOURNAL=" + journal,
                              "HL_PATH=" + dir, "HL_HOSTDB=" + db, "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"},
                             -1);
    auto journaled = [&](const std::string& line) {
        return xscreen::Until([&] { return xscreen::Read(journal).find(line) != std::string::npos; }, 60000);
    };
    auto typeInto = [&](const std::string& title, const std::string& steps) {
        std::string window = xscreen::FindWindow(display, "^" + title + "$", 60000);
        if (window.empty()) return false;
        // A person types once the panel is on the screen and active, as far as the screen says.
        xscreen::Until([&] { return xscreen::HasKeyboard(display, window); }, 3000);
        return xscreen::Act(display, steps, 60).empty();
    };
    EXPECT_GT(wm, 0) << "fluxbox did not start";
    EXPECT_GT(app, 0) << "rulepad did not start";
    if (app > 0) {
        EXPECT_TRUE(typeInto("Workflow Designer Sign-on", "type --delay 60 DEMO key Tab type --delay 60 demo1234 key Return"));
        EXPECT_TRUE(journaled("open GATEIN_SECTION_SIGNON")) << xscreen::Read(journal);
        EXPECT_TRUE(typeInto("Application Sign-on", "type --delay 60 DEMO"));
        EXPECT_TRUE(journaled("> key GATEIN_SECTION_SIGNON.USERID 1 \"O\"")) << xscreen::Read(journal);
        const std::string text = xscreen::Read(journal);
        EXPECT_NE(text.find("> key GATEIN_SECTION_SIGNON.USERID 1 \"D\""), std::string::npos) << text;
        EXPECT_EQ(text.find("\nbeep\n"), std::string::npos) << text;
    }
    xscreen::Stop(&app, SIGKILL);
    xscreen::Stop(&wm, SIGKILL);
    xscreen::Stop(&xvfb, SIGTERM);
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
