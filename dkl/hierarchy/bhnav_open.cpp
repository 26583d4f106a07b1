// Open business functions: the connection check before opening, the open instance with its first
// window, the counts kept in the hierarchy records, and forgetting a window when it closes (the
// instance goes with its last window).
#include <cstring>
#include <string>
#include <vector>

#include "dkl/hierarchy/bftbr.h"
#include "dkl/hierarchy/bhnav.h"
#include "dkl/shell/dkl.h"
#include "wkres/wkres_access.h"

namespace {

// Used as a format string whose one %s takes the application's complete name, so a changed text
// must keep exactly that one conversion.
constexpr const char* kFirstNotConnected =
    "Cannot open first window of Business Function. \n\n%s Application is not connected. \nChoose 'File:Connections' to connect";
constexpr const char* kFirstNotConnectedBare = "Cannot open first window of Business Function. \n\nApplication not connected.";

// Null, empty and spaces-only texts are blank: strspn counts the leading spaces, which equals the
// length only when nothing else follows. A tab is not blank.
bool S_OpenBlank(const char* text) { return !text || std::strspn(text, " ") == std::strlen(text); }

// An empty result means no usable name, and the caller picks the substitute: the bare message for
// the first window, "<Unknown>" in the list of applications.
std::string S_CompleteName(const char* appl) {
    const char* name = CWIN_GetCompleteLogicalAppName(appl, WMGR_GetMainWin());
    return S_OpenBlank(name) ? std::string() : std::string(name);
}

bool S_Connected(const char* appl) { return CWIN_AppIsConnected(WMGR_GetMainWin(), appl) != 0; }

int S_Alert(const std::string& text, bool question) {
    ALRTW_Alert* alert = question ? ALRTW_DefQuestionAlrtW(text.c_str()) : ALRTW_DefInfoAlrtW(text.c_str());
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    return answer;
}

// Searches the areas for the one whose function array holds this very pointer; null when none
// does, which S_CountOpenBFuncs accepts.
BAreaInfo* S_FindBAInfo(const BFuncInfo* info) {
    DynArray* areas = BHWGT_GetBAInfoList(BHWGT_GetNavState(BHNAV_GetCommonData()));
    for (int a = 0; a < ARR_Count(areas); ++a) {
        auto* area = static_cast<BAreaInfo*>(ARR_Get(areas, a));
        if (ARR_Find(area->functions, const_cast<BFuncInfo*>(info)) >= 0) return area;
    }
    return nullptr;
}

// Counts functions that are open, not their instances: open counts of 2, 0 and 1 give 2. The
// number is rebuilt from the records on each call instead of being stepped up or down.
void S_CountOpenBFuncs(BAreaInfo* area) {
    if (!area || !area->area) return;
    int open = 0;
    for (int f = 0; f < ARR_Count(area->functions); ++f) {
        auto* info = static_cast<BFuncInfo*>(ARR_Get(area->functions, f));
        if (info->function && info->function->openCount > 0) ++open;
    }
    area->area->openCount = static_cast<int16_t>(open);
}

void S_SetCount(BFuncInfo* info, int count) {
    info->openCount = static_cast<int16_t>(count);
    // The function's record is set before the area is counted, because the area count reads the
    // records and not info->openCount.
    BHIR_SetBFOpenCount(info->function, info->openCount);
    S_CountOpenBFuncs(S_FindBAInfo(info));
}

// Frees the leaf sources with their application strings, both arrays and the instance. The windows
// in the slots are not closed here, and the caller has to take the instance out of info->instances
// itself.
void S_DisposeInstance(BFuncInstanceInfo* instance) {
    for (int i = 0; i < ARR_Count(instance->leafSources); ++i) {
        auto* leaf = static_cast<BFLeafSource*>(ARR_Get(instance->leafSources, i));
        PTR_Dispose(leaf->appl);
        PTR_Dispose(leaf);
    }
    ARR_Dispose(instance->leafSources);
    ARR_Dispose(instance->windows);
    PTR_Dispose(instance);
}

}  // namespace

// Returns 2 when there is nothing to report (no function, no windows, or no named application
// unconnected), 1 after the notice about the first window, and otherwise the user's answer to the
// question.
int BHNAV_CheckConnections(BFRec* function) {
    if (!function || BHIR_GetWinCount(function) == 0) return 2;
    const char* first = BHIR_GetWinApplAt(function, 0);
    // A window with a blank application name needs no connection, so it is passed over here and in
    // the loop below.
    if (!S_OpenBlank(first) && !S_Connected(first)) {
        std::string name = S_CompleteName(first);
        char text[600];
        if (name.empty())
            std::snprintf(text, sizeof text, "%s", kFirstNotConnectedBare);
        else
            std::snprintf(text, sizeof text, kFirstNotConnected, name.c_str());
        S_Alert(text, false);
        return 1;
    }
    std::vector<std::string> windows, apps;
    for (int16_t w = 0; w < BHIR_GetWinCount(function); ++w) {
        const char* appl = BHIR_GetWinApplAt(function, w);
        if (S_OpenBlank(appl) || S_Connected(appl)) continue;
        const char* label = BHIR_GetWinLabelAt(function, w);
        windows.emplace_back(label ? label : "");
        bool known = false;
        // Applications are compared without case, so windows of "Sales" and "SALES" give one
        // application but still two window labels.
        for (const std::string& a : apps) known = known || strcasecmp(a.c_str(), appl) == 0;
        if (!known) apps.emplace_back(appl);
    }
    if (windows.empty()) return 2;
    std::string names;
    for (size_t i = 0; i < apps.size(); ++i) {
        std::string name = S_CompleteName(apps[i].c_str());
        names += (i ? ", " : "") + (name.empty() ? std::string("<Unknown>") : name);
    }
    std::string labels;
    for (const std::string& w : windows) labels += w + ", ";
    // Each label was added with a trailing ", ", and the last two characters become one space:
    // "Orders, Stock, " turns into "Orders, Stock ". The return on an empty window list guarantees
    // there is something to replace.
    labels.replace(labels.size() - 2, 2, " ");
    std::string text = std::string(apps.size() == 1 ? "Application" : "Applications") + " " + names + " not connected.\n\n" +
                       (windows.size() == 1 ? "Window" : "Windows") + " " + labels +
                       " of this Business Function will not be available.\n\nDo you wish to continue?";
    return S_Alert(text, true);
}

BFuncInstanceInfo* BHNAV_OpenBFunc(BFuncInfo* info) {
    if (!info || !info->function) return nullptr;
    int entries = BHIR_GetWinCount(info->function);
    if (entries == 0) {
        BHNAV_ShowMessage(2);
        return nullptr;
    }
    // Kept because opening the window may change info->openCount; the old value serves both the
    // failure path and the step up at the end.
    int before = info->openCount;
    BFuncInstanceInfo* instance = BHWGT_NewInstanceInfo();
    instance->leafSources = ARR_New();
    instance->windows = ARR_New();
    // One null slot for each window of the function, so that a slot's index is also the window's
    // index in the function's list. BHNAV_WindowClosed relies on this.
    for (int w = 0; w < entries; ++w) ARR_Set(instance->windows, ARR_Append(instance->windows, sizeof(void*)), nullptr);
    ARR_Set(info->instances, ARR_Append(info->instances, sizeof(void*)), instance);
    void* window = nullptr;
    int opened = BFTBR_OpenBFWindow(BHIR_GetWin(info->function, 0), info, instance, &window);
    if (!opened) {
        int at = ARR_Find(info->instances, instance);
        int last = ARR_Count(info->instances) - 1;
        // The last entry fills the gap and the tail is dropped, so the order of instances is not
        // kept: removing B from A, B, C leaves A, C.
        ARR_Set(info->instances, at, ARR_Get(info->instances, last));
        ARR_Delete(info->instances, last);
        S_DisposeInstance(instance);
        S_SetCount(info, before);
        return nullptr;
    }
    // Adds one only if the opening call left the count alone: from 2, an untouched count becomes
    // 3, and a count already moved to 3 stays 3.
    S_SetCount(info, info->openCount == before ? before + 1 : info->openCount);
    BHWGT_KeepOpenWindow(BHWGT_GetBFuncTBarBFWindowsArr(BHWGT_GetBFTBar()), window);
    return instance;
}

void BHNAV_FreeInstance(BFuncInfo* info, BFuncInstanceInfo* instance) {
    if (!info || !instance) return;
    int at = ARR_Find(info->instances, instance);
    if (at >= 0) ARR_Delete(info->instances, at);
    S_DisposeInstance(instance);
    // The count stops at 0. The instance is already gone at this point and must not be used by the
    // caller afterwards.
    S_SetCount(info, info->openCount > 0 ? info->openCount - 1 : 0);
}

void BHNAV_WindowClosed(void* window, BFuncInfo* info, BFuncInstanceInfo* instance) {
    // Only records the navigator still holds (a window may outlive the navigator's records).
    if (!info || !instance || !BHNAV_GetBFuncIndexes(info, nullptr, nullptr) || ARR_Find(info->instances, instance) < 0)
        return;
    int slot = BHWGT_FindSlotWindow(instance->windows, window);
    if (slot < 0) return;
    // The slot is emptied and not deleted, because deleting it would shift the later slots away
    // from their windows' indexes.
    ARR_Set(instance->windows, slot, nullptr);
    BHIR_DecWinNumber(BHIR_GetWin(info->function, static_cast<int16_t>(slot)));
    for (int i = 0; i < ARR_Count(instance->leafSources); ++i) {
        auto* leaf = static_cast<BFLeafSource*>(ARR_Get(instance->leafSources, i));
        if (BHWGT_GetLeafWindow(leaf) != window) continue;
        PTR_Dispose(leaf->appl);
        PTR_Dispose(leaf);
        int last = ARR_Count(instance->leafSources) - 1;
        // The last leaf source takes the freed one's place before the array shrinks. The loop then
        // ends, since one closing window gives up one leaf source.
        ARR_Set(instance->leafSources, i, ARR_Get(instance->leafSources, last));
        ARR_Delete(instance->leafSources, last);
        break;
    }
    // One filled slot is enough to keep the instance alive.
    for (int i = 0; i < ARR_Count(instance->windows); ++i)
        if (BHWGT_SlotWindow(instance->windows, i)) return;
    BHNAV_FreeInstance(info, instance);
    if (void* main = WMGR_GetMainWin()) RES_NotifyData(main, 10040, nullptr);
    void* toolbar = BHWGT_GetBFTBar();
    // The toolbar is cleared only when it shows exactly this function and this instance; one
    // showing another instance keeps it.
    if (toolbar && BHWGT_GetBFInfoFromTBar(toolbar) == info && BHWGT_GetBFInstanceInfoFromTBar(toolbar) == instance) {
        BHWGT_SetBFInfoInTBar(toolbar, nullptr);
        BHWGT_SetBFInstanceInfoInTBar(toolbar, nullptr);
    }
}
