// The kit seam on the GUI kit stand-in: traces through STR_Printf, the kit's font resources
// measured by its fixed metric, text resources, the information alert and
// TryFrame error frames.
#include "formsmith/kitseam.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "platform/kit/kit.h"

namespace motbkit {
namespace {

// Font resources are the kit's fonts (class "Font", resource kind "font"): their size is the point
// size of the kit's fixed metric.
CLASS_Rec* S_FontClass() { return FONT_Class(); }

int S_Size(Font font) { return FONT_GetSize(font); }

}  // namespace

void RegisterFontClass() { S_FontClass(); }

void Trace(const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    STR_Printf("%s", text);
}

bool HasResource(const char* module, const char* name) { return RES_Exists(module, name, S_FontClass()) != 0; }

Font SharedFont(const char* module, const char* name) {
    S_FontClass();
    return RES_Get(module, name);
}

int CharAdvance(Font font, unsigned char c) {
    char text[2] = {static_cast<char>(c), '\0'};
    return FONT_TextWidth(text, S_Size(font));
}

// The font-metrics record: the first four values add up to the line height, the seventh is the
// character width.
int FontMetricValue(Font font, int index) {
    int size = S_Size(font);
    switch (index) {
    case 0: return size;
    case 1: return FONT_LineHeight(size) - size;
    case 6: return FONT_TextWidth("0", size);
    default: return 0;
    }
}

std::string FullName(Font font) {
    if (!font) return {};
    char buffer[256] = "";
    RES_GetFullName(font, buffer, sizeof buffer);
    return buffer;
}

std::optional<std::string> TextResource(const char* module, const char* name) {
    const char* text = RES_GetString(module, name);
    if (!text) return std::nullopt;
    return std::string(text);
}

void InfoAlert(const char* text) {
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text);
    ALRTW_Process(alert, text);
    ALRTW_Release(alert);
}

int InitErrorFrames() {
    ERR_Master();
    return ERR_Init();
}

bool RunInErrorFrame(const char* label, const std::function<void()>& body) {
    TryFrame frame(label);
    try {
        body();
        return true;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        return false;
    }
}

int DrawnTextWidth(const std::string& text) { return FONT_DrawnTextWidth(text.c_str()); }

}  // namespace motbkit
