// The button-attributes window: a small modal window that edits the help caption and the icon of
// the toolbar button at the toolbar's cursor (a button just placed, or one chosen from the
// button's pop-up menu). OK writes both back to the button and marks the toolbar changed.
#include <cstdint>
#include <cstring>

#include "dkl/shell/dkl.h"
#include "wkres/appwin/hltbr.h"
#include "wkres/internal.h"
#include "wkres/wkres_access.h"

void* PTWIN_OpenPalet(CLASS_Rec* pictureClass, int kind) __attribute__((weak));

namespace {

constexpr int kPressed = 150;

struct AttribRec {
    void* toolbar = nullptr;
    TBarButton* button = nullptr;
    void* chosenIcon = nullptr;   // the picture chosen in the palette, until OK
};

AttribRec* S_AttribRec(void* window) { return window ? static_cast<AttribRec*>(RES_GetClient(window)) : nullptr; }

// The button the toolbar's cursor is on (the only one when the toolbar has one).
TBarButton* S_CursorButton(void* toolbar) {
    DynArray* buttons = HLTBR_GetButArray(toolbar);
    if (ARR_Count(buttons) == 1) return static_cast<TBarButton*>(ARR_Get(buttons, 0));
    const int index = TBAR_GetCurIndex(toolbar);
    for (int i = 0; i < ARR_Count(buttons); ++i) {
        auto* b = static_cast<TBarButton*>(ARR_Get(buttons, i));
        if (BBUT_GetIndex(b) == index) return b;
    }
    return nullptr;
}

void S_ShowAttrib(void* window) {
    AttribRec* rec = S_AttribRec(window);
    rec->chosenIcon = nullptr;
    if (void* caption = PANEL_FindObject(window, "STEdHelpCatpion")) {
        TED_SetText(caption, rec->button->info->label ? rec->button->info->label : "");
        TED_SetCursor(caption, 0);
    }
    if (void* message = PANEL_FindObject(window, "STEdMsg")) TED_SetText(message, "Click on the icon button to change icon");
}

int S_AttribOkPressed(void* object, int event) {
    if (event != kPressed) return 0;
    void* window = VOBJ_GetWindow(object);
    AttribRec* rec = S_AttribRec(window);
    void* caption = PANEL_FindObject(window, "STEdHelpCatpion");
    // The toolbar file keeps each caption between double quotes: a caption may not hold one.
    if (caption && TED_GetText(caption) && std::strchr(TED_GetText(caption), '"')) {
        wkres::Alert(ALRTW_INFO, "A button's caption may not contain a double quote (\").");
        VOBJ_SetFocus(caption);
        TED_SetSel(caption, 0, static_cast<int>(std::strlen(TED_GetText(caption))));
        return 1;
    }
    BBUT_SetLabel(rec->button, caption && TED_GetText(caption) ? TED_GetText(caption) : "");
    if (rec->chosenIcon) BBUT_SetPictures(rec->button, rec->chosenIcon);
    HLTBR_SetButtonInfo(rec->toolbar, rec->button);
    HLTBR_SetChanged(rec->toolbar, 1);
    RES_Notify(rec->toolbar, KEV_REDRAW);
    WIN_EndModal(window, 1);
    return 1;
}

int S_AttribCancelPressed(void* object, int event) {
    if (event != kPressed) return 0;
    WIN_EndModal(VOBJ_GetWindow(object), 0);
    return 1;
}

int S_AttribResetPressed(void* object, int event) {
    if (event != kPressed) return 0;
    S_ShowAttrib(VOBJ_GetWindow(object));
    return 1;
}

int S_AttribIconPressed(void* object, int event) {
    if (event != kPressed) return 0;
    AttribRec* rec = S_AttribRec(VOBJ_GetWindow(object));
    void* picture = PTWIN_OpenPalet ? PTWIN_OpenPalet(IMG_Class(), 1) : nullptr;
    if (!picture) return 1;
    auto* t = static_cast<HlTbrRec*>(rec->toolbar);
    if (!t->pictures) t->pictures = ARR_New();
    ARR_Set(t->pictures, ARR_Append(t->pictures, sizeof(void*)), picture);   // the toolbar keeps it
    rec->chosenIcon = picture;
    return 1;
}

}  // namespace

int BATTRIB_WinLoadShow(void* window) {
    void* main = CWIN_GetMainWin(window);
    void* toolbar = CWIN_GetCurTBar(main ? main : window);
    TBarButton* button = toolbar ? S_CursorButton(toolbar) : nullptr;
    if (!button) return 0;
    void* dialog = WIN_Load("ButAttrib", "ButAttribWin");
    if (!dialog) return 1;   // without the window the button keeps its caption and icon
    AttribRec rec{toolbar, button, nullptr};
    RES_SetClient(dialog, &rec);
    WIN_AddNfyHandler(dialog, "PButOK", kPressed, S_AttribOkPressed);
    WIN_AddNfyHandler(dialog, "PButCancel", kPressed, S_AttribCancelPressed);
    WIN_AddNfyHandler(dialog, "PButReset", kPressed, S_AttribResetPressed);
    WIN_AddNfyHandler(dialog, "IBut1", kPressed, S_AttribIconPressed);
    WIN_SetModalStyle(dialog, 1);
    WIN_Init(dialog);
    S_ShowAttrib(dialog);
    intptr_t answer = WIN_RunModal(dialog);
    RES_SetClient(dialog, nullptr);
    WIN_Close(dialog);
    return answer ? 1 : 0;
}
