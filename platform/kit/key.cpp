// Key lists and key descriptions: matching the current event against them and posting keys.
#include "platform/kit/internal.h"

using kitcore::K;

void* KEY_NewList() { return CLASS_NewObject(KEY_Class()); }

CLASS_Rec* KEYD_Class() {
    static CLASS_Rec rec{"Key", nullptr, sizeof(KEY_Desc), 0, nullptr, 0, RES_DefNfy, nullptr, nullptr};
    // The static initializer registers the class on the first call alone; later calls return the
    // same record.
    static int registered = CLASS_Register(&rec);
    (void)registered;
    return &rec;
}

KEY_Desc* KEY_NewKey() { return static_cast<KEY_Desc*>(CLASS_NewObject(KEYD_Class())); }

void KEY_SetFlag(KEY_Desc* key, int flag) {
    if (key) key->flag = flag;
}

void KEY_SetCode(KEY_Desc* key, int code, unsigned modifiers) {
    if (!key) return;
    key->code = code;
    key->modifiers = modifiers;
}

DynArray* KEY_GetKeys(void* list, int create) {
    KitObject* k = K(list);
    if (!k) return nullptr;
    // Without create, a list that has no array yet gives null, so callers must check.
    if (!k->keys && create) k->keys = ARR_New();
    return k->keys;
}

void KEY_Append(void* list, KEY_Desc* key) {
    DynArray* keys = KEY_GetKeys(list, 1);
    if (!keys || !key) return;
    ARR_Set(keys, ARR_Append(keys, 4), key);
}

namespace kitcore {

// A key that goes away leaves the lists that refer to it.
void ForgetKey(void* key) {
    for (KitObject* k : LiveObjects()) {
        if (!k->keys) continue;
        // KEY_Append does not refuse duplicates, so the search repeats until no entry is left; a
        // leftover pointer would still be read by KEY_Match.
        for (int at = ARR_Find(k->keys, key); at >= 0; at = ARR_Find(k->keys, key)) ARR_Delete(k->keys, at);
    }
}

}  // namespace kitcore

int KEY_MatchKey(const KEY_Desc* key) {
    if (!key) return 0;
    if (key->code != EVT_GetKey()) return 0;
    // The mask 0xB8 leaves out EVT_MOD_RIGHT (4): event modifiers 0x14 reduce to 0x10 and match a
    // key set with EVT_MOD_CTRL alone.
    if ((EVT_GetModifiers() & EVT_MOD_MASK) != (key->modifiers & EVT_MOD_MASK)) return 0;
    // A key whose character is 0 matches whatever was typed.
    return key->character == 0 || key->character == EVT_GetChar() ? 1 : 0;
}

int KEY_Match(const void* list) {
    KitObject* k = K(list);
    if (!k || !k->keys) return 0;
    for (int i = 0; i < k->keys->count; ++i)
        if (KEY_MatchKey(static_cast<const KEY_Desc*>(k->keys->items[i]))) return 1;
    return 0;
}

void KEY_Post(const KEY_Desc* key, int character) {
    void* focus = VOBJ_GetFocus();
    if (!key || !focus) return;
    // Replaces the current event without restoring it; the character comes from the argument, not
    // from key->character.
    EVT_SetCurrent(key->code, character, key->modifiers, 0, 0);
    WIN_PostNfy(focus, character ? KEV_CHAR : KEV_KEY);
}
