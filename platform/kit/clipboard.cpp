// The text clipboard of TED_Copy, TED_Cut, TED_Paste and the programs' own calls: while the
// program's windows are on a display it is the display's clipboard (text copied in another program
// pastes here, and text copied here pastes there); without a display, the kit's own.
#include "platform/kit/display.h"
#include "platform/kit/kitext.h"

#include <string>

namespace {

std::string g_clipText;   // the last text put or read: what CLIP_GetText's pointer shows

}  // namespace

void CLIP_PutText(const char* text) {
    g_clipText = text ? text : "";
    kitcore::DisplayClipboardPut(g_clipText);
}

const char* CLIP_GetText() {
    std::string shown;
    if (kitcore::DisplayClipboardGet(&shown)) g_clipText = shown;
    return g_clipText.c_str();
}
