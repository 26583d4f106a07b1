// Drawing resources: fonts (class "Font", stock fonts 0 and 1), cursors (class "Cursor") and
// patterns (class "Pattern"), and the widget calls that set them.
#include "platform/kit/internal.h"
#include "platform/kit/later.h"

#include <cstdlib>
#include <map>

using kitcore::K;

namespace {

// Fonts by stock number, filled on demand by FONT_GetStock and held as plain pointers until
// ResetStockFonts empties the map.
std::map<int, void*> g_stockFonts;

// The fallback covers only a missing or empty attribute. Other text goes through atoi, so "12pt"
// gives 12 and "bold" gives 0, and callers that need a positive number check for it themselves.
int S_ResAttrInt(const void* object, const char* name, int fallback) {
    const char* text = RES_GetAttr(object, name);
    return text && *text ? std::atoi(text) : fallback;
}

}  // namespace

// Both statics are set on the first call only, so the class is registered once and each call
// returns the same record.
CLASS_Rec* FONT_Class() {
    static CLASS_Rec rec = kitcore::MakeKitClass("Font", RES_Class(), RES_DefNfy);
    static int registered = CLASS_Register(&rec);
    (void)registered;
    return &rec;
}

CLASS_Rec* CUR_Class() {
    static CLASS_Rec rec = kitcore::MakeKitClass("Cursor", RES_Class(), RES_DefNfy);
    static int registered = CLASS_Register(&rec);
    (void)registered;
    return &rec;
}

CLASS_Rec* PAT_Class() {
    static CLASS_Rec rec = kitcore::MakeKitClass("Pattern", RES_Class(), RES_DefNfy);
    static int registered = CLASS_Register(&rec);
    (void)registered;
    return &rec;
}

void* FONT_New(int size) {
    void* font = CLASS_NewObject(FONT_Class());
    FONT_SetSize(font, size);
    return font;
}

void* FONT_GetStock(int n) {
    // A new number inserts a null entry, and the reference lets the assignment below fill it in
    // the map.
    void*& font = g_stockFonts[n];
    if (!font) {
        font = FONT_New(FONT_DEFAULT_SIZE);
        K(font)->kept = true;
        K(font)->name = "StockFont" + std::to_string(n);
        // Only number 1 is bold; other numbers give a plain font of the default size.
        if (n == 1) RES_SetAttr(font, "bold", "1");
    }
    return font;
}

// A font's size is its "size" attribute (as resource scripts give it), else the default.
int FONT_GetSize(const void* font) {
    if (!font || !K(font)) return FONT_DEFAULT_SIZE;
    int size = S_ResAttrInt(font, "size", FONT_DEFAULT_SIZE);
    // A size of "0", "-3" or "abc" ends up here as zero or less and becomes the default.
    return size > 0 ? size : FONT_DEFAULT_SIZE;
}

void FONT_SetSize(void* font, int size) {
    if (!font || !K(font)) return;
    if (size <= 0) size = FONT_DEFAULT_SIZE;
    // The attribute is what FONT_GetSize reads back, so it has to change together with the
    // fontSize field.
    RES_SetAttr(font, "size", std::to_string(size).c_str());
    K(font)->fontSize = size;
}

int FONT_IsBold(const void* font) { return font && K(font) && S_ResAttrInt(font, "bold", 0) ? 1 : 0; }

void VOBJ_SetFont(void* object, void* font) {
    KitObject* k = K(object);
    if (!k) return;
    k->font = RES_GetObjHandle(font);
    // The size is copied now: a later FONT_SetSize on the font leaves this object's fontSize as it
    // was.
    k->fontSize = FONT_GetSize(font);
}

void* VOBJ_GetFont(const void* object) {
    KitObject* k = K(object);
    return k ? RES_FromObjHandle(k->font) : nullptr;
}

void VOBJ_SetPointer(void* object, void* cursor) {
    if (KitObject* k = K(object)) {
        k->pointer = RES_GetObjHandle(cursor);
        // A cursor object and a stock shape exclude each other, so each setter clears what the
        // other one set.
        k->stockPointer = 0;
    }
}

void VOBJ_SetStockPointer(void* object, int shape) {
    if (KitObject* k = K(object)) {
        k->pointer = 0;
        k->stockPointer = shape;
    }
}

void* VOBJ_GetPointer(const void* object) {
    KitObject* k = K(object);
    return k ? RES_FromObjHandle(k->pointer) : nullptr;
}

int VOBJ_GetStockPointer(const void* object) {
    KitObject* k = K(object);
    return k ? k->stockPointer : 0;
}

int PAT_GetIndex(const void* pattern) { return pattern && K(pattern) ? S_ResAttrInt(pattern, "index", 0) : 0; }

int PAT_GetThickness(const void* pattern) {
    int thickness = pattern && K(pattern) ? S_ResAttrInt(pattern, "thickness", 1) : 1;
    return thickness > 0 ? thickness : 1;
}

void* PAT_GetStock1203() { return PAT_GetByIndex(1203); }

void VOBJ_SetPattern(void* object, void* pattern) {
    if (KitObject* k = K(object)) k->pattern = RES_GetObjHandle(pattern);
}

void* VOBJ_GetPattern(const void* object) {
    KitObject* k = K(object);
    return k ? RES_FromObjHandle(k->pattern) : nullptr;
}

void* RES_GetHandle(const char* module, const char* name) { return RES_Get(module, name); }

namespace kitcore {

// Carries over size, boldness and face only. The size is written out even where the source relied
// on the default.
void* CopyFont(const void* font) {
    void* copy = FONT_New(FONT_GetSize(font));
    if (FONT_IsBold(font)) RES_SetAttr(copy, "bold", "1");
    if (const char* face = RES_GetAttr(font, "face"); face && *face) RES_SetAttr(copy, "face", face);
    return copy;
}

void ResetStockFonts() {
    for (auto& [n, font] : g_stockFonts)
        if (IsLive(font)) {
            // Undoes the mark FONT_GetStock set, before the font is destroyed.
            K(font)->kept = false;
            RES_Destroy(font);
        }
    // Drops the old pointers, so the next FONT_GetStock makes new fonts.
    g_stockFonts.clear();
}

}  // namespace kitcore
