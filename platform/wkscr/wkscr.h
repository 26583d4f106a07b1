// Screen capture: a rectangle of the screen copied into a bitmap, and the system palette. The
// screen is the kit's headless one, so a capture is a blank bitmap of the rectangle's size; every
// call is recorded in the kit's journal ("wkscr ...") for tests.
#pragma once

#include <cstdint>

struct WkScrRect {
    int left, top, right, bottom;
};

struct WkBitmap {
    int width, height;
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
