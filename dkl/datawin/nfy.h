// Default notification procedures: a logical application's set of fifteen class procedures that
// the window classes install on the kit's classes around the load of a table or document window,
// and the calls that install a set and put the kit's own procedures back.
#pragma once

#include <cstdint>

#include "platform/kit/kit.h"

struct DefNfyProcs {
    NfyProc tableMenu;          // 1: menu class
    NfyProc tablePanel;         // 2: panel class
    NfyProc tablePanelList;     // 3: panel-list class
    NfyProc tableButton;        // 4: the four button classes
    NfyProc tableWindow;        // 5: table window class
    NfyProc comboBox;           // 6: installed by no call
    NfyProc tableLineButton;    // 7: the four button classes
    NfyProc tableLineTextEdit;  // 8: the suite's text-edit class
    NfyProc docMenu;            // 9
    NfyProc docPanel;           // 10
    NfyProc docPanelList;       // 11
    NfyProc docButton;          // 12
    NfyProc docWindow;          // 13: document window class
    NfyProc tableNotebook;      // 14: notebook class
    NfyProc docNotebook;        // 15
    int16_t flag;               // 16
};

int NFY_InitModule();
void NFY_InstallTableDefNfyProcsDS(DefNfyProcs* procs, int16_t value);
void NFY_InstallTableLineDefNfyProcsDS(DefNfyProcs* procs, int16_t value);
void NFY_InstallDocDefNfyProcsDS(DefNfyProcs* procs, int16_t value);
void NFY_RestoreOIDefNfyProcs();
void NFY_SetDKLDefNfyProcsDS(DefNfyProcs* procs, int16_t value);
// The library default record (read-only view, for tests and the window classes).
const DefNfyProcs* NFY_GetDKLDefNfyProcs();
