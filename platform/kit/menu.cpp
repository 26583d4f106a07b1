// Menus and menu bars: items with id, text, data word, kind, check mark, enabled state and
// cascades; choosing an item (158 to the menus, then 194 with {id, data} to the window) and
// popups answered from the interaction script.
#include "platform/kit/display.h"
#include "platform/kit/internal.h"
#include "platform/kit/person.h"
#include "platform/kit/kittest.h"

#include <algorithm>

using kitcore::K;

namespace {

// Looks only at the menu's own items, not at its cascades, and takes the first match when several
// share an id. Separators are passed over even if they carry the id. The pointer leads into the
// menuItems vector, so it must not be kept across anything that inserts or deletes items.
KitMenuItem* S_Item(const void* menu, int id) {
    KitObject* k = K(menu);
    if (!k) return nullptr;
    for (KitMenuItem& item : k->menuItems)
        if (item.kind != MENU_ITEM_SEPARATOR && item.id == id) return &item;
    return nullptr;
}

// Finds an item by id in the menu or its cascades; holder gets the menu that holds it.
KitMenuItem* S_FindDeep(void* menu, int id, void** holder) {
    // The menu's own level is searched before any cascade, so an item here wins over one with the
    // same id inside a cascade that stands earlier.
    if (KitMenuItem* item = S_Item(menu, id)) {
        *holder = menu;
        return item;
    }
    KitObject* k = K(menu);
    if (!k) return nullptr;
    for (KitMenuItem& item : k->menuItems)
        if (item.subMenu)
            if (KitMenuItem* found = S_FindDeep(item.subMenu, id, holder)) return found;
    return nullptr;
}

// The n-th item (from 1) of an id, menus in order and a cascade's items where it stands, for ids
// several items share (a window list).
KitMenuItem* S_FindNth(void* menu, int id, int& n, void** holder) {
    // n is one counter shared by the whole recursion: each match lowers it, in whichever menu it
    // lies, and the match that brings it to 0 is the answer. With n = 3, one match in the menu and
    // then two in a cascade, it runs 3, 2, 1, 0 and the cascade's second match is returned.
    KitObject* k = K(menu);
    if (!k) return nullptr;
    for (KitMenuItem& item : k->menuItems) {
        if (item.id == id && item.kind != MENU_ITEM_SEPARATOR && --n == 0) {
            *holder = menu;
            return &item;
        }
        // An item is counted itself before the items of its cascade.
        if (item.subMenu)
            if (KitMenuItem* found = S_FindNth(item.subMenu, id, n, holder)) return found;
    }
    return nullptr;
}

KitMenuItem* S_FindItem(void* menu, int id, int nth, void** holder) {
    if (nth <= 1) return S_FindDeep(menu, id, holder);
    // nth is this function's own copy, so the countdown leaves the caller's number whole and
    // ChooseMenuItem can search with it a second time.
    return S_FindNth(menu, id, nth, holder);
}

// Writes the choice both to the menu that was asked and to the cascade that holds the item, so a
// menu bar can answer for an item deep below it. If both are the same menu it is simply written
// twice. Id, data and text are copied, so they outlast the item.
void S_RecordChoice(void* menu, void* holder, const KitMenuItem& item) {
    for (void* m : {menu, holder}) {
        KitObject* k = K(m);
        k->hasChoice = true;
        k->choiceId = item.id;
        k->choiceData = item.data;
        k->choiceMenu = holder;
        k->choiceText = item.text;
    }
}

}  // namespace

int MENU_DefNfy(void* menu, int event) { return RES_DefNfy(menu, event); }

void* MENU_Create() { return CLASS_NewObject(MENU_Class()); }

void MENU_Dispose(void* menu) { RES_Destroy(menu); }

int MENU_GetCount(const void* menu) {
    KitObject* k = K(menu);
    return k ? static_cast<int>(k->menuItems.size()) : 0;
}

// The item count is the position just past the last item, so the insert lands at the end.
int MENU_AppendItem(void* menu, int id, const char* text, intptr_t data) {
    return MENU_InsertItem(menu, MENU_GetCount(menu), id, text, data);
}

// Returns the position really used, or -1 without a menu. A position outside 0 to the item count
// means the end: with 3 items, both -1 and 9 become 3.
int MENU_InsertItem(void* menu, int position, int id, const char* text, intptr_t data) {
    KitObject* k = K(menu);
    if (!k) return -1;
    if (position < 0 || position > static_cast<int>(k->menuItems.size())) position = static_cast<int>(k->menuItems.size());
    KitMenuItem item;
    item.id = id;
    item.text = text ? text : "";
    item.data = data;
    // A null text makes a separator, while an empty one makes an ordinary item without words.
    if (!text) item.kind = MENU_ITEM_SEPARATOR;
    k->menuItems.insert(k->menuItems.begin() + position, item);
    return position;
}

int MENU_DeleteItem(void* menu, int id) {
    KitObject* k = K(menu);
    if (!k) return 0;
    for (auto it = k->menuItems.begin(); it != k->menuItems.end(); ++it)
        if (it->kind != MENU_ITEM_SEPARATOR && it->id == id) {
            // The cascade is read before the erase, which destroys the item, and destroyed after
            // it, so the menu no longer points to it by then. A cascade with another parent is
            // only let go.
            void* sub = it->subMenu;
            k->menuItems.erase(it);
            if (sub && RES_GetParent(sub) == menu) RES_Destroy(sub);
            return 1;
        }
    return 0;
}

int MENU_FindItem(const void* menu, int id) {
    KitObject* k = K(menu);
    if (!k) return -1;
    for (size_t i = 0; i < k->menuItems.size(); ++i)
        if (k->menuItems[i].kind != MENU_ITEM_SEPARATOR && k->menuItems[i].id == id) return static_cast<int>(i);
    return -1;
}

// Separators are not skipped here, and a null text was stored as an empty one, so a search for ""
// can give a separator's position.
int MENU_FindItemText(const void* menu, const char* text) {
    KitObject* k = K(menu);
    if (!k || !text) return -1;
    for (size_t i = 0; i < k->menuItems.size(); ++i)
        if (k->menuItems[i].text == text) return static_cast<int>(i);
    return -1;
}

int MENU_GetItemId(const void* menu, int position) {
    KitObject* k = K(menu);
    if (!k || position < 0 || position >= static_cast<int>(k->menuItems.size())) return 0;
    return k->menuItems[static_cast<size_t>(position)].id;
}

namespace {
// Positions count from 0 and include separators. The pointer is good only until the items are next
// inserted or deleted.
KitMenuItem* S_ItemAt(const void* menu, int position) {
    KitObject* k = K(menu);
    if (!k || position < 0 || position >= static_cast<int>(k->menuItems.size())) return nullptr;
    return &k->menuItems[static_cast<size_t>(position)];
}
}  // namespace

// The text belongs to the item: copy it before changing or removing the item. Null means there is
// no such position, while a separator made by MENU_InsertItem gives "".
const char* MENU_GetItemTextAt(const void* menu, int position) {
    KitMenuItem* item = S_ItemAt(menu, position);
    return item ? item->text.c_str() : nullptr;
}

intptr_t MENU_GetItemDataAt(const void* menu, int position) {
    KitMenuItem* item = S_ItemAt(menu, position);
    return item ? item->data : 0;
}

void MENU_SetItemCheckAt(void* menu, int position, int kind, int flag) {
    if (KitMenuItem* item = S_ItemAt(menu, position); item && item->kind != MENU_ITEM_SEPARATOR) {
        // The kind is set together with the mark, so one call can turn a plain item into a
        // checkable one.
        item->kind = kind;
        item->checked = flag != 0;
    }
}

int MENU_IsSeparatorAt(const void* menu, int position) {
    KitMenuItem* item = S_ItemAt(menu, position);
    return item && item->kind == MENU_ITEM_SEPARATOR ? 1 : 0;
}

int MENU_DeleteItemAt(void* menu, int position) {
    KitObject* k = K(menu);
    if (!S_ItemAt(menu, position)) return 0;
    k->menuItems.erase(k->menuItems.begin() + position);
    return 1;
}

int MENU_IsItemCheckedAt(const void* menu, int position) {
    KitMenuItem* item = S_ItemAt(menu, position);
    return item && item->checked ? 1 : 0;
}

const char* MENU_GetItemText(const void* menu, int id) {
    KitMenuItem* item = S_Item(menu, id);
    return item ? item->text.c_str() : nullptr;
}

// A null text only empties the words; unlike in MENU_InsertItem, the item's kind stays as it was.
void MENU_SetItemText(void* menu, int id, const char* text) {
    if (KitMenuItem* item = S_Item(menu, id)) item->text = text ? text : "";
}

intptr_t MENU_GetItemData(const void* menu, int id) {
    KitMenuItem* item = S_Item(menu, id);
    return item ? item->data : 0;
}

void MENU_SetItemData(void* menu, int id, intptr_t data) {
    if (KitMenuItem* item = S_Item(menu, id)) item->data = data;
}

// With a shared id only the first item is renamed, so a repeated call reaches the next one.
void MENU_SetItemId(void* menu, int id, int newId) {
    if (KitMenuItem* item = S_Item(menu, id)) item->id = newId;
}

void MENU_SetItemEnabled(void* menu, int id, int flag) {
    if (KitMenuItem* item = S_Item(menu, id)) item->enabled = flag != 0;
}

int MENU_IsItemEnabled(const void* menu, int id) {
    KitMenuItem* item = S_Item(menu, id);
    return item && item->enabled ? 1 : 0;
}

// An item made a separator here drops out of every lookup by id, so a second call with that id
// cannot turn it back.
void MENU_SetItemKind(void* menu, int id, int kind) {
    if (KitMenuItem* item = S_Item(menu, id)) item->kind = kind;
}

void MENU_SetItemCheck(void* menu, int id, int flag) {
    if (KitMenuItem* item = S_Item(menu, id)) item->checked = flag != 0;
}

int MENU_IsItemChecked(const void* menu, int id) {
    KitMenuItem* item = S_Item(menu, id);
    return item && item->checked ? 1 : 0;
}

void MENU_ToggleItemCheck(void* menu, int id) {
    if (KitMenuItem* item = S_Item(menu, id)) item->checked = !item->checked;
}

void* MENU_GetSubMenu(const void* menu, int id) {
    KitMenuItem* item = S_Item(menu, id);
    return item ? item->subMenu : nullptr;
}

void MENU_AttachSubMenu(void* menu, int id, void* subMenu) {
    KitMenuItem* item = S_Item(menu, id);
    if (!item) return;
    item->subMenu = subMenu;
    // The menu becomes the parent only of a cascade that has none. MENU_DeleteItem goes by this
    // parent when it decides whether to destroy the cascade along with its item.
    if (subMenu && !RES_GetParent(subMenu)) RES_AddChild(menu, subMenu);
}

void* MENU_GetSubMenuAt(const void* menu, int position) {
    KitMenuItem* item = S_ItemAt(menu, position);
    return item ? item->subMenu : nullptr;
}

void MENU_AttachSubMenuAt(void* menu, int position, void* subMenu) {
    KitMenuItem* item = S_ItemAt(menu, position);
    if (!item) return;
    item->subMenu = subMenu;
    if (subMenu && !RES_GetParent(subMenu)) RES_AddChild(menu, subMenu);
}

// Hands the cascade back undestroyed, or null if the item has none. If this menu was its parent,
// both directions of that link are cut, so a later attach can give it a new parent; a cascade with
// another parent keeps it.
void* MENU_DetachSubMenu(void* menu, int id) {
    KitMenuItem* item = S_Item(menu, id);
    if (!item || !item->subMenu) return nullptr;
    void* sub = item->subMenu;
    item->subMenu = nullptr;
    KitObject* s = K(sub);
    if (s && s->parent == K(menu)) {
        auto& siblings = s->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), s), siblings.end());
        s->parent = nullptr;
    }
    return sub;
}

// Returns the chosen id, 0 if nothing was chosen or the item is disabled. Unlike ChooseMenuItem it
// sends no KEV_MENU_CHOICE, so the caller acts on the result.
int MENU_Popup(void* menu, void* /*owner*/) {
    kitcore::Pin pin;
    KitObject* k = K(menu);
    if (!k) return 0;
    // The earlier choice is cleared first, so a popup that ends without one does not leave the old
    // answer for MENU_HasChoice.
    k->hasChoice = false;
    k->choiceId = 0;
    kitcore::ReportPendingChange(nullptr);
    if (!kitcore::IsLive(menu)) return 0;
    kitcore::NotePopup();
    RES_Notify(menu, KEV_MENU_DROP);
    bool had = false;
    // A queued answer goes first; the display is asked only when there was none.
    int id = kitcore::TakeQueuedPopup(&had);
    if (!had) had = kitcore::DisplayPopup(menu, &id);
    void* holder = nullptr;
    KitMenuItem* item = id ? S_FindDeep(menu, id, &holder) : nullptr;
    if (item && item->enabled) {
        S_RecordChoice(menu, holder, *item);
    } else {
        id = 0;
    }
    kit::JournalLine("popup " + k->name + " -> " + std::to_string(id));
    return id;
}

int MENU_HasChoice(const void* menu) {
    KitObject* k = K(menu);
    return k && k->hasChoice ? 1 : 0;
}

// An item's id may itself be 0, so only MENU_HasChoice tells that choice from no choice at all.
int MENU_GetChoice(const void* menu) {
    KitObject* k = K(menu);
    return k && k->hasChoice ? k->choiceId : 0;
}

int MENU_Last(const void* menu) {
    KitObject* k = K(menu);
    return k && !k->menuItems.empty() ? k->menuItems.back().id : 0;
}

int MENU_Choose(void* menu, int id) { return kitcore::ChooseMenuItem(menu, id, 1); }

// Returns 1 once the choice has been sent, whatever the receiver made of it, and 0 if the item is
// unknown or disabled or the menu has gone. An unknown id ends here before any notification goes
// out.
int kitcore::ChooseMenuItem(void* menu, int id, int nth) {
    kitcore::Pin pin;
    KitObject* k = K(menu);
    if (!k) return 0;
    void* holder = nullptr;
    KitMenuItem* found = S_FindItem(menu, id, nth, &holder);
    if (!found) return 0;
    // A command acts on what the person sees: the focused field's change is reported first.
    kitcore::ReportPendingChange(k->ownerWindow);
    if (!kitcore::IsLive(menu)) return 0;
    // A user sees an item's state only once its menu has dropped down, and the owner may enable
    // or disable items then: the state left from an earlier drop-down decides nothing.
    RES_Notify(menu, KEV_MENU_DROP);
    if (holder != menu) RES_Notify(holder, KEV_MENU_DROP);
    // The drop-down may have changed the items: look again.
    found = S_FindItem(menu, id, nth, &holder);
    if (!found || !found->enabled) return 0;
    KitMenuItem item = *found;
    // Recorded before the window is told, so its handler can already read the choice through the
    // MBAR_ calls.
    S_RecordChoice(menu, holder, item);
    // This record lives on the stack for the length of the notification; a receiver that needs it
    // later must copy it.
    MENU_Choice choice{item.id, item.data};
    void* window = k->ownerWindow;
    RES_NotifyData(window ? window : menu, KEV_MENU_CHOICE, &choice);
    return 1;
}

void* MBAR_GetChoiceMenu(const void* menuBar) {
    KitObject* k = K(menuBar);
    return k && k->hasChoice ? k->choiceMenu : nullptr;
}

int MBAR_GetChoiceId(const void* menuBar) { return MENU_GetChoice(menuBar); }

intptr_t MBAR_GetChoiceData(const void* menuBar) {
    KitObject* k = K(menuBar);
    return k && k->hasChoice ? k->choiceData : 0;
}

// Points into the recorded choice, so the text holds only until the next choice is recorded.
const char* MBAR_GetChoiceText(const void* menuBar) {
    KitObject* k = K(menuBar);
    return k && k->hasChoice ? k->choiceText.c_str() : "";
}
