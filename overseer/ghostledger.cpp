// The ghost-ledger window: extra ledgers.btf records with their own code and name and the table
// number of an existing ledger; add, delete and the printed list "emldlst.txt".
#include <cstring>
#include <string>
#include <vector>

#include "overseer/dictbuild.h"
#include "overseer/ledgers.h"
#include "overseer/tool.h"
#include "overseer/tool_bits.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"

namespace {

using tool_bits::ChildText;
using tool_bits::Copy;

void* g_ghostWindow = nullptr;
std::string g_ghostDir;
// Row r of the list box shows g_ghostList[r - 1]; DeleteGhost and the list handler rely on it, so
// both are refilled together.
std::vector<LedgerListEntry> g_ghostList;

// Fills the entries from ledgers.btf in table-number order; false (after a message) when the
// file cannot be read.
bool LoadEntries() {
    g_ghostList.clear();
    BtrvFile f;
    if (Dict_Open(f, Dict_Path(g_ghostDir, "ledgers.btf")) != B_OK) return Alrt_ShowMessage(21), false;
    char key[256];
    std::memset(key, ' ', sizeof key);
    char rec[64];
    uint16_t len = sizeof rec;
    // The last argument chooses key 1, which gives the table-number order; the other windows'
    // reads with key 0 follow another key.
    int16_t st = BTRV(B_GET_FIRST, f.position, rec, &len, key, 1);
    bool ok = st == B_OK;
    // A failed first read, which includes a file without records, makes the result false, but the
    // code goes on so that the file is closed.
    if (!ok) Alrt_ShowMessage(st == B_KEY_NOT_FOUND ? 32 : st == B_END_OF_FILE ? 33 : 34);
    while (st == B_OK) {
        // Only records with 'L' at byte 28 are ghost ledgers; Add stores that same mark. The
        // others in the file are passed over.
        if (rec[28] == 'L') g_ghostList.push_back(LedgerEntry_FromRecord(rec));
        len = sizeof rec;
        st = BTRV(B_GET_NEXT, f.position, rec, &len, key, 1);
    }
    if (Dict_Close(f) != B_OK) {
        Alrt_ShowMessage(22);
        ok = false;
    }
    return ok;
}

void FillGhostList(int row) {
    void* list = RES_GetChild(g_ghostWindow, 6);
    LBOX_Reset(list);
    for (size_t i = 0; i < g_ghostList.size(); ++i) {
        int r = static_cast<int>(i) + 1;
        LBOX_SetText(list, r, 1, g_ghostList[i].code);
        LBOX_SetText(list, r, 2, g_ghostList[i].number);
        LBOX_SetText(list, r, 3, g_ghostList[i].name);
    }
    // An empty list has no row to select, so the cursor calls are skipped.
    if (g_ghostList.empty()) return;
    if (row < 1) row = 1;
    // After the last of five rows is deleted, the wanted row 5 becomes 4, so the selection stays
    // near the deleted entry.
    if (row > static_cast<int>(g_ghostList.size())) row = static_cast<int>(g_ghostList.size());
    LBOX_UnselectAll(list);
    LBOX_SetCurCell(list, row, 1);
    LBOX_SelectCell(list, row, 1, 1);
    LBOX_ShowCur(list);
}

void Refill() {
    // The row is read first because FillGhostList resets the list box.
    int row = LBOX_GetCurRow(RES_GetChild(g_ghostWindow, 6));
    LoadEntries();
    FillGhostList(row);
}

void ClearFields() {
    TED_SetText(RES_GetChild(g_ghostWindow, 0), "");
    TED_SetText(RES_GetChild(g_ghostWindow, 1), "");
}

// The ledger file holds 20 bytes of a name: a longer one is stored up to its last whole character
// and the person is told what was left out.
void S_TellUnstoredName(const std::string& typed, const char* stored) {
    // The stored name is a beginning of the typed one, so its length is where the lost part
    // starts: of 25 plain letters 20 are kept and the last 5 are quoted.
    size_t kept = std::strlen(stored);
    if (kept >= typed.size()) return;
    Alrt_ShowText(("The ledger file holds " + std::to_string(sizeof LedgerListEntry::name - 1) + " bytes of a name: \"" +
                   typed.substr(kept) + "\" was not stored.")
                      .c_str());
}

// Builds a record from the three fields and inserts it. The input fields are cleared only on
// success, so a rejected entry can be corrected and tried again.
void Add() {
    LedgerListEntry e{};
    std::string name = ChildText(g_ghostWindow, 1);
    // LedgerCode_Take fills e.code; when it returns false nothing has been written and the fields
    // stay.
    if (!LedgerCode_Take(ChildText(g_ghostWindow, 0), e.code)) return;
    Copy(e.name, sizeof e.name, name);
    // Child 7 is filled with the number of an existing entry by a click in the list's number
    // column.
    Copy(e.number, sizeof e.number, ChildText(g_ghostWindow, 7));
    e.kind[0] = 'L';
    char rec[kTableRecordLength];
    LedgerEntry_ToRecord(e, rec);  // codes shorter than 4 are blank-padded like every other key
    // The insert runs only if Tables_CheckFree returned 0, so the order of the two calls matters.
    if (Tables_CheckFree(g_ghostDir.c_str(), rec) == 0 && Ledgers_Insert(g_ghostDir.c_str(), rec) == 0) {
        ClearFields();
        S_TellUnstoredName(name, e.name);
    }
    Refill();
}

void DeleteGhost() {
    int row = LBOX_GetCurRow(RES_GetChild(g_ghostWindow, 6));
    // With no current row, or one past the entries, there is nothing to delete, and the index
    // below would leave the vector.
    if (row < 1 || row > static_cast<int>(g_ghostList.size())) return;
    char rec[kTableRecordLength];
    LedgerEntry_ToRecord(g_ghostList[row - 1], rec);
    if (Ledgers_Delete(g_ghostDir.c_str(), rec) == 0) ClearFields();
    Refill();
}

void Print() {
    std::string text = "List of Files.\n--------------\n";
    char line[64];
    for (auto& e : g_ghostList) {
        // Only the code and number go through snprintf, whose widths count bytes; the name may
        // hold longer characters and is padded separately to a right-aligned column of 30.
        std::snprintf(line, sizeof line, "%4s %4s ", e.code, e.number);
        text += line + os::Utf8PadLeft(e.name, 30) + "\n";  // the column counts characters
    }
    // A list that cannot be written is reported as such, not as written.
    Alrt_ShowMessage(os::WriteWholeFile(Dict_Path(g_ghostDir, "emldlst.txt"), text) ? 35 : 43);
}

int S_GhostButtonNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    if (button == RES_GetChild(g_ghostWindow, 2)) WIN_EndModal(g_ghostWindow, 0);
    else if (button == RES_GetChild(g_ghostWindow, 3)) Add();
    else if (button == RES_GetChild(g_ghostWindow, 4)) DeleteGhost();
    else if (button == RES_GetChild(g_ghostWindow, 5)) Print();
    return 1;
}

// Draws the cells and, on a move or click into column 2, copies that row's number into child 7 for
// Add. Other columns leave the field alone.
int S_GhostListNfy(void* list, int event) {
    if (event == 212) {
        LBOX_Cell cell{};
        LBOX_GetEventCell(list, &cell);
        LBOX_DrawText(list, LBOX_GetText(list, cell.row, cell.col));
        return 1;
    }
    // The default handler runs first, so the row and column read below are those the event leads
    // to.
    int result = LBOX_DefNfy(list, event);
    if ((event == 216 || event == KEV_CELL_CLICK) && LBOX_GetCurCol(list) == 2) {
        int row = LBOX_GetCurRow(list);
        if (row >= 1 && row <= static_cast<int>(g_ghostList.size()))
            TED_SetText(RES_GetChild(g_ghostWindow, 7), g_ghostList[row - 1].number);
    }
    return result;
}

// The default handler must put the typed character into the field before LedgerText_Upper can
// change it.
int S_UpperNfy(void* ted, int event) {
    if (event == 210) return 1;
    int result = TED_DefNfy(ted, event);
    if (event == 108) LedgerText_Upper(ted);
    return result;
}

}  // namespace

// Opens the window only when ledgers.btf exists and could be read. A file with records but no
// ghost ledgers still opens it, with an empty list, so that the first one can be added.
void GhostLedger_Open(const char* directory) {
    g_ghostDir = directory;
    if (!os::FileExists(os::ResolvePath(Dict_Path(g_ghostDir, "ledgers.btf")))) {
        Alrt_ShowMessage(36);
        return;
    }
    if (!LoadEntries()) return;
    g_ghostWindow = WIN_Load("GhostLedger", "GhostLedger");
    if (!g_ghostWindow) return;
    RES_SetNfy(g_ghostWindow, WIN_DefNfy);
    for (int i : {2, 3, 4, 5}) RES_SetNfy(RES_GetChild(g_ghostWindow, i), S_GhostButtonNfy);
    for (int i : {0, 1}) RES_SetNfy(RES_GetChild(g_ghostWindow, i), S_UpperNfy);
    RES_SetNfy(RES_GetChild(g_ghostWindow, 7), PlainText_Nfy);
    RES_SetNfy(RES_GetChild(g_ghostWindow, 6), S_GhostListNfy);
    WIN_Init(g_ghostWindow);
    FillGhostList(1);
    WIN_RunModal(g_ghostWindow);
    WIN_Close(g_ghostWindow);
    g_ghostWindow = nullptr;
    g_ghostList.clear();
}
