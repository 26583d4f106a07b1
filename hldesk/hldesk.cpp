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
#include "platform/os/usage.h"
#include "wkres/wkres.h"

namespace {

constexpr const char* kUsage =
    "usage: hldesk [--document APP KEY] [--import FILE]\n"
    "The desktop: signs the user on, connects the user's applications and shows the main window\n"
    "with the navigator. The user's INI file <USER>.INI and profile <USER>.PRO are found along\n"
    "HL_PATH; ERROR.LOG is written in the current directory.\n"
    "Options:\n"
    "  --document APP KEY  opens the host document KEY (seven parts separated by \"|\") of the\n"
    "                      logical application APP at start\n"
    "  --import FILE       imports a fixed-width document file into a new host document and shows\n"
    "                      it (the file is deleted once the document window is open)\n"
    "  --help              this text\n"
    "Environment:\n"
    "  HL_PATH         directories searched for the user's files, the resource libraries and the\n"
    "                  message catalogues (required)\n"
    "  VE_VEVO         directories searched for the subsystem libraries (<name>.DAT)\n"
    "  HL_HOSTDB       the host database the transaction interface works on\n"
    "  HL_KIT_SCRIPT   an interaction script the kit reads in place of a user\n"
    "  HL_KIT_JOURNAL  the file the kit's journal lines are appended to\n"
    "  HL_CLOCK_ORIGIN the status bar clock's start, in seconds since the epoch (scripted runs)\n";

}  // namespace

int main(int argc, char** argv) {
    if (os::AnswerHelp(argc, argv, kUsage)) return 0;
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
    hldesk::ShowDesktop(mainWin, profile);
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
