// The advanced build window: a start and a target stage pick one of ten pair panels; the panels'
// fields share their values by meaning (kept in "formsmith.ini" under their names). The window's
// objects talk to each other only through the program events 3001-3026 and 1002 (fsadvanced.h):
// the choices ask for a pair, the window passes it to the panels, a panel shows its fields' shared
// values, Save boxes follow each other and save their panel when the window closes.
#include "formsmith/program/fsadvanced.h"

#include <map>
#include <string>

#include "formsmith/program/fsprogram.h"
#include "platform/kit/kit.h"

namespace abld {
namespace {

constexpr int kPress = KEV_PRESS;
constexpr int kStartPanel = 0, kTargetPanel = 1, kKindPanel = 15;

const std::map<int, PanelLayout> kPanels = {
    {5, {1, 5, 0, 1, 2, 3, 4, 5, 6, 7, 8, 14, 15}},   {6, {1, 4, 0, 1, 2, 3, 4, 5, 6, 7, 8, 14, 15}},
    {7, {1, 3, 0, 1, 2, 3, 4, 5, 6, -1, 7, -1, -1}},  {8, {1, 2, 0, 1, 2, 3, 4, 5, 6, -1, 7, -1, -1}},
    {9, {2, 5, 0, -1, 1, 2, 3, -1, 4, 5, 6, 12, 13}}, {10, {2, 4, 0, -1, 1, 2, 3, -1, 4, 5, 6, 12, 13}},
    {11, {2, 3, 0, -1, 1, 2, 3, -1, 4, -1, 5, -1, -1}}, {12, {3, 5, 0, -1, 1, 2, 3, -1, 4, -1, 5, 10, 11}},
    {13, {3, 4, 0, -1, 1, 2, 3, -1, 4, -1, 5, 10, 11}}, {14, {4, 5, 0, -1, 1, 2, 3, -1, 4, -1, 5, -1, -1}},
};

void* g_window = nullptr;
bool g_tableAtOpen = true;
std::map<std::string, std::string> g_shared;  // field name (its meaning) -> shared value

// The pair event of start s and target t (0-based choices), 0 where the pair does not exist.
int PairEvent(int s, int t) {
    static const int kEvents[4][4] = {
        {3009, 3010, 3011, 3012}, {0, 3013, 3014, 3015}, {0, 0, 3016, 3017}, {0, 0, 0, 3018}};
    return s >= 0 && s < 4 && t >= 0 && t < 4 ? kEvents[s][t] : 0;
}

// The pair panel a pair event shows.
int PanelForPair(int event) {
    static const int kShown[] = {8, 7, 6, 5, 11, 10, 9, 13, 12, 14};
    return event >= kPairFirst && event <= kPairLast ? kShown[event - kPairFirst] : 0;
}

int IndexIn(const void* object) {
    void* parent = RES_GetParent(object);
    for (int i = 0; parent && i < RES_GetChildCount(parent); ++i)
        if (RES_GetChild(parent, i) == object) return i;
    return -1;
}

// Passes the event to every object of the container; containers among them pass it on.
void PassToObjects(void* container, int event) {
    for (int i = 0; i < RES_GetChildCount(container); ++i) RES_Notify(RES_GetChild(container, i), event);
}

bool IsPairEvent(int event) { return event >= kPairFirst && event <= kPairLast; }

// ---- The window -------------------------------------------------------------------------------

void SetTitle() { WIN_SetTitle(g_window, TableBuild() ? "Advanced Table Build" : "Advanced Document Build"); }

int WindowProc(void* window, int event) {
    if (event == KEV_CREATE) {
        int result = WIN_DefNfy(window, event);
        SetTitle();
        RES_Notify(window, 3012);  // copybook -> RC first
        return result;
    }
    if (IsPairEvent(event) || event == kClosing || event == kSaveBoxesOn || event == kSaveBoxesOff) {
        PassToObjects(window, event);
        return 1;
    }
    // The window forgets its state as it is destroyed, however it was closed (Close button,
    // frame), so that it can be opened again.
    if (event == KEV_DESTROY && window == g_window) {
        int result = WIN_DefNfy(window, event);
        g_window = nullptr;
        g_shared.clear();
        return result;
    }
    return WIN_DefNfy(window, event);
}

// ---- Start and target choices -----------------------------------------------------------------

int StartPanelProc(void* panel, int event) {
    if (event >= kTargetChosen && event < kTargetChosen + 4) {
        PassToObjects(panel, event);
        return 1;
    }
    return PANEL_DefNfy(panel, event);
}

int TargetPanelProc(void* panel, int event) {
    if (event >= kStartChosen && event < kStartChosen + 4) {
        PassToObjects(panel, event);
        return 1;
    }
    return PANEL_DefNfy(panel, event);
}

// Start radio s: pressed, it tells the targets; asked by a target t, the selected one names the pair.
int StartRadioProc(void* radio, int event) {
    int s = IndexIn(radio);
    if (event == KEV_CREATE) {
        int result = BUT_DefNfy(radio, event);
        if (s == 0) BUT_SetOn(radio);
        return result;
    }
    if (event == kPress) {
        int result = BUT_DefNfy(radio, event);
        RES_Notify(ObjectAt(kTargetPanel), kStartChosen + s);
        return result;
    }
    if (event >= kTargetChosen && event < kTargetChosen + 4) {
        int pair = PairEvent(s, event - kTargetChosen);
        if (pair && BUT_IsOn(radio)) RES_Notify(g_window, pair);
        return 1;
    }
    return BUT_DefNfy(radio, event);
}

// Target radio t: pressed, it turns on and asks the start; told of a start s, it is enabled when
// it comes after s, and a selected target that may no longer be chosen hands over to target s.
int TargetRadioProc(void* radio, int event) {
    int t = IndexIn(radio);
    if (event == KEV_CREATE) {
        int result = BUT_DefNfy(radio, event);
        if (t == 3) BUT_SetOn(radio);
        return result;
    }
    if (event == kPress) {
        BUT_SetOn(radio);
        int result = BUT_DefNfy(radio, event);
        RES_Notify(ObjectAt(kStartPanel), kTargetChosen + t);
        return result;
    }
    if (event >= kStartChosen && event < kStartChosen + 4) {
        int s = event - kStartChosen;
        bool allowed = t >= s;
        if (t < 3) {
            if (allowed) VOBJ_Enable(radio);
            else VOBJ_Disable(radio);
        }
        if (BUT_IsOn(radio)) {
            if (allowed) RES_Notify(g_window, PairEvent(s, t));
            else RES_Notify(RES_GetChild(RES_GetParent(radio), s), kPress);
        }
        return 1;
    }
    return BUT_DefNfy(radio, event);
}

int KindRadioProc(void* radio, int event) {
    if (event == KEV_CREATE) {
        int result = BUT_DefNfy(radio, event);
        if ((IndexIn(radio) == 0) == g_tableAtOpen) BUT_SetOn(radio);
        return result;
    }
    int result = BUT_DefNfy(radio, event);
    if (event == kPress) SetTitle();
    return result;
}

// ---- Pair panels ------------------------------------------------------------------------------

int PairPanelProc(void* panel, int event) {
    if (event == KEV_CREATE) {
        int result = PANEL_DefNfy(panel, event);
        if (IndexIn(panel) == 9) VOBJ_Show(panel);
        else VOBJ_Hide(panel);
        return result;
    }
    if (IsPairEvent(event)) {
        if (PanelForPair(event) == IndexIn(panel)) {
            RES_Notify(panel, kShowShared);
            VOBJ_Show(panel);
        } else {
            VOBJ_Hide(panel);
        }
        return 1;
    }
    if (event == kSaveValues || event == kClosing || event == kShowShared || event == kSaveBoxesOn ||
        event == kSaveBoxesOff) {
        PassToObjects(panel, event);
        return 1;
    }
    return PANEL_DefNfy(panel, event);
}

// ---- Fields -----------------------------------------------------------------------------------

bool IsMapDirectory(const void* field) { return std::string(RES_GetName(field)) == "ABLD_MapDir"; }

// Input, action-line, destination and map-directory fields: each shows and keeps the shared value
// of its meaning.
int FieldProc(void* field, int event) {
    switch (event) {
        case KEV_CREATE: {
            int result = TED_DefNfy(field, event);
            std::string saved;
            if (FS_LoadWidgetValue(field, &saved)) TED_SetText(field, saved.c_str());
            Shared(field) = Text(field);
            return result;
        }
        case KEV_FOCUS_OUT:
            if (Text(field) != kMultiple) Shared(field) = Text(field);
            return TED_DefNfy(field, event);
        case KEV_TEXT_CHANGED:
        case KEV_VALUE_ENTERED:   // the field left changed, or a button acting on the window
            if (Text(field) != kMultiple) Shared(field) = Text(field);
            return 1;
        case kSaveValues:
            FS_SaveWidgetValue(field, Shared(field).c_str());
            return 1;
        case kShowShared:
            if (!IsMapDirectory(field)) FP_Release(&FS_Selection());
            TED_SetText(field, Shared(field).c_str());
            return 1;
        case kSelectionChanged: {
            if (IsMapDirectory(field)) break;
            int count = FP_Count(&FS_Selection());
            if (count == 1) {
                TED_SetText(field, FP_First(&FS_Selection()));
                Shared(field) = FP_First(&FS_Selection());
            } else if (count > 1) {
                if (Text(field) != kMultiple) Shared(field) = Text(field);
                TED_SetText(field, kMultiple);
            } else {
                TED_SetText(field, Shared(field).c_str());
            }
            return 1;
        }
        case kClosing:
            return 1;
        default:
            break;
    }
    return TED_DefNfy(field, event);
}

// First map field and error lines: a number or "Def"; not shared and not saved.
int NumberProc(void* field, int event) {
    if (event == KEV_TEXT_CHANGED) return 1;
    return TED_DefNfy(field, event);
}

// ---- Save boxes and Close buttons -------------------------------------------------------------

int SaveBoxProc(void* box, int event) {
    switch (event) {
        case KEV_CREATE: {
            int result = BUT_DefNfy(box, event);
            BUT_SetOn(box);
            return result;
        }
        case kPress: {
            int result = BUT_DefNfy(box, event);
            RES_Notify(g_window, BUT_IsOn(box) ? kSaveBoxesOn : kSaveBoxesOff);
            return result;
        }
        case kSaveBoxesOn:
            BUT_SetOn(box);
            return 1;
        case kSaveBoxesOff:
            BUT_SetOff(box);
            return 1;
        case kClosing:
            if (BUT_IsOn(box)) RES_Notify(RES_GetParent(box), kSaveValues);
            return BUT_DefNfy(box, event);
        default:
            return BUT_DefNfy(box, event);
    }
}

int CloseProc(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != kPress) return result;
    void* window = g_window;
    FS_SetBusy(window, 1);
    bool saved = FS_SaveSettings(window, kClosing);
    FS_SetBusy(window, 0);
    if (saved) WIN_Close(window);   // a failed save keeps the window open with its values
    return result;
}

void InstallPanel(int panel, const PanelLayout& l) {
    void* p = ObjectAt(panel);
    RES_SetNfy(p, PairPanelProc);
    for (int index : {l.sel, l.act, l.run})
        if (index >= 0) RES_SetNfy(ObjectIn(panel, index), ActionProc);
    RES_SetNfy(ObjectIn(panel, l.close), CloseProc);
    RES_SetNfy(ObjectIn(panel, l.save), SaveBoxProc);
    for (int index : {l.input, l.action, l.dest, l.mapDir})
        if (index >= 0) RES_SetNfy(ObjectIn(panel, index), FieldProc);
    for (int index : {l.first, l.lines})
        if (index >= 0) RES_SetNfy(ObjectIn(panel, index), NumberProc);
}

}  // namespace

const PanelLayout* Layout(int panel) {
    auto it = kPanels.find(panel);
    return it == kPanels.end() ? nullptr : &it->second;
}

void* Window() { return g_window; }
void* ObjectAt(int index) { return g_window ? RES_GetChild(g_window, index) : nullptr; }
void* ObjectIn(int panel, int index) { return index < 0 ? nullptr : RES_GetChild(ObjectAt(panel), index); }

int PanelOf(const void* object) {
    void* parent = object ? RES_GetParent(object) : nullptr;
    for (const auto& entry : kPanels)
        if (parent && ObjectAt(entry.first) == parent) return entry.first;
    return 0;
}

bool TableBuild() { return BUT_IsOn(RES_GetChild(ObjectAt(kKindPanel), 0)) != 0; }
std::string& Shared(const void* field) { return g_shared[RES_GetName(field)]; }
std::string Text(const void* field) { return field ? TED_GetText(field) : ""; }

}  // namespace abld

void ABLD_OpenWindow(bool table) {
    using namespace abld;
    if (g_window) return;
    g_window = WIN_Load("Utils", "Advanced");
    if (!g_window) return;
    g_tableAtOpen = table;
    g_shared.clear();
    RES_SetNfy(g_window, WindowProc);
    RES_SetNfy(ObjectAt(kStartPanel), StartPanelProc);
    RES_SetNfy(ObjectAt(kTargetPanel), TargetPanelProc);
    for (int i = 0; i < 4; ++i) {
        RES_SetNfy(RES_GetChild(ObjectAt(kStartPanel), i), StartRadioProc);
        RES_SetNfy(RES_GetChild(ObjectAt(kTargetPanel), i), TargetRadioProc);
    }
    for (int i = 0; i < 2; ++i) RES_SetNfy(RES_GetChild(ObjectAt(kKindPanel), i), KindRadioProc);
    for (const auto& [panel, layout] : kPanels) InstallPanel(panel, layout);
    WIN_Init(g_window);
    if (g_window) WIN_Show(g_window);
}
