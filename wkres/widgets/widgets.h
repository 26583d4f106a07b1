// The data-bound widgets of table and document windows: the text edits CTEd and CMTEd, the check
// button CCBut, the combo box ccbox and the document panel DPanl. Each binds one host field (named
// by its resource name) by the class of its window; the document panel gives the widgets inside it
// the document line they work on.
#pragma once

#include <cstdint>

#include "dkl/datawin/bind.h"
#include "platform/kit/kit.h"
#include "platform/rlx/rlx.h"

// ---- Text edits --------------------------------------------------------------------------------
struct CTedRec {
    RES_Part kit;
    void* lookup;
    int32_t selected;
};
enum { CTED_ALIGN_LEFT = 1, CTED_ALIGN_RIGHT = 2 };
enum { CTED_JOIN_SIZE = 2000, CTED_CHUNK_SIZE = 256, CTED_BIG_PIECE = 1023 };

int CTED_LoadInit();
int CMTED_LoadInit();
int CTED_Install();
int CMTED_Install();
CLASS_Rec* CTED_Class();
CLASS_Rec* CMTED_Class();
void* CTED_Create();
void* CMTED_Create();
int CTED_DefNfy(void* edit, int event);
int CMTED_DefNfy(void* edit, int event);
void CTED_AutoTab(void* edit, int limit);
// A text edit's length and cursor in characters (the kit keeps both in bytes; limits count characters).
int CTED_CharLen(void* edit);
int CTED_CharCursor(void* edit);
void* CTED_GetLookup(void* edit);
void* CTED_SetLookup(void* edit, void* lookup);
int CTED_GetSelected(void* edit);
void* CTED_SetSelected(void* edit, int flag);
int CTED_TableDefNfy(void* edit, int event);
int CTED_TableLineDefNfy(void* edit, int event);
int CTED_DocDefNfy(void* edit, int event);
// The binding of a free-form window's field: a header data field, or the whole data stream for a
// multi-line field.
int CTED_FreeFormDefNfy(void* edit, int event);
void CTED_PerformLookup(void* edit, int event);
void CTED_ChoiceArrived(void* edit);
// The editor's alignment bits (the "align" attribute) and its read-only option.
int CTED_GetAlign(const void* edit);
int CTED_IsReadOnly(const void* edit);
// Trims a text by the editor's alignment, in place.
void CTED_TrimByAlign(const void* edit, char* text);
// The long-text split: the chunk of a text of length total for a field of length n ending at end.
// (exposed for the table of cases in the tests)

// The data of event 10034 (a Find Code choice): the value (malloc'd by the sender, or null) and
// the panel-list row the lookup was started for (-1 for none); the receiving editor frees both.
struct LookupChoice {
    char* value;
    int32_t row;
};
// The focus row and the current row of an editor inside a panel list (-1 when there is none).
int CTED_FocusRow(void* edit);
int CTED_CurrentRow(void* edit);
void LKUP_InferredDataLookup(void* lookup, void* window);
void LKUP_ChooseCode(void* lookup, void* edit, int row);
void LKUP_ReferenceCodeLookup(void* lookup, void* window);
void LKUP_ShowFieldDetails(void* lookup, void* window);
// 1 when the window is itself a Find Code window.
int LKUP_IsWinFindCode(void* window);
// The record view window over a grid list box, not yet shown.
void* RECV_LoadInit(void* grid);

// The pop-up menu of a field (after a right-button press).
void CTED_PopUpMenu(void* edit);
// The scratch pad and the window clipboard of multi-field windows (later work).
DynArray* SPAD_GetSectionVarArray(const char* file, const char* section);
void SPAD_Win2LoadInit();
void SPAD_NameSelectProc(void* edit, const char* name);
void CNCTM_SpadAddItem(void* menu, const char* text, int id);
int CMPLX_IsTedSelected(void* edit);
void CMPLX_TedToggleSelection(void* edit);
void CMPLX_WinSelected(void* window, int flag);
// 1 when the press became a dragged lasso rectangle.
int CMPLX_TrackRect(void* window);
void CMPLX_TedSetSelection(void* edit, int on);
int CMPLX_IsWgtVisible(void* widget);
int CMPLX_IsTedLassoed(void* edit);
void CMPLX_AppendToEditString(void* window, const char* name, const char* text);
int CMPLX_PasteInTedWidget(void* edit, const char* text, const char* name);
void CMPLX_SetMenuEnableFlag(void* window, int flag);
int CMPLX_GetMenuEnableFlag(void* window);
// The window-clipboard events 10050 to 10056 of a text edit; 0 for any other event.
int CTED_WindowClipboard(void* edit, int event);
int CMPLX_Cut(void* window);
int CMPLX_Copy(void* window);
int CMPLX_Paste(void* window);

// ---- Check buttons -----------------------------------------------------------------------------
struct CCButRec {
    RES_Part kit;
    VStr* fieldName;   // kept for the resource; the field in use is the resource name
    VStr* onLabel;
    VStr* offLabel;
    VStr* onValue;
    VStr* offValue;
    uint16_t flags;    // 1 initially checked, 2 protected
    // Attribute texts as the resource holds them (made into the strings above at creation).
    char* attrField;
    char* attrOnValue;
    char* attrOffValue;
    char* attrOnLabel;
    char* attrOffLabel;
};
int CCBUT_LoadInit();
int CCBUT_Install();
CLASS_Rec* CCBUT_Class();
void* CCBUT_Create();
int CCBUT_DefNfy(void* button, int event);
int CCBUT_TableDefNfy(void* button, int event);
int CCBUT_DocDefNfy(void* button, int event);
const char* CCBUT_GetFieldName(void* button);
void CCBUT_SetFieldName(void* button, const char* text);
const char* CCBUT_GetOnValue(void* button);
const char* CCBUT_GetOffValue(void* button);
const char* CCBUT_GetOnLabel(void* button);
const char* CCBUT_GetOffLabel(void* button);
void CCBUT_SetOnValue(void* button, const char* text);
void CCBUT_SetOffValue(void* button, const char* text);
void CCBUT_SetOnLabel(void* button, const char* text);
void CCBUT_SetOffLabel(void* button, const char* text);
int CCBUT_IsInitiallyChecked(void* button);
int CCBUT_IsProtected(void* button);
void CCBUT_SetInitiallyChecked(void* button, int flag);
void CCBUT_SetProtected(void* button, int flag);
void CCBUT_SetTableFieldData(void* button);
void CCBUT_GetTableFieldData(void* button);
void CCBUT_SetDocFieldData(void* button);
void CCBUT_GetDocFieldData(void* button);

// ---- Combo boxes -------------------------------------------------------------------------------
struct CCBoxRec {
    RES_Part kit;
    DynArray* values;   // VStr per item position ("ItemOnValue")
};
int CCBOX_LoadInit();
int CCBOX_Install();
CLASS_Rec* CCBOX_Class();
void* CCBOX_Create();
int CCBOX_DefNfy(void* box, int event);
int CCBOX_TableDefNfy(void* box, int event);
int CCBOX_DocDefNfy(void* box, int event);
VStr* CCBOX_GetItemOnValue(void* box);
void CCBOX_SetItemOnValue(void* box, const VStr* value);
void CCBOX_SetGCForList(void* box);
void CCBOX_GetTableFieldData(void* box);
void CCBOX_SetTableFieldData(void* box);
void CCBOX_GetDocFieldData(void* box);
void CCBOX_SetDocFieldData(void* box);
// The value match: equal over the shorter length, ignoring case.
int CCBOX_ValuesMatch(const char* host, const char* stored);

// ---- Document panels ---------------------------------------------------------------------------
struct DPanlRec {
    RES_Part kit;
    char* compName;   // "CompName"
    int32_t comp;
    int32_t line;
};
int DPANL_LoadInit();
int DPANL_Install();
CLASS_Rec* DPANL_Class();
void* DPANL_Create();
int DPANL_DefNfy(void* panel, int event);
const char* DPANL_GetCompName(void* panel);
void DPANL_SetCompName(void* panel, const char* text);
int32_t DPANL_GetComp(void* panel);
void* DPANL_SetComp(void* panel, int32_t value);
int32_t DPANL_GetLine(void* panel);
void* DPANL_SetLine(void* panel, int32_t value);

// ---- Shared binding rules ----------------------------------------------------------------------
// (binding, script hook and help key: wkres/widgets/wgtconv.h)
namespace wgt {
// WGT_FocusBookkeeping with the masks 16 and 32, after 4 when withFour.
void FocusBookkeeping(void* widget, bool withFour);
// The bookkeeping of text edits and check buttons: masks 4, 16, 32 and 0x100000.
void EditFocusBookkeeping(void* widget);
// The open field request of the event when it names the widget, else null.
FieldValueMsg* RequestFor(void* widget);
bool HasRequest(void* widget);
// The line a document widget works on: its parent panel's current line.
DTILINE DocLine(void* widget);
// Runs a host step under an error record: a failure shows the host's text and ends the step.
bool Step(const char* function, const char* module, const char* doing, void (*body)(void*, ElogRecord*), void* arg);
template <class F>
bool Guard(const char* function, const char* module, const char* doing, F&& f) {
    return Step(function, module, doing, [](void* a, ElogRecord* r) { (*static_cast<F*>(a))(r); }, &f);
}
// Default fields 10043 / 10044 with the widget's own value for saving.
void DefaultField(void* widget, int event, const char* ownValue, void (*show)(void*));
}  // namespace wgt
