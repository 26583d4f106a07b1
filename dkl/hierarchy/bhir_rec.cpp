// Business hierarchy records: constructors, deep copies, release functions and accessors.
// Getters given no record answer none (or -1, or the blank type letter); setters given none do
// nothing; text setters keep a copy.
#include "dkl/hierarchy/bhir.h"
#include "dkl/datawin/oicom.h"
#include "dkl/hierarchy/hier_bits.h"

namespace {

using hier_bits::NewRec;

// A null text stays null, so a clone keeps the difference between a field with no text and one
// with an empty text.
char* S_DupText(const char* text) { return text ? STR_Dup(text, -1) : nullptr; }

// Any position outside the list gives null instead of reaching ARR_Get: with three items, 0 to 2
// are answered, -1 and 3 are not. The cast is unchecked, so T must be the type the list was filled
// with.
template <typename T>
T* S_At(const DynArray* list, int16_t position) {
    if (!list || position < 0 || position >= ARR_Count(list)) return nullptr;
    return static_cast<T*>(ARR_Get(list, position));
}
// Replaces an existing slot only and never grows the list; a position equal to the count is
// ignored. The item that was in the slot is not released here, so the caller must still hold it or
// have freed it.
template <typename T>
void S_PutAt(DynArray* list, int16_t position, T* item) {
    if (list && position >= 0 && position < ARR_Count(list)) ARR_Set(list, position, item);
}
// -1 means there is no list and 0 an empty one. Loops of the form i < count run zero times for
// both.
int16_t S_Size(const DynArray* list) { return list ? static_cast<int16_t>(ARR_Count(list)) : -1; }

}  // namespace

// The list is created with the record, so areas can be added at once and the clone and free loops
// can count it without a null test.
HierIR* BHIR_NewHierIR() {
    HierIR* tree = NewRec<HierIR>();
    tree->areas = ARR_New();
    return tree;
}
BARec* BHIR_NewBARec() {
    BARec* area = NewRec<BARec>();
    area->functions = ARR_New();
    return area;
}
BFRec* BHIR_NewBFRec() {
    BFRec* function = NewRec<BFRec>();
    function->windows = ARR_New();
    return function;
}
// The blank kind is the same letter BHIR_GetWinKind answers when it is given no record.
BFWindowRec* BHIR_NewWinRec() {
    BFWindowRec* window = NewRec<BFWindowRec>();
    window->kind = ' ';
    return window;
}

// The record owns its five texts, so no text may be shared between two records. A text field added
// to the record has to be added to this list and to BHIR_CloneWinRec.
void BHIR_FreeWinRec(BFWindowRec* window) {
    if (!window) return;
    for (char* text : {window->section, window->appl, window->code, window->label, window->resName})
        PTR_Dispose(text);
    PTR_Dispose(window);
}
// Releases from the bottom up: the windows, then the list that held them, then the texts and the
// record. The parent is only a back pointer and is left alone.
void BHIR_FreeBFRec(BFRec* function) {
    if (!function) return;
    for (int i = 0; i < ARR_Count(function->windows); ++i)
        BHIR_FreeWinRec(static_cast<BFWindowRec*>(ARR_Get(function->windows, i)));
    ARR_Dispose(function->windows);
    for (char* text : {function->section, function->label, function->info, function->icon}) PTR_Dispose(text);
    PTR_Dispose(function);
}
void BHIR_FreeBARec(BARec* area) {
    if (!area) return;
    for (int i = 0; i < ARR_Count(area->functions); ++i)
        BHIR_FreeBFRec(static_cast<BFRec*>(ARR_Get(area->functions, i)));
    ARR_Dispose(area->functions);
    PTR_Dispose(area->section);
    PTR_Dispose(area->label);
    PTR_Dispose(area);
}
// Releases the whole tree through BHIR_FreeBARec and BHIR_FreeBFRec. Each record must sit in one
// list only, since a record reached twice would be released twice.
void BHIR_FreeHierIR(HierIR* tree) {
    if (!tree) return;
    for (int i = 0; i < ARR_Count(tree->areas); ++i) BHIR_FreeBARec(static_cast<BARec*>(ARR_Get(tree->areas, i)));
    ARR_Dispose(tree->areas);
    PTR_Dispose(tree->path);
    PTR_Dispose(tree->signature);
    PTR_Dispose(tree);
}

// The structure assignment carries over the plain values such as kind, state and openCount, but it
// also copies the text pointers. Each of these is then replaced by a duplicate; one left out would
// be shared, and freeing either record would leave the other pointing at released memory.
BFWindowRec* BHIR_CloneWinRec(const BFWindowRec* window) {
    if (!window) return nullptr;
    BFWindowRec* copy = NewRec<BFWindowRec>();
    *copy = *window;
    copy->section = S_DupText(window->section);
    copy->appl = S_DupText(window->appl);
    copy->code = S_DupText(window->code);
    copy->label = S_DupText(window->label);
    copy->resName = S_DupText(window->resName);
    return copy;
}
BFRec* BHIR_CloneBFRec(const BFRec* function) {
    if (!function) return nullptr;
    BFRec* copy = NewRec<BFRec>();
    *copy = *function;
    // The clone belongs to no area yet. BHIR_CloneBARec sets the parent; any other caller has to
    // do so when it puts the clone into an area.
    copy->parent = nullptr;
    copy->section = S_DupText(function->section);
    copy->label = S_DupText(function->label);
    copy->info = S_DupText(function->info);
    copy->icon = S_DupText(function->icon);
    // After the assignment this field still points at the source's list, so a new list must be in
    // place before anything is inserted, or the source itself would grow.
    copy->windows = ARR_New();
    // ARR_Insert opens slot i and returns its index for ARR_Set. Going upwards from 0 keeps the
    // windows in the source's order.
    for (int i = 0; i < ARR_Count(function->windows); ++i)
        ARR_Set(copy->windows, ARR_Insert(copy->windows, i),
                BHIR_CloneWinRec(static_cast<BFWindowRec*>(ARR_Get(function->windows, i))));
    return copy;
}
BARec* BHIR_CloneBARec(const BARec* area) {
    if (!area) return nullptr;
    BARec* copy = NewRec<BARec>();
    *copy = *area;
    copy->section = S_DupText(area->section);
    copy->label = S_DupText(area->label);
    copy->functions = ARR_New();
    for (int i = 0; i < ARR_Count(area->functions); ++i) {
        BFRec* function = BHIR_CloneBFRec(static_cast<BFRec*>(ARR_Get(area->functions, i)));
        // The back pointer must name the new area; the function clone arrives with none.
        function->parent = copy;
        ARR_Set(copy->functions, ARR_Insert(copy->functions, i), function);
    }
    return copy;
}

// ---- HierIR ----
const char* BHIR_GetHierPath(const HierIR* t) { return t ? t->path : nullptr; }
void BHIR_SetHierPath(HierIR* t, const char* v) { if (t) OICOM_SetToNewStr(&t->path, v); }
const char* BHIR_GetHierSignature(const HierIR* t) { return t ? t->signature : nullptr; }
void BHIR_SetHierSignature(HierIR* t, const char* v) { if (t) OICOM_SetToNewStr(&t->signature, v); }
DynArray* BHIR_GetBAList(const HierIR* t) { return t ? t->areas : nullptr; }
// Swaps the pointer only: the former list and its areas are not released, and the new list is
// released later with the tree by BHIR_FreeHierIR.
void BHIR_SetBAList(HierIR* t, DynArray* v) { if (t) t->areas = v; }
// This is a stored number, set separately from the list. BHIR_GetBACount measures the list itself,
// so adding an area changes that answer but not this one.
int16_t BHIR_GetHierBACount(const HierIR* t) { return t ? t->baCount : -1; }
void BHIR_SetHierBACount(HierIR* t, int16_t v) { if (t) t->baCount = v; }
BARec* BHIR_GetBA(const HierIR* t, int16_t p) { return t ? S_At<BARec>(t->areas, p) : nullptr; }
void BHIR_SetBA(HierIR* t, int16_t p, BARec* v) { if (t) S_PutAt(t->areas, p, v); }
int16_t BHIR_GetBACount(const HierIR* t) { return t ? S_Size(t->areas) : -1; }
// ---- BARec ----
int16_t BHIR_GetBAOpenCount(const BARec* a) { return a ? a->openCount : -1; }
void BHIR_SetBAOpenCount(BARec* a, int16_t v) { if (a) a->openCount = v; }
int32_t BHIR_GetBAState(const BARec* a) { return a ? a->state : -1; }
void BHIR_SetBAState(BARec* a, int32_t v) { if (a) a->state = v; }
const char* BHIR_GetBASectionName(const BARec* a) { return a ? a->section : nullptr; }
void BHIR_SetBASectionName(BARec* a, const char* v) { if (a) OICOM_SetToNewStr(&a->section, v); }
const char* BHIR_GetBALabel(const BARec* a) { return a ? a->label : nullptr; }
void BHIR_SetBALabel(BARec* a, const char* v) { if (a) OICOM_SetToNewStr(&a->label, v); }
DynArray* BHIR_GetBFList(const BARec* a) { return a ? a->functions : nullptr; }
void BHIR_SetBFList(BARec* a, DynArray* v) { if (a) a->functions = v; }
int16_t BHIR_GetBABFCount(const BARec* a) { return a ? a->bfCount : -1; }
void BHIR_SetBABFCount(BARec* a, int16_t v) { if (a) a->bfCount = v; }
BFRec* BHIR_GetBF(const BARec* a, int16_t p) { return a ? S_At<BFRec>(a->functions, p) : nullptr; }
// Stores the record without touching its parent field, which the caller keeps in step with the
// area.
void BHIR_SetBF(BARec* a, int16_t p, BFRec* v) { if (a) S_PutAt(a->functions, p, v); }
int16_t BHIR_GetBFCount(const BARec* a) { return a ? S_Size(a->functions) : -1; }
// ---- BFRec ----
int16_t BHIR_GetBFOpenCount(const BFRec* f) { return f ? f->openCount : -1; }
void BHIR_SetBFOpenCount(BFRec* f, int16_t v) { if (f) f->openCount = v; }
int32_t BHIR_GetBFState(const BFRec* f) { return f ? f->state : -1; }
void BHIR_SetBFState(BFRec* f, int32_t v) { if (f) f->state = v; }
const char* BHIR_GetBFSectionName(const BFRec* f) { return f ? f->section : nullptr; }
void BHIR_SetBFSectionName(BFRec* f, const char* v) { if (f) OICOM_SetToNewStr(&f->section, v); }
const char* BHIR_GetBFLabel(const BFRec* f) { return f ? f->label : nullptr; }
void BHIR_SetBFLabel(BFRec* f, const char* v) { if (f) OICOM_SetToNewStr(&f->label, v); }
const char* BHIR_GetBFInfo(const BFRec* f) { return f ? f->info : nullptr; }
void BHIR_SetBFInfo(BFRec* f, const char* v) { if (f) OICOM_SetToNewStr(&f->info, v); }
const char* BHIR_GetBFIcon(const BFRec* f) { return f ? f->icon : nullptr; }
void BHIR_SetBFIcon(BFRec* f, const char* v) { if (f) OICOM_SetToNewStr(&f->icon, v); }
DynArray* BHIR_GetWinList(const BFRec* f) { return f ? f->windows : nullptr; }
void BHIR_SetWinList(BFRec* f, DynArray* v) { if (f) f->windows = v; }
// Stored apart from the list, as with the area and function counts; BHIR_GetWinCount gives the
// number of windows actually present.
int16_t BHIR_GetBFWinCount(const BFRec* f) { return f ? f->winCount : -1; }
void BHIR_SetBFWinCount(BFRec* f, int16_t v) { if (f) f->winCount = v; }
BFWindowRec* BHIR_GetWin(const BFRec* f, int16_t p) { return f ? S_At<BFWindowRec>(f->windows, p) : nullptr; }
void BHIR_SetWin(BFRec* f, int16_t p, BFWindowRec* v) { if (f) S_PutAt(f->windows, p, v); }
int16_t BHIR_GetWinCount(const BFRec* f) { return f ? S_Size(f->windows) : -1; }
// The calls are chained on their null answers: a bad position makes BHIR_GetWin return null, and
// the record getter turns that into none, or -1 for the state.
const char* BHIR_GetWinSectionNameAt(const BFRec* f, int16_t p) { return BHIR_GetWinSectionName(BHIR_GetWin(f, p)); }
int32_t BHIR_GetWinStateAt(const BFRec* f, int16_t p) { return BHIR_GetWinState(BHIR_GetWin(f, p)); }
const char* BHIR_GetWinApplAt(const BFRec* f, int16_t p) { return BHIR_GetWinAppl(BHIR_GetWin(f, p)); }
const char* BHIR_GetWinCodeAt(const BFRec* f, int16_t p) { return BHIR_GetWinCode(BHIR_GetWin(f, p)); }
const char* BHIR_GetWinLabelAt(const BFRec* f, int16_t p) { return BHIR_GetWinLabel(BHIR_GetWin(f, p)); }
const char* BHIR_GetWinResNameAt(const BFRec* f, int16_t p) { return BHIR_GetWinResName(BHIR_GetWin(f, p)); }
// Returns the position of the first window whose section name matches without regard to case, or
// -1. Windows without a section name are skipped, and the function must have a window list.
int16_t BHIR_FindWinBySection(const BFRec* f, const char* name) {
    if (!f || !name) return -1;
    for (int i = 0; i < ARR_Count(f->windows); ++i) {
        const char* section = BHIR_GetWinSectionNameAt(f, static_cast<int16_t>(i));
        if (section && STR_CompareNoCase(section, name) == 0) return static_cast<int16_t>(i);
    }
    return -1;
}
// ---- BFWindowRec ----
int16_t BHIR_GetWinNumber(const BFWindowRec* w) { return w ? w->openCount : -1; }
void BHIR_SetWinNumber(BFWindowRec* w, int16_t v) { if (w) w->openCount = v; }
// A negative count is left as it is, so it cannot be counted up into a valid one: 0 becomes 1, but
// -1 stays -1.
void BHIR_IncWinNumber(BFWindowRec* w) { if (w && w->openCount >= 0) ++w->openCount; }
// Stops at zero, so an extra call cannot push the count below it: 1 becomes 0 and 0 stays 0.
void BHIR_DecWinNumber(BFWindowRec* w) { if (w && w->openCount > 0) --w->openCount; }
int32_t BHIR_GetWinState(const BFWindowRec* w) { return w ? w->state : -1; }
void BHIR_SetWinState(BFWindowRec* w, int32_t v) { if (w) w->state = v; }
const char* BHIR_GetWinSectionName(const BFWindowRec* w) { return w ? w->section : nullptr; }
void BHIR_SetWinSectionName(BFWindowRec* w, const char* v) { if (w) OICOM_SetToNewStr(&w->section, v); }
const char* BHIR_GetWinAppl(const BFWindowRec* w) { return w ? w->appl : nullptr; }
void BHIR_SetWinAppl(BFWindowRec* w, const char* v) { if (w) OICOM_SetToNewStr(&w->appl, v); }
const char* BHIR_GetWinCode(const BFWindowRec* w) { return w ? w->code : nullptr; }
void BHIR_SetWinCode(BFWindowRec* w, const char* v) { if (w) OICOM_SetToNewStr(&w->code, v); }
const char* BHIR_GetWinLabel(const BFWindowRec* w) { return w ? w->label : nullptr; }
void BHIR_SetWinLabel(BFWindowRec* w, const char* v) { if (w) OICOM_SetToNewStr(&w->label, v); }
const char* BHIR_GetWinResName(const BFWindowRec* w) { return w ? w->resName : nullptr; }
void BHIR_SetWinResName(BFWindowRec* w, const char* v) { if (w) OICOM_SetToNewStr(&w->resName, v); }
int32_t BHIR_GetWinKind(const BFWindowRec* w) { return w ? w->kind : ' '; }
void BHIR_SetWinKind(BFWindowRec* w, int32_t v) { if (w) w->kind = v; }
