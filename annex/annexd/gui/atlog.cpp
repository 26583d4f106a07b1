// The message log window of the server program: its list holds the last lines of "ANNEXD.LOG",
// newest first, with Refresh, Purge and OK.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "annex/annexd/gui/atmain.h"
#include "platform/kit/kit.h"
#include "platform/os/os.h"
#include "utilbox/mslog.h"

namespace {

constexpr long kTailBytes = 10000;
// Counted without the line end; a longer line stops the loading in ATLOG_LoadLog.
constexpr size_t kLongestLine = 562;

void* g_window = nullptr;   // the open log window

void S_CopyField(char* field, size_t size, const std::string& text) { std::snprintf(field, size, "%s", text.c_str()); }

// Each row's first cell holds a pointer to its record as an integer. The records must be freed
// before LBOX_Clear, which would drop the last pointers to them. Rows count from 1.
void S_FreeRows(void* list) {
    int rows = LBOX_GetNRows(list);
    for (int row = 1; row <= rows; ++row) {
        std::free(reinterpret_cast<LogLineRec*>(LBOX_GetCellValue(list, row, 1)));
        LBOX_SetCellValue(list, row, 1, 0);
    }
    LBOX_Clear(list);
}

// The five pieces of a line (empty pieces skipped); false when there are not exactly five.
bool S_Split(const std::string& line, std::vector<std::string>& pieces) {
    pieces.clear();
    size_t start = 0;
    // The comparison includes the end of the line, so a bar in last place leads to one more, empty
    // piece, which is skipped. "a||b" gives two pieces; a message with a bar in it gives six and
    // the line is refused.
    while (start <= line.size()) {
        size_t bar = line.find('|', start);
        std::string piece = line.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        if (!piece.empty()) pieces.push_back(piece);
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return pieces.size() == 5;
}

// Needs the five pieces that S_Split accepts. A line starts with date and time, but the columns
// show the kind first. The texts are taken from the record, so they are cut to its field sizes.
void S_AddRow(void* list, int row, const std::vector<std::string>& p) {
    auto* rec = static_cast<LogLineRec*>(std::calloc(1, sizeof(LogLineRec)));
    if (!rec) return;
    S_CopyField(rec->date, sizeof rec->date, p[0]);
    S_CopyField(rec->time, sizeof rec->time, p[1]);
    S_CopyField(rec->kind, sizeof rec->kind, p[2]);
    S_CopyField(rec->source, sizeof rec->source, p[3]);
    S_CopyField(rec->message, sizeof rec->message, p[4]);
    // From here the cell owns the record, and S_FreeRows releases it.
    LBOX_SetCellValue(list, row, 1, reinterpret_cast<intptr_t>(rec));
    const char* texts[] = {rec->kind, rec->date, rec->time, rec->source, rec->message};
    for (int col = 1; col <= 5; ++col) LBOX_SetText(list, row, col, texts[col - 1]);
}

// On event 1 the records are freed before the default handler gets the event, while the rows can
// still be read.
int S_LogListNfy(void* list, int event) {
    if (event == 1) S_FreeRows(list);
    return LBOX_DefNfy(list, event);
}

int S_RefreshNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == 150) ATLOG_LoadLog(annexd::Find(VOBJ_GetWindow(button), "LogFile"));
    return result;
}

int S_PurgeNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    // The list is reloaded only after a purge that was confirmed and succeeded; otherwise it stays
    // as it is.
    if (event == 150 && ATLOG_PurgeLog()) ATLOG_LoadLog(annexd::Find(VOBJ_GetWindow(button), "LogFile"));
    return result;
}

int S_OkayNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == 150) WIN_Close(VOBJ_GetWindow(button));
    return result;
}

int S_LogWinNfy(void* window, int event) {
    // Forgets the window so that annexd::OpenLogWindow does not hand out a stale pointer.
    if (event == 1) g_window = nullptr;
    return WIN_DefNfy(window, event);
}

}  // namespace

bool ATLOG_PurgeLog() {
    if (!annexd::Ask("Are you sure you want to purge the HALCYON Attachments Server log?")) return false;
    if (MSPurgeLog() == 0) return true;
    annexd::Inform("The HALCYON Attachments Server log could not be purged.");
    return false;
}

// The old rows go first, so a log that cannot be read leaves the list empty.
void ATLOG_LoadLog(void* list) {
    if (!list) return;
    S_FreeRows(list);
    std::string text;
    if (!os::ReadWholeFile("ANNEXD.LOG", text)) return;
    // With 25000 bytes the tail starts at 15000, most likely inside a line. The first line of a
    // cut tail is therefore dropped, even if the cut happens to fall on a line start.
    size_t from = text.size() > static_cast<size_t>(kTailBytes) ? text.size() - kTailBytes : 0;
    bool partialFirst = from > 0;
    std::string tail = text.substr(from);
    // Without this the last line would be empty, and since loading starts at the end and stops at
    // a line that does not split, nothing would be shown.
    if (!tail.empty() && tail.back() == '\n') tail.pop_back();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= tail.size() && !tail.empty()) {
        size_t end = tail.find('\n', start);
        std::string line = tail.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    size_t first = partialFirst ? 1 : 0;
    int row = 1;
    std::vector<std::string> pieces;
    // Counts down without the unsigned index going below first: four lines with first at 1 visit
    // 3, 2 and 1. The newest line gets row 1.
    for (size_t i = lines.size(); i-- > first;) {
        // A line that is too long or does not split into its five pieces ends the loading there.
        if (lines[i].size() > kLongestLine || !S_Split(lines[i], pieces)) break;
        S_AddRow(list, row++, pieces);
    }
    LBOX_Update(list);
}

void* ACLOG_OpenLogWin(void* mainWindow, void* logWindow) {
    // An open window is refilled and shown again, so its handlers are not installed a second time.
    if (logWindow) {
        ATLOG_LoadLog(annexd::Find(logWindow, "LogFile"));
        WIN_Show(logWindow);
        return logWindow;
    }
    void* window = WIN_Load("annexd", "LogWin");
    if (!window) return nullptr;
    RES_SetNfy(window, S_LogWinNfy);
    void* list = annexd::Find(window, "LogFile");
    RES_SetNfy(list, S_LogListNfy);
    // Sample texts for the column widths, in the column order of S_AddRow; the message column has
    // none.
    annexd::FitColumns(list, {"ERROR", "Sep 30 2026", "12:00:00 PM", "APPLICATION", nullptr});
    RES_SetNfy(annexd::Find(window, "Refresh"), S_RefreshNfy);
    RES_SetNfy(annexd::Find(window, "Purge"), S_PurgeNfy);
    void* okay = annexd::Find(window, "Okay");
    RES_SetNfy(okay, S_OkayNfy);
    WIN_Init(window);
    ATLOG_LoadLog(list);
    VOBJ_SetFocus(okay);
    WIN_Show(window);
    (void)mainWindow;
    g_window = window;
    return window;
}

namespace annexd {
// Null while no log window is open.
void* OpenLogWindow() { return g_window; }
}  // namespace annexd
