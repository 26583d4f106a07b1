// The pages of the specification classes: field specification (field name, type, component),
// lookup specification (table and field names, choose-code table, and the lookup key builder
// list edited row by row) and column specification (field, header, flags, type, fields and mask).
#include "panelforge/panelforge.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "wkres/widgets/specs.h"
#include "platform/os/utf8.h"

namespace {

// Provides the editing pages for three resource classes and the modal row editor that one of them
// uses. Each page handler copies the resource into widgets on the load event, writes it back on
// store, answers compare by marking the page as modified where needed, and then passes the event
// to the default page handler. The lookup page also keeps private working copies of its four lists
// from event 0 to event 1; its buttons edit those copies, and a store gives fresh copies to the
// resource. Button and list handlers receive just their own widget, so they find their page
// through REDIT_GetCurPage. The Register functions at the end connect each handler to its class.
REDIT_PageReg g_fldSpReg, g_lkupReg, g_colSpReg;

// A text field bound to one text attribute: 220 shows it, 221 stores a copy, 222 compares.
template <typename Get, typename Set>
void S_TextAttr(void* page, int event, const char* widget, Get get, Set set) {
    // A null attribute counts as empty text, both when shown and when compared, so an attribute
    // that was never set does not make an untouched page look modified.
    const char* stored = get();
    std::string shown = pf::Text(page, widget);
    if (event == REDIT_EV_LOAD) pf::SetText(page, widget, stored ? stored : "");
    if (event == REDIT_EV_STORE) set(shown.c_str());
    if (event == REDIT_EV_COMPARE && shown != (stored ? stored : "")) pf::Modified(page);
}

// ---- Field specification -----------------------------------------------------------------------

int S_FldSpPage(void* page, int event) {
    // The guard below keeps the attribute calls away from a page without a resource and from
    // events outside load, store and compare; the default handler still sees every event.
    void* spec = REDIT_GetResource(page);
    if (spec && event >= REDIT_EV_LOAD && event <= REDIT_EV_COMPARE) {
        S_TextAttr(page, event, "FieldName", [&] { return FLDSP_GetFieldName(spec); },
                   [&](const char* t) { FLDSP_SetFieldName(spec, t); });
        S_TextAttr(page, event, "ComponentName", [&] { return FLDSP_GetComponentName(spec); },
                   [&](const char* t) { FLDSP_SetComponentName(spec, t); });
        if (event == REDIT_EV_LOAD) pf::ChooseNumber(page, "FieldType", FLDSP_GetFieldType(spec));
        int chosen = pf::ChoiceNumber(page, "FieldType");
        // A negative number means that no type is chosen. The stored type then stays as it is, and
        // compare reports no difference for it.
        if (event == REDIT_EV_STORE && chosen >= 0) FLDSP_SetFieldType(spec, chosen);
        if (event == REDIT_EV_COMPARE && chosen >= 0 && chosen != FLDSP_GetFieldType(spec)) pf::Modified(page);
    }
    return REDIT_DefNfy(page, event);
}

// ---- Lookup specification ----------------------------------------------------------------------

// One of the page's four lists: its private copies of the names (two-column lists) and of the
// field specifications while the page is open.
struct LkupList {
    // Name of the list box widget; S_LkupListNfy also compares it with the name of the focused
    // list to find the entry.
    const char* widget;
    // Goes into the row editor's title and labels, so it must read well in front of words such as
    // "field information".
    const char* caption;
    // True for lists that show a name in column 1 and the field specification in column 2; false
    // for lists with the specification alone.
    bool pair;
    // Used by pair lists and null in the others. Entry i belongs to entry i of specs, so every
    // insert or delete must be done in both arrays. The strings are owned here.
    DynArray* names = nullptr;
    // Holds pointers to field specification resources, which the rows share with the rest of the
    // program. Releasing this array must not release the resources.
    DynArray* specs = nullptr;
};

struct LkupPage {
    // The order matters: entries 0 and 1 belong to the lookup panel, 2 and 3 to the choose-code
    // panel, and the accessor tables in S_LkupPage use the same indexes.
    LkupList lists[4] = {{"KeyBuilder", "Lookup key builder", false},
                         {"InferData", "Infer data", true},
                         {"ChsKeyBuilder", "Choose code key builder", false},
                         {"ChooseCode", "Choose code", true}};
    int current = 0;   // the list that had the focus last
};

// The page's private block holds just a pointer. The object behind it is created at event 0 and
// deleted at event 1.
struct LkupPrivate {
    LkupPage* page;
};

// Gives null when the page has no private block or its state has already been deleted, so callers
// must test the result.
LkupPage* S_Lkup(void* page) {
    auto* p = static_cast<LkupPrivate*>(REDIT_GetPrivate(page));
    return p ? p->page : nullptr;
}

// Rebuilds the list box from the arrays. Arrays count from 0 and list rows from 1, so entry i
// lands in row i + 1.
void S_ShowList(void* page, const LkupList& l) {
    void* list = pf::Widget(page, l.widget);
    if (!list) return;
    // Read before the clear so the cursor can be put back at the end. If the list has become
    // shorter than that row, no row is set here and the caller chooses one.
    int cur = LBOX_GetCurRow(list);
    LBOX_Clear(list);
    char full[257];
    for (int i = 0; i < ARR_Count(l.specs); ++i) {
        void* spec = ARR_Get(l.specs, i);
        std::string specName = spec && RES_GetFullName(spec, full, sizeof full) ? full : "";
        if (l.pair) {
            // Tolerates a names array that is shorter than specs instead of reading past its end.
            VStr* name = i < ARR_Count(l.names) ? static_cast<VStr*>(ARR_Get(l.names, i)) : nullptr;
            LBOX_SetText(list, i + 1, 1, VSTR_GetStr(name));
            LBOX_SetText(list, i + 1, 2, specName.c_str());
        } else {
            LBOX_SetText(list, i + 1, 1, specName.c_str());
        }
    }
    if (cur >= 1 && cur <= ARR_Count(l.specs)) LBOX_SetCurCell(list, cur, 1);
}

// Appends a slot and shifts items up from the end, so none is overwritten before it has moved.
// Inserting X at 1 into A, B, C first gives four slots, then moves C to 3 and B to 2, and puts X
// in 1. The position must lie between 0 and the old count.
void S_InsertAt(DynArray* array, int at, void* item) {
    int index = ARR_Append(array, sizeof(void*));
    for (int i = index; i > at; --i) ARR_Set(array, i, ARR_Get(array, i - 1));
    ARR_Set(array, at, item);
}

// Edits row (from 0) of a list with the row editor; true when confirmed. The name typed stays
// in the row either way.
bool S_EditRow(void* page, LkupList& l, int row) {
    // The row must exist in specs, and in names for a pair list; the callers check or create it
    // first. The record starts with the current specification so that the editor can preselect it.
    LKUPES_Row record{nullptr, ARR_Get(l.specs, row)};
    // The editor may replace this string, so it gets a separate copy, which is released below
    // through record.name and not through the row's own string.
    if (l.pair) record.name = STR_Dup(VSTR_GetStr(static_cast<VStr*>(ARR_Get(l.names, row))), -1);
    int ok = LKUPES_EditRow(&record, row + 1, ARR_Count(l.specs), l.caption, l.pair ? 1 : 0);
    if (l.pair) {
        VSTR_Dispose(static_cast<VStr*>(ARR_Get(l.names, row)));
        ARR_Set(l.names, row, VSTR_NewFromStr(record.name ? record.name : ""));
        PTR_Dispose(record.name);
    }
    // The specification changes, and the page counts as modified, on confirmation alone.
    if (ok) {
        ARR_Set(l.specs, row, record.spec);
        pf::Modified(page);
    }
    // Redrawn after a cancel too, because the name in the row may have changed.
    S_ShowList(page, l);
    return ok != 0;
}

// Add: before the current row when it lies below the last, else after the last; the new row gets
// the first field specification in memory and is edited at once; a cancelled edit removes it.
void S_AddRow(void* page, LkupList& l) {
    void* first = RES_FirstOfClass(FLDSP_Class());
    // A new row needs a specification to point at, so adding requires at least one in memory.
    if (!first) ERR_Fatal("No FieldSpec resources in memory.");
    int count = ARR_Count(l.specs);
    void* list = pf::Widget(page, l.widget);
    int row = list ? LBOX_GetCurRow(list) : 0;
    // Row 0 means no current row and is treated like the first row.
    int at = row > 0 ? row - 1 : 0;
    if (at > count) at = count;
    // With three rows, row 2 gives index 1 and the new row goes before it; row 3 gives index 2,
    // which becomes 3, after the last. With one row the new one is appended, and with none the
    // index is 0.
    if (at >= count - 1) at = count;
    S_InsertAt(l.specs, at, first);
    // The empty name keeps both arrays the same length, which S_EditRow relies on when it reads
    // the name of this row.
    if (l.pair) S_InsertAt(l.names, at, VSTR_NewFromStr(""));
    S_ShowList(page, l);
    // The row has to be drawn before the cursor can go to it.
    if (list) LBOX_SetCurCell(list, at + 1, 1);
    if (!S_EditRow(page, l, at)) {
        // Undoes the insert in both arrays. The page is not marked as modified, since S_EditRow
        // does that just for a confirmed edit.
        ARR_Delete(l.specs, at);
        if (l.pair) {
            VSTR_Dispose(static_cast<VStr*>(ARR_Get(l.names, at)));
            ARR_Delete(l.names, at);
        }
        S_ShowList(page, l);
    }
}

// Removes the current row from the arrays and redraws. Without a valid current row it does nothing
// and leaves the page unmodified.
void S_DeleteRow(void* page, LkupList& l) {
    void* list = pf::Widget(page, l.widget);
    int row = list ? LBOX_GetCurRow(list) : 0;
    if (row < 1 || row > ARR_Count(l.specs)) return;
    ARR_Delete(l.specs, row - 1);
    if (l.pair && row - 1 < ARR_Count(l.names)) {
        // The string must be released before its slot goes, as the array holds the pointer to it.
        VSTR_Dispose(static_cast<VStr*>(ARR_Get(l.names, row - 1)));
        ARR_Delete(l.names, row - 1);
    }
    S_ShowList(page, l);
    // The cursor stays on the same row number, which now shows the following entry, or moves to
    // the new last row. Deleting row 3 of 3 selects row 2; deleting row 1 of 3 keeps row 1.
    if (int left = ARR_Count(l.specs); left > 0 && list) LBOX_SetCurCell(list, row <= left ? row : left, 1);
    pf::Modified(page);
}

// Serves the three buttons, told apart by resource name; a name other than Add or Edit deletes. A
// press is handled completely here and does not reach the default button handler.
int S_LkupButton(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* page = REDIT_GetCurPage();
    LkupPage* lp = S_Lkup(page);
    if (!lp) return 1;
    // Pressing a button can take the focus from the list, so the target comes from the remembered
    // index and not from the present focus.
    LkupList& l = lp->lists[lp->current];
    const char* name = RES_GetName(button);
    if (STR_CompareNoCase(name, "Add") == 0) {
        S_AddRow(page, l);
    } else if (STR_CompareNoCase(name, "Edit") == 0) {
        void* list = pf::Widget(page, l.widget);
        int row = list ? LBOX_GetCurRow(list) : 0;
        if (row >= 1 && row <= ARR_Count(l.specs)) S_EditRow(page, l, row - 1);
    } else {
        S_DeleteRow(page, l);
    }
    // Gives the focus back to the list, so the user can go on from the row just edited.
    if (void* list = pf::Widget(page, l.widget)) VOBJ_SetFocus(list);
    return 1;
}

// The tab buttons show the lookup panel or the choose-code panel; the buttons then act on the
// shown panel's list that had the focus last, or on its first list.
void S_ShowLkupPanel(void* page, bool chooseCode) {
    if (void* w = pf::Widget(page, "LookupPanel")) chooseCode ? VOBJ_Hide(w) : VOBJ_Show(w);
    if (void* w = pf::Widget(page, "ChooseCodePanel")) chooseCode ? VOBJ_Show(w) : VOBJ_Hide(w);
    // Indexes from 2 up are choose-code lists. Switching to that panel with current at 1 sets it
    // to 2, while 3 would stay, so the buttons cannot act on a hidden panel's list.
    if (LkupPage* lp = S_Lkup(page); lp && (lp->current >= 2) != chooseCode) lp->current = chooseCode ? 2 : 0;
}

// The default handler runs first, and its result is returned whether or not the panel changes.
int S_LkupTab(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) S_ShowLkupPanel(REDIT_GetCurPage(), STR_CompareNoCase(RES_GetName(button), "ChooseCodeTab") == 0);
    return result;
}

// A list that gains the focus becomes the one the buttons act on.
int S_LkupListNfy(void* list, int event) {
    if (event == 114)
        if (LkupPage* lp = S_Lkup(REDIT_GetCurPage()))
            for (int i = 0; i < 4; ++i)
                if (STR_CompareNoCase(RES_GetName(list), lp->lists[i].widget) == 0) lp->current = i;
    return LBOX_DefNfy(list, event);
}

// The lookup setters take over the value given; the old value is released here.
void S_SetLkupText(void* spec, const char* (*get)(void*), void* (*set)(void*, char*), const char* text) {
    // The old pointer must be fetched before the setter replaces it, and released after, so the
    // specification does not point at freed text in between.
    char* old = const_cast<char*>(get(spec));
    set(spec, STR_Dup(text, -1));
    PTR_Dispose(old);
}

// Same order as for texts: fetch the old array, set the new one, then release the old. With names
// set, the strings go along with the array; otherwise just the array goes, because its entries are
// shared resources.
void S_SetLkupArray(void* spec, DynArray* (*get)(void*), void* (*set)(void*, DynArray*), DynArray* copy, bool names) {
    DynArray* old = get(spec);
    set(spec, copy);
    if (names) VSTR_ArrayDispose(old);
    else if (old) ARR_Dispose(old);
}

int S_LkupPage(void* page, int event) {
    void* spec = REDIT_GetResource(page);
    auto* p = static_cast<LkupPrivate*>(REDIT_GetPrivate(page));
    if (event == 0 && p) {
        // Created before the handlers are attached and the panel is shown, since these look up the
        // state through S_Lkup.
        p->page = new LkupPage;
        for (const char* name : {"Add", "Edit", "Delete"})
            if (void* b = pf::Widget(page, name)) RES_SetNfy(b, &S_LkupButton);
        for (const LkupList& l : p->page->lists)
            if (void* list = pf::Widget(page, l.widget)) RES_SetNfy(list, &S_LkupListNfy);
        for (const char* name : {"LookupTab", "ChooseCodeTab"})
            if (void* b = pf::Widget(page, name)) RES_SetNfy(b, &S_LkupTab);
        S_ShowLkupPanel(page, false);
    }
    LkupPage* lp = p ? p->page : nullptr;
    if (spec && lp && event >= REDIT_EV_LOAD && event <= REDIT_EV_COMPARE) {
        S_TextAttr(page, event, "LookupTable", [&] { return LKUPR_GetLookupTableName(spec); },
                   [&](const char* t) { S_SetLkupText(spec, LKUPR_GetLookupTableName, LKUPR_SetLookupTableName, t); });
        S_TextAttr(page, event, "LookupField", [&] { return LKUPR_GetLookupFldName(spec); },
                   [&](const char* t) { S_SetLkupText(spec, LKUPR_GetLookupFldName, LKUPR_SetLookupFldName, t); });
        S_TextAttr(page, event, "ChooseCodeTable", [&] { return LKUPR_GetChsCodeTableName(spec); },
                   [&](const char* t) { S_SetLkupText(spec, LKUPR_GetChsCodeTableName, LKUPR_SetChsCodeTableName, t); });
        // These four tables run parallel to LkupPage::lists. The null entries belong to lists
        // without names, so the names tables may be used only when pair is true.
        DynArray* (*getSpecs[4])(void*) = {LKUPR_GetLookupKyBldFldSps, LKUPR_GetInferToFldSps, LKUPR_GetChsCodeKyBldFldSps,
                                          LKUPR_GetChsCodeToFldSps};
        void* (*setSpecs[4])(void*, DynArray*) = {LKUPR_SetLookupKyBldFldSps, LKUPR_SetInferToFldSps,
                                                 LKUPR_SetChsCodeKyBldFldSps, LKUPR_SetChsCodeToFldSps};
        DynArray* (*getNames[4])(void*) = {nullptr, LKUPR_GetInferFromFldNames, nullptr, LKUPR_GetChsCodeFromFlds};
        void* (*setNames[4])(void*, DynArray*) = {nullptr, LKUPR_SetInferFromFldNames, nullptr, LKUPR_SetChsCodeFromFlds};
        for (int i = 0; i < 4; ++i) {
            LkupList& l = lp->lists[i];
            if (event == REDIT_EV_LOAD) {
                // Loading works on copies, so edits on the page do not touch the resource until a
                // store.
                OECOM_DeepCopyResArray(&l.specs, getSpecs[i](spec));
                if (l.pair) OECOM_DeepCopyVStrArray(&l.names, getNames[i](spec));
                // Fills up missing names with empty strings, so each specification has one: three
                // specifications with one name get two empty names. S_EditRow reads names by row
                // without a range check.
                if (l.pair)
                    while (ARR_Count(l.names) < ARR_Count(l.specs)) ARR_Set(l.names, ARR_Append(l.names, sizeof(void*)), VSTR_NewFromStr(""));
                S_ShowList(page, l);
            }
            if (event == REDIT_EV_STORE) {
                // The setter takes over the array it is given, so it gets a new copy. The page
                // keeps its own list and can be edited and stored again.
                DynArray* specs = nullptr;
                OECOM_DeepCopyResArray(&specs, l.specs);
                S_SetLkupArray(spec, getSpecs[i], setSpecs[i], specs, false);
                if (l.pair) {
                    DynArray* names = nullptr;
                    OECOM_DeepCopyVStrArray(&names, l.names);
                    S_SetLkupArray(spec, getNames[i], setNames[i], names, true);
                }
            }
        }
    }
    // The lists have no compare step: text attributes are compared on the compare event, while
    // list changes mark the page as modified when they are made. Here the working copies are
    // released.
    if (event == 1 && lp) {
        for (LkupList& l : lp->lists) {
            if (l.specs) ARR_Dispose(l.specs);
            OECOM_DeepKillVStrArray(&l.names);
        }
        delete lp;
        // Cleared so that a later S_Lkup call returns null and not a dangling pointer.
        p->page = nullptr;
    }
    return REDIT_DefNfy(page, event);
}

// ---- Column specification ----------------------------------------------------------------------

// Type codes by the first character of the type text: 1 simple, 2 date, 3 8-date, 4 complex.
int S_TypeCode(const char* type) {
    // Case does not matter. Null or empty text, like an unknown letter, gives 0 for no known type.
    switch (type && *type ? std::toupper(static_cast<unsigned char>(*type)) : 0) {
        case 'N': return 1;
        case 'D': return 2;
        case '8': return 3;
        case 'Y': return 4;
        default: return 0;
    }
}

// Gives null for the codes without a default mask: simple, complex and unknown.
const char* S_DefaultMask(int code) { return code == 2 ? "mm dd yy" : code == 3 ? "mm dd ccyy" : nullptr; }

// Type codes are the choice's index plus one, so the entries must stay in the order of S_TypeCode.
// The result is 0 when there is no valid choice.
int S_ChosenType(void* page) {
    void* choice = pf::Widget(page, "Type");
    return choice && CBOX_IsValid(choice) ? CBOX_GetCurIndex(choice) + 1 : 0;
}

// Simple columns show the simple panel, every other type the complex one.
void S_ShowTypePanels(void* page, bool simple) {
    void* simplePanel = pf::Widget(page, "Simple");
    void* complexPanel = pf::Widget(page, "Complex");
    if (simplePanel) simple ? VOBJ_Show(simplePanel) : VOBJ_Hide(simplePanel);
    if (complexPanel) simple ? VOBJ_Hide(complexPanel) : VOBJ_Show(complexPanel);
}

// Date types put their default mask into an empty mask text.
void S_TypeChosen(void* page, int code) {
    // Code 0 leaves the panels as they are.
    if (code >= 1) S_ShowTypePanels(page, code == 1);
    if (const char* mask = S_DefaultMask(code); mask && pf::Text(page, "Mask").empty()) pf::SetText(page, "Mask", mask);
}

int S_ColSpTypeNfy(void* choice, int event) {
    int result = CBOX_DefNfy(choice, event);
    if (event == 172) S_TypeChosen(REDIT_GetCurPage(), CBOX_GetCurIndex(choice) + 1);
    return result;
}

// The fields of a complex column as the list shows them.
DynArray* S_ListFields(void* page) {
    // The caller owns the array and its strings and must release them with VSTR_ArrayDispose.
    // Without the list widget the result is an empty array, not null.
    DynArray* fields = ARR_New();
    void* list = pf::Widget(page, "Fields");
    for (int row = 1; list && row <= LBOX_GetRowCount(list); ++row)
        if (const char* t = LBOX_GetText(list, row, 1)) ARR_Set(fields, ARR_Append(fields, sizeof(void*)), VSTR_NewFromStr(t));
    return fields;
}

// Edits the list widget directly; there is no separate working copy as on the lookup page. The
// rows are read back by S_ListFields when a complex column is stored.
int S_ColSpFieldButton(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* page = REDIT_GetCurPage();
    void* list = pf::Widget(page, "Fields");
    if (!list) return 1;
    int row = LBOX_GetCurRow(list);
    int rows = LBOX_GetRowCount(list);
    if (STR_CompareNoCase(RES_GetName(button), "DeleteField") == 0) {
        if (row >= 1 && row <= rows) LBOX_DeleteRow(list, row);
        return 1;
    }
    bool after = STR_CompareNoCase(RES_GetName(button), "InsertAfter") == 0;
    // Before or after the selected row; with no selection, the first row.
    int selected = row >= 1 && row <= rows ? row : 1;
    // With three rows and row 2 selected, inserting before uses row 2 and inserting after uses row
    // 3. An empty list takes row 1 for both buttons.
    int at = rows == 0 ? 1 : after ? selected + 1 : selected;
    LBOX_InsertRow(list, at);
    LBOX_SetText(list, at, 1, pf::Text(page, "NewField").c_str());
    // The new row becomes the current one, so repeated InsertAfter presses add fields in the order
    // typed.
    LBOX_SetCurCell(list, at, 1);
    pf::SetText(page, "NewField", "");
    return 1;
}

int S_ColSpPage(void* page, int event) {
    void* spec = REDIT_GetResource(page);
    if (event == 0) {
        if (void* choice = pf::Widget(page, "Type")) RES_SetNfy(choice, &S_ColSpTypeNfy);
        for (const char* name : {"InsertBefore", "InsertAfter", "DeleteField"})
            if (void* b = pf::Widget(page, name)) RES_SetNfy(b, &S_ColSpFieldButton);
        // The page starts with the simple panel; a load switches to the complex one for any type
        // code other than 1.
        S_ShowTypePanels(page, true);
    }
    if (spec && event == REDIT_EV_LOAD) {
        pf::SetText(page, "FieldName", COLSP_GetFieldName(spec));
        pf::SetText(page, "Header", COLSP_GetHeader(spec));
        pf::SetChecked(page, "Key", COLSP_GetKey(spec) != 0);
        pf::SetChecked(page, "Protected", COLSP_GetProtected(spec) != 0);
        int code = S_TypeCode(COLSP_GetTypeStr(spec));
        if (void* choice = pf::Widget(page, "Type")) {
            // Turns the code back into a list index. Code 0 gives -1, and nothing is selected
            // then.
            CBOX_GoToIndex(choice, code - 1);
            if (code > 0) CBOX_SelectCur(choice);
        }
        void* list = pf::Widget(page, "Fields");
        if (list) LBOX_Clear(list);
        // Filled by the retrieve call and released below, after the texts have been copied into
        // the widgets.
        DynArray* fields = nullptr;
        COLSP_RetrieveTERMPRESSFields(spec, &fields);
        for (int i = 0; list && i < ARR_Count(fields); ++i)
            LBOX_SetText(list, i + 1, 1, VSTR_GetStr(static_cast<VStr*>(ARR_Get(fields, i))));
        // The first field also goes into the simple panel, whatever the type, so it is there if
        // the user switches to a simple column.
        pf::SetText(page, "SimpleField", ARR_Count(fields) > 0 ? VSTR_GetStr(static_cast<VStr*>(ARR_Get(fields, 0))) : "");
        VSTR_ArrayDispose(fields);
        if (code == 1) {
            pf::SetText(page, "EditWidth", std::to_string(COLSP_GetEditWidth(spec)).c_str());
        } else {
            S_ShowTypePanels(page, false);
            const char* mask = COLSP_GetMaskString(spec);
            pf::SetText(page, "Mask", mask && *mask ? mask : S_DefaultMask(code));
        }
    }
    if (spec && event == REDIT_EV_STORE) {
        COLSP_SetFieldName(spec, pf::Text(page, "FieldName").c_str());
        COLSP_SetHeader(spec, pf::Text(page, "Header").c_str());
        COLSP_SetKey(spec, pf::Checked(page, "Key") ? 1 : 0);
        COLSP_SetProtected(spec, pf::Checked(page, "Protected") ? 1 : 0);
        // Indexed by type code. Entry 0 fills the place of the code for no type, so codes 1 to 4
        // need no offset.
        static const char* const kTypes[] = {"N", "N", "D", "8", "Y"};
        int code = S_ChosenType(page);
        // Without a valid choice the column is stored as simple.
        if (code < 1 || code > 4) code = 1;
        COLSP_SetTypeStr(spec, kTypes[code]);
        DynArray* fields = nullptr;
        if (code == 1) {
            fields = ARR_New();
            ARR_Set(fields, ARR_Append(fields, sizeof(void*)), VSTR_NewFromStr(pf::Text(page, "SimpleField").c_str()));
            COLSP_SetEditWidth(spec, std::atoi(pf::Text(page, "EditWidth").c_str()));
        } else {
            fields = S_ListFields(page);
            std::string mask = pf::Text(page, "Mask");
            COLSP_SetMaskString(spec, mask.c_str());
            // The width of a non-simple column follows from its mask and is not typed in: "mm dd
            // yy" gives 8 and "mm dd ccyy" gives 10. Counting bytes would make masks with
            // non-ASCII characters too wide.
            COLSP_SetEditWidth(spec, static_cast<int>(os::Utf8Count(mask)));   // characters, as the grid counts them
        }
        COLSP_FillTERMPRESSFields(spec, fields);
        // The array still belongs to this function after the fill call, in both branches.
        VSTR_ArrayDispose(fields);
    }
    // Nothing is compared on this page: the compare event marks it as modified each time.
    if (event == REDIT_EV_COMPARE) pf::Modified(page);
    return REDIT_DefNfy(page, event);
}

// Ends the modal loop with 1 for OK and 0 for the other button. LKUPES_EditRow gets this value
// back from WIN_RunModal.
int S_RowButton(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    WIN_EndModal(RES_GetParent(button), STR_CompareNoCase(RES_GetName(button), "OK") == 0 ? 1 : 0);
    return 1;
}

}  // namespace

// Runs the modal editor for one row and returns 1 on OK, otherwise 0, also when the window cannot
// be loaded. For pairs, row->name is replaced even after a cancel, so it must be null or a string
// that OECOM_SetToNewStr may replace, and the caller releases it. The specification changes on OK
// alone.
int LKUPES_EditRow(LKUPES_Row* row, int number, int count, const char* caption, int pair) {
    void* window = WIN_Load("Lkup", pair ? "WinPairEdit" : "WinFldSpEdit");
    if (!window || !row) return 0;
    char text[512];
    std::snprintf(text, sizeof text, "%s field information, row %d of %d", caption, number, count);
    WIN_SetTitle(window, text);
    if (pair) {
        std::snprintf(text, sizeof text, "%s from field name:", caption);
        if (void* l = pf::Widget(window, "FromLabel")) LABEL_SetText(l, text);
        std::snprintf(text, sizeof text, "%s to field specification:", caption);
        if (void* l = pf::Widget(window, "ToLabel")) LABEL_SetText(l, text);
        pf::SetText(window, "Name", row->name ? row->name : "");
    } else {
        std::snprintf(text, sizeof text, "%s field specification:", caption);
        if (void* l = pf::Widget(window, "SpecLabel")) LABEL_SetText(l, text);
    }
    void* list = pf::Widget(window, "Specs");
    char full[257];
    int r = 0;
    // Lists the field specifications in memory by full name and puts the cursor on the one the row
    // already uses, matched by pointer.
    for (void* o = RES_FirstOfClass(FLDSP_Class()); o && list; o = RES_NextOfClass(o, FLDSP_Class())) {
        LBOX_SetText(list, ++r, 1, RES_GetFullName(o, full, sizeof full));
        if (o == row->spec) LBOX_SetCurCell(list, r, 1);
    }
    for (const char* name : {"OK", "Cancel"})
        if (void* b = pf::Widget(window, name)) RES_SetNfy(b, &S_RowButton);
    intptr_t ok = WIN_RunModal(window);
    // The widgets must be read while the window still exists, so this and the list lookup come
    // before WIN_Close.
    if (pair) OECOM_SetToNewStr(&row->name, pf::Text(window, "Name").c_str());
    int cur = list ? LBOX_GetCurRow(list) : 0;
    const char* chosen = cur >= 1 ? LBOX_GetText(list, cur, 1) : nullptr;
    // The list holds text alone, so the resource is found again by its full name. With no row
    // selected, the old specification stays even on OK.
    if (ok == 1 && chosen) row->spec = RES_FindByFullName(chosen);
    WIN_Close(window);
    return ok == 1 ? 1 : 0;
}

// These three have external linkage and pass straight on to the handlers in the unnamed namespace.
int FLDSPED_PageNfy(void* page, int event) { return S_FldSpPage(page, event); }
int LKUPED_PageNfy(void* page, int event) { return S_LkupPage(page, event); }
int CSPED_PageNfy(void* page, int event) { return S_ColSpPage(page, event); }

// Each Register function uses its own file-level registration record, so the three classes are
// registered independently and in any order.
void FLDSPED_Register() { pf::Register(g_fldSpReg, FLDSP_Class(), 32, &FLDSPED_PageNfy, 20, "FldSp", {0, 1}); }
void LKUPED_Register() { pf::Register(g_lkupReg, LKUPR_Class(), 32, &LKUPED_PageNfy, 32, "Lkup", {0, 1}); }
void CSPED_Register() { pf::Register(g_colSpReg, COLSP_Class(), 32, &CSPED_PageNfy, 32, "ColSp", {0, 2}); }
