// Choice boxes bound to one variable: fixed items whose labels carry their values in braces,
// items generated from the sections of a type or from a ";"-separated list, panels and windows
// linked to items, and the choice box of dialog windows.
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/kit/kiterr.h"
#include "platform/kit/kitext.h"
#include "platform/os/os.h"
#include "prefkit/internal.h"
#include "utilbox/parse.h"

namespace {

// Null before PK_EV_INIT and for boxes whose name describes no field, so callers have to test it.
ChoiceBoxClientData* S_BoxData(void* box) { return static_cast<ChoiceBoxClientData*>(RES_GetClient(box)); }

// Entries run parallel to the box's items: entry i belongs to item i. Null comes back for an index
// out of range, such as -1 for no selection, and for an item whose label could not be parsed.
ChoiceEntry* S_Entry(ChoiceBoxClientData* d, int index) {
    if (!d || !d->entries || index < 0 || index >= d->entries->count) return nullptr;
    return static_cast<ChoiceEntry*>(d->entries->items[index]);
}

// The third "|" part of the box's resource name.
std::string S_ThirdPart(void* box) {
    // For "INI|Host|@Mail:x|WIN" the bars found are at 3 and 8, and the part up to the next bar is
    // "@Mail:x". With fewer than two bars the part is empty.
    std::string name = RES_GetName(box);
    size_t a = name.find('|');
    size_t b = a == std::string::npos ? a : name.find('|', a + 1);
    if (b == std::string::npos) return "";
    size_t c = name.find('|', b + 1);
    return name.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1);
}

void S_DeleteAll(void* box) {
    while (CBOX_GetCount(box) > 0) {
        CBOX_First(box);
        CBOX_DeleteItem(box);
    }
}

// Selection goes through the cursor, which stays on the item. An index without an item leaves the
// selection alone.
void S_Select(void* box, int index) {
    CBOX_GoToIndex(box, index);
    if (CBOX_IsValid(box)) CBOX_SelectCur(box);
}

// A null entry is appended too: it holds the place of an item with a faulty label, so later
// indexes still match.
void S_AppendEntry(DynArray* entries, ChoiceEntry* entry) {
    int at = ARR_Append(entries, sizeof(void*));
    entries->items[at] = entry;
}

// The linked panel or window is not released, since an entry merely points to it. The null left in
// entries makes loading and storing skip the box until the list is built again.
void S_FreeEntries(ChoiceBoxClientData* d) {
    if (!d || !d->entries) return;
    for (int i = 0; i < d->entries->count; ++i)
        if (auto* e = static_cast<ChoiceEntry*>(d->entries->items[i])) {
            GENOI_FreeLinkDesc(&e->link);
            PTR_Dispose(e);
        }
    ARR_Dispose(d->entries);
    d->entries = nullptr;
}

// Reads the text between the braces, a value or value|PANLINK|panel or value|WINLINK|window. Null
// means the text had another shape. A link target that does not exist is just logged, and the
// entry still serves for its value.
ChoiceEntry* ICBOX_ParseItem(void* box, const char* inside, int id) {
    WindowClientData* w = PK_WindowData(box);
    DynArray* tokens = GENOI_SplitName(w ? w->mainWindow : nullptr, inside, '|');
    LinkDescRec* link = tokens ? GENOI_ParseLinkName(tokens) : nullptr;
    if (tokens) PK_DisposeTokens(tokens);
    const char* name = RES_GetName(box);
    if (!link) {
        PK_Log("ICBOX", "Error in label (of item with Id %d ) \n\tof cbox %s", id, name);
        return nullptr;
    }
    auto* e = static_cast<ChoiceEntry*>(PTR_New(sizeof(ChoiceEntry)));
    e->link = link;
    if (link->linkKind == GENOI_LINK_PANEL) {
        // The panel is looked up among the children of the box's own parent, so box and panel must
        // share one container.
        e->linked = GENOI_FindChild(RES_GetParent(box), link->target);
        if (!e->linked)
            PK_Log("ICBOX", "Linked panel %s of choice item with Id %d \n\tof cbox %s does not exist", link->target,
                   id, name);
    } else if (link->linkKind == GENOI_LINK_WINDOW) {
        // No window is opened yet. The checks report a bad target early; S_FollowWindow opens it
        // when the item is chosen.
        if (IR_IsBlank(link->target))
            PK_Log("ICBOX", "Linked window of choice item with Id %d \n\tof cbox %s NULL or spaces", id, name);
        else if (!GENOI_ResourceExists(link->target, "WinOne"))
            PK_Log("ICBOX", "Linked window %s.%s of choice item with Id %d \n\tof cbox %s does not exist",
                   link->target, "WinOne", id, name);
    }
    ChoiceBoxClientData* d = S_BoxData(box);
    // For a quoted field the value is kept with its quotes, the form ICBOX_SelectValue gives to
    // the value it looks for. This reads the box's client data, which must be attached before
    // items are parsed.
    if (d && d->field && d->field->quoted) {
        char* q = nullptr;
        GENOI_QuoteValue(link->value, &q);
        PTR_Dispose(link->value);
        link->value = q;
    }
    return e;
}

// Writes labels in the same brace form as fixed items, so ICBOX_BuildItems can parse both alike.
// With WIN and specValue "Mail" the name "Home" becomes "Home{Home|PANLINK|Mail}", so all items
// link to one panel.
void ICBOX_FillGenerated(void* box, DynArray* names, const std::string& specValue, int qualifier) {
    // Inserted before the cursor at the end: the items stand in list order.
    for (int i = 0; i < ARR_Count(names); ++i) {
        std::string entry = static_cast<const char*>(names->items[i]);
        std::string label = entry + "{" + entry;
        if (qualifier == GENOI_QUAL_WIN) label += "|PANLINK|" + specValue;
        label += "}";
        CBOX_AppendItem(box, label.c_str(), CBOX_GetCount(box) + 1, 0);
    }
    // The blank item goes to index 0, where ICBOX_SelectValue falls back to, so an unknown value
    // shows as Not Specified. A MULT box does without it, because its items are themselves the
    // stored list.
    if (qualifier != GENOI_QUAL_MULT) {
        CBOX_First(box);
        CBOX_InsertItem(box, "Not Specified{ }", 0, 0);
    }
}

// A third name part starting with "@" has the items generated first; after that, generated and
// fixed items are parsed in the same loop. Null means such a box had no INI to draw from, and it
// is left empty.
DynArray* ICBOX_BuildItems(void* box, ChoiceBoxClientData* d) {
    std::string third = S_ThirdPart(box);
    if (!third.empty() && third[0] == '@') {
        std::string spec = third.substr(1);
        S_DeleteAll(box);
        WindowClientData* w = PK_WindowData(box);
        if (!w || !w->ini) return nullptr;
        // The names come from the copy that was loaded last, which S_Load records in selector
        // before it asks for a rebuild.
        DynArray* list = d->selector == IR_LOADED ? w->ini->loaded : w->ini->working;
        DynArray* names = nullptr;
        // The part before the colon names the panel for WIN items: "Mail:x" gives "Mail". Without
        // a colon the whole text is used.
        std::string specValue = spec.substr(0, spec.find(':'));
        if (d->field->qualifier == GENOI_QUAL_MULT) {
            // A MULT box lists the pieces of its own variable: "a;b;" gives the items a and b.
            IRVariable* v = IR_FindVariable(IR_FindSection(list, d->field->section), d->field->variable);
            names = GENOI_SplitList(v ? v->value : "", ";");
        } else {
            // IR_SelectSections takes writable text, so it gets a copy of its own.
            std::string selector = spec;
            DynArray* sections = IR_SelectSections(list, selector.data());
            names = ARR_New();
            for (int i = 0; i < ARR_Count(sections); ++i) {
                int at = ARR_Append(names, sizeof(void*));
                names->items[at] = STR_Dup(static_cast<IRSection*>(sections->items[i])->name, -1);
            }
            // Only the array goes; the sections in it still belong to the INI, and their names
            // were copied.
            ARR_Dispose(sections);
        }
        ICBOX_FillGenerated(box, names, specValue, d->field->qualifier);
        PK_DisposeTokens(names);
    }
    DynArray* entries = ARR_New();
    for (int i = 0; i < CBOX_GetCount(box); ++i) {
        CBOX_GoToIndex(box, i);
        std::string label = CBOX_GetCurText(box);
        // "Proxy{1}" has its brace at 5: the label shown becomes "Proxy" and the value "1".
        size_t open = label.find('{');
        size_t close = open == std::string::npos ? open : label.find('}', open);
        if (open == std::string::npos || close == std::string::npos) {
            PK_Log("ICBOX", "'%c' and/or '%c' missing in label (of item with Id %d )\n\tof cbox %s", '{', '}',
                   CBOX_GetCurId(box), RES_GetName(box));
            // The null keeps entry and item indexes in step; leaving it out would give every later
            // item its neighbour's value.
            S_AppendEntry(entries, nullptr);
            continue;
        }
        // The braces are cut off the label here, so another pass over the same items would find no
        // values in them.
        CBOX_SetCurText(box, label.substr(0, open).c_str());
        S_AppendEntry(entries, ICBOX_ParseItem(box, label.substr(open + 1, close - open - 1).c_str(), CBOX_GetCurId(box)));
    }
    return entries;
}

// Needs the entries and their linked panels, so it has to run after the items are built, and again
// after each rebuild.
void ICBOX_MarkLinkedPanels(void* box) {
    ChoiceBoxClientData* d = S_BoxData(box);
    int cursor = CBOX_GetCurIndex(box);
    for (int i = 0; d && d->entries && i < d->entries->count; ++i) {
        ChoiceEntry* e = S_Entry(d, i);
        if (e && e->linked && e->link->linkKind == GENOI_LINK_PANEL) IPANL_SetKind(e->linked, IPANL_RADIO_LINKED);
    }
    CBOX_GoToIndex(box, cursor);
}

void ICBOX_ColourList(void* box) {
    // The kit keeps no readable colours of a box: the drop-down list takes its font and pattern.
    int kind = CBOX_GetKind(box);
    if (kind < 3 || kind > 5) return;
    if (void* list = CBOX_GetList(box)) {
        VOBJ_SetFont(list, VOBJ_GetFont(box));
        VOBJ_SetPattern(list, VOBJ_GetPattern(box));
    }
}

// The client pointer is cleared last, so an event that arrives afterwards finds no data instead of
// released memory.
void ICBOX_FreeClientData(void* box) {
    ChoiceBoxClientData* d = S_BoxData(box);
    if (!d) return;
    S_FreeEntries(d);
    GENOI_FreeFieldDesc(&d->field);
    PTR_Dispose(d);
    RES_SetClient(box, nullptr);
}

// Binds the box to the field its name describes. A name that gives no variable switches the box to
// ICBOX_PassNfy, and it then takes no part in loading or storing.
void ICBOX_InitClientData(void* box) {
    WindowClientData* w = PK_WindowData(box);
    DynArray* tokens = GENOI_SplitName(w ? w->mainWindow : nullptr, RES_GetName(box), '|');
    FieldDescRec* f = tokens ? GENOI_ParseFieldName(tokens, box) : nullptr;
    if (tokens) PK_DisposeTokens(tokens);
    if (!f || !f->variable) {
        GENOI_FreeFieldDesc(&f);
        RES_SetNfy(box, ICBOX_PassNfy);
        return;
    }
    auto* d = static_cast<ChoiceBoxClientData*>(PTR_New(sizeof(ChoiceBoxClientData)));
    d->field = f;
    d->selector = IR_WORKING;
    d->linkedWindowFlag = 1;
    // Attached before the items are built, because ICBOX_ParseItem looks here to learn whether
    // values are quoted.
    RES_SetClient(box, d);
    d->entries = ICBOX_BuildItems(box, d);
    // A wrong type is reported but does not undo the binding.
    if (f->type != GENOI_TYPE_S && f->type != GENOI_TYPE_N && f->type != GENOI_TYPE_AT)
        PK_Log("ICBOX", "Field type of %s wrong", RES_GetName(box));
}

// Joins the labels as shown, with a separator after each: "a;b;". It moves the box's cursor, so
// S_Store selects the old item again afterwards.
std::string ICBOX_JoinItems(void* box, const char* separator) {
    std::string out;
    for (int i = 0; i < CBOX_GetCount(box); ++i) {
        CBOX_GoToIndex(box, i);
        out += std::string(CBOX_GetCurText(box)) + separator;
    }
    return out;
}

// Stores nothing for the store name OTHER, an empty box, or a selection without an entry; the
// variable then keeps its old value.
void S_Store(void* box, ChoiceBoxClientData* d, int selector) {
    FieldDescRec* f = d->field;
    if (!d->entries || strcasecmp(f->store, "OTHER") == 0 || CBOX_GetCount(box) == 0) return;
    int sel = CBOX_GetSelIndex(box);
    ChoiceEntry* e = S_Entry(d, sel);
    if (!e) return;
    std::string text;
    if (f->quoted) {
        char* q = nullptr;
        GENOI_QuoteValue(e->link->value, &q);
        text = q ? q : "";
        PTR_Dispose(q);
    } else if (f->qualifier == GENOI_QUAL_MULT) {
        // A MULT field stores the whole list of items, not just the selected one.
        text = ICBOX_JoinItems(box, ";");
        S_Select(box, sel);
    } else {
        text = e->link->value;
    }
    IR* ir = IR_SelectForWidget(f->store, box);
    DynArray* list = PK_CopyList(ir, &selector);
    if (!list) return;
    IRVariable* v = IR_FindVariable(IR_FindSection(list, f->section), f->variable);
    // A known variable is changed in place. Otherwise one is added, under an empty section name if
    // no enclosing section was found.
    if (v) IR_SetValue(v, text.c_str());
    else IR_AddVariable(ir, f->section ? f->section : "", IR_VARIABLE_LINE, f->variable, text.c_str(),
                        IR_MODE_ORDINARY, IR_WORKING);
}

// The result points into the INI's own variable and is not a copy. S_Load copies it before going
// on.
const char* S_StoredValue(void* box, ChoiceBoxClientData* d, int selector) {
    DynArray* list = PK_CopyList(IR_SelectForWidget(d->field->store, box), &selector);
    IRVariable* v = IR_FindVariable(IR_FindSection(list, d->field->section), d->field->variable);
    return v ? v->value : nullptr;
}

// The order matters: the selector is noted, a MULT list is rebuilt from it, the stored value is
// selected, and then the links are followed.
void S_Load(void* box, ChoiceBoxClientData* d, int selector) {
    if (!d->entries) return;
    d->selector = selector;
    // With the flag at 0, S_FollowWindow returns at once, so loading a value does not pop up a
    // modal window. WIN boxes keep the flag, since their linked window is shown beside the box
    // without waiting.
    if (d->field->qualifier != GENOI_QUAL_WIN) d->linkedWindowFlag = 0;
    if (d->field->qualifier == GENOI_QUAL_MULT) RES_Notify(box, PK_EV_REBUILD);
    std::string value;
    const char* stored = S_StoredValue(box, d, selector);
    if (stored) value = stored;
    ICBOX_SelectValue(box, stored ? value.c_str() : nullptr);
    // Sent by hand so that a loaded value has the same effect as a choice by the user, such as
    // showing the linked panel.
    RES_Notify(box, KEV_CHOICE_MADE);
    d->linkedWindowFlag = 1;
    if (d->field->qualifier == GENOI_QUAL_MULT) {
        int sel = CBOX_GetSelIndex(box);
        // The list goes back into the working copy in the form stores produce: "a;b" becomes
        // "a;b;". A later comparison of texts then starts from that form. Storing moves the
        // cursor, so the selection is set again.
        S_Store(box, d, IR_WORKING);
        S_Select(box, sel);
    }
}

// Takes a fresh value from the file for a variable still marked fromFile. Without the mark, or if
// the file gives no value, both the variable and the box stay as they are.
void S_ReloadChoices(void* box, ChoiceBoxClientData* d) {
    WindowClientData* w = PK_WindowData(box);
    if (!w || !w->ini) return;
    IRVariable* v = IR_FindVariable(IR_FindSection(w->ini->working, d->field->section), d->field->variable);
    std::string value;
    if (!v || !v->fromFile || !PK_ReadFileValue(box, d->field, value)) return;
    IR_SetValue(v, value.c_str());
    ICBOX_SelectValue(box, v->value);
    // If the file's value matches no item, the box now shows item 0 instead, and this comparison
    // marks the INI as changed. The mark is cleared last, so a further reload leaves the variable
    // alone.
    RES_Notify(box, PK_EV_COMPARE);
    v->fromFile = 0;
}

void S_HideLinkedPanels(ChoiceBoxClientData* d) {
    for (int i = 0; d->entries && i < d->entries->count; ++i) {
        ChoiceEntry* e = S_Entry(d, i);
        if (e && e->linked && e->link->linkKind == GENOI_LINK_PANEL) VOBJ_Hide(e->linked);
    }
}

// All panels of the box are hidden before one is shown, so at most one stays visible. An item
// whose panel was not found leaves them all hidden.
void S_FollowPanel(void* box, ChoiceBoxClientData* d, ChoiceEntry* e) {
    S_HideLinkedPanels(d);
    if (!e->linked) return;
    VOBJ_Show(e->linked);
    // Otherwise showing the panel is enough. With WIN one panel serves many sections, so it has to
    // be pointed at the chosen one and loaded again.
    if (d->field->qualifier != GENOI_QUAL_WIN) return;
    auto* panel = static_cast<PanelClientData*>(RES_GetClient(e->linked));
    if (panel && panel->field) {
        // The descriptor owns its section string, so the old one is released before the new copy
        // takes its place.
        PTR_Dispose(panel->field->section);
        panel->field->section = STR_Dup(e->link->value, -1);
    }
    // Choice boxes inside the panel need this order: PK_EV_INIT builds their entries, PK_EV_LINK
    // marks panels from those entries, and a load before that would find nothing to fill.
    NotifySubObjects(e->linked, PK_EV_INIT);
    NotifySubObjects(e->linked, PK_EV_LINK);
    (void)box;
    GENOI_SendLoad(e->linked, IR_WORKING);
}

// Opens the item's window on the section named by its value. With WIN it stays open as a child of
// this window; otherwise it runs modally and is closed before the call returns.
void S_FollowWindow(void* box, ChoiceBoxClientData* d, ChoiceEntry* e) {
    if (!d->linkedWindowFlag) return;
    void* window = VOBJ_GetWindow(box);
    // Closes the window left open by an earlier choice before the next one opens. Children are
    // counted from 1 here.
    if (WIN_GetChildCount(window) == 1) WIN_Close(WIN_GetChild(window, 1));
    void* opened = PK_OpenSettingsWindow(e->link->target, "WinOne", PK_WindowData(box), e->link->value);
    if (!opened) return;
    e->linked = opened;
    if (d->field->qualifier == GENOI_QUAL_WIN) {
        WIN_SetParent(opened, window);
        WIN_Show(opened);
        return;
    }
    WIN_RunModal(opened);
    WIN_Close(opened);
    // The window is gone after the modal run, so the entry must not keep pointing to it.
    e->linked = nullptr;
}

}  // namespace

// Selects the first item whose value matches in any letter case, or item 0 for a null or unknown
// value. It does not follow links; S_Load sends KEV_CHOICE_MADE for that.
void ICBOX_SelectValue(void* box, const char* value) {
    ChoiceBoxClientData* d = S_BoxData(box);
    if (CBOX_GetCount(box) == 0) return;
    if (!value || !d) {
        S_Select(box, 0);
        return;
    }
    std::string wanted;
    // The value gets the same quoting as the entries, so a file's abc and "abc" both find the
    // item. Unquoted values lose their trailing blanks instead.
    if (d->field->quoted) {
        char* q = nullptr;
        GENOI_QuoteValue(value, &q);
        wanted = q ? q : "";
        PTR_Dispose(q);
    } else {
        wanted = value;
        while (!wanted.empty() && wanted.back() == ' ') wanted.pop_back();
    }
    for (int i = 0; i < CBOX_GetCount(box); ++i) {
        ChoiceEntry* e = S_Entry(d, i);
        if (e && strcasecmp(e->link->value, wanted.c_str()) == 0) {
            S_Select(box, i);
            return;
        }
    }
    S_Select(box, 0);
}

// Runs in a frame of its own, so a jump it accepts while a linked panel or window is being filled
// ends here, and the box's event handling goes on.
void ICBOX_FollowChoice(void* box) {
    ChoiceBoxClientData* d = S_BoxData(box);
    if (!d || CBOX_GetCount(box) == 0) return;
    TryFrame frame("ICBox");
    try {
        ChoiceEntry* e = S_Entry(d, CBOX_GetSelIndex(box));
        // An item without an entry has no panel, so those of the previous choice are hidden.
        if (!e) {
            S_HideLinkedPanels(d);
            return;
        }
        if (e->link->linkKind == GENOI_LINK_PANEL) S_FollowPanel(box, d, e);
        else if (e->link->linkKind == GENOI_LINK_WINDOW) S_FollowWindow(box, d, e);
    } catch (const os::NonLocalJump& jump) {
        if (!ERR_Catched(&frame, jump)) throw;
    }
}

// Compares with the working copy, and with case, unlike ICBOX_SelectValue: a stored "ON" selects
// the item "on" yet counts as different.
int ICBOX_Differs(void* box) {
    ChoiceBoxClientData* d = S_BoxData(box);
    WindowClientData* w = PK_WindowData(box);
    if (!d || CBOX_GetCount(box) == 0 || !w || !w->ini) return 0;
    ChoiceEntry* e = S_Entry(d, CBOX_GetSelIndex(box));
    std::string shown;
    bool hasShown = e != nullptr;
    if (e) {
        shown = e->link->value;
        if (!d->field->quoted) {
            IR_TrimBlanks(shown.data());
            // Trimming shortens the characters in place but leaves the string's length alone.
            // Assigning from c_str cuts it at the new end; otherwise the comparison below would
            // include the leftovers.
            shown = shown.c_str();
        }
    }
    IRVariable* v = IR_FindVariable(IR_FindSection(w->ini->working, d->field->section), d->field->variable);
    // If the variable exists, having no valid selection is a difference in itself.
    if (v) return !hasShown || shown != v->value ? 1 : 0;
    // Without a variable only a non-empty value counts. The blank value of Not Specified is
    // trimmed to nothing in an unquoted field, so it is no change.
    return hasShown && !shown.empty() ? 1 : 0;
}

// For boxes without a field: settings events go to the kit's handler like any others.
int ICBOX_PassNfy(void* box, int event) { return CBOX_DefNfy(box, event); }

// PK_EV_INIT has to come first, since it creates the data that loading, storing, linking and
// comparing work on; without it those events do nothing. KEV_DESTROY releases that data.
int ICBOX_DefNfy(void* box, int event) {
    ChoiceBoxClientData* d = S_BoxData(box);
    switch (event) {
    case PK_EV_INIT:
        // S_FollowPanel sends PK_EV_INIT again each time a WIN panel is chosen. The test keeps the
        // existing data, which would otherwise be lost and parsed anew from labels without braces.
        if (!d) {
            ICBOX_InitClientData(box);
            ICBOX_ColourList(box);
        }
        return 1;
    case PK_EV_LOAD:
        if (d) S_Load(box, d, PK_Selector(RES_GetNfyData(box)));
        return 1;
    case PK_EV_STORE:
        if (d) S_Store(box, d, PK_Selector(RES_GetNfyData(box)));
        return 1;
    case PK_EV_LINK:
        ICBOX_MarkLinkedPanels(box);
        return 1;
    case PK_EV_REBUILD:
        // Fixed items lost their braces when they were first parsed and could not be read again,
        // so a rebuild is kept to the "@" type.
        if (d && d->field->type == GENOI_TYPE_AT) {
            S_FreeEntries(d);
            d->entries = ICBOX_BuildItems(box, d);
            ICBOX_MarkLinkedPanels(box);
        }
        ICBOX_ColourList(box);
        return 1;
    case PK_EV_CLEAR:
        return 1;
    case PK_EV_COMPARE:
        // The mark is only ever set here; a box that matches does not clear what another control
        // has reported.
        if (d && ICBOX_Differs(box))
            if (IR* ir = IR_SelectForWidget(d->field->store, box)) ir->changed = 1;
        return 1;
    case PK_EV_RELOAD:
        if (d) S_ReloadChoices(box, d);
        return 1;
    case KEV_CHOICE_MADE: {
        // The kit handles the choice first, because ICBOX_FollowChoice reads the box's selection.
        // The kit's result is what the caller gets.
        int result = CBOX_DefNfy(box, event);
        if (d) ICBOX_FollowChoice(box);
        return result;
    }
    case KEV_CHOICE_EDIT:
        if (void* field = CBOX_GetField(box)) {
            VOBJ_SetFont(field, VOBJ_GetFont(box));
            VOBJ_SetPattern(field, VOBJ_GetPattern(box));
        }
        return 1;
    case KEV_DESTROY:
        ICBOX_FreeClientData(box);
        return CBOX_DefNfy(box, event);
    default:
        return CBOX_DefNfy(box, event);
    }
}

// Here the box's whole resource name is the section selector, and its items are plain section
// names without entries or client data.
int ICBOX_DialogNfy(void* box, int event) {
    if (event == KEV_CREATE) {
        int result = CBOX_DefNfy(box, event);
        S_DeleteAll(box);
        WindowClientData* w = PK_WindowData(box);
        std::string spec = RES_GetName(box);
        DynArray* sections = w && w->ini ? IR_SelectSections(w->ini->working, spec.data()) : nullptr;
        int n = ARR_Count(sections);
        // The matching sections in list order, the first one last.
        for (int i = 1; i <= n; ++i) {
            // With three sections i runs 1, 2, 3 and i % n gives 1, 2, 0, which puts the first
            // section at the end.
            auto* s = static_cast<IRSection*>(sections->items[i % n]);
            CBOX_AppendItem(box, s->name, i, 0);
        }
        ARR_Dispose(sections);
        S_Select(box, 0);
        ICBOX_ColourList(box);
        return result;
    }
    // The text of the edit field is put in as the first item, with id 0, before the kit handles
    // the event.
    if (event == 179) {
        if (void* field = CBOX_GetField(box)) {
            CBOX_First(box);
            CBOX_InsertItem(box, TED_GetText(field), 0, 0);
        }
        return CBOX_DefNfy(box, event);
    }
    return CBOX_DefNfy(box, event);
}
