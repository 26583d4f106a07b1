// Data-bound panels and panel lists of table and document windows, and radio groups bound to a
// host field: the data events pass to the widgets inside (all of them, or one after another until
// one answers), document panels bind to a component and line, radio groups read and write their
// field.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dkl/datawin/bind.h"
#include "dkl/datawin/nsrea.h"
#include "dkl/datawin/oicom.h"
#include "dkl/shell/dkl_bits.h"
#include "wkres/crosscalls.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"
#include "wkres/widgets/pnlst.h"

namespace {

using dkl_bits::RequestOf;

using dkl_bits::InfoAlert;


DocPanelRec* S_PanelRec(void* panel) { return panel ? static_cast<DocPanelRec*>(RES_GetClient(panel)) : nullptr; }

// Leaves out 10055 from the range around it, because NPANL_DefNfy passes that event on together
// with its data.
bool S_IsPropagatedData(int event) {
    return event == 10000 || event == 10001 || event == 10029 || event == 10030 || event == 10038 ||
           event == 10043 || event == 10044 || (event >= 10050 && event <= 10054) || event == 10056;
}

bool S_IsPartial(int event) {
    return (event >= 10009 && event <= 10015) || event == 10025 || event == 10026 || event == 10032 ||
           event == 10033;
}

bool S_IsForCurrentChild(int event) {
    return event == 10003 || (event >= 10006 && event <= 10008) || (event >= 10016 && event <= 10018) ||
           event == 10035 || event == 10058;
}

// The child of the panel that holds the focus (or contains it).
void* S_CurrentChild(void* panel) {
    // Climbs from the focused object until it meets one whose parent is this panel. Focus deep
    // inside a nested panel thus gives the direct child, and focus elsewhere, or on the panel
    // itself, gives null.
    for (void* o = VOBJ_GetFocus(); o; o = RES_GetParent(o))
        if (RES_GetParent(o) == panel) return o;
    return nullptr;
}


// Runs a host step of a radio group: a failure shows the text and the event ends normally.
template <typename Body>
void S_RadioStep(const char* function, const char* doing, Body&& body) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "npanl", function, "dkl", doing);
    bool failed = false;
    // The failure is only noted inside the catch; the alert follows once the guarded step is over,
    // and the caller carries on as after a success.
    ElogCatch(&rec, [&] { body(&rec); return 0; }, [&] { failed = true; });
    if (failed) InfoAlert(doing);
}

bool S_RequestNames(FieldValueMsg* msg, void* object) {
    // A count of 1 marks a request still open. The radio handlers set it to 0 once they have
    // answered, so an answered request no longer matches.
    return msg && msg->records && msg->count == 1 &&
           STR_Equal(FLDSP_GetFieldName(msg->records->fieldSpec), RES_GetName(object));
}

void* S_OnButton(void* group) {
    for (int i = 0; i < RES_GetChildCount(group); ++i) {
        void* b = RES_GetChild(group, i);
        // The class is tested first, so BUT_IsOn is asked only of buttons; other children of the
        // group are passed over.
        if (CLASS_IsSubclass(RES_GetClass(b), BUT_ClassB()) && BUT_IsOn(b)) return b;
    }
    return nullptr;
}

// Turns on the child named like the value; when none is, the first child, whose name the group
// then writes into its field.
void S_ShowValue(void* group, const char* value) {
    for (int i = 0; i < RES_GetChildCount(group); ++i) {
        void* b = RES_GetChild(group, i);
        // Case is ignored: the value "yes" turns on a child named "YES".
        if (STR_CompareNoCase(RES_GetName(b), value) == 0) {
            BUT_SetOn(b);
            return;
        }
    }
    if (RES_GetChildCount(group) == 0) return;
    BUT_SetOn(RES_GetChild(group, 0));
    // Event 10000 leads the radio procedures to store the name of the button that is now on.
    RES_Notify(group, 10000);
}

}  // namespace

// Gives null when the parent has no record or its record has no line at present. The document
// radio handlers then leave the field alone.
DTILINE NPANL_ParentLine(void* widget) {
    DocPanelRec* rec = S_PanelRec(widget ? RES_GetParent(widget) : nullptr);
    return rec ? static_cast<DTILINE>(rec->line) : nullptr;
}

void NPANL_PartialPropagate(void* panel, int event) {
    auto* msg = RequestOf(panel);
    for (int i = 0; i < RES_GetChildCount(panel); ++i) {
        // Tested before each child, so the walk stops as soon as one has answered by changing the
        // count, and a request already answered reaches no child. Without a request every child
        // gets the event.
        if (msg && msg->count != 1) break;
        RES_NotifyData(RES_GetChild(panel, i), event, msg);
    }
}

// The window's auto-tab data {target, direction} becomes, for the panel's own next-field step,
// its next-field word (direction 0: the kit's key-list word) or previous-field word (direction
// 1: the key word); the word gets its old value back after the step.
void NPANL_AutoTab(void* panel) {
    auto* data = static_cast<intptr_t*>(RES_GetNfyData(VOBJ_GetWindow(panel)));
    // A direction other than 0 or 1 is ignored.
    if (!data || (data[1] != 0 && data[1] != 1)) return;
    void* target = reinterpret_cast<void*>(data[0]);
    if (data[1] == 0) {
        void* old = VOBJ_GetKeyList(panel);
        VOBJ_SetKeyList(panel, target);
        // Calls the kit's procedure directly; going through NPANL_DefNfy would come straight back
        // here, as the auto-tab is still in progress.
        PANEL_DefNfy(panel, 107);
        VOBJ_SetKeyList(panel, old);
    } else {
        void* old = VOBJ_GetKey(panel);
        VOBJ_SetKey(panel, target);
        PANEL_DefNfy(panel, 107);
        VOBJ_SetKey(panel, old);
    }
}

namespace {
// The kit's propagation already reaches every object inside the panel, panels inside it
// included: a panel reached that way passes nothing on again, so each widget gets the event once
// (a copy must not append a field twice). A paste's text goes with its event: every field looks
// for its own item in it.
std::vector<int> g_propagating;   // the events being propagated now, outermost first

// Document defaults (10043 save, 10044 load) are one line's values: a panel list hands them to its
// first row panel alone, so the walk gives them to the list and leaves its row panels out (each
// shown line would otherwise save over the others' values, and load over every shown line).
void S_PropagateDefaults(void* container, int event, void* data) {
    for (int i = 0; i < RES_GetChildCount(container); ++i) {
        void* child = RES_GetChild(container, i);
        RES_NotifyData(child, event, data);
        // Handling the event may have destroyed the child or moved it elsewhere, so it is checked
        // before the walk goes into it.
        if (RES_IsLive(child) && RES_GetParent(child) == container && !PNLST_IsPnLst(child))
            S_PropagateDefaults(child, event, data);
    }
}

void S_PropagateOnce(void* panel, int event, void* data = nullptr) {
    // Blocks only a repeat of the same event. While 10001 is on its way a nested 10001 stops here,
    // but a 10000 raised by one of the widgets still goes through.
    if (std::find(g_propagating.begin(), g_propagating.end(), event) != g_propagating.end()) return;
    g_propagating.push_back(event);
    try {
        if (event == 10043 || event == 10044) S_PropagateDefaults(panel, event, data);
        else PANEL_PropagateNfyArg(panel, event, data);
    } catch (...) {
        // Removing the entry on failure matters: left in the list, it would block this event for
        // every panel from then on.
        g_propagating.pop_back();
        throw;
    }
    g_propagating.pop_back();
}
}  // namespace

void NPANL_PropagateOnce(void* container, int event) { S_PropagateOnce(container, event); }

int NPANL_DefNfy(void* panel, int event) {
    if (event == 107) {
        void* window = VOBJ_GetWindow(panel);
        // Only a window with notification data and an auto-tab in progress takes the special path;
        // otherwise the kit's next-field step runs as usual.
        if (RES_GetNfyData(window) && CWIN_IsAutoTabInProgress(CWIN_GetMainWin(window)) == 1) {
            NPANL_AutoTab(panel);
            return 0;
        }
        return PANEL_DefNfy(panel, event);
    }
    if (S_IsPropagatedData(event)) {
        // Without a request the event goes to everything inside. With one, the children are asked
        // in turn until the field is found.
        if (!RequestOf(panel)) S_PropagateOnce(panel, event);
        else NPANL_PartialPropagate(panel, event);
        return 0;
    }
    if (S_IsPartial(event)) {
        NPANL_PartialPropagate(panel, event);
        return 0;
    }
    if (S_IsForCurrentChild(event)) {
        // When no child holds the focus the event is dropped, and still counts as handled.
        if (void* child = S_CurrentChild(panel)) RES_Notify(child, event);
        return 0;
    }
    // Travels upwards: the parent receives this panel's own data and its answer is returned.
    if (event == 10031) return RES_NotifyData(RES_GetParent(panel), event, RES_GetNfyData(panel));
    if (event == 10055) {
        S_PropagateOnce(panel, event, RES_GetNfyData(panel));
        return 0;
    }
    return PANEL_DefNfy(panel, event);
}

// Options, resize mode and scroll area of a panel list: the area covers at least the widget,
// less the frame of its pattern on each side.
void NSPNL_Init(void* list, int flag) {
    SPNL_SetOptions(list, SPNL_GetOptions(list) | 0x4000u | 0x2000u | 4u | (flag == 1 ? 1u : 0u));
    void* parent = RES_GetParent(list);
    // A list inside another scroll panel gets a different resize mode from one that stands alone.
    VOBJ_SetResizeMode(list, parent && CLASS_IsSubclass(RES_GetClass(parent), SPNL_Class()) ? 68 : 51);
    VOBJ_Rect area{}, bounds{};
    PLIST_GetArea(list, &area);
    VOBJ_GetRect(list, &bounds);
    void* pattern = VOBJ_GetPattern(list);
    int frame = pattern ? PAT_GetThickness(pattern) : 0;
    // The larger of area and widget counts: an area 200 wide in a widget 300 wide with a frame of
    // 2 gives 300 - 4 = 296. Height is worked out the same way.
    int width = std::max(area.right - area.left, bounds.right - bounds.left) - 2 * frame;
    int height = std::max(area.bottom - area.top, bounds.bottom - bounds.top) - 2 * frame;
    // The top left corner stays where it was. A widget narrower than its frame would give a
    // negative size, which is raised to 0.
    VOBJ_Rect wanted{area.left, area.top, area.left + std::max(width, 0), area.top + std::max(height, 0)};
    PLIST_SetArea(list, &wanted);
    PLIST_DefNfy(list, 0);
}

int NSPNL_DefNfy(void* list, int event) {
    if (event == 0) {
        NSPNL_Init(list, 1);
        return 0;
    }
    if (event == 111) return NSPNL_ResizeNfy(list);
    // The list keeps the scroll panel first; the event then still goes on to the parent through
    // NPANL_DefNfy.
    if (event == 10031) PLIST_SetScrollPanel(list, RES_GetNfyData(list));
    if (event == 107 || event == 10031 || S_IsPropagatedData(event) || S_IsPartial(event) ||
        S_IsForCurrentChild(event) || (event >= 10009 && event <= 10018) || event == 10055)
        return NPANL_DefNfy(list, event);
    return PLIST_DefNfy(list, event);
}

// ---- Document panels ---------------------------------------------------------------------------

void NPANL_InitDocDKLData(void* panel) {
    auto* rec = static_cast<DocPanelRec*>(HLWGT_InitDKLDataSized(panel, sizeof(DocPanelRec)));
    const char* name = RES_GetName(panel);
    // Only the first four characters count, so "DOCH1" binds to the component DOCH. A panel with
    // another name stays without a line of its own and takes its parent's on event 10023.
    bool bound = STR_NEqual(name, "DOCH", 4) || STR_NEqual(name, "DOCD", 4) || STR_NEqual(name, "BATH", 4);
    if (!bound) return;
    std::string component(name, 4);
    ElogRecord elog;
    ElogEnter(&elog, nullptr, "npanl", "NPANL_InitDocDKLData", "dkl", "initializing a document panel");
    bool failed = false;
    ElogCatch(&elog, [&] {
        DTIDOC doc = DWIN_GetDoc(VOBJ_GetWindow(panel));
        DTICOMP comp = nullptr;
        if (DtiGetComponent(doc, &comp, component.c_str(), nullptr) != 0 || !comp) {
            DtiAddComponent(doc, &comp, component.c_str(), &elog);
            DTILINE added = nullptr;
            DtiInsertAfterLine(comp, &added, nullptr, &elog);
        }
        DTILINE line = nullptr;
        DtiGetNthLine(comp, &line, 0, &elog);
        // Filled in only after the calls above have succeeded, so a failure cannot leave the
        // record half bound.
        rec->component = comp;
        rec->line = line;
        return 0;
    }, [&] { failed = true; });
    if (failed) {
        HLWGT_TerminateDKLData(panel);
        InfoAlert("initializing a document panel");
        ERR_FailSilent();
    }
    // The order matters: 10023 gives the inner panels their line, and 10001 then loads the fields.
    // NPANL_DocDefNfy ignores 10001 for a panel that has no line.
    PANEL_PropagateNfy(panel, 10023);
    PANEL_PropagateNfy(panel, 10001);
}

int NPANL_DocDefNfy(void* panel, int event) {
    DocPanelRec* rec = S_PanelRec(panel);
    switch (event) {
    case 0:
        PANEL_DefNfy(panel, event);
        NPANL_InitDocDKLData(panel);
        return 0;
    case 1:
        HLWGT_TerminateDKLData(panel);
        return PANEL_DefNfy(panel, event);
    case 10000:
    case 10001: {
        // Without a line there is nothing to read or write, so the event stops here for everything
        // inside the panel too.
        if (!rec || !rec->line) return 0;
        FieldValueMsg* msg = RequestOf(panel);
        if (!msg || !msg->records) {
            PANEL_PropagateNfy(panel, event);
            return 0;
        }
        const char* id = rec->component ? DtiGetComponentId(static_cast<DTICOMP>(rec->component)) : nullptr;
        // A request goes down only if it names this panel's component; otherwise its count stays
        // unchanged and the sender can try elsewhere.
        if (id && STR_Equal(id, FLDSP_GetComponentName(msg->records->fieldSpec))) NPANL_PartialPropagate(panel, event);
        return 0;
    }
    case 10019: case 10020: case 10021: case 10022:
        NPANL_PartialPropagate(panel, event);
        return 0;
    case 10023:
        // Only a panel without a line takes its parent's and passes the event on. One that already
        // has a line keeps it, and the panels inside it keep theirs.
        if (rec && !rec->line) {
            DocPanelRec* parent = S_PanelRec(RES_GetParent(panel));
            if (parent) {
                rec->component = parent->component;
                rec->line = parent->line;
            }
            PANEL_PropagateNfy(panel, 10023);
        }
        return 0;
    case 10024:
        // Only the line is cleared. Where a component is set it stays, so that a later 10027 for
        // it can still be recognised and bring a new line.
        if (rec) rec->line = nullptr;
        PANEL_PropagateNfy(panel, 10024);
        return 0;
    case 10027:
    case 10028: {
        auto* data = static_cast<CompLineMsg*>(RES_GetNfyData(panel));
        // The message applies to the panel bound to the same component. Others pass it down, so
        // that a panel further inside can take it.
        if (rec && data && data->component == rec->component) {
            if (event == 10027) {
                rec->line = data->line;
                PANEL_PropagateNfy(panel, 10023);
                // As after binding, the inner panels get the new line before their fields are
                // loaded from it.
                PANEL_PropagateNfy(panel, 10001);
            } else {
                rec->line = nullptr;
                PANEL_PropagateNfy(panel, 10024);
            }
        } else {
            NPANL_PartialPropagate(panel, event);
        }
        return 0;
    }
    default:
        return NPANL_DefNfy(panel, event);
    }
}

void NSPNL_InitDocDKLData(void* list) {
    // A list placed directly in the window gets the main-list procedure for its later events. One
    // deeper inside gets a document record, so it can hold a component and a line like a document
    // panel.
    if (RES_GetParent(list) == VOBJ_GetWindow(list)) {
        HLWGT_InitDKLData(list);
        RES_SetNfy(list, NSPNL_DocMainSPanlDefNfy);
    } else {
        HLWGT_InitDKLDataSized(list, sizeof(DocPanelRec));
    }
}

int NSPNL_DocDefNfy(void* list, int event) {
    if (event == 0) {
        NSPNL_DefNfy(list, event);
        NSPNL_InitDocDKLData(list);
        return 0;
    }
    if (event == 1) {
        HLWGT_TerminateDKLData(list);
        return PLIST_DefNfy(list, event);
    }
    // These events use the document panel's handling, which works on the same kind of record; the
    // remaining ones get the treatment of an ordinary panel list.
    if (event == 10000 || event == 10001 || (event >= 10019 && event <= 10028)) return NPANL_DocDefNfy(list, event);
    return NSPNL_DefNfy(list, event);
}

int NSPNL_DocMainSPanlDefNfy(void* list, int event) {
    if (event == 0) {
        PLIST_DefNfy(list, event);
        NSPNL_InitDocDKLData(list);
        return 0;
    }
    if (event == 1) {
        HLWGT_TerminateDKLData(list);
        return PLIST_DefNfy(list, event);
    }
    // Events 10000 and 10001 are left out here, unlike in NSPNL_DocDefNfy. They go through
    // NSPNL_DefNfy to the widgets inside, with no test for a line of the list itself.
    if (event >= 10019 && event <= 10028) return NSPNL_DocDefNfy(list, event);
    return NSPNL_DefNfy(list, event);
}

// ---- Radio groups ------------------------------------------------------------------------------

void NPANL_RadioGetTableFieldData(void* group) {
    S_RadioStep("NPANL_RadioGetTableFieldData", "getting a table radio button field's value", [&](ElogRecord* rec) {
        GTIVIEW view = TWIN_GetTableView(VOBJ_GetWindow(group));
        FieldValueMsg* msg = RequestOf(group);
        // With a request the value goes into the sender's record and the buttons stay as they are.
        // Without one the value is shown on the buttons.
        if (msg && msg->records) {
            // A request for another field is left open, so that the next widget can be asked.
            if (!S_RequestNames(msg, group)) return;
            GtiGetHeaderField(view, RES_GetName(group), msg->records->value, rec);
            msg->count = 0;
            return;
        }
        char value[FIELD_VALUE_SIZE] = "";
        GtiGetHeaderField(view, RES_GetName(group), value, rec);
        // Trimmed because S_ShowValue compares the whole text with the children's names.
        OICOM_TrimStr(value);
        if (void* on = S_OnButton(group)) VOBJ_Redraw(on, 0);
        S_ShowValue(group, value);
    });
}

void NPANL_RadioSetTableFieldData(void* group) {
    void* on = S_OnButton(group);
    // With no button on there is no value to store, and a request is left unanswered as well.
    if (!on) return;
    S_RadioStep("NPANL_RadioSetTableFieldData", "setting a radio button's header field value", [&](ElogRecord* rec) {
        GTIVIEW view = TWIN_GetTableView(VOBJ_GetWindow(group));
        FieldValueMsg* msg = RequestOf(group);
        if (msg && msg->records) {
            if (!S_RequestNames(msg, group)) return;
            GtiSetHeaderField(view, RES_GetName(group), msg->records->value, rec);
            // Reads the stored value back into the same record. The count must still be 1 for this
            // call, since S_RequestNames would otherwise refuse it, so it is cleared only
            // afterwards.
            NPANL_RadioGetTableFieldData(group);
            msg->count = 0;
            return;
        }
        // The name of the button that is on is itself the field's value.
        GtiSetHeaderField(view, RES_GetName(group), RES_GetName(on), rec);
    });
}

void NPANL_RadioGetDocFieldData(void* group) {
    S_RadioStep("NPANL_RadioGetDocFieldData", "getting a document radio button field's value", [&](ElogRecord* rec) {
        DTILINE line = NPANL_ParentLine(group);
        if (!line) return;
        FieldValueMsg* msg = RequestOf(group);
        if (msg && msg->records) {
            if (!S_RequestNames(msg, group)) return;
            DtiGetField(line, RES_GetName(group), msg->records->value, rec);
            msg->count = 0;
            return;
        }
        char value[FIELD_VALUE_SIZE] = "";
        DtiGetField(line, RES_GetName(group), value, rec);
        OICOM_TrimStr(value);
        // The button that was on is switched off before the new value is shown, so that two are
        // not left on.
        if (void* on = S_OnButton(group)) BUT_SetOff(on);
        S_ShowValue(group, value);
    });
}

void NPANL_RadioSetDocFieldData(void* group) {
    void* on = S_OnButton(group);
    if (!on) return;
    S_RadioStep("NPANL_RadioSetDocFieldData", "setting a radio button's document field value", [&](ElogRecord* rec) {
        DTILINE line = NPANL_ParentLine(group);
        if (!line) return;
        FieldValueMsg* msg = RequestOf(group);
        if (msg && msg->records) {
            if (!S_RequestNames(msg, group)) return;
            DtiSetField(line, RES_GetName(group), msg->records->value, rec);
            // Must come before the count is cleared, as in the table version, or the value would
            // not be read back.
            NPANL_RadioGetDocFieldData(group);
            msg->count = 0;
            return;
        }
        DtiSetField(line, RES_GetName(group), RES_GetName(on), rec);
    });
}

int NPANL_RadioTableDefNfy(void* group, int event) {
    if (event == 10000) NPANL_RadioSetTableFieldData(group);
    else if (event == 10001) NPANL_RadioGetTableFieldData(group);
    else return NPANL_DefNfy(group, event);
    return 0;
}

int NPANL_RadioDocDefNfy(void* group, int event) {
    switch (event) {
    case 10000:
        NPANL_RadioSetDocFieldData(group);
        return 0;
    case 10001:
        NPANL_RadioGetDocFieldData(group);
        return 0;
    case 10043: {
        char value[FIELD_VALUE_SIZE] = "";
        auto* data = static_cast<CompLineMsg*>(RES_GetNfyData(group));
        // A line given with the event takes precedence over the buttons. With neither a line nor a
        // button on, no default is saved.
        if (data && data->line) {
            DtiGetField(data->line, RES_GetName(group), value, nullptr);
            OICOM_TrimStr(value);
        } else if (void* on = S_OnButton(group)) {
            // Copies at most one character less than the buffer holds; the buffer starts zeroed,
            // so the text stays terminated.
            STR_NCopy(value, RES_GetName(on), FIELD_VALUE_SIZE - 1);
        } else {
            return 0;
        }
        HLWGT_DocSaveDefaultField(group, RES_GetName(group), value);
        return 0;
    }
    case 10044: {
        char value[FIELD_VALUE_SIZE] = "";
        HLWGT_DocLoadDefaultField(group, RES_GetName(group), value);
        // Without a stored default the field and the buttons keep what they have.
        if (!*value) return 0;
        auto* data = static_cast<CompLineMsg*>(RES_GetNfyData(group));
        if (data && data->line) {
            DtiSetField(data->line, RES_GetName(group), value, nullptr);
            // Sent with null data so that the group shows the value: the line message of the
            // present event must not be taken for a field request.
            RES_NotifyData(group, 10001, nullptr);
            return 0;
        }
        if (DTILINE line = NPANL_ParentLine(group)) DtiSetField(line, RES_GetName(group), value, nullptr);
        NPANL_RadioGetDocFieldData(group);
        return 0;
    }
    default:
        return NPANL_DefNfy(group, event);
    }
}
