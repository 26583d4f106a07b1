// The update program's window face in the GUI kit (libferrulekit.so): the progress window of the
// resource library FERRULE, its status line fitted to the window, its progress bar, and message
// boxes as kit alerts answered by a person on the display or by the interaction script.
#include "ferrule/kit_face.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kit/kit.h"
#include "platform/kit/kitevt.h"
#include "platform/os/utf8.h"

static_assert(kFerruleKitNo == int(ALRTW_NO) && kFerruleKitYes == int(ALRTW_YES) && kFerruleKitOk == int(ALRTW_OK));

namespace {

constexpr const char* kModule = "FERRULE";
constexpr auto kDrawEvery = std::chrono::milliseconds(100);

struct Face {
    void* window = nullptr;
    void* splash = nullptr;
    void* bar = nullptr;
    void* done = nullptr;
    void* status = nullptr;
    bool shown = false;
    bool onDisplay = false;  // the window is on a person's display
    std::chrono::steady_clock::time_point drawn;
};
Face g_face;

// A status text wider than the line, as the renderer draws it, keeps its first 20 characters and
// as much of its end (the file name of a long path) as fits, with "..." between; cut between
// graphemes. Wide characters (CJK) take their drawn width.
std::string S_FitStatus(const std::string& text) {
    VOBJ_Rect line{};
    VOBJ_GetRect(g_face.status, &line);
    const int room = line.right - line.left - 8;   // the renderer's margins
    if (room <= 0 || FONT_DrawnTextWidth(text.c_str()) <= room) return text;
    const std::string head = text.substr(0, os::Utf8Prefix(text, 20)) + "...";
    std::vector<size_t> starts;   // where the graphemes after the head begin, first to last
    for (size_t at = head.size() - 3; at < text.size(); at = os::Utf8NextGrapheme(text, at)) starts.push_back(at);
    // The longest end that fits: the ends grow as their start moves back, so halve the range.
    size_t low = 0, high = starts.size();   // starts[high] (the empty end) always fits
    while (low < high) {
        size_t mid = (low + high) / 2;
        if (FONT_DrawnTextWidth((head + text.substr(starts[mid])).c_str()) <= room) high = mid;
        else low = mid + 1;
    }
    return head + (high < starts.size() ? text.substr(starts[high]) : std::string());
}

void S_ShowProgress(int position, int low, int high) {
    VOBJ_Rect trough{};
    VOBJ_GetRect(g_face.bar, &trough);
    const int span = high - low, width = trough.right - trough.left;
    const int filled = span > 0 ? (position - low) * width / span : 0;
    if (filled <= 0) {
        VOBJ_Hide(g_face.done);
        return;
    }
    VOBJ_SetBounds(g_face.done, 0, 0, filled > width ? width : filled, trough.bottom - trough.top);
    VOBJ_Show(g_face.done);
}

void S_Draw(bool now) {
    // The script's busy lines (a picture taken mid-run, say) are taken while the run works.
    for (int guard = 0; guard < 100 && EVT_IsPending(); ++guard) EVT_DispatchOne();
    const auto clock = std::chrono::steady_clock::now();
    if (!now && clock - g_face.drawn < kDrawEvery) return;
    g_face.drawn = clock;
    g_face.onDisplay = WIN_DrawNow() != 0;
}

bool S_Scripted() {
    const char* script = std::getenv("HL_KIT_SCRIPT");
    return script && *script;
}

}  // namespace

extern "C" {

int FerruleKit_Open() {
    if (g_face.window) return 1;
    if (!RES_LoadModule(kModule, "FERRULE.DAT")) return 0;
    void* window = WIN_Load(kModule, "Update");
    if (!window) return 0;
    g_face.window = window;
    g_face.splash = PANEL_FindObject(window, "Splash");
    g_face.bar = PANEL_FindObject(window, "Bar");
    g_face.done = PANEL_FindObject(window, "Done");
    g_face.status = PANEL_FindObject(window, "Status");
    if (!g_face.splash || !g_face.bar || !g_face.done || !g_face.status) return 0;
    VOBJ_SetBgColor(g_face.bar, RES_Get(kModule, "BarTrough"));
    VOBJ_SetBgColor(g_face.done, RES_Get(kModule, "BarDone"));
    WIN_Init(window);
    return 1;
}

void FerruleKit_Show(const char* status, int position, int low, int high,
                     const char* picture, int now) {
    if (!g_face.window) return;
    LABEL_SetText(g_face.status, S_FitStatus(status ? status : "").c_str());
    PICT_SetPicture(g_face.splash, picture ? picture : "");
    S_ShowProgress(position, low, high);
    if (!g_face.shown) {  // shown with its first state, so its first picture holds it
        WIN_Show(g_face.window);
        g_face.shown = true;
        now = 1;
    }
    S_Draw(now != 0);
}

int FerruleKit_Ask(const char* text, const char* title, int yesNo, int warning) {
    if (g_face.window) S_Draw(true);
    if (yesNo && !g_face.onDisplay && !S_Scripted()) return kFerruleKitNotAsked;
    ALRTW_Alert* alert = ALRTW_CreateAlrtW(yesNo ? ALRTW_QUESTION : warning ? ALRTW_WARNING : ALRTW_INFO, text);
    ALRTW_SetTitle(alert, title);
    ALRTW_Spec spec{};
    spec.one = spec.last = 1;
    if (yesNo) {
        spec.answers[0] = kFerruleKitYes, spec.labels[0] = "Yes";
        spec.answers[1] = kFerruleKitNo, spec.labels[1] = "No";
        spec.defaultAnswer = kFerruleKitNo;
    } else {
        spec.answers[0] = kFerruleKitOk, spec.labels[0] = "OK";
        spec.defaultAnswer = kFerruleKitOk;
    }
    ALRTW_SetSpec(alert, &spec);
    const int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    return answer;
}

void FerruleKit_Close() {
    if (!g_face.window) return;
    WIN_Close(g_face.window);
    RES_UnloadModule(kModule);  // with the colours the kit kept for the bar
    g_face = Face{};
}

}  // extern "C"
