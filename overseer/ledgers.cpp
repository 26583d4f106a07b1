// Table record operations on tables.btf and ledgers.btf (a code is unique across both files) and
// the ledger table name window, where the administrator codes the tables the build left uncoded.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "overseer/dictbuild.h"
#include "overseer/ledgers.h"
#include "overseer/tool.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "platform/os/utf8.h"

namespace {

// The checks every operation but Tables_Remove makes first.
bool CheckRecord(const char* rec) {
    // Byte 4 is where the name starts and byte 0 where the code starts. A record that lacks both
    // gets only message 25, because the name is tested first.
    if (rec[4] == 0 || rec[4] == ' ') return Alrt_ShowMessage(25), false;
    if (rec[0] == 0 || rec[0] == ' ') return Alrt_ShowMessage(26), false;
    return true;
}

std::string FileOf(const std::string& dir, bool ledgers) {
    return Dict_Path(dir, ledgers ? "ledgers.btf" : "tables.btf");
}

// Opens the file, runs the step, closes it; a failed step still closes an opened file.
template <typename Step>
int WithFile(const std::string& path, Step step) {
    // The step shows its own message and returns 0 or 1. If the close then fails, the operation as
    // a whole returns 1 even when the step went well, so a caller takes 0 to mean done and closed.
    BtrvFile f;
    if (Dict_Open(f, path) != B_OK) {
        Alrt_ShowMessage(27);
        return 1;
    }
    int result = step(f);
    if (Dict_Close(f) != B_OK) {
        Alrt_ShowMessage(29);
        result = 1;
    }
    return result;
}

// Looks the code up through key 0 without changing the file. Message 28 is shown when a record
// with this code is there; the record that was found is read into a scratch buffer and dropped.
int CheckFree(const std::string& dir, bool ledgers, const char* rec) {
    if (!CheckRecord(rec)) return 1;
    return WithFile(FileOf(dir, ledgers), [&](BtrvFile& f) {
        char key[256] = {};
        // The key is the 4 code bytes, blank padding included, so "AB" must arrive as "AB" and two
        // blanks to match a stored code.
        std::memcpy(key, rec, 4);
        char data[64];
        uint16_t len = sizeof data;
        if (BTRV(B_GET_EQUAL, f.position, data, &len, key, 0) == B_OK) return Alrt_ShowMessage(28), 1;
        return 0;
    });
}

// Stores the record in one file only. The file's own key refuses a code already in it, but a code
// in the other file goes unnoticed here, which is why Assign asks the other file first.
int Insert(const std::string& dir, bool ledgers, const char* rec) {
    if (!CheckRecord(rec)) return 1;
    return WithFile(FileOf(dir, ledgers), [&](BtrvFile& f) {
        char key[256] = {};
        char data[kTableRecordLength];
        // rec is const and BTRV takes a writable buffer, so the record is copied first.
        std::memcpy(data, rec, kTableRecordLength);
        uint16_t len = kTableRecordLength;
        int16_t st = BTRV(B_INSERT, f.position, data, &len, key, 0);
        if (st == B_DUPLICATE_KEY) return Alrt_ShowMessage(28), 1;
        if (st != B_OK) return Alrt_ShowMessage(30), 1;
        return 0;
    });
}

// Reads the record by its code, then deletes it. With check set, an incomplete record is refused
// and a missing one is a failure with message 31; without it, a code that isn't in the file counts
// as already removed and gives 0.
int DeleteRecord(const std::string& dir, bool ledgers, const char* rec, bool check) {
    if (check && !CheckRecord(rec)) return 1;
    return WithFile(FileOf(dir, ledgers), [&](BtrvFile& f) {
        char key[256] = {};
        std::memcpy(key, rec, 4);
        char data[64];
        uint16_t len = sizeof data;
        int16_t st = BTRV(B_GET_EQUAL, f.position, data, &len, key, 0);
        if (st == B_KEY_NOT_FOUND && !check) return 0;
        // The delete works on the record the file is positioned on, so it may run only after the
        // read by key succeeded. Its status replaces the read's, and one test below covers both.
        if (st == B_OK) st = BTRV(B_DELETE, f.position, data, &len, key, 0);
        if (st == B_OK) return 0;
        Alrt_ShowMessage(st == B_DUPLICATE_KEY ? 28 : 31);
        return 1;
    });
}

// ---- The ledger table name window ----------------------------------------------------------

void* g_ledgerWindow = nullptr;
std::string g_ledgerDir;
// Entry i is shown in row i + 1 of the list box. The handlers turn a row back into an index by
// that rule, so each change to this list must be followed by FillLedgerList.
std::vector<LedgerListEntry> g_ledgerList;

// Rebuilds the list box from g_ledgerList, with name, number and kind in columns 1 to 3, and puts
// the selection back on the first row.
void FillLedgerList(void* list) {
    LBOX_Reset(list);
    // The table names take the room they need; number and kind are short.
    LBOX_SetColWidth(list, 1, 250);
    LBOX_SetColWidth(list, 2, 80);
    LBOX_SetColWidth(list, 3, 80);
    for (size_t i = 0; i < g_ledgerList.size(); ++i) {
        int row = static_cast<int>(i) + 1;
        LBOX_SetText(list, row, 1, g_ledgerList[i].name);
        LBOX_SetText(list, row, 2, g_ledgerList[i].number);
        LBOX_SetText(list, row, 3, g_ledgerList[i].kind);
    }
    // Assign works only with the current cell in column 1 of an existing row, so the first cell is
    // made current here and the next code can be typed at once. An empty list has no row to
    // select.
    if (!g_ledgerList.empty()) {
        LBOX_UnselectAll(list);
        LBOX_SetCurCell(list, 1, 1);
        LBOX_SelectCell(list, 1, 1, 1);
        LBOX_ShowCur(list);
    }
}

int S_LedgerListNfy(void* list, int event) {
    if (event == 212) {
        LBOX_Cell cell{};
        LBOX_GetEventCell(list, &cell);
        LBOX_DrawText(list, LBOX_GetText(list, cell.row, cell.col));
        return 1;
    }
    // The default handling comes first, and the current row and column are read after it.
    int result = LBOX_DefNfy(list, event);
    if ((event == 216 || event == KEV_CELL_CLICK) && LBOX_GetCurCol(list) == 1) {
        int row = LBOX_GetCurRow(list);
        // Rows count from 1, and the list may be empty or shorter than before, so the row is
        // checked before it is used as an index.
        if (row >= 1 && row <= static_cast<int>(g_ledgerList.size())) {
            TED_SetText(RES_GetChild(g_ledgerWindow, 4), g_ledgerList[row - 1].name);
            TED_SetText(RES_GetChild(g_ledgerWindow, 5), g_ledgerList[row - 1].number);
            TED_SetText(RES_GetChild(g_ledgerWindow, 6), g_ledgerList[row - 1].kind);
            if (EVT_GetButton() == 1) VOBJ_SetFocus(RES_GetChild(g_ledgerWindow, 3));   // a click; keys stay in the list
        }
    }
    return result;
}

// Gives the selected entry the typed code and stores it. The code must be free in the other file
// first, and the insert then refuses a duplicate in the entry's own file. For kind 'L' that means
// a check in tables.btf and an insert into ledgers.btf; other kinds go the opposite way. After a
// failure the entry stays in the list, so another code can be tried.
void Assign() {
    void* list = RES_GetChild(g_ledgerWindow, 0);
    void* codeField = RES_GetChild(g_ledgerWindow, 3);
    int row = LBOX_GetCurRow(list);
    if (LBOX_GetCurCol(list) != 1 || row < 1 || row > static_cast<int>(g_ledgerList.size())) return;
    const LedgerListEntry& e = g_ledgerList[row - 1];
    char code[5] = "    ";
    const char* typed = TED_GetText(codeField);
    // LedgerCode_Take has already told the person why it refused, so no second message is shown.
    if (!LedgerCode_Take(typed ? typed : "", code)) return;
    // An empty field comes back from LedgerCode_Take as four blanks and is caught here.
    if (code[0] == ' ' || code[0] == 0) return (void)Alrt_ShowMessage(37);
    // isalnum is undefined for negative values, and a byte above 127 can be negative as a plain
    // char, hence the cast.
    if (!std::isalnum(static_cast<unsigned char>(code[0]))) return (void)Alrt_ShowMessage(38);
    char rec[kTableRecordLength];
    LedgerEntry_ToRecord(e, rec);
    // The typed code goes over whatever code the entry brought from temp.seq, so this copy must
    // follow LedgerEntry_ToRecord.
    std::memcpy(rec, code, 4);
    bool ledger = e.kind[0] == 'L';
    int result = ledger ? Tables_CheckFree(g_ledgerDir.c_str(), rec) : Ledgers_CheckFree(g_ledgerDir.c_str(), rec);
    if (result == 0) result = ledger ? Ledgers_Insert(g_ledgerDir.c_str(), rec) : Tables_Insert(g_ledgerDir.c_str(), rec);
    if (result != 0) return;
    // e refers into this vector and must not be used after the erase.
    g_ledgerList.erase(g_ledgerList.begin() + (row - 1));
    TED_SetText(codeField, "");
    FillLedgerList(list);
    if (g_ledgerList.empty()) WIN_EndModal(g_ledgerWindow, 0);
}

int S_LedgerButtonNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    if (button == RES_GetChild(g_ledgerWindow, 7)) WIN_EndModal(g_ledgerWindow, 0);
    else if (button == RES_GetChild(g_ledgerWindow, 2)) Assign();
    return 1;
}

// Event 210 assigns the code and puts the focus back into the field, ready for the next entry. On
// event 108 the default handling runs first, so the capitals are made from the text as it stands
// afterwards.
int S_CodeNfy(void* ted, int event) {
    if (event == 210) {
        Assign();
        if (g_ledgerWindow) VOBJ_SetFocus(ted);
        return 1;
    }
    int result = TED_DefNfy(ted, event);
    if (event == 108) LedgerText_Upper(ted);
    return result;
}

}  // namespace

void LedgerText_Upper(void* ted) {
    std::string t = TED_GetText(ted) ? TED_GetText(ted) : "";
    std::string up = os::Utf8Upper(t);
    // The field is written only when the text really changes, so a text already in capitals keeps
    // its caret untouched.
    if (up != t) {
        int cursor = TED_GetCursor(ted);
        TED_SetText(ted, up.c_str());
        // A capital of another length in bytes moves what follows: the caret goes to the end then.
        TED_SetCursor(ted, up.size() == t.size() ? cursor : TED_GetLen(ted));
    }
}

bool LedgerCode_Take(const std::string& typed, char code[5]) {
    std::string up = os::Utf8Upper(typed);
    // The length is measured after the change to capitals, because a capital can take another
    // number of bytes than its small letter. On refusal code is left as the caller set it.
    if (up.size() > 4) {
        Alrt_ShowText(("A ledger code takes at most 4 bytes of the ledger file: 4 letters A to Z or digits, fewer "
                       "other letters. \"" + up + "\" has " + std::to_string(os::Utf8Count(up)) + " characters in " +
                       std::to_string(up.size()) + " bytes; nothing was stored.")
                          .c_str());
        return false;
    }
    // Five bytes are copied: four blanks and the closing zero. The text then covers the front, so
    // "ab" becomes "AB" and two blanks, and code[4] stays zero.
    std::memcpy(code, "    ", 5);
    std::memcpy(code, up.data(), up.size());
    return true;
}

// Lays the entry out as a fixed record: code at 0, name at 4, number at 24, kind at 28 and a zero
// in the last byte. Text shorter than its field keeps the blanks set first, since put stops at the
// text's end and doesn't copy the zero.
void LedgerEntry_ToRecord(const LedgerListEntry& e, char* rec) {
    std::memset(rec, ' ', kTableRecordLength - 1);
    rec[kTableRecordLength - 1] = 0;
    auto put = [&](size_t at, const char* text, size_t width) {
        for (size_t i = 0; i < width && text[i]; ++i) rec[at + i] = text[i];
    };
    put(0, e.code, 4);
    put(4, e.name, 20);
    put(24, e.number, 4);
    rec[28] = e.kind[0] ? e.kind[0] : ' ';
}

LedgerListEntry LedgerEntry_FromRecord(const char* rec) {
    // The fields start zeroed and each is one byte longer than what is copied into it, so every
    // text ends in a zero. The padding blanks of the record are kept. rec must have at least 29
    // readable bytes.
    LedgerListEntry e{};
    std::memcpy(e.code, rec, 4);
    std::memcpy(e.name, rec + 4, 20);
    std::memcpy(e.number, rec + 24, 4);
    e.kind[0] = rec[28];
    return e;
}

int Tables_CheckFree(const char* dir, const char* rec) { return CheckFree(dir, false, rec); }
int Ledgers_CheckFree(const char* dir, const char* rec) { return CheckFree(dir, true, rec); }
int Tables_Insert(const char* dir, const char* rec) { return Insert(dir, false, rec); }
int Ledgers_Insert(const char* dir, const char* rec) { return Insert(dir, true, rec); }
int Ledgers_Delete(const char* dir, const char* rec) { return DeleteRecord(dir, true, rec, true); }
// Unlike Ledgers_Delete, this needs only the code in rec and also succeeds when the table isn't
// there.
int Tables_Remove(const char* dir, const char* rec) { return DeleteRecord(dir, false, rec, false); }

// Reads the uncoded tables from temp.seq, lets the administrator code them in a modal window, and
// deletes temp.seq afterwards. Without that file nothing is opened, and with no entries in it the
// window is skipped.
void LedgerTableName_Open(const char* directory) {
    g_ledgerDir = directory;
    g_ledgerList.clear();
    std::string line;
    FILE* temp = os::OpenFile(Dict_Path(g_ledgerDir, "temp.seq"), "rb");
    if (!temp) return;
    while (Dict_ReadLine(temp, line, 29)) g_ledgerList.push_back(LedgerEntry_FromRecord(line.c_str()));
    std::fclose(temp);
    if (!g_ledgerList.empty()) {
        // The handlers find their controls through g_ledgerWindow, so the earlier value is kept
        // and put back once this window has closed.
        void* outer = g_ledgerWindow;
        g_ledgerWindow = WIN_Load("LedgerTableName", "LedgerTableNameWin");
        if (g_ledgerWindow) {
            RES_SetNfy(g_ledgerWindow, WIN_DefNfy);
            RES_SetNfy(RES_GetChild(g_ledgerWindow, 0), S_LedgerListNfy);
            RES_SetNfy(RES_GetChild(g_ledgerWindow, 2), S_LedgerButtonNfy);
            RES_SetNfy(RES_GetChild(g_ledgerWindow, 7), S_LedgerButtonNfy);
            RES_SetNfy(RES_GetChild(g_ledgerWindow, 3), S_CodeNfy);
            for (int i = 4; i <= 6; ++i) RES_SetNfy(RES_GetChild(g_ledgerWindow, i), PlainText_Nfy);
            WIN_Init(g_ledgerWindow);
            FillLedgerList(RES_GetChild(g_ledgerWindow, 0));
            if (EVT_GetButton() == 1) VOBJ_SetFocus(RES_GetChild(g_ledgerWindow, 3));   // a click; keys stay in the list
            WIN_RunModal(g_ledgerWindow);
            WIN_Close(g_ledgerWindow);
        }
        g_ledgerWindow = outer;
    }
    g_ledgerList.clear();
    os::RemoveFile(Dict_Path(g_ledgerDir, "temp.seq"));
}
