// The text edits' part in the window clipboard of multi-field windows: showing and clearing the
// clipboard selection, joining a lasso, cutting and copying selected fields into the window's copy
// buffer under their names ("name[n]" inside panel-list rows) and pasting into a field.
#include <algorithm>
#include <string>

#include "dkl/shell/dkl.h"
#include "wkres/widgets/pnlst.h"
#include "wkres/widgets/widgets.h"
#include "wkres/appwin/dwin.h"
#include "wkres/internal.h"

namespace {

bool S_Selected(void* edit) {
    int selected = 0;
    selected = CMPLX_IsTedSelected(edit);
    return selected != 0;
}

// The editor's name in the copy buffer: inside a row panel of a document window's panel list it
// is followed by the number of earlier row panels holding a selected text edit.
std::string S_ClipName(void* edit) {
    std::string name = RES_GetName(edit);
    void* panel = RES_GetParent(edit);
    void* list = panel ? RES_GetParent(panel) : nullptr;
    if (!DWIN_IsDWin(VOBJ_GetWindow(edit)) || !PNLST_IsPnLst(list)) return name;
    int own = -1;
    for (int i = 0; i < PNLST_GetNumRowPanels(list); ++i)
        if (PNLST_GetNthRowPanel(list, i) == panel) own = i;
    if (own < 0) return name;
    int n = 0;
    for (int i = 0; i < own; ++i) {
        void* row = PNLST_GetNthRowPanel(list, i);
        for (int c = 0; c < RES_GetChildCount(row); ++c) {
            void* child = RES_GetChild(row, c);
            if (CLASS_IsSubclass(RES_GetClass(child), TED_Class()) && S_Selected(child)) {
                ++n;
                break;
            }
        }
    }
    return name + "[" + std::to_string(n) + "]";
}

void S_DeleteSelectedText(void* edit) {
    if (CTED_IsReadOnly(edit)) return;
    int start = 0, end = 0;
    TED_GetSel(edit, &start, &end);
    std::string text = TED_GetText(edit);
    int lo = std::min(start, end), hi = std::max(start, end);
    if (hi > static_cast<int>(text.size())) hi = static_cast<int>(text.size());
    if (lo < hi) text = text.substr(0, static_cast<size_t>(lo)) + text.substr(static_cast<size_t>(hi));
    TED_SetText(edit, text.c_str());
    RES_NotifyData(edit, 10000, nullptr);
}

}  // namespace

int CTED_WindowClipboard(void* edit, int event) {
    void* window = VOBJ_GetWindow(edit);
    switch (event) {
    case 10050:
        if (S_Selected(edit)) {
            TED_ShowSel(edit);
            VOBJ_Redraw(edit, 0);
        }
        return 1;
    case 10051:
        if (CTED_GetSelected(edit)) {
            CMPLX_TedSetSelection(edit, 0);
            VOBJ_Redraw(edit, 0);
        }
        return 1;
    case 10052:
        {
            if (!CMPLX_IsTedSelected(edit) && CMPLX_IsWgtVisible(edit) && CMPLX_IsTedLassoed(edit))
                CMPLX_TedSetSelection(edit, 1);
        }
        return 1;
    case 10053:
    case 10054:
        if (S_Selected(edit)) {
            std::string name = S_ClipName(edit);
            int start = 0, end = 0;
            TED_GetSel(edit, &start, &end);
            // A field marked whole whose text selection went with the focus still stands for
            // its whole text.
            if (start == end) {
                TED_SelectAll(edit);
                TED_GetSel(edit, &start, &end);
            }
            std::string text = TED_GetText(edit);
            int lo = std::max(0, std::min(start, end)), hi = std::min(static_cast<int>(text.size()), std::max(start, end));
            std::string selected = lo < hi ? text.substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo)) : "";
            CMPLX_AppendToEditString(window, name.c_str(), selected.c_str());
            if (event == 10053) S_DeleteSelectedText(edit);
        }
        return 1;
    case 10055: {
        const char* text = static_cast<const char*>(RES_GetNfyData(window));
        CMPLX_PasteInTedWidget(edit, text, RES_GetName(edit));
        return 1;
    }
    case 10056:
        if (S_Selected(edit)) CMPLX_SetMenuEnableFlag(window, 1);
        return 1;
    default:
        return 0;
    }
}
