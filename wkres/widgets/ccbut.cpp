// The check button CCBut: a two-state button bound to a host field that holds an "on" or an "off"
// text, with labels that may follow its state and a protected mode that ignores presses.
#include <cstddef>
#include <cstdlib>
#include <string>

#include "dkl/shell/dkl.h"
#include "wkres/widgets/header_field.h"
#include "wkres/widgets/wgtconv.h"
#include "wkres/widgets/widgets.h"
#include "wkres/internal.h"
#include "wkres/appwin/twin.h"

namespace {

// Translates between a button's two states and the two texts its host field may hold. Attribute
// texts are turned into owned strings on first use, and getters, setters and handlers work on
// those. CCBUT_DefNfy handles creation, presses and destruction, and at creation installs the
// table or document handler, which adds the field events and returns the rest to it. A press sends
// event 10000, which stores the text of the current state; event 10001 reads the field and sets
// the state.
const CLASS_Attr kCCButAttrs[] = {
    {"FieldName", CLASS_ATTR_STRING, offsetof(CCButRec, attrField)},
    {"OnValue", CLASS_ATTR_STRING, offsetof(CCButRec, attrOnValue)},
    {"OffValue", CLASS_ATTR_STRING, offsetof(CCButRec, attrOffValue)},
    {"OnLabel", CLASS_ATTR_STRING, offsetof(CCButRec, attrOnLabel)},
    {"OffLabel", CLASS_ATTR_STRING, offsetof(CCButRec, attrOffLabel)},
    {"QUORFlags", CLASS_ATTR_FLAGS16, offsetof(CCButRec, flags)},
};
// The count of 6 must match the rows above when an attribute is added. CCBUT_Install supplies the
// base class and the default handler.
CLASS_Rec g_ccbutClass = {"CCBut", nullptr, sizeof(CCButRec), 2, kCCButAttrs, 6, nullptr, nullptr, nullptr};

// The button's record; an empty stand-in for an object of another class (reads give empty
// texts, writes are dropped).
CCButRec g_noCCBut;
CCButRec* S_CCButRec(void* b) {
    if (b && CLASS_IsSubclass(RES_GetClass(b), &g_ccbutClass)) return static_cast<CCButRec*>(b);
    g_noCCBut = CCButRec{};
    return &g_noCCBut;
}

// Null stays null, so a label that was never given can be told from an empty one.
VStr* S_FromAttr(const char* text) { return text ? VSTR_NewFromStr(text) : nullptr; }

// Builds only the strings that are still null, so texts set later by the setters survive repeated
// calls. The on and off values become empty strings when their attributes are missing; a missing
// label stays null.
void S_MakeStrings(CCButRec* r) {
    if (r == &g_noCCBut) return;
    if (!r->fieldName) r->fieldName = S_FromAttr(r->attrField);
    if (!r->onValue) r->onValue = VSTR_NewFromStr(r->attrOnValue ? r->attrOnValue : "");
    if (!r->offValue) r->offValue = VSTR_NewFromStr(r->attrOffValue ? r->attrOffValue : "");
    if (!r->onLabel) r->onLabel = S_FromAttr(r->attrOnLabel);
    if (!r->offLabel) r->offLabel = S_FromAttr(r->attrOffLabel);
}

// Clearing each pointer after disposal keeps stale strings from being used and lets S_MakeStrings
// build them anew.
void S_FreeStrings(CCButRec* r) {
    for (VStr** s : {&r->fieldName, &r->onValue, &r->offValue, &r->onLabel, &r->offLabel}) {
        VSTR_Dispose(*s);
        *s = nullptr;
    }
}

void S_Replace(VStr*& s, const char* text) {
    if (&s >= &g_noCCBut.fieldName && &s <= &g_noCCBut.offValue) return;
    if (!s) s = VSTR_New();
    // Null text is stored as an empty string, so a setter cannot bring a label back to the unset
    // state.
    VSTR_SetStr(s, text ? text : "");
}

// Reads the field and sets the state from it, or only fills the message when a value request is
// pending.
void S_ShowButton(void* button, bool doc) {
    wgt::HeaderField f{doc, button};
    const char* label = doc ? "CCBUT_GetDocFieldData" : "CCBUT_GetTableFieldData";
    if (FieldValueMsg* msg = wgt::RequestFor(button)) {
        wgt::Guard(label, "WKRES", "getting a header field's value", [&](ElogRecord* rec) {
            if (f.get(msg->records->value, rec) == 0) msg->count = 0;
        });
        return;
    }
    if (wgt::HasRequest(button)) return;
    char value[256] = "";
    bool read = false;
    wgt::Guard(label, "WKRES", "getting a header field's value", [&](ElogRecord* rec) { read = f.get(value, rec) == 0; });
    if (!read) return;
    // Upper and lower case count as equal. Everything other than the on value, an unknown text
    // included, leaves the button unchecked.
    BUT_SetChecked(button, STR_CompareNoCase(value, CCBUT_GetOnValue(button)) == 0 ? 1 : 0);
    // Brings a field with an unknown text into line with the button. With on value "Y" and off
    // value "N", a field holding "X" unchecks the button and event 10000 then stores "N"; a field
    // holding "n" already agrees and is not written.
    if (!BUT_IsOn(button) && STR_CompareNoCase(value, CCBUT_GetOffValue(button)) != 0)
        RES_NotifyData(button, 10000, nullptr);
}

// Stores the requested text, or else the text that belongs to the current state.
void S_StoreButton(void* button, bool doc) {
    wgt::HeaderField f{doc, button};
    const char* label = doc ? "CCBUT_SetDocFieldData" : "CCBUT_SetTableFieldData";
    const char* doing = doc ? "setting a document check button field's value" : "setting a header field's value";
    if (FieldValueMsg* msg = wgt::RequestFor(button)) {
        std::string value = msg->records->value;
        // The requested text is written as it is, even if it is neither the on nor the off value;
        // the button is then checked only if it equals the on value.
        wgt::Guard(label, "WKRES", doing, [&](ElogRecord* rec) { f.set(value.c_str(), rec); });
        msg->count = 0;
        BUT_SetChecked(button, STR_CompareNoCase(value.c_str(), CCBUT_GetOnValue(button)) == 0 ? 1 : 0);
        return;
    }
    if (wgt::HasRequest(button)) return;
    std::string value = BUT_IsOn(button) ? CCBUT_GetOnValue(button) : CCBUT_GetOffValue(button);
    wgt::Guard(label, "WKRES", doing, [&](ElogRecord* rec) { f.set(value.c_str(), rec); });
}

// Gives wgt::DefaultField a callback with the document flag already fixed.
void S_ShowButtonDoc(void* button) { S_ShowButton(button, true); }

}  // namespace

int CCBUT_LoadInit() { return RES_LoadModule("WKRes", "wkres.dat"); }
int CCBUT_Install() {
    // A second call finds the class registered and returns success without registering it again.
    if (CLASS_Find("CCBut") == &g_ccbutClass) return 1;
    g_ccbutClass.base = CBUT_Class();
    CLASS_SetDefNfy(&g_ccbutClass, CCBUT_DefNfy);
    return CLASS_Register(&g_ccbutClass);
}
CLASS_Rec* CCBUT_Class() { return &g_ccbutClass; }
void* CCBUT_Create() { return CLASS_NewObject(&g_ccbutClass); }

// Answers with the object's resource name; the string built from the FieldName attribute is not
// consulted.
const char* CCBUT_GetFieldName(void* b) { return RES_GetName(b); }
void CCBUT_SetFieldName(void*, const char*) {}
// Building the strings first makes the getter usable even before the create event. The returned
// text belongs to the button and may change with the next setter call.
const char* CCBUT_GetOnValue(void* b) { S_MakeStrings(S_CCButRec(b)); return VSTR_GetStr(S_CCButRec(b)->onValue); }
const char* CCBUT_GetOffValue(void* b) { S_MakeStrings(S_CCButRec(b)); return VSTR_GetStr(S_CCButRec(b)->offValue); }
// Null means no label was given, and a press then leaves the button's text as it is.
const char* CCBUT_GetOnLabel(void* b) { S_MakeStrings(S_CCButRec(b)); return S_CCButRec(b)->onLabel ? VSTR_GetStr(S_CCButRec(b)->onLabel) : nullptr; }
const char* CCBUT_GetOffLabel(void* b) { S_MakeStrings(S_CCButRec(b)); return S_CCButRec(b)->offLabel ? VSTR_GetStr(S_CCButRec(b)->offLabel) : nullptr; }
void CCBUT_SetOnValue(void* b, const char* t) { S_MakeStrings(S_CCButRec(b)); S_Replace(S_CCButRec(b)->onValue, t); }
void CCBUT_SetOffValue(void* b, const char* t) { S_MakeStrings(S_CCButRec(b)); S_Replace(S_CCButRec(b)->offValue, t); }
void CCBUT_SetOnLabel(void* b, const char* t) { S_MakeStrings(S_CCButRec(b)); S_Replace(S_CCButRec(b)->onLabel, t); }
void CCBUT_SetOffLabel(void* b, const char* t) { S_MakeStrings(S_CCButRec(b)); S_Replace(S_CCButRec(b)->offLabel, t); }
int CCBUT_IsInitiallyChecked(void* b) { return S_CCButRec(b)->flags & 1; }
// The result is 0 or 2, not 0 or 1, so test it for non-zero only.
int CCBUT_IsProtected(void* b) { return S_CCButRec(b)->flags & 2; }
// Changes bit 0 and keeps the others: flags 2 become 3 when set and go back to 2 when cleared.
void CCBUT_SetInitiallyChecked(void* b, int f) {
    S_CCButRec(b)->flags = static_cast<uint16_t>(f ? (S_CCButRec(b)->flags | 1) : (S_CCButRec(b)->flags & ~1u));
}
// A press looks at this flag each time, but whether the button is editable is settled from it
// during the create event, so a later change here affects presses alone.
void CCBUT_SetProtected(void* b, int f) {
    S_CCButRec(b)->flags = static_cast<uint16_t>(f ? (S_CCButRec(b)->flags | 2) : (S_CCButRec(b)->flags & ~2u));
}
void CCBUT_SetTableFieldData(void* b) { S_StoreButton(b, false); }
void CCBUT_GetTableFieldData(void* b) { S_ShowButton(b, false); }
void CCBUT_SetDocFieldData(void* b) { S_StoreButton(b, true); }
void CCBUT_GetDocFieldData(void* b) { S_ShowButton(b, true); }

int CCBUT_DefNfy(void* button, int event) {
    switch (event) {
    case KEV_CREATE:
        S_MakeStrings(S_CCButRec(button));
        // If the script ends creation, neither the binding handler nor the editable state is set.
        if (WGT_ScriptEnds(button, event)) return 1;
        BUT_DefNfy(button, event);
        switch (WGT_GetBinding(button)) {
        case WGT_BIND_TABLE: RES_SetNfy(button, CCBUT_TableDefNfy); break;
        case WGT_BIND_DOCUMENT: RES_SetNfy(button, CCBUT_DocDefNfy); break;
        default: break;
        }
        VOBJ_SetEditable(button, CCBUT_IsProtected(button) ? 0 : 1);
        return 1;
    case KEV_DESTROY:
        // The strings go before the base handling, while the button's record can still be relied
        // on.
        S_FreeStrings(S_CCButRec(button));
        return BUT_DefNfy(button, event);
    case KEV_KEY:
        if (WGT_HandleHelpKey(button)) return 1;
        return BUT_DefNfy(button, event);
    case KEV_FIELD_FOCUS:
        BUT_DefNfy(button, event);
        wgt::EditFocusBookkeeping(button);
        return 1;
    case KEV_ACTIVATE:
        BUT_DefNfy(button, event);
        if (VOBJ_HasFocus(button)) wgt::EditFocusBookkeeping(button);
        return 1;
    case 139:
        if (WGT_ScriptEnds(button, event)) return 1;
        return BUT_DefNfy(button, event);
    case KEV_PRESS: {
        if (WGT_ScriptEnds(button, event)) return 1;
        // Comes after the script, so a script still sees presses on a protected button, but the
        // label and the field stay unchanged.
        if (CCBUT_IsProtected(button)) return 1;
        // The state is taken as it stands when the event arrives; this handler does not toggle it.
        // The label therefore describes the state that is about to be stored.
        const char* label = BUT_IsOn(button) ? CCBUT_GetOnLabel(button) : CCBUT_GetOffLabel(button);
        if (label) BUT_SetText(button, label);
        // Goes to the handler installed at creation, so a bound button stores its new value in
        // S_StoreButton.
        RES_NotifyData(button, 10000, nullptr);
        return 1;
    }
    default:
        return BUT_DefNfy(button, event);
    }
}

// Adds the field events for a table binding. Its fallback, CCBUT_DefNfy, does not itself handle
// 10000 or 10001, so those have meaning only for bound buttons.
int CCBUT_TableDefNfy(void* button, int event) {
    switch (event) {
    case KEV_FOCUS_IN:
        // Normal focus handling runs before the cursor position is set in the window.
        CCBUT_DefNfy(button, event);
        TWIN_SetCursorPos(VOBJ_GetWindow(button), 3);
        return 1;
    case 10000: S_StoreButton(button, false); return 1;
    case 10001: S_ShowButton(button, false); return 1;
    default: return CCBUT_DefNfy(button, event);
    }
}

int CCBUT_DocDefNfy(void* button, int event) {
    switch (event) {
    case 10000: S_StoreButton(button, true); return 1;
    case 10001: S_ShowButton(button, true); return 1;
    case 10035:
        LKUP_ShowDocText(button);
        return 1;
    case 10043:
        // Offers the text of the present state as the default value; event 10044 passes null in
        // its place.
        wgt::DefaultField(button, event, BUT_IsOn(button) ? CCBUT_GetOnValue(button) : CCBUT_GetOffValue(button), S_ShowButtonDoc);
        return 1;
    case 10044:
        wgt::DefaultField(button, event, nullptr, S_ShowButtonDoc);
        return 1;
    default: return CCBUT_DefNfy(button, event);
    }
}
