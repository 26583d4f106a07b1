// The pages of the specification classes: field specification (field name, type, component),
// lookup specification (table and field names, choose-code table, and the lookup key builder
// list edited row by row) and column specification (field, header, flags, type, fields and mask).
#include "panelforge/panelforge.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "wkres/specs.h"

namespace {

REDIT_PageReg g_fldSpReg, g_lkupReg, g_colSpReg;

// A text field bound to one text attribute: 220 shows it, 221 stores a copy, 222 compares.
template <typename Get, typename Set>
void S_TextAttr(void* page, int event, const char* widget, Get get, Set set) {
    const char* stored = get();
    std::string shown = pf::Text(page, widget);
    if (event == REDIT_EV_LOAD) pf::SetText(page, widget, stored ? stored : "");
    if (event == REDIT_EV_STORE) set(shown.c_str());
    if (event == REDIT_EV_COMPARE && shown != (stored ? stored : "")) pf::Modified(page);
}

// ---- Field specification -----------------------------------------------------------------------

int S_FldSpPage(void* page, int event) {
    void* spec = REDIT_GetResource(page);
    if (spec && event >= REDIT_EV_LOAD && event <= REDIT_EV_COMPARE) {
        S_TextAttr(page, event, "FieldName", [&] { return FLDSP_GetFieldName(spec); },
                   [&](const char* t) { FLDSP_SetFieldName(spec, t); });
        S_TextAttr(page, event, "ComponentName", [&] { return FLDSP_GetComponentName(spec); },
                   [&](const char* t) { FLDSP_SetComponentName(spec, t); });
        if (event == REDIT_EV_LOAD) pf::ChooseNumber(page, "FieldType", FLDSP_GetFieldType(spec));
        int chosen = pf::ChoiceNumber(page, "FieldType");
        if (event == REDIT_EV_STORE && chosen >= 0) FLDSP_SetFieldType(spec, chosen);
        if (event == REDIT_EV_COMPARE && chosen >= 0 && chosen != FLDSP_GetFieldType(spec)) pf::Modified(page);
    }
    return REDIT_DefNfy(page, event);
}

// ---- Lookup specification ----------------------------------------------------------------------

// The page's private copy of the lookup key builder while the page is open.
struct LkupPrivate {
    DynArray* keys;
};

void S_ShowKeys(void* page, DynArray* keys) {
    void* list = pf::Widget(page, "KeyBuilder");
    if (!list) return;
    LBOX_Clear(list);
    char full[257];
    for (int i = 0; i < ARR_Count(keys); ++i) {
        void* spec = ARR_Get(keys, i);
        LBOX_SetText(list, i + 1, 1, spec && RES_GetFullName(spec, full, sizeof full) ? full : "");
    }
}

// Adds the first field specification in memory before the current row (after the last when the
// last or no row is current); raises an error when no field specification is loaded.
void S_AddKey(void* page, LkupPrivate* p) {
    void* first = RES_FirstOfClass(FLDSP_Class());
    if (!first) ERR_Fatal("No FieldSpec resources in memory.");
    int count = ARR_Count(p->keys);
    void* list = pf::Widget(page, "KeyBuilder");
    int row = list ? LBOX_GetCurRow(list) : 0;
    int at = row > 0 ? row - 1 : 0;
    if (at > count) at = count;
    int index = ARR_Append(p->keys, sizeof(void*));
    if (at < count - 1) {
        for (int i = index; i > at; --i) ARR_Set(p->keys, i, ARR_Get(p->keys, i - 1));
        ARR_Set(p->keys, at, first);
    } else {
        ARR_Set(p->keys, index, first);
    }
    S_ShowKeys(page, p->keys);
    pf::Modified(page);
}

void S_DeleteKey(void* page, LkupPrivate* p) {
    void* list = pf::Widget(page, "KeyBuilder");
    int row = list ? LBOX_GetCurRow(list) : 0;
    if (row < 1 || row > ARR_Count(p->keys)) return;
    ARR_Delete(p->keys, row - 1);
    S_ShowKeys(page, p->keys);
    if (int left = ARR_Count(p->keys); left > 0 && list) LBOX_SetCurCell(list, row <= left ? row : left, 1);
    pf::Modified(page);
}

int S_LkupButton(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* page = REDIT_GetCurPage();
    auto* p = static_cast<LkupPrivate*>(REDIT_GetPrivate(page));
    if (STR_CompareNoCase(RES_GetName(button), "Add") == 0) S_AddKey(page, p);
    else S_DeleteKey(page, p);
    return 1;
}

// The lookup setters take over the value given; the old value is released here.
void S_SetLkupText(void* spec, const char* (*get)(void*), void* (*set)(void*, char*), const char* text) {
    char* old = const_cast<char*>(get(spec));
    set(spec, STR_Dup(text, -1));
    PTR_Dispose(old);
}

int S_LkupPage(void* page, int event) {
    void* spec = REDIT_GetResource(page);
    auto* p = static_cast<LkupPrivate*>(REDIT_GetPrivate(page));
    if (event == 0) {
        for (const char* name : {"Add", "Delete"})
            if (void* b = pf::Widget(page, name)) RES_SetNfy(b, &S_LkupButton);
    }
    if (spec && event >= REDIT_EV_LOAD && event <= REDIT_EV_COMPARE) {
        S_TextAttr(page, event, "LookupTable", [&] { return LKUPR_GetLookupTableName(spec); },
                   [&](const char* t) { S_SetLkupText(spec, LKUPR_GetLookupTableName, LKUPR_SetLookupTableName, t); });
        S_TextAttr(page, event, "LookupField", [&] { return LKUPR_GetLookupFldName(spec); },
                   [&](const char* t) { S_SetLkupText(spec, LKUPR_GetLookupFldName, LKUPR_SetLookupFldName, t); });
        S_TextAttr(page, event, "ChooseCodeTable", [&] { return LKUPR_GetChsCodeTableName(spec); },
                   [&](const char* t) { S_SetLkupText(spec, LKUPR_GetChsCodeTableName, LKUPR_SetChsCodeTableName, t); });
        if (event == REDIT_EV_LOAD) {
            OECOM_DeepCopyResArray(&p->keys, LKUPR_GetLookupKyBldFldSps(spec));
            S_ShowKeys(page, p->keys);
        }
        if (event == REDIT_EV_STORE) {
            DynArray* old = LKUPR_GetLookupKyBldFldSps(spec);
            DynArray* copy = nullptr;
            OECOM_DeepCopyResArray(&copy, p->keys);
            LKUPR_SetLookupKyBldFldSps(spec, copy);
            if (old) ARR_Dispose(old);
        }
    }
    if (event == 1 && p && p->keys) {
        ARR_Dispose(p->keys);
        p->keys = nullptr;
    }
    return REDIT_DefNfy(page, event);
}

// ---- Column specification ----------------------------------------------------------------------

// Type codes by the first character of the type text: 1 simple, 2 date, 3 8-date, 4 complex.
int S_TypeCode(const char* type) {
    switch (type && *type ? std::toupper(static_cast<unsigned char>(*type)) : 0) {
        case 'N': return 1;
        case 'D': return 2;
        case '8': return 3;
        case 'Y': return 4;
        default: return 0;
    }
}

const char* S_DefaultMask(int code) { return code == 2 ? "mm dd yy" : code == 3 ? "mm dd ccyy" : nullptr; }

int S_ChosenType(void* page) {
    void* choice = pf::Widget(page, "Type");
    return choice && CBOX_IsValid(choice) ? CBOX_GetCurIndex(choice) + 1 : 0;
}

// Date types put their default mask into an empty mask text.
void S_TypeChosen(void* page, int code) {
    if (const char* mask = S_DefaultMask(code); mask && pf::Text(page, "Mask").empty()) pf::SetText(page, "Mask", mask);
}

int S_ColSpTypeNfy(void* choice, int event) {
    int result = CBOX_DefNfy(choice, event);
    if (event == 172) S_TypeChosen(REDIT_GetCurPage(), CBOX_GetCurIndex(choice) + 1);
    return result;
}

// The fields of a complex column as the list shows them.
DynArray* S_ListFields(void* page) {
    DynArray* fields = ARR_New();
    void* list = pf::Widget(page, "Fields");
    for (int row = 1; list && row <= LBOX_GetRowCount(list); ++row)
        if (const char* t = LBOX_GetText(list, row, 1)) ARR_Set(fields, ARR_Append(fields, sizeof(void*)), VSTR_NewFromStr(t));
    return fields;
}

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
    int at = rows == 0 ? 1 : after ? selected + 1 : selected;
    LBOX_InsertRow(list, at);
    LBOX_SetText(list, at, 1, pf::Text(page, "NewField").c_str());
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
    }
    if (spec && event == REDIT_EV_LOAD) {
        pf::SetText(page, "FieldName", COLSP_GetFieldName(spec));
        pf::SetText(page, "Header", COLSP_GetHeader(spec));
        pf::SetChecked(page, "Key", COLSP_GetKey(spec) != 0);
        pf::SetChecked(page, "Protected", COLSP_GetProtected(spec) != 0);
        int code = S_TypeCode(COLSP_GetTypeStr(spec));
        if (void* choice = pf::Widget(page, "Type")) {
            CBOX_GoToIndex(choice, code - 1);
            if (code > 0) CBOX_SelectCur(choice);
        }
        void* list = pf::Widget(page, "Fields");
        if (list) LBOX_Clear(list);
        DynArray* fields = nullptr;
        COLSP_RetrieveTERMPRESSFields(spec, &fields);
        for (int i = 0; list && i < ARR_Count(fields); ++i)
            LBOX_SetText(list, i + 1, 1, VSTR_GetStr(static_cast<VStr*>(ARR_Get(fields, i))));
        pf::SetText(page, "SimpleField", ARR_Count(fields) > 0 ? VSTR_GetStr(static_cast<VStr*>(ARR_Get(fields, 0))) : "");
        VSTR_ArrayDispose(fields);
        if (code == 1) {
            pf::SetText(page, "EditWidth", std::to_string(COLSP_GetEditWidth(spec)).c_str());
        } else {
            const char* mask = COLSP_GetMaskString(spec);
            pf::SetText(page, "Mask", mask && *mask ? mask : S_DefaultMask(code));
        }
    }
    if (spec && event == REDIT_EV_STORE) {
        COLSP_SetFieldName(spec, pf::Text(page, "FieldName").c_str());
        COLSP_SetHeader(spec, pf::Text(page, "Header").c_str());
        COLSP_SetKey(spec, pf::Checked(page, "Key") ? 1 : 0);
        COLSP_SetProtected(spec, pf::Checked(page, "Protected") ? 1 : 0);
        static const char* const kTypes[] = {"N", "N", "D", "8", "Y"};
        int code = S_ChosenType(page);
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
            COLSP_SetEditWidth(spec, static_cast<int>(mask.size()));
        }
        COLSP_FillTERMPRESSFields(spec, fields);
        VSTR_ArrayDispose(fields);
    }
    if (event == REDIT_EV_COMPARE) pf::Modified(page);
    return REDIT_DefNfy(page, event);
}

}  // namespace

int FLDSPED_PageNfy(void* page, int event) { return S_FldSpPage(page, event); }
int LKUPED_PageNfy(void* page, int event) { return S_LkupPage(page, event); }
int CSPED_PageNfy(void* page, int event) { return S_ColSpPage(page, event); }

void FLDSPED_Register() { pf::Register(g_fldSpReg, FLDSP_Class(), 32, &FLDSPED_PageNfy, 20, "FldSp", {0, 1}); }
void LKUPED_Register() { pf::Register(g_lkupReg, LKUPR_Class(), 32, &LKUPED_PageNfy, 32, "Lkup", {0, 1}); }
void CSPED_Register() { pf::Register(g_colSpReg, COLSP_Class(), 32, &CSPED_PageNfy, 32, "ColSp", {0, 2}); }
