// The advanced build window: a start and a target stage pick one of ten pair panels; the panels'
// fields share their values by meaning (kept in "formsmith.ini" under their names); Sel and Act
// pick files, Run converts copybooks through inkwellw and runs the stage chain.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "formsmith/program/fsprogram.h"
#include "platform/kit/kit.h"
#include "platform/kit/kitext.h"
#include "platform/kit/kitfile.h"

namespace {

constexpr const char* kMultiple = "- Mutiple Files Selected -";
constexpr int kPress = 150;

// Positions of a pair panel's objects (-1: none).
struct PanelLayout {
    int start, target;  // stage numbers
    int sel, act, run, close, input, action, dest, mapDir, save, first, lines;
};

const std::map<int, PanelLayout> kPanels = {
    {5, {1, 5, 0, 1, 2, 3, 4, 5, 6, 7, 8, 14, 15}},   {6, {1, 4, 0, 1, 2, 3, 4, 5, 6, 7, 8, 14, 15}},
    {7, {1, 3, 0, 1, 2, 3, 4, 5, 6, -1, 7, -1, -1}},  {8, {1, 2, 0, 1, 2, 3, 4, 5, 6, -1, 7, -1, -1}},
    {9, {2, 5, 0, -1, 1, 2, 3, -1, 4, 5, 6, 12, 13}}, {10, {2, 4, 0, -1, 1, 2, 3, -1, 4, 5, 6, 12, 13}},
    {11, {2, 3, 0, -1, 1, 2, 3, -1, 4, -1, 5, -1, -1}}, {12, {3, 5, 0, -1, 1, 2, 3, -1, 4, -1, 5, 10, 11}},
    {13, {3, 4, 0, -1, 1, 2, 3, -1, 4, -1, 5, 10, 11}}, {14, {4, 5, 0, -1, 1, 2, 3, -1, 4, -1, 5, -1, -1}},
};

void* g_window = nullptr;
int g_visible = 0;
std::map<std::string, std::string> g_shared;  // field name -> shared value

void* S_At(int index) { return g_window ? RES_GetChild(g_window, index) : nullptr; }
void* S_In(int panel, int index) { return index < 0 ? nullptr : RES_GetChild(S_At(panel), index); }
std::string S_Text(void* ted) { return ted ? TED_GetText(ted) : ""; }
std::string S_Name(void* object) { return object ? RES_GetName(object) : ""; }

int S_Radio(int panel) {
    for (int i = 0; i < 4; ++i)
        if (BUT_IsOn(RES_GetChild(S_At(panel), i))) return i;
    return -1;
}

int S_PanelFor(int start, int target) {
    for (const auto& [panel, layout] : kPanels)
        if (layout.start == start + 1 && layout.target == target + 2) return panel;
    return 0;
}

bool S_IsField(void* object) { return object && RES_GetClass(object) == TED_Class(); }

// The visible panel's texts become the shared values (a marker is not a value).
void S_Capture(int panel) {
    if (!panel) return;
    void* p = S_At(panel);
    for (int i = 0; i < RES_GetChildCount(p); ++i) {
        void* child = RES_GetChild(p, i);
        std::string name = S_Name(child);
        if (S_IsField(child) && name.rfind("ABLD_", 0) == 0 && S_Text(child) != kMultiple)
            g_shared[name] = S_Text(child);
    }
}

void S_Fill(int panel) {
    void* p = S_At(panel);
    for (int i = 0; i < RES_GetChildCount(p); ++i) {
        void* child = RES_GetChild(p, i);
        auto it = g_shared.find(S_Name(child));
        if (S_IsField(child) && it != g_shared.end()) TED_SetText(child, it->second.c_str());
    }
}

void S_ShowPair() {
    int panel = S_PanelFor(S_Radio(0), S_Radio(1));
    S_Capture(g_visible);
    FP_Release(&FS_Selection());
    for (const auto& entry : kPanels) VOBJ_Hide(S_At(entry.first));
    if (!panel) return;
    S_Fill(panel);
    VOBJ_Show(S_At(panel));
    g_visible = panel;
}

// A start enables the targets after it and moves a disabled selection to the first allowed one.
void S_StartChosen() {
    int start = S_Radio(0);
    void* targets = S_At(1);
    for (int t = 0; t < 4; ++t) {
        void* radio = RES_GetChild(targets, t);
        if (t >= start) VOBJ_Enable(radio);
        else VOBJ_Disable(radio);
    }
    if (S_Radio(1) < start) {
        for (int t = 0; t < 4; ++t) BUT_SetOff(RES_GetChild(targets, t));
        BUT_SetOn(RES_GetChild(targets, start));
    }
    S_ShowPair();
}

int S_StartProc(void* radio, int event) {
    int result = BUT_DefNfy(radio, event);
    if (event == kPress) S_StartChosen();
    return result;
}

int S_TargetProc(void* radio, int event) {
    int result = BUT_DefNfy(radio, event);
    if (event == kPress) S_ShowPair();
    return result;
}

int S_KindProc(void* radio, int event) {
    int result = BUT_DefNfy(radio, event);
    if (event == kPress) WIN_SetTitle(g_window, BUT_IsOn(RES_GetChild(S_At(15), 0)) ? "Advanced Table Build"
                                                                                     : "Advanced Document Build");
    return result;
}

bool S_Table() { return BUT_IsOn(RES_GetChild(S_At(15), 0)); }

int S_PanelOf(void* object) {
    void* parent = RES_GetParent(object);
    for (const auto& entry : kPanels)
        if (S_At(entry.first) == parent) return entry.first;
    return 0;
}

// The input field after a selection: one path, or the marker for several.
void S_ShowSelection(void* field) {
    int count = FP_Count(&FS_Selection());
    if (count == 1) {
        TED_SetText(field, FP_First(&FS_Selection()));
        g_shared[S_Name(field)] = FP_First(&FS_Selection());
    } else if (count > 1) {
        if (S_Text(field) != kMultiple) g_shared[S_Name(field)] = S_Text(field);
        TED_SetText(field, kMultiple);
    } else {
        TED_SetText(field, g_shared[S_Name(field)].c_str());
    }
}

std::string S_WithSeparator(const std::string& text) {
    if (text.empty()) return text;  // an empty field is no directory
    return text.back() == '/' || text.back() == '\\' ? text : text + "/";
}

int S_Number(void* field, bool table) {
    std::string text = S_Text(field);
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end) return table ? -1 : 0;
    return static_cast<int>(value);
}

}  // namespace

void ABLD_SelectFiles(int panel, int input, const char* title, const char* filter, int multiple) {
    void* field = S_In(panel, input);
    FP_Release(&FS_Selection());
    std::string from = S_Text(field) == kMultiple ? g_shared[S_Name(field)] : S_Text(field);
    FP_List* chosen = FP_SelectFiles(title, from.c_str(), filter, multiple);
    std::swap(FS_Selection(), *chosen);
    FP_FreeList(chosen);
    S_ShowSelection(field);
}

void ABLD_SelectFile(int panel, int action, const char* title, const char* filter) {
    void* field = S_In(panel, action);
    FP_List* chosen = FP_SelectFiles(title, S_Text(field).c_str(), filter, 0);
    if (FP_Count(chosen)) {
        TED_SetText(field, FP_First(chosen));
        g_shared[S_Name(field)] = FP_First(chosen);
    }
    FP_FreeList(chosen);
}

void ABLD_RunChain(int panel) {
    const PanelLayout& l = kPanels.at(panel);
    S_Capture(panel);  // typed texts become the shared values, as when the field loses the focus
    void* input = S_In(panel, l.input);
    std::string text = S_Text(input);
    if (text != kMultiple) {
        FP_Release(&FS_Selection());
        FP_List* found = FP_FindFiles(text.c_str());
        std::swap(FS_Selection(), *found);
        FP_FreeList(found);
    }
    if (FP_Count(&FS_Selection()) == 0) {
        std::string alert = "No files matching " + text + " were found";
        FP_Info(alert.c_str());
        return;
    }
    bool table = S_Table();
    int first = -1, lines = -1;
    if (l.first >= 0 && l.lines >= 0) {
        first = S_Number(S_In(panel, l.first), table);
        lines = S_Number(S_In(panel, l.lines), table);
    }
    std::string mapDir = l.mapDir >= 0 ? S_WithSeparator(S_Text(S_In(panel, l.mapDir))) : "";
    std::string dest = S_WithSeparator(S_Text(S_In(panel, l.dest)));
    // A document's code comes from a file's name: the first selected one for a selection.
    std::string named = text == kMultiple ? FP_First(&FS_Selection()) : text;
    FromToResult result = FromTo(&FS_Selection(), l.start, l.target, mapDir.c_str(), dest.c_str(), first, lines);
    FP_Release(&FS_Selection());
    if (dest.empty() && (l.target == 2 || l.target == 3))
        FP_Info("No destination directory given: the results were not copied");
    ABLD_CompleteRun(result, table, named);
    S_ShowSelection(input);
}

// Copybook panels: inkwellw, then the detail panel of the same target runs the chain.
void ABLD_RunCopybooks(int panel, void* button) {
    const PanelLayout& l = kPanels.at(panel);
    S_Capture(panel);
    std::string text = S_Text(S_In(panel, l.input));
    std::string action = S_Text(S_In(panel, l.action));
    std::string outDir = panel == 8 ? S_Text(S_In(panel, l.dest)) : std::string(FSELW_GetCurDir());
    FP_List* details = ABLD_ConvertCopybooks(&FS_Selection(), text.c_str(), action.c_str(), outDir.c_str(), button,
                                             S_Table());
    if (!details) return;
    FP_Release(&FS_Selection());
    std::swap(FS_Selection(), *details);
    FP_FreeList(details);
    if (panel == 8) {
        FP_Release(&FS_Selection());
        return;
    }
    int detailPanel = panel + 4;
    const PanelLayout& d = kPanels.at(detailPanel);
    void* detailInput = S_In(detailPanel, d.input);
    TED_SetText(detailInput, FP_Count(&FS_Selection()) == 1 ? FP_First(&FS_Selection()) : kMultiple);
    TED_SetText(S_In(detailPanel, d.dest), S_Text(S_In(panel, l.dest)).c_str());
    if (panel == 5 || panel == 6) {
        TED_SetText(S_In(detailPanel, d.mapDir), S_Text(S_In(panel, l.mapDir)).c_str());
        TED_SetText(S_In(detailPanel, d.first), S_Text(S_In(panel, l.first)).c_str());
        TED_SetText(S_In(detailPanel, d.lines), S_Text(S_In(panel, l.lines)).c_str());
    }
    RES_Notify(S_In(detailPanel, d.run), kPress);
    S_ShowSelection(S_In(panel, l.input));
    FP_Release(&FS_Selection());
}

namespace {

void S_SaveFields() {
    S_Capture(g_visible);
    for (const auto& [name, value] : g_shared) {
        for (const auto& entry : kPanels) {
            void* p = S_At(entry.first);
            for (int i = 0; i < RES_GetChildCount(p); ++i) {
                void* child = RES_GetChild(p, i);
                if (S_Name(child) == name) {
                    FS_SaveWidgetValue(child, value.c_str());
                    goto saved;
                }
            }
        }
    saved:;
    }
}

int S_ButtonProc(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != kPress) return result;
    int panel = S_PanelOf(button);
    const PanelLayout& l = kPanels.at(panel);
    int index = -1;
    for (int i = 0; i < RES_GetChildCount(S_At(panel)); ++i)
        if (RES_GetChild(S_At(panel), i) == button) index = i;
    if (index == l.sel) {
        if (l.start == 1) ABLD_SelectFiles(panel, l.input, "Select TermPress CPY Files...", "*.cpy", 1);
        else if (l.start == 2) ABLD_SelectFiles(panel, l.input, "Select Dtl Files...", "*.dtl", 1);
        else if (l.start == 3) ABLD_SelectFiles(panel, l.input, "Select Map Files...", "*.map", 1);
        else ABLD_SelectFiles(panel, l.input, "Select Asd Files...", "*.asd", 1);
    } else if (index == l.act) {
        ABLD_SelectFile(panel, l.action, "Select Action Line File...", "*.cpy");
    } else if (index == l.run) {
        if (l.start == 1) ABLD_RunCopybooks(panel, button);
        else ABLD_RunChain(panel);
    } else if (index == l.close) {
        FS_SetBusy(g_window, 1);
        if (BUT_IsOn(S_In(panel, l.save))) S_SaveFields();
        FS_SetBusy(g_window, 0);
        WIN_Close(g_window);
    } else if (index == l.save) {
        bool on = BUT_IsOn(button);
        for (const auto& entry : kPanels) {
            void* save = S_In(entry.first, entry.second.save);
            if (on) BUT_SetOn(save);
            else BUT_SetOff(save);
        }
    }
    return result;
}

// The window forgets its state as it is destroyed, however it was closed (Close button, frame),
// so that it can be opened again.
int S_WindowProc(void* window, int event) {
    if (event == KEV_DESTROY && window == g_window) {
        g_window = nullptr;
        g_visible = 0;
        g_shared.clear();
    }
    return WIN_DefNfy(window, event);
}

}  // namespace

void ABLD_OpenWindow(bool table) {
    if (g_window) return;
    g_window = WIN_Load("Utils", "Advanced");
    if (!g_window) return;
    RES_SetNfy(g_window, S_WindowProc);
    for (int i = 0; i < 4; ++i) {
        RES_SetNfy(RES_GetChild(S_At(0), i), S_StartProc);
        RES_SetNfy(RES_GetChild(S_At(1), i), S_TargetProc);
    }
    for (int i = 0; i < 2; ++i) RES_SetNfy(RES_GetChild(S_At(15), i), S_KindProc);
    for (const auto& [panel, layout] : kPanels) {
        for (int index : {layout.sel, layout.act, layout.run, layout.close, layout.save})
            if (index >= 0) RES_SetNfy(S_In(panel, index), S_ButtonProc);
    }
    WIN_Init(g_window);
    g_shared.clear();
    for (const auto& [panel, layout] : kPanels) {
        void* p = S_At(panel);
        BUT_SetOn(S_In(panel, layout.save));
        for (int i = 0; i < RES_GetChildCount(p); ++i) {
            void* child = RES_GetChild(p, i);
            std::string value;
            if (!S_IsField(child) || S_Name(child).rfind("ABLD_", 0) != 0) continue;
            if (FS_LoadWidgetValue(child, &value)) g_shared[S_Name(child)] = value;
            else if (!g_shared.count(S_Name(child))) g_shared[S_Name(child)] = S_Text(child);
        }
    }
    BUT_SetOn(RES_GetChild(S_At(0), 0));
    BUT_SetOn(RES_GetChild(S_At(1), 3));
    BUT_SetOn(RES_GetChild(S_At(15), table ? 0 : 1));
    WIN_SetTitle(g_window, table ? "Advanced Table Build" : "Advanced Document Build");
    g_visible = 0;
    S_ShowPair();
    WIN_Show(g_window);
}
