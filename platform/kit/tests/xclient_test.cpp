// The display tests' X client against a window of the test's own on a virtual X server: what a
// program receives from its typed text, keys and clicks, and the windows and pixels it reads back.
// Skipped when Xvfb is not installed.
#include "platform/kit/tests/xscreen.h"

#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool, Status) clash with names there.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace {

class XclientProgram : public ::testing::Test {
protected:
    void SetUp() override {
        if (!xscreen::OnPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        display_ = xscreen::StartXvfb(&server_);
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
        dpy_ = XOpenDisplay(display_.c_str());
        ASSERT_NE(dpy_, nullptr);
        // A 200x100 window at (300, 200), painted pure blue, taking keys and buttons.
        XSetWindowAttributes a{};
        a.background_pixel = 0x0000FF;
        a.event_mask = KeyPressMask | ButtonPressMask | ExposureMask;
        window_ = XCreateWindow(dpy_, DefaultRootWindow(dpy_), 300, 200, 200, 100, 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWBackPixel | CWEventMask, &a);
        XStoreName(dpy_, window_, "Typing probe");
        XMapWindow(dpy_, window_);
        XEvent e;
        XWindowEvent(dpy_, window_, ExposureMask, &e);
        XSetInputFocus(dpy_, window_, RevertToParent, CurrentTime);
        XSync(dpy_, False);
    }
    void TearDown() override {
        if (dpy_) XCloseDisplay(dpy_);
        xscreen::Stop(&server_, SIGTERM);
    }
    // The next event of those kinds on the window; false when none came within ten seconds.
    bool Next(long mask, XEvent* e) {
        return xscreen::Until([&] { return XCheckWindowEvent(dpy_, window_, mask, e) == True; }, 10000);
    }
    // The text the window's key presses give (Return as "\n", Ctrl+key as "^key"), until that many
    // characters came or no more do.
    std::string Typed(size_t count) {
        std::string text;
        XEvent e;
        for (size_t given = 0; given < count && Next(KeyPressMask, &e);) {
            char buffer[8];
            KeySym sym;
            int n = XLookupString(&e.xkey, buffer, sizeof buffer, &sym, nullptr);
            if (IsModifierKey(sym)) continue;   // held for the key after it
            if (sym == XK_Return) text += "\n";
            else if (e.xkey.state & ControlMask) text += "^" + std::string(XKeysymToString(sym));
            else text.append(buffer, static_cast<size_t>(n));
            ++given;
        }
        return text;
    }

    std::string display_;
    pid_t server_ = -1;
    Display* dpy_ = nullptr;
    Window window_ = 0;
};

TEST_F(XclientProgram, TypedTextAndKeysArriveAsTheirCharacters) {
    const std::string text = "Toner, blue: A-Z_7!\"q@'";
    ASSERT_EQ(xscreen::Act(display_, R"(type --delay 1 "Toner, blue: A-Z_7!\"q@'")"), "");
    EXPECT_EQ(Typed(text.size()), text);
    ASSERT_EQ(xscreen::Act(display_, "key ctrl+a Return"), "");
    EXPECT_EQ(Typed(2), "^a\n");
    EXPECT_NE(xscreen::Act(display_, "key NoSuchKey"), "");
}

TEST_F(XclientProgram, AClickInAWindowLandsAtItsPoint) {
    std::string window = xscreen::FindWindow(display_, "^typing PROBE$", 10000);   // titles match in any case
    ASSERT_EQ(window, std::to_string(window_));
    ASSERT_EQ(xscreen::Act(display_, "mousemove --window " + window + " 20 30 click 3"), "");
    XEvent e;
    ASSERT_TRUE(Next(ButtonPressMask, &e));
    EXPECT_EQ(e.xbutton.button, 3u);
    EXPECT_EQ(e.xbutton.x, 20);
    EXPECT_EQ(e.xbutton.y, 30);
}

TEST_F(XclientProgram, WindowsAndPixelsReadBack) {
    xscreen::Place at = xscreen::WindowPlace(display_, std::to_string(window_));
    EXPECT_EQ((std::vector<int>{at.x, at.y, at.width, at.height}), (std::vector<int>{300, 200, 200, 100}));
    EXPECT_EQ(xscreen::WindowName(display_, std::to_string(window_)), "Typing probe");
    EXPECT_TRUE(xscreen::HasKeyboard(display_, std::to_string(window_)));
    EXPECT_FALSE(xscreen::HasKeyboard(display_, std::to_string(DefaultRootWindow(dpy_) + 1)));
    xscreen::Screen screen;
    ASSERT_TRUE(xscreen::RootShot(display_, &screen));
    ASSERT_EQ(screen.width, 1024);
    EXPECT_EQ(screen.At(310, 210), 0x0000FFu);
    EXPECT_NE(screen.At(290, 190), 0x0000FFu);
    // A window half off the screen: its part on the screen.
    XMoveWindow(dpy_, window_, 924, 200);
    XSync(dpy_, False);
    xscreen::Screen part = xscreen::WindowShot(display_, std::to_string(window_));
    EXPECT_EQ(part.width, 100);
    EXPECT_EQ(part.height, 100);
    // An unmapped window is not shown, and one that is gone has no place, name or pixels.
    XUnmapWindow(dpy_, window_);
    XSync(dpy_, False);
    EXPECT_TRUE(xscreen::Windows(display_, "^Typing probe$").empty());
    XDestroyWindow(dpy_, window_);
    XSync(dpy_, False);
    EXPECT_EQ(xscreen::WindowPlace(display_, std::to_string(window_)).width, 0);
    EXPECT_EQ(xscreen::WindowName(display_, std::to_string(window_)), "");
    EXPECT_FALSE(xclient::Shot(display_, window_, &part));
}

// A server that ends leaves no broken connection behind: the next one on the display is reached.
TEST_F(XclientProgram, ANewServerOnTheDisplayIsReachedAfterTheOldOneEnded) {
    ASSERT_FALSE(xscreen::FindWindow(display_, "^Typing probe$", 10000).empty());
    XCloseDisplay(dpy_);
    dpy_ = nullptr;
    xscreen::Stop(&server_, SIGTERM);
    EXPECT_TRUE(xscreen::Windows(display_, ".*").empty());
    EXPECT_NE(xscreen::Act(display_, "key Return"), "");
    std::string again = xscreen::StartXvfb(&server_);
    ASSERT_FALSE(again.empty());
    xscreen::Screen screen;
    EXPECT_TRUE(xscreen::RootShot(again, &screen));
}

}  // namespace
