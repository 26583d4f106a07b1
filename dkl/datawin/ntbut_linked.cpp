// Push buttons that open linked panels: "Details<n>" shows panel n of the button's grandparent
// and hides the panels of the other buttons of its bar; "AltView<n>" switches between
// alternative views of the same data the same way.
#include <cstdlib>
#include <cstring>

#include "dkl/datawin/bind.h"
#include "dkl/datawin/push.h"
#include "dkl/shell/dkl_bits.h"
#include "wkres/internal.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"

namespace {

using dkl_bits::ScriptEndsPress;

using dkl_bits::HasPrefix;

enum { LOOK_CHOSEN = 0, LOOK_PLAIN = 1 };


// Both prefixes are seven characters long, which NTBUT_PushInitDKLData relies on to find the
// number.
bool S_IsLinkedName(const char* name) { return HasPrefix(name, "Details") || HasPrefix(name, "AltView"); }

// The name test guards the cast, since buttons with other names carry a different client record.
LinkedButtonRec* S_Linked(void* button) {
    if (!button || !S_IsLinkedName(RES_GetName(button))) return nullptr;
    return static_cast<LinkedButtonRec*>(RES_GetClient(button));
}


// Stands in for the real procedure until event 109 or 1, then installs it so that later events
// reach it directly. The procedure is read before the call, because event 1 releases the record
// that holds it.
int S_LinkedButtonNfy(void* button, int event) {
    LinkedButtonRec* r = static_cast<LinkedButtonRec*>(RES_GetClient(button));
    NfyProc proc = r && r->proc ? r->proc : NTBUT_DefNfy;
    if (event == 109) BUT_SetLook(button, LOOK_CHOSEN);
    if (event == 1 || event == 109) RES_SetNfy(button, proc);
    return proc(button, event);
}

void S_HideBarWhenAlone(void* button) {
    void* bar = RES_GetParent(button);
    if (bar && RES_GetChildCount(bar) == 1) VOBJ_Hide(bar);
}

bool S_PanelHasLine(void* panel) {
    auto* rec = panel ? static_cast<DocPanelRec*>(RES_GetClient(panel)) : nullptr;
    return rec && rec->line;
}

// A true result also guarantees that r and r->panel are not null, which the callers rely on.
bool S_Matches(LinkedButtonRec* r, void* data) {
    auto* msg = static_cast<CompLineMsg*>(data);
    auto* rec = r && r->panel ? static_cast<DocPanelRec*>(RES_GetClient(r->panel)) : nullptr;
    return msg && rec && rec->component == msg->component;
}

// Every other linked button of the bar: not shown, its panel hidden, the plain look.
void S_ResetOthers(void* button) {
    void* bar = RES_GetParent(button);
    for (int i = 0; bar && i < RES_GetChildCount(bar); ++i) {
        void* other = RES_GetChild(bar, i);
        LinkedButtonRec* o = other == button ? nullptr : S_Linked(other);
        if (!o) continue;
        o->shown = 0;
        if (o->panel) VOBJ_Hide(o->panel);
        BUT_SetLook(other, LOOK_PLAIN);
    }
}

void S_SelectAltView(void* button) {
    void* bar = RES_GetParent(button);
    for (int i = 0; bar && i < RES_GetChildCount(bar); ++i) {
        LinkedButtonRec* o = S_Linked(RES_GetChild(bar, i));
        // Visible panels get event 10032 before S_ResetOthers hides them; after the reset this
        // test would no longer find them.
        if (o && o->panel && !VOBJ_IsHidden(o->panel)) {
            FieldValueMsg msg{nullptr, 1};
            RES_NotifyData(o->panel, 10032, &msg);
        }
    }
    S_ResetOthers(button);
    LinkedButtonRec* r = S_Linked(button);
    if (!r) return;
    r->shown = 1;
    BUT_SetLook(button, LOOK_CHOSEN);
    if (!r->panel) return;
    VOBJ_Show(r->panel);
    // The panel is shown and told to fetch its values with 10001 before it gets 10033 and the
    // focus.
    PANEL_PropagateNfy(r->panel, 10001);
    FieldValueMsg msg{nullptr, 1};
    RES_NotifyData(r->panel, 10033, &msg);
    VOBJ_SetFocus(r->panel);
}

int S_AltView(void* button, int event, NfyProc other) {
    LinkedButtonRec* r = S_Linked(button);
    switch (event) {
    case 0:
        BUT_DefNfy(button, event);
        NTBUT_PushInitDKLData(button);
        return 0;
    case 150:
        if (ScriptEndsPress(button)) return 0;
        BUT_DefNfy(button, 150);
        S_SelectAltView(button);
        return 0;
    case 10029:
        // Shows this button's panel without resetting the others, unlike a press.
        if (r) {
            r->shown = 1;
            if (r->panel) VOBJ_Show(r->panel);
        }
        S_HideBarWhenAlone(button);
        return 0;
    default:
        return other(button, event);
    }
}

bool S_InDocWindow(void* button) {
    bool doc = false;
    {
        doc = CLASS_IsSubclass(RES_GetClass(VOBJ_GetWindow(button)), DWIN_Class()) != 0;
    }
    return doc;
}

}  // namespace

void NTBUT_PushInitDKLData(void* button) {
    const char* name = RES_GetName(button);
    if (!S_IsLinkedName(name)) {
        // Other push buttons get a plain record unless NTBUT_PushInitNamed has taken care of them.
        if (!NTBUT_PushInitNamed(button)) HLWGT_InitDKLData(button);
        return;
    }
    bool details = HasPrefix(name, "Details");
    auto* r = static_cast<LinkedButtonRec*>(HLWGT_InitDKLDataSized(button, sizeof(LinkedButtonRec)));
    // "Details2" gives 2 and so the grandparent's child at index 2, counting from 0. A name
    // without digits gives 0, the first child.
    long n = std::atol(name + (details ? 7 : 7));
    void* parent = RES_GetParent(button);
    void* grandparent = parent ? RES_GetParent(parent) : nullptr;
    r->panel = grandparent && n >= 0 ? RES_GetChild(grandparent, static_cast<int>(n)) : nullptr;
    // Linked panels start hidden and wait for a selection or an event to show them.
    if (r->panel) VOBJ_Hide(r->panel);
    // The procedure must be in the record before S_LinkedButtonNfy is installed, which would
    // otherwise fall back to NTBUT_DefNfy.
    if (details) r->proc = NTBUT_DetailsPushDocDefNfy;
    else r->proc = S_InDocWindow(button) ? NTBUT_AltViewPushDocDefNfy : NTBUT_AltViewPushTableDefNfy;
    RES_SetNfy(button, S_LinkedButtonNfy);
}

void NTBUT_PushSelectLinkedPanel(void* button) {
    S_ResetOthers(button);
    LinkedButtonRec* r = S_Linked(button);
    if (!r) return;
    r->shown = 1;
    BUT_SetLook(button, LOOK_CHOSEN);
    // A panel without a document line stays as it is, but the button already counts as shown, so
    // event 10027 can bring the panel up later.
    if (r->panel && S_PanelHasLine(r->panel)) {
        VOBJ_Show(r->panel);
        VOBJ_SetFocus(r->panel);
    }
}

int NTBUT_DetailsPushDocDefNfy(void* button, int event) {
    LinkedButtonRec* r = S_Linked(button);
    switch (event) {
    case 0:
        BUT_DefNfy(button, event);
        NTBUT_PushInitDKLData(button);
        return 0;
    case 150:
        if (ScriptEndsPress(button)) return 0;
        BUT_DefNfy(button, 150);
        NTBUT_PushSelectLinkedPanel(button);
        return 0;
    case 10027:
        // S_Matches has to come first, as it proves that r is not null. Only the chosen button's
        // panel appears.
        if (S_Matches(r, RES_GetNfyData(button)) && r->shown) VOBJ_Show(r->panel);
        return 0;
    case 10028:
        // Hides the panel but keeps the shown mark, so a later 10027 for the same component shows
        // it again.
        if (S_Matches(r, RES_GetNfyData(button))) VOBJ_Hide(r->panel);
        return 0;
    case 10029:
        NTBUT_PushSelectLinkedPanel(button);
        S_HideBarWhenAlone(button);
        return 0;
    default:
        return NTBUT_DocDefNfy(button, event);
    }
}

// The document and table variants differ only in the procedure that receives the events S_AltView
// leaves over.
int NTBUT_AltViewPushDocDefNfy(void* button, int event) { return S_AltView(button, event, NTBUT_DocDefNfy); }

int NTBUT_AltViewPushTableDefNfy(void* button, int event) { return S_AltView(button, event, NTBUT_TableDefNfy); }
