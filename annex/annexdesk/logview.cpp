// The log viewer: a modeless window that lists the newest entries of "ANNEXDESK.LOG", newest
// first, and refreshes or empties the log. The "ViewLog" button keeps the open window.
#include <algorithm>
#include <string>

#include "annex/annexdesk/console.h"
#include "annex/annexdesk/logtail.h"
#include "dkl/datawin/oicom.h"
#include "platform/kit/kit.h"
#include "utilbox/mslog.h"

namespace {

using annexdesk::LogRow;

// Shows the newest log entries in a five-column list and lets the user reload or purge them.
// S_ViewLogNfy opens the window through S_OpenLogWin, and S_LoadLogFile turns the rows from
// ReadLogTail into heap records that S_DrawLogCell reads at each draw. The list owns those
// records, so they are freed on reload and when the window closes. The log window's client is the
// main window and the "ViewLog" button's client is the log window. These two links keep a single
// window open at a time and must be kept in step.
constexpr const char* kLogFile = "ANNEXDESK.LOG";
constexpr const char* kTitles[] = {"Type", "Date", "Time", "Message", "Application"};

// A row's record lives in column 1 of its row; the other columns are drawn from it.
void S_FreeLogRows(void* lbox) {
    // Data rows and columns count from 1; row 0 is the title row and holds no record.
    for (int row = 1; row <= LBOX_GetNRows(lbox); ++row) {
        if (!LBOX_HasValue(lbox, row, 1)) continue;
        delete reinterpret_cast<LogRow*>(LBOX_GetCellValue(lbox, row, 1));
        // Zeroing the cell after the delete keeps a later draw or a second pass from using a freed
        // record.
        LBOX_SetCellValue(lbox, row, 1, 0);
    }
}

// Hands the record over to the list: S_FreeLogRows deletes it later, so it must come from new and
// belong to one row only.
void S_SetLogRow(void* lbox, LogRow* record, int row) {
    LBOX_SetCellValue(lbox, row, 1, reinterpret_cast<intptr_t>(record));
    const std::string* fields[] = {&record->type, &record->date, &record->time, &record->message, &record->application};
    for (int col = 1; col <= 5; ++col) LBOX_SetText(lbox, row, col, fields[col - 1]->c_str());
}

// Records go first, then the texts of all present rows, because the new log may be shorter. With
// 40 old rows and 12 new ones, rows 13 to 40 would otherwise keep their old text.
void S_LoadLogFile(void* lbox) {
    S_FreeLogRows(lbox);
    for (int row = 1; row <= LBOX_GetNRows(lbox); ++row)
        for (int col = 1; col <= 5; ++col) LBOX_SetText(lbox, row, col, nullptr);
    int row = 1;
    for (const LogRow& entry : annexdesk::ReadLogTail(kLogFile)) S_SetLogRow(lbox, new LogRow(entry), row++);
    VOBJ_Redraw(lbox, 1);
}

// Draws the text shortened to the column's width (whole when no shortened text can be made).
void S_DrawFitted(void* lbox, int col, const char* text) {
    char* shown = OICOM_TruncateString(text, LBOX_GetColWidth(lbox, col), nullptr);
    LBOX_DrawText(lbox, shown ? shown : text);
    if (shown) PTR_Dispose(shown);
}

void S_DrawLogCell(void* lbox, const LBOX_DrawInfo& info) {
    if (info.row == 0) return S_DrawFitted(lbox, info.col, kTitles[info.col - 1]);
    auto* record = reinterpret_cast<LogRow*>(LBOX_GetCellValue(lbox, info.row, 1));
    // A row without a record, such as one left over from a longer log, is drawn by the default
    // procedure.
    if (!record) return (void)LBOX_DefNfy(lbox, KEV_CELL_DRAW);
    const std::string* fields[] = {&record->type, &record->date, &record->time, &record->message, &record->application};
    S_DrawFitted(lbox, info.col, fields[info.col - 1]->c_str());
}

// The columns: kind, date, time and application as wide as their longest texts (dates and times
// are shown whole), the message the rest of the list's width.
void S_SetColumns(void* lbox) {
    static const char* const kSamples[] = {"ERROR", "Sep 30 2026", "12:00:00 PM", nullptr, "APPLICATION"};
    constexpr int kMargin = 16;
    VOBJ_Rect rect{};
    VOBJ_GetRect(lbox, &rect);
    // A list without a width yet counts as 600 wide. One margin is taken off here for the message
    // column; a list 700 wide starts with 684.
    int rest = (rect.right - rect.left > 0 ? rect.right - rect.left : 600) - kMargin;
    for (int col = 1; col <= 5; ++col) {
        if (!kSamples[col - 1]) continue;
        // Multiplying before dividing keeps the integer scaling exact enough: a text 60 wide gives
        // 60 * 23 / 20 = 69, plus 16 is 85.
        int width = VOBJ_TextWidth(lbox, kSamples[col - 1]) * 23 / 20 + kMargin;   // the cells' font runs wider
        LBOX_SetColWidth(lbox, col, width);
        rest -= width;
    }
    // In a narrow list the rest can be small or negative, so the message column never drops below
    // 100.
    LBOX_SetColWidth(lbox, 4, std::max(rest, 100));
}

int S_LogFileNfy(void* lbox, int event) {
    if (event == KEV_CELL_DRAW) {
        LBOX_DrawInfo info{};
        // The column check guards the five-element arrays that S_DrawLogCell indexes with col - 1.
        if (LBOX_GetCurDrawInfo(lbox, &info) && info.col >= 1 && info.col <= 5) {
            S_DrawLogCell(lbox, info);
            return 0;
        }
        return LBOX_DefNfy(lbox, event);
    }
    int result = LBOX_DefNfy(lbox, event);
    // Columns and rows are set after the default procedure has handled the creation.
    if (event == KEV_CREATE) {
        S_SetColumns(lbox);
        S_LoadLogFile(lbox);
    }
    return result;
}

void* S_LogList(void* button) { return PANEL_FindObject(VOBJ_GetWindow(button), "LogFile"); }

int S_RefreshNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS)
        if (void* lbox = S_LogList(button)) {
            // The selection is dropped before the reload, since the rows it points at are about to
            // be replaced.
            LBOX_UnselectAll(lbox);
            S_LoadLogFile(lbox);
        }
    return result;
}

int S_PurgeLogNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event != KEV_PRESS) return result;
    ALRTW_Alert* alert = ALRTW_DefQuestionAlrtW("Are you sure you want to purge the HALCYON Attachments Console log?");
    int answer = ALRTW_Process(alert, nullptr);
    ALRTW_Release(alert);
    if (answer != ALRTW_YES) return result;
    if (MSPurgeLog() != 0) {   // the log and its list stay as they were
        ALRTW_Alert* failed = ALRTW_DefInfoAlrtW("The HALCYON Attachments Console log could not be purged.");
        ALRTW_Process(failed, nullptr);
        ALRTW_Release(failed);
        return result;
    }
    if (void* lbox = S_LogList(button)) {
        LBOX_UnselectAll(lbox);
        S_LoadLogFile(lbox);
    }
    return result;
}

int S_OkayNfy(void* button, int event) {
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) WIN_Close(VOBJ_GetWindow(button));
    return result;
}

// Frees the records while the list can still be found, then clears the button's link so that the
// next press loads a new window instead of showing a closed one.
int S_LogWinNfy(void* window, int event) {
    if (event == KEV_CLOSING) {
        if (void* lbox = PANEL_FindObject(window, "LogFile")) S_FreeLogRows(lbox);
        if (void* mainWin = RES_GetClient(window))
            if (void* viewLog = PANEL_FindObject(mainWin, "ViewLog")) RES_SetClient(viewLog, nullptr);
    }
    return WIN_DefNfy(window, event);
}

void* S_OpenLogWin(void* mainWin, void* open) {
    // An open window is reloaded and shown again, so a press on "ViewLog" also works as a refresh.
    if (open) {
        if (void* lbox = PANEL_FindObject(open, "LogFile")) S_LoadLogFile(lbox);
        WIN_Show(open);
        return open;
    }
    void* window = WIN_Load("annexdesk", "LogWin");
    if (!window) return nullptr;
    // The procedures are attached before WIN_Init so that the list's own procedure is in place to
    // fill it on creation.
    RES_SetNfy(window, S_LogWinNfy);
    if (void* lbox = PANEL_FindObject(window, "LogFile")) RES_SetNfy(lbox, S_LogFileNfy);
    if (void* b = PANEL_FindObject(window, "Refresh")) RES_SetNfy(b, S_RefreshNfy);
    if (void* b = PANEL_FindObject(window, "Purge")) RES_SetNfy(b, S_PurgeLogNfy);
    void* okay = PANEL_FindObject(window, "Okay");
    if (okay) RES_SetNfy(okay, S_OkayNfy);
    WIN_Init(window);
    if (okay) VOBJ_SetFocus(okay);
    WIN_Show(window);
    // S_LogWinNfy finds the main window, and through it the "ViewLog" button, by this client.
    RES_SetClient(window, mainWin);
    return window;
}

}  // namespace

int S_ViewLogNfy(void* button, int event) {
    if (event == KEV_DESTROY) {
        // The log window refers back to this button's window, so it is closed before the button
        // goes.
        if (void* open = RES_GetClient(button)) WIN_Close(open);
        return BUT_DefNfy(button, event);
    }
    int result = BUT_DefNfy(button, event);
    if (event == KEV_PRESS) RES_SetClient(button, S_OpenLogWin(VOBJ_GetWindow(button), RES_GetClient(button)));
    return result;
}
