// The timed splash window: shown for the "About" module's time, not at all for a time of 0.
#include "dkl/shell/splash.h"
#include "dkl/testing/doc_fixture.h"

namespace {

class Splash : public DocFixture {
protected:
    void* Load(const char* timeout) {
        std::string about = "module About\n";
        if (timeout) about += std::string("string TIMEOUT { text = \"") + timeout + "\" }\n";
        LoadLibrary(about.c_str(), "ABOUT.DAT");
        LoadLibrary("module SPL\nwindow Win2 { title = \"Starting\" }\n", "SPL.DAT");
        return WIN_Load("SPL", "Win2");
    }
};

TEST_F(Splash, ShowsForTheModulesTimeAndNotAtAllForZero) {
    struct Case { const char* timeout; bool shown; };
    for (Case c : {Case{"1500", true}, Case{nullptr, true}, Case{"soon", true}, Case{"0", false}}) {
        void* window = Load(c.timeout);
        ASSERT_NE(window, nullptr);
        SPLASH_ShowTimed(window);
        EXPECT_EQ(WIN_IsVisible(window) != 0, c.shown) << (c.timeout ? c.timeout : "(none)");
        WIN_Close(window);
        RES_UnloadModule("About");
        RES_UnloadModule("SPL");
    }
    SPLASH_ShowTimed(nullptr);   // nothing to show
}

}  // namespace
