// The dictionary build window: Start Build runs the build, the status line and the log follow it.
#include <cstring>
#include <string>

#include "overseer/dictbuild.h"
#include "overseer/tool.h"
#include "platform/kit/kit.h"

// Runs the dictionary build from a modal window and shows its progress. DictBuild_Open keeps both
// directories in globals, because the button handler receives only a button and an event. A press
// on Start calls DictBuild_Run directly, and the build's messages come back through
// DictBuild_Status and DictBuild_Log, which write into the window's children 2 and 3. Child 0 is
// Close and child 1 is Start.
void DictBuild_LogAppend(const char* text);
void DictBuild_LogClear();

namespace {

void* g_buildWindow = nullptr;
std::string g_source, g_dictionary;

// Handles waiting events from inside the build, which holds up the modal loop until it returns.
// Handlers can therefore run between two steps of a build.
void S_Flush() {
    EVT_Flush();
    while (EVT_IsPending() == 1) EVT_DispatchOne();
}

int S_BuildButtonNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* close = RES_GetChild(g_buildWindow, 0);
    void* start = RES_GetChild(g_buildWindow, 1);
    if (button == close) {
        WIN_EndModal(g_buildWindow, 0);
        return 1;
    }
    if (button == start) {
        if (void* log = RES_GetChild(g_buildWindow, 3)) TED_Clear(log);
        DictBuild_LogClear();
        // Both buttons are disabled before the run because S_Flush dispatches events during it: a
        // press could otherwise start a second build or end the window under the first. Only Close
        // is enabled again afterwards.
        Buttons_Disable(start);
        BUT_SetText(close, "&Close");
        Buttons_Disable(close);
        int result = DictBuild_Run(g_source.c_str(), g_dictionary.c_str());
        if (result == 0)
            DictBuild_Status("Process Complete.");
        else if (result == kDictBuildPending)
            DictBuild_Print("Build failed: the dictionary files could not all be put back; the build window "
                            "finishes that when it opens next.");
        else
            DictBuild_Print("Build failed (%d); the dictionary was not changed.", result);
        Buttons_Enable(close);
    }
    return 1;
}

}  // namespace

void DictBuild_Status(const char* text) {
    std::string t = text ? text : "";
    while (!t.empty() && t.back() == '\n') t.pop_back();
    if (void* status = g_buildWindow ? RES_GetChild(g_buildWindow, 2) : nullptr) TED_SetText(status, t.c_str());
    S_Flush();
}

void DictBuild_Log(const char* text) {
    // Kept before the window is looked up, so the log text is complete even when a build runs
    // without a window.
    DictBuild_LogAppend(text);
    void* log = g_buildWindow ? RES_GetChild(g_buildWindow, 3) : nullptr;
    if (!log) return;
    std::string t = text ? text : "";
    if (t.empty() || t.back() != '\n') t += '\n';
    TED_SetCursor(log, TED_GetLen(log));
    TED_Insert(log, t.c_str());
    TED_SetCursor(log, TED_GetLen(log));
    S_Flush();
}

void DictBuild_Open(const char* sourceDirectory, const char* dictionaryDirectory) {
    g_source = sourceDirectory;
    g_dictionary = dictionaryDirectory;
    DictBuild_RemoveAbandoned(dictionaryDirectory);
    g_buildWindow = WIN_Load("DictBuild", "DictBuild");
    if (!g_buildWindow) return;
    RES_SetNfy(g_buildWindow, WIN_DefNfy);
    for (int i = 0; i <= 1; ++i)
        if (void* b = RES_GetChild(g_buildWindow, i)) RES_SetNfy(b, S_BuildButtonNfy);
    for (int i = 2; i <= 3; ++i)
        if (void* t = RES_GetChild(g_buildWindow, i)) RES_SetNfy(t, PlainText_Nfy);
    WIN_Init(g_buildWindow);
    TED_Clear(RES_GetChild(g_buildWindow, 3));
    DictBuild_LogClear();
    TED_SetText(RES_GetChild(g_buildWindow, 2), "Press Start Build to construct the dictionaries");
    WIN_RunModal(g_buildWindow);
    WIN_Close(g_buildWindow);
    // Status and log calls made after this test for null and leave the closed window alone.
    g_buildWindow = nullptr;
}
