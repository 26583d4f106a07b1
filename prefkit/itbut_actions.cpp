// The named actions of push buttons in settings windows: OK, CANCEL, REVERT, MAINDONE, SECURE,
// SECT, MBAR, HELP, CHOOSE and INTER here; the application-entry and password actions are handed
// to their own files.
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/kit/kiterr.h"
#include "platform/kit/kittest.h"
#include "platform/os/os.h"
#include "prefkit/internal.h"

namespace {

// Parts count from 0: in "A|B|C" index 2 skips two bars and gives "C", while index 3 gives null
// and leaves out untouched. An empty part is not null. The returned pointer lies inside out and
// holds only while out is unchanged.
const char* S_NamePart(void* button, int index, std::string& out) {
    std::string name = RES_GetName(button);
    size_t at = 0;
    for (int i = 0; i < index; ++i) {
        at = name.find('|', at);
        if (at == std::string::npos) return nullptr;
        ++at;
    }
    size_t end = name.find('|', at);
    out = name.substr(at, end == std::string::npos ? std::string::npos : end - at);
    return out.c_str();
}

// Takes the text before the first dot of the full resource name, so "MOD.Win" gives "MOD"; a name
// without a dot is returned whole.
std::string S_WindowModule(void* window) {
    char full[300] = "";
    RES_GetFullName(window, full, sizeof full);
    std::string f = full;
    return f.substr(0, f.find('.'));
}

// A modal window is only ended here, because the code that ran it closes it after WIN_RunModal
// returns, as S_OpenLinkedWindow does. Other windows are closed directly.
void S_EndOrClose(void* window) {
    if (WIN_IsModal(window)) WIN_EndModal(window, 0);
    else WIN_Close(window);
}

// Makes the working values the new loaded state by replacing the loaded copy with a fresh copy of
// the working list, so a later CANCEL loads these values. The changed flag is cleared last, after
// the widgets have been loaded again.
void S_Commit(void* window, IR* ir) {
    if (!ir) return;
    IR_FreeSectionList(ir->loaded);
    ir->loaded = IR_CopySectionList(ir->working);
    GENOI_SendLoad(window, IR_WORKING);
    ir->changed = 0;
}

// Compare and store into the working copy: every notebook page of the window, or the window's
// own widgets when it has no notebook.
void S_CompareAndStore(void* window) {
    int selector = IR_WORKING;
    bool pages = false;
    for (int i = 0; i < RES_GetChildCount(window); ++i)
        pages = pages || CLASS_IsSubclass(RES_GetClass(RES_GetChild(window, i)), NBOOK_Class());
    if (pages) {
        // Compare has to come before store: it tests the widgets against the working copy, and
        // once they are stored there, no difference is left to set the changed flag.
        NotifyPagesInWindow(window, &selector, PK_EV_COMPARE);
        NotifyPagesInWindow(window, &selector, PK_EV_STORE);
    } else {
        RES_NotifyData(window, PK_EV_COMPARE, &selector);
        RES_NotifyData(window, PK_EV_STORE, &selector);
    }
}

// Returns the first match along the directories in VE_VEVO, or an empty text when it is unset or
// nothing matches. Empty entries are skipped: "/a::/b" tries /a and then /b.
std::string S_FindAlongVevo(const std::string& file) {
    const char* vevo = std::getenv("VE_VEVO");
    std::string dirs = vevo ? vevo : "";
    size_t at = 0;
    while (at <= dirs.size() && !dirs.empty()) {
        size_t end = dirs.find_first_of(":;", at);
        std::string dir = dirs.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!dir.empty() && os::FileExists(os::JoinPath(dir, file))) return os::JoinPath(dir, file);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return "";
}

void S_Help(void* button, void* window) {
    std::string part;
    std::string base = S_NamePart(button, 2, part) ? part : S_WindowModule(window);
    WindowClientData* m = PK_MainData(button);
    std::string file;
    // With qdFlag set, the QD variant is searched through all directories first, and the plain
    // help file is the fallback. If neither exists, the action ends silently.
    if (m && m->qdFlag) file = S_FindAlongVevo(base + "QD.HLP");
    if (file.empty()) file = S_FindAlongVevo(base + ".HLP");
    if (file.empty()) return;
    kit::JournalLine("help \"" + file + "\" 3");
}

void S_Choose(void* button) {
    std::string part;
    void* container = RES_GetParent(button);
    // The third name part is the child index of the text field within the button's own container.
    void* target = S_NamePart(button, 2, part) ? RES_GetChild(container, std::atoi(part.c_str())) : nullptr;
    if (!target) {
        GENOI_ShowInfo(VOBJ_GetWindow(button), "This PushButton does not follow Naming Standards");
        return;
    }
    char* chosen = FSELW_ChooseFile("Choose a New File ... ", "", nullptr);
    if (!chosen) return;
    std::string name = chosen;
    STR_Dispose(chosen);
    // Only the file name is kept, so "/x/y.txt" becomes "y.txt".
    name = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
    auto* data = static_cast<TEdClientData*>(RES_GetClient(target));
    FieldDescRec* f = data ? data->field : nullptr;
    TED_SetText(target, f && f->quoted ? ("\"" + name + "\"").c_str() : name.c_str());
    if (!f || !f->store) return;
    IR* ir = IR_SelectForWidget(f->store, target);
    if (!ir) return;
    ITED_PutTEdIntoIR(target, ir->working, IR_MODE_ORDINARY);
    // The value has just been put into the working copy directly, so the change is recorded here
    // and does not wait for a compare.
    ir->changed = 1;
}

void S_Sect(void* button) {
    std::string module;
    if (!S_NamePart(button, 2, module)) return;
    // A module whose name ends in PRO, in any case, needs the profile loaded first; a nonzero
    // result from loading stops the action before the dialog opens.
    if (module.size() >= 3 && strcasecmp(module.c_str() + module.size() - 3, "PRO") == 0 &&
        GENOI_LoadProfile(VOBJ_GetWindow(button)) != 0)
        return;
    DynArray* values = GENOI_RunDialog(module.c_str(), "SectWin", PK_WindowData(button));
    if (!values) return;
    // The chosen section is copied out before the list and its texts are disposed.
    std::string section = values->count > 0 ? static_cast<const char*>(values->items[0]) : "";
    PK_DisposeTokens(values);
    if (IR_IsBlank(section.c_str())) return;
    const char* label = BUT_GetText(button);
    std::string title = std::string(label ? label : "") + ": " + section;
    GENOI_RunSubWindow(PK_WindowData(button), module.c_str(), section.c_str(), title.data());
}

void S_Secure(void* button, void* window) {
    // The edits are put into the working copy first, so they are there before the profile is
    // loaded and the subwindow opens. Without a third name part the module is the window's own
    // name plus PRO.
    S_CompareAndStore(window);
    if (GENOI_LoadProfile(window) != 0) return;
    std::string part;
    std::string module = S_NamePart(button, 2, part) ? part : S_WindowModule(window) + "PRO";
    char title[] = "Security Window";
    GENOI_RunSubWindow(PK_WindowData(button), module.c_str(), nullptr, title);
}

void S_Inter(void* button, void* window) {
    WindowClientData* m = PK_MainData(button);
    void* inter = INTER_OpenWindow(window, m && m->qdFlag ? "INTERQD" : "INTERFACE");
    if (!inter) return;
    std::string part;
    if (S_NamePart(button, 2, part) && part.rfind("ASSIST", 0) == 0) {
        static char assist[] = "ASSIST1";
        // The notify data is set only for this one round of notifications and cleared again before
        // the window runs. The text is static, so it stays writable and valid throughout.
        static_cast<RES_Part*>(inter)->nfyData = assist;
        NotifySubObjects(inter, 9993);
        static_cast<RES_Part*>(inter)->nfyData = nullptr;
    }
    WIN_RunModal(inter);
    WIN_Close(inter);
    WindowClientData* w = PK_WindowData(window);
    // The window is rebuilt from its record after the modal window has closed; check buttons
    // simply consume this event.
    RES_NotifyData(window, PK_EV_REBUILD, w ? w->ini : nullptr);
}

}  // namespace

void ITBUT_PerformAction(void* button) {
    auto* d = static_cast<ButtonClientData*>(RES_GetClient(button));
    if (!d || !d->action) return;
    // The window and its record are fetched before the switch, since several actions end or close
    // the window.
    void* window = VOBJ_GetWindow(button);
    WindowClientData* w = PK_WindowData(window);
    IR* ir = w ? w->ini : nullptr;
    std::string part;
    switch (d->action->action) {
    case 102:   // OK
        // A nonzero result leaves the window open with nothing stored, so the user can go on
        // editing.
        if (GENOI_CheckMandatory(window)) return;
        S_CompareAndStore(window);
        S_Commit(window, ir);
        S_EndOrClose(window);
        return;
    case 103:   // APPLY
        IMBAR_RunCommand(window, 13);
        return;
    case 104:   // CANCEL
        // The widgets go back to the loaded copy before the window ends, so edits not yet stored
        // are dropped.
        GENOI_SendLoad(window, IR_LOADED);
        S_EndOrClose(window);
        return;
    case 105:
        RevertWindowInformation(window);
        return;
    case 109:
        S_Sect(button);
        return;
    case 110:
        S_Secure(button, window);
        return;
    case 113: {   // MAINDONE
        WindowClientData* m = PK_MainData(button);
        // Storing and committing happen only when the main window has a profile record; without
        // one the window just closes. Command 13 is the same one that APPLY runs, and it comes
        // after the commit so that the records are up to date.
        if (m && m->profileIR) {
            if (GENOI_CheckMandatory(window)) return;
            S_CompareAndStore(window);
            S_Commit(window, ir);
            IMBAR_RunCommand(window, 13);
            IMBAR_RunCommand(window, 23);
        }
        WIN_Close(window);
        return;
    }
    case 114:
        return;
    case 115:
        S_Inter(button, window);
        return;
    case 116:
        // The third name part is the command number; a button without that part does nothing.
        if (S_NamePart(button, 2, part)) IMBAR_RunCommand(window, std::atoi(part.c_str()));
        return;
    case 117:
        S_Help(button, window);
        return;
    case 120:
        S_Choose(button);
        return;
    case 106:
        ITBUT_NewApp(button);
        return;
    case 107:
        GENOI_SetWaitCursor(1);
        ITBUT_EditApp(button);
        GENOI_SetWaitCursor(0);
        return;
    case 108:
        ITBUT_RemoveApp(button);
        return;
    case 118:
        ITBUT_AttachApp(button);
        return;
    case 119:
        ITBUT_CopyApp(button);
        return;
    case 111:
        ITBUT_ChangeFrontEndPassword(button);
        return;
    case 112:
        ITBUT_ChangeServerPassword(button);
        return;
    case 121:
        ITBUT_ChangeEmailPassword(button);
        return;
    case 122:
        ITBUT_ChangeDesktopPassword(button);
        return;
    default:
        // The name parser gives only the codes above; anything else is a damaged button record.
        ERR_Fatal("Button %s has no action %d", RES_GetName(button) ? RES_GetName(button) : "", d->action->action);
    }
}
