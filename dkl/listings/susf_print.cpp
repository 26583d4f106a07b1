// The document listing's print dialog: the keys about to be printed, two columns a row, with OK,
// Cancel and Help; the listing sends its print request only after OK.
#include <cstdio>
#include <string>
#include <vector>

#include "dkl/shell/dkl.h"
#include "dkl/datawin/ebox.h"
#include "dkl/listings/listing.h"
#include "wkres/wkres.h"

namespace listing {
namespace {

// The texts of the dialog's rows while it runs: two per key.
std::vector<std::string>* g_texts = nullptr;

// Adds two texts for one key, so the vector holds an even number and row r of the dialog uses
// entries 2r-2 and 2r-1. The widths in the formats are minimums: a shorter part is padded with
// blanks, a longer one pushes the rest to the right, and snprintf cuts the whole text at 63 bytes.
void S_AddKey(std::vector<std::string>& texts, const char* key) {
    char first[64], second[64];
    std::snprintf(first, sizeof first, "%-4s %-4s %-6s", KeyPart(key, 0).c_str(), KeyPart(key, 1).c_str(), KeyPart(key, 2).c_str());
    std::snprintf(second, sizeof second, "%-4s %-4s %-12s", KeyPart(key, 3).c_str(), KeyPart(key, 4).c_str(), KeyPart(key, 5).c_str());
    texts.push_back(first);
    texts.push_back(second);
}

// The default handling runs first, while the dialog is still modal; event 150 then ends the modal
// run with 1, which PrintSusfList returns as OK.
int S_PrintOkNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == 150) WIN_EndModal(VOBJ_GetWindow(button), 1);
    return result;
}

int S_PrintCancelNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == 150) WIN_EndModal(VOBJ_GetWindow(button), 0);
    return result;
}

int S_PrintHelpNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == 150)
        Info("HELP : Press Ok button in the Print Window to print the listed documents/batches.\n Press Cancel to cancel "
             "the print command.\n Press Help to display this message.");
    return result;
}

int S_PrintLBoxNfy(void* lbox, int event) {
    if (event == 0) {
        int result = LBOX_DefNfy(lbox, event);
        // Two texts make one row, so six texts give n = 3; with no keys no cell is touched.
        int n = g_texts ? static_cast<int>(g_texts->size() / 2) : 0;
        if (n > 0) LBOX_SetCellValue(lbox, n, 2, 1);
        return result;
    }
    if (event == 212 && g_texts) {
        LBOX_DrawInfo info{};
        if (LBOX_GetCurDrawInfo(lbox, &info) && info.row >= 1 && info.row <= static_cast<int>(g_texts->size() / 2) &&
            (info.col == 1 || info.col == 2)) {
            // Row 2 reads entry 2 for column 1 (4 - 2) and entry 3 for column 2 (4 - 1); the range
            // check above keeps the index inside the vector.
            const std::string& text = (*g_texts)[static_cast<size_t>(2 * info.row - (info.col == 1 ? 2 : 1))];
            if (!text.empty()) {
                LBOX_DrawText(lbox, text.c_str());
                return 1;
            }
        }
    }
    return LBOX_DefNfy(lbox, event);
}

}  // namespace
}  // namespace listing

namespace listing {

int PrintSusfList(void* window) {
    EnsureModule("PrintDlg");
    void* dialog = CWIN_WinLoad(WMGR_GetMainWin(), nullptr, "PrintDlg", "Win1");
    if (!dialog) {
        ShowHighlighted("Print Dialog Window could not be loaded");
        return 0;
    }
    std::vector<std::string> texts;
    void* lbox = ListBox(window);
    for (int r = 1; lbox && r <= LBOX_GetNRows(lbox); ++r) {
        if (!LBOX_IsSelected(lbox, r, 1)) continue;
        char key[kDocKeySize];
        GetRowDocKey(lbox, RowRecord(lbox, r), key);
        if (DtiVerifyDocKey(key) != 0) S_AddKey(texts, key);
    }
    // The inquiry line counts only when no selected row gave a usable key; selected rows whose key
    // verifies as 0 were passed over without a message.
    if (texts.empty()) {
        char key[kDocKeySize];
        SUSF_GetInquiryLineKey(window, key);
        const char* refusal = IsDocKeyBlank(key) ? "No rows selected" : DtiVerifyDocKey(key) == 0 ? "Incomplete key specified" : nullptr;
        if (refusal) {
            if (IsDocKeyBlank(key)) EBOX_SetSourceWin(window, 0);
            ShowHighlighted(refusal);
            // The dialog was loaded before the keys were gathered, so leaving here has to destroy
            // it.
            RES_Destroy(dialog);
            return 0;
        }
        S_AddKey(texts, key);
    }
    struct { const char* name; NfyProc proc; } procs[] = {
        {"OK", S_PrintOkNfy}, {"Cancel", S_PrintCancelNfy}, {"Help", S_PrintHelpNfy}, {"LBox1", S_PrintLBoxNfy}};
    for (const auto& p : procs)
        if (void* obj = NamedObject(dialog, p.name)) RES_SetNfy(obj, p.proc);
    if (void* keys = NamedObject(dialog, "LBox1")) {
        // A batch key and a document key side by side, each whole.
        LBOX_SetColWidth(keys, 1, 175);
        LBOX_SetColWidth(keys, 2, 175);
    }
    WIN_SetModalStyle(dialog, 1);
    // Set before WIN_Init, since the list's handler takes its row count and texts from here. The
    // vector is a local, so the pointer must not outlive this call and is cleared as soon as the
    // modal run ends.
    g_texts = &texts;
    WIN_Init(dialog);
    int result = WIN_RunModal(dialog) != 0 ? 1 : 0;
    g_texts = nullptr;
    WIN_Close(dialog);
    return result;
}

}  // namespace listing
