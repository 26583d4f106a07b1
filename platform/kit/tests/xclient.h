// The display tests' own client of a virtual X server: one connection per display, kept for the
// test's run, that finds shown windows, reads their place, names and pixels, and gives a
// person's pointer and keyboard input through the XTEST extension, in the test's own process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xclient {

// Pixels as the tests compare them: 0xRRGGBB, row after row.
struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y * width + x)]; }
};

// Where a window lies on the screen (its top left corner) and its size; all 0 when it is not there.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
};

// Whether a client reaches the display's server (a server just started takes connections).
bool Reaches(const std::string& display);

// Forgets the connection to a display whose server has gone (a new server may take its name).
void Forget(const std::string& display);

// The shown (viewable) windows whose title (_NET_WM_NAME, else WM_NAME) matches the pattern, an
// extended regular expression that ignores case; with byClass, those whose WM_CLASS class does.
// In the order of the window tree: a parent before its children, lower windows before higher.
std::vector<unsigned long> Shown(const std::string& display, const std::string& pattern, bool byClass = false);

// A window's title; "" when it has none or is not there.
std::string Name(const std::string& display, unsigned long window);

// A window's place on the screen and its size.
Box Place(const std::string& display, unsigned long window);

// The window a window is transient for (0 when none), and whether the root window holds a property.
unsigned long TransientFor(const std::string& display, unsigned long window);
bool RootHas(const std::string& display, const std::string& property);

// Whether the keyboard's focus is on the window or a window inside it.
bool HasKeyboard(const std::string& display, unsigned long window);

// The pixels of a window (0: the whole screen) as the screen shows them, the part off the screen
// left out; into the caller's buffer, which keeps its memory from one picture to the next. False
// (and no pixels) when the window is not there.
bool Shot(const std::string& display, unsigned long window, Pixels* into);

// Runs a person's input on the display and answers what went wrong ("" when nothing did). Steps,
// one after another, each waiting until the server has taken it:
//   mousemove [--window W] X Y     the pointer to X, Y of the screen (of window W)
//   click [--repeat N] [--delay MS] B, mousedown B, mouseup B    button B (1 left, 3 right)
//   key [--delay MS] K...          keys pressed and released: "Return", "ctrl+a", "alt+f", "x"
//   type [--delay MS] TEXT         the text's characters, typed with shift where they need it
//   windowfocus [--sync] W         the keyboard to window W (with --sync: until it has it)
//   windowsize W WIDTH HEIGHT      window W asks for that size
//   sleep S                        a pause of S seconds
// The words are split as a shell splits a command line (quotes keep blanks). `seconds` bounds
// the waits of windowfocus --sync.
std::string Act(const std::string& display, const std::string& steps, int seconds = 30);

}  // namespace xclient
