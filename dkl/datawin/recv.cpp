// The record view window of a grid: the window "<table>_REC" of the table's module, whose text
// fields named by a column number show and edit that column of the current row; edits go back
// into the grid's cell and its host line field.
#include "dkl/datawin/recv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/bind.h"
#include "dkl/datawin/hlwgt.h"
#include "platform/kit/kit.h"
#include "wkres/widgets/clbox.h"
#include "wkres/crosscalls.h"
#include "wkres/appwin/twin.h"
#include "wkres/wkres.h"

namespace {

struct RecViewRec {
    DKLData dkl;
    int32_t row;
    RES_ObjHandle grid;   // the grid's window may close while the view stays
};

RecViewRec* S_Rec(void* window) { return window ? static_cast<RecViewRec*>(RES_GetClient(window)) : nullptr; }
RecViewRec* S_RecOf(void* object) { return S_Rec(object ? VOBJ_GetWindow(object) : nullptr); }
// The view's grid while it lives; null once it is gone (a grid opened since is not it).
void* S_ViewGrid(const RecViewRec* r) { return r ? RES_FromObjHandle(r->grid) : nullptr; }
int S_Column(void* field) { return static_cast<int>(reinterpret_cast<intptr_t>(RES_GetClient(field))); }

int S_FieldNfy(void* field, int event) {
    switch (event) {
        // 128: a changed field is written to its cell as it is left, as at Enter.
        case 0: case 106: case 108: case 115: case KEV_VALUE_ENTERED: case 210: case 10003: case 10006: case 10007:
        case 10008:
            return CTED_DefNfy(field, event);
        case 10001: {
            RecViewRec* r = S_RecOf(field);
            void* grid = S_ViewGrid(r);
            const char* cell = grid ? CLBOX_GetCellContents(grid, r->row, S_Column(field)) : nullptr;
            TED_SetText(field, cell ? cell : "");
            // A protected column (the key among them) is shown here as in the grid: read-only;
            // with the grid gone nothing is editable.
            VOBJ_SetEditable(field, grid && CLBOX_IsColEditable(grid, S_Column(field)) ? 1 : 0);
            return 1;
        }
        case 10000: {
            RecViewRec* r = S_RecOf(field);
            void* grid = S_ViewGrid(r);
            if (!grid) return 1;
            int col = S_Column(field);
            if (!CLBOX_IsColEditable(grid, col)) return 1;
            const char* text = TED_GetText(field);
            const char* cell = CLBOX_GetCellContents(grid, r->row, col);
            if (cell && text && std::strcmp(cell, text) == 0) return 1;
            int width = CLBOX_GetColEditWidth(grid, col);
            char* copy = static_cast<char*>(std::calloc(CLBOX_CellBytes(width), 1));
            if (!copy) return 1;
            // A date typed here is laid out as the cell editor lays it out, so its parts reach
            // their host fields whole.
            CLBOX_FillCell(copy, width, clbox::EditedCellText(grid, col, text ? text : ""));
            std::free(const_cast<char*>(cell));
            CLBOX_SetCellContents(grid, r->row, col, copy);
            CLBOX_SetTableFieldData(grid, r->row, col);
            CLBOX_SetRowChanged(grid, r->row, 'C');
            LBOX_SetCurCell(grid, r->row, col);
            LBOX_ShowCur(grid);
            CLBOX_CurRowInval(grid);
            return 1;
        }
        default: return TED_DefNfy(field, event);
    }
}

// Buttons by the first letter of their name: Help, Next, OK, Previous.
int S_ButtonNfy(void* button, int event) {
    if (event == 106) return NTBUT_DefNfy(button, event);
    RecViewRec* r = S_RecOf(button);
    const char* name = RES_GetName(button);
    char kind = name ? name[0] : '\0';
    void* window = VOBJ_GetWindow(button);
    if (r && event == 150) {
        switch (kind) {
            case 'H': {
                const char* text = RES_GetListString("msgs", "Warnings", 1);
                ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text ? text : "");
                ALRTW_Process(alert, nullptr);
                ALRTW_Release(alert);
                return 1;
            }
            case 'N':
            case 'P':
                // With its grid gone the view has no rows to move to.
                if (!S_ViewGrid(r)) return 1;
                r->row += kind == 'N' ? 1 : -1;
                RES_Notify(window, 10001);
                return 1;
            case 'O':
                if (WIN_IsModal(window) == 1)
                    WIN_EndModal(window, 0);
                else
                    WIN_Minimize(window);
                return 1;
            default: break;
        }
    }
    if (r && event == 10001 && (kind == 'N' || kind == 'P')) {
        void* grid = S_ViewGrid(r);
        bool atEnd = !grid || (kind == 'N' ? r->row >= CLBOX_GetNumRow(grid) : r->row <= 1);
        if (atEnd)
            VOBJ_Disable(button);
        else
            VOBJ_Enable(button);
        return 1;
    }
    return BUT_DefNfy(button, event);
}

int S_LabelNfy(void* label, int event) {
    if (event == 10001) {
        RECV_SetLabel(label);
        return 1;
    }
    return LABEL_DefNfy(label, event);
}

void S_InstallProcs(void* container) {
    for (int i = 0; i < RES_GetChildCount(container); ++i) {
        void* child = RES_GetChild(container, i);
        CLASS_Rec* cls = RES_GetClass(child);
        const char* name = RES_GetName(child);
        long column = 0;
        if (CLASS_IsSubclass(cls, TED_Class()) && name && STR_ScanLong(name, &column) == 1) {
            RES_SetClient(child, reinterpret_cast<void*>(static_cast<intptr_t>(column)));
            RES_SetNfy(child, S_FieldNfy);
        } else if (cls == BUT_ClassB() && name && std::strchr("HNOP", name[0])) {
            RES_SetNfy(child, S_ButtonNfy);
        } else if (cls == LABEL_Class() && name && std::strcmp(name, "CurrentRecord_TArea") == 0) {
            RES_SetNfy(child, S_LabelNfy);
        } else if (CLASS_IsSubclass(cls, PANEL_Class())) {
            S_InstallProcs(child);
        }
    }
}

}  // namespace

std::string RECV_LabelFormat(const char* appText) {
    if (!appText || !*appText) return "Record %2d of %2d Current Records";
    std::string format;
    for (const char* p = appText; *p; ++p) {
        if (*p == '#') {
            format += "%d";
            if (p[1] == '#') ++p;
        } else if (*p == '%') {
            format += "%%";
        } else {
            format += *p;
        }
    }
    return format;
}

void RECV_SetLabel(void* label) {
    RecViewRec* r = S_RecOf(label);
    void* grid = S_ViewGrid(r);
    if (!grid) return;
    void* gridWin = VOBJ_GetWindow(grid);
    std::string format = RECV_LabelFormat(CWIN_AppGetSingleRecText(gridWin, CWIN_GetLogicalAppName(gridWin)));
    // Only the two numbers are filled in; anything else in the format is plain text.
    std::string text;
    int filled = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            text += '%';
            ++i;
        } else if (format[i] == '%' && filled < 2) {
            size_t end = format.find('d', i);
            if (end == std::string::npos) break;
            char piece[32];
            std::snprintf(piece, sizeof piece, format.substr(i, end - i + 1).c_str(),
                          filled == 0 ? static_cast<int>(r->row) : CLBOX_GetNumRow(grid));
            text += piece;
            ++filled;
            i = end;
        } else {
            text += format[i];
        }
    }
    LABEL_SetText(label, text.c_str());
}

int RECV_GetCurrentRow(void* window) {
    RecViewRec* r = S_Rec(window);
    return r ? r->row : -1;
}

void RECV_SetCurrentRow(void* window, int row) {
    if (RecViewRec* r = S_Rec(window)) r->row = row;
}

int RECV_WinNfy(void* window, int event) {
    switch (event) {
        case 107: return TWIN_DefNfy(window, event);
        case 171:
            // The grid forgets a view the user closed, so that it neither closes it again nor
            // runs a freed window.
            if (void* grid = S_ViewGrid(S_Rec(window)); grid && CLBOX_GetSingleRecordView(grid) == window)
                CLBOX_SetSingleRecordView(grid, nullptr);
            HLWGT_TerminateDKLData(window);
            return WIN_DefNfy(window, event);
        case 186: {
            int result = WIN_DefNfy(window, event);
            if (RecViewRec* r = S_Rec(window); void* grid = S_ViewGrid(r)) {
                int row = 0, col = 0;
                LBOX_GetEditCell(grid, &row, &col);
                if (row <= 0) LBOX_GetCurCell(grid, &row, &col);
                r->row = row;
            }
            RES_Notify(window, 10001);
            return result;
        }
        case 10001: PANEL_PropagateNfy(window, 10001); return 1;
        default: return WIN_DefNfy(window, event);
    }
}

void* RECV_LoadInit(void* grid) {
    void* gridWin = grid ? VOBJ_GetWindow(grid) : nullptr;
    GTIVIEW view = gridWin && TWIN_IsTWin(gridWin) ? TWIN_GetTableView(gridWin) : nullptr;
    const char* table = view ? GtiGetTableName(view) : nullptr;
    if (!table) return nullptr;
    std::string name = std::string(table) + "_REC";
    void* window = CWIN_WinLoad(gridWin, nullptr, table, name.c_str());
    if (!window) return nullptr;
    TryFrame frame("recv");
    try {
        S_InstallProcs(window);
        RES_SetNfy(window, RECV_WinNfy);
        auto* r = static_cast<RecViewRec*>(HLWGT_InitDKLDataSized(window, sizeof(RecViewRec)));
        r->grid = RES_GetObjHandle(grid);
        r->row = 1;
        WIN_Init(window);
        return window;
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        HLWGT_TerminateDKLData(window);
        WIN_Close(window);
        ERR_Propagate();
    }
}
