// The grid column specification class (ColSp): attributes from resources, the members computed
// when an instance is created (part count, display width, editability), the accessors and the
// layout of a complex column's parts inside its cell text (mask runs).
#include <cctype>
#include <cstddef>
#include <cstring>

#include "wkres/widgets/specs.h"
#include "wkres/internal.h"

namespace {

// Describes one grid column: the kit fills its attributes through the table below, and the
// creation event then derives the part count, the display width and the editable flag from them.
// That derivation runs at creation, so a later setter changes its own member and leaves the
// derived ones as they are. A complex column keeps its part names in a list, which is copied in
// and out under an error frame, and its mask places the parts in the cell text as runs separated
// by blanks.
const CLASS_Attr kColSpAttrs[] = {
    {"FieldName", CLASS_ATTR_STRING, offsetof(ColSpRec, fieldName)},
    {"Header", CLASS_ATTR_STRING, offsetof(ColSpRec, header)},
    {"Key", CLASS_ATTR_INT16, offsetof(ColSpRec, key)},
    {"Protected", CLASS_ATTR_INT16, offsetof(ColSpRec, isProtected)},
    {"Type", CLASS_ATTR_STRING, offsetof(ColSpRec, type)},
    {"TERMPRESSFields", CLASS_ATTR_STRLIST, offsetof(ColSpRec, termpressFields)},
    {"MaskString", CLASS_ATTR_STRING, offsetof(ColSpRec, maskString)},
    {"EditWidth", CLASS_ATTR_INT16, offsetof(ColSpRec, editWidth)},
};
// The 8 is the number of entries in kColSpAttrs and has to change with that table. The base class
// is null here because COLSP_Install fills it in at run time.
CLASS_Rec g_colSpClass = {"ColSp", nullptr, sizeof(ColSpRec), 0, kColSpAttrs, 8, nullptr, nullptr, nullptr};

ColSpRec* AsColSp(void* colSp) { return static_cast<ColSpRec*>(colSp); }

// A type that starts with N, in either case, is simple; a column without a type counts as complex.
bool S_IsSimpleColumn(const ColSpRec* c) { return c->type && (c->type[0] == 'N' || c->type[0] == 'n'); }

// The widest heading line, each line counted whole (an empty last line counts 0).
int S_WidestHeaderLine(const char* header) {
    // For a heading of "Qty", a line break and "Ordered", the run reaches 3, restarts at the break
    // and reaches 7, so the result is 7.
    int widest = 0, run = 0;
    for (const char* p = header; *p; ++p) {
        if (*p == '\n') {
            run = 0;
            continue;
        }
        if (++run > widest) widest = run;
    }
    return widest;
}

// Column set-up after the kit filled the attributes.
void S_ComputeRunTimeMembers(ColSpRec* c) {
    // A simple column gets no parts even when its list has entries.
    c->numComplexFields = static_cast<int16_t>(S_IsSimpleColumn(c) ? 0 : ARR_Count(c->termpressFields));
    // The heading can only widen the column: an edit width of 5 with a widest line of 7 gives 7,
    // while an edit width of 10 stays 10.
    c->colWidth = c->editWidth;
    if (c->header) {
        int widest = S_WidestHeaderLine(c->header);
        if (widest > c->colWidth) c->colWidth = widest;
    }
    c->editable = c->isProtected == 0 ? 1 : 0;
}

// Frees *list and stores a deep copy of source (an empty list when source is null).
void S_CopyList(DynArray** list, const DynArray* source) {
    // The pointer is cleared between the dispose and the copy because the copy may jump out on an
    // error. The callers' handlers dispose the list again, and would otherwise be handed one that
    // is already freed.
    VSTR_ArrayDispose(*list);
    *list = nullptr;
    *list = source ? VSTR_ArrayCopy(source) : ARR_New();
}

}  // namespace

int COLSP_Install() {
    if (!g_colSpClass.base) g_colSpClass.base = RES_Class();
    // A repeated call finds this very record registered and reports success without registering it
    // twice.
    if (CLASS_Find(g_colSpClass.name) == &g_colSpClass) return 1;
    CLASS_SetDefNfy(&g_colSpClass, COLSP_DefNfy);
    return CLASS_Register(&g_colSpClass);
}
int COLSP_LoadInit() { return RES_LoadModule("WKRES", "WKRES.dat"); }
CLASS_Rec* COLSP_Class() { return &g_colSpClass; }
void* COLSP_Create() { return CLASS_NewObject(&g_colSpClass); }

int COLSP_DefNfy(void* colSp, int event) {
    // The base handler goes first, as the derived members are computed from attributes that must
    // be in place by then.
    int result = RES_DefNfy(colSp, event);
    if (event == KEV_CREATE) S_ComputeRunTimeMembers(AsColSp(colSp));
    return result;
}

const char* COLSP_GetFieldName(void* colSp) { return AsColSp(colSp)->fieldName; }
void* COLSP_SetFieldName(void* colSp, const char* value) { wkres::SetKitCopy(AsColSp(colSp)->fieldName, value); return colSp; }
const char* COLSP_GetHeader(void* colSp) { return AsColSp(colSp)->header; }
void* COLSP_SetHeader(void* colSp, const char* value) { wkres::SetKitCopy(AsColSp(colSp)->header, value); return colSp; }
int COLSP_GetKey(void* colSp) { return AsColSp(colSp)->key; }
void* COLSP_SetKey(void* colSp, int value) { AsColSp(colSp)->key = static_cast<int16_t>(value); return colSp; }
int COLSP_GetProtected(void* colSp) { return AsColSp(colSp)->isProtected; }
void* COLSP_SetProtected(void* colSp, int value) { AsColSp(colSp)->isProtected = static_cast<int16_t>(value); return colSp; }
const char* COLSP_GetTypeStr(void* colSp) { return AsColSp(colSp)->type; }
void* COLSP_SetTypeStr(void* colSp, const char* value) { wkres::SetKitCopy(AsColSp(colSp)->type, value); return colSp; }
DynArray* COLSP_GetTERMPRESSFields(void* colSp) { return AsColSp(colSp)->termpressFields; }
// Stores the pointer itself, where COLSP_FillTERMPRESSFields stores a copy. The column disposes
// this list on a later fill, so the caller must not free it as well.
void* COLSP_SetTERMPRESSFields(void* colSp, DynArray* value) { AsColSp(colSp)->termpressFields = value; return colSp; }
const char* COLSP_GetMaskString(void* colSp) { return AsColSp(colSp)->maskString; }
void* COLSP_SetMaskString(void* colSp, const char* value) { wkres::SetKitCopy(AsColSp(colSp)->maskString, value); return colSp; }
int COLSP_GetEditWidth(void* colSp) { return AsColSp(colSp)->editWidth; }
void* COLSP_SetEditWidth(void* colSp, int value) { AsColSp(colSp)->editWidth = static_cast<int16_t>(value); return colSp; }
int COLSP_GetColWidth(void* colSp) { return AsColSp(colSp)->colWidth; }
void* COLSP_SetColWidth(void* colSp, int value) { AsColSp(colSp)->colWidth = value; return colSp; }
int COLSP_GetNumComplexFields(void* colSp) { return AsColSp(colSp)->numComplexFields; }
void* COLSP_SetNumComplexFields(void* colSp, int value) { AsColSp(colSp)->numComplexFields = static_cast<int16_t>(value); return colSp; }
int COLSP_IsEditable(void* colSp) { return AsColSp(colSp)->editable; }
void* COLSP_SetEditableFlag(void* colSp, int value) { AsColSp(colSp)->editable = value; return colSp; }

// The caller receives its own deep copy. The old content of *list is disposed first, so the
// pointer must be initialised before the call.
void COLSP_RetrieveTERMPRESSFields(void* colSp, DynArray** list) {
    TryFrame frame("ColSp");
    try {
        S_CopyList(list, AsColSp(colSp)->termpressFields);
    } catch (const os::NonLocalJump& jump) {
        // A jump that ERR_Catched does not accept for this frame travels on to an outer handler,
        // with no clean-up here.
        if (!ERR_Catched(&frame, jump)) throw;
        VSTR_ArrayDispose(*list);
        *list = nullptr;
        ERR_Propagate();
    }
}

void COLSP_FillTERMPRESSFields(void* colSp, DynArray* list) {
    if (list == AsColSp(colSp)->termpressFields) return;   // copying a list onto itself would free it first
    TryFrame frame("ColSp");
    try {
        // A null list leaves the column with a new empty one. The part count is not recomputed, so
        // it keeps its former value.
        S_CopyList(&AsColSp(colSp)->termpressFields, list);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        VSTR_ArrayDispose(AsColSp(colSp)->termpressFields);
        AsColSp(colSp)->termpressFields = nullptr;
        ERR_Propagate();
    }
}

const char* COLSP_GetField(void* colSp, int n) {
    DynArray* list = AsColSp(colSp)->termpressFields;
    if (!list || n < 0 || n >= ARR_Count(list)) return nullptr;
    auto* s = static_cast<VStr*>(ARR_Get(list, n));
    return s ? VSTR_GetStr(s) : nullptr;
}

// Finds part n, counted from 0, in the mask. In "AAA BB CCCC" part 1 starts at 4 with length 2:
// the blank at 3 ends the search and the next blank, at 6, ends the run. On a result of 0, start
// and length are left untouched.
int S_GetMaskRun(void* colSp, int n, int* start, int* length) {
    ColSpRec* c = AsColSp(colSp);
    if (!c || n < 0 || n >= c->numComplexFields || S_IsSimpleColumn(c) || !c->maskString) return 0;
    const char* mask = c->maskString;
    // Also true for an empty mask, where both lengths are 0.
    if (std::strspn(mask, " ") == std::strlen(mask)) return 0;
    // Run n begins just after the n-th blank.
    int offset = 0;
    for (int blanks = 0; blanks < n; ++offset) {
        if (!mask[offset]) return 0;   // fewer than n + 1 runs
        if (mask[offset] == ' ') ++blanks;
    }
    int end = offset;
    while (mask[end] && mask[end] != ' ') ++end;
    // Two blanks in a row enclose an empty run: in "AA  B" run 1 would start at the second blank,
    // so it is refused, while run 2 is the B at 4.
    if (end == offset) return 0;   // an empty run
    *start = offset;
    *length = end - offset;
    return 1;
}
