// The home field of an application window: the object that gets the focus when the window opens
// (named in the resource, else the window's first object).
#include <cstring>

#include "utilbox/parse.h"
#include "wkres/internal.h"
#include "wkres/wkres.h"

namespace {

bool S_IsA(const void* object, CLASS_Rec* cls) { return cls && CLASS_IsSubclass(RES_GetClass(object), cls); }

// Turns every notebook above the object to the page that holds it.
void S_ShowNotebookPages(void* object, void* window) {
    void* child = object;
    for (void* parent = RES_GetParent(object); parent && parent != window; parent = RES_GetParent(parent)) {
        if (S_IsA(parent, NBOOK_Class())) {
            for (int page = 0; page < NBOOK_GetPageCount(parent); ++page)
                if (NBOOK_GetPage(parent, page) == child) {
                    NBOOK_SetCurPage(parent, page);
                    EVT_Flush();
                }
        }
        child = parent;
    }
}

bool S_IsContainer(const void* object) {
    return S_IsA(object, PANEL_Class()) || S_IsA(object, PLIST_Class()) || S_IsA(object, NBOOK_Class()) ||
           S_IsA(object, CLASS_Find("DocPanel"));
}

// Enters the first object of the container: containers at their first child, a label passes on
// to the next child of its parent, anything else takes the focus.
void S_EnterFirst(void* container) {
    int n = RES_GetChildCount(container);
    for (int i = 0; i < n; ++i) {
        void* child = RES_GetChild(container, i);
        if (!child || S_IsA(child, WIN_Class())) continue;
        if (S_IsA(child, LABEL_Class())) continue;
        if (S_IsContainer(child)) {
            S_EnterFirst(child);
            return;
        }
        VOBJ_SetFocus(child);
        return;
    }
}

}  // namespace

void CWIN_DisplayHomeAttribute(void* window) {
    const char* name = CWIN_GetHomeFieldName(window);
    if (name && !ParseIsStrSpaces(name)) {
        void* object = PANEL_FindObject(window, name);
        if (!object) return;
        S_ShowNotebookPages(object, window);
        void* parent = RES_GetParent(object);
        if (parent && S_IsA(parent, PLIST_Class())) {
            if (void* inRow = PANEL_FindObject(parent, name)) object = inRow;
        }
        VOBJ_SetFocus(object);
        return;
    }
    S_EnterFirst(window);
}
