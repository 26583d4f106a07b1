// The window-level multi-field clipboard: copy and cut gather one item per selected field of a
// window (each field answers 10054 / 10053 by appending "\v<name>\v<value>\v"), the text goes to
// the clipboard; paste hands the clipboard text to the window's fields with 10055. The desktop
// keeps one edit state (the text being built and the menu-enable flag).
#include <cstdlib>
#include <cstring>
#include <string>

#include "dkl/dkl.h"
#include "dkl/widgets.h"
#include "platform/kit/kit.h"
#include "wkres/dwin.h"
#include "wkres/wkres_access.h"

namespace {

struct CmplxRect {
    int16_t x, y, width, height;
};

// The desktop's multi-field edit state.
struct CmplxHead {
    int32_t capacity;
    int32_t length;
    char* buffer;          // only while a copy or cut runs
    CmplxRect* lasso;
    int32_t gainFocus;
    int32_t menuEnable;
};

constexpr int kInitialCapacity = 100;

CmplxHead* S_Head(void* window) { return static_cast<CmplxHead*>(CWIN_GetCmplxHead(window)); }

// A head when there is none; a new empty buffer for a copy or a cut.
CmplxHead* S_StartCopy(void* window) {
    CmplxHead* head = S_Head(window);
    if (!head) {
        head = static_cast<CmplxHead*>(std::calloc(1, sizeof(CmplxHead)));
        head->lasso = static_cast<CmplxRect*>(std::calloc(1, sizeof(CmplxRect)));
        CWIN_SetCmplxHead(window, head);
    }
    std::free(head->buffer);
    head->buffer = static_cast<char*>(std::calloc(kInitialCapacity, 1));
    head->capacity = kInitialCapacity;
    head->length = 0;
    return head;
}

void S_CopyOrCut(void* window, int event) {
    CmplxHead* head = S_StartCopy(window);
    RES_NotifyData(window, event, nullptr);
    CLIP_PutText(head->buffer ? head->buffer : "");
    std::free(head->buffer);
    head->buffer = nullptr;
    head->length = 0;
}

bool S_ReadOnlyDocument(void* window) {
    if (RES_GetClass(window) != DWIN_Class()) return false;
    DTIDOC doc = DWIN_GetDoc(window);
    return doc && DtiGetAccessMode(doc) == 'R';
}

}  // namespace

void CMPLX_Copy(void* window) { S_CopyOrCut(window, 10054); }
void CMPLX_Cut(void* window) { S_CopyOrCut(window, 10053); }

void CMPLX_Paste(void* window) {
    if (S_ReadOnlyDocument(window)) {
        STBAR_SetMessage1("Document is Read Only");
        STBAR_UnHighLightMsg();
        STBAR_HighLightMsg();
        return;
    }
    const char* text = CLIP_GetText();
    if (!text || !*text) return;
    std::string copy = text;   // the fields may change the text they are given
    RES_NotifyData(window, 10055, copy.data());
}

void CMPLX_AppendToEditString(void* window, const char* name, const char* text) {
    CmplxHead* head = S_Head(window);
    if (!head || !head->buffer) return;   // no copy running: nobody collects the item
    std::string item;
    item += '\v';
    item += name ? name : "";
    item += '\v';
    item += text ? text : "";
    item += '\v';
    int32_t length = head->length + static_cast<int32_t>(item.size());
    if (length >= head->capacity) {
        int32_t capacity = head->capacity + static_cast<int32_t>(item.size()) + 1;
        auto* grown = static_cast<char*>(std::realloc(head->buffer, capacity));
        if (!grown) ERR_Fatal("Multi-field copy: out of memory");
        head->buffer = grown;
        head->capacity = capacity;
    }
    std::memcpy(head->buffer + head->length, item.data(), item.size());
    head->length = length;
    head->buffer[length] = '\0';
}

void CMPLX_SetMenuEnableFlag(void* window, int flag) {
    if (CmplxHead* head = S_Head(window)) head->menuEnable = flag;
}

int CMPLX_GetMenuEnableFlag(void* window) {
    CmplxHead* head = S_Head(window);
    return head ? head->menuEnable : 0;
}

void CMPLX_DestroyEditHead(void* value) {
    auto* head = static_cast<CmplxHead*>(value);
    if (!head) return;
    std::free(head->buffer);
    std::free(head->lasso);
    std::free(head);
}
