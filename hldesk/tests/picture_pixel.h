// A pixel of a picture a program drew (a PNG written by the kit's `snap`), for the tests that
// check what the program draws. The test program links cairo.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

namespace hldesk_test {

// The colour of a picture's pixel as "r,g,b"; "(no picture)" when the file cannot be read.
inline std::string PixelOf(const std::string& png, int x, int y) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    std::string out = "(no picture)";
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        uint32_t c = *reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4);
        out = std::to_string((c >> 16) & 0xFF) + "," + std::to_string((c >> 8) & 0xFF) + "," + std::to_string(c & 0xFF);
    }
    cairo_surface_destroy(s);
    return out;
}

}  // namespace hldesk_test
