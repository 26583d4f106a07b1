// The panel list PnLst: the lines of one document component as a vertical list of rows shown
// through a small pool of row panels (clones of a template panel), with scrolling by whole rows,
// navigation, selection with its status text, keys, and row events that keep the other views of
// the same component (alternate views, detail panels) in step.
#pragma once

#include <cstdint>

#include "dkl/datawin/hlwgt.h"
#include "platform/kit/kit.h"
#include "platform/rlx/rlx.h"

// One row per document line. The first two words keep the widget-record layout, so that the
// widgets of a row panel find the component and line where they find a document panel's.
struct PnLstRow {
    DKLData dkl;
    DTICOMP comp;
    DTILINE line;
    int32_t selected;
};

// The data of a row event: {descriptor, 1}.
struct PnLstRowDesc {
    DTICOMP comp;
    DTILINE line;
    int32_t row;
};
struct PnLstRowEvent {
    PnLstRowDesc* desc;
    int32_t flag;
};

struct PnLstRec {
    RES_Part kit;
    char* componentName;     // "Component"
    DynArray* altViewNames;  // "AltViews": VStr names
    DynArray* detailNames;   // "Details"
    DTICOMP comp;
    void* resPanel;          // the template panel
    int16_t curRow;
    int16_t numSelected;
    int16_t shiftSelRow;
    DynArray* altViews;
    DynArray* details;
    DynArray* rowPanels;     // the pool, in screen order
    DynArray* rows;          // PnLstRow*, in line order
    int32_t maxRowPanels;
    int32_t topRow;
    int32_t virtualHeight;
    int16_t displayRect[4];
    // The list's own geometry and scroll bar (the kit's panel lists keep none of these).
    int16_t leftMargin;
    int16_t topMargin;
    int32_t scrollValue;
    int32_t scrollMax;
    int32_t scrollPage;
};

enum { PNLST_ROW_GAP = 0, PNLST_AREA_CAP = 0x7fff };

int PNLST_LoadInit();
int PNLST_Install();
CLASS_Rec* PNLST_Class();
void* PNLST_Create();
int PNLST_InitModule();
void PNLST_TerminateModule();
// 1 for a PnLst or a class derived from it.
int PNLST_IsPnLst(const void* object);

const char* PNLST_GetComponent(void* list);
void PNLST_SetComponent(void* list, const char* text);
DynArray* PNLST_GetAltViews(void* list);
DynArray* PNLST_GetDetails(void* list);
void PNLST_SetAltViews(void* list, DynArray* names);
void PNLST_SetDetails(void* list, DynArray* names);
void PNLST_FillAltViews(void* list, const DynArray* names);
void PNLST_FillDetails(void* list, const DynArray* names);
void PNLST_RetrieveAltViews(void* list, DynArray** out);
void PNLST_RetrieveDetails(void* list, DynArray** out);
const char* PNLST_GetNthAltView(void* list, int n);
const char* PNLST_GetNthDetail(void* list, int n);
int PNLST_GetNumAltViews(void* list);
int PNLST_GetNumDetails(void* list);
DynArray* PNLST_GetAltViewsRes(void* list);
void PNLST_SetAltViewsRes(void* list, DynArray* views);
DynArray* PNLST_GetDetailsRes(void* list);
void PNLST_SetDetailsRes(void* list, DynArray* views);
void* PNLST_GetNthAltViewRes(void* list, int n);
void* PNLST_GetNthDetailRes(void* list, int n);
int PNLST_GetNumAltViewsRes(void* list);
int PNLST_GetNumDetailsRes(void* list);
DTICOMP PNLST_GetComp(void* list);
void PNLST_SetComp(void* list, DTICOMP comp);
void* PNLST_GetResPanel(void* list);
void PNLST_SetResPanel(void* list, void* panel);
int PNLST_GetCurRow(void* list);
void PNLST_SetCurRow(void* list, int row);
int PNLST_GetShiftSelRow(void* list);
void PNLST_SetShiftSelRow(void* list, int row);
int PNLST_GetNumSelected(void* list);
void PNLST_SetNumSelected(void* list, int n);
void PNLST_SetDisplayRect(void* list, int32_t xy, int32_t wh);
int64_t PNLST_GetDisplayRect(void* list);

int PNLST_GetNumRows(void* list);
void* PNLST_GetNthRowPanel(void* list, int p);
int PNLST_GetTopRow(void* list);
int PNLST_GetNumRowPanels(void* list);
int PNLST_GetMaxRowPanels(void* list);
PnLstRow* PNLST_GetNthRow(void* list, int r);
DTILINE PNLST_GetNthRowLine(void* list, int r);
DTICOMP PNLST_GetNthRowComp(void* list, int r);
int PNLST_IsRowSelected(void* list, int r);
void PNLST_SetRowSelected(void* list, int r, int flag);
void PNLST_SetRows(void* list, DynArray* rows);
void PNLST_SetRowPanels(void* list, DynArray* panels);
void PNLST_SetMaxRowPanels(void* list, int n);
void PNLST_SetTopRow(void* list, int row);
int PNLST_GetVirtualHeight(void* list);
int PNLST_GetRowPitch(void* list);
// The scroll bar's value, maximum and page (the list keeps them).
int PNLST_GetScrollValue(void* list);
void PNLST_SetScrollRange(void* list, int max, int page);

int PNLST_GoRow(void* list, int row);
int PNLST_GoUp(void* list);
int PNLST_GoDown(void* list);
int PNLST_GoSelFirst(void* list);
int PNLST_GoSelNext(void* list);
int PNLST_IsCurSelected(void* list);
int PNLST_PageUp(void* list);
int PNLST_PageDown(void* list);
void PNLST_CurSetSelect(void* list, int select);

int PNLST_DefNfy(void* list, int event);
int PNLST_DocDefNfy(void* list, int event);
void PNLST_DocInitDKLData(void* list);
void PNLST_InsertRow(void* list, int after);
void PNLST_DuplicateRow(void* list);
void PNLST_DeleteSelectedRows(void* list);
int PNLST_GotoLineNumber(void* list, int line);
int PNLST_RemoveFirstNewLine(void* list);

// Shared by the two halves of the class (pnlst.cpp, pnlst_doc.cpp).
namespace pnlst {
PnLstRec* Rec(void* list);
void ScrollToRow(void* list, int row, int mode);
void ShowFromRow(void* list, int top);
void BindRowPanels(void* list, int row, int position);
void SetScrollValue(void* list, int row);
void SyncScrollBar(void* list);
void NotifyRowViews(void* list, int event);
void NotifySelection(void* list);
void ShowLineStatus(void* list);
void AcceptWindowEdit(void* list);
void SelectByModifiers(void* list, unsigned modifiers);
// The pool position of the row panel that has the focus (or holds it), -1 for none.
int FocusedPanelPos(void* list);
int IsShown(void* list);
// The top row after the scroll bar was dragged to a value.
int TopRowForValue(void* list, int value);
// A key the list answers (next/previous row, page up/down): 1 when handled.
int HandleRowKey(void* list);
// 1 when the current key is one of the lists' row, page or row-selection keys.
int IsListKey();
}  // namespace pnlst
