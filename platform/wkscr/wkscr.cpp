// Screen capture over the kit: the covering window drawn by the renderer, the rectangle's pixels
// copied out; the calls are journaled.
#include "platform/wkscr/wkscr.h"

#include <cairo.h>

#include <mutex>
#include <set>
#include <string>

#include "platform/kit/kittest.h"
#include "platform/kit/render.h"

namespace {

std::mutex g_mutex;
std::set<void*> g_bitmaps, g_palettes;

bool S_Shown(const KitObject* k) {
    return !k->destroyed && !k->hidden && (k->showState == WIN_SHOW_NORMAL || k->showState == WIN_SHOW_MAXIMIZED);
}

// The window's frame on the screen: a top-level window's frame as it is, a child window's mapped
// through its parents.
WkScrRect S_ScreenFrame(KitObject* k) {
    VOBJ_Rect r{};
    WIN_GetFrameRect(k->self, &r);
    if (k->parent) WIN_MapRect(k->parent->self, nullptr, &r);
    return WkScrRect{r.left, r.top, r.right, r.bottom};
}

bool S_Holds(const WkScrRect& outer, const WkScrRect& inner) {
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

long S_Area(const WkScrRect& r) { return static_cast<long>(r.right - r.left) * (r.bottom - r.top); }

// The smallest shown window under k (k included) whose frame holds the rectangle; later windows
// lie on top of earlier ones, so they win a tie.
void S_Covering(KitObject* k, const WkScrRect& rect, KitObject** best, WkScrRect* bestFrame) {
    if (k->destroyed || k->hidden) return;
    if (CLASS_IsSubclass(k->cls, WIN_Class())) {
        if (!S_Shown(k)) return;
        WkScrRect frame = S_ScreenFrame(k);
        if (S_Holds(frame, rect) && (!*best || S_Area(frame) <= S_Area(*bestFrame))) {
            *best = k;
            *bestFrame = frame;
        }
    }
    for (KitObject* child : k->children) S_Covering(child, rect, best, bestFrame);
}

// The window drawn at its frame's place, the rectangle's pixels copied into the bitmap.
void S_Draw(KitObject* window, const WkScrRect& frame, const WkScrRect& rect, WkBitmap* bitmap) {
    kitdraw::WindowLayout layout = kitdraw::Layout(window);
    if (layout.width <= 0 || layout.height <= 0) return;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width, layout.height);
    cairo_t* cr = cairo_create(surface);
    kitdraw::PaintWindow(cr, window, layout);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < bitmap->height; ++y) {
        int sy = rect.top + y - frame.top;
        if (sy < 0 || sy >= layout.height) continue;
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(sy) * stride);
        for (int x = 0; x < bitmap->width; ++x) {
            int sx = rect.left + x - frame.left;
            if (sx >= 0 && sx < layout.width) bitmap->pixels[static_cast<size_t>(y) * bitmap->width + x] = row[sx] & 0xFFFFFF;
        }
    }
    cairo_surface_destroy(surface);
}

}  // namespace

HBITMAP CopyScreenToBitmap(const WkScrRect* rect) {
    if (!rect) return nullptr;
    kit::JournalLine("wkscr copy " + std::to_string(rect->left) + " " + std::to_string(rect->top) + " " +
                     std::to_string(rect->right) + " " + std::to_string(rect->bottom));
    if (rect->right <= rect->left || rect->bottom <= rect->top) return nullptr;
    auto* bitmap = new WkBitmap{rect->right - rect->left, rect->bottom - rect->top, {}};
    bitmap->pixels.assign(static_cast<size_t>(bitmap->width) * bitmap->height, 0xFFFFFF);
    KitObject* window = nullptr;
    WkScrRect frame{};
    kitcore::Pin pin;
    for (KitObject* top : kitcore::TopWindows()) S_Covering(top, *rect, &window, &frame);
    if (window) S_Draw(window, frame, *rect, bitmap);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_bitmaps.insert(bitmap);
    return bitmap;
}

HPALETTE GetSystemPalette() {
    auto* palette = new WkPalette{256};
    std::lock_guard<std::mutex> lock(g_mutex);
    g_palettes.insert(palette);
    return palette;
}

int DeleteObject(void* object) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_bitmaps.erase(object)) {
        delete static_cast<WkBitmap*>(object);
        return 1;
    }
    if (g_palettes.erase(object)) {
        delete static_cast<WkPalette*>(object);
        return 1;
    }
    return 0;
}
