// The combo box ccbox: a choice box bound to a host field, whose items each carry the value stored
// in the field when the item is chosen ("ItemOnValue"); showing a field selects the first item
// whose value agrees with the host value over the shorter length.
#include <cstddef>
#include <algorithm>
#include <cstring>
#include <string>

#include "dkl/shell/dkl.h"
#include "wkres/widgets/header_field.h"
#include "wkres/widgets/wgtconv.h"
#include "wkres/widgets/widgets.h"
#include "wkres/internal.h"
#include "wkres/appwin/twin.h"
#include "wkres/appwin/useropts.h"

namespace {

// Keeps a combo box and a host field in step through a list of stored texts that runs parallel to
// the items. CCBOX_DefNfy handles creation and, from the widget's binding, installs the table or
// the document handler; both lead to S_Binding, which passes what it does not handle back to
// CCBOX_DefNfy. There event 10001 shows the field in the box and event 10000 stores the chosen
// item's text in the field. A pending value request takes over either event and is answered
// through its own message. CCBOX_Install must register the class before objects are created from
// it.
const CLASS_Attr kCCBoxAttrs[] = {{"ItemOnValue", CLASS_ATTR_STRLIST, offsetof(CCBoxRec, values)}};
// The attribute count of 1 has to follow the table above. The base class and default handler stay
// null here because CCBOX_Install fills them in at run time.
CLASS_Rec g_ccboxClass = {"ccbox", nullptr, sizeof(CCBoxRec), 0xa2, kCCBoxAttrs, 1, nullptr, nullptr, nullptr};

// The combo's record; an empty stand-in for an object of another class (reads give none).
CCBoxRec g_noCCBox;
CCBoxRec* S_CCBoxRec(void* b) {
    if (b && CLASS_IsSubclass(RES_GetClass(b), &g_ccboxClass)) return static_cast<CCBoxRec*>(b);
    g_noCCBox = CCBoxRec{};
    return &g_noCCBox;
}

// Gives null for an index outside the value list, which happens when the box has more items than
// stored values.
const char* S_StoredAt(void* box, int index) {
    DynArray* values = S_CCBoxRec(box)->values;
    if (index < 0 || index >= ARR_Count(values)) return nullptr;
    return VSTR_GetStr(static_cast<VStr*>(ARR_Get(values, index)));
}

// The first item whose stored value matches the value, -1 when none does.
int S_FindMatch(void* box, const char* value) {
    // Runs over the items, not the values: an item without a stored value is skipped. The first
    // match wins, so item order decides when several stored values agree with the host text.
    for (int i = 0; i < CBOX_GetCount(box); ++i) {
        const char* stored = S_StoredAt(box, i);
        if (stored && CCBOX_ValuesMatch(value, stored)) return i;
    }
    return -1;
}

void S_SelectIndex(void* box, int index) {
    // The old selection is dropped first, then the current position moves, because CBOX_SelectCur
    // acts on the item that is current at that moment.
    if (CBOX_HasSel(box)) CBOX_Unselect(box);
    CBOX_GoToIndex(box, index);
    CBOX_SelectCur(box);
}

// Brings the field's value to the box, or to the message when a value request is pending. In the
// request case the selection is left alone and event 10047 is not sent.
void S_ShowBox(void* box, bool doc) {
    wgt::HeaderField f{doc, box};
    const char* label = doc ? "CCBOX_GetDocFieldData" : "CCBOX_GetTableDKLData";
    const char* doing = doc ? "getting a document combo box's field value" : "getting a combo box's field value";
    if (FieldValueMsg* msg = wgt::RequestFor(box)) {
        wgt::Guard(label, "dkl", doing, [&](ElogRecord* rec) {
            // A count of 0 marks the request as answered; when the read fails the count keeps its
            // value.
            if (f.get(msg->records->value, rec) == 0) msg->count = 0;
        });
        return;
    }
    // A request that gave no message for this box still ends the work here, so the selection does
    // not change.
    if (wgt::HasRequest(box)) return;
    char value[256] = "";
    bool read = false;
    wgt::Guard(label, "dkl", doing, [&](ElogRecord* rec) { read = f.get(value, rec) == 0; });
    // After a failed read neither the selection nor the script behind event 10047 is touched.
    if (!read) return;
    int match = S_FindMatch(box, value);
    if (match >= 0) {
        S_SelectIndex(box, match);
    } else if (CBOX_HasSel(box)) {
        // No stored value agrees with the host text, so the item already selected is selected
        // again and nothing is written to the host field.
        S_SelectIndex(box, CBOX_GetSelIndex(box));   // the field stays as it is
    }
    RES_Notify(box, 10047);
}

// Writes to the field either the requested text or the value of the current item, with the same
// request handling as S_ShowBox.
void S_StoreBox(void* box, bool doc) {
    wgt::HeaderField f{doc, box};
    const char* label = doc ? "CCBOX_SetDocFieldData" : "CCBOX_SetTableFieldData";
    const char* doing = doc ? "setting a document combo box's field value" : "setting data from a combo box";
    if (FieldValueMsg* msg = wgt::RequestFor(box)) {
        int match = S_FindMatch(box, msg->records->value);
        // A requested text is accepted only if some item stands for it. The field then receives
        // the requested text itself, not the item's stored value, which may differ from it.
        if (match >= 0) {
            S_SelectIndex(box, match);
            std::string value = msg->records->value;
            wgt::Guard(label, "dkl", doing, [&](ElogRecord* rec) { f.set(value.c_str(), rec); });
        }
        // Cleared with or without a match, so a text that no item stands for also counts as
        // handled.
        msg->count = 0;
        return;
    }
    if (wgt::HasRequest(box)) return;
    VStr* stored = CCBOX_GetItemOnValue(box);
    // Without a current item, or with one that has no stored value, the field keeps its content.
    if (!stored) return;
    std::string value = VSTR_GetStr(stored);
    wgt::Guard(label, "dkl", doing, [&](ElogRecord* rec) { f.set(value.c_str(), rec); });
}

// Fixes the document flag so that wgt::DefaultField can be given a callback taking only the box.
void S_ShowBoxDoc(void* box) { S_ShowBox(box, true); }

// Shared handler of the two bindings. Events dealt with here return at once; the rest reach
// CCBOX_DefNfy at the end, which handles focus, scripts and colours.
int S_Binding(void* box, int event, bool doc) {
    switch (event) {
    case KEV_MOUSE_DOWN:
        CBOX_DefNfy(box, event);
        VOBJ_ConsumeMouse(box);
        return 1;
    case KEV_KEY:
        if (WGT_HandleHelpKey(box)) return 1;
        return CBOX_DefNfy(box, event);
    case KEV_CHOICE_MADE:
        // Only the table binding lets a script end the choice; in that case neither the combo's
        // own handling nor the store takes place.
        if (!doc && WGT_ScriptEnds(box, event)) return 1;
        CBOX_DefNfy(box, event);
        // Sent after the combo's own handling. The event comes back to this handler as case 10000
        // and stores the item.
        RES_NotifyData(box, 10000, nullptr);
        return 1;
    case 10000: S_StoreBox(box, doc); return 1;
    case 10001: S_ShowBox(box, doc); return 1;
    case 10030: RES_Notify(box, 1); return 1;
    default: break;
    }
    if (doc) {
        switch (event) {
        case 10035:
            LKUP_ShowDocText(box);
            return 1;
        case 10043: {
            // The current item's stored value goes along as the default text, or an empty text
            // when there is none; event 10044 passes null instead.
            VStr* own = CCBOX_GetItemOnValue(box);
            std::string value = own ? VSTR_GetStr(own) : "";
            wgt::DefaultField(box, event, value.c_str(), S_ShowBoxDoc);
            return 1;
        }
        case 10044:
            wgt::DefaultField(box, event, nullptr, S_ShowBoxDoc);
            return 1;
        default: break;
        }
    } else if (event == KEV_FOCUS_IN) {
        CCBOX_DefNfy(box, event);
        // The cursor position is set only for a window that has a table view, and after the normal
        // focus handling has run.
        if (TWIN_GetTableView(VOBJ_GetWindow(box))) TWIN_SetCursorPos(VOBJ_GetWindow(box), 3);
        return 1;
    }
    return CCBOX_DefNfy(box, event);
}

}  // namespace

int CCBOX_ValuesMatch(const char* host, const char* stored) {
    return STR_NCompareNoCase(host, stored) == 0 ? 1 : 0;
}

int CCBOX_LoadInit() { return RES_LoadModule("WKRES", "WKRES.dat"); }
int CCBOX_Install() {
    // Makes a repeated call harmless: the class is registered once, and later calls report
    // success.
    if (CLASS_Find("ccbox") == &g_ccboxClass) return 1;
    g_ccboxClass.base = CBOX_Class();
    CLASS_SetDefNfy(&g_ccboxClass, CCBOX_DefNfy);
    return CLASS_Register(&g_ccboxClass);
}
CLASS_Rec* CCBOX_Class() { return &g_ccboxClass; }
void* CCBOX_Create() { return CLASS_NewObject(&g_ccboxClass); }

// Pairs the current item with the value at the same index. The string stays owned by the box's
// list, and CCBOX_SetItemOnValue disposes it when replacing it, so callers must not dispose it or
// keep the pointer.
VStr* CCBOX_GetItemOnValue(void* box) {
    if (!CBOX_IsValid(box)) return nullptr;
    int index = CBOX_GetCurIndex(box);
    DynArray* values = S_CCBoxRec(box)->values;
    return index >= 0 && index < ARR_Count(values) ? static_cast<VStr*>(ARR_Get(values, index)) : nullptr;
}

void CCBOX_SetItemOnValue(void* box, const VStr* value) {
    CCBoxRec* r = S_CCBoxRec(box);
    if (r == &g_noCCBox || !value) return;
    if (!r->values) r->values = ARR_New();
    // For a box that is not valid the item count serves as the index. With 3 items and 3 values
    // that is index 3, just past the end, so the value is appended.
    int index = CBOX_IsValid(box) ? CBOX_GetCurIndex(box) : CBOX_GetCount(box);
    // The copy is made before the old string is disposed, so a caller may pass the very string
    // that is about to be replaced.
    VStr* copy = VSTR_NewCopy(value);
    if (index >= 0 && index < ARR_Count(r->values)) {
        VSTR_Dispose(static_cast<VStr*>(ARR_Get(r->values, index)));
        ARR_Set(r->values, index, copy);
    } else {
        ARR_Set(r->values, ARR_Append(r->values, sizeof(void*)), copy);
    }
}

// Carries the box's look over to its drop list, for kinds 3 to 5 and only if a list exists. The
// font travels in the cell attribute alone, while pattern and colours are also set on the list
// itself.
void CCBOX_SetGCForList(void* box) {
    int kind = CBOX_GetKind(box);
    if (kind < 3 || kind > 5) return;
    void* list = CBOX_GetList(box);
    if (!list) return;
    LBOX_CellAttr attr{VOBJ_GetFgColor(box), VOBJ_GetBgColor(box), VOBJ_GetFont(box), VOBJ_GetPattern(box)};
    LBOX_AddCellAttr(list, 0, 0, 0, 0, 15, &attr);
    VOBJ_SetPattern(list, VOBJ_GetPattern(box));
    VOBJ_SetFgColor(list, VOBJ_GetFgColor(box));
    VOBJ_SetBgColor(list, VOBJ_GetBgColor(box));
}

void CCBOX_GetTableFieldData(void* box) { S_ShowBox(box, false); }
void CCBOX_SetTableFieldData(void* box) { S_StoreBox(box, false); }
void CCBOX_GetDocFieldData(void* box) { S_ShowBox(box, true); }
void CCBOX_SetDocFieldData(void* box) { S_StoreBox(box, true); }

int CCBOX_TableDefNfy(void* box, int event) { return S_Binding(box, event, false); }
int CCBOX_DocDefNfy(void* box, int event) { return S_Binding(box, event, true); }

int CCBOX_DefNfy(void* box, int event) {
    switch (event) {
    case KEV_CREATE:
        // A script that ends creation also skips the choice of binding handler below, so the box
        // then does not get events 10000 and 10001 handled by S_Binding.
        if (WGT_ScriptEnds(box, event)) return 1;
        switch (WGT_GetBinding(box)) {
        case WGT_BIND_TABLE: RES_SetNfy(box, CCBOX_TableDefNfy); break;
        case WGT_BIND_DOCUMENT: RES_SetNfy(box, CCBOX_DocDefNfy); break;
        default: break;
        }
        CBOX_DefNfy(box, event);
        if (CBOX_GetMode(box) != 1 && CWIN_OptionsGetBlueDataBg()) {
            VOBJ_SetBgColor(box, CLR_GetBlue());
            VOBJ_SetFgColor(box, CLR_GetStock86());
            if (void* field = CBOX_GetField(box)) VOBJ_SetBgColor(field, CLR_GetBlue());
        }
        // Has to come after the colour change above, because the list copies the colours the box
        // has at this moment.
        CCBOX_SetGCForList(box);
        return 1;
    case KEV_FIELD_FOCUS:
        CBOX_DefNfy(box, event);
        wgt::FocusBookkeeping(box, false);
        return 1;
    case KEV_ACTIVATE:
        CBOX_DefNfy(box, event);
        // Activation can reach a box without the focus; the bookkeeping is done only for the one
        // that has it.
        if (VOBJ_HasFocus(box)) wgt::FocusBookkeeping(box, true);
        return 1;
    case 139:
        if (WGT_ScriptEnds(box, event)) return 1;
        return CBOX_DefNfy(box, event);
    case KEV_CHOICE_EDIT: {
        auto* data = static_cast<void**>(RES_GetNfyData(box));
        // The notification data is read as an array of two pointers, the first holding a number.
        // Anything but 6 there is ignored, though the event still counts as handled.
        if (!data || reinterpret_cast<intptr_t>(data[0]) != 6) return 1;
        void* object = data[1];
        // Compares for the exact text edit class, so objects of a derived class keep their own
        // look.
        if (object && RES_GetClass(object) == TED_Class()) {
            VOBJ_SetPattern(object, VOBJ_GetPattern(box));
            VOBJ_SetFont(object, VOBJ_GetFont(box));
            VOBJ_SetBgColor(object, VOBJ_GetBgColor(box));
            VOBJ_SetFgColor(object, CWIN_OptionsGetBlueDataBg() ? CLR_GetStock86() : VOBJ_GetFgColor(box));
        }
        return 1;
    }
    case 10047:
        // S_ShowBox sends this after a successful read, which lets a script react to the newly
        // shown value.
        RES_RunScript(box, event);
        return 1;
    default:
        return CBOX_DefNfy(box, event);
    }
}
