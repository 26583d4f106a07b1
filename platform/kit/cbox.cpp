// Choice boxes: items with text, id and data word, an item cursor that iteration moves, the
// selected item and the edit field.
#include "platform/kit/display.h"
#include "platform/kit/internal.h"
#include "platform/kit/person.h"
#include "platform/kit/render.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

namespace {

// A box that takes typed text (`edit = 1`, or one without items): its keys edit its text.
bool S_CboxTakesTyping(const KitObject* k) {
    if (k->items.empty()) return true;
    auto it = k->attrs.find("edit");
    return it != k->attrs.end() && std::atoi(it->second.c_str()) != 0;
}

// The drop-down a person opens from the keys (Alt+Down, Alt+Up, F4), under the box as drawn;
// the item chosen there is chosen. Without a display nothing opens.
void S_CboxDropDown(KitObject* k) {
    KitObject* top = k;
    while (top->parent) top = top->parent;
    if (!CLASS_IsSubclass(top->cls, WIN_Class())) return;
    for (const kitdraw::Placed& p : kitdraw::Layout(top).objects)
        if (p.object == k) {
            int index = -1;
            if (kitcore::DisplayChoice(top, k->self, p.box.x, p.box.y, p.box.w, p.box.h, &index) && index >= 0 && !k->destroyed)
                kitcore::PickChoice(k, index);
            return;
        }
}

// The item a typed character chooses: the next one after the chosen item whose text starts with
// it (letter case aside), round the end; -1 for none.
int S_CboxTypedItem(const KitObject* k, const std::string& typed) {
    int n = static_cast<int>(k->items.size());
    if (typed.empty() || n == 0) return -1;
    std::string want = kitcore::Lower(typed);
    for (int step = 1; step <= n; ++step) {
        int i = ((k->itemSel < 0 ? -1 : k->itemSel) + step) % n;
        if (kitcore::Lower(k->items[static_cast<size_t>(i)].text).rfind(want, 0) == 0) return i;
    }
    return -1;
}

// A choice box's own keys: Down and Up choose the next and previous item, Home and End the first
// and last, Alt+Down, Alt+Up and F4 drop the items down; in a box that takes no typing a typed
// character chooses the next item starting with it and the text cannot be edited (Ctrl+C still
// copies). True when the key was the box's (consumed).
bool S_CboxKey(KitObject* k, int event) {
    if (event != KEV_KEY) return false;
    void* o = k->self;
    const int key = EVT_GetKey();
    const unsigned mods = EVT_GetModifiers() & (EVT_MOD_SHIFT | EVT_MOD_CTRL | EVT_MOD_ALT);
    const int n = static_cast<int>(k->items.size());
    if ((mods == EVT_MOD_ALT && (key == KEY_CODE_DOWN || key == KEY_CODE_UP)) || (key == KEY_CODE_F4 && mods == 0)) {
        VOBJ_ConsumeKey(o);
        if (n > 0 && k->editable) S_CboxDropDown(k);
        return true;
    }
    int chosen = -2;
    if (mods == 0 && n > 0) {
        int at = k->itemSel;
        if (key == KEY_CODE_DOWN) chosen = at < 0 ? 0 : std::min(n - 1, at + 1);
        else if (key == KEY_CODE_UP) chosen = at < 0 ? 0 : std::max(0, at - 1);
    }
    bool typing = S_CboxTakesTyping(k);
    if (!typing && mods == 0 && (key == KEY_CODE_HOME || key == KEY_CODE_END)) chosen = key == KEY_CODE_HOME ? 0 : n - 1;
    if (!typing && key == KEY_CODE_CHAR && !(mods & (EVT_MOD_CTRL | EVT_MOD_ALT))) chosen = S_CboxTypedItem(k, EVT_GetText());
    if (chosen == -2) {
        // A box that takes no typing keeps its text: editing keys do nothing there.
        bool edits = key == KEY_CODE_CHAR || key == KEY_CODE_BACKSPACE || key == KEY_CODE_DELETE ||
                     (key == KEY_CODE_CTRL_CHAR && (std::strcmp(EVT_GetText(), "V") == 0 || std::strcmp(EVT_GetText(), "X") == 0));
        if (typing || !edits) return false;
        VOBJ_ConsumeKey(o);
        return true;
    }
    VOBJ_ConsumeKey(o);
    if (chosen >= 0 && k->editable && chosen != k->itemSel) kitcore::PickChoice(k, chosen);
    else if (chosen >= 0 && k->editable) k->text = k->items[static_cast<size_t>(chosen)].text;   // the shown text is the item's
    return true;
}

}  // namespace

int CBOX_DefNfy(void* cbox, int event) {
    // Keys edit the box's text as a text edit's do, at its cursor.
    KitObject* k = K(cbox);
    if ((event == KEV_CHAR || event == KEV_KEY) && k && kitcore::ReachesInput(k)) {
        if (S_CboxKey(k, event)) return 1;
        if (k->destroyed) return 1;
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
