// Text editors bound to one variable by their resource name: showing, storing, comparing,
// the mandatory and keep checks and the re-read of a value from the settings file.
#include <cstring>
#include <string>
#include <strings.h>

#include "prefkit/internal.h"
#include "utilbox/prof.h"

namespace {

// Yields null for an editor without client data, which is the state before binding, after
// unbinding and when the resource name did not parse. Callers pass the result to S_HasVariable
// before they use it.
FieldDescRec* S_Field(void* ted) {
    auto* data = static_cast<TEdClientData*>(RES_GetClient(ted));
    return data ? data->field : nullptr;
}

bool S_HasVariable(const FieldDescRec* f) { return f && f->store && f->variable; }

// Strips spaces at both ends and keeps inner ones: for "  a b " the first non-space is at 2 and
// the last at 4, so three characters, "a b", remain.
std::string S_Trimmed(const char* text) {
    std::string t = text ? text : "";
    // Blank text goes back unchanged. In a string of spaces alone find_first_not_of gives npos,
    // and substr would throw.
    if (IR_IsBlank(t.c_str())) return t;
    size_t b = t.find_first_not_of(' ');
    return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

}  // namespace

int ITED_PlainNfy(void* ted, int event) { return TED_DefNfy(ted, event); }

void ITED_Bind(void* ted) {
    // Existing client data means the editor is already bound, so a repeated PK_EV_INIT neither
    // leaks nor replaces the descriptor.
    if (RES_GetClient(ted)) return;
    WindowClientData* w = PK_WindowData(ted);
    DynArray* tokens = GENOI_SplitName(w ? w->mainWindow : nullptr, RES_GetName(ted), '|');
    if (!tokens) {
        // A name that does not describe a field gets the plain handler, so later events bypass
        // ITED_DefNfy.
        RES_SetNfy(ted, ITED_PlainNfy);
        return;
    }
    FieldDescRec* field = GENOI_ParseFieldName(tokens, ted);
    PK_DisposeTokens(tokens);
    if (!field) {
        RES_SetNfy(ted, ITED_PlainNfy);
        return;
    }
    auto* data = static_cast<TEdClientData*>(PTR_New(sizeof(TEdClientData)));
    data->field = field;
    RES_SetClient(ted, data);
    // A wrong type is only logged; the binding made above stays in force.
    if (field->type != GENOI_TYPE_S && field->type != GENOI_TYPE_N)
        PK_Log("ITED", "Field type of %s wrong", RES_GetName(ted));
}

void ITED_Unbind(void* ted) {
    auto* data = static_cast<TEdClientData*>(RES_GetClient(ted));
    if (!data) return;
    // The descriptor goes first because the record being disposed of next holds the only pointer
    // used to reach it.
    GENOI_FreeFieldDesc(&data->field);
    PTR_Dispose(data);
    RES_SetClient(ted, nullptr);
}

void ITED_PutIRIntoTEd(void* ted, DynArray* sections) {
    FieldDescRec* f = S_Field(ted);
    if (!S_HasVariable(f)) return;
    IRVariable* v = IR_FindVariable(IR_FindSection(sections, f->section), f->variable);
    // A variable that is missing or empty falls through to the resource's own "text" attribute, or
    // to an empty editor without one.
    if (v && v->value[0]) {
        if (f->quoted) {
            char* q = nullptr;
            GENOI_QuoteValue(v->value, &q);
            TED_SetText(ted, q);
            PTR_Dispose(q);
        } else {
            TED_SetText(ted, v->value);
        }
        return;
    }
    const char* init = RES_GetAttr(ted, "text");
    TED_SetText(ted, init ? init : "");
}

void ITED_PutTEdIntoIR(void* ted, DynArray* sections, int writeMode) {
    FieldDescRec* f = S_Field(ted);
    if (!S_HasVariable(f)) return;
    const char* text = TED_GetText(ted);
    std::string value;
    bool none = false;
    if (f->quoted) {
        char* q = nullptr;
        GENOI_QuoteValue(text, &q);
        value = q ? q : "";
        PTR_Dispose(q);
        // Quoting leaves a pair of quotes around nothing, so emptiness is tested on the quoted
        // result.
        none = value == "\"\"";
    } else {
        value = S_Trimmed(text);
        // Tests the raw text, not the trimmed one: "" is stored as null, while three spaces are
        // stored as three spaces.
        none = !text || !text[0];
        // Emptying a PRO field also removes the variable from the main window's profile, not just
        // its value from the record.
        if (none && strcasecmp(f->store, "PRO") == 0) {
            WindowClientData* m = PK_MainData(ted);
            if (m && m->profile && f->section) ProfRemoveVar(m->profile, f->section, f->variable);
        }
    }
    IRVariable* v = IR_FindVariable(IR_FindSection(sections, f->section), f->variable);
    if (v) {
        IR_SetValue(v, none ? nullptr : value.c_str());
        // Only KEEP overrides the mode of an existing variable; an ordinary store leaves it as it
        // was.
        if (writeMode == IR_MODE_KEEP) v->writeMode = IR_MODE_KEEP;
        return;
    }
    // With no variable to update, a new one is added to the working sections of the record
    // selected by the store name.
    IR* ir = IR_SelectForWidget(f->store, ted);
    if (ir)
        IR_AddVariable(ir, f->section ? f->section : "", IR_VARIABLE_LINE, f->variable, none ? nullptr : value.c_str(),
                       writeMode, IR_WORKING);
}

int ITED_IsChanged(void* ted) {
    FieldDescRec* f = S_Field(ted);
    WindowClientData* w = PK_WindowData(ted);
    // An OTHER field (the status line, the profile id) is no setting: it is never stored, so
    // what it shows is no change either.
    if (!S_HasVariable(f) || strcasecmp(f->store, "OTHER") == 0 || !w || !w->ini) return 0;
    std::string text = f->quoted ? std::string(TED_GetText(ted)) : S_Trimmed(TED_GetText(ted));
    IRVariable* v = IR_FindVariable(IR_FindSection(w->ini->working, f->section), f->variable);
    if (v) return text != v->value ? 1 : 0;
    // Without a stored variable, only text that is not empty counts as a change.
    return text.empty() ? 0 : 1;
}

void ITED_CheckMandatory(void* ted, char** message) {
    FieldDescRec* f = S_Field(ted);
    if (!S_HasVariable(f) || !message) return;
    const char* text = TED_GetText(ted);
    // Spaces count as content in a quoted field but not in an unquoted one.
    bool filled = f->quoted ? text && text[0] : !IR_IsBlank(text);
    if (filled) return;
    if (f->qualifier == GENOI_QUAL_MAN) {
        // Builds on the text gathered from earlier editors, one "\n- " entry each. The old message
        // is copied here before it is disposed of below.
        std::string line = *message ? std::string(*message) + "\n- " : std::string("\n- ");
        line += std::string(RES_GetName(ted)) + " : Variable \"" + f->variable + "\" in Section \"[" +
                (f->section ? f->section : "") + "]\"";
        PTR_Dispose(*message);
        *message = STR_Dup(line.c_str(), -1);
    } else if (f->qualifier == GENOI_QUAL_CON) {
        // An empty field with this qualifier adds no message; it is written to the working
        // sections in KEEP mode instead.
        WindowClientData* w = PK_WindowData(ted);
        if (w && w->ini) ITED_PutTEdIntoIR(ted, w->ini->working, IR_MODE_KEEP);
    }
}

namespace {

void S_ReloadText(void* ted) {
    FieldDescRec* f = S_Field(ted);
    WindowClientData* w = PK_WindowData(ted);
    if (!S_HasVariable(f) || !w || !w->ini) return;
    IRVariable* v = IR_FindVariable(IR_FindSection(w->ini->working, f->section), f->variable);
    // Only a variable flagged with fromFile 1 is re-read; other editors keep their text.
    if (!v || v->fromFile != 1) return;
    std::string value;
    if (!PK_ReadFileValue(ted, f, value)) return;
    IR_SetValue(v, value.c_str());
    // Taken from the variable after it was set, so that the editor and the record agree before the
    // compare.
    TED_SetText(ted, v->value);
    RES_Notify(ted, PK_EV_COMPARE);
    // Clearing the flag makes a further reload do nothing until it is set again.
    v->fromFile = 0;
}

}  // namespace

int ITED_DefNfy(void* ted, int event) {
    FieldDescRec* f = S_Field(ted);
    switch (event) {
    case KEV_DESTROY:
        // The binding must be released before the default handler processes the destroy event, as
        // it is reached through the widget.
        ITED_Unbind(ted);
        return TED_DefNfy(ted, event);
    case KEV_MOUSE_DOWN:
        PK_ClearStatus(VOBJ_GetWindow(ted));
        return TED_DefNfy(ted, event);
    case PK_EV_LOAD: {
        if (!S_HasVariable(f)) return 1;
        // The event data selects which list of the record is copied; the main window passes a
        // pointer to IR_WORKING when it binds its notebook.
        DynArray* list = PK_CopyList(IR_SelectForWidget(f->store, ted), RES_GetNfyData(ted));
        if (list) ITED_PutIRIntoTEd(ted, list);
        return 1;
    }
    case PK_EV_STORE: {
        // OTHER fields can be loaded but are not written back.
        if (!S_HasVariable(f) || strcasecmp(f->store, "OTHER") == 0) return 1;
        DynArray* list = PK_CopyList(IR_SelectForWidget(f->store, ted), RES_GetNfyData(ted));
        if (list) ITED_PutTEdIntoIR(ted, list, IR_MODE_ORDINARY);
        return 1;
    }
    case PK_EV_INIT:
        ITED_Bind(ted);
        return 1;
    case PK_EV_REBUILD:
        return 1;
    case PK_EV_CLEAR:
        TED_SetText(ted, "");
        return 1;
    case PK_EV_COMPARE:
        // The flag is only ever raised here, so an unchanged editor cannot hide a change found by
        // another one. The window's close reads it after sending this event.
        if (S_HasVariable(f) && ITED_IsChanged(ted))
            if (IR* ir = IR_SelectForWidget(f->store, ted)) ir->changed = 1;
        return 1;
    case PK_EV_MANDATORY:
        ITED_CheckMandatory(ted, static_cast<char**>(RES_GetNfyData(ted)));
        return 1;
    case PK_EV_RELOAD:
        S_ReloadText(ted);
        return 1;
    default:
        return TED_DefNfy(ted, event);
    }
}
