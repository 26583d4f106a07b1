// Go To entries that open listings and selections: the document listing (S), the transaction
// listing (L), the document selection set-up (P) and saved selection (Q), the transaction
// selection (R). The window that comes up is shown.
#include "dkl/shell/dkl.h"
#include "dkl/shell/goto_db.h"
#include "dkl/listings/listing.h"

int GOTO_OpenListingReq(const GotoItem* item, int leaf, void* mainWin) {
    void* window = nullptr;
    switch (item->type & 0xFF) {
    case 'S': window = SUSF_OpenSuspenseFileWin(item->code, item->appName, mainWin, nullptr, nullptr, 1, nullptr, 1, 0); break;
    case 'L':
        window = leaf ? TLIST_LeafToTransactionListWin(item->code, item->appName, mainWin)
                      : TLIST_OpenTransactionListWin(item->code, item->appName, mainWin, nullptr, nullptr, 1);
        break;
    case 'P': window = DPREF_OpenDocSelPrefSetup(item->appName); break;
    case 'Q': window = DPREF_OpenDocSelPref(item->appName); break;
    case 'R': window = TRSEL_OpenTranSelWin(item->appName, nullptr); break;
    default: return 0;
    }
    if (!window) return 0;
    WIN_Show(window);
    SUSF_SetSeekLimitMessage(window);
    return 1;
}

