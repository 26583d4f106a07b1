// What the document and transaction listing windows share: the quit notifier client on the main
// window that closes a listing when the desktop quits, the window's open, activate and close
// steps around it, its start on the application's sessions, and the widths read from a key format.
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "dkl/listings/listing.h"
#include "wkres/wkres.h"
#include "wkres/wkres_access.h"

namespace listing {

void DropState(void* window);

namespace {

// The desktop quitting: the listing closes, or the quit stops when it refuses.
void S_QuitNfy(NFIER_Client* client, void*) {
    // The client names its window by handle: a window destroyed without closing (its client left
    // behind) is not taken for a new one at its address.
    void* window = client ? RES_FromObjHandle(RES_HandleFromData(client->data)) : nullptr;
    if (!window) return;
    void* main = CWIN_GetMainWin(window);
    if (main && CWIN_GetQuitStatus(main) == 1) return;
    if (!WIN_Close(window) && main) CWIN_SetQuitStatus(main, 1);
}

}  // namespace

int OpenListingWin(void* window, ListingState* st) {
    int result = CWIN_DefNfy(window, 0);
    if (void* main = CWIN_GetMainWin(window); main && st) {
        NFIER_Client* client = NFIER_AddClient(CWIN_GetNotifier(main), S_QuitNfy);
        NFIER_SetClientData(client, RES_HandleAsData(RES_GetObjHandle(window)));
        st->quitClient = client;
        CWIN_SetQuitNfierClient(window, client);
    }
    CWIN_SetTBarButActionProc(window, NMBAR_MItemSelected);
    return result;
}

bool ActivateListingWin(void* window, ListingState* st) {
    if (!st || !st->view) return false;
    CWIN_SetLastActiveWin(window);
    EBOX_SetSourceWin(window, 1);
    return true;
}

void DetachQuitClient(void* window, ListingState* st) {
    if (st->quitClient && CWIN_GetMainWin(window))
        NFIER_RemoveClient(CWIN_GetNotifier(CWIN_GetMainWin(window)), static_cast<NFIER_Client*>(st->quitClient));
    CWIN_SetQuitNfierClient(window, nullptr);
}

int CloseListingWin(void* window, int event) {
    CWIN_UnSetLastActiveWin(window);
    int result = CWIN_DefNfy(window, event);
    DropState(window);
    EBOX_SetSourceWin(window, 0);
    return result;
}

bool StartListingWin(void* window, void* owner, const char* appName, QUORSESSION& session, QUORSESSION& own) {
    WIN_Init(window);
    if (void* clear = NamedObject(MainPanel(window), "ACTION_CLEARSEL")) VOBJ_Disable(clear);
    session = CWIN_AppGetQUORSession(owner, appName);
    own = session ? CWIN_AppGetQUORSession(window, nullptr) : nullptr;
    if (session && own) return true;
    WIN_Close(window);
    WMGR_SetWaitState(owner, 0);
    return false;
}

std::vector<int> KeyFormatWidths(const char* format) {
    std::vector<int> widths;
    for (const char* p = format; p && *p; ++p) {
        if (*p != '%') continue;
        const char* q = p + 1;
        if (*q == '-') ++q;
        int w = 0;
        while (std::isdigit(static_cast<unsigned char>(*q))) w = w * 10 + (*q++ - '0');
        if (*q == '.') {
            ++q;
            while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
        }
        if (*q != 's') continue;   // only text conversions hold a part
        widths.push_back(w);
        p = q;
    }
    return widths;
}

int ConfirmProcessDateLoss(void* window) {
    WIN_Show(window);
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s - Process dates have changed.  If you continue these changes will be lost.\n\nContinue anyway ?",
                  WIN_GetTitle(window));
    ALRTW_Alert* alert = ALRTW_DefWarningAlrtW(text);
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    return answer == 3 ? 1 : 0;
}

}  // namespace listing
