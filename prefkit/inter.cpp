// The Interface window: settings sections shown as a row of linked list boxes (applications,
// the sessions they use, connections), re-pointing a row of an earlier list at a row chosen in a
// later one, the desktop list of applications, and the buttons beside each list.
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/kit/kiterr.h"
#include "platform/os/os.h"
#include "prefkit/internal.h"
#include "utilbox/prof.h"

// Drives a window whose list boxes show settings sections and point at one another. A box's name
// says which sections fill it and which variable of a section names its partner in a later list. A
// click sends 9995 to the containers before the list, where S_Repoint may change that variable,
// then 9997 to those after it, where S_SelectByName selects the partner. Edits go to the working
// copy; the loaded copy is what 9992 restores from. Arguments travel as the window's notification
// data, set just before an event and mostly cleared after it. This flag records that ADD or REMOVE
// changed the desktop list.
int DesktopListChanged = 0;

namespace {

// One row's data, allocated by S_Refill, kept as a pointer in the value of the row's cell in
// column 1 and freed by S_FreeRows.
struct InterfaceRow {
    VStr* section;
    const char* icon;   // "Init" or "Attach"
    const char* colour;
    // Set when the row's pointer variable was edited; S_Revert restores just the rows that have it
    // set.
    int changed;
};

// The parts of a list box's name: "value:key[:pointer][@]".
struct ListSpec {
    std::string spec;      // "value:key"
    std::string pointer;   // third part, empty when absent
    bool applications = false;
};

// Takes the name apart from the end: "A:B:C@" gives applications true, spec "A:B" and pointer "C".
// With fewer than two colons the whole name is the spec and the pointer stays empty, which the
// callers read as a list that points at nothing.
ListSpec S_Spec(void* lbox) {
    ListSpec s;
    std::string name = RES_GetName(lbox);
    if (!name.empty() && name.back() == '@') {
        s.applications = true;
        name.pop_back();
    }
    size_t a = name.find(':');
    size_t b = a == std::string::npos ? a : name.find(':', a + 1);
    s.spec = name.substr(0, b);
    // Without a further colon find returns npos, the length becomes huge and substr cuts it to the
    // end of the name.
    if (b != std::string::npos) s.pointer = name.substr(b + 1, name.find(':', b + 1) - b - 1);
    return s;
}

IR* S_Ini(void* o) {
    WindowClientData* w = PK_WindowData(o);
    return w ? w->ini : nullptr;
}

InterfaceRow* S_Row(void* lbox, int row) { return reinterpret_cast<InterfaceRow*>(LBOX_GetCellValue(lbox, row, 1)); }

// The cell value goes back to 0 after the row is freed, so a second call, such as on destroy after
// a clear, finds nothing to free again. The section string must go before the row that holds its
// pointer.
void S_FreeRows(void* lbox) {
    for (int r = 1; r <= LBOX_GetNRows(lbox); ++r)
        if (InterfaceRow* row = S_Row(lbox, r)) {
            VSTR_Dispose(row->section);
            PTR_Dispose(row);
            LBOX_SetCellValue(lbox, r, 1, 0);
        }
}

const char* S_DesktopList(IR* ir, DynArray* list) {
    IRVariable* v = IR_FindVariable(IR_FindSection(list, "DESKTOP"), "Applications");
    (void)ir;
    return v ? v->value : nullptr;
}

// Rebuilds the list from the working copy. The old rows are freed before the reset, while their
// pointers can still be read from the cells. Without settings data the list stays empty.
void S_Refill(void* lbox) {
    S_FreeRows(lbox);
    LBOX_Reset(lbox);
    IR* ir = S_Ini(lbox);
    if (!ir) return;
    ListSpec spec = S_Spec(lbox);
    DynArray* sections = IR_SelectSections(ir->working, spec.spec.data());
    const char* desktop = spec.applications ? S_DesktopList(ir, ir->working) : nullptr;
    int n = ARR_Count(sections);
    // The current cell is where the loop writes: it starts at row 1 and moves down after each
    // section.
    LBOX_SetCurCell(lbox, 1, 1);
    // The first section, then the last, then the one before the last, and so on.
    for (int i = 0; i < n; ++i) {
        // With n = 4 the items are taken in the order 0, 3, 2, 1.
        auto* s = static_cast<IRSection*>(sections->items[i == 0 ? 0 : n - i]);
        auto* row = static_cast<InterfaceRow*>(PTR_New(sizeof(InterfaceRow)));
        row->section = VSTR_NewFromStr(s->name);
        // The desktop list is null for a box without "@", so its rows get "Init".
        row->icon = desktop && GENOI_ListContains(desktop, s->name, ";") ? "Attach" : "Init";
        row->colour = "Black";
        LBOX_SetValue(lbox, reinterpret_cast<intptr_t>(row));
        LBOX_SetText(lbox, LBOX_GetCurRow(lbox), 1, s->name);
        LBOX_GoDown(lbox);
    }
    ARR_Dispose(sections);
}

// Rows count from 1, which leaves 0 free to mean that no row is selected.
int S_FirstSelected(void* lbox) {
    for (int r = 1; r <= LBOX_GetNRows(lbox); ++r)
        if (LBOX_IsSelected(lbox, r, 1)) return r;
    return 0;
}

void* S_Window(void* o) { return VOBJ_GetWindow(o); }

// Stores the bare pointer, not the text. A caller that passes a local string's buffer has to set
// the data back to null before that string goes away.
void S_SetData(void* window, void* data) { static_cast<RES_Part*>(window)->nfyData = data; }

// Answers 9995 in a list before the clicked one; the data is the section name clicked there. With
// a selected row and a pointer variable it asks whether that row should now point to the clicked
// section. Yes writes the variable to the working copy and keeps the row selected; no, or null
// data, only deselects the row.
void S_Repoint(void* lbox) {
    void* window = S_Window(lbox);
    int r = S_FirstSelected(lbox);
    ListSpec spec = S_Spec(lbox);
    auto* data = static_cast<const char*>(RES_GetNfyData(lbox));
    if (!r || spec.pointer.empty()) {
        S_SetData(window, nullptr);
        return;
    }
    InterfaceRow* row = S_Row(lbox, r);
    if (!data) {
        LBOX_SelectCell(lbox, r, 1, 0);
        LBOX_InvalCur(lbox);
        return;
    }
    // "Complete" is the mark this method leaves as window data once an update is made, so it is
    // not taken as a section to point to.
    if (strcasecmp(data, "Complete") == 0 || !row) return;
    std::string name = VSTR_GetStr(row->section);
    std::string text = "Do you want to update " + name + " to point to " + data + "? (Pressing 'No' will select " +
                       data + " but will not update " + name + ".)";
    ALRTW_Alert* alert = ALRTW_DefQuestionAlrtW(text.c_str());
    int answer = ALRTW_Process(alert, text.c_str());
    ALRTW_Release(alert);
    if (answer != ALRTW_YES) {
        LBOX_SelectCell(lbox, r, 1, 0);
        LBOX_InvalCur(lbox);
        S_SetData(window, nullptr);
        return;
    }
    IR* ir = S_Ini(lbox);
    IRVariable* v = IR_FindVariable(IR_FindSection(ir->working, name.c_str()), spec.pointer.c_str());
    // A section that lacks the pointer variable gets it added to the working copy.
    if (v) IR_SetValue(v, data);
    else IR_AddVariable(ir, name.c_str(), IR_VARIABLE_LINE, spec.pointer.c_str(), data, IR_MODE_ORDINARY, IR_WORKING);
    row->changed = 1;
    ir->changed = 1;
    // Static because the window still holds the pointer after this method returns.
    static char complete[] = "Complete";
    S_SetData(window, complete);
}

// Answers 9997 in a list after the clicked one: the row named by the data, compared without regard
// to case, is selected and the others are deselected. Null data counts as an empty name, so no
// named row matches.
void S_SelectByName(void* lbox) {
    auto* data = static_cast<const char*>(RES_GetNfyData(lbox));
    for (int r = 1; r <= LBOX_GetNRows(lbox); ++r) {
        InterfaceRow* row = S_Row(lbox, r);
        bool equal = row && strcasecmp(VSTR_GetStr(row->section), data ? data : "") == 0;
        // The anchor and the redraw work on the current cell, so it is moved to the row first.
        LBOX_SetCurCell(lbox, r, 1);
        LBOX_SelectCell(lbox, r, 1, equal ? 1 : 0);
        if (equal) LBOX_SetAnchor(lbox);
        LBOX_InvalCur(lbox);
    }
}

// Puts back what this list can change outside the pages: the pointer variables of changed rows
// and, for the applications list, the desktop list. Other edits in the working copy are left
// alone.
void S_Revert(void* lbox) {
    IR* ir = S_Ini(lbox);
    if (!ir) return;
    ListSpec spec = S_Spec(lbox);
    for (int r = 1; !spec.pointer.empty() && r <= LBOX_GetNRows(lbox); ++r) {
        InterfaceRow* row = S_Row(lbox, r);
        if (!row || !row->changed) continue;
        const char* name = VSTR_GetStr(row->section);
        IRVariable* w = IR_FindVariable(IR_FindSection(ir->working, name), spec.pointer.c_str());
        IRVariable* l = IR_FindVariable(IR_FindSection(ir->loaded, name), spec.pointer.c_str());
        // A variable the loaded copy lacks, such as one added by S_Repoint, is not removed but
        // gets an empty value.
        if (w) IR_SetValue(w, l ? l->value : "");
    }
    if (spec.applications && DesktopListChanged) {
        IRVariable* w = IR_FindVariable(IR_FindSection(ir->working, "DESKTOP"), "Applications");
        IRVariable* l = IR_FindVariable(IR_FindSection(ir->loaded, "DESKTOP"), "Applications");
        if (w) IR_SetValue(w, l ? l->value : "");
    }
}

// A click: the rows after the chosen one follow it; the description of the section is shown.
void S_Click(void* lbox, int noted) {
    void* window = S_Window(lbox);
    int r = S_FirstSelected(lbox);
    // Comes before the test below because the second click of a double click falls on a row
    // already selected, which would return early. The EDIT button answers 9998 by opening the
    // section.
    if (EVT_IsDoubleClick()) RES_Notify(RES_GetParent(lbox), 9998);
    // A click on the row that was selected before changes nothing, so the earlier lists are not
    // asked again.
    if (!r || r == noted) return;
    InterfaceRow* row = S_Row(lbox, r);
    if (!row) return;
    std::string section = VSTR_GetStr(row->section);
    S_SetData(window, section.data());
    // The position in the window is that of the list's container, since the window's children are
    // containers and the lists lie inside them.
    INTER_NotifyPreceding(window, 9995, RES_GetParent(lbox));
    S_SetData(window, nullptr);
    // The rows it points to are selected in the following lists.
    ListSpec spec = S_Spec(lbox);
    IR* ir = S_Ini(lbox);
    if (!spec.pointer.empty() && ir) {
        IRVariable* v = IR_FindVariable(IR_FindSection(ir->working, section.c_str()), spec.pointer.c_str());
        // An unset pointer gives an empty target, which deselects the named rows in the following
        // lists instead of leaving an old choice there.
        std::string target = v ? v->value : "";
        S_SetData(window, target.data());
        INTER_NotifyFollowing(window, 9997, RES_GetParent(lbox));
        S_SetData(window, nullptr);
    }
    if (void* desc = PANEL_FindObject(window, "OTHER|DescTED|S")) {
        IRVariable* n = ir ? IR_FindVariable(IR_FindSection(ir->working, section.c_str()), "Name") : nullptr;
        TED_SetText(desc, n ? n->value : " ");
    }
}

// The list box a button works on: the container's sub-object whose index the name's second part gives.
void* S_ButtonList(void* button) {
    std::string name = RES_GetName(button);
    size_t bar = name.find('|');
    if (bar == std::string::npos) return nullptr;
    // The button "EDIT|0" works on child 0 of its container; atoi stops at the first character
    // that is not a digit.
    return RES_GetChild(RES_GetParent(button), std::atoi(name.c_str() + bar + 1));
}

// Gives an empty name when there is no list, no selected row or no row data, so callers need just
// one test.
std::string S_SelectedName(void* lbox) {
    int r = lbox ? S_FirstSelected(lbox) : 0;
    InterfaceRow* row = r ? S_Row(lbox, r) : nullptr;
    return row ? VSTR_GetStr(row->section) : "";
}

// Adds the name at the end of the ";" list unless it is there: "A;B" and C give "A;B;C". A missing
// variable is created with the name alone.
void S_DesktopAdd(IR* ir, const std::string& name) {
    IRVariable* v = IR_FindVariable(IR_FindSection(ir->working, "DESKTOP"), "Applications");
    if (!v) {
        IR_AddVariable(ir, "DESKTOP", IR_VARIABLE_LINE, "Applications", name.c_str(), IR_MODE_ORDINARY, IR_WORKING);
    } else if (!GENOI_ListContains(v->value, name.c_str(), ";")) {
        std::string joined = std::string(v->value) + ";" + name;
        IR_SetValue(v, joined.c_str());
    }
}

void S_DesktopRemove(IR* ir, const std::string& name) {
    IRVariable* v = IR_FindVariable(IR_FindSection(ir->working, "DESKTOP"), "Applications");
    if (!v) return;
    // The removal takes the address of the list pointer, so it gets a duplicate of its own rather
    // than the variable's value; the duplicate is freed once the result is stored.
    char* list = STR_Dup(v->value, -1);
    GENOI_RemoveListItem(&list, name.c_str());
    IR_SetValue(v, list);
    PTR_Dispose(list);
}

void S_OpenSection(void* button, const std::string& section) {
    void* container = RES_GetParent(button);
    const char* label = RES_GetAttr(container, "label");
    std::string title = std::string(label ? label : "") + ": " + section;
    GENOI_RunSubWindow(PK_WindowData(button), RES_GetName(container), section.c_str(), title.data());
}

std::string S_AskSection(void* button) {
    DynArray* values = GENOI_RunDialog("Section", RES_GetName(RES_GetParent(button)), PK_WindowData(button));
    // The name is copied out before the dialog's values are disposed of; no values give an empty
    // name, on which the caller stops.
    std::string name = values && values->count > 0 ? static_cast<const char*>(values->items[0]) : "";
    if (values) PK_DisposeTokens(values);
    return name;
}

// Carries out one button word. The list-changing words write to the working copy first and send
// 9999 last, so that the lists refill from the new state.
void S_Button(void* button, const std::string& word) {
    void* window = S_Window(button);
    IR* ir = S_Ini(button);
    void* lbox = S_ButtonList(button);
    if ((word == "ADD" || word == "REMOVE") && ir) {
        std::string name = S_SelectedName(lbox);
        if (name.empty()) return;
        if (word == "ADD") S_DesktopAdd(ir, name);
        else S_DesktopRemove(ir, name);
        // S_Revert restores the desktop list only when this is set.
        DesktopListChanged = 1;
        ir->changed = 1;
        NotifySubObjects(window, 9999);
    } else if (word == "EDIT") {
        std::string name = S_SelectedName(lbox);
        if (!IR_IsBlank(name.c_str())) S_OpenSection(button, name);
    } else if ((word == "NEW" || word == "COPY") && ir) {
        std::string row = S_SelectedName(lbox);
        // Checked before the dialog opens, so no name is asked for when there is nothing to copy.
        if (word == "COPY" && row.empty()) return;
        std::string name = S_AskSection(button);
        if (IR_IsBlank(name.c_str())) return;
        if (word == "NEW") {
            // The new section goes into both copies, so that the loaded copy has a partner for it,
            // as with COPY below.
            IR_AppendSection(ir->working, IR_NewSection(name.c_str()));
            IR_AppendSection(ir->loaded, IR_NewSection(name.c_str()));
        } else if (IR_FindSection(ir->working, name.c_str())) {
            std::string text = "Section " + row + " was not copied since section " + name + " already exists.";
            GENOI_ShowInfo(window, text.c_str());
            return;
        } else {
            IR_CopySection(ir->working, IR_FindSection(ir->working, row.c_str()), name.c_str());
            // The loaded copy gets the same lines with empty values, so the two copies pair up.
            IR_CopySection(ir->loaded, IR_FindSection(ir->working, name.c_str()), name.c_str());
            IRSection* l = IR_FindSection(ir->loaded, name.c_str());
            for (int i = 0; l && i < l->lines->count; ++i) {
                auto* line = static_cast<IRLine*>(l->lines->items[i]);
                // Only the variables are emptied; other kinds of lines keep their text.
                if (line->kind == IR_VARIABLE_LINE) IR_SetValue(&line->var, "");
            }
        }
        S_OpenSection(button, name);
        NotifySubObjects(window, 9999);
    } else if (word == "OK" || word == "APPLY") {
        // A nonzero result stops here: nothing is stored and the window stays open.
        if (GENOI_CheckMandatory(window)) return;
        RES_Notify(window, PK_EV_COMPARE);
        GENOI_StorePages(window, IR_WORKING);
        if (word == "OK") WIN_EndModal(window, 0);
    } else if (word == "REVERT") {
        // First the pointer and desktop variables go back in the working copy, then the pages are
        // loaded from the loaded copy.
        NotifySubObjects(window, 9992);
        GENOI_SendLoad(window, IR_LOADED);
    } else if (word == "CANCEL") {
        NotifySubObjects(window, 9992);
        WIN_EndModal(window, 0);
    } else if (word == "ASSIST") {
        // The button's own name is the data: on 9993 INTER_PanelNfy shows the assistant panel
        // whose name starts with it and hides the other assistant panels.
        std::string name = RES_GetName(button);
        S_SetData(window, name.data());
        NotifySubObjects(window, 9993);
        S_SetData(window, nullptr);
    }
}

// Carries the list and its selected row from the mouse-down to the cell click that follows, since
// by then the selection has already moved.
void* g_clickedList = nullptr;
int g_notedRow = 0;

// Matched against the start of a button's name, because a list index may follow, as in "EDIT|0".
// No word here begins with another one, so their order does not matter; a new word should keep
// that so.
const char* const kButtonWords[] = {"ADD", "REMOVE", "EDIT", "COPY", "NEW", "HELP", "OK",
                                    "APPLY", "REVERT", "CANCEL", "ASSIST", "ARROW"};

}  // namespace

void INTER_NotifyFollowing(void* window, int event, void* subObject) {
    bool after = false;
    void* data = RES_GetNfyData(window);
    for (int i = 0; i < RES_GetChildCount(window); ++i) {
        void* c = RES_GetChild(window, i);
        if (after) RES_NotifyData(c, event, data);
        // Set after the test above, so the given object itself is not notified. When it is not a
        // child of the window, nobody is.
        if (c == subObject) after = true;
    }
}

void INTER_NotifyPreceding(void* window, int event, void* subObject) {
    int at = -1;
    for (int i = 0; i < RES_GetChildCount(window); ++i)
        if (RES_GetChild(window, i) == subObject) at = i;
    void* data = RES_GetNfyData(window);
    // Goes backwards, nearest first: for position 2, child 1 and then child 0. An object that was
    // not found leaves at as -1 and the loop does not run.
    for (int i = at - 1; i >= 0; --i) RES_NotifyData(RES_GetChild(window, i), event, data);
}

void* INTER_OpenWindow(void* opener, const char* module) {
    void* window = nullptr;
    TryFrame frame("Interface");
    try {
        // The window's notification procedures are installed just for the load and restored
        // straight after it; the catch restores them too, as a jump out of WIN_Load skips the line
        // below.
        INFY_InstallInterfaceNfyProcs();
        window = WIN_Load(module, "WinOne");
        INFY_RestoreNfyProcs();
        if (!window) return nullptr;
        RES_SetNfy(window, INTER_MainWinNfy);
        WindowClientData* shared = PK_WindowData(opener);
        // The window borrows the opener's client data and does not own it, so both work on the
        // same settings.
        RES_SetClient(window, shared);
        WIN_Init(window);
        RES_Notify(window, PK_EV_INIT);
        RES_Notify(window, PK_EV_LINK);
        RES_NotifyData(window, PK_EV_REBUILD, shared ? shared->ini : nullptr);
        return window;
    } catch (const os::NonLocalJump& jump) {
        // A jump that does not belong to this frame is passed on to an outer one.
        if (!ERR_Catched(&frame, jump)) throw;
        INFY_RestoreNfyProcs();
        return nullptr;
    }
}

int INTER_MainWinNfy(void* window, int event) {
    TryFrame frame("Interface");
    try {
        switch (event) {
        case PK_EV_LOAD:
        case PK_EV_STORE:
        case PK_EV_INIT:
        case PK_EV_LINK:
        case PK_EV_COMPARE:
        case PK_EV_MANDATORY:
            NotifySubObjects(window, event);
            NotifyChildWindows(window, event);
            return 1;
        case PK_EV_REBUILD: {
            WindowClientData* w = PK_WindowData(window);
            // The lists read their settings through this field, so it has to be set before they
            // are told to rebuild.
            if (w) w->ini = static_cast<IR*>(RES_GetNfyData(window));
            // The data was the settings pointer; it is cleared because the handlers below read
            // notification data as text.
            S_SetData(window, nullptr);
            DesktopListChanged = 0;
            NotifySubObjects(window, event);
            NotifyChildWindows(window, event);
            GENOI_SendLoad(window, IR_WORKING);
            WindowClientData* m = PK_MainData(window);
            const char* user = m && m->profile ? ProfGetUserId(m->profile) : nullptr;
            if (user && strcasecmp(user, "HL") == 0) WIN_SetTitle(window, "HALCYON Setup - Default Settings");
            else WIN_SetTitle(window, ("Application Details for " + std::string(user ? user : "")).c_str());
            return 1;
        }
        case KEV_DESTROY:
            RES_SetClient(window, nullptr);   // the client data is the opener's
            return WIN_DefNfy(window, event);
        default:
            return WIN_DefNfy(window, event);
        }
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
        WIN_Close(window);
        return 0;
    }
}

int INTER_LBoxDefNfy(void* lbox, int event) {
    switch (event) {
    case 9999:
        S_Refill(lbox);
        return 1;
    case PK_EV_REBUILD:
        RES_Notify(lbox, 9999);
        return 1;
    case PK_EV_CLEAR:
        S_FreeRows(lbox);
        return 1;
    case KEV_MOUSE_DOWN:
        // The row selected before the click; the kit selects the clicked cell before 215.
        g_clickedList = lbox;
        g_notedRow = S_FirstSelected(lbox);
        return LBOX_DefNfy(lbox, event);
    case KEV_CELL_CLICK: {
        // Read before the default handling can move the selection. Without a mouse-down noted for
        // this list, the row selected now takes its place.
        int noted = g_clickedList == lbox ? g_notedRow : S_FirstSelected(lbox);
        g_clickedList = nullptr;
        int result = LBOX_DefNfy(lbox, event);
        S_Click(lbox, noted);
        return result;
    }
    case KEV_FOCUS_IN: {
        int result = LBOX_DefNfy(lbox, event);
        void* window = S_Window(lbox);
        std::string name = RES_GetName(RES_GetParent(lbox));
        // Sends the container's name with 9994, from which INTER_AssistTextNfy picks the help file
        // to show.
        S_SetData(window, name.data());
        NotifySubObjects(window, 9994);
        S_SetData(window, nullptr);
        return result;
    }
    case 221:
    case 222:
        return 1;
    case 226:
        // Acts as a press of the EDIT button, so it takes the same path as a real one.
        if (void* edit = PANEL_FindObject(S_Window(lbox), "ACTBUT|EDIT|0")) RES_Notify(edit, KEV_PRESS);
        return 1;
    case 9992:
        S_Revert(lbox);
        return 1;
    case 9995:
        S_Repoint(lbox);
        return 1;
    case 9997:
        S_SelectByName(lbox);
        return 1;
    case KEV_DESTROY:
        // The rows are freed before the default handling takes the list apart, as they are reached
        // through its cells.
        S_FreeRows(lbox);
        return LBOX_DefNfy(lbox, event);
    default:
        return LBOX_DefNfy(lbox, event);
    }
}

int INTER_TButDefNfy(void* button, int event) {
    std::string name = RES_GetName(button);
    if (event == 9997) {
        if (name.rfind("ARROW", 0) == 0) BUT_SetLook(button, 2);
        return 1;
    }
    if (event == 9998) {
        if (name.rfind("EDIT", 0) == 0) S_Button(button, "EDIT");
        return 1;
    }
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    for (const char* word : kButtonWords)
        if (name.rfind(word, 0) == 0) {
            // The button's own press handling runs first, since the action may open another window
            // or end this one.
            BUT_DefNfy(button, event);
            S_Button(button, word);
            return 1;
        }
    return 1;
}

int INTER_PanelNfy(void* panel, int event) {
    std::string name = RES_GetName(panel);
    if (event == 9993 && name.rfind("ASSIST", 0) == 0) {
        auto* data = static_cast<const char*>(RES_GetNfyData(panel));
        // The panel is shown only when its name starts with the data; null data hides it too.
        if (!data || name.rfind(data, 0) != 0) {
            VOBJ_Hide(panel);
            return 1;
        }
        VOBJ_Show(panel);
        NotifySubObjects(panel, event);
        return 1;
    }
    // Tested before the range below, so that these events get the default handling even where
    // their numbers fall inside it.
    if (event == 9996 || event == PK_EV_INIT || event == PK_EV_LINK) return PANEL_DefNfy(panel, event);
    if (event >= 9992 && event <= PK_EV_CLEAR) {
        NotifySubObjects(panel, event);
        return 1;
    }
    return PANEL_DefNfy(panel, event);
}

int INTER_AssistTextNfy(void* ted, int event) {
    if (event == KEV_CREATE) {
        int result = TED_DefNfy(ted, event);
        // An assistant panel starts hidden and stays so until its button sends 9993.
        if (std::string(RES_GetName(ted)).rfind("ASSIST", 0) == 0) VOBJ_Hide(RES_GetParent(ted));
        return result;
    }
    if (event == 9993 || event == 9994) {
        std::string container = RES_GetName(RES_GetParent(ted));
        // Assistant panels keep their own text when the focus moves; only 9993 loads it.
        if (event == 9994 && container.rfind("ASSIST", 0) == 0) return 1;
        // On 9994 the file is named after the container that got the focus, on 9993 after the
        // text's own container.
        std::string base = event == 9994 && RES_GetNfyData(ted) ? static_cast<const char*>(RES_GetNfyData(ted)) : container;
        const char* vevo = std::getenv("VE_VEVO");
        std::string found;
        WindowClientData* m = PK_MainData(ted);
        // With qdFlag set, base "A" tries AQD.TXT and then A.TXT, and the first that exists is
        // used. Without VE_VEVO no file is looked for.
        for (const std::string& file : {m && m->qdFlag ? base + "QD.TXT" : std::string(), base + ".TXT"}) {
            if (file.empty() || !vevo || !found.empty()) continue;
            std::string path = os::JoinPath(vevo, file);
            if (os::FileExists(path)) found = path;
        }
        std::string text;
        // On 9994 a missing file leaves the text shown before; the message is for 9993 alone. A
        // file that exists but cannot be read is logged and also leaves the old text.
        if (!found.empty() && os::ReadWholeFile(found, text)) TED_SetText(ted, text.c_str());
        else if (!found.empty()) PK_Log("interfac", "Problem in help file %s", found.c_str());
        else if (event == 9993) TED_SetText(ted, "The Assistant text file was not found in VE_VEVO.");
        return 1;
    }
    return TED_DefNfy(ted, event);
}

// Lets code outside mark a row so that S_Revert restores its pointer. A null list, a row below 1
// or a row without data is ignored.
void PK_MarkRowChanged(void* lbox, int row) {
    if (InterfaceRow* r = lbox && row > 0 ? S_Row(lbox, row) : nullptr) r->changed = 1;
}
