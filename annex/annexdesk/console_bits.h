// Small services the console's windows and panels share: the information alert, widget lookups by
// name, printf-style text, the working folder and the freeing of identifier lists.
#pragma once

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"
#include "utilbox/hllst.h"

namespace console_bits {

// Shows text in an information alert and waits for it to be closed.
inline void S_Alert(const char* text) {
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text);
    ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
}
inline void S_Alert(const std::string& text) { S_Alert(text.c_str()); }

// The window's widget of this name; null for no window or no such widget.
inline void* S_Find(void* window, const char* name) { return window ? PANEL_FindObject(window, name) : nullptr; }

// Whether the window's button of this name is checked.
inline bool S_On(void* window, const char* name) {
    void* button = S_Find(window, name);
    return button && BUT_IsOn(button);
}

// The text printf would write for format and its arguments, however long.
std::string S_Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string S_Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char small[256];
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
    std::string text(static_cast<size_t>(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    text.resize(static_cast<size_t>(n));
    return text;
}

// The process's working folder, "." when it cannot be read.
inline std::string S_CurrentDir() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

// Frees a list of malloc'd identifiers and the list; null is allowed.
inline void S_FreeIds(HlLst* list) {
    if (!list) return;
    for (HlLstElt* node = list->head; node; node = node->next) std::free(node->data);
    HlLstDestroy(list);
}

}  // namespace console_bits
