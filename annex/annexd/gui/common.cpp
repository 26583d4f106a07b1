// Helpers the server program's windows share: the clock they show, object lookup by resource
// name, alerts, text fields, and the reading of port and time-out settings.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "annex/annexd/gui/atmain.h"
#include "dkl/shell/dkl.h"
#include "platform/kit/kit.h"
#include "utilbox/parse.h"
#include "utilbox/prof.h"
#include "wkres/wkres_access.h"

namespace annexd {

namespace {
// Gives the windows null-tolerant access to their objects and turns setting texts into values.
// Find returns null for an absent object, and Text and SetText accept that null, so lookups can be
// nested without checks. The setting readers report bad input through a fallback value: ParsePort
// gives 0, TimeoutMs 10000 and IniValue an empty text. The only state kept here is the fixed time,
// atomic so that threads may read it while it is set.
std::atomic<time_t> g_fixedNow{0};
}

time_t Now() {
    // Read once, so that the test and the returned value agree even if the time is changed in
    // between.
    time_t fixed = g_fixedNow.load();
    return fixed ? fixed : std::time(nullptr);
}

void SetFixedNow(time_t when) { g_fixedNow = when; }

void FitColumns(void* list, const std::vector<const char*>& samples) {
    constexpr int kMargin = 16;
    VOBJ_Rect rect{};
    VOBJ_GetRect(list, &rect);
    int rest = rect.right - rect.left - kMargin, open = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (!samples[i]) {
            open = static_cast<int>(i) + 1;
            continue;
        }
        // Multiplying before dividing keeps the integer result close: a text 100 wide gives 2300 /
        // 20 = 115, plus 16 makes 131.
        int width = VOBJ_TextWidth(list, samples[i]) * 23 / 20 + kMargin;   // the cells' font runs wider
        LBOX_SetColWidth(list, static_cast<int>(i) + 1, width);
        rest -= width;
    }
    // Done last, when the other widths are known. A list 400 wide with 350 used leaves 400 - 16 -
    // 350 = 34, so the column gets the minimum of 60.
    if (open > 0) LBOX_SetColWidth(list, open, std::max(rest, 60));
}

std::string CreatedText(time_t when) {
    struct tm local {};
    // Fills the local struct, not a shared one, so a conversion in another thread cannot change
    // it.
    localtime_r(&when, &local);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%a %b %e %H:%M:%S %Y\n", &local);
    return buffer;
}

// Looks through the direct children before going into them, so an object directly in the window
// wins over one of the same name inside a panel.
void* Find(void* window, const char* name) {
    if (!window) return nullptr;
    int count = RES_GetChildCount(window);
    for (int i = 0; i < count; ++i) {
        void* child = RES_GetChild(window, i);
        if (std::strcmp(RES_GetName(child), name) == 0) return child;
    }
    for (int i = 0; i < count; ++i)
        if (void* found = Find(RES_GetChild(window, i), name)) return found;
    return nullptr;
}

void Inform(const std::string& text) {
    ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text.c_str());
    ALRTW_Process(alert, text.c_str());
    ALRTW_Release(alert);
}

void Wait(void* window, int on) {
    WMGR_SetWaitState(window, on);
    if (on) EVT_Flush();
}

bool Ask(const std::string& text) {
    ALRTW_Alert* alert = ALRTW_DefQuestionAlrtW(text.c_str());
    int answer = ALRTW_Process(alert, text.c_str());
    ALRTW_Release(alert);
    return answer == ALRTW_YES;
}

std::string Text(void* field) {
    const char* text = field ? TED_GetText(field) : nullptr;
    return text ? text : "";
}

void SetText(void* field, const std::string& text) {
    if (!field) return;
    TED_SetText(field, text.c_str());
    TED_SetCursor(field, 0);
}

int ParsePort(const char* text) {
    size_t length = text ? std::strlen(text) : 0;
    // Five digits at most keep atoi within range; "65536" passes this test and fails the next.
    // Signs and blanks are refused.
    if (length == 0 || length > 5 || std::strspn(text, "0123456789") != length) return 0;
    int port = std::atoi(text);
    return port >= 1 && port <= 65535 ? port : 0;
}

int TimeoutMs(const char* value) {
    constexpr int kDefault = 10000;
    size_t length = value ? std::strlen(value) : 0;
    if (length == 0 || length > 11 || std::strspn(value, "0123456789") != length) return kDefault;
    long long seconds = std::atoll(value);
    // 2147483 seconds make 2147483000 milliseconds, which fits an int; one second more would not.
    if (seconds <= 0 || seconds > 2147483) return kDefault;
    return static_cast<int>(seconds * 1000);
}

std::string IniValue(const char* iniFile, const char* section, const char* key) {
    if (!iniFile || !*iniFile) return "";
    char value[512] = {};
    if (ParseGetVarValue(iniFile, section, key, value, nullptr) != 0) return "";
    std::string text = value;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Only the first character counts: "Yes" and "y" are true, a leading blank makes it false.
bool IsYes(const std::string& value) { return !value.empty() && (value[0] == 'Y' || value[0] == 'y'); }

std::string ProfileIni(void* mainWindow) {
    _ProfileRec* profile = mainWindow ? CWIN_GetProfile(mainWindow) : nullptr;
    const char* ini = profile ? ProfGetINIFile(profile) : nullptr;
    return ini ? ini : "";
}

}  // namespace annexd
