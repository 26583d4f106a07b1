// Screen capture: a rectangle of the screen copied into a bitmap, and the system palette. The
// screen is the kit's: the window that covers the rectangle (the smallest shown window whose frame,
// mapped to the screen, holds it: a child window of a panel before its main window) is drawn by the
// kit's renderer at its place, and the bitmap holds the rectangle's pixels of that drawing (white
// where the window does not reach). Every call is recorded in the kit's journal ("wkscr ...").
#pragma once

#include <cstdint>
#include <vector>

struct WkScrRect {
    int left, top, right, bottom;
};

struct WkBitmap {
    int width, height;
    std::vector<uint32_t> pixels;   // width * height, 0xRRGGBB, rows from the top
};
struct WkPalette {
    int entries;
};
typedef WkBitmap* HBITMAP;
typedef WkPalette* HPALETTE;

// Null for an empty or inverted rectangle.
HBITMAP CopyScreenToBitmap(const WkScrRect* rect);
HPALETTE GetSystemPalette();
// Releases a bitmap or a palette (the object's kind is known to the library); 1 when released.
int DeleteObject(void* object);
