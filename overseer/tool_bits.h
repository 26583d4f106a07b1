// Small helpers the dictionary tool's windows and builders share: copying into fixed fields, a
// child's text, the progress callback of the transfers and 16-bit little-endian numbers.
#pragma once

#include <cstdio>
#include <string>

#include "overseer/tool.h"
#include "platform/os/utf8.h"
#include "platform/kit/kit.h"
#include "platform/os/utf8.h"

namespace tool_bits {

// Copies text into a fixed field of size bytes, cut to fit on a whole character and always
// terminated.
inline void Copy(char* out, size_t size, const std::string& text) { os::Utf8CopyTo(out, size, text); }

// The text of the window's text field at this child index; "" when it has none.
inline std::string ChildText(void* window, int child) {
    const char* t = TED_GetText(RES_GetChild(window, child));
    return t ? t : "";
}

// The transfers' progress callback: shows the text in the Shell; never asks to stop.
inline int16_t ShowProgress(const char* text) {
    if (text) Shell_ShowProgress(text);
    return 0;
}

// Writes v's low 16 bits at p, low byte first.
inline void PutU16(unsigned char* p, unsigned v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

}  // namespace tool_bits
