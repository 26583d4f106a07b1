// hldesk: the desktop program (logical application "MAIN"). It signs the user on, builds the
// desktop and runs the kit's event loop until the main window closes. Headless runs take their
// input from the interaction script HL_KIT_SCRIPT and leave a journal in HL_KIT_JOURNAL.
// "--document APP KEY" opens a host document of the application at start (KEY: seven parts
// separated by "|"). "--import FILE" imports a fixed-width document file into a new host document
// and shows it (the file is deleted once its document window is open).
#include <cstdio>
#include <cstring>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ffdoc.h"
#include "dkl/datawin/lkup.h"
#include "dkl/shell/hlnav.h"
#include "hldesk/opendoc.h"
#include "hldesk/startup.h"
#include "platform/kit/kit.h"
#include "wkres/wkres.h"

int main(int argc, char** argv) {
    hldesk::StartRoutine();
    if (!hldesk::PrepareLibraries()) return 2;
    _ProfileRec* profile = nullptr;
    if (ProfCreateProfile(&profile) != PROF_DONE) return 2;
    if (!hldesk::SignOn(profile)) {
        ProfDestroyProfile(&profile);
        hldesk::ReleaseLibraries();
        return 1;
    }
    void* mainWin = CWIN_DesktopInitialize(profile, "DESKTOP", "MAIN");
    if (!mainWin) {
        ProfDestroyProfile(&profile);
        hldesk::ReleaseLibraries();
        return 1;
    }
    WIN_Init(mainWin);
    WIN_Show(mainWin);
    LKUP_CreateFindCodeTBar();
    hldesk::OpenErrorBox(mainWin);
    HLNAV_NavigatorLoadInitShow();
    for (int i = 1; i + 2 < argc; ++i)
        if (std::strcmp(argv[i], "--document") == 0) hldesk::OpenDocument(mainWin, argv[i + 1], argv[i + 2]);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--import") == 0) ImportDocumentFile(argv[i + 1]);
    EVT_MainLoop();
    // The main window's exit ended the desktop; a script that ran out leaves it open.
    hldesk::EndOpenDesktop(WMGR_GetMainWin());
    hldesk::ReleaseLibraries();
    return 0;
}
