// Helpers of the tests that hold a window on a virtual X server against the kit's own picture of
// it: a picture (PNG) as RGB pixels, and how much of the window the screen shows otherwise.
#pragma once

#include "platform/kit/tests/xscreen.h"

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace xscreen {

// The kit's pictures frame the window: a pixel on each side and the title bar above.
constexpr int kPictureTitle = 24;

inline Screen ReadPng(const std::string& path) {
    Screen s;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface);
        s.width = cairo_image_surface_get_width(surface);
        s.height = cairo_image_surface_get_height(surface);
        int stride = cairo_image_surface_get_stride(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        s.rgb.resize(static_cast<size_t>(s.width) * s.height);
        uint32_t* out = s.rgb.data();
        for (int y = 0; y < s.height; ++y)
            for (const uint32_t *p = reinterpret_cast<const uint32_t*>(data + y * stride), *end = p + s.width; p != end; ++p)
                *out++ = *p & 0xFFFFFF;
    }
    cairo_surface_destroy(surface);
    return s;
}

// The share (0 to 1) of the pictured window's pixels that the screen shows otherwise when the
// window lies at x, y: a pixel differs when a channel differs by more than 64. 1 when the window
// does not lie on the screen or there is no picture.
inline double Unlike(const Screen& screen, int left, int top, const Screen& picture) {
    int width = picture.width - 2, height = picture.height - kPictureTitle - 1;
    if (width <= 0 || height <= 0 || left < 0 || top < 0 || left + width > screen.width || top + height > screen.height)
        return 1;
    long differ = 0;
    for (int y = 0; y < height; ++y) {
        const uint32_t* a = screen.rgb.data() + static_cast<size_t>(top + y) * screen.width + left;
        const uint32_t* b = picture.rgb.data() + static_cast<size_t>(kPictureTitle + y) * picture.width + 1;
        for (int x = 0; x < width; ++x) {
            if (a[x] == b[x]) continue;
            for (int shift = 0; shift <= 16; shift += 8)
                if (std::abs(static_cast<int>((a[x] >> shift) & 0xFF) - static_cast<int>((b[x] >> shift) & 0xFF)) > 64) {
                    ++differ;
                    break;
                }
        }
    }
    return static_cast<double>(differ) / (static_cast<double>(width) * height);
}

// Writes pixels as a PNG (a look after a failure at what a test saw); false when it could not.
inline bool KeepPng(const std::string& path, const Screen& s) {
    if (s.width <= 0 || s.height <= 0) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.width, s.height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < s.height; ++y)
        std::memcpy(data + static_cast<ptrdiff_t>(y) * stride, s.rgb.data() + static_cast<size_t>(y) * s.width,
                    static_cast<size_t>(s.width) * 4);
    cairo_surface_mark_dirty(surface);
    bool written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

// Waits until the screen shows the window as its picture shows it (at most a tenth of its pixels
// otherwise: a caret, a focus mark); answers the share that differed last. The last screen a
// failed wait saw is kept as a PNG in the scratch file.
inline double AwaitPicture(const std::string& display, const std::string& window, const std::string& picture,
                           const std::string& scratch, int milliseconds = 20000) {
    Screen pictured = ReadPng(picture), screen;
    double unlike = 1;
    bool shown = Until([&] {
        Place at = WindowPlace(display, window);
        unlike = RootShot(display, &screen) ? Unlike(screen, at.x, at.y, pictured) : 1;
        return unlike <= 0.1;
    }, milliseconds);
    if (!shown) KeepPng(scratch, screen);
    return unlike;
}

}  // namespace xscreen
