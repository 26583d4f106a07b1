// The effective-date window: the columns whose names begin with the effective-date and
// expiration-date prefixes, per table, and the switch of their types between the plain type and
// the effective (E.) or expiration (X.) type, written back into fields.btf.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "overseer/dictbuild.h"
#include "overseer/effdate.h"
#include "overseer/tool.h"
#include "overseer/tool_bits.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"

namespace {

using tool_bits::ChildText;

// Once either list holds this many items, Collect adds to neither.
constexpr size_t kMaxItems = 800;

// One raw fields.btf record with its text cut out by position: table number at 0, column name at
// 12, type at 42, length at 44. The accessors return the full width with any blanks, so
// comparisons must allow for the padding.
struct EffectiveItem {
    unsigned char rec[kFieldRecordLength];
    std::string Number() const { return std::string(reinterpret_cast<const char*>(rec), 4); }
    std::string Name() const { return std::string(reinterpret_cast<const char*>(rec + 12), 30); }
    std::string Type() const { return std::string(reinterpret_cast<const char*>(rec + 42), 2); }
    std::string Length() const { return std::string(reinterpret_cast<const char*>(rec + 44), 3); }
};

struct TableName {
    std::string code, name, number;
};

void* g_effDateWindow = nullptr;
std::string g_effDateDir;
// The order of g_effective is the order of the list box: row r shows g_effective[r - 1]. Change
// depends on this to map selected cells back to items.
std::vector<EffectiveItem> g_effective, g_expiration;
std::vector<TableName> g_tables;

// Reads every record of tables.btf or ledgers.btf into the table name list.
bool LoadTableFile(const char* name, int openMessage, int closeMessage) {
    BtrvFile f;
    if (Dict_Open(f, Dict_Path(g_effDateDir, name)) != B_OK) return Alrt_ShowMessage(openMessage), false;
    char rec[64], key[256];
    uint16_t len = sizeof rec;
    // BTRV sets len to the length of the record it returned, so it is reset to the buffer size
    // before each read.
    for (int16_t st = BTRV(B_GET_FIRST, f.position, rec, &len, key, 0); st == B_OK;
         len = sizeof rec, st = BTRV(B_GET_NEXT, f.position, rec, &len, key, 0))
        g_tables.push_back({std::string(rec, 4), std::string(rec + 4, 20), std::string(rec + 24, 4)});
    if (Dict_Close(f) != B_OK) return Alrt_ShowMessage(closeMessage), false;
    return true;
}

// The tables are loaded before the ledgers, and TableNameOf takes the first match, so a number
// found in both files shows its tables.btf name.
bool LoadTableNames() {
    g_tables.clear();
    if (!os::FileExists(os::ResolvePath(Dict_Path(g_effDateDir, "tables.btf")))) return Alrt_ShowMessage(18), false;
    return LoadTableFile("tables.btf", 19, 20) && LoadTableFile("ledgers.btf", 21, 22);
}

// Falls back to the number itself, so a column of an unlisted table still gets a readable row.
std::string TableNameOf(const std::string& number) {
    for (auto& t : g_tables)
        if (t.number == number) return t.name;
    return number;
}

// Refills both lists in one pass over fields.btf, keeping the columns whose names begin with the
// given prefixes. The lists are emptied first, so they stay empty when the file cannot be opened.
void Collect(const std::string& effective, const std::string& expiration) {
    g_effective.clear();
    g_expiration.clear();
    BtrvFile f;
    if (Dict_Open(f, Dict_Path(g_effDateDir, "fields.btf")) != B_OK) return (void)Alrt_ShowMessage(16);
    EffectiveItem item;
    char key[256];
    uint16_t len = sizeof item.rec;
    for (int16_t st = BTRV(B_GET_FIRST, f.position, item.rec, &len, key, 0); st == B_OK;
         len = sizeof item.rec, st = BTRV(B_GET_NEXT, f.position, item.rec, &len, key, 0)) {
        // The loop reads on to the end without storing, so the file is still closed below.
        if (g_effective.size() >= kMaxItems || g_expiration.size() >= kMaxItems) continue;
        std::string name = item.Name();
        if (name.compare(0, effective.size(), effective) == 0) g_effective.push_back(item);
        if (name.compare(0, expiration.size(), expiration) == 0) g_expiration.push_back(item);
    }
    if (Dict_Close(f) != B_OK) Alrt_ShowMessage(17);
}

// Pairs columns by table number and takes the first expiration column of that table, or nullptr if
// it has none. The pointer leads into g_expiration and holds only until the next Collect.
const EffectiveItem* ExpirationOf(const EffectiveItem& e) {
    for (auto& x : g_expiration)
        if (x.Number() == e.Number()) return &x;
    return nullptr;
}

// The other type of an item's pair: plain to marked and back; other types stay.
std::string Switched(const std::string& type, bool effective) {
    static const char* pairs[][3] = {{"AN", "EA", "XA"}, {"NM", "EN", "XN"}, {"PD", "EP", "XP"}};
    for (auto& p : pairs) {
        const char* marked = effective ? p[1] : p[2];
        if (type == p[0]) return marked;
        if (type == marked) return p[0];
    }
    return type;
}

void MoveToRow(void* list, int row) {
    // A row outside the list, as when a refresh left fewer rows, becomes row 1.
    if (row < 1 || row > LBOX_GetNRows(list)) row = 1;
    LBOX_UnselectAll(list);
    LBOX_SetCurCell(list, row, 1);
    LBOX_ShowCur(list);
}

// Finds the item's record (table number, then its name) and writes it with the new type.
void Rewrite(BtrvFile& f, const EffectiveItem& item, const std::string& type) {
    char key[256] = {};
    std::memcpy(key, item.rec, 4);
    unsigned char rec[kFieldRecordLength + 8];
    uint16_t len = sizeof rec;
    int16_t st = BTRV(B_GET_EQUAL, f.position, rec, &len, key, 0);
    while (st == B_OK && std::memcmp(rec + 12, item.rec + 12, 30) != 0) {
        len = sizeof rec;
        st = BTRV(B_GET_NEXT, f.position, rec, &len, key, 0);
        // A record of another table means the name was not found. Treating it as the end of the
        // file stops the walk and leads to message 23 before anything is written.
        if (st == B_OK && std::memcmp(rec, item.rec, 4) != 0) st = B_END_OF_FILE;
    }
    if (st != B_OK) return (void)Alrt_ShowMessage(23);
    std::memcpy(rec + 42, type.data(), 2);
    len = kFieldRecordLength;
    // B_UPDATE replaces the record read last, so no other read on this file may come between the
    // match and this call.
    if (BTRV(B_UPDATE, f.position, rec, &len, key, 0) != B_OK) Alrt_ShowMessage(24);
}

// Accepts the plain or the marked type, so a pair can be switched back as well as forth, but only
// with a length of "006" or "008".
bool IsDateType(const EffectiveItem& item, const char* plain, const char* marked) {
    std::string t = item.Type(), l = item.Length();
    return (t == plain || t == marked) && (l == "006" || l == "008");
}

// Switches the types of the selected cells in fields.btf. The items in memory keep their old
// types; EffectiveDate_Refresh reads the new ones from the file. It also resets the list, so the
// selection has to be used up before it runs.
void Change() {
    void* list = RES_GetChild(g_effDateWindow, 3);
    int current = LBOX_GetCurRow(list);
    GuiEffec_SetBusy(1);
    BtrvFile f;
    if (Dict_Open(f, Dict_Path(g_effDateDir, "fields.btf")) != B_OK) {
        Alrt_ShowMessage(16);
    } else {
        for (size_t i = 0; i < g_effective.size(); ++i) {
            int row = static_cast<int>(i) + 1;
            const EffectiveItem* x = ExpirationOf(g_effective[i]);
            // An effective column without an expiration column in its table is left alone, even if
            // its cell is selected.
            if (!x) continue;
            // Columns 2 and 4 hold the effective and the expiration column names; selecting a name
            // is what asks for its switch.
            bool takeE = LBOX_IsSelected(list, row, 2) != 0;
            bool takeX = LBOX_IsSelected(list, row, 4) != 0;
            // When both cells of a row are selected, both must be AN-based dates, or neither is
            // written. Two "NM" columns selected together are skipped, while one of them alone
            // passes and becomes "EN" or "XN".
            if (takeE && takeX && !(IsDateType(g_effective[i], "AN", "EA") && IsDateType(*x, "AN", "XA"))) continue;
            if (takeE) Rewrite(f, g_effective[i], Switched(g_effective[i].Type(), true));
            if (takeX) Rewrite(f, *x, Switched(x->Type(), false));
        }
        if (Dict_Close(f) != B_OK) Alrt_ShowMessage(17);
    }
    EffectiveDate_Refresh();
    GuiEffec_SetBusy(0);
    // The refresh goes to row 1, so the row saved at the start is restored after it.
    MoveToRow(list, current);
}

int S_EffDateButtonNfy(void* button, int event) {
    if (event != KEV_PRESS) return BUT_DefNfy(button, event);
    void* defaults = RES_GetChild(g_effDateWindow, 4);
    void* typed = RES_GetChild(g_effDateWindow, 5);
    if (button == RES_GetChild(g_effDateWindow, 0)) {
        WIN_EndModal(g_effDateWindow, 0);
    } else if (button == RES_GetChild(g_effDateWindow, 1)) {
        Change();
    } else if (button == defaults || button == typed) {
        // Children 4 and 5 work as a pair of which one is checked. Both are set before the refresh
        // because it reads them to choose the prefixes.
        BUT_SetChecked(button == defaults ? defaults : typed, 1);
        BUT_SetChecked(button == defaults ? typed : defaults, 0);
        EffectiveDate_Refresh();
    }
    return 1;
}

int S_PrefixNfy(void* ted, int event) {
    if (event == KEV_TEXT_CHANGED) {
        // Typed prefixes take effect once both fields are filled: the choice moves from child 4 to
        // child 5 and the list is rebuilt on each further change.
        if (!ChildText(g_effDateWindow, 6).empty() && !ChildText(g_effDateWindow, 7).empty()) {
            Buttons_Enable(RES_GetChild(g_effDateWindow, 5));
            BUT_SetChecked(RES_GetChild(g_effDateWindow, 5), 1);
            BUT_SetChecked(RES_GetChild(g_effDateWindow, 4), 0);
            EffectiveDate_Refresh();
        }
        return 1;
    }
    int result = TED_DefNfy(ted, event);
    if (event == KEV_CHAR) {
        // The prefix is upper-cased as it is typed; the caret stays after the typed character (an
        // upper case that is longer, as for ß, moves it on by the difference).
        std::string typed = TED_GetText(ted) ? TED_GetText(ted) : "", upper = os::Utf8Upper(typed);
        // The text is set again only if upper-casing changed it, so typing capitals or digits
        // leaves the field and its caret alone.
        if (upper != typed) {
            int at = TED_GetCursor(ted), before = TED_GetLen(ted);
            TED_SetText(ted, upper.c_str());
            TED_SetCursor(ted, std::max(0, std::min(TED_GetLen(ted), at + TED_GetLen(ted) - before)));
        }
    }
    if (event == 109 && !ChildText(g_effDateWindow, 6).empty() && !ChildText(g_effDateWindow, 7).empty()) Buttons_Enable(RES_GetChild(g_effDateWindow, 5));
    return result;
}

int S_EffDateListNfy(void* list, int event) {
    if (event == KEV_CELL_DRAW) {
        LBOX_Cell cell{};
        LBOX_GetEventCell(list, &cell);
        LBOX_DrawText(list, LBOX_GetText(list, cell.row, cell.col));
        return 1;
    }
    return LBOX_DefNfy(list, event);
}

}  // namespace

// Rebuilds the list from fields.btf with the prefixes of the checked button. Selections are lost
// and the current row becomes 1, so a caller that wants to keep its row must save it first.
void EffectiveDate_Refresh() {
    GuiEffec_SetBusy(1);
    void* list = RES_GetChild(g_effDateWindow, 3);
    LBOX_Reset(list);
    // Headings: the table, the effective-date column and its mark, the expiration column and its mark.
    static const char* const kHeadings[] = {"Table", "Effective column", "Marked", "Expiration column", "Marked"};
    static const int kWidths[] = {170, 170, 70, 140, 70};
    for (int c = 0; c < 5; ++c) {
        LBOX_SetText(list, 0, c + 1, kHeadings[c]);
        LBOX_SetColWidth(list, c + 1, kWidths[c]);
    }
    // The blank at the end of each prefix makes it match the whole name, as names are padded to 30
    // bytes: "EFFECTIVE-YMD-R2" is not taken.
    if (BUT_IsOn(RES_GetChild(g_effDateWindow, 4))) Collect("EFFECTIVE-YMD-R ", "EXPIRATION-YMD-R ");
    if (BUT_IsOn(RES_GetChild(g_effDateWindow, 5))) {
        Buttons_Enable(RES_GetChild(g_effDateWindow, 5));
        // With an empty effective prefix nothing is collected, and the list shows again what the
        // last Collect found.
        if (!ChildText(g_effDateWindow, 6).empty()) Collect(ChildText(g_effDateWindow, 6), ChildText(g_effDateWindow, 7));
    }
    for (size_t i = 0; i < g_effective.size(); ++i) {
        int row = static_cast<int>(i) + 1;
        const EffectiveItem& e = g_effective[i];
        LBOX_SetText(list, row, 1, TableNameOf(e.Number()).c_str());
        LBOX_SetText(list, row, 2, e.Name().c_str());
        // The first letter of the type tells the mark: "EA", "EN" and "EP" show an X here, "AN"
        // shows a blank. The expiration column is tested for 'X' in the same way.
        LBOX_SetText(list, row, 3, e.Type()[0] == 'E' ? "X" : " ");
        const EffectiveItem* x = ExpirationOf(e);
        LBOX_SetText(list, row, 4, x ? x->Name().c_str() : " ");
        LBOX_SetText(list, row, 5, x && x->Type()[0] == 'X' ? "X" : " ");
    }
    GuiEffec_SetBusy(0);
    MoveToRow(list, 1);
}

// Runs the window modally for one directory. The table names are loaded first, and if that fails
// its message has been shown and no window opens. The lists are cleared on each way out.
void EffectiveDate_Open(const char* directory) {
    g_effDateDir = directory;
    if (LoadTableNames()) {
        g_effDateWindow = WIN_Load("EffectiveDate", "EffectiveDate");
        if (g_effDateWindow) {
            RES_SetNfy(g_effDateWindow, WIN_DefNfy);
            for (int i : {0, 1, 4, 5}) RES_SetNfy(RES_GetChild(g_effDateWindow, i), S_EffDateButtonNfy);
            for (int i : {6, 7}) RES_SetNfy(RES_GetChild(g_effDateWindow, i), S_PrefixNfy);
            RES_SetNfy(RES_GetChild(g_effDateWindow, 3), S_EffDateListNfy);
            WIN_Init(g_effDateWindow);
            // One of the two buttons must be on before the first refresh, since it collects
            // nothing when both are off.
            BUT_SetChecked(RES_GetChild(g_effDateWindow, 4), 1);
            EffectiveDate_Refresh();
            WIN_RunModal(g_effDateWindow);
            WIN_Close(g_effDateWindow);
            g_effDateWindow = nullptr;
        }
    }
    g_effective.clear();
    g_expiration.clear();
    g_tables.clear();
}
