// prefedit: a small host of the settings editor library. It starts the library, hands it the
// command line, opens the main settings window, signs the user on and runs the GUI kit's loop.
#include "platform/kit/kit.h"
#include "prefkit/prefkit.h"

int main(int argc, char** argv) {
    SETUP_LibInit();
    int quickFlag = 0;
    IR* named = SETUP_ParseCommandLine(argc, argv, &quickFlag);
    if (!named) return 1;
    IR_Free(named);
    // The windows of the main settings window and of the sign-on.
    RES_LoadModule("DESKTOP", "DESKTOP.dat");
    RES_LoadModule("Security", "SECURITY.dat");
    void* window = SETUP_MainWinLoadInit(nullptr, nullptr, nullptr, quickFlag);
    if (!window) return 1;
    int loaded = SETUP_LoadAndShowProfile(window);
    if (loaded != 1) {
        WIN_Close(window);
        return loaded == 2 ? 3 : 2;
    }
    WIN_Show(window);
    EVT_MainLoop();
    return 0;
}
