// The program's widget procedures: values read on create and written on the save event 1002,
// button presses routed by name, panel switches, combo-box looks and the window data's release.
#include <cstdlib>
#include <string>
#include <vector>

#include "formsmith/program/fsprogram.h"
#include "platform/kit/kit.h"
#include "platform/kit/kiterr.h"
#include "platform/kit/kitext.h"

namespace {

// The save event travels down from a window: the window and panel procedures pass it on to their
// contents, and the text, combo-box and button procedures answer it with 1 after storing what they
// hold, without calling the default.
constexpr int kSave = 1002;

// One pairing serves two uses: S_Default falls back on it for an event, and FS_RestoreKitProcs
// puts it back into the class.
struct KitDefaults {
    CLASS_Rec* cls;
    NfyProc kit;
};

// The kit's own default procedures of the classes whose defaults the program replaces (a label
// and a spin field keep the kit's, so they are put back only).
const std::vector<KitDefaults>& S_KitDefaults() {
    // Built on the first call and kept, so the "SpinField" lookup happens once; both users skip an
    // entry with a null class or procedure. S_Default takes the first entry that matches, so a
    // derived class must stand ahead of its base.
    static const std::vector<KitDefaults> defaults = {
        {LBOX_Class(), LBOX_DefNfy}, {PANEL_Class(), PANEL_DefNfy}, {CLASS_Find("SpinField"), SPIN_DefNfy},
        {LABEL_Class(), LABEL_DefNfy}, {BUT_ClassB(), BUT_DefNfy}, {CBUT_Class(), BUT_DefNfy},
        {RBUT_Class(), BUT_DefNfy}, {TED_Class(), TED_DefNfy}, {CBOX_Class(), CBOX_DefNfy},
        {WIN_Class(), WIN_DefNfy}};
    return defaults;
}

// Calls the kit's procedure directly rather than the class's current default, which after
// FS_InstallProcs is the program's own procedure and would lead straight back here.
int S_Default(void* object, int event) {
    CLASS_Rec* cls = RES_GetClass(object);
    for (const KitDefaults& d : S_KitDefaults())
        if (d.cls && d.kit && CLASS_IsSubclass(cls, d.cls)) return d.kit(object, event);
    return RES_DefNfy(object, event);
}

bool S_TwoState(void* button) { return BUT_GetKind(button) != BUT_KIND_PUSH; }

int S_TextProc(void* ted, int event) {
    if (event == KEV_CREATE) {
        // The default goes first, so the stored text replaces what creation set; with nothing
        // stored the created text stays.
        int result = S_Default(ted, event);
        std::string value;
        if (FS_LoadWidgetValue(ted, &value)) TED_SetText(ted, value.c_str());
        return result;
    }
    if (event == kSave) {
        FS_SaveWidgetValue(ted, TED_GetText(ted));
        return 1;
    }
    return S_Default(ted, event);
}

// A drop-down list (kinds 3 to 5) gets the box's colours, font and fill pattern.
void S_ComboListLook(void* cbox) {
    int kind = CBOX_GetKind(cbox);
    // Other kinds leave the list null, and the look is then not applied.
    void* list = kind >= 3 && kind <= 5 ? CBOX_GetList(cbox) : nullptr;
    if (!list) return;
    LBOX_CellAttr attr{VOBJ_GetFgColor(cbox), VOBJ_GetBgColor(cbox), VOBJ_GetFont(cbox), VOBJ_GetPattern(cbox)};
    LBOX_AddCellAttr(list, 0, 0, 0, 0, LBOX_ATTR_FG | LBOX_ATTR_BG | LBOX_ATTR_FONT | LBOX_ATTR_PATTERN, &attr);
    VOBJ_SetPattern(list, VOBJ_GetPattern(cbox));
}

// The box's text part takes the box's colours, fill pattern and font.
void S_ComboTextLook(void* cbox) {
    void* field = CBOX_GetField(cbox);
    if (!field) return;
    VOBJ_SetFgColor(field, VOBJ_GetFgColor(cbox));
    VOBJ_SetBgColor(field, VOBJ_GetBgColor(cbox));
    VOBJ_SetPattern(field, VOBJ_GetPattern(cbox));
    VOBJ_SetFont(field, VOBJ_GetFont(cbox));
}

int S_ComboProc(void* cbox, int event) {
    if (event == 152) {
        S_ComboTextLook(cbox);
        return 1;
    }
    if (event == KEV_CREATE) {
        int result = S_Default(cbox, event);
        S_ComboListLook(cbox);
        std::string value;
        // Item id 2 stands for "Y" and id 1 for any other stored value, the same pairing the save
        // branch writes.
        if (FS_LoadWidgetValue(cbox, &value)) CBOX_GoToId(cbox, value == "Y" ? 2 : 1);
        // Saving needs a selection to write "Y", so the current item is selected even when nothing
        // was stored.
        if (CBOX_IsValid(cbox)) CBOX_SelectCur(cbox);
        return result;
    }
    if (event == kSave) {
        FS_SaveWidgetValue(cbox, CBOX_HasSel(cbox) && CBOX_GetCurId(cbox) == 2 ? "Y" : "N");
        return 1;
    }
    return S_Default(cbox, event);
}

// RC_UseIni switches between the two objects its data names (attributes "first" and "second").
void S_SwitchUseIni(void* button) {
    void* window = VOBJ_GetWindow(button);
    void* first = FS_FindInside(window, RES_GetAttr(button, "first"));
    void* second = FS_FindInside(window, RES_GetAttr(button, "second"));
    // Both objects must be found; with one missing neither is touched, so the window never ends up
    // with both hidden.
    if (!first || !second) return;
    if (BUT_IsOn(button)) {
        VOBJ_Hide(second);
        VOBJ_Show(first);
    } else {
        VOBJ_Hide(first);
        VOBJ_Show(second);
    }
}

int S_ButtonProc(void* button, int event) {
    if (event == KEV_CREATE) {
        int result = S_Default(button, event);
        std::string value;
        if (FS_LoadWidgetValue(button, &value)) BUT_SetChecked(button, value == "Y");
        const char* rest = RES_GetName(button);
        std::string prefix;
        // Moves rest behind the prefix: "FORMSMITH_TableRBut" gives prefix "FORMSMITH" and rest
        // "TableRBut". Without a prefix, rest stays the whole name.
        bool hasPrefix = FS_SplitName(&rest, &prefix);
        // A page button of the frame whose value word is 0 shows its page at creation.
        if (hasPrefix && prefix == "FORMSMITH" && S_TwoState(button) && std::atoi(RES_GetAttr(button, "value")) == 0) {
            // Sends the same event as a press, handled by the 150 branch below, before the button
            // is marked on.
            RES_Notify(button, 150);
            BUT_SetOn(button);
        }
        // Comes after the stored value was applied, so this button starts on whatever was saved.
        if (std::string(rest) == "TableRBut") BUT_SetOn(button);
        return result;
    }
    if (event == 150) {
        int result = 1;
        // The default sees a press only when no routine took it by name; a routed press returns 1.
        if (!FS_DispatchButton(button)) result = S_Default(button, event);
        if (std::string(RES_GetName(button)) == "RC_UseIni") S_SwitchUseIni(button);
        return result;
    }
    if (event == kSave) {
        // A push button has no state to keep, so it stores nothing but still answers the event.
        if (S_TwoState(button)) FS_SaveWidgetValue(button, BUT_IsOn(button) ? "Y" : "N");
        return 1;
    }
    return S_Default(button, event);
}

int S_PanelProc(void* panel, int event) {
    if (event == kSave) {
        PANEL_PropagateNfy(panel, kSave);
        return 1;
    }
    return S_Default(panel, event);
}

int S_WindowProc(void* window, int event) {
    switch (event) {
        case 171:
            // The data block is freed before the default procedure handles the event.
            FS_ReleaseWindowData(window);
            return S_Default(window, event);
        case 194: {
            auto* choice = static_cast<MENU_Choice*>(RES_GetNfyData(window));
            // Without choice data nothing is routed, yet the event still counts as handled.
            if (choice) FS_MenuChoice(window, choice->id);
            return 1;
        }
        case kSave:
            PANEL_PropagateNfy(window, kSave);
            return 1;
        default:
            return S_Default(window, event);
    }
}

struct Installed {
    CLASS_Rec* cls;
    NfyProc program;
};

// The three button classes share one procedure, which tells them apart by BUT_GetKind. Label and
// spin field are absent because the program does not replace their defaults.
std::vector<Installed> S_Table() {
    return {{LBOX_Class(), FS_FileListProc}, {PANEL_Class(), S_PanelProc}, {TED_Class(), S_TextProc},
            {CBOX_Class(), S_ComboProc},     {BUT_ClassB(), S_ButtonProc}, {CBUT_Class(), S_ButtonProc},
            {RBUT_Class(), S_ButtonProc},    {WIN_Class(), S_WindowProc}};
}

}  // namespace

void FS_InstallProcs() {
    for (const Installed& i : S_Table()) CLASS_SetDefNfy(i.cls, i.program);
}

void FS_RestoreKitProcs() {
    // Walks the kit's table, not S_Table, so label and spin field are reset too.
    for (const KitDefaults& d : S_KitDefaults())
        if (d.cls && d.kit) CLASS_SetDefNfy(d.cls, d.kit);
}

void FS_ReleaseWindowData(void* window) {
    TryFrame frame("FSmithNfy");
    try {
        auto* data = static_cast<FsWindowData*>(RES_GetClient(window));
        // Cleared before the delete, so a repeated call finds null and deletes nothing.
        RES_SetClient(window, nullptr);
        delete data;
    } catch (os::NonLocalJump& jump) {
        // A jump meant for another frame is passed on untouched. For this one, whatever the window
        // still holds is freed: the block if it was not yet detached, otherwise null, so it is not
        // deleted twice. The error then goes on to the caller.
        if (!ERR_Catched(&frame, jump)) throw;
        delete static_cast<FsWindowData*>(RES_GetClient(window));
        RES_SetClient(window, nullptr);
        ERR_Propagate();
    }
}
