// Calls into the parts of the settings editor that come later (the main window's status field,
// menu commands, profile loading): they report through the kit's error path that they are not
// built yet.
#include "platform/kit/kiterr.h"
#include "prefkit/prefkit.h"

void SETUP_STBAR_SetMsg(void*, const char*) {
    // The main window's status field comes with the main settings window; until then a widget
    // has no status message to clear.
}

int IMBAR_RunCommand(void*, int command) { ERR_Fatal("not built yet: IMBAR_RunCommand %d", command); }

int GENOI_LoadProfile(void*) { ERR_Fatal("not built yet: GENOI_LoadProfile"); }
