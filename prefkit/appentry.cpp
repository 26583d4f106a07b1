// Application entry actions: new, copy, edit, attach to and remove from the desktop list, on the
// settings record of the button's window.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kit/kiterr.h"
#include "platform/kit/kitevt.h"
#include "prefkit/internal.h"
#include "prefkit/prefkit.h"
#include "platform/os/utf8.h"

namespace {

const char* const kChain[] = {"%s_SERVER", "%s_CONNECTION", "%s_PROTOCOL"};
const char* const kLinks[] = {"RLXSession", "CommunicationSession", "INISection"};

std::string Format(const char* format, const std::string& name) {
    char buffer[300];
    std::snprintf(buffer, sizeof buffer, format, name.c_str());
    return buffer;
}

IR* RecordOf(void* button) {
    WindowClientData* w = PK_WindowData(button);
    return w ? w->ini : nullptr;
}

// The list box named by the button name's third part (an index into the button's container).
void* ListOf(void* button) {
    DynArray* tokens = GENOI_SplitName(nullptr, RES_GetName(button), '|');
    int index = tokens && tokens->count > 2 ? std::atoi(static_cast<const char*>(tokens->items[2])) : -1;
    PK_DisposeTokens(tokens);
    void* container = RES_GetParent(button);
    void* lbox = container && index >= 0 ? RES_GetChild(container, index) : nullptr;
    return lbox && CLASS_IsSubclass(RES_GetClass(lbox), LBOX_Class()) ? lbox : nullptr;
}

// The first selected row (0 when none) and its application name.
int ChosenRow(void* lbox, std::string& name) {
    for (int r = 1; lbox && r <= LBOX_GetNRows(lbox); ++r) {
        if (!LBOX_IsSelected(lbox, r, 1)) continue;
        const char* text = LBOX_GetText(lbox, r, 1);
        name = text ? text : "";
        return r;
    }
    return 0;
}

// Asks for an application name not yet used; false when cancelled or blank.
bool AskNewName(IR* ir, std::string& name) {
    char answer[256] = "";
    std::string prompt = "Enter New Application Name:";
    while (true) {
        if (!GENOI_AskText(prompt.c_str(), answer, "HALCYON Setup", 0, 8) || IR_IsBlank(answer)) return false;
        if (!IR_FindSection(ir->working, answer)) break;
        prompt = std::string(answer) + " already exists. Enter Another Name: ";
    }
    name = answer;
    return true;
}

bool AddSection(IR* ir, const std::string& name) {
    IR_AppendSection(ir->working, IR_NewSection(name.c_str()));
    IR_AppendSection(ir->loaded, IR_NewSection(name.c_str()));
    return IR_AddVariable(ir, name.c_str(), IR_VARIABLE_LINE, "Type", "APP", IR_MODE_KEEP, IR_WORKING) != 0;
}

void SetLink(IR* ir, DynArray* copy, int selector, const std::string& section, const char* variable,
             const std::string& value) {
    IRVariable* v = IR_FindVariable(IR_FindSection(copy, section.c_str()), variable);
    if (!v) {
        IR_AddVariable(ir, section.c_str(), IR_VARIABLE_LINE, variable, "", IR_MODE_KEEP, selector);
        v = IR_FindVariable(IR_FindSection(copy, section.c_str()), variable);
    }
    if (v) IR_SetValue(v, value.c_str());
}

void CopyInto(IR* ir, DynArray* copy, int selector, const std::string& from, const std::string& to) {
    IR_CopySection(copy, IR_FindSection(copy, from.c_str()), to.c_str());
    for (const char* format : kChain)
        IR_CopySection(copy, IR_FindSection(copy, Format(format, from).c_str()), Format(format, to).c_str());
    std::string section = to;
    for (int i = 0; i < 3; ++i) {
        std::string next = Format(kChain[i], to);
        SetLink(ir, copy, selector, section, kLinks[i], next);
        section = next;
    }
}

}  // namespace

void ITBUT_NewApp(void* button) {
    void* lbox = ListOf(button);
    IR* ir = RecordOf(button);
    std::string name;
    if (!lbox || !ir || !AskNewName(ir, name)) return;
    if (AddSection(ir, name)) RES_Notify(lbox, 9999);
}

void ITBUT_PerformAddNewAppII(void* lbox) {
    int rows = LBOX_GetRowCount(lbox);
    if (rows < 1) return;
    LBOX_SetCurCell(lbox, rows, 1);
    const char* text = LBOX_GetText(lbox, rows, 1);
    std::string name = os::Utf8Cut(text ? text : "", 255);
    WindowClientData* w = PK_WindowData(lbox);
    IR* ir = w ? w->ini : nullptr;
    if (!ir) return;
    if (IR_FindSection(ir->working, name.c_str())) {
        ALRTW_Alert* alert = ALRTW_DefInfoAlrtW("Duplicate Name!");
        ALRTW_Process(alert, "Duplicate Name!");
        ALRTW_Release(alert);
        return;
    }
    if (AddSection(ir, name)) RES_Notify(lbox, 9999);
}

void ITBUT_CopyApp(void* button) {
    void* lbox = ListOf(button);
    IR* ir = RecordOf(button);
    std::string old, fresh;
    if (!lbox || !ir || !ChosenRow(lbox, old) || !AskNewName(ir, fresh)) return;
    // Every section of the chain is checked before anything is copied, so both copies of the
    // record always keep the same sections.
    if (!IR_FindSection(ir->working, old.c_str()) || !IR_FindSection(ir->loaded, old.c_str())) return;
    for (const char* format : kChain)
        if (!IR_FindSection(ir->working, Format(format, old).c_str()) ||
            !IR_FindSection(ir->loaded, Format(format, old).c_str()))
            return;
    CopyInto(ir, ir->working, IR_WORKING, old, fresh);
    CopyInto(ir, ir->loaded, IR_LOADED, old, fresh);
    RES_Notify(lbox, 9999);
}

void ITBUT_AttachApp(void* button) {
    void* lbox = ListOf(button);
    IR* ir = RecordOf(button);
    std::string name;
    int row = ChosenRow(lbox, name);
    if (!ir || !row) return;
    IRSection* desktop = IR_FindSection(ir->working, "DESKTOP");
    if (!desktop) {
        IR_AppendSection(ir->working, IR_NewSection("DESKTOP"));
        IR_AppendSection(ir->loaded, IR_NewSection("DESKTOP"));
        desktop = IR_FindSection(ir->working, "DESKTOP");
    }
    IRVariable* apps = IR_FindVariable(desktop, "Applications");
    if (!apps) {
        IR_AddVariable(ir, "DESKTOP", IR_VARIABLE_LINE, "Applications", name.c_str(), IR_MODE_ORDINARY, IR_WORKING);
    } else if (!GENOI_ListContains(apps->value, name.c_str(), ";")) {
        std::string value = apps->value;
        if (!value.empty()) value += ";";
        IR_SetValue(apps, (value + name).c_str());
    }
    PK_MarkRowChanged(lbox, row);
    ir->changed = 1;
    RES_Notify(lbox, 9999);
}

void ITBUT_RemoveApp(void* button) {
    void* lbox = ListOf(button);
    IR* ir = RecordOf(button);
    std::string name;
    int row = ChosenRow(lbox, name);
    if (!ir || !row) return;
    IRVariable* apps = IR_FindVariable(IR_FindSection(ir->working, "DESKTOP"), "Applications");
    if (apps) {
        char* list = STR_Dup(apps->value, -1);
        GENOI_RemoveListItem(&list, name.c_str());
        IR_SetValue(apps, list);
        PTR_Dispose(list);
    }
    PK_MarkRowChanged(lbox, row);
    ir->changed = 1;
    RES_Notify(lbox, 9999);
}

namespace {

// The chosen item of a settings choice box (its value and linked panel); null when none.
ChoiceEntry* S_ChosenEntry(void* box) {
    auto* d = box ? static_cast<ChoiceBoxClientData*>(RES_GetClient(box)) : nullptr;
    int sel = box ? CBOX_GetSelIndex(box) : -1;
    if (!d || !d->entries || sel < 0 || sel >= d->entries->count) return nullptr;
    return static_cast<ChoiceEntry*>(d->entries->items[sel]);
}

// The last section of an application's chain in one copy: the application, its RLXSession, that
// section's CommunicationSession, and that one's INISection. Null at any missing link.
IRSection* S_ChainEnd(DynArray* copy, const std::string& application) {
    std::string section = application;
    for (const char* link : {"RLXSession", "CommunicationSession", "INISection"}) {
        IRVariable* v = IR_FindVariable(IR_FindSection(copy, section.c_str()), link);
        if (!v || IR_IsBlank(v->value)) return nullptr;
        section = v->value;
    }
    return IR_FindSection(copy, section.c_str());
}

// The sign-on panels chosen in the details window (the panel linked to the chosen protocol) go
// into the protocol section of one copy, when that section has a protocol and the variable.
void S_CopyBackSignonPanels(void* details, DynArray* copy, const std::string& application) {
    IRSection* protocol = S_ChainEnd(copy, application);
    IRVariable* pipe = IR_FindVariable(protocol, "PIPE_PROTOCOL");
    if (!pipe || IR_IsBlank(pipe->value)) return;
    ChoiceEntry* chosen = S_ChosenEntry(PANEL_FindObject(details, "INI|PIPE_PROTOCOL|S|CON"));
    if (!chosen || !chosen->linked) return;
    ChoiceEntry* panels = S_ChosenEntry(PANEL_FindObject(chosen->linked, "INI|SignonPanels|S"));
    if (!panels || !panels->link || !panels->link->value || !*panels->link->value) return;
    if (IRVariable* target = IR_FindVariable(protocol, "SignonPanels")) IR_SetValue(target, panels->link->value);
}

}  // namespace

void ITBUT_EditApp(void* button) {
    void* lbox = ListOf(button);
    IR* ir = RecordOf(button);
    std::string name;
    if (!lbox || !ir || !ChosenRow(lbox, name) || IR_IsBlank(name.c_str())) return;
    if (void* details = InitWinTwo(VOBJ_GetWindow(button), name.c_str())) {
        ShowWinTwo(details);
        // A run ended by closing the window leaves nothing to read; otherwise the window goes here.
        if (PK_DetailsWindowOpen(details)) {
            S_CopyBackSignonPanels(details, ir->working, name);
            S_CopyBackSignonPanels(details, ir->loaded, name);
            WIN_Close(details);
        }
    }
    IRVariable* desc = IR_FindVariable(IR_FindSection(ir->working, name.c_str()), "Name");
    if (void* ted = GENOI_FindChild(VOBJ_GetWindow(lbox), "OTHER|DescTED|S")) TED_SetText(ted, desc ? desc->value : " ");
}
