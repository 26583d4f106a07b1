// The timed splash window: its time comes from the "About" module and is kept in the window.
#include "dkl/shell/splash.h"

#include <cstdint>
#include <cstdlib>

#include "platform/kit/kit.h"

namespace {

constexpr unsigned kDefaultSplashMs = 4000;

// "TIMEOUT" of "About" in milliseconds, 4000 when missing or not a whole number.
unsigned S_SplashTimeout() {
    const char* text = RES_GetString("About", "TIMEOUT");
    if (!text) return kDefaultSplashMs;
    char* end = nullptr;
    unsigned long value = std::strtoul(text, &end, 10);
    if (end == text || *end != '\0') return kDefaultSplashMs;
    return static_cast<unsigned>(value);
}

}  // namespace

int SPLASH_WinNfy(void* window, int event) {
    if (event == KEV_CREATE) {
        int rc = WIN_DefNfy(window, event);
        auto ms = static_cast<unsigned>(reinterpret_cast<uintptr_t>(RES_GetClient(window)));
        VOBJ_SetTimer(window, static_cast<long>(ms));
        return rc;
    }
    if (event == KEV_TIMER) return 1;   // the timer only marks the time shown; the program closes the window
    return WIN_DefNfy(window, event);
}

void SPLASH_ShowTimed(void* window) {
    if (!window) return;
    unsigned ms = S_SplashTimeout();
    if (ms == 0) return;
    RES_SetNfy(window, SPLASH_WinNfy);
    RES_SetClient(window, reinterpret_cast<void*>(static_cast<uintptr_t>(ms)));
    WIN_Init(window);
    WIN_Show(window);
    EVT_Flush();
}
