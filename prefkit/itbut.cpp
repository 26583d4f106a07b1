// Buttons of settings windows: check buttons bound to a yes/no or one/zero variable, radio
// buttons of radio-group panels, push buttons that show a linked panel, open a linked window or
// run a named action (OK, CANCEL, REVERT, SECT, SECURE, HELP, CHOOSE, INTER, ...).
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/kit/kiterr.h"
#include "platform/os/os.h"
#include "prefkit/internal.h"

namespace {

// RES_GetClient hands back the record that S_NewData attached, or null before initialisation and
// after S_FreeData has run. Handlers that can meet either state test the result before using it.
ButtonClientData* S_ButtonData(void* b) { return static_cast<ButtonClientData*>(RES_GetClient(b)); }

// Releases the parsed descriptors before the record that holds them, then clears the client
// pointer so that a later S_ButtonData on this button yields null and not a disposed block. The
// linked panel or window is not freed here, because the record only points to it.
void S_FreeData(void* button) {
    ButtonClientData* d = S_ButtonData(button);
    if (!d) return;
    GENOI_FreeActionDesc(&d->action);
    GENOI_FreeFieldDesc(&d->field);
    GENOI_FreeLinkDesc(&d->link);
    PTR_Dispose(d);
    RES_SetClient(button, nullptr);
}

ButtonClientData* S_NewData(void* button) {
    auto* d = static_cast<ButtonClientData*>(PTR_New(sizeof(ButtonClientData)));
    RES_SetClient(button, d);
    return d;
}

// Cuts the resource name at each '|'. On a null result the three Init functions return at once, so
// the button gets no client data and no handler of its own. The caller disposes the tokens.
DynArray* S_Split(void* button) {
    WindowClientData* w = PK_WindowData(button);
    return GENOI_SplitName(w ? w->mainWindow : nullptr, RES_GetName(button), '|');
}

// Common handling of 104, 1, 10004 and 10005; true when the event was consumed.
bool S_Common(void* button, int event, NfyProc next, int* result) {
    // Every button handler tries these events before its own. A true return means *result is final
    // and the caller must return it unchanged; on false, *result has not been set.
    if (event == KEV_MOUSE_DOWN) {
        PK_ClearStatus(VOBJ_GetWindow(button));
        *result = next(button, event);
        return true;
    }
    // The record is released before the next handler runs, since S_FreeData still has to read the
    // client pointer from a living button.
    if (event == KEV_DESTROY) {
        S_FreeData(button);
        *result = next(button, event);
        return true;
    }
    // Both events end here with result 1 and are not passed on to the next handler.
    if (event == PK_EV_REBUILD || event == PK_EV_CLEAR) {
        *result = 1;
        return true;
    }
    return false;
}

// Runs the "WinOne" window of a module modally and closes it afterwards. A blank module or a
// missing resource makes the press do nothing, which matches the Init functions: they only log
// such a link and still install the handler.
void S_OpenLinkedWindow(void* button, const char* module) {
    if (!module || IR_IsBlank(module) || !GENOI_ResourceExists(module, "WinOne")) return;
    void* window = nullptr;
    TryFrame frame("ITBut");
    try {
        window = PK_OpenSettingsWindow(module, "WinOne", PK_WindowData(button), module);
        if (!window) return;
        // While the modal loop runs, the record points to the open window; the pointer is cleared
        // once the window is closed, so it does not outlive it.
        S_ButtonData(button)->linked = window;
        WIN_RunModal(window);
        WIN_Close(window);
        S_ButtonData(button)->linked = nullptr;
    } catch (const os::NonLocalJump& jump) {
        // Only a jump that belongs to this frame is absorbed; any other goes on to an outer frame.
        // The window variable is declared outside the try block so that it can still be closed
        // here.
        if (!ERR_Catched(&frame, jump)) throw;
        if (window) WIN_Close(window);
    }
}

// Shared by push and radio buttons that show a panel; the two callers differ only in the panel
// kind that PK_EV_LINK sets. A button whose panel was not found keeps a null link and still
// consumes these events.
int S_PanLink(void* button, int event, int kind) {
    int result = 0;
    if (S_Common(button, event, BUT_DefNfy, &result)) return result;
    ButtonClientData* d = S_ButtonData(button);
    if (event == KEV_PRESS) {
        BUT_DefNfy(button, event);
        void* container = RES_GetParent(button);
        // Each child of the container is told to hide its linked panel before this button shows
        // its own. The order matters: this button is among those children, so hiding after showing
        // would take its own panel away again.
        for (int i = 0; container && i < RES_GetChildCount(container); ++i)
            if (void* c = RES_GetChild(container, i)) RES_Notify(c, PK_EV_HIDE_LINK);
        if (d && d->linked) VOBJ_Show(d->linked);
        return 1;
    }
    if (event == PK_EV_LINK) {
        if (d && d->linked) IPANL_SetKind(d->linked, kind);
        return 1;
    }
    if (event == PK_EV_HIDE_LINK) {
        if (d && d->linked) VOBJ_Hide(d->linked);
        return 1;
    }
    return BUT_DefNfy(button, event);
}

int ITBUT_RadioNfy(void* button, int event) {
    int result = 0;
    if (S_Common(button, event, BUT_DefNfy, &result)) return result;
    return BUT_DefNfy(button, event);
}

int ITBUT_PanLinkNfy(void* button, int event) { return S_PanLink(button, event, IPANL_BUTTON_LINKED); }

int ITBUT_RadioPanLinkNfy(void* button, int event) { return S_PanLink(button, event, IPANL_RADIO_LINKED); }

// The module name comes from the action descriptor for push buttons and from the link descriptor
// for radio buttons, as each Init function fills only one of the two. Events other than a press go
// to the handler given in other.
int S_WinLink(void* button, int event, NfyProc other) {
    int result = 0;
    if (S_Common(button, event, BUT_DefNfy, &result)) return result;
    if (event == KEV_PRESS) {
        BUT_DefNfy(button, event);
        ButtonClientData* d = S_ButtonData(button);
        const char* module = d ? (d->action ? d->action->argument : d->link ? d->link->target : nullptr) : nullptr;
        S_OpenLinkedWindow(button, module);
        return 1;
    }
    return other(button, event);
}

int ITBUT_WinLinkNfy(void* button, int event) { return S_WinLink(button, event, BUT_DefNfy); }
int ITBUT_RadioWinLinkNfy(void* button, int event) { return S_WinLink(button, event, ITBUT_RadioNfy); }

int ITBUT_ActionNfy(void* button, int event) {
    int result = 0;
    if (S_Common(button, event, BUT_DefNfy, &result)) return result;
    if (event == KEV_PRESS) {
        BUT_DefNfy(button, event);
        // The action comes last because it may close the window that owns the button; after it the
        // button must not be touched.
        ITBUT_PerformAction(button);
        return 1;
    }
    return BUT_DefNfy(button, event);
}

// ---- Check buttons ----------------------------------------------------------------------------

bool S_StoredOn(const FieldDescRec* f, const char* stored) {
    // Stripping quotes edits the text in place, so it works on a local copy and the record's value
    // stays as it is. Only the first character then decides: for a yes/no field "Yes" and "y" are
    // on and an empty value is off; for a one/zero field only a leading 1 is on.
    char value[300];
    std::snprintf(value, sizeof value, "%s", stored);
    if (f->quoted) IR_StripQuotes(value);
    if (f->type == GENOI_TYPE_YN) return value[0] == 'Y' || value[0] == 'y';
    if (f->type == GENOI_TYPE_OZ) return value[0] == '1';
    return false;
}

// The reverse of S_StoredOn. A checked yes/no button gives Y, or the three characters "Y" with its
// quotes when the field is quoted. A field of another type gives an empty text.
std::string ITBUT_CheckValue(void* button, const FieldDescRec* f) {
    bool on = BUT_IsOn(button);
    std::string v;
    if (f->type == GENOI_TYPE_YN) v = on ? "Y" : "N";
    else if (f->type == GENOI_TYPE_OZ) v = on ? "1" : "0";
    else return "";
    return f->quoted ? "\"" + v + "\"" : v;
}

int ITBUT_CheckDiffers(void* button, const FieldDescRec* f) {
    WindowClientData* w = PK_WindowData(button);
    if (!w || !w->ini) return 0;
    IRVariable* v = IR_FindVariable(IR_FindSection(w->ini->working, f->section), f->variable);
    // A variable missing from the working copy counts as a difference even when the button is off,
    // so PK_EV_COMPARE marks the record as changed and the following store adds the variable.
    if (!v) return 1;
    return S_StoredOn(f, v->value) != (BUT_IsOn(button) != 0) ? 1 : 0;
}

void S_CheckLoad(void* button, const FieldDescRec* f, DynArray* list) {
    // The button is switched off first, so a missing variable or section shows as unchecked and
    // does not keep the state of an earlier load.
    BUT_SetChecked(button, 0);
    IRVariable* v = IR_FindVariable(IR_FindSection(list, f->section), f->variable);
    if (v && S_StoredOn(f, v->value)) BUT_SetChecked(button, 1);
}

int ITBUT_CheckNfy(void* button, int event) {
    // Just these three events go through S_Common. PK_EV_CLEAR must stay out of it, because
    // S_Common would consume the event without switching the button off.
    if (event == KEV_MOUSE_DOWN || event == KEV_DESTROY || event == PK_EV_REBUILD) {
        int result = 0;
        S_Common(button, event, BUT_DefNfy, &result);
        return result;
    }
    ButtonClientData* d = S_ButtonData(button);
    FieldDescRec* f = d ? d->field : nullptr;
    bool bound = f && f->store && f->variable;
    switch (event) {
    case PK_EV_LOAD: {
        if (!bound) return 1;
        // The notify data tells which copy of the record to use; S_CompareAndStore, for instance,
        // passes the address of a selector holding IR_WORKING.
        DynArray* list = PK_CopyList(IR_SelectForWidget(f->store, button), RES_GetNfyData(button));
        if (list) S_CheckLoad(button, f, list);
        return 1;
    }
    case PK_EV_STORE: {
        if (!bound) return 1;
        IR* ir = IR_SelectForWidget(f->store, button);
        DynArray* list = PK_CopyList(ir, RES_GetNfyData(button));
        if (!list) return 1;
        std::string value = ITBUT_CheckValue(button, f);
        IRVariable* v = IR_FindVariable(IR_FindSection(list, f->section), f->variable);
        // An existing variable is changed in place, which keeps its line and its position in the
        // section. A new one is added to the working copy, under the empty section name when the
        // field has no section.
        if (v) IR_SetValue(v, value.c_str());
        else IR_AddVariable(ir, f->section ? f->section : "", IR_VARIABLE_LINE, f->variable, value.c_str(),
                            IR_MODE_ORDINARY, IR_WORKING);
        return 1;
    }
    case PK_EV_CLEAR:
        BUT_SetOff(button);
        return 1;
    case PK_EV_COMPARE:
        if (bound && ITBUT_CheckDiffers(button, f))
            if (IR* ir = IR_SelectForWidget(f->store, button)) ir->changed = 1;
        return 1;
    case PK_EV_RELOAD: {
        WindowClientData* w = PK_WindowData(button);
        if (!bound || !w || !w->ini) return 1;
        IRVariable* v = IR_FindVariable(IR_FindSection(w->ini->working, f->section), f->variable);
        std::string value;
        // Only a variable still marked as read from the file can be reloaded, and only if the file
        // value can be read; otherwise the button and the record stay as they are.
        if (!v || !v->fromFile || !PK_ReadFileValue(button, f, value)) return 1;
        IR_SetValue(v, value.c_str());
        S_CheckLoad(button, f, w->ini->working);
        RES_Notify(button, PK_EV_COMPARE);
        // Clearing the mark makes a second reload return at the test above. It also makes the save
        // writer format this line anew, since S_Unchanged accepts only variables that carry the
        // mark.
        v->fromFile = 0;
        return 1;
    }
    default:
        return BUT_DefNfy(button, event);
    }
}

// ---- Initialisation --------------------------------------------------------------------------

void ITBUT_InitPushButton(void* button) {
    DynArray* tokens = S_Split(button);
    if (!tokens) return;
    ActionDescRec* a = GENOI_ParseActionName(tokens);
    PK_DisposeTokens(tokens);
    if (!a) return;
    const char* name = RES_GetName(button);
    if (a->action == 100) {
        S_NewData(button)->action = a;
        S_ButtonData(button)->linked = PK_FindLinkedPanel(button, a->argument);
        if (!S_ButtonData(button)->linked)
            PK_Log("ITBUT", "Linked panel %s of button %s does not exist or \n\t the button is not in a panel",
                   a->argument, name);
        RES_SetNfy(button, ITBUT_PanLinkNfy);
    } else if (a->action == 101) {
        S_NewData(button)->action = a;
        if (IR_IsBlank(a->argument)) PK_Log("ITBUT", "Linked window of button %s NULL or spaces", name);
        else if (!GENOI_ResourceExists(a->argument, "WinOne"))
            PK_Log("ITBUT", "Linked window %s.%s of button %s does not exist", a->argument, "WinOne", name);
        RES_SetNfy(button, ITBUT_WinLinkNfy);
    } else if (a->action >= 102 && a->action <= 122) {
        S_NewData(button)->action = a;
        RES_SetNfy(button, ITBUT_ActionNfy);
    } else {
        PK_Log("ITBUT", " Button %s is neither linked to panel/window nor \n\t is it an action button", name);
        // No client record took the descriptor, so it has to be released here.
        GENOI_FreeActionDesc(&a);
    }
}

void ITBUT_InitCheckButton(void* button) {
    DynArray* tokens = S_Split(button);
    if (!tokens) return;
    FieldDescRec* f = GENOI_ParseFieldName(tokens, button);
    PK_DisposeTokens(tokens);
    if (!f || (f->type != GENOI_TYPE_YN && f->type != GENOI_TYPE_OZ))
        PK_Log("ITBUT", "Field type of %s wrong", RES_GetName(button));
    // The record is attached even when parsing gave no field; ITBUT_CheckNfy then sees the button
    // as unbound and ignores load, store and reload.
    S_NewData(button)->field = f;
    RES_SetNfy(button, ITBUT_CheckNfy);
}

// The link kind picks the handler, and a radio button with neither kind of link gets the plain
// one. A missing panel or window is logged but does not stop the setup, so the button still works
// as a radio button.
void ITBUT_InitRadioButton(void* button) {
    const char* name = RES_GetName(button);
    DynArray* tokens = S_Split(button);
    if (!tokens) return;
    LinkDescRec* l = GENOI_ParseLinkName(tokens);
    PK_DisposeTokens(tokens);
    if (!l) {
        PK_Log("ITBUT", "Possible error (more or less components) in name of radio button %s", name);
        return;
    }
    ButtonClientData* d = S_NewData(button);
    d->link = l;
    if (l->linkKind == GENOI_LINK_PANEL) {
        d->linked = PK_FindLinkedPanel(button, l->target);
        if (!d->linked)
            PK_Log("ITBUT", "Linked panel %s of button %s does not exist or \n\t the button is not in a panel",
                   l->target, name);
        RES_SetNfy(button, ITBUT_RadioPanLinkNfy);
    } else if (l->linkKind == GENOI_LINK_WINDOW) {
        RES_SetNfy(button, ITBUT_RadioWinLinkNfy);
        if (IR_IsBlank(l->target)) PK_Log("ITBUT", "Linked window of button %s NULL or spaces", name);
        else if (!GENOI_ResourceExists(l->target, "WinOne"))
            PK_Log("ITBUT", "Linked window %s.%s of button %s not found", l->target, "WinOne", name);
    } else {
        RES_SetNfy(button, ITBUT_RadioNfy);
    }
}

}  // namespace

int ITBUT_DefNfy(void* button, int event) {
    if (event != PK_EV_INIT) return BUT_DefNfy(button, event);
    // Existing client data means the button was set up before. Returning here keeps a repeated
    // PK_EV_INIT from attaching a second record over the first.
    if (RES_GetClient(button)) return 1;
    switch (BUT_GetKind(button)) {
    case BUT_KIND_PUSH: ITBUT_InitPushButton(button); break;
    case BUT_KIND_CHECK: ITBUT_InitCheckButton(button); break;
    case BUT_KIND_RADIO: ITBUT_InitRadioButton(button); break;
    default: break;
    }
    return 1;
}

// Any press ends the modal loop. ACTBUT_OK, compared without regard to case, passes the collected
// list as the result; other buttons pass 0. An empty list is disposed and also becomes 0, so the
// receiver sees either null or at least one value.
int ITBUT_DialogNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return result;
    void* window = VOBJ_GetWindow(button);
    DynArray* values = nullptr;
    if (strcasecmp(RES_GetName(button), "ACTBUT_OK") == 0) {
        values = GENOI_CollectValues(window);
        if (values && values->count == 0) {
            ARR_Dispose(values);
            values = nullptr;
        }
    }
    WIN_EndModal(window, reinterpret_cast<intptr_t>(values));
    return result;
}
