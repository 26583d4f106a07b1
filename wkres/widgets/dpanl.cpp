// The document panel DPanl: binds the widgets inside it to one component of the window's document
// (found or made at creation, with one line when new), keeps the current line in its client record
// and follows a panel list's selection when it is named as one of its details.
#include <cstddef>

#include "dkl/shell/dkl.h"
#include "wkres/widgets/pnlst.h"
#include "wkres/widgets/widgets.h"
#include "utilbox/elog.h"
#include "wkres/appwin/dwin.h"
#include "wkres/internal.h"

namespace {

// The count in g_dpanlClass must match the entries here, and compName must stay a string pointer,
// as the attribute is reached by its offset in the record.
const CLASS_Attr kDPanlAttrs[] = {{"CompName", CLASS_ATTR_STRING, offsetof(DPanlRec, compName)}};
// The base stays null until DPANL_Install sets it, since PANEL_Class() is asked for at run time.
CLASS_Rec g_dpanlClass = {"DPanl", nullptr, sizeof(DPanlRec), 0xa6, kDPanlAttrs, 1, nullptr, nullptr, nullptr};

// The panel's record; an empty stand-in for an object of another class.
DPanlRec g_noDPanl;
DPanlRec* S_DPanlRec(void* p) {
    if (p && CLASS_IsSubclass(RES_GetClass(p), &g_dpanlClass)) return static_cast<DPanlRec*>(p);
    g_noDPanl = DPanlRec{};
    return &g_noDPanl;
}
// Callers test for null: S_Release leaves the client empty.
DocPanelRec* S_Data(void* p) { return static_cast<DocPanelRec*>(RES_GetClient(p)); }

void S_Release(void* panel) {
    std::free(S_Data(panel));
    RES_SetClient(panel, nullptr);
}

void S_InitDocPanel(void* panel) {
    // Zeroed memory leaves component and line null, which the notifications read as "not bound".
    auto* data = static_cast<DocPanelRec*>(std::calloc(1, sizeof(DocPanelRec)));
    RES_SetClient(panel, data);
    const char* name = S_DPanlRec(panel)->compName;
    // A panel without a component name stays unbound here; the 10023 case then gives it its
    // parent's component and line.
    if (!name || !*name) return;
    DTIDOC doc = DWIN_GetDoc(VOBJ_GetWindow(panel));
    ElogRecord rec;
    ElogEnter(&rec, nullptr, "dpanl", "DPANL,S_InitDocPanel", "dkl", "initializing a document panel");
    int failed = ElogCatch(&rec, [&] {
        DTICOMP comp = nullptr;
        // The lookup gets no error record, so a component that is not there is judged by the
        // result and made below.
        if (DtiGetComponent(doc, &comp, name, nullptr) != 0 || !comp) {
            DtiAddComponent(doc, &comp, name, &rec);
            DTILINE added = nullptr;
            DtiInsertAfterLine(comp, &added, nullptr, &rec);
        }
        // A header component keeps its fields on the component itself (it has no lines): the
        // component is then the item the widgets read and write.
        DTILINE line = comp;
        if (DtiGetNumLines(comp) > 0) DtiGetNthLine(comp, &line, 0, &rec);
        // Stored only after the document calls have succeeded, so the record does not hold a
        // half-made binding.
        data->component = comp;
        data->line = line;
        return 0;
    });
    // The record goes before the message is shown, so a notification arriving meanwhile finds no
    // data and counts the panel as unbound.
    if (failed) {
        S_Release(panel);
        wkres::Alert(ALRTW_INFO, rec.text);
        ERR_FailSilent();
    }
    // 10023 must come first: nested document panels take their line from it, and without a line
    // they drop the 10001 that refreshes the fields.
    PANEL_PropagateNfy(panel, 10023);
    PANEL_PropagateNfyArg(panel, 10001, nullptr);
}

// For a panel list's row events the descriptor lives on the stack of pnlst::NotifyRowViews, so it
// may be used only while the notification runs.
PnLstRowDesc* S_RowDesc(void* panel) {
    auto* event = static_cast<PnLstRowEvent*>(RES_GetNfyData(panel));
    return event ? event->desc : nullptr;
}

// Only the first record's field specification is compared; an unbound panel or an incomplete
// message gives false.
bool S_RequestForMyComponent(void* panel) {
    auto* msg = static_cast<FieldValueMsg*>(RES_GetNfyData(panel));
    DocPanelRec* data = S_Data(panel);
    if (!data || !data->component || !msg || !msg->records) return false;
    const char* wanted = FLDSP_GetComponentName(msg->records->fieldSpec);
    return STR_Equal(DtiGetComponentId(static_cast<DTICOMP>(data->component)), wanted) != 0;
}

}  // namespace

int DPANL_LoadInit() { return RES_LoadModule("WKRES", "WKRES.dat"); }
int DPANL_Install() {
    if (CLASS_Find("DPanl") == &g_dpanlClass) return 1;
    g_dpanlClass.base = PANEL_Class();
    CLASS_SetDefNfy(&g_dpanlClass, DPANL_DefNfy);
    return CLASS_Register(&g_dpanlClass);
}
CLASS_Rec* DPANL_Class() { return &g_dpanlClass; }
void* DPANL_Create() { return CLASS_NewObject(&g_dpanlClass); }
const char* DPANL_GetCompName(void* p) { return S_DPanlRec(p)->compName; }
void DPANL_SetCompName(void* p, const char* text) {
    if (!text || S_DPanlRec(p) == &g_noDPanl) return;
    PTR_Dispose(S_DPanlRec(p)->compName);
    S_DPanlRec(p)->compName = STR_Dup(text, -1);
}
// These numbers are separate from the component and line in the client record, which are the ones
// DPANL_DefNfy works with.
int32_t DPANL_GetComp(void* p) { return S_DPanlRec(p)->comp; }
void* DPANL_SetComp(void* p, int32_t v) { S_DPanlRec(p)->comp = v; return p; }
int32_t DPANL_GetLine(void* p) { return S_DPanlRec(p)->line; }
void* DPANL_SetLine(void* p, int32_t v) { S_DPanlRec(p)->line = v; return p; }

int DPANL_DefNfy(void* panel, int event) {
    DocPanelRec* data = S_Data(panel);
    switch (event) {
    case KEV_CREATE:
        PANEL_DefNfy(panel, event);
        S_InitDocPanel(panel);
        return 1;
    case KEV_DESTROY:
        S_Release(panel);
        return PANEL_DefNfy(panel, event);
    case 10000:
    case 10001:
        if (!data || !data->line) return 1;
        // No data means a refresh of the whole panel; with data, only a request naming this
        // panel's component is passed on.
        if (!RES_GetNfyData(panel)) PANEL_PropagateNfyArg(panel, event, nullptr);
        else if (S_RequestForMyComponent(panel)) NPANL_PartialPropagate(panel, event);
        return 1;
    case 10019: case 10020: case 10021: case 10022:
        NPANL_PartialPropagate(panel, event);
        return 1;
    case 10023:
        // A panel that already has a line stops 10023 here, so a new line reaches the panels below
        // only after 10024 has cleared the old one. The parent's client is read as a DocPanelRec
        // without a class check, so it must have that layout.
        if (data && !data->line) {
            if (auto* parent = static_cast<DocPanelRec*>(RES_GetClient(RES_GetParent(panel)))) {
                data->component = parent->component;
                data->line = parent->line;
            }
            PANEL_PropagateNfy(panel, 10023);
        }
        return 1;
    case 10024:
        if (data) data->line = nullptr;
        PANEL_PropagateNfy(panel, 10024);
        return 1;
    case 10027:
    case 10028: {
        PnLstRowDesc* desc = S_RowDesc(panel);
        // An event about another component's rows is no change for this panel, but panels inside
        // it may be bound to that component.
        if (!data || !desc || desc->comp != data->component) {
            NPANL_PartialPropagate(panel, event);
            return 1;
        }
        if (event == 10027) {
            data->line = desc->line;
            PANEL_PropagateNfy(panel, 10023);
            PANEL_PropagateNfyArg(panel, 10001, nullptr);
        } else {
            data->line = nullptr;
            PANEL_PropagateNfy(panel, 10024);
        }
        return 1;
    }
    case 10061:
        PANEL_DefNfy(panel, event);
        VOBJ_SetFocus(panel);
        return 1;
    default:
        return NPANL_DefNfy(panel, event);
    }
}
