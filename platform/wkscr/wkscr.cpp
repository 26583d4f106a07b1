// Screen capture over the headless kit: the calls are journaled, the bitmaps are blank.
#include "platform/wkscr/wkscr.h"

#include <mutex>
#include <set>
#include <string>

#include "platform/kit/kittest.h"

namespace {

std::mutex g_mutex;
std::set<void*> g_bitmaps, g_palettes;

}  // namespace

HBITMAP CopyScreenToBitmap(const WkScrRect* rect) {
    if (!rect) return nullptr;
    kit::JournalLine("wkscr copy " + std::to_string(rect->left) + " " + std::to_string(rect->top) + " " +
                     std::to_string(rect->right) + " " + std::to_string(rect->bottom));
    if (rect->right <= rect->left || rect->bottom <= rect->top) return nullptr;
    auto* bitmap = new WkBitmap{rect->right - rect->left, rect->bottom - rect->top};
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
