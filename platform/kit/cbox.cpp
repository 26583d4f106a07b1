// Choice boxes: items with text, id and data word, an item cursor that iteration moves, the
// selected item and the edit field.
#include "platform/kit/internal.h"
#include "platform/kit/person.h"

using kitcore::K;

namespace {

KitChoiceItem* S_CurItem(const void* cbox) {
    KitObject* k = K(cbox);
    if (!k || k->itemCursor < 0 || k->itemCursor >= static_cast<int>(k->items.size())) return nullptr;
    return &k->items[static_cast<size_t>(k->itemCursor)];
}

}  // namespace


int CBOX_AppendItem(void* cbox, const char* text, int id, intptr_t data) {
    KitObject* k = K(cbox);
    if (!k) return -1;
    k->items.push_back({text ? text : "", id, data});
    return static_cast<int>(k->items.size()) - 1;
}

void CBOX_InsertItem(void* cbox, const char* text, int id, intptr_t data) {
    KitObject* k = K(cbox);
    if (!k) return;
    int at = S_CurItem(cbox) ? k->itemCursor : static_cast<int>(k->items.size());
    k->items.insert(k->items.begin() + at, {text ? text : "", id, data});
    if (k->itemSel >= at) ++k->itemSel;
    k->itemCursor = at;
}

void CBOX_DeleteItem(void* cbox) {
    KitObject* k = K(cbox);
    if (!k || !S_CurItem(cbox)) return;
    int at = k->itemCursor;
    k->items.erase(k->items.begin() + at);
    if (k->itemSel == at)
        k->itemSel = -1;
    else if (k->itemSel > at)
        --k->itemSel;
    // The cursor stays at the position, which now holds the next item (or none).
}

int CBOX_GetCount(const void* cbox) {
    KitObject* k = K(cbox);
    return k ? static_cast<int>(k->items.size()) : 0;
}

void CBOX_First(void* cbox) {
    if (KitObject* k = K(cbox)) k->itemCursor = 0;
}

void CBOX_Next(void* cbox) {
    if (KitObject* k = K(cbox); k && k->itemCursor < static_cast<int>(k->items.size())) ++k->itemCursor;
}

int CBOX_IsValid(const void* cbox) { return S_CurItem(cbox) ? 1 : 0; }

int CBOX_GetCurIndex(const void* cbox) {
    KitObject* k = K(cbox);
    return k && S_CurItem(cbox) ? k->itemCursor : -1;
}

void CBOX_GoToIndex(void* cbox, int index) {
    if (KitObject* k = K(cbox)) k->itemCursor = index;
}

int CBOX_GoToId(void* cbox, int id) {
    KitObject* k = K(cbox);
    if (!k) return 0;
    for (size_t i = 0; i < k->items.size(); ++i)
        if (k->items[i].id == id) {
            k->itemCursor = static_cast<int>(i);
            return 1;
        }
    return 0;
}

const char* CBOX_GetCurText(const void* cbox) {
    KitChoiceItem* item = S_CurItem(cbox);
    return item ? item->text.c_str() : nullptr;
}

void CBOX_SetCurText(void* cbox, const char* text) {
    if (KitChoiceItem* item = S_CurItem(cbox)) item->text = text ? text : "";
}

int CBOX_GetCurId(const void* cbox) {
    KitChoiceItem* item = S_CurItem(cbox);
    return item ? item->id : 0;
}

void CBOX_SetCurId(void* cbox, int id) {
    if (KitChoiceItem* item = S_CurItem(cbox)) item->id = id;
}

intptr_t CBOX_GetCurData(const void* cbox) {
    KitChoiceItem* item = S_CurItem(cbox);
    return item ? item->data : 0;
}

void CBOX_SetCurData(void* cbox, intptr_t data) {
    if (KitChoiceItem* item = S_CurItem(cbox)) item->data = data;
}

int CBOX_HasSel(const void* cbox) { return CBOX_GetSelIndex(cbox) >= 0 ? 1 : 0; }

int CBOX_GetSelIndex(const void* cbox) {
    KitObject* k = K(cbox);
    if (!k || k->itemSel < 0 || k->itemSel >= static_cast<int>(k->items.size())) return -1;
    return k->itemSel;
}

void CBOX_SelectCur(void* cbox) {
    KitObject* k = K(cbox);
    KitChoiceItem* item = S_CurItem(cbox);
    if (!k || !item) return;
    k->itemSel = k->itemCursor;
    k->text = item->text;
}

void CBOX_Unselect(void* cbox) {
    if (KitObject* k = K(cbox)) k->itemSel = -1;
}

void CBOX_ClearSel(void* cbox) {
    KitObject* k = K(cbox);
    if (!k) return;
    k->itemSel = -1;
    k->text.clear();
}

int CBOX_GetKind(const void* cbox) {
    KitObject* k = K(cbox);
    return k ? k->kind : 0;
}

int CBOX_GetMode(const void* cbox) {
    KitObject* k = K(cbox);
    return k ? k->mode : 0;
}

const char* CBOX_GetText(const void* cbox) {
    KitObject* k = K(cbox);
    return k ? k->text.c_str() : "";
}

void CBOX_SetText(void* cbox, const char* text) {
    if (KitObject* k = K(cbox)) k->text = text ? text : "";
}

// ---- The box's field and drop-down list -----------------------------------------------------

namespace {

struct CboxState : FamilyState {
    RES_ObjHandle field = 0;   // by handle: a part destroyed is made again, not taken for a new object
    RES_ObjHandle list = 0;
};

// A part of the box: a hidden child made on first use and kept in step with the box.
void* S_Part(void* cbox, RES_ObjHandle CboxState::*slot, CLASS_Rec* cls, const char* name, const char* call) {
    CboxState& s = kitcore::State<CboxState>(cbox, CBOX_Class(), call);
    void* part = RES_FromObjHandle(s.*slot);
    if (!part) {
        part = CLASS_NewObject(cls);
        RES_SetName(part, name);
        VOBJ_Hide(part);
        RES_AddChild(cbox, part);
        s.*slot = RES_GetObjHandle(part);
    }
    return part;
}

}  // namespace

void* CBOX_GetField(void* cbox) {
    void* field = S_Part(cbox, &CboxState::field, TED_Class(), "field", "CBOX_GetField");
    TED_SetText(field, CBOX_GetText(cbox));
    return field;
}

void* CBOX_GetList(void* cbox) {
    int kind = CBOX_GetKind(kitcore::CheckClass(cbox, CBOX_Class(), "CBOX_GetList")->self);
    if (kind < 3 || kind > 5) return nullptr;
    void* list = S_Part(cbox, &CboxState::list, LBOX_Class(), "list", "CBOX_GetList");
    KitObject* k = K(cbox);
    LBOX_SetSize(list, static_cast<int>(k->items.size()), 1);
    for (size_t i = 0; i < k->items.size(); ++i) {
        LBOX_SetText(list, static_cast<int>(i) + 1, 1, k->items[i].text.c_str());
        LBOX_SetCellValue(list, static_cast<int>(i) + 1, 1, k->items[i].data);
    }
    return list;
}

namespace {

// The box's field as the box's text is edited in it: it holds the box's text, and keeps its
// cursor and selection while the text stays the same.
void* S_EditField(void* cbox) {
    void* field = S_Part(cbox, &CboxState::field, TED_Class(), "field", "CBOX_DefNfy");
    if (K(field)->text != K(cbox)->text) TED_SetText(field, CBOX_GetText(cbox));
    K(field)->editable = K(cbox)->editable;
    return field;
}

}  // namespace

int CBOX_DefNfy(void* cbox, int event) {
    // Keys edit the box's text as a text edit's do, at its cursor.
    KitObject* k = K(cbox);
    if ((event == KEV_CHAR || event == KEV_KEY) && k && kitcore::ReachesInput(k)) {
        void* field = S_EditField(cbox);
        bool handled = kitcore::TedKey(field, event, k->editable);
        k->text = K(field)->text;
        if (handled) return 1;
    }
    return VOBJ_DefNfy(cbox, event);
}

namespace kitcore {

void SelectAllText(KitObject* k) {
    if (IsA(k->self, TED_Class())) TED_SelectAll(k->self);
    else if (IsA(k->self, CBOX_Class())) TED_SelectAll(S_EditField(k->self));
    else k->text.clear();
}

void SelectOnEntry(KitObject* k) {
    if (IsA(k->self, TED_MTEdClass())) return;
    if (IsA(k->self, TED_Class())) TED_SelectAll(k->self);
    else if (IsA(k->self, CBOX_Class()) && k->editable) TED_SelectAll(S_EditField(k->self));
}

void ClearSelectedText(KitObject* k) {
    if (IsA(k->self, TED_Class())) {
        TED_Insert(k->self, "");
    } else if (IsA(k->self, CBOX_Class())) {
        void* field = S_EditField(k->self);
        TED_Insert(field, "");
        k->text = K(field)->text;
    }
}

}  // namespace kitcore
