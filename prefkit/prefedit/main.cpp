// prefedit: a small host of the settings editor library. It starts the library, hands it the
// command line, opens the main settings window, signs the user on and runs the GUI kit's loop;
// with an INI file named by /I it edits that file alone in the security window instead.
#include <cstdio>
#include <string>

#include "platform/kit/kit.h"
#include "platform/os/usage.h"
#include "prefkit/prefkit.h"

namespace {

const char* kUsage =
    "usage: prefedit [/D <resource file>] [/I <INI file>] [/A] [/X] [/L] [//]\n"
    "Signs the user on and opens the settings editor on hl.ini and the user's <USER>.INI of the\n"
    "working directory (else found along HL_PATH).\n"
    "  /D <file>  the resource library of the settings windows\n"
    "  /I <file>  after the sign-on, edit this INI file alone (the security window) instead\n"
    "  /A         the resource library SETUP.dat\n"
    "  /X         the dictionary-server flavour of the windows\n"
    "  /L         accepted and ignored\n"
    "  //         ends the options\n"
    "Exit status: 0 after a normal run, 2 when the /I file cannot be read or the sign-on or the\n"
    "settings load failed, 3 when the user declined to go on with a read-only user file.\n"
    "Environment:\n"
    "  HL_PATH                      directories searched for the resource files, hl.ini and <USER>.INI\n"
    "  HL_DEFAULT_PROFILE_PASSWORD  the password of the default settings profile HL\n"
    "  VE_VEVO                      directories searched for the help files (then HL_PATH)\n"
    "  HL_KIT_SCRIPT                an interaction script run in place of a user\n"
    "  HL_KIT_JOURNAL               the file the kit journals windows, alerts and texts to\n";

}  // namespace

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
    SETUP_LibInit();
    int quickFlag = 0;
    IR* named = SETUP_ParseCommandLine(argc, argv, &quickFlag);
    if (!named) return 1;
    // An INI file named with /I is edited alone in the security window; one that cannot be read
    // is said so, rather than opening the whole editor in its place.
    std::string single = IR_IsBlank(named->fileName) ? "" : named->fileName;
    IR_Free(named);
    if (single.empty() && *SETUP_CommandLineIniFile()) {
        std::string text = std::string("Cannot read the settings file ") + SETUP_CommandLineIniFile();
        std::fprintf(stderr, "prefedit: %s\n", text.c_str());
        ALRTW_Alert* alert = ALRTW_DefInfoAlrtW(text.c_str());
        ALRTW_Process(alert, text.c_str());
        ALRTW_Release(alert);
        return 2;
    }
    // The windows of the main settings window, the sign-on, help, about and workflow settings.
    RES_LoadModule("DESKTOP", "DESKTOP.dat");
    RES_LoadModule("Security", "SECURITY.dat");
    RES_LoadModule("SETUPHLP", "SETUPHLP.dat");
    RES_LoadModule("SAbout", "SABOUT.dat");
    RES_LoadModule("WKF", "WKF.dat");
    void* window = SETUP_MainWinLoadInit(nullptr, nullptr, nullptr, quickFlag);
    if (!window) return 1;
    int loaded = SETUP_LoadAndShowProfile(window);
    if (loaded != 1) {
        WIN_Close(window);
        return loaded == 2 ? 3 : 2;
    }
    if (!single.empty()) {
        auto* data = static_cast<WindowClientData*>(RES_GetClient(window));
        SETUP_DisplaySecurityWin(single.c_str(), data ? data->profile : nullptr, "DESKTOP", "DESKTOP");
        WIN_Close(window);
        return 0;
    }
    WIN_Show(window);
    EVT_MainLoop();
    return 0;
}
