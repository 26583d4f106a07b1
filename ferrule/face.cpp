// The update program's two faces: the terminal (the application framework) and the kit window of
// libferrulekit.so, bound by name only when the window is shown.
#include "ferrule/face.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ferrule/kit_face.h"
#include "platform/os/os.h"

namespace ferrule::face {

namespace {

struct Entries {
    void* library = nullptr;
    FerruleKitShow show = nullptr;
    FerruleKitAsk ask = nullptr;
    FerruleKitClose close = nullptr;
    bool displaySwitched = false;  // HL_KIT_DISPLAY was set by this program, for its own window
};
Entries g_face;

bool S_Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// A display a person sees: DISPLAY or WAYLAND_DISPLAY, unless the kit's display is switched off.
bool S_DisplayPresent() {
    const char* asked = std::getenv("HL_KIT_DISPLAY");
    if (asked && std::string(asked) == "0") return false;
    return S_Set("DISPLAY") || S_Set("WAYLAND_DISPLAY");
}

// The window face: no terminal to draw on, no setting of the terminal face's scripted road, and
// someone to see the window (a display, the kit's script or its picture folder).
bool S_WindowWanted() {
    if (isatty(STDOUT_FILENO)) return false;
    if (S_Set("HL_APPFRAME_HEADLESS") || S_Set("HL_APPFRAME_ANSWERS")) return false;
    return S_DisplayPresent() || S_Set("HL_KIT_SCRIPT") || S_Set("HL_KIT_PICTURES");
}

template <typename T>
T S_Entry(void* library, const char* name) {
    return reinterpret_cast<T>(os::GetProcAddress(library, name));
}

// A face that could not be shown leaves the terminal's; its library stays loaded, as whatever
// the kit made of it lives until the process ends.
void S_GiveUp() {
    BeforeLaunch();
    g_face = Entries{};
}

}  // namespace

bool Open() {
    if (g_face.library) return true;
    if (!S_WindowWanted()) return false;
    if (S_DisplayPresent() && !S_Set("HL_KIT_DISPLAY")) {
        setenv("HL_KIT_DISPLAY", "1", 1);
        g_face.displaySwitched = true;
    }
    g_face.library = os::LoadLibrary("FERRULEKIT.DLL");
    auto open = g_face.library ? S_Entry<FerruleKitOpen>(g_face.library, "FerruleKit_Open") : nullptr;
    g_face.show = S_Entry<FerruleKitShow>(g_face.library, "FerruleKit_Show");
    g_face.ask = S_Entry<FerruleKitAsk>(g_face.library, "FerruleKit_Ask");
    g_face.close = S_Entry<FerruleKitClose>(g_face.library, "FerruleKit_Close");
    if (!open || !g_face.show || !g_face.ask || !g_face.close || !open()) {
        std::fprintf(stderr, "ferrule: the progress window could not be shown (%s); using the terminal\n",
                     g_face.library ? "its resources are missing" : os::LastLibraryError().c_str());
        S_GiveUp();
        return false;
    }
    return true;
}

bool IsOpen() { return g_face.library != nullptr; }

void Show(appframe::Dialog& dialog, bool now) {
    if (!g_face.library) return;
    const std::string& bitmap = dialog.Bitmap();
    const std::string picture = bitmap.rfind("builtin:", 0) == 0 ? "HALCYON Ferrule" : os::BaseName(bitmap);
    const appframe::ProgressBar& bar = dialog.Progress();
    g_face.show(dialog.StatusText().c_str(), bar.Pos(), bar.Low(), bar.High(), picture.c_str(), now ? 1 : 0);
}

int Ask(std::string_view text, std::string_view title, appframe::Buttons buttons, appframe::Icon icon) {
    const bool yesNo = buttons == appframe::Buttons::YesNo;
    const bool warning = icon == appframe::Icon::Stop || icon == appframe::Icon::Exclamation;
    const std::string caption(title.empty() ? std::string_view(appframe::ProgramTitle()) : title);
    const int answer = g_face.ask(std::string(text).c_str(), caption.c_str(), yesNo ? 1 : 0, warning ? 1 : 0);
    if (!yesNo) return appframe::kAnswerOk;
    if (answer == kFerruleKitYes) return appframe::kAnswerYes;
    if (answer == kFerruleKitNo) return appframe::kAnswerNo;
    std::fprintf(stderr, "ferrule: a question could not be asked (no display, no script): %.*s\n", int(text.size()),
                 text.data());
    return appframe::kAnswerNotAsked;
}

void BeforeLaunch() {
    if (!g_face.displaySwitched) return;
    unsetenv("HL_KIT_DISPLAY");
    g_face.displaySwitched = false;
}

void Close() {
    if (!g_face.library) return;
    g_face.close();
    BeforeLaunch();
    // The library stays loaded: the kit's objects and its display live until the process ends.
}

}  // namespace ferrule::face
