// Table selection and table download: the table chooser, one table into "<CODE>.seq" of the
// application directory through the PCI layer, and the Shell's download action.
#include <cstring>

#include "overseer/pci.h"
#include "overseer/tool.h"
#include "overseer/tool_bits.h"
#include "platform/kit/kit.h"
#include "utilbox/elog.h"

namespace {

using tool_bits::ShowProgress;

// The notify handlers get only the button and the event, so they reach the caller's four flags and
// the open window through these two globals.
unsigned char* g_flags = nullptr;
void* g_chooser = nullptr;

// Keeps each flag in step with its check box: child i belongs to g_flags[i - 1], so a press on
// child 3 writes g_flags[2]. The default handler runs before BUT_IsOn is read, so the flag takes
// the state the press leaves.
int S_CheckNfy(void* box, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(box, event);
    BUT_DefNfy(box, event);
    for (int i = 1; i <= 4; ++i)
        if (RES_GetChild(g_chooser, i) == box) g_flags[i - 1] = BUT_IsOn(box) == 1 ? 1 : 0;
    return 1;
}

int S_ChooserButtonNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    // Child 7 zeroes all four flags, which Shell_Download reads as nothing chosen. Child 5 leaves
    // them as the boxes set them, and both end the modal loop.
    if (button == RES_GetChild(g_chooser, 7)) std::memset(g_flags, 0, 4);
    WIN_EndModal(g_chooser, 0);
    return 1;
}

}  // namespace

// Blocks until the chooser closes and leaves the answer in flags, 1 for a table to download. When
// the window cannot be loaded the flags stay as the caller set them, so the caller must pass zeros
// for that to mean no table.
void TableSelect_Choose(unsigned char flags[4]) {
    g_flags = flags;
    g_chooser = WIN_Load("TableSelect", "TableSelect");
    if (!g_chooser) return;
    RES_SetNfy(g_chooser, WIN_DefNfy);
    WIN_Init(g_chooser);
    for (int i = 1; i <= 4; ++i) {
        void* box = RES_GetChild(g_chooser, i);
        RES_SetNfy(box, S_CheckNfy);
        BUT_SetOn(box);
        // The flag is set together with the box because S_CheckNfy writes one only on a press; an
        // untouched box would otherwise look checked and count as off.
        flags[i - 1] = 1;
    }
    RES_SetNfy(RES_GetChild(g_chooser, 5), S_ChooserButtonNfy);
    RES_SetNfy(RES_GetChild(g_chooser, 7), S_ChooserButtonNfy);
    WIN_RunModal(g_chooser);
    WIN_Close(g_chooser);
    g_chooser = nullptr;
}

// Returns 0 on success. A raised error goes through ElogCatch, its text is shown here, and the
// nonzero code is returned to stop the caller's loop.
int CC_PerformDownload(const char* tableCode, const char* fileName, const char* fromKey, const char* toKey,
                       int kind, const char* directory, long passed1, long passed2) {
    ElogRecord rec;
    ElogEnter(&rec, nullptr, __FILE__, "CC_PerformDownload", "QDCOMTI", "downloading data");
    // Trailing blanks are cut from the path; blanks inside a directory name stay.
    std::string path = std::string(directory) + "\\" + fileName;
    while (!path.empty() && path.back() == ' ') path.pop_back();
    QUORSESSION quor = Overseer_QuorSession();
    QdSession session;
    session.messaging = RlxGetMessagingHandle(quor);
    session.applId = RlxGetApplicationId(quor);
    session.userId = RlxGetQuorUserId(quor);
    session.password = RlxGetQuorPassword(quor);
    // Both lambdas capture this pointer by reference, so the cleanup lambda closes the transaction
    // that the first one opened.
    PciTransaction* pci = nullptr;
    int r = ElogCatch(&rec, [&] {
        int opened = PciOpenPciTransaction(&pci, &session, Overseer_Destination().c_str(), "    ", g_compression,
                                           ShowProgress, &rec);
        if (opened) return ElogRaiseMsg(&rec, ELOG_FAILURE, opened, {});
        PciDownload(pci, path.c_str(), tableCode, fromKey, toKey, kind, passed1, passed2, &rec);
        PciClosePciTransaction(&pci);
        return 0;
    }, [&] { PciClosePciTransaction(&pci); });
    if (r != 0) {
        Alrt_ShowText(rec.text);
        return r;
    }
    return 0;
}

int Download_Table(const char* directory, const char* tableCode) {
    // The key range runs from 20 blanks to 20 nines. For "COLM" the file name becomes "COLM.seq".
    std::string from(20, ' '), to(20, '9');
    std::string file = std::string(tableCode) + ".seq";
    if (CC_PerformDownload(tableCode, file.c_str(), from.c_str(), to.c_str(), PCI_KIND_LINES, directory, 0, 0) != 0) {
        Alrt_ShowMessage(1);
        return 1;
    }
    return 0;
}

void Shell_Download() {
    ApplicationRecord app;
    std::memset(&app, 0, sizeof app);
    unsigned char flags[4] = {0, 0, 0, 0};
    int chosen = 0;
    DictSelect_Choose(&app, &chosen);
    if (!chosen) return;
    std::string dir = app.path;
    // The separator added here is cut again further down, so "C:\APP" and "C:\APP\" both end as
    // "C:\APP".
    if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) dir += "\\";
    TableSelect_Choose(flags);
    if (!flags[0] && !flags[1] && !flags[2] && !flags[3]) return;
    g_selectedAppId = app.id;
    // This is tested before RLXInit, so the return needs no RLXEnd; from the RLXInit call on, each
    // way out calls it.
    if (g_selectedAppId.empty()) {
        Alrt_ShowMessage(2);
        return;
    }
    if (RLXInit() != 0) {
        RLXEnd();
        return;
    }
    GuiEffec_SetBusy(1);
    // Cleared before the abort box opens, so a cancel from an earlier download cannot skip the
    // tables of this one.
    OVERSEER_CANCEL = 0;
    AbortBox_Open();
    // The directory without its trailing separator: CC_PerformDownload adds one.
    std::string base = dir.substr(0, dir.size() - 1);
    // The download order is the reverse of the flag order: the fourth box, flag 3, brings "TBDR"
    // first. Once a table fails or a cancel is seen, the remaining passes do nothing.
    const struct { int flag; const char* code; } order[] = {{3, "TBDR"}, {2, "TABL"}, {1, "INDC"}, {0, "COLM"}};
    bool failed = false;
    for (auto& t : order) {
        if (!flags[t.flag] || failed || OVERSEER_CANCEL) continue;
        Shell_ShowProgress((std::string("Downloading ") + t.code).c_str());
        failed = Download_Table(base.c_str(), t.code) != 0;
    }
    if (OVERSEER_CANCEL == 1) Shell_ShowProgress("Download canceled.");
    AbortBox_Close();
    if (OVERSEER_CANCEL == 1) Alrt_ShowMessage(40);
    Shell_EndProgress();
    GuiEffec_SetBusy(0);
    RLXEnd();
}
